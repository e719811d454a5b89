#pragma once
// Shared by the development viewers (render demo, character view): a window without the game,
// the lit stage and camera of its scene, a fixed-step loop and an optional screenshot of the
// last frame.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tb::viewer {

inline std::shared_ptr<Material> lit(Color c) {
  auto m = std::make_shared<Material>("lit");
  m->set_color(c);
  return m;
}

// The light a viewer's scene is seen in: a gradient sky, three-colour ambient light and a sun
// that casts shadows (returned, for the rest of its settings).
struct Stage {
  Color sky_top, sky_horizon, sky_bottom;
  float sky_exponent = 1.0f;
  Color ambient_sky, ambient_equator, ambient_ground;
  Vec3 sun_angles;
  float sun_intensity = 1.0f;
};

inline Light& stage(Scene& scene, const Stage& st) {
  RenderSettings& s = render_settings();
  s.skybox = std::make_shared<Material>("sky/gradient");
  s.skybox->set_color("_TopColor", st.sky_top);
  s.skybox->set_color("_HorizonColor", st.sky_horizon);
  s.skybox->set_color("_BottomColor", st.sky_bottom);
  s.skybox->set_float("_Exponent", st.sky_exponent);
  s.ambient_mode = AmbientMode::trilight;
  s.ambient_sky_color = st.ambient_sky;
  s.ambient_equator_color = st.ambient_equator;
  s.ambient_ground_color = st.ambient_ground;
  SceneObject& sun = scene.create_object("Sun");
  sun.transform().set_euler_angles(st.sun_angles);
  auto& light = sun.add_component<Light>();
  light.intensity = st.sun_intensity;
  light.shadows = true;
  return light;
}

// The main camera at eye, looking at target.
inline Camera& camera(Scene& scene, Vec3 eye, Vec3 target, float fov) {
  SceneObject& cam = scene.create_object("Main Camera");
  cam.set_tag("MainCamera");
  cam.transform().set_position(eye);
  cam.transform().look_at(target);
  auto& camera = cam.add_component<Camera>();
  camera.fov = fov;
  return camera;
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
