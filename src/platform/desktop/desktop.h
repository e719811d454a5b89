#pragma once
// The desktop host: an SDL2 window with an OpenGL 3.3 core context, pointer input, and the
// renderer that draws the active scene and the 2D draw list. Linked by the app and tools only;
// game code never includes this.
// Notes:
// - Pointer positions are drawable pixels (the space of screen.h), origin bottom left, y up.
//   The mouse is finger 0; touch fingers take the lowest free finger number.
// - pump_events returns false once the window was closed or Escape pressed; the caller then
//   shuts down (and flushes preferences). F11 toggles full screen, F3 the frame-time overlay.
// - render_frame draws through every enabled camera by depth, then the draw list on top, into
//   an off-screen frame that present() shows; screenshot() and read_pixels() read that frame,
//   so they work before or after present().
#include <memory>
#include <string>
#include <vector>

#include "platform/math/math.h"

namespace tb {

struct PointerEvent {
  int finger;
  enum Phase { down, move, up } phase;
  Vec2 position;
};

struct DesktopOptions {
  int width = 540;          // window size in points
  int height = 960;
  std::string title = "Throwback";
  bool hidden = false;      // tests and tools draw without showing a window
  bool vsync = true;
  int msaa = 4;             // samples for the 3D view; 0 or 1 turns it off
  bool batching = true;     // off: one draw per renderer (for measuring the batching)
};

class GlRenderer;

class DesktopHost {
 public:
  // The window and context, or null with a plain message (no display, no OpenGL 3.3).
  static std::unique_ptr<DesktopHost> open(const DesktopOptions& options, std::string& error);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  bool pump_events(std::vector<PointerEvent>& out);  // appends this frame's pointer events
  void render_frame();                               // the active scene, then the 2D list
  void present();                                    // show the frame (waits for vsync if on)
  bool screenshot(const std::string& path);          // last frame as PNG; false on failure
  bool read_pixels(std::vector<unsigned char>& rgba, int& width, int& height);  // bottom row first

  void set_overlay(bool on) { overlay_ = on; }       // the F3 frame-time overlay
  bool overlay() const { return overlay_; }
  int width() const;                                 // drawable pixels
  int height() const;
  int draw_calls() const;                            // of the last frame, for benchmarks

 private:
  DesktopHost() = default;
  void update_size();
  void toggle_fullscreen();

  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<GlRenderer> renderer_;
  bool overlay_ = false;
  double frame_start_ = 0;       // seconds, when the frame's work began
  double last_present_ = 0;
  float frame_ms_ = 0;           // smoothed CPU time of a frame
  float fps_ = 0;                // smoothed
  bool mouse_down_ = false;
};

}  // namespace tb
