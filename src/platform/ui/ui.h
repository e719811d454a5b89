#pragma once
// The interface canvas: canvases, rect layout, images, text, buttons, sliders and hit testing.
// Every frame, in the render phase, the canvas lays out its elements and fills the 2D draw list
// (draw2d.h) that the renderer draws over the 3D view. Headless, the list is filled all the same.
// Notes:
// - Overlay canvases map reference units (1080 x 1920 portrait) to screen pixels with
//   screen::reference_scale(). An overlay canvas's object sits at the screen centre with that
//   scale, so an element's transform().position() is in screen pixels (origin bottom left,
//   y up) and setting it moves the element; local positions and sizes are reference units.
// - World-space canvases keep their authored world pose. They are drawn through the function set
//   with set_world_to_screen(), facing the camera and sized by distance; with none set (headless)
//   they are laid out but not drawn.
// - The canvas of an element is its nearest ancestor canvas. Draw order: world canvases, then
//   overlays, each group by sort order then scene order; inside a canvas parents before children
//   and later siblings on top. A click goes to the topmost active raycast target; the nearest
//   Button or Slider on it or its ancestors takes it.
// - A RectTransform wins over its Transform's local position unless the Transform was moved
//   since the last layout; then the anchored position is taken from the Transform.
// - Image fill amount always reads within 0 and 1.
// - A missing sprite is a magenta placeholder (a warning), a missing font draws no glyphs (an error
//   naming the file); each is reported once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.h"
#include "platform/render/draw2d.h"
#include "platform/scene/field.h"
#include "platform/scene/scene.h"

namespace tb {

// A picture for images: pixels shared with the renderer. Asset kind "sprite", content/sprites/*.png.
struct Sprite : Asset {
  static constexpr const char* asset_kind = "sprite";
  std::shared_ptr<const draw2d::Image> image;
  Vec2 size{0};  // native size in pixels (the image's size)
};

// An axis-aligned rectangle in an element's local units, relative to its pivot.
struct UiRect {
  Vec2 min{0};
  Vec2 size{0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
};

enum class CanvasMode { overlay, world };
template <> struct EnumNames<CanvasMode> { static constexpr const char* names[] = {"overlay", "world"}; };

// A root of interface elements. Overlay canvases cover the screen; world canvases sit in 3D.
class Canvas : public Component {
 public:
  CanvasMode mode = CanvasMode::overlay;
  int sort_order = 0;       // higher draws on top within its mode
  bool face_camera = true;  // world canvases: drawn upright towards the viewer

  UiRect rect() const;      // its rect in its own units (overlay: the screen in reference units)
  bool is_root() const;     // no ancestor canvas
  void on_enable() override;
  void on_disable() override;
};

// Layout of an element against its parent's rect. Sits beside the object's Transform.
class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f};
  Vec2 anchor_max{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchored_position{0};  // pivot relative to the anchors' reference point, reference units
  Vec2 size_delta{100, 100};  // size beyond the anchors' span (the size when anchors meet)

  UiRect rect() const;                 // laid out now from the parent chain, local units
  Vec2 size() const { return rect().size; }
  void set_size(Vec2 size);            // changes size_delta so the rect has this size
  void apply();                        // lay this element out now (transform sync included)
  void on_enable() override { apply(); }

 private:
  friend struct UiLayout;
  Vec2 synced_{0};        // local position written by the last layout
  bool has_synced_ = false;
};

enum class FillMethod { none, horizontal, vertical, radial };
template <> struct EnumNames<FillMethod> {
  static constexpr const char* names[] = {"none", "horizontal", "vertical", "radial"};
};
enum class ImageStyle { plain, rounded };
template <> struct EnumNames<ImageStyle> { static constexpr const char* names[] = {"plain", "rounded"}; };

// A coloured, optionally textured and filled rectangle.
class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  std::shared_ptr<Sprite> sprite;  // null: plain colour
  FillMethod fill_method = FillMethod::none;
  int fill_origin = 0;       // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
                             // radial: 0 bottom, 1 right, 2 top, 3 left
  bool fill_clockwise = true;
  bool raycast_target = true;
  ImageStyle style = ImageStyle::plain;
  float corner_radius = 28;  // rounded style, reference units
  bool lower_edge = true;    // rounded style: a darker band along the bottom
  bool shine = false;        // a highlight sweeping across, on or off

  float fill_amount() const;           // within 0 and 1
  void set_fill_amount(float amount);  // clamped to 0..1
  void set_native_size();              // rect size = the sprite's size in pixels

 private:
  friend struct UiFields;
  float fill_amount_ = 1;
};

enum class TextAlign { upper_left, upper_center, upper_right, middle_left, middle_center,
                       middle_right, lower_left, lower_center, lower_right };
template <> struct EnumNames<TextAlign> {
  static constexpr const char* names[] = {"upper_left", "upper_center", "upper_right",
                                          "middle_left", "middle_center", "middle_right",
                                          "lower_left", "lower_center", "lower_right"};
};

// A label drawn with the bold or regular sans font; lines break at '\n'.
class Text : public Component {
 public:
  std::string text;
  float font_size = 60;  // reference units (line height is 1.17 of it)
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::middle_center;
  bool bold = true;
  bool shadow = true;
  Color shadow_color{0, 0, 0, 0.45f};
  bool raycast_target = false;

  Vec2 measure() const;  // width and height of the text in reference units
};

enum class BindingArg { none, control, int_value, float_value, string_value, object };
template <> struct EnumNames<BindingArg> {
  static constexpr const char* names[] = {"none", "control", "int", "float", "string", "object"};
};

// One entry of a click or value-changed event: call `method` on the target by name.
// The target is a component, or an object (its first component that declares the method).
// Argument: none; the control itself (for number parameters: a slider's value); or authored.
struct Binding {
  Ref<Component> target_component;
  ObjectRef target_object;
  std::string method;
  BindingArg arg = BindingArg::none;
  int int_value = 0;
  float float_value = 0;
  std::string string_value;
  ObjectRef object_value;
  Ref<Component> component_value;  // an object argument that names a component
};

// A clickable control; it tints the Image on its object while pressed.
class Button : public Component {
 public:
  bool interactable = true;
  Color pressed_color{0.78f, 0.78f, 0.78f, 1};
  std::vector<Binding> on_click;

  bool pressed() const;  // held down by the pointer now
};

// A value between min and max, dragged along its rect horizontally.
class Slider : public Component {
 public:
  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  bool interactable = true;
  Ref<RectTransform> fill_rect;    // stretched from the left to the value; may be empty
  Ref<RectTransform> handle_rect;  // placed at the value; may be empty
  std::vector<Binding> on_value_changed;

  float value() const { return value_; }
  void set_value(float v);                  // clamped, rounded if whole; raises on change
  void set_value_without_notify(float v);
  float normalized_value() const;

 private:
  friend struct UiFields;
  float value_ = 0;
};

namespace ui {

// World canvases: projects a world point to screen pixels (z: depth, > 0 in front), or none.
using WorldToScreen = std::function<std::optional<Vec3>(Vec3)>;
void set_world_to_screen(WorldToScreen fn);  // set by the renderer; empty: world canvases undrawn

// Pointer input in screen pixels (origin bottom left). A click is down and up on one control.
void pointer_down(Vec2 screen_px);
void pointer_move(Vec2 screen_px);           // drags a held slider
void pointer_up(Vec2 screen_px);
Component* raycast(Vec2 screen_px);          // topmost raycast target (Image or Text) there, or null
Component* control_at(Vec2 screen_px);       // the Button or Slider a press there reaches, or null
// A point where a press reaches `control` (its middle unless something covers it), or none.
std::optional<Vec2> press_point(const Component& control);
// The primary finger of the latched input (a player's, a bot's or a recording's) reaches the
// interface by itself each frame; the functions above are for tools and tests.

// Tools and tests.
bool click(Button& button);                  // runs its bindings; false when it ignores clicks
Button* find_button(std::string_view object_name);  // active button on an object of that name
bool invoke(const Binding& binding, Component& control, float value);  // false: not called

// The frame's work, also callable at will.
void layout();                               // lay out every canvas now
void build_draw_list(draw2d::DrawList& out); // lay out and emit geometry for the whole interface

// Graphics outside any canvas, for a host's own overlay (the desktop pause card): each Image or
// Text, on an object that need not be in a scene, looks as on a canvas of scale 1 at its rect.
struct OverlayGraphic {
  Component* graphic;  // an Image or a Text
  Vec2 min, max;       // screen pixels
};
void draw_overlay(draw2d::DrawList& out, const std::vector<OverlayGraphic>& graphics);  // fills out from its start

// Fonts: DejaVu Sans Book and Bold from fonts/ of the content root, unless files are set (tests
// point them elsewhere; empty names go back to the content's).
void set_font_files(std::string regular_ttf, std::string bold_ttf);
bool font_available(bool bold);              // loaded, or false after the error naming the file

// Sprites straight from a PNG file (tools, tests); missing: the placeholder with a warning.
std::shared_ptr<Sprite> load_sprite_file(const std::string& path);
std::shared_ptr<Sprite> placeholder_sprite();
std::shared_ptr<Sprite> make_sprite(std::shared_ptr<const draw2d::Image> image);

}  // namespace ui

template <>
const FieldType* field_type_for<Binding>();  // kind binding: its references remap with a copy

}  // namespace tb
