#pragma once
// The desktop host: an SDL2 window with an OpenGL 3.3 core context, pointer input, and the
// renderer that draws the active scene and the 2D draw list. Linked by the app and tools only;
// game code never includes this.
// Notes:
// - Pointer positions are drawable pixels (the space of screen.h), origin bottom left, y up.
//   The mouse is finger 0; touch fingers take the lowest free finger number.
// - Keys: Esc opens the pause card (Resume, Quit) and closes it again; on the card Q quits and
//   Enter or Space resumes. F11 toggles full screen, F3 the frame-time overlay with the keys.
// - pump_events returns false once the window was closed or Quit chosen; the caller then shuts
//   down (and flushes preferences).
// - Paused (the card is open, or, with pause_when_away, the window is hidden, minimised or
//   without focus): advance() holds game time still and pointer events stay with the host; a
//   release of a finger the game holds reaches it on resuming. A resume starts from the frame
//   it left, without catching up the time away.
// - The first window fits the usable area of the display it opens on, keeping its shape.
// - With vsync off or refused by the driver, present() holds the frame rate at max_fps.
// - render_frame draws through every enabled camera by depth, then the draw list on top, into
//   the window's back buffer (on a software renderer without multisampling, the 3D view's edges
//   smoothed on the way) that present() shows; screenshot() and read_pixels() read that frame,
//   so they work between render_frame and present() only.
// - Compiled for the browser, the window is the page's canvas with a WebGL 2 context (the same
//   shaders as OpenGL ES 3.0) and present() waits for the page's next animation frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.h"
#include "platform/render/draw2d.h"

namespace tb {

struct PointerEvent {
  int finger;
  enum Phase { down, move, up } phase;
  Vec2 position;
};

struct DesktopOptions {
  int width = 540;          // window size in points, before fitting the display
  int height = 960;
  std::string title = "Throwback";
  bool hidden = false;      // tests and tools draw without showing a window
  bool vsync = true;
  int max_fps = 60;         // cap without vsync; 0: as fast as the machine allows
  bool pause_when_away = true;  // pause while hidden, minimised or without focus
  int msaa = 4;             // samples for the 3D view; 0 or 1 turns it off
  bool batching = true;     // off: one draw per renderer (for measuring the batching)
  bool pass_times = false;  // time each drawing pass (waits for the GPU after each; slower)
};

struct WindowSize {
  int width, height;
  bool operator==(const WindowSize&) const = default;
};
// Whether a GL renderer's name is one that draws on the CPU (these get no multisampling).
bool software_renderer(std::string_view name);

// The wanted size scaled down, keeping its shape, to fit `usable` with room for the window's
// frame; unchanged when it fits already or nothing is known of the display.
WindowSize fit_window(WindowSize wanted, WindowSize usable);

class GlRenderer;

class DesktopHost {
 public:
  // The window and context, or null with a plain message (no display, no OpenGL 3.3).
  static std::unique_ptr<DesktopHost> open(const DesktopOptions& options, std::string& error);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  bool pump_events(std::vector<PointerEvent>& out);  // appends this frame's pointer events
  bool paused() const;                               // the game is held (see the notes)
  bool pause_card() const { return card_; }          // the card with Resume and Quit is open
  // Steps the engine one frame unless paused; the game time stepped (0 while paused). Without
  // `fixed`, the wall-clock time since the last step, at most 0.1 s.
  float advance(float fixed = 0);
  void render_frame();                               // the active scene, the 2D list, the card
  void present();                                    // show the frame (waits for vsync, or the cap)
  bool screenshot(const std::string& path);          // last frame as PNG; false on failure
  bool read_pixels(std::vector<unsigned char>& rgba, int& width, int& height);  // bottom row first

  void set_overlay(bool on) { overlay_ = on; }       // the F3 frame-time overlay
  bool overlay() const { return overlay_; }
  int width() const;                                 // drawable pixels
  int height() const;
  int draw_calls() const;                            // of the last frame, for benchmarks
  std::string pass_report() const;                   // with pass_times: PassClock::report()

 private:
  DesktopHost() = default;
  void update_size();
  void toggle_fullscreen();
  void pointer(std::vector<PointerEvent>& out, const PointerEvent& e);  // to the game, or the card
  struct Card;
  void draw_card(draw2d::DrawList& list);

  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<Card> card_ui_;
  bool overlay_ = false;
  bool card_ = false;            // the pause card is open
  bool pause_when_away_ = true;
  bool focused_ = true;
  bool visible_ = true;
  bool quit_ = false;            // the window was closed or Quit chosen
  bool was_paused_ = false;      // at the end of the last pump
  int card_press_ = -1;          // the card button under the press, -1 none
  std::vector<int> held_;        // fingers the game has seen go down and not up
  std::vector<PointerEvent> held_back_;  // their releases while paused
  double frame_start_ = 0;       // seconds, when the frame's work began
  double last_present_ = 0;
  double last_step_ = 0;         // when advance() last stepped the engine
  double next_frame_ = 0;        // when the capped frame rate allows the next present
  double frame_period_ = 0;      // seconds between presents under the cap; 0 without one
  float frame_ms_ = 0;           // smoothed CPU time of a frame
  float fps_ = 0;                // smoothed
  bool mouse_down_ = false;
  Vec2 mouse_{0};                // last mouse position, drawable pixels
};

}  // namespace tb
