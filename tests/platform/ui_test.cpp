/*
 * Checks the interface layer by building small scenes in memory, driving layout, drawing and
 * pointer input, and comparing the results with positions, areas and call records worked out by
 * hand. Tests create elements under the fixture's canvas, then lay them out, turn them into a draw
 * list or tap them. Drawing is judged by summing triangle areas and taking bounds over the list's
 * vertices, and bindings by the strings a recording component collects. Engine, screen size,
 * fonts, projection and log sinks are reached through free functions, so what a test changes there
 * has to be put back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/log/log.h"
#include "platform/render/draw2d.h"
#include "platform/render/screen.h"
#include "platform/scene/type_builder.h"
#include "platform/ui/ui.h"

namespace tb {
namespace {

// Records what interface bindings call on it.
class UiReceiver : public Component {
 public:
  // Entries stay in call order, each a tag for the method that ran followed by its argument, so
  // one string comparison checks both which method was called and what it was given.
  std::vector<std::string> calls;
  void OnPress() { calls.push_back("press"); }
  void OnInt(int v) { calls.push_back("int " + std::to_string(v)); }
  // Stored as rounded hundredths, so 0.25 becomes "float 25" and expectations don't depend on how
  // a float is printed.
  void OnFloat(float v) { calls.push_back("float " + std::to_string(int(std::lround(v * 100)))); }
  void OnString(const std::string& s) { calls.push_back("string " + s); }
  // A null object or component is recorded as "null" instead of being dereferenced, so a binding
  // that passes nothing shows up as a failed comparison.
  void OnObject(SceneObject* o) { calls.push_back("object " + (o ? o->name() : std::string("null"))); }
  void OnComponent(Component* c) { calls.push_back("component " + (c ? c->type_name() : std::string("null"))); }
};

// Bindings look methods up by these strings, so the names here must match the ones the tests put
// in Binding::method. The signature of each method decides what argument it can take.
TB_COMPONENT(UiReceiver) {
  t.method("OnPress", &UiReceiver::OnPress);
  t.method("OnInt", &UiReceiver::OnInt);
  t.method("OnFloat", &UiReceiver::OnFloat);
  t.method("OnString", &UiReceiver::OnString);
  t.method("OnObject", &UiReceiver::OnObject);
  t.method("OnComponent", &UiReceiver::OnComponent);
}

// Fixture that gives each test an empty scene with one canvas and a record of the warnings and
// errors logged while the test runs.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh();
    // Added after fresh(), so messages from building the first scene are not in the record. Levels
    // below warning are dropped, which lets tests assert an exact number of entries.
    sink = log_add_sink([this](LogLevel level, std::string_view text) {
      if (level >= LogLevel::warning) logged.emplace_back(text);
    });
  }
  void TearDown() override {
    // The sink's lambda captures this fixture, so it is removed first: nothing logged by the reset
    // below, or by a later test, may reach a fixture that is going away.
    log_remove_sink(sink);
    engine().reset();
    screen::set_size(1080, 1920);
  }

  // An empty scene with one overlay canvas, on a screen of the given size.
  void fresh(int width = 1080, int height = 1920) {
    // May be called again within a test to start over. It replaces scene, canvas_object and
    // canvas, so references to elements made before the call must not be used after it.
    engine().reset();
    screen::set_size(width, height);
    scene = &engine().open_empty_scene();
    canvas_object = &scene->create_object("Canvas");
    canvas = &canvas_object->add_component<Canvas>();
  }

  // Creates an object with its rectangle under the given parent, or directly under the canvas when
  // parent is null. Position and size are in reference units, which the screen scale turns into
  // pixels.
  RectTransform& element(const char* name, SceneObject* parent, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot,
                         Vec2 position, Vec2 size) {
    SceneObject& o = scene->create_object(name, parent ? parent : canvas_object);
    auto& rt = o.add_component<RectTransform>();
    rt.anchor_min = anchor_min;
    rt.anchor_max = anchor_max;
    rt.pivot = pivot;
    rt.anchored_position = position;
    rt.size_delta = size;
    return rt;
  }
  // With anchors and pivot all at zero, position is the offset of the image's lower left corner
  // from the parent's. For example {100, 200} with size {200, 100} spans x 100 to 300 and y 200 to
  // 300 at scale 1.
  Image& image(const char* name, Vec2 position, Vec2 size, SceneObject* parent = nullptr) {
    auto& rt = element(name, parent, Vec2(0), Vec2(0), Vec2(0), position, size);
    return rt.object().add_component<Image>();
  }
  // The image comes first because it gives the button a visible rectangle to hit. The binding is
  // taken by value, so later changes go through on_click on the returned button, not through the
  // caller's copy.
  Button& button(const char* name, Vec2 position, Vec2 size, Binding binding) {
    Image& img = image(name, position, size);
    auto& b = img.object().add_component<Button>();
    b.on_click.push_back(std::move(binding));
    return b;
  }
  // Building the list also runs layout, so tests that draw need no separate ui::layout() call.
  draw2d::DrawList draw() {
    draw2d::DrawList list;
    ui::build_draw_list(list);
    return list;
  }
  // Press and release at the same point, which is what counts as a click.
  void tap(Vec2 p) {
    ui::pointer_down(p);
    ui::pointer_up(p);
  }

  Scene* scene = nullptr;
  SceneObject* canvas_object = nullptr;
  Canvas* canvas = nullptr;
  std::vector<std::string> logged;
  int sink = 0;
};

// Sums half the absolute cross product of each triangle's edges, reading vertices in threes.
// (0,0), (10,0), (0,10) gives |10 * 10 - 0 * 0| / 2 = 50. Winding does not matter, but overlapping
// triangles are counted twice, so it suits single-layer images and not shadows or panel edges.
float area(const draw2d::DrawList& list) {
  float a = 0;
  for (const auto& b : list.batches)
    for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
      const Vec2 p = b.vertices[i].position, q = b.vertices[i + 1].position, r = b.vertices[i + 2].position;
      a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
  return a;
}

struct Bounds {
  // Starts inside out, so the first vertex sets both corners. An empty list leaves lo above hi,
  // which fails any range check instead of passing by accident.
  Vec2 lo{1e9f}, hi{-1e9f};
};
Bounds bounds(const draw2d::DrawList& list) {
  Bounds b;
  for (const auto& batch : list.batches)
    for (const auto& v : batch.vertices) {
      b.lo = glm::min(b.lo, v.position);
      b.hi = glm::max(b.hi, v.position);
    }
  return b;
}

// Covers fixed corners, a stretched element and children of both on three aspect ratios. Transform
// positions are in pixels while size() is in reference units, so the expected values multiply by
// the scale s in one and divide by it in the other.
TEST_F(UiTest, AnchorsAndPivotsPlaceElementsInScreenPixelsAtAnyScreenSize) {
  struct Screen { int w, h; } screens[] = {{1080, 1920}, {540, 1080}, {1200, 1200}};
  for (const Screen& sc : screens) {
    SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
    fresh(sc.w, sc.h);
    const float s = screen::reference_scale();
    const float W = float(sc.w), H = float(sc.h);
    auto& corner = element("BottomLeft", nullptr, {0, 0}, {0, 0}, {0, 0}, {50, 60}, {200, 100});
    auto& top_right = element("TopRight", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {120, 120});
    auto& stretch = element("Stretch", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
    auto& child = element("Child", &corner.object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20});
    auto& stretch_child = element("Inner", &stretch.object(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
    ui::layout();
    // The child is anchored to the middle of the corner element: 50 + 200 / 2 + 10 gives 50 + 110
    // across and 60 + 100 / 2 gives 60 + 50 up. The stretched element loses 100 units in all, 50
    // on each side, so the top edge that the inner one hangs from lies at H - 50 * s.
    struct Case { RectTransform* rt; Vec2 position; Vec2 size; } cases[] = {
        {&corner, {50 * s, 60 * s}, {200, 100}},
        {&top_right, {W - 20 * s, H - 30 * s}, {120, 120}},
        {&stretch, {W / 2, H / 2}, {W / s - 100, H / s - 100}},
        {&child, {(50 + 110) * s, (60 + 50) * s}, {20, 20}},
        {&stretch_child, {W / 2, H - 50 * s}, {W / s - 100, 200}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rt->object().name());
      const Vec3 p = c.rt->transform().position();
      EXPECT_NEAR(p.x, c.position.x, 0.01f);
      EXPECT_NEAR(p.y, c.position.y, 0.01f);
      EXPECT_NEAR(c.rt->size().x, c.size.x, 0.01f);
      EXPECT_NEAR(c.rt->size().y, c.size.y, 0.01f);
    }
  }
}

TEST_F(UiTest, MovingAnOverlayElementThroughItsTransformMovesWhatIsDrawn) {
  screen::set_size(540, 960);
  Image& img = image("Dot", {0, 0}, {100, 100});
  // A centred pivot makes the drawn square extend equally around the transform's position, which
  // the bounds below rely on.
  img.object().get_component<RectTransform>()->pivot = Vec2(0.5f);
  ui::layout();
  img.transform().set_position({300, 400, 0});
  const Vec3 before = img.transform().position();
  const auto list = draw();  // lays out again: the move must survive
  const Vec3 after = img.transform().position();
  EXPECT_NEAR(after.x, 300, 0.01f);
  EXPECT_NEAR(after.y, 400, 0.01f);
  EXPECT_EQ(before, after);
  const Bounds b = bounds(list);
  EXPECT_NEAR(b.lo.x, 300 - 25, 0.01f);  // 100 reference units are 50 pixels here
  EXPECT_NEAR(b.hi.y, 400 + 25, 0.01f);
  // Pixel offsets added to the world position work on any window size.
  img.transform().set_position(after + Vec3(10, 0, 0));
  // 310 pixels at half scale are 620 reference units, and at full scale those are 620 pixels. The
  // element therefore keeps its place in the layout, not its old pixel position.
  screen::set_size(1080, 1920);
  ui::layout();
  EXPECT_NEAR(img.transform().position().x, 2 * 310, 0.01f);
}

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
  Image& img = image("Bar", {0, 0}, {100, 10});
  // NaN is included because ordinary comparisons with it are false, so a plain clamp can let it
  // through; it has to read as 0.
  const struct { float set, read; } cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {NAN, 0}};
  for (const auto& c : cases) {
    img.set_fill_amount(c.set);
    EXPECT_FLOAT_EQ(img.fill_amount(), c.read) << c.set;
  }
  // A value written from content past the range still reads clamped.
  const FieldInfo* field = img.type().find_field("fill_amount");
  // The write below goes straight to the field's memory and skips set_fill_amount, so the reader
  // has to clamp as well. This check stops the test before a null field is dereferenced.
  ASSERT_NE(field, nullptr);
  *static_cast<float*>(field->address(img)) = 3;
  EXPECT_FLOAT_EQ(img.fill_amount(), 1);
}

TEST_F(UiTest, FillMethodsCoverTheirShareOfTheRect) {
  struct Case {
    // Origin 0 fills horizontally from the left and 1 from the right; vertically, 1 fills from the
    // top. The full rect spans x 100 to 300 and y 200 to 300, so a quarter from the right covers
    // 50 of 200 units and starts at x 250.
    FillMethod method;
    int origin;
    float amount;
    float lo_x, hi_x, lo_y, hi_y;  // expected bounds of the drawn part
  } cases[] = {
      {FillMethod::horizontal, 0, 0.5f, 100, 200, 200, 300},
      {FillMethod::horizontal, 1, 0.25f, 250, 300, 200, 300},
      {FillMethod::vertical, 1, 0.5f, 100, 300, 250, 300},
      {FillMethod::radial, 0, 0.5f, 100, 200, 200, 300},  // clockwise from the bottom: the left half
      {FillMethod::radial, 0, 1.0f, 100, 300, 200, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.method) * 100 + int(c.amount * 100));
    // A new scene per case keeps the earlier images out of the area and the bounds.
    fresh();
    Image& img = image("Fill", {100, 200}, {200, 100});
    img.fill_method = c.method;
    img.fill_origin = c.origin;
    img.set_fill_amount(c.amount);
    const auto list = draw();
    // Area and bounds are checked together because either alone can mislead: the right amount may
    // be drawn on the wrong side, and the right bounds may hold a part with gaps. A quarter fill
    // should give 20000 * 0.25 = 5000.
    EXPECT_NEAR(area(list), 200 * 100 * c.amount, 0.5f);
    const Bounds b = bounds(list);
    EXPECT_NEAR(b.lo.x, c.lo_x, 0.01f);
    EXPECT_NEAR(b.hi.x, c.hi_x, 0.01f);
    EXPECT_NEAR(b.lo.y, c.lo_y, 0.01f);
    EXPECT_NEAR(b.hi.y, c.hi_y, 0.01f);
  }
  fresh();
  Image& empty = image("Empty", {0, 0}, {50, 50});
  empty.fill_method = FillMethod::horizontal;
  empty.set_fill_amount(0);
  EXPECT_NEAR(area(draw()), 0, 1e-3f);  // nothing drawn, nothing breaks
}

TEST_F(UiTest, RoundedPanelsKeepTheirCornersAndDrawALowerEdge) {
  Image& panel = image("Panel", {100, 100}, {400, 200});
  panel.style = ImageStyle::rounded;
  panel.corner_radius = 40;
  panel.color = {0.2f, 0.6f, 1, 1};
  const auto list = draw();
  ASSERT_FALSE(list.batches.empty());
  EXPECT_NE(list.batches[0].image, nullptr);  // the procedural corner image
  const Bounds b = bounds(list);
  EXPECT_NEAR(b.lo.x, 100, 0.01f);
  EXPECT_NEAR(b.hi.y, 300, 0.01f);
  // The darker edge is drawn first, below the face.
  const Color first = list.batches[0].vertices.front().color;
  const Color last = list.batches.back().vertices.back().color;
  // Blue is compared because the panel's own blue is 1, so any darkening shows in it.
  EXPECT_LT(first.b, last.b);
}

TEST_F(UiTest, TextDrawsGlyphQuadsFromTheAtlasWithAShadow) {
  auto& rt = element("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 120});
  Text& text = rt.object().add_component<Text>();
  text.text = "LEVEL 12";
  text.font_size = 80;
  ASSERT_TRUE(ui::font_available(true));
  // Draws again on each call, so it sees the text's current settings, and checks that every batch
  // has a usable image while it counts.
  auto glyph_vertices = [&] {
    std::size_t n = 0;
    for (const auto& b : draw().batches) {
      EXPECT_TRUE(b.image && b.image->width > 0);
      n += b.vertices.size();
    }
    return n;
  };
  const std::size_t with_shadow = glyph_vertices();
  // The text has eight characters, but the space draws nothing. Each glyph is two triangles, or 6
  // vertices, so three passes give 126 and the face alone gives 42.
  EXPECT_EQ(with_shadow, 3u * 7 * 6);  // seven visible glyphs, two shadow passes and the face
  text.shadow = false;
  EXPECT_EQ(glyph_vertices(), 7u * 6);
  const Bounds b = bounds(draw());
  EXPECT_GT(b.lo.x, 100);  // centred within its rect
  EXPECT_LT(b.hi.x, 700);
  EXPECT_GT(text.measure().x, 200);
}

TEST_F(UiTest, AMissingFontIsAnErrorAndDrawsNoText) {
  ui::set_font_files("/nonexistent/regular.ttf", "/nonexistent/bold.ttf");
  auto& rt = element("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 120});
  rt.object().add_component<Text>().text = "hello";
  EXPECT_TRUE(draw().batches.empty());
  EXPECT_FALSE(ui::font_available(true));
  // Both the draw and the query above meet the missing font, yet one message is expected: the
  // failure is reported once, not on every frame.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("/nonexistent/bold.ttf"), std::string::npos);
  // TearDown makes no call about fonts, so the missing paths are replaced here.
  ui::set_font_files("", "");
}

TEST_F(UiTest, AMissingSpriteIsAPlaceholderWithAWarning) {
  auto sprite = ui::load_sprite_file("/nonexistent/button.png");
  // Loading never hands back null for a missing file, which is why the pixels can be read next.
  // The first one has full red and no green.
  ASSERT_TRUE(sprite && sprite->image);
  EXPECT_EQ(sprite->image->rgba[0], 255);
  EXPECT_EQ(sprite->image->rgba[1], 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("button.png"), std::string::npos);
}

// Pixels wait for the first draw; a file whose header reads but whose pixels do not is still caught
// by the renderer's decode and by the validator.
TEST_F(UiTest, ASpriteIsDecodedWhenFirstDrawnAndABadOneIsStillReported) {
  namespace fs = std::filesystem;
  const fs::path good = fs::path(TB_SOURCE_DIR) / "content/sprites/hills.png";
  auto sprite = ui::load_sprite_file(good.string());
  ASSERT_TRUE(sprite && sprite->image);
  const draw2d::Image& image = *sprite->image;
  EXPECT_GT(sprite->size.x, 2);
  EXPECT_TRUE(image.rgba.empty());
  std::string error;
  // The image is const here, yet decode fills its pixels, so the same object that was empty above
  // now holds four bytes per pixel.
  EXPECT_TRUE(draw2d::decode(image, error)) << error;
  EXPECT_EQ(image.rgba.size(), std::size_t(image.width) * std::size_t(image.height) * 4);

  // The process id keeps test runs in parallel apart, and the removal clears anything an earlier
  // run left under the same name.
  const fs::path root = fs::temp_directory_path() / (std::string("tb_sprite_cut_") + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "sprites");
  fs::create_directories(root / "scenes");
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A PNG keeps its dimensions at the start, so half a file still gives the right size while its
  // pixel data ends early.
  bytes.resize(bytes.size() / 2);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(root / "sprites/cut.png", std::ios::binary) << bytes;
  auto cut = ui::load_sprite_file((root / "sprites/cut.png").string());
  EXPECT_EQ(cut->size, sprite->size);
  EXPECT_TRUE(logged.empty());
  EXPECT_FALSE(draw2d::decode(*cut->image, error));
  EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;
  // A second attempt returns true even though there are still no pixels. Callers must look at
  // rgba, not at the return value alone, before using the image.
  EXPECT_TRUE(draw2d::decode(*cut->image, error));  // reported once
  EXPECT_TRUE(cut->image->rgba.empty());

  // The smallest content tree the validator can walk: an index naming one scene, and a scene whose
  // image names the cut sprite without folder or extension.
  std::ofstream(root / "scenes/index.json") << R"({"scenes": ["S"]})";
  std::ofstream(root / "scenes/S.json")
      << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Pic",
            "components": [{"type": "Image", "fields": {"sprite": "cut"}}]}]}]})";
  std::vector<std::string> lines;
  for (const content::Problem& p : content::validate(root.string())) lines.push_back(p.line());
  ASSERT_EQ(lines.size(), 1u);
  // The middle part is the path to the faulty field: first object, its first child, that child's
  // first component, then the sprite field. The sprite's own file and the reason follow it.
  EXPECT_NE(lines[0].find("scenes/S.json: /objects/0/children/0/components/0/fields/sprite: sprites/cut.png: not a readable PNG"),
            std::string::npos)
      << lines[0];
  fs::remove_all(root);
}

TEST_F(UiTest, ButtonClickCallsItsBindingWithItsArgument) {
  auto& receiver = scene->create_object("Receiver").add_component<UiReceiver>();
  auto& other = scene->create_object("Other");
  struct Case {
    const char* method;
    BindingArg arg;
    const char* expected;
  } cases[] = {
      {"OnPress", BindingArg::none, "press"},
      {"OnInt", BindingArg::int_value, "int 7"},
      {"OnFloat", BindingArg::float_value, "float 25"},
      {"OnString", BindingArg::string_value, "string next"},
      {"OnObject", BindingArg::object, "object Other"},
      {"OnObject", BindingArg::control, "object Play"},
      {"OnComponent", BindingArg::control, "component Button"},
  };
  Binding b;
  b.target_component.reset(&receiver);
  Button& play = button("Play", {100, 100}, {300, 150}, b);
  for (const Case& c : cases) {
    receiver.calls.clear();
    // A reference into the button's own list, so each change applies to the next tap without
    // rebuilding the button.
    Binding& binding = play.on_click[0];
    binding.method = c.method;
    binding.arg = c.arg;
    // Every value slot is filled in every case, so the arg setting alone decides which one is
    // passed. With control, the method's parameter type matters too: an object parameter gets the
    // button's object and a component parameter gets the Button.
    binding.int_value = 7;
    binding.float_value = 0.25f;
    binding.string_value = "next";
    binding.object_value.reset(&other);
    tap({250, 175});
    ASSERT_EQ(receiver.calls.size(), 1u) << c.method;
    EXPECT_EQ(receiver.calls[0], c.expected);
  }
  // Bound to an object, the first component that declares the method answers.
  receiver.calls.clear();
  // Starting from a blank binding drops the component target left from the loop, so the call must
  // go through the object.
  play.on_click[0] = Binding{};
  play.on_click[0].target_object.reset(&receiver.object());
  play.on_click[0].method = "OnPress";
  ASSERT_EQ(ui::find_button("Play"), &play);
  EXPECT_TRUE(ui::click(*ui::find_button("Play")));
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"press"});
}

TEST_F(UiTest, OnlyTheTopmostActiveTargetTakesAClick) {
  auto& receiver = scene->create_object("Receiver").add_component<UiReceiver>();
  Binding b;
  b.target_component.reset(&receiver);
  b.method = "OnPress";
  Button& play = button("Play", {100, 100}, {300, 150}, b);
  const Vec2 centre{250, 175};

  Image& cover = image("Cover", {50, 50}, {500, 500});  // a later sibling is on top
  tap(centre);
  EXPECT_TRUE(receiver.calls.empty());

  cover.raycast_target = false;  // decoration that lets clicks through
  tap(centre);
  EXPECT_EQ(receiver.calls.size(), 1u);

  cover.raycast_target = true;
  cover.object().set_active(false);  // hidden covers take nothing
  tap(centre);
  EXPECT_EQ(receiver.calls.size(), 2u);

  play.interactable = false;
  tap(centre);
  // Neither a tap nor a direct click gets past a button that is not interactable, and the direct
  // call says so by returning false.
  EXPECT_FALSE(ui::click(play));
  play.interactable = true;
  play.set_enabled(false);
  tap(centre);
  play.set_enabled(true);
  // One check covers both the non-interactable and the disabled taps, since either would have
  // raised the count above 2.
  EXPECT_EQ(receiver.calls.size(), 2u);

  ui::pointer_down(centre);  // pressed, then released off the button: no click
  EXPECT_TRUE(play.pressed());
  ui::pointer_up({900, 1800});
  EXPECT_EQ(receiver.calls.size(), 2u);

  // A label on the button passes the click to it.
  auto& label = element("Label", &play.object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The label covers the whole button and is itself a target, so the hit lands on the text before
  // the button gets it.
  label.object().add_component<Text>().raycast_target = true;
  tap(centre);
  EXPECT_EQ(receiver.calls.size(), 3u);

  // A later canvas is drawn on top and takes the click first.
  auto& top = scene->create_object("TopCanvas");
  top.add_component<Canvas>().sort_order = 5;
  auto& blocker = scene->create_object("Blocker", &top);
  auto& brt = blocker.add_component<RectTransform>();
  // Anchors at opposite corners with no extra size stretch the blocker over the whole canvas. It
  // has no button, yet still takes the click, because being a raycast target is enough.
  brt.anchor_min = Vec2(0);
  brt.anchor_max = Vec2(1);
  brt.size_delta = Vec2(0);
  blocker.add_component<Image>();
  tap(centre);
  EXPECT_EQ(receiver.calls.size(), 3u);
}

TEST_F(UiTest, UnknownMethodInABindingLogsAnError) {
  auto& receiver = scene->create_object("Receiver").add_component<UiReceiver>();
  Binding b;
  b.target_component.reset(&receiver);
  b.method = "NoSuchMethod";
  Button& play = button("Play", {0, 0}, {200, 200}, b);
  const int errors = log_error_count();
  // True means that the button accepted the click, not that a method ran; the failed lookup shows
  // in the log alone.
  EXPECT_TRUE(ui::click(play));
  // Compared with the count taken beforehand, so errors logged earlier do not matter.
  EXPECT_EQ(log_error_count(), errors + 1);
  EXPECT_NE(logged.back().find("NoSuchMethod"), std::string::npos);
}

TEST_F(UiTest, SliderClampsRoundsAndRaisesItsBinding) {
  auto& receiver = scene->create_object("Receiver").add_component<UiReceiver>();
  auto& rt = element("Slider", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 60});
  rt.object().add_component<Image>();
  Slider& slider = rt.object().add_component<Slider>();
  auto& fill = element("Fill", &rt.object(), {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  slider.fill_rect.reset(&fill);
  Binding b;
  b.target_component.reset(&receiver);
  b.method = "OnFloat";
  // For a method taking a float, control passes the slider's value.
  b.arg = BindingArg::control;
  slider.on_value_changed.push_back(b);

  slider.set_value(0.7f);
  slider.set_value(0.7f);  // unchanged: no call
  slider.set_value(5);
  // Three calls leave two entries: the repeated 0.7 is not a change, and 5 is clamped to the upper
  // limit of 1 before the binding runs.
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"float 70", "float 100"}));

  // The slider spans x 100 to 500, so 400 is (400 - 100) / 400 = 0.75 of the way.
  ui::pointer_down({100 + 300, 130});  // three quarters along
  ui::pointer_up({100 + 300, 130});
  EXPECT_FLOAT_EQ(slider.value(), 0.75f);
  // The fill is resized by layout, so its size is read after this call: 0.75 * 400 = 300.
  ui::layout();
  EXPECT_NEAR(fill.size().x, 300, 0.01f);

  slider.whole_numbers = true;
  slider.max_value = 10;
  slider.set_value(3.4f);
  EXPECT_FLOAT_EQ(slider.value(), 3);
}

TEST_F(UiTest, WorldCanvasesAreDrawnOnlyThroughAProjection) {
  SceneObject& world = scene->create_object("HealthBar");
  auto& wc = world.add_component<Canvas>();
  wc.mode = CanvasMode::world;
  auto& wrt = world.add_component<RectTransform>();
  wrt.size_delta = {100, 20};
  world.add_component<Image>();
  world.transform().set_local_scale(Vec3(0.01f));
  world.transform().set_position({0, 2, 5});
  EXPECT_TRUE(draw().batches.empty());  // headless: laid out, not drawn
  // A projection that puts the origin at (500, 800) and one world unit at 200 pixels.
  ui::set_world_to_screen([](Vec3 p) -> std::optional<Vec3> {
    // Subtracting 2 cancels the canvas's own height in the world, so its position lands exactly on
    // (500, 800).
    return Vec3(500 + p.x * 200, 800 + (p.y - 2) * 200, 5);
  });
  const Bounds b = bounds(draw());
  // The projection is shared by the whole interface layer, so it is cleared before the checks.
  ui::set_world_to_screen(nullptr);
  EXPECT_NEAR(b.lo.x, 500 - 100, 0.01f);  // 100 units * 0.01 scale * 200 px per unit
  // The height is 20 * 0.01 * 200 = 40 pixels, half of it above the centre.
  EXPECT_NEAR(b.hi.y, 800 + 20, 0.01f);
}

TEST_F(UiTest, TheFrameFillsTheDrawListOnlyWhenARendererDrawsIt) {
  image("Panel", {0, 0}, {100, 100});
  headless::step(1);
  EXPECT_TRUE(draw2d::current().batches.empty());
  draw2d::set_drawn(true);
  headless::step(1);
  EXPECT_EQ(draw2d::current().batches.size(), 1u);
  // With the scene gone, the next step has to clear the list; otherwise the panel from the
  // previous frame would still be there.
  engine().reset();
  headless::step(1);
  EXPECT_TRUE(draw2d::current().batches.empty());
  // The drawn flag is turned off again because TearDown does not touch it.
  draw2d::set_drawn(false);
}

}  // namespace
}  // namespace tb
