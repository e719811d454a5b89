// The SDL2 window, its GL context, pointer events, the frame-time overlay and screenshots.
#include <SDL.h>
#include <stb_easy_font.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page shows what was drawn once control returns to the browser: each frame waits there, for
// as long as the page says (browser/pre.js: until the next animation frame, the page's vsync).
EM_ASYNC_JS(void, tb_wait_animation_frame, (), { await Module.nextFrame(); });

// The name of the page's renderer (behind the browser's mask where it lifts it); malloc'ed.
EM_JS(char*, tb_renderer_name, (), {
  var gl = Module.ctx;
  var info = gl.getExtension('WEBGL_debug_renderer_info');
  return allocateUTF8(String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)));
});
#endif

#include "platform/desktop/desktop.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/log/log.h"
#include "platform/render/draw2d.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace tb {

// Owns the SDL side of the host. Members are null until open() fills them, so a half-opened host
// cleans up what it got. The context goes before its window, and the video subsystem last.
struct DesktopHost::Sdl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::map<SDL_FingerID, int> touches;  // touch id to finger number
  ~Sdl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

double now_seconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// Needs a current GL context. In the browser the string is malloc'ed on the page's side and freed
// here after the copy; a null name becomes an empty string.
std::string renderer_name() {
#ifdef __EMSCRIPTEN__
  char* name = tb_renderer_name();
  std::string out = name ? name : "";
  std::free(name);
  return out;
#else
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
#endif
}

// The overlay text as draw-list triangles, from the tiny built-in font, scaled up.
void add_text(draw2d::DrawList& list, const std::string& text, Vec2 top_left, float scale, Color color) {
  // stb_easy_font writes four 16-byte vertices for each quad, 64 bytes, so the buffer holds 937
  // quads and text beyond that is cut off. Static, to keep 60000 bytes off the stack.
  static char buffer[60000];
  std::string copy = text;
  const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
  draw2d::Batch batch;
  // Must match the vertex layout stb_easy_font writes: three floats, then four colour bytes, 16
  // bytes in all. The font's colour is ignored in favour of the argument.
  struct V {
    float x, y, z;
    unsigned char c[4];
  };
  const V* v = reinterpret_cast<const V*>(buffer);
  for (int q = 0; q < quads; ++q) {
    Vec2 p[4];
    // The font's y grows downwards and the draw list's upwards, hence the minus: a glyph point at
    // y 7 with scale 2 lands 14 pixels below top_left.
    for (int k = 0; k < 4; ++k) p[k] = Vec2(top_left.x + v[q * 4 + k].x * scale, top_left.y - v[q * 4 + k].y * scale);
    // Splits the quad along its 0-2 diagonal into two triangles. The same uv on each vertex gives
    // one texel across the shape.
    for (int k : {0, 1, 2, 0, 2, 3}) batch.vertices.push_back({p[k], Vec2(0.5f), color});
  }
  list.batches.push_back(std::move(batch));
}

void add_rect(draw2d::DrawList& list, Vec2 a, Vec2 b, Color color) {
  draw2d::Batch batch;
  const Vec2 p[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
  for (int k : {0, 1, 2, 0, 2, 3}) batch.vertices.push_back({p[k], Vec2(0.5f), color});
  list.batches.push_back(std::move(batch));
}

// These index buttons, colours and rects in the card, and are what hit() returns and card_press_
// holds; -1 there means no button.
constexpr int kResume = 0, kQuit = 1;

}  // namespace

// Looks for known names of CPU renderers anywhere in the string, whatever the case, so
// "SwiftShader" inside a longer name matches. The cast to unsigned char is needed because
// std::tolower is undefined for negative values.
bool software_renderer(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"llvmpipe", "softpipe", "swiftshader", "software"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// Shrinks the window by one factor so that it keeps its shape, and never enlarges it. 2048x1024 in
// a usable 1040x800: the factors are 1, 1024/2048 = 0.5 and 736/1024 = 0.72, so 0.5 wins and gives
// 1024x512. Sizes that make no sense return the wish unchanged.
WindowSize fit_window(WindowSize wanted, WindowSize usable) {
  // Room for a title bar and borders, which the usable area does not leave out.
  constexpr int frame_w = 16, frame_h = 64;
  if (usable.width <= frame_w || usable.height <= frame_h || wanted.width <= 0 || wanted.height <= 0) return wanted;
  const double k = std::min({1.0, double(usable.width - frame_w) / wanted.width, double(usable.height - frame_h) / wanted.height});
  return {std::max(1, int(wanted.width * k)), std::max(1, int(wanted.height * k))};
}

// The pause card, made of the interface's own graphics on objects outside any scene, laid out in
// reference units over the middle of the screen.
struct DesktopHost::Card {
  // object owns the component and graphic only points to it. The object sits on the heap, so
  // graphic and the pointers in buttons survive when parts grows and moves its elements.
  struct Part {
    std::unique_ptr<SceneObject> object;
    Component* graphic = nullptr;
    Vec2 centre, size;  // reference units from the screen's middle; size 0: the whole screen
    float ref_size = 0; // a text's size, or a rounded image's corner radius, in reference units
  };
  std::vector<Part> parts;
  Image* buttons[2] = {};
  Color colours[2] = {Color(0.26f, 0.74f, 0.36f, 1), Color(0.93f, 0.36f, 0.30f, 1)};
  ui::OverlayGraphic rects[2] = {};  // the buttons where they were last drawn, screen pixels

  // add() must run first, as parts.back() is the part it just pushed. Size 0 marks the full-screen
  // sheet, which gets no rounded corners. Otherwise the radius is 0.3 of the height up to 48: 45
  // for a 150-high button, 48 for the 760-high panel.
  Image& image(Vec2 centre, Vec2 size, Color c) {
    auto& img = add<Image>(centre, size);
    img.color = c;
    // The card finds its clicks with hit(), not through the interface's own raycasts.
    img.raycast_target = false;
    if (size.x > 0) {
      img.style = ImageStyle::rounded;
      parts.back().ref_size = std::min(size.y * 0.3f, 48.0f);
    }
    return img;
  }
  Text& text(Vec2 centre, const char* s, float px, Color c) {
    auto& t = add<Text>(centre, Vec2(900, px * 1.4f));
    parts.back().ref_size = px;
    t.text = s;
    t.color = c;
    return t;
  }
  template <class T>
  T& add(Vec2 centre, Vec2 size) {
    Part p{std::make_unique<SceneObject>("PauseCard"), nullptr, centre, size, 0};
    T& c = p.object->add_component<T>();
    p.graphic = &c;
    parts.push_back(std::move(p));
    return c;
  }

  // Parts are handed to the drawing code in the order added here, so the dimming sheet and the
  // panel come before what lies on them. Positive y is up. Button labels sit 8 units above their
  // button's centre, 48 against 40 and -142 against -150.
  Card() {
    image({0, 0}, {0, 0}, Color(0.02f, 0.03f, 0.08f, 0.55f));
    image({0, 0}, {820, 760}, Color(0.97f, 0.97f, 1.0f, 1));
    text({0, 230}, "PAUSED", 120, Color(0.16f, 0.18f, 0.28f, 1)).shadow = false;
    buttons[kResume] = &image({0, 40}, {600, 150}, colours[kResume]);
    text({0, 48}, "RESUME", 72, Color(1, 1, 1, 1));
    buttons[kQuit] = &image({0, -150}, {600, 150}, colours[kQuit]);
    text({0, -142}, "QUIT", 72, Color(1, 1, 1, 1));
    text({0, -295}, "Esc  resume        Q  quit", 42, Color(0.42f, 0.45f, 0.55f, 1)).shadow = false;
  }

  // Which button a point in screen pixels is on, or -1.
  int hit(Vec2 p) const {
    for (int i : {kResume, kQuit})
      if (p.x >= rects[i].min.x && p.x <= rects[i].max.x && p.y >= rects[i].min.y && p.y <= rects[i].max.y) return i;
    return -1;
  }
};

// Returns null with error set when there is no display, window or context. From the point where
// Sdl exists, an early return destroys host and with it whatever was opened so far. The steps
// depend on each other: video, attributes, window, context, renderer.
std::unique_ptr<DesktopHost> DesktopHost::open(const DesktopOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<DesktopHost> host(new DesktopHost());
  // Made only after SDL_InitSubSystem succeeded, because its destructor calls the matching quit.
  host->sdl_ = std::make_unique<Sdl>();
#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);  // WebGL 2
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the 3D view draws into its own targets
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  WindowSize size{std::max(1, options.width), std::max(1, options.height)};
  // A hidden window keeps the size asked for, whatever the display can show.
  if (SDL_Rect usable; !options.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0)
    size = fit_window(size, {usable.w, usable.h});
  host->sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                        SDL_WINDOWPOS_CENTERED_DISPLAY(0), size.width, size.height, flags);
  if (!host->sdl_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  host->sdl_->context = SDL_GL_CreateContext(host->sdl_->window);
  if (!host->sdl_->context) {
#ifdef __EMSCRIPTEN__
    error = std::string("no WebGL 2 context: ") + SDL_GetError();
#else
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
#endif
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  const bool vsync = true;  // present() waits for the animation frame
#else
  // True only if vsync was wanted and the driver took the setting. Otherwise the frame rate limit
  // takes over: max_fps 50 gives a period of 0.02 s, which present() waits out.
  const bool vsync = SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) == 0 && options.vsync;
#endif
  if (!vsync && options.max_fps > 0) host->frame_period_ = 1.0 / options.max_fps;
  host->pause_when_away_ = options.pause_when_away;
  // Multisampling on a renderer that draws on the CPU took about half of each frame; a pass over
  // the finished view smooths the edges instead.
  int msaa = options.msaa;
  bool smooth = false;
  // The name can be asked for only now that SDL_GL_CreateContext has made the context current.
  // Without a wish for multisampling, neither setting changes.
  if (const std::string name = renderer_name(); msaa > 1 && software_renderer(name)) {
    log_info("drawn without multisampling on the software renderer " + name + "; edges smoothed");
    msaa = 0;
    smooth = true;
  }
  host->renderer_ = std::make_unique<GlRenderer>(msaa, options.batching, smooth);
  host->renderer_->clock().set_on(options.pass_times);
  draw2d::set_drawn(true);
  host->update_size();
  // One reading for the four clocks, taken at the end, so start-up time does not count as part of
  // the first step or frame.
  host->frame_start_ = host->last_present_ = host->last_step_ = host->next_frame_ = now_seconds();
  // World-space canvases (health bars over heads) are placed through the main camera.
  ui::set_world_to_screen([](Vec3 world) -> std::optional<Vec3> {
    // Looked up at each call, so a change of main camera is followed; with no camera the canvas
    // gets no position.
    const Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    return cam->world_to_screen(world);
  });
  return host;
}

// Runs for a half-opened host as well, hence the null checks. The hooks other modules hold are
// cleared first. Then the context is made current, since the renderer's GL names can be deleted
// only there, and the renderer goes before the window and context do.
DesktopHost::~DesktopHost() {
  ui::set_world_to_screen({});
  draw2d::set_drawn(false);
  if (sdl_ && sdl_->context) SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
  card_ui_.reset();
  renderer_.reset();
  sdl_.reset();
}

int DesktopHost::width() const { return screen::width(); }
int DesktopHost::height() const { return screen::height(); }
int DesktopHost::draw_calls() const { return renderer_->draw_calls(); }
std::string DesktopHost::pass_report() const { return renderer_->clock().report(); }

// Takes drawable pixels, not window points: on a high-density display the two differ, and
// rendering and pointer positions use pixels.
void DesktopHost::update_size() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
  screen::set_size(w, h);
}

void DesktopHost::toggle_fullscreen() {
  // The desktop full-screen flag includes the plain full-screen bit, so the test holds for both
  // kinds.
  const bool full = SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  update_size();
}

// Two reasons to pause: the card is open, or the option is on and the window has lost focus or is
// out of sight. The second ends by itself when the window comes back; the first needs a key or a
// button.
bool DesktopHost::paused() const { return card_ || (pause_when_away_ && (!focused_ || !visible_)); }

// Sends an event to the game or, while paused, to the card. held_ lists the fingers the game has
// seen go down. If such a finger lifts during a pause, its up is kept in held_back_ and delivered
// by pump_events() on resuming; without it the game would think the finger still pressed.
void DesktopHost::pointer(std::vector<PointerEvent>& out, const PointerEvent& e) {
  const auto held = std::find(held_.begin(), held_.end(), e.finger);
  if (!paused()) {
    if (e.phase == PointerEvent::down && held == held_.end()) held_.push_back(e.finger);
    if (e.phase == PointerEvent::up && held != held_.end()) held_.erase(held);
    out.push_back(e);
    return;
  }
  if (e.phase == PointerEvent::up && held != held_.end()) {
    held_.erase(held);
    held_back_.push_back(e);
  }
  // The card is also drawn when the window is merely away, but takes clicks only when card_ is
  // set. It has no rectangles to hit before draw_card() has built it. Finger 0 is the mouse or the
  // first touch.
  if (!card_ || !card_ui_ || e.finger != 0) return;
  if (e.phase == PointerEvent::down) card_press_ = card_ui_->hit(e.position);
  if (e.phase != PointerEvent::up) return;
  // Press and release must be on the same button, so sliding off before letting go cancels. The
  // release that resumes is not passed on to the game.
  if (card_press_ >= 0 && card_ui_->hit(e.position) == card_press_) {
    if (card_press_ == kResume) card_ = false;
    else quit_ = true;
  }
  card_press_ = -1;
}

// Call once a frame, before advance(): it sets the start of the frame, turns SDL events into
// pointer events and settles whether the game is paused. Returns false when quitting was asked
// for.
bool DesktopHost::pump_events(std::vector<PointerEvent>& out) {
  // Away, nothing is drawn worth seeing: wait for the window to come back instead of spinning.
#ifndef __EMSCRIPTEN__  // a hidden page gets no animation frames, so present() waits already
  if (pause_when_away_ && !visible_) SDL_WaitEventTimeout(nullptr, 100);
#endif
  // Taken after the wait above, so that idle time does not show up as frame time.
  frame_start_ = now_seconds();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(sdl_->window, &ww, &wh);
  // Mouse coordinates are in window points, top left; the game's are drawable pixels, bottom left.
  const float sx = float(screen::width()) / float(std::max(1, ww));
  const float sy = float(screen::height()) / float(std::max(1, wh));
  auto from_mouse = [&](int x, int y) { return mouse_ = Vec2(float(x) * sx, float(screen::height()) - float(y) * sy); };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_KEYDOWN: {
        // A held key repeats; without this, holding Esc would open and close the card over and
        // over.
        if (e.key.repeat) break;
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE) {
          card_ = !card_;
          card_press_ = -1;
        } else if (key == SDLK_F11) toggle_fullscreen();
        else if (key == SDLK_F3) overlay_ = !overlay_;
        else if (card_ && key == SDLK_q) quit_ = true;
        else if (card_ && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE)) card_ = false;
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: update_size(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED: visible_ = false; break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED: visible_ = true; break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          mouse_down_ = true;
          pointer(out, {0, PointerEvent::down, from_mouse(e.button.x, e.button.y)});
        }
        break;
      case SDL_MOUSEMOTION:
        // Motion counts only while the left button is down, so the game sees a mouse drag as it
        // would a finger.
        if (mouse_down_) pointer(out, {0, PointerEvent::move, from_mouse(e.motion.x, e.motion.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
          mouse_down_ = false;
          pointer(out, {0, PointerEvent::up, from_mouse(e.button.x, e.button.y)});
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto& touches = sdl_->touches;
        // SDL gives touch positions as 0 to 1 from the top left: y 0.25 on a 1000-pixel-high
        // screen becomes 750 from the bottom.
        const Vec2 pos(e.tfinger.x * float(screen::width()), (1.0f - e.tfinger.y) * float(screen::height()));
        auto it = touches.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
          // SDL's touch ids can be any number, so each touch gets the lowest finger number not in
          // use. With 0 and 1 down, lifting 0 frees it and the next touch is 0 again, while 1
          // keeps its number.
          int finger = 0;
          while (std::any_of(touches.begin(), touches.end(), [&](auto& t) { return t.second == finger; })) ++finger;
          touches[e.tfinger.fingerId] = finger;
          pointer(out, {finger, PointerEvent::down, pos});
        } else if (it != touches.end()) {
          // The number is read through it before the entry is erased; moves and ups of a touch
          // with no entry are dropped.
          pointer(out, {it->second, e.type == SDL_FINGERUP ? PointerEvent::up : PointerEvent::move, pos});
          if (e.type == SDL_FINGERUP) touches.erase(it);
        }
        break;
      }
      default: break;
    }
  }
  if (!paused() && was_paused_) last_step_ = now_seconds();  // the time away is never caught up
  was_paused_ = paused();
  // Comes after the event loop, so a resume in this very call delivers the kept ups at once, ahead
  // of the next game step.
  if (!paused() && !held_back_.empty()) {
    for (const PointerEvent& up : held_back_) out.push_back(up);
    held_back_.clear();
  }
  // The request is cleared as it is reported, so a caller that chooses to go on is not told to
  // quit again.
  const bool quit = quit_;
  quit_ = false;
  return !quit;
}

float DesktopHost::advance(float fixed) {
  const double now = now_seconds();
  const double since = now - last_step_;
  last_step_ = now;
  if (paused()) return 0;
  const float dt = fixed > 0 ? fixed : float(std::min(since, 0.1));
  engine().frame(dt);
  return dt;
}

// Builds the card on first need, then lays it out afresh for each frame, so a resized window is
// followed without further work.
void DesktopHost::draw_card(draw2d::DrawList& list) {
  if (!card_ui_) card_ui_ = std::make_unique<Card>();
  Card& card = *card_ui_;
  const float s = screen::reference_scale();
  const Vec2 middle(float(screen::width()) * 0.5f, float(screen::height()) * 0.5f);
  std::vector<ui::OverlayGraphic> graphics;
  for (Card::Part& part : card.parts) {
    // The parts are either Text or Image, so what is not a Text can be cast to Image unchecked; a
    // third kind of part would need its own branch.
    if (auto* t = dynamic_cast<Text*>(part.graphic)) t->font_size = part.ref_size * s;
    else static_cast<Image*>(part.graphic)->corner_radius = part.ref_size * s;
    // With scale 0.5 on 1920x1080 the middle is (960, 540). The resume button, centre (0, 40) and
    // size 600x150, gets centre (960, 560) and half size (150, 37.5). Size 0 takes half the screen
    // each way and so covers it.
    const Vec2 half = part.size.x > 0 ? part.size * s * 0.5f : middle;
    const Vec2 at = middle + part.centre * s;
    graphics.push_back({part.graphic, at - half, at + half});
  }
  // The pressed button is darkened to 0.8 of its colour, set before draw_overlay() reads it
  // through the graphic pointers. The rectangles are stored in pixels for hit(), which thus tests
  // against what the player sees.
  for (int i : {kResume, kQuit}) {
    card.buttons[i]->color = card_press_ == i ? Color(Vec3(card.colours[i]) * 0.8f, 1) : card.colours[i];
    for (const auto& g : graphics)
      if (g.graphic == card.buttons[i]) card.rects[i] = g;
  }
  ui::draw_overlay(list, graphics);
}

// Makes its context current before any GL work. The card and the panel go into one draw list,
// which the renderer receives along with the screen size.
void DesktopHost::render_frame() {
  SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
  renderer_->clock().lap(Pass::game);
  draw2d::DrawList overlay_list;
  if (paused()) draw_card(overlay_list);
  if (overlay_) {
    const char* lines[] = {nullptr, "Esc pause   F11 full screen   F3 this panel"};
    char first[96];
    // The figures come from earlier frames: this one has not been drawn yet, and present() updates
    // the times afterwards.
    std::snprintf(first, sizeof first, "frame %.2f ms   %.0f fps   %d draws", double(frame_ms_), double(fps_), draw_calls());
    lines[0] = first;
    // Rounded to a whole number so the font's blocks stay on the pixel grid: a reference scale of
    // 0.6 gives round(2.4) = 2, and small ones stop at 1.
    const float scale = std::max(1.0f, std::round(2.0f * screen::reference_scale() * 2.0f));
    const float line_h = 12.0f * scale;
    const Vec2 top_left(12.0f * scale / 2, float(screen::height()) - 12.0f * scale / 2);
    float w = 0;
    for (const char* l : lines) w = std::max(w, float(stb_easy_font_width(const_cast<char*>(l))) * scale);
    // Added before the text so that it lies behind it; 6 pixels wider than the longest line on
    // either side.
    add_rect(overlay_list, top_left + Vec2(-6, 6), top_left + Vec2(w + 6, -line_h * 2 - 2), Color(0, 0, 0, 0.55f));
    for (int i = 0; i < 2; ++i) add_text(overlay_list, lines[i], top_left - Vec2(0, line_h * float(i)), scale, Color(1, 1, 1, 1));
  }
  renderer_->render(screen::width(), screen::height(), overlay_list);
}

// Ends the frame. The work time is taken before the swap, which may block for vsync, so frame_ms_
// shows how long the frame took rather than how long it waited.
void DesktopHost::present() {
  const double done = now_seconds();
  const float cpu_ms = float((done - frame_start_) * 1000.0);
  // A running average, where 0 means no sample yet: after 10 ms, a frame of 20 ms gives 10 * 0.9 +
  // 20 * 0.1 = 11.
  frame_ms_ = frame_ms_ == 0 ? cpu_ms : frame_ms_ * 0.9f + cpu_ms * 0.1f;
  SDL_GL_SwapWindow(sdl_->window);
  renderer_->clock().lap(Pass::swap);
  renderer_->clock().frame_done();
#ifdef __EMSCRIPTEN__
  tb_wait_animation_frame();
#endif
  if (frame_period_ > 0) {
    // Frames due on a fixed beat; one that comes late starts the beat afresh, never a burst.
    const double now = now_seconds();
    // The due time advances from the last due time, not from now, so small oversleeps do not add
    // up and slow the beat.
    next_frame_ += frame_period_;
    if (next_frame_ < now) next_frame_ = now;
    else std::this_thread::sleep_for(std::chrono::duration<double>(next_frame_ - now));
  }
  // Read after the swap and the waits, so fps_ reflects the real pace from one frame to the next,
  // unlike frame_ms_.
  const double after = now_seconds();
  const double interval = after - last_present_;
  last_present_ = after;
  if (interval > 0) fps_ = fps_ == 0 ? float(1.0 / interval) : fps_ * 0.9f + float(1.0 / interval) * 0.1f;
}

bool DesktopHost::read_pixels(std::vector<unsigned char>& rgba, int& w, int& h) { return renderer_->read_frame(rgba, w, h); }

bool DesktopHost::screenshot(const std::string& path) {
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  if (!read_pixels(rgba, w, h)) return false;
  // Every fourth byte is alpha. Whatever blending left there would make parts of the PNG
  // see-through, so it is set to opaque.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // GL rows run bottom to top; PNG rows top to bottom.
  stbi_flip_vertically_on_write(1);
  const bool ok = stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
  // The flip is a global setting in stb_image_write, so it is put back for other images written
  // later.
  stbi_flip_vertically_on_write(0);
  if (!ok) log_error("cannot write screenshot " + path);
  return ok;
}

}  // namespace tb
