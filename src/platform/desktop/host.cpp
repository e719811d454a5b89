// The SDL2 window, its GL context, pointer events, the frame-time overlay and screenshots.
#include <SDL.h>
#include <stb_easy_font.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/desktop/desktop.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/log/log.h"
#include "platform/render/draw2d.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace tb {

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

// The overlay text as draw-list triangles, from the tiny built-in font, scaled up.
void add_text(draw2d::DrawList& list, const std::string& text, Vec2 top_left, float scale, Color color) {
  static char buffer[60000];
  std::string copy = text;
  const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
  draw2d::Batch batch;
  struct V {
    float x, y, z;
    unsigned char c[4];
  };
  const V* v = reinterpret_cast<const V*>(buffer);
  for (int q = 0; q < quads; ++q) {
    Vec2 p[4];
    for (int k = 0; k < 4; ++k) p[k] = Vec2(top_left.x + v[q * 4 + k].x * scale, top_left.y - v[q * 4 + k].y * scale);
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

}  // namespace

std::unique_ptr<DesktopHost> DesktopHost::open(const DesktopOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<DesktopHost> host(new DesktopHost());
  host->sdl_ = std::make_unique<Sdl>();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the 3D view draws into its own targets
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  host->sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, options.width), std::max(1, options.height), flags);
  if (!host->sdl_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  host->sdl_->context = SDL_GL_CreateContext(host->sdl_->window);
  if (!host->sdl_->context) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  host->renderer_ = std::make_unique<GlRenderer>(options.msaa, options.batching);
  draw2d::set_drawn(true);
  host->update_size();
  host->frame_start_ = host->last_present_ = now_seconds();
  // World-space canvases (health bars over heads) are placed through the main camera.
  ui::set_world_to_screen([](Vec3 world) -> std::optional<Vec3> {
    const Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    return cam->world_to_screen(world);
  });
  return host;
}

DesktopHost::~DesktopHost() {
  ui::set_world_to_screen({});
  draw2d::set_drawn(false);
  if (sdl_ && sdl_->context) SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
  renderer_.reset();
  sdl_.reset();
}

int DesktopHost::width() const { return screen::width(); }
int DesktopHost::height() const { return screen::height(); }
int DesktopHost::draw_calls() const { return renderer_->draw_calls(); }

void DesktopHost::update_size() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
  screen::set_size(w, h);
}

void DesktopHost::toggle_fullscreen() {
  const bool full = SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  update_size();
}

bool DesktopHost::pump_events(std::vector<PointerEvent>& out) {
  frame_start_ = now_seconds();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(sdl_->window, &ww, &wh);
  // Mouse coordinates are in window points, top left; the game's are drawable pixels, bottom left.
  const float sx = float(screen::width()) / float(std::max(1, ww));
  const float sy = float(screen::height()) / float(std::max(1, wh));
  auto from_mouse = [&](int x, int y) { return Vec2(float(x) * sx, float(screen::height()) - float(y) * sy); };
  bool running = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: running = false; break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) running = false;
        else if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggle_fullscreen();
        else if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) overlay_ = !overlay_;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) update_size();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          mouse_down_ = true;
          out.push_back({0, PointerEvent::down, from_mouse(e.button.x, e.button.y)});
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouse_down_) out.push_back({0, PointerEvent::move, from_mouse(e.motion.x, e.motion.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
          mouse_down_ = false;
          out.push_back({0, PointerEvent::up, from_mouse(e.button.x, e.button.y)});
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto& touches = sdl_->touches;
        const Vec2 pos(e.tfinger.x * float(screen::width()), (1.0f - e.tfinger.y) * float(screen::height()));
        auto it = touches.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
          int finger = 0;
          while (std::any_of(touches.begin(), touches.end(), [&](auto& t) { return t.second == finger; })) ++finger;
          touches[e.tfinger.fingerId] = finger;
          out.push_back({finger, PointerEvent::down, pos});
        } else if (it != touches.end()) {
          out.push_back({it->second, e.type == SDL_FINGERUP ? PointerEvent::up : PointerEvent::move, pos});
          if (e.type == SDL_FINGERUP) touches.erase(it);
        }
        break;
      }
      default: break;
    }
  }
  return running;
}

void DesktopHost::render_frame() {
  SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
  draw2d::DrawList overlay_list;
  if (overlay_) {
    char line[96];
    std::snprintf(line, sizeof line, "frame %.2f ms   %.0f fps   %d draws", double(frame_ms_), double(fps_), draw_calls());
    const float scale = std::max(1.0f, std::round(2.0f * screen::reference_scale() * 2.0f));
    const Vec2 top_left(12.0f * scale / 2, float(screen::height()) - 12.0f * scale / 2);
    const float w = float(stb_easy_font_width(line)) * scale;
    add_rect(overlay_list, top_left + Vec2(-6, 6), top_left + Vec2(w + 6, -12.0f * scale - 2), Color(0, 0, 0, 0.55f));
    add_text(overlay_list, line, top_left, scale, Color(1, 1, 1, 1));
  }
  renderer_->render(screen::width(), screen::height(), overlay_list);
}

void DesktopHost::present() {
  renderer_->show(screen::width(), screen::height());
  const double done = now_seconds();
  const float cpu_ms = float((done - frame_start_) * 1000.0);
  frame_ms_ = frame_ms_ == 0 ? cpu_ms : frame_ms_ * 0.9f + cpu_ms * 0.1f;
  SDL_GL_SwapWindow(sdl_->window);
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
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // GL rows run bottom to top; PNG rows top to bottom.
  stbi_flip_vertically_on_write(1);
  const bool ok = stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
  stbi_flip_vertically_on_write(0);
  if (!ok) log_error("cannot write screenshot " + path);
  return ok;
}

}  // namespace tb
