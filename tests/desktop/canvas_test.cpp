// Interface pixels drawn by the real renderer (under Xvfb in ./test): fills, text and clicks.
#include <gtest/gtest.h>

#include "platform/desktop/desktop.h"
#include "platform/render/draw2d.h"
#include "platform/render/render.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_builder.h"
#include "platform/ui/ui.h"

namespace tb {
namespace {

class ClickTarget : public Component {
 public:
  int clicks = 0;
  void Hit() { ++clicks; }
};
// Registers the method under the name that a Binding's method string refers to.
TB_COMPONENT(ClickTarget) { t.method("Hit", &ClickTarget::Hit); }

class DesktopCanvas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DesktopOptions o;
    o.width = 270;
    o.height = 480;
    o.hidden = true;
    o.vsync = false;
    // One hidden window serves the whole suite. When open() fails, host_ stays null and error_
    // holds the reason that SetUp prints. release() hands ownership to the raw pointer, which
    // TearDownTestSuite deletes.
    host_ = DesktopHost::open(o, error_).release();
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    if (!host_) GTEST_SKIP() << "no X display could be opened (" << error_ << "); run under xvfb-run";
    engine().reset();
    // The draw list is global, so whatever an earlier test left in it would show up in this one's
    // picture.
    draw2d::current().clear();
    scene_ = &engine().open_empty_scene();
    SceneObject& cam = scene_->create_object("Camera");
    cam.set_tag("MainCamera");
    auto& c = cam.add_component<Camera>();
    c.clear = ClearMode::color;
    // On black, a bright pixel can only come from an interface element, which the brightness
    // thresholds rely on.
    c.background = Color(0, 0, 0, 1);
    canvas_ = &scene_->create_object("Canvas");
    canvas_->add_component<Canvas>();
  }
  void TearDown() override {
    engine().reset();
    draw2d::current().clear();
  }
  // An element of the given reference size centred at a reference offset from the screen centre.
  SceneObject& element(const char* name, Vec2 offset, Vec2 size) {
    SceneObject& o = scene_->create_object(name, canvas_);
    auto& r = o.add_component<RectTransform>();
    r.anchored_position = offset;
    r.size_delta = size;
    return o;
  }
  // Runs one frame (the canvas fills the draw list) and reads the picture back.
  void draw() {
    // The order is fixed: the frame fills the draw list, render_frame() paints it, and only then
    // is there a picture to read.
    engine().frame(1.0f / 60);
    host_->render_frame();
    ASSERT_TRUE(host_->read_pixels(rgba_, w_, h_));
  }
  // The pixel at a reference-space point (origin at the screen centre, y up).
  Color at(Vec2 ref) const {
    const float s = screen::reference_scale();
    // If the scale is 0.25 and the picture 270 wide, ref.x = -300 gives 135 - 75 = 60. The clamp
    // keeps points beyond the edge inside the buffer.
    const int x = std::clamp(int(w_ * 0.5f + ref.x * s), 0, w_ - 1);
    const int y = std::clamp(int(h_ * 0.5f + ref.y * s), 0, h_ - 1);
    // Four bytes a pixel, rows counted from the bottom, so a larger reference y is a later row.
    const unsigned char* p = &rgba_[std::size_t(y * w_ + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
  }
  int lit_pixels_in(Vec2 min, Vec2 max) const {
    int n = 0;
    // Samples a grid 4 reference units apart, so the result counts samples, not pixels: a 900 by
    // 200 area gives 225 * 50 = 11250.
    for (float y = min.y; y < max.y; y += 4)
      for (float x = min.x; x < max.x; x += 4) n += at({x, y}).r > 0.5f;
    return n;
  }

  static DesktopHost* host_;
  static std::string error_;
  Scene* scene_ = nullptr;
  SceneObject* canvas_ = nullptr;
  std::vector<unsigned char> rgba_;
  int w_ = 0, h_ = 0;
};
DesktopHost* DesktopCanvas::host_ = nullptr;
std::string DesktopCanvas::error_;

TEST_F(DesktopCanvas, HalfFilledImageCoversHalfItsRect) {
  auto& img = element("Bar", {0, 0}, {800, 200}).add_component<Image>();
  img.color = Color(1, 1, 1, 1);
  img.fill_method = FillMethod::horizontal;
  // The rect spans x from -400 to 400, so half of it ends at 0; the probes at -20 and 20 sit just
  // either side of that edge.
  img.set_fill_amount(0.5f);
  draw();
  EXPECT_GT(at({-300, 0}).r, 0.9f);   // inside the filled left half
  EXPECT_GT(at({-20, 0}).r, 0.9f);
  EXPECT_LT(at({20, 0}).r, 0.1f);     // the empty right half shows the background
  EXPECT_LT(at({300, 0}).r, 0.1f);
  EXPECT_LT(at({-300, 150}).r, 0.1f);  // outside the rect
}

TEST_F(DesktopCanvas, TextDrawsGlyphPixels) {
  auto& text = element("Label", {0, 0}, {900, 200}).add_component<Text>();
  text.text = "THROWBACK";
  text.font_size = 120;
  text.shadow = false;
  draw();
  EXPECT_GT(lit_pixels_in({-450, -100}, {450, 100}), 40);
  // With no text the same area must be dark, which shows that the lit samples were glyphs.
  text.text = "";
  draw();
  EXPECT_EQ(lit_pixels_in({-450, -100}, {450, 100}), 0);
}

TEST_F(DesktopCanvas, ClickReachesTheButtonButNotThroughAnImageOnTop) {
  SceneObject& target = scene_->create_object("Target");
  auto& counter = target.add_component<ClickTarget>();
  SceneObject& button_object = element("Button", {0, -400}, {400, 200});
  button_object.add_component<Image>();
  auto& button = button_object.add_component<Button>();
  // Both buttons get this binding and so share one counter: a click leaking through the cover
  // would raise it to 2.
  Binding b;
  b.target_component.reset(&counter);
  b.method = "Hit";
  button.on_click.push_back(b);
  element("Cover", {0, 400}, {400, 200});
  SceneObject& cover_button = element("Covered", {0, 400}, {400, 200});
  auto& covered = cover_button.add_component<Button>();
  cover_button.add_component<Image>();
  covered.on_click.push_back(b);
  element("OnTop", {0, 400}, {400, 200}).add_component<Image>();  // later sibling: drawn on top
  // Needed before any click: it lays out the canvas and sets w_ and h_, which click_at uses and
  // which are 0 until then.
  draw();

  auto click_at = [&](Vec2 ref) {
    const float s = screen::reference_scale();
    // The same mapping as at(), without the clamp, since the pointer calls take pixels.
    const Vec2 px{w_ * 0.5f + ref.x * s, h_ * 0.5f + ref.y * s};
    ui::pointer_down(px);
    ui::pointer_up(px);
  };
  click_at({0, -400});
  EXPECT_EQ(counter.clicks, 1);
  click_at({0, 400});
  EXPECT_EQ(counter.clicks, 1);
}

}  // namespace
}  // namespace tb
