// Pixels of small scenes drawn by the real renderer (under Xvfb in ./test).
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "platform/desktop/desktop.h"
#include "platform/log/log.h"
#include "platform/render/draw2d.h"
#include "platform/render/render.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"

namespace tb {
namespace {

// Each test builds a tiny scene with the helpers below, draws it through the suite's shared hidden
// host and judges colours read back from the frame. The scene is fresh for each test, so the
// camera, boxes and light have to be added again every time. A call to pixel() draws a new frame,
// so a setting changed between two calls shows in the second. Bounds are mostly ranges, since
// lighting, blending and edge smoothing shift the exact values.
class DesktopRender : public testing::HostFixture<180, 320> {
 protected:
  // Clears to opaque black, so whatever no object covers reads near 0. The returned reference lets
  // a test change the clear mode, depth or mask before the first frame is drawn.
  Camera& camera(Vec3 eye, Vec3 target) {
    SceneObject& o = scene_->create_object("Camera");
    o.set_tag("MainCamera");
    o.transform().set_position(eye);
    o.transform().look_at(target);
    auto& c = o.add_component<Camera>();
    c.clear = ClearMode::color;
    c.background = Color(0, 0, 0, 1);
    return c;
  }
  MeshRenderer& box(Vec3 at, Vec3 scale, Color color) {
    SceneObject& o = scene_->create_object("Box");
    o.transform().set_position(at);
    o.transform().set_local_scale(scale);
    auto& r = o.add_component<MeshRenderer>();
    r.material().set_color(color);
    return r;
  }
  void sun() {
    SceneObject& o = scene_->create_object("Sun");
    o.transform().set_euler_angles({50, 30, 0});
    auto& l = o.add_component<Light>();
    l.color = Color(1);
    l.shadows = true;
  }
  // Draws one frame and returns the pixel at (x, y) in 0..1 of the frame.
  Color pixel(float x, float y) {
    // The rows read back run from the bottom up and are not flipped here, so y = 0 is the bottom
    // edge and 0.98 lies near the top.
    host_->render_frame();
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(host_->read_pixels(rgba, w, h));
    // Without pixels there is nothing to index; -1 cannot be mistaken for a drawn colour.
    if (rgba.empty()) return Color(-1);
    // Keeps 1.0 inside the frame: on a width of 180, x = 1 gives 180 and is clamped to column 179.
    const int px = std::clamp(int(x * float(w)), 0, w - 1), py = std::clamp(int(y * float(h)), 0, h - 1);
    // Four bytes a pixel: in a 180 by 320 frame the middle is column 90, row 160, at byte (160 *
    // 180 + 90) * 4 = 115560.
    const unsigned char* p = &rgba[std::size_t(py * w + px) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
  }

};

TEST_F(DesktopRender, RedLitCubeAtTheCentreReadsRed) {
  camera({0, 1.5f, -4}, {0, 0, 0});
  sun();
  box({0, 0, 0}, Vec3(1), Color(0.9f, 0.1f, 0.1f, 1));
  const Color c = pixel(0.5f, 0.5f);
  EXPECT_GT(c.r, 0.35f);
  EXPECT_LT(c.g, 0.15f);
  EXPECT_LT(c.b, 0.15f);
  // The paint's red is nine times its green, so a threefold margin allows for the lighting but
  // still catches a washed-out cube.
  EXPECT_GT(c.r, 3 * c.g);
  // Away from the cube the background shows.
  EXPECT_LT(pixel(0.5f, 0.95f).r, 0.05f);
}

// Round and box shapes draw their near faces only where that hides nothing: a red shell around a
// green cube must show red from outside (the shell's near side kept, not its far side), and from
// inside or through the near plane its inside faces must still show.
TEST_F(DesktopRender, ClosedShapesShowTheFacesTowardsTheEye) {
  struct Case {
    const char* what;
    Primitive shape;
    Vec3 scale;
    float eye_z;  // looking along +z at the origin
    bool core;    // a green cube inside
  } cases[] = {
      {"sphere from outside", Primitive::sphere, Vec3(2), -4, true},
      {"capsule from outside", Primitive::capsule, Vec3(2), -4, true},
      {"cube from outside", Primitive::cube, Vec3(2), -4, true},
      {"mirrored cube", Primitive::cube, {-2, 2, 2}, -4, true},
      {"eye inside", Primitive::cube, Vec3(20), -4, false},
      {"near plane cuts the front", Primitive::cube, Vec3(2), -1.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine().reset();
    scene_ = &engine().open_empty_scene();
    camera({0, 0, c.eye_z}, {0, 0, 0});
    MeshRenderer& shell = box({0, 0, 0}, c.scale, Color(1, 0, 0, 1));
    shell.shape = c.shape;
    shell.material().shader = "unlit";
    if (c.core) box({0, 0, 0}, Vec3(0.5f), Color(0, 1, 0, 1)).material().shader = "unlit";
    const Color px = pixel(0.5f, 0.5f);
    EXPECT_GT(px.r, 0.9f);
    EXPECT_LT(px.g, 0.1f);
  }
}

TEST_F(DesktopRender, FogTintsTheFarPlaneTowardsTheFogColour) {
  // The wall stands 200 away, so the far plane has to lie beyond it or there would be nothing to
  // tint.
  camera({0, 0, 0}, {0, 0, 1}).far_clip = 500;
  sun();
  box({0, 0, 200}, {400, 400, 1}, Color(0.1f, 0.1f, 0.1f, 1));  // a dark wall far away
  RenderSettings& s = render_settings();
  s.fog_color = Color(0.2f, 0.9f, 1.0f, 1);
  // Over about 200 units this gives an exponent of 2. From a wall of 0.1 green towards 0.9,
  // exponential fog reaches about 0.1 + 0.8 * 0.865 = 0.79, and the squared kind about 0.89.
  s.fog_density = 0.01f;
  struct Case {
    bool fog;
    FogMode mode;
    float min_green;  // how far towards the fog colour (0.9 green) the wall must be
    float max_green;
  } cases[] = {
      {false, FogMode::exponential, 0.0f, 0.2f},
      {true, FogMode::exponential, 0.6f, 0.9f},          // 1 - e^-2 of the way
      {true, FogMode::exponential_squared, 0.85f, 0.91f},  // all but e^-4
      {true, FogMode::linear, 0.85f, 0.91f},              // beyond fog_end
  };
  for (const Case& c : cases) {
    // The same scene is redrawn with new settings. The start and end distances matter to the
    // linear mode, where an end of 150 puts the wall wholly in fog.
    s.fog = c.fog;
    s.fog_mode = c.mode;
    s.fog_start = 0;
    s.fog_end = 150;
    const Color px = pixel(0.5f, 0.5f);
    EXPECT_GE(px.g, c.min_green) << "fog " << c.fog << " mode " << int(c.mode);
    EXPECT_LE(px.g, c.max_green) << "fog " << c.fog << " mode " << int(c.mode);
  }
}

// Point lights have a program of their own; it must light what is near and leave the rest.
TEST_F(DesktopRender, APointLightBrightensWhatIsNearIt) {
  camera({0, 0, -4}, {0, 0, 0});
  box({0, 0, 0}, {8, 8, 0.2f}, Color(0.5f, 0.5f, 0.5f, 1));
  const Color dark = pixel(0.5f, 0.5f);
  SceneObject& o = scene_->create_object("Lamp");
  o.transform().set_position({0, 0, -1});
  auto& lamp = o.add_component<Light>();
  lamp.light_type = LightType::point;
  lamp.color = Color(1, 0, 0, 1);
  lamp.range = 2;
  lamp.intensity = 3;
  const Color lit = pixel(0.5f, 0.5f);
  EXPECT_GT(lit.r, dark.r + 0.2f);
  EXPECT_NEAR(lit.g, dark.g, 0.02f) << "a red lamp adds red only";
  EXPECT_NEAR(pixel(0.5f, 0.97f).r, dark.r, 0.02f) << "out of its range nothing changes";
}

TEST_F(DesktopRender, GradientSkyFillsTheBackground) {
  Camera& c = camera({0, 0, 0}, {0, 0, 1});
  c.clear = ClearMode::sky;
  c.fov = 90;
  auto sky = std::make_shared<Material>("sky/gradient");
  sky->set_color("_TopColor", Color(0, 0, 1, 1));
  sky->set_color("_HorizonColor", Color(1, 1, 1, 1));
  sky->set_color("_BottomColor", Color(0, 1, 0, 1));
  render_settings().skybox = sky;
  const Color top = pixel(0.5f, 0.98f), mid = pixel(0.5f, 0.5f), bottom = pixel(0.5f, 0.02f);
  // The horizon is white, so in a plain mix blue exceeds red by the share of the top colour: at
  // least 30 percent is asked for here. The bottom check does the same with green.
  EXPECT_GT(top.b, top.r + 0.3f);
  EXPECT_GT(mid.r, 0.9f);
  EXPECT_GT(mid.b, 0.9f);
  EXPECT_GT(bottom.g, bottom.r + 0.3f);
}

TEST_F(DesktopRender, CamerasDrawByDepthAndMask) {
  Camera& back = camera({0, 0, -4}, {0, 0, 0});
  back.depth = 0;
  // Unlit, so the colour arrives at full strength and the bounds can be tight without a light in
  // the scene.
  box({0, 0, 0}, Vec3(1), Color(0, 0, 1, 1)).material().shader = "unlit";
  MeshRenderer& front = box({0, 0, 0}, Vec3(1), Color(0, 1, 0, 1));
  front.material().shader = "unlit";
  front.object().set_layer(5);
  // Both boxes fill the same space, so only the masks decide who draws which: this camera skips
  // layer 5 and the overlay draws nothing else.
  back.culling_mask = ~(1 << 5);
  Camera& overlay = camera({0, 0, -4}, {0, 0, 0});
  overlay.depth = 1;
  // Keeps the first camera's colours but drops its depth, so the green box need not win a depth
  // test against the blue one in the same place.
  overlay.clear = ClearMode::depth;
  overlay.culling_mask = 1 << 5;
  const Color c = pixel(0.5f, 0.5f);
  EXPECT_GT(c.g, 0.9f) << "the deeper camera draws last, over the first";
  EXPECT_LT(c.b, 0.1f);
  // With the overlay off the blue box must show, which proves that the first camera drew it and
  // left the green one out.
  overlay.set_enabled(false);
  const Color d = pixel(0.5f, 0.5f);
  EXPECT_GT(d.b, 0.9f);
}

TEST_F(DesktopRender, BlurSoftensAHardEdge) {
  Camera& c = camera({0, 0, -4}, {0, 0, 0});
  // Centred at -50 and 100 wide, the box ends at x = 0, the middle column of the view.
  box({-50, 0, 0}, {100, 100, 1}, Color(1, 1, 1, 1)).material().shader = "unlit";  // left half white
  auto& blur = c.object().add_component<BlurEffect>();
  blur.radius = 60;  // reference pixels: about ten on this small window
  // A reading without blur comes first: the sampled column, about four right of the middle, must
  // be black before any light found there can be put down to the effect.
  blur.set_enabled(false);
  const float edge = 0.5f + 1.0f / 180.0f;  // just right of the edge
  EXPECT_LT(pixel(edge + 0.02f, 0.5f).r, 0.05f);
  blur.set_enabled(true);
  EXPECT_GT(pixel(edge + 0.02f, 0.5f).r, 0.05f);
}

// Multisampled, or without it on a software renderer and smoothed instead: a slanted edge gets
// in-between shades along it, and the flat inside of the shape keeps its exact colour.
TEST_F(DesktopRender, ASlantedEdgeIsSmoothedAndTheInsideKeptExact) {
  camera({0, 0, -4}, {0, 0, 0});
  MeshRenderer& r = box({0, 0, 0}, {1.5f, 1.5f, 0.1f}, Color(1, 1, 1, 1));
  r.material().shader = "unlit";
  r.transform().set_euler_angles({0, 0, 20});
  host_->render_frame();
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(host_->read_pixels(rgba, w, h));
  int between = 0;
  // White on black without smoothing would hold only 0 and 255, so each counted pixel is an edge
  // shade.
  for (std::size_t i = 0; i < rgba.size(); i += 4) between += rgba[i] > 25 && rgba[i] < 230;
  EXPECT_GT(between, 40) << "no smoothing along the edges";
  EXPECT_GT(pixel(0.5f, 0.5f).r, 0.99f);
}

TEST_F(DesktopRender, DrawListGoesOverTheScene) {
  camera({0, 0, -4}, {0, 0, 0});
  const float w = float(screen::width()), h = float(screen::height());
  draw2d::Batch quad;
  const Vec2 a(0, 0), b(w / 2, h / 2);
  const Vec2 p[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
  // Two triangles share the diagonal from a to b, and the inner sample lies next to it: blending
  // both there would read about 0.75 instead of 0.5.
  for (int k : {0, 1, 2, 0, 2, 3}) quad.vertices.push_back({p[k], Vec2(0.5f), Color(1, 1, 0, 0.5f)});
  draw2d::current().batches.push_back(quad);
  const Color in = pixel(0.25f, 0.25f), out = pixel(0.75f, 0.75f);
  EXPECT_NEAR(in.r, 0.5f, 0.03f) << "half-transparent yellow over black";
  EXPECT_NEAR(in.b, 0.0f, 0.03f);
  EXPECT_LT(out.r, 0.05f);
}

TEST_F(DesktopRender, MissingMeshShowsAPlaceholder) {
  camera({0, 0, -4}, {0, 0, 0});
  auto& r = box({0, 0, 0}, Vec3(1), Color(0, 1, 0, 1));
  r.shape = Primitive::mesh;  // with no mesh
  // The missing mesh is deliberate, so the log is silenced for this frame only and restored before
  // the checks.
  log_set_quiet(true);
  const Color c = pixel(0.5f, 0.5f);
  log_set_quiet(false);
  // Magenta although the box's own material is green: the placeholder does not take the object's
  // colour.
  EXPECT_GT(c.r, 0.9f);
  EXPECT_LT(c.g, 0.1f);
  EXPECT_GT(c.b, 0.9f);
}

TEST_F(DesktopRender, ScreenshotWritesAPng) {
  camera({0, 0, -4}, {0, 0, 0});
  host_->render_frame();
  const std::string path = ::testing::TempDir() + "tb_shot.png";
  ASSERT_TRUE(host_->screenshot(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  // Bytes 1 to 3 of a PNG signature spell its name, enough to tell that an image file was written.
  EXPECT_EQ(sig[1], 'P');
  EXPECT_EQ(sig[2], 'N');
  EXPECT_EQ(sig[3], 'G');
  std::remove(path.c_str());
  // A folder that does not exist must come back as false, not as a success without a file.
  EXPECT_FALSE(host_->screenshot("/no/such/dir/x.png"));
}

}  // namespace
}  // namespace tb
