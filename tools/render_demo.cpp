// A scene built in code to look at the renderer without the game:
//   tb_render_demo [--frames N] [--screenshot FILE] [--blur] [--dof] [--overlay] [--hidden]
//                  [--eye x,y,z] [--target x,y,z]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "viewer.h"

using namespace tb;
using viewer::lit;

namespace {

// Creates one object with a MeshRenderer and returns that renderer for further changes. Names need
// not be unique, as the repeated crates and trees show, and several objects may share one material
// through the shared_ptr.
MeshRenderer& shape(Scene& scene, const char* name, Primitive p, Vec3 pos, Vec3 scale, std::shared_ptr<Material> m,
                    Vec3 euler = Vec3(0)) {
  SceneObject& o = scene.create_object(name);
  o.transform().set_position(pos);
  o.transform().set_local_scale(scale);
  o.transform().set_euler_angles(euler);
  auto& r = o.add_component<MeshRenderer>();
  r.shape = p;
  r.set_material(std::move(m));
  return r;
}

// A chunky figure: box torso, sphere head, capsule limbs, posed by joints.
void figure(Scene& scene, Vec3 pos, float yaw, Color shirt, Color trousers) {
  // The root carries the position, the yaw and the single SkinnedRenderer. The joints created
  // below are its children, so moving or turning the root carries the whole body along.
  SceneObject& root = scene.create_object("Figure");
  root.transform().set_position(pos);
  root.transform().set_euler_angles({0, yaw, 0});
  auto& skin = root.add_component<SkinnedRenderer>();
  // The order matters: the bone table refers to these by index, 0 for the shirt, 1 for the
  // trousers and 2 for the skin tone.
  skin.materials = {lit(shirt), lit(trousers), lit(Color(0.98f, 0.8f, 0.66f, 1))};
  struct Bone {
    const char* name;
    Vec3 at;
    Primitive shape;
    Vec3 size;
    int material;
    Vec3 euler;
  } bones[] = {
      {"Torso", {0, 1.35f, 0}, Primitive::cube, {0.62f, 0.72f, 0.36f}, 0, {0, 0, 0}},
      {"Head", {0, 1.98f, 0}, Primitive::sphere, {0.46f, 0.46f, 0.46f}, 2, {0, 0, 0}},
      {"ArmL", {-0.42f, 1.35f, 0}, Primitive::capsule, {0.2f, 0.33f, 0.2f}, 0, {0, 0, -12}},
      {"ArmR", {0.42f, 1.35f, 0}, Primitive::capsule, {0.2f, 0.33f, 0.2f}, 0, {0, 0, 12}},
      {"LegL", {-0.17f, 0.5f, 0}, Primitive::capsule, {0.24f, 0.42f, 0.24f}, 1, {0, 0, 0}},
      {"LegR", {0.17f, 0.5f, 0}, Primitive::capsule, {0.24f, 0.42f, 0.24f}, 1, {0, 0, 0}},
  };
  // The bone vectors on the renderer run in parallel, so each pass must push exactly one entry to
  // each of them. Leaving one out would pair later bones with the wrong shape, size or material.
  for (const Bone& b : bones) {
    SceneObject& joint = scene.create_object(b.name, &root);
    // Positions in the table are relative to the root, whose origin is at ground level, so the
    // head at 1.98 sits above the torso at 1.35 wherever the figure stands.
    joint.transform().set_local_position(b.at);
    joint.transform().set_local_euler_angles(b.euler);
    skin.bones.emplace_back(&joint);
    skin.bone_shapes.push_back(b.shape);
    skin.bone_offsets.push_back(Vec3(0));
    skin.bone_sizes.push_back(b.size);
    skin.bone_materials.push_back(b.material);
  }
}

// Fills an empty scene in one pass: sky and sun, fog, ground, props, figures, particles and
// finally the camera, which also carries the optional post effects.
void build(Scene& scene, bool blur, bool dof, Vec3 eye, Vec3 target) {
  const Color horizon(0.78f, 0.9f, 1.0f, 1);
  Light& sun = viewer::stage(scene, {.sky_top = Color(0.27f, 0.55f, 0.95f, 1),
                                     .sky_horizon = horizon,
                                     .sky_bottom = Color(0.95f, 0.92f, 0.86f, 1),
                                     .sky_exponent = 0.6f,
                                     .ambient_sky = Color(0.5f, 0.58f, 0.74f, 1),
                                     .ambient_equator = Color(0.46f, 0.5f, 0.58f, 1),
                                     .ambient_ground = Color(0.36f, 0.36f, 0.4f, 1),
                                     .sun_angles = {48, -35, 0},
                                     .sun_intensity = 0.75f});
  sun.color = Color(1.0f, 0.93f, 0.8f, 1);
  sun.shadow_strength = 0.55f;
  RenderSettings& s = render_settings();
  // With exponential squared fog, the share of an object's own colour left is exp(-(density *
  // distance)^2). From the default eye the wall at z 30 is about 35 units away and keeps roughly
  // 37 percent.
  s.fog = true;
  s.fog_mode = FogMode::exponential_squared;
  s.fog_density = 0.028f;
  // Using the sky's horizon colour lets the far ground melt into the sky instead of ending at a
  // visible edge.
  s.fog_color = horizon;

  // Ground and a path running away from the camera.
  shape(scene, "Floor", Primitive::plane, {0, 0, 20}, {12, 1, 12}, lit(Color(0.56f, 0.8f, 0.45f, 1)));
  // The slab is 0.02 thick and centred at 0.01, so its top lies just above the floor plane and the
  // two surfaces do not flicker against each other.
  shape(scene, "Path", Primitive::cube, {0, 0.01f, 20}, {3.2f, 0.02f, 120}, lit(Color(0.9f, 0.76f, 0.55f, 1)));

  // Props along the path.
  auto wood = lit(Color(0.85f, 0.6f, 0.38f, 1));
  // These materials are made once and shared by several props, so changing one later would
  // recolour every prop that uses it.
  auto stone = lit(Color(0.8f, 0.82f, 0.86f, 1));
  auto leaf = lit(Color(0.36f, 0.72f, 0.4f, 1));
  auto trunk = lit(Color(0.55f, 0.38f, 0.26f, 1));
  for (int i = 0; i < 9; ++i) {
    // Nine rows, 6 units apart, from z 4 to z 52.
    const float z = 4.0f + float(i) * 6.0f;
    for (float side : {-1.0f, 1.0f}) {
      // The remainder cycles through 0, 1 and 2, so the trees stand 4.2, 5.2 or 6.2 units from the
      // centre line. That breaks up the rows without random numbers and stays clear of the path,
      // which is 1.6 wide on each side.
      const float x = side * (4.2f + float((i * 7) % 3));
      shape(scene, "Trunk", Primitive::cylinder, {x, 0.6f, z}, {0.35f, 0.6f, 0.35f}, trunk);
      shape(scene, "Crown", Primitive::sphere, {x, 1.9f, z}, {1.7f, 1.9f, 1.7f}, leaf);
    }
  }
  shape(scene, "Crate", Primitive::cube, {-1.9f, 0.45f, 3.0f}, {0.9f, 0.9f, 0.9f}, wood, {0, 20, 0});
  shape(scene, "Crate", Primitive::cube, {-2.1f, 0.35f, 4.2f}, {0.7f, 0.7f, 0.7f}, wood, {0, -15, 0});
  shape(scene, "Rock", Primitive::sphere, {2.3f, 0.3f, 2.0f}, {1.0f, 0.6f, 0.8f}, stone);
  shape(scene, "Pillar", Primitive::capsule, {2.2f, 1.0f, 7.5f}, {0.6f, 1.0f, 0.6f}, lit(Color(0.98f, 0.78f, 0.3f, 1)));
  shape(scene, "Pillar", Primitive::capsule, {-2.4f, 1.0f, 9.0f}, {0.6f, 1.0f, 0.6f}, lit(Color(0.35f, 0.62f, 0.98f, 1)));
  shape(scene, "Wall", Primitive::cube, {0, 1.0f, 30.0f}, {6, 2, 0.6f}, stone);

  // The red cube at the centre of the view.
  shape(scene, "RedCube", Primitive::cube, {0, 0.8f, 0}, {1.2f, 1.2f, 1.2f}, lit(Color(0.92f, 0.18f, 0.2f, 1)), {0, 30, 0});

  figure(scene, {-1.0f, 0, 6.0f}, 200, Color(0.95f, 0.45f, 0.25f, 1), Color(0.25f, 0.3f, 0.45f, 1));
  figure(scene, {1.2f, 0, 8.0f}, 160, Color(0.55f, 0.35f, 0.85f, 1), Color(0.2f, 0.2f, 0.25f, 1));
  figure(scene, {0.2f, 0, 11.5f}, 185, Color(0.2f, 0.7f, 0.65f, 1), Color(0.3f, 0.25f, 0.2f, 1));

  SceneObject& fx = scene.create_object("Confetti");
  // The object stays inactive until the preset and its overrides are in place, so the effect first
  // becomes active fully configured. The sparks below follow the same order.
  fx.set_active(false);
  fx.transform().set_position({0, 1.6f, 1.5f});
  auto& confetti = fx.add_component<ParticleEffect>();
  ParticleEffect::apply_preset(confetti, ParticleKind::confetti);
  // Overrides come after apply_preset so that the preset cannot replace them.
  confetti.loop = true;
  confetti.burst_interval = 0.6f;
  fx.set_active(true);
  SceneObject& sparks = scene.create_object("Sparks");
  sparks.set_active(false);
  sparks.transform().set_position({0.0f, 1.2f, -0.7f});
  auto& sp = sparks.add_component<ParticleEffect>();
  ParticleEffect::apply_preset(sp, ParticleKind::sparks);
  sp.loop = true;
  sp.burst_interval = 0.3f;
  sparks.set_active(true);

  Camera& camera = viewer::camera(scene, eye, target, 60);
  camera.far_clip = 200;
  if (blur) camera.object().add_component<BlurEffect>();
  if (dof) {
    auto& d = camera.object().add_component<DepthOfFieldEffect>();
    // The default eye is about 6.0 units from the red cube's centre, so focus falls just behind
    // that point. The distance is fixed and does not follow --eye or --target.
    d.focus_distance = 6.2f;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60;
  std::string shot;
  bool blur = false, dof = false, overlay = false, hidden = false;
  Vec3 eye(0, 3.2f, -5.5f), target(0, 0.8f, 0);
  for (int i = 1; i < argc; ++i) {
    // An option with a value counts only when another argument follows, and ++i consumes that
    // value. A trailing --frames is therefore ignored, as are unknown arguments, while non-numeric
    // text after it makes atoi return 0.
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
    else if (!std::strcmp(argv[i], "--blur")) blur = true;
    else if (!std::strcmp(argv[i], "--dof")) dof = true;
    else if (!std::strcmp(argv[i], "--overlay")) overlay = true;
    else if (!std::strcmp(argv[i], "--hidden")) hidden = true;
    else if (!std::strcmp(argv[i], "--eye") && i + 1 < argc) eye = viewer::parse_vec(argv[++i]);
    else if (!std::strcmp(argv[i], "--target") && i + 1 < argc) target = viewer::parse_vec(argv[++i]);
  }
  // The host must exist before anything is built; if it is null, the program exits with 1 and no
  // scene is created.
  auto host = viewer::open(hidden);
  if (!host) return 1;
  host->set_overlay(overlay);
  build(engine().open_empty_scene("Demo"), blur, dof, eye, target);
  return viewer::run(*host, frames, shot);
}
