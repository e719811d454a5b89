/*
 * Checks the rendering side of the engine without a display: camera projection, material and mesh
 * loading, fog and ambient formulas, particles and skinned figures. Most tests build objects in a
 * fresh scene, call one function and compare with values worked out by hand. The particle tests
 * also drive whole frames through the headless driver, since spawning and dying depend on
 * simulated time. Engine state such as the render settings and the screen size is shared between
 * tests, so the fixture resets the engine around each one.
 */
#include <gtest/gtest.h>

#include "platform/headless/driver.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/render/screen.h"

namespace tb {
namespace {

// Fixes the screen at the reference size, which the projection tests rely on: its centre is (540,
// 960) and its top edge lies at y = 1920.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    screen::set_size(screen::kReferenceWidth, screen::kReferenceHeight);
    scene = &engine().open_empty_scene();
  }
  void TearDown() override { engine().reset(); }

  // The position is set before look_at because the view direction is worked out from where the
  // camera stands. The scene owns the object, so the returned reference ends with it.
  Camera& make_camera(Vec3 position, Vec3 target, std::string tag = "MainCamera") {
    SceneObject& o = scene->create_object("Camera");
    o.set_tag(std::move(tag));
    o.transform().set_position(position);
    o.transform().look_at(target);
    return o.add_component<Camera>();
  }

  Scene* scene = nullptr;
};

TEST_F(RenderTest, WorldToScreenPutsTheLookedAtPointAtTheCentre) {
  struct Case {
    Vec3 camera;
    Vec3 target;
  } cases[] = {{{0, 0, -5}, {0, 0, 0}}, {{3, 4, -6}, {0, 0.5f, 0}}, {{-2, 1, 8}, {1, 0, 0}}};
  for (const Case& c : cases) {
    Camera& cam = make_camera(c.camera, c.target);
    // The looked-at point lies on the view axis, so its depth equals its plain distance from the
    // camera. For the first case that is 5.
    const Vec3 s = cam.world_to_screen(c.target);
    EXPECT_NEAR(s.x, 540.0f, 0.05f);
    EXPECT_NEAR(s.y, 960.0f, 0.05f);
    EXPECT_NEAR(s.z, math::distance(c.camera, c.target), 1e-3f);
    // The inverse lands back on the point.
    const Vec3 back = cam.screen_to_world(cam.world_to_screen(c.target + Vec3(0.3f, -0.2f, 0.1f)));
    // The offset takes the point off the axis, so the round trip has to recover x, y and depth
    // together, not just the centre.
    EXPECT_NEAR(math::distance(back, c.target + Vec3(0.3f, -0.2f, 0.1f)), 0.0f, 1e-3f);
    // Ends this case's camera at once, so the next one starts with no leftover in the scene.
    destroy_now(cam.object());
  }
}

TEST_F(RenderTest, ScreenAxesGrowRightAndUp) {
  Camera& cam = make_camera({0, 0, -5}, {0, 0, 0});
  EXPECT_GT(cam.world_to_screen({1, 0, 0}).x, 540.0f);
  EXPECT_GT(cam.world_to_screen({0, 1, 0}).y, 960.0f);
  // A point at the top edge of the view: half the vertical field of view above the axis.
  const float top = std::tan(30.0f * math::kDegToRad) * 5.0f;
  // The point is tan(30°) × 5, about 2.89 units up at depth 5. Landing on 1920 means the whole
  // vertical view spans 60 degrees.
  EXPECT_NEAR(cam.world_to_screen({0, top, 0}).y, 1920.0f, 0.1f);
  screen::set_size(540, 960);
  // The same camera and point now give 960, the new top edge, so the projection must use the
  // current screen size and not one kept from creation.
  EXPECT_NEAR(cam.world_to_screen({0, top, 0}).y, 960.0f, 0.1f);
}

// A camera counts as main while three things hold together: the tag, its own enabled flag and an
// active object. Each is broken in turn, and the result is null, with no fallback to the untagged
// camera.
TEST_F(RenderTest, MainCameraIsTheEnabledTaggedOne) {
  Camera& other = make_camera({0, 0, 0}, {0, 0, 1}, "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& main = make_camera({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(Camera::main(), &main);
  main.set_enabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  main.set_enabled(true);
  main.object().set_active(false);
  EXPECT_EQ(Camera::main(), nullptr);
  (void)other;
}

TEST_F(RenderTest, CamerasComeByDepth) {
  Camera& a = make_camera({0, 0, 0}, {0, 0, 1});
  Camera& b = make_camera({0, 0, 0}, {0, 0, 1});
  // The depths run against the creation order, so a list left in creation order would fail.
  a.depth = 2;
  b.depth = -1;
  const auto order = render_registry::cameras_by_depth();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], &b);
  EXPECT_EQ(order[1], &a);
}

TEST_F(RenderTest, MaterialInstancesBelongToTheirRenderer) {
  auto shared = std::make_shared<Material>();
  shared->set_color(Color(0, 1, 0, 1));
  MeshRenderer& r1 = scene->create_object("A").add_component<MeshRenderer>();
  MeshRenderer& r2 = scene->create_object("B").add_component<MeshRenderer>();
  r1.set_material(shared);
  r2.set_material(shared);

  // The first material() call copies the shared material and keeps the copy for this renderer.
  // Later writes through it must not reach other users of the shared one.
  Material& own = r1.material();
  EXPECT_NE(&own, shared.get());
  EXPECT_EQ(&r1.material(), &own) << "a second call reuses the instance";
  EXPECT_TRUE(r1.owns_material(0));
  EXPECT_FALSE(r2.owns_material(0));
  own.set_color(Color(1, 0, 0, 1));
  EXPECT_EQ(shared->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(r2.shared_material()->color(), Color(0, 1, 0, 1));
  // This call gives r2 a copy of its own, taken from the shared material. It is still green, so
  // the red written to r1's copy went nowhere else.
  EXPECT_EQ(r2.material().color(), Color(0, 1, 0, 1));

  // Putting a shared material back ends the instance; the next call copies again.
  r1.set_material(shared);
  EXPECT_FALSE(r1.owns_material(0));
  EXPECT_NE(&r1.material(), shared.get());
  // A renderer found by its base type exposes the same.
  EXPECT_EQ(r1.object().get_component<Renderer>(), &r1);
}

TEST_F(RenderTest, CopyPropertiesKeepsTheShader) {
  Material sky("sky/gradient");
  Material theme("lit");
  theme.set_color("_TopColor", Color(0.1f, 0.2f, 0.3f, 1));
  theme.set_float("_Exponent", 2.0f);
  theme.set_main_texture(Texture::solid(Color(1)));
  sky.set_color("_Old", Color(1));
  // The copy replaces the whole property set and does not merge: "_Old" is gone afterwards, while
  // the target's own shader name stays.
  sky.copy_properties_from(theme);
  EXPECT_EQ(sky.shader, "sky/gradient");
  EXPECT_EQ(sky.get_color("_TopColor"), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(sky.get_float("_Exponent"), 2.0f);
  EXPECT_EQ(sky.main_texture(), theme.main_texture());
  EXPECT_FALSE(sky.has_property("_Old"));
  auto copy = sky.clone();
  // A clone carries the shader over but gets its own id, so the two can be told apart.
  EXPECT_NE(copy->id(), sky.id());
  EXPECT_EQ(copy->shader, "sky/gradient");
}

TEST_F(RenderTest, MaterialFilesAreParsedOrRefused) {
  struct Case {
    const char* json;
    bool ok;
  } cases[] = {
      {R"({"shader":"unlit","color":[1,0,0],"floats":{"_Glossiness":0.5}})", true},
      {R"({"colors":{"_TopColor":[0,0,1,1]}})", true},
      {R"({"color":[1,0]})", false},
      {R"({"floats":{"_X":"a"}})", false},
      {R"({"textures":{"_MainTex":3}})", false},
      {R"([1,2,3])", false},
      {"not json", false},
  };
  // A result and an error message exclude each other: the message is empty exactly when a material
  // comes back. The second case shows that the shader may be left out.
  for (const Case& c : cases) {
    std::string error;
    auto m = Material::from_json(c.json, error);
    EXPECT_EQ(m != nullptr, c.ok) << c.json;
    EXPECT_EQ(error.empty(), c.ok) << c.json;
  }
  std::string error;
  // Three colour components are enough; the missing alpha is filled in as 1.
  auto m = Material::from_json(R"({"shader":"unlit","color":[1,0,0]})", error);
  EXPECT_EQ(m->shader, "unlit");
  EXPECT_EQ(m->color(), Color(1, 0, 0, 1));
}

TEST_F(RenderTest, AMissingTextureIsAnErrorNamingItAndIsMagenta) {
  std::vector<std::string> errors;
  // The sink captures the local list by reference, so it has to be removed before the test
  // returns.
  const int sink = log_add_sink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::error) errors.emplace_back(text);
  });
  // Quiet mode does not cut off sinks: the one error is still expected in the list below.
  log_set_quiet(true);
  std::string error;
  auto m = Material::from_json(R"({"textures":{"_MainTex":"no/such/texture"}})", error);
  log_set_quiet(false);
  log_remove_sink(sink);
  // A texture that can't be found does not fail the material. It loads with a placeholder whose
  // first pixel is 255, 0, 255.
  ASSERT_TRUE(m);
  auto t = m->main_texture();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->placeholder);
  EXPECT_EQ(t->rgba[0], 255);
  EXPECT_EQ(t->rgba[1], 0);
  EXPECT_EQ(t->rgba[2], 255);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("textures/no/such/texture.png"), std::string::npos) << errors[0];

  // Bytes that don't decode are treated differently from a missing file: no texture comes back,
  // only a message.
  EXPECT_FALSE(Texture::from_png("garbage", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(RenderTest, MeshFilesAreParsedOrRefused) {
  std::string error;
  auto m = Mesh::from_json(R"({"positions":[0,0,0, 1,0,0, 0,1,0, 1,1,0],"indices":[0,1,2, 1,3,2]})", error);
  ASSERT_TRUE(m) << error;
  // Indices are expanded on load: four points with six indices become six positions, three per
  // triangle.
  EXPECT_EQ(m->positions.size(), 6u);
  EXPECT_EQ(m->bounds_max, Vec3(1, 1, 0));
  // Refused in turn: two numbers that make no point, indices past the single position, two points
  // that make no triangle, and no positions at all.
  for (const char* bad : {R"({"positions":[0,0]})", R"({"positions":[0,0,0],"indices":[0,1,2]})",
                          R"({"positions":[0,0,0,1,0,0]})", R"({})"}) {
    // Without this, the message from the case before would satisfy the check for a new one.
    error.clear();
    EXPECT_FALSE(Mesh::from_json(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST_F(RenderTest, PrimitiveNormalsFaceOutward) {
  for (Primitive p : {Primitive::cube, Primitive::sphere, Primitive::capsule, Primitive::cylinder}) {
    const Mesh& m = primitive_mesh(p);
    ASSERT_FALSE(m.positions.empty());
    for (std::size_t i = 0; i < m.positions.size(); i += 3) {
      // These shapes are convex around the origin, so an outward normal points the same way as the
      // triangle's centre and their dot product is positive.
      const Vec3 centre = (m.positions[i] + m.positions[i + 1] + m.positions[i + 2]) / 3.0f;
      EXPECT_GT(glm::dot(m.normals[i], centre), 0.0f) << int(p) << " triangle " << i / 3;
    }
  }
  // Flat shapes have no inside to point away from, so their facing is compared exactly.
  EXPECT_EQ(primitive_mesh(Primitive::plane).normals[0], Vec3(0, 1, 0));
  EXPECT_EQ(primitive_mesh(Primitive::quad).normals[0], Vec3(0, 0, -1));
}

TEST_F(RenderTest, FogFactorByMode) {
  RenderSettings s;
  s.fog = false;
  // The factor is the share of the object's own colour that remains: 1 is no fog, 0 is fog alone.
  EXPECT_EQ(s.fog_factor(1000), 1.0f);
  s.fog = true;
  s.fog_density = 0.1f;
  s.fog_mode = FogMode::exponential;
  // 0.1 × 10 = 1, hence exp(-1). The squared mode below gets (0.1 × 20)² = 4, hence exp(-4).
  EXPECT_NEAR(s.fog_factor(10), std::exp(-1.0f), 1e-5f);
  s.fog_mode = FogMode::exponential_squared;
  EXPECT_NEAR(s.fog_factor(20), std::exp(-4.0f), 1e-5f);
  s.fog_mode = FogMode::linear;
  s.fog_start = 10;
  s.fog_end = 30;
  EXPECT_EQ(s.fog_factor(5), 1.0f);
  // (30 - 20) / (30 - 10) = 0.5; distances outside the span are clamped to 1 and 0.
  EXPECT_NEAR(s.fog_factor(20), 0.5f, 1e-5f);
  EXPECT_EQ(s.fog_factor(50), 0.0f);
  s.fog_start = 30;  // no span: a step at the end
  EXPECT_EQ(s.fog_factor(29), 1.0f);
  EXPECT_EQ(s.fog_factor(31), 0.0f);
}

TEST_F(RenderTest, AmbientByMode) {
  RenderSettings& s = render_settings();
  s.ambient_sky_color = Color(0, 0, 1, 1);
  s.ambient_equator_color = Color(0, 1, 0, 1);
  s.ambient_ground_color = Color(1, 0, 0, 1);
  s.ambient_mode = AmbientMode::trilight;
  // Straight up takes the sky colour, sideways the equator colour and straight down the ground
  // colour.
  EXPECT_EQ(s.ambient_at({0, 1, 0}), Color(0, 0, 1, 1));
  EXPECT_EQ(s.ambient_at({1, 0, 0}), Color(0, 1, 0, 1));
  EXPECT_EQ(s.ambient_at({0, -1, 0}), Color(1, 0, 0, 1));
  s.ambient_mode = AmbientMode::flat;
  // Flat mode takes the sky colour whatever the direction, here even for a normal facing down.
  EXPECT_EQ(s.ambient_at({0, -1, 0}), Color(0, 0, 1, 1));
  s.ambient_mode = AmbientMode::sky;
  s.skybox = std::make_shared<Material>("sky/gradient");
  s.skybox->set_color("_TopColor", Color(1, 1, 0, 1));
  s.skybox->set_color("_HorizonColor", Color(0, 1, 1, 1));
  // In sky mode the colours come from the skybox material's properties, not from the three ambient
  // colours set above.
  EXPECT_EQ(s.ambient_at({0, 1, 0}), Color(1, 1, 0, 1));
  EXPECT_EQ(s.ambient_at({0, 0, 1}), Color(0, 1, 1, 1));
  engine().reset();
  EXPECT_FALSE(render_settings().skybox) << "reset restores the defaults";
}

TEST_F(RenderTest, ParticlesSpawnAndDie) {
  SceneObject& o = scene->create_object("Fx");
  // The object is switched off first so that the preset and the burst settings are in place before
  // enabling starts playback.
  o.set_active(false);
  auto& fx = o.add_component<ParticleEffect>();
  ParticleEffect::apply_preset(fx, ParticleKind::sparks);
  fx.bursts = 3;
  fx.burst_interval = 0.1f;
  EXPECT_EQ(fx.alive_count(), 0);
  o.set_active(true);  // plays on enable, first burst at once
  EXPECT_EQ(fx.alive_count(), fx.count);
  // Bursts fall at 0, 0.1 and 0.2 seconds, so all three are out by 0.25. Playing ends with the
  // last burst, while its particles live on.
  headless::step_seconds(0.25f);
  EXPECT_EQ(fx.alive_count(), 3 * fx.count);
  EXPECT_FALSE(fx.is_playing());
  // Sparks fall.
  auto mean_rise = [&] {
    float sum = 0;
    for (const Particle& p : fx.particles()) sum += p.velocity.y;
    return sum / float(fx.alive_count());
  };
  const float rise = mean_rise();
  headless::step(6);
  EXPECT_LT(mean_rise(), rise);
  // The longest life is lifetime × (1 + spread); the extra 0.2 seconds leaves room for the last
  // burst and frame rounding.
  headless::step_seconds(fx.lifetime * (1 + fx.lifetime_spread) + 0.2f);
  EXPECT_EQ(fx.alive_count(), 0);

  fx.play();
  EXPECT_GT(fx.alive_count(), 0);
  o.set_active(false);
  EXPECT_EQ(fx.alive_count(), 0) << "a hidden effect drops its particles";
}

TEST_F(RenderTest, LoopingEffectKeepsGoingUntilStopped) {
  SceneObject& o = scene->create_object("Smoke");
  o.set_active(false);
  auto& fx = o.add_component<ParticleEffect>();
  ParticleEffect::apply_preset(fx, ParticleKind::smoke);
  fx.loop = true;
  fx.burst_interval = 0.2f;
  o.set_active(true);
  headless::step_seconds(5.0f);
  EXPECT_TRUE(fx.is_playing());
  EXPECT_GT(fx.alive_count(), 0);
  fx.stop();
  // Stopping ends new bursts but lets living particles run out, so the count reaches zero only
  // after some time.
  headless::step_seconds(5.0f);
  EXPECT_EQ(fx.alive_count(), 0);
  // Time scale 0 freezes them.
  fx.play();
  const int alive = fx.alive_count();
  engine().clock().scale = 0;
  headless::step_seconds(5.0f);
  EXPECT_EQ(fx.alive_count(), alive);
}

TEST_F(RenderTest, SkinnedRendererPosesPartsByJoints) {
  SceneObject& figure = scene->create_object("Figure");
  SceneObject& arm = scene->create_object("Arm", &figure);
  arm.transform().set_local_position({1, 2, 3});
  auto& skin = figure.add_component<SkinnedRenderer>();
  // Two bones but one shape and one offset, and the second bone refers to nothing. Both must still
  // yield a part.
  skin.bones = {ObjectRef(&arm), ObjectRef()};
  skin.bone_shapes = {Primitive::sphere};
  skin.bone_offsets = {{0, 1, 0}};
  std::vector<SkinnedRenderer::Part> parts;
  skin.collect_parts(parts);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].shape, Primitive::sphere);
  // Column 3 of the matrix is the translation: the arm at (1, 2, 3) plus the offset (0, 1, 0)
  // gives (1, 3, 3).
  EXPECT_EQ(Vec3(parts[0].world[3]), Vec3(1, 3, 3));
  EXPECT_EQ(parts[1].shape, Primitive::capsule) << "missing entries take the defaults";
  EXPECT_EQ(Vec3(parts[1].world[3]), Vec3(0));
  EXPECT_EQ(figure.get_component<Renderer>(), &skin);
  skin.material().set_main_texture(Texture::solid(Color(1)));
  EXPECT_TRUE(skin.material().main_texture());
}

}  // namespace
}  // namespace tb
