// Looks at the figure templates without the game: every figure template in a row on a floor,
// playing one animator state. --only picks templates (a figure's name, or any resource path such
// as Characters/MonsterB2 or Items/BossRock; repeatable), --held dresses the opponents with the
// vase, bat, lamp or chair, --controller plays another animator controller, --gap spaces the row.
//   tb_character_view [--frames N] [--screenshot FILE] [--hidden] [--bool NAME] [--trigger NAME]
//                     [--eye x,y,z] [--target x,y,z] [--only NAME] [--held vase|bat|lamp|chair]
//                     [--controller NAME] [--gap G] [--fov DEGREES]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chargen/chargen.h"
#include "core/reference_manager.h"
#include "opponents/monster_controller.h"
#include "opponents/opponent_controller.h"
#include "opponents/opponent_groups.h"
#include "platform/anim/anim.h"
#include "platform/content/content.h"
#include "platform/desktop/desktop.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "viewer.h"

using namespace tb;
using viewer::lit;

namespace {

void floor(Scene& scene) {
  SceneObject& o = scene.create_object("Floor");
  o.transform().set_local_scale({4, 1, 4});
  o.add_component<MeshRenderer>().shape = Primitive::plane;
  o.get_component<MeshRenderer>()->set_material(lit(Color(0.6f, 0.52f, 0.4f, 1)));
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60;
  std::string shot, held, controller;
  std::vector<std::string> only;
  float gap = 1.3f, fov = 50;
  bool hidden = false;
  std::vector<std::string> bools, triggers;
  Vec3 eye(0, 3.0f, 12.0f), target(0, 1.2f, 0);
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
    else if (!std::strcmp(argv[i], "--hidden")) hidden = true;
    else if (!std::strcmp(argv[i], "--bool") && i + 1 < argc) bools.push_back(argv[++i]);
    else if (!std::strcmp(argv[i], "--trigger") && i + 1 < argc) triggers.push_back(argv[++i]);
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only.push_back(argv[++i]);
    else if (!std::strcmp(argv[i], "--held") && i + 1 < argc) held = argv[++i];
    else if (!std::strcmp(argv[i], "--controller") && i + 1 < argc) controller = argv[++i];
    else if (!std::strcmp(argv[i], "--gap") && i + 1 < argc) gap = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--fov") && i + 1 < argc) fov = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--eye") && i + 1 < argc) eye = viewer::parse_vec(argv[++i]);
    else if (!std::strcmp(argv[i], "--target") && i + 1 < argc) target = viewer::parse_vec(argv[++i]);
  }
  auto host = viewer::open(hidden);
  if (!host) return 1;
  Scene& scene = engine().open_empty_scene("Characters");
  viewer::stage(scene, {.sky_top = Color(0.16f, 0.47f, 0.78f, 1),
                        .sky_horizon = Color(0.21f, 0.46f, 0.51f, 1),
                        .sky_bottom = Color(0.15f, 0.32f, 0.36f, 1),
                        .ambient_sky = Color(0.8f, 0.82f, 0.9f, 1),
                        .ambient_equator = Color(0.6f, 0.62f, 0.66f, 1),
                        .ambient_ground = Color(0.4f, 0.4f, 0.42f, 1),
                        .sun_angles = {50, -30, 0},
                        .sun_intensity = 0.9f});
  floor(scene);
  std::vector<std::string> paths = tbgen::character_templates();
  if (!only.empty()) {
    paths.clear();
    for (const std::string& o : only) paths.push_back(o.find('/') == std::string::npos ? "Characters/" + o : o);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SceneObject* t = resources::load(paths[i]);
    if (!t) return 1;
    const float x = (float(i) - float(paths.size() - 1) / 2) * gap;
    SceneObject& f = instantiate(*t, Vec3(x, 0, 0), math::euler(Vec3(0, 0, 0)));
    // The fight is not here: only the look and the animator run.
    for (auto* c : f.get_components_in_children<OpponentController>(true)) c->set_enabled(false);
    for (auto* c : f.get_components_in_children<SetRef>(true)) c->set_enabled(false);
    for (auto* c : f.get_components_in_children<MonsterController>(true)) c->set_enabled(false);
    if (Animator* a = f.get_component<Animator>()) {
      if (!controller.empty())
        a->set_controller(std::static_pointer_cast<AnimatorController>(resources::load_asset("animator", controller)));
      for (const auto& b : bools) a->set_bool(b, true);
      for (const auto& t : triggers) a->set_trigger(t);
    }
    if (held.empty()) {
      if (auto* bat = f.find_child("Hips/Spine/ArmR/weaponHolder/bat"); bat && i % 2) bat->set_active(true);
    } else if (auto* o = f.find_child(held == "chair" ? "chair" : "Hips/Spine/ArmR/weaponHolder/" + held)) {
      o->set_active(true);
    }
  }
  viewer::camera(scene, eye, target, fov);
  return viewer::run(*host, frames, shot);
}
