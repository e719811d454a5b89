#pragma once
// Shared by the development viewers (render demo, character view): a window without the game,
// a fixed-step loop and an optional screenshot of the last frame.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"

namespace tb::viewer {

inline std::shared_ptr<Material> lit(Color c) {
  auto m = std::make_shared<Material>("lit");
  m->set_color(c);
  return m;
}

inline Vec3 parse_vec(const char* text) {  // "x,y,z"
  Vec3 v(0);
  std::sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z);
  return v;
}

inline std::unique_ptr<DesktopHost> open(bool hidden) {
  DesktopOptions options;
  options.hidden = hidden;
  options.vsync = false;
  if (hidden) options.max_fps = 0;  // nobody watches: as fast as it goes
  std::string error;
  auto host = DesktopHost::open(options, error);
  if (!host) log_error(error);
  return host;
}

// Runs the active scene for frames (<= 0: until the window closes); exit code of the viewer.
inline int run(DesktopHost& host, int frames, const std::string& screenshot) {
  std::vector<PointerEvent> events;
  for (int f = 0; f < frames || frames <= 0; ++f) {
    events.clear();
    if (!host.pump_events(events)) break;
    host.advance(1.0f / 60.0f);
    host.render_frame();
    if (f + 1 == frames && !screenshot.empty() && !host.screenshot(screenshot)) return 1;
    host.present();
  }
  engine().reset();
  return 0;
}

}  // namespace tb::viewer
