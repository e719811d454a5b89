#pragma once
// Shared by the ui module's files: the canvas registry, the frame's element list and fonts.
#include <vector>

#include "platform/ui/ui.h"

namespace tb {

// Layout steps with access to RectTransform's sync state.
struct UiLayout {
  static UiRect parent_rect(const SceneObject& object);               // rect the element lays out in
  static UiRect compute(const RectTransform& rt, const UiRect& parent);  // own rect, local units
  static void sync(RectTransform& rt, const UiRect& parent);          // transform <-> anchored position
};

namespace ui::detail {

// How a canvas's local units reach the screen this frame.
struct CanvasMap {
  Canvas* canvas = nullptr;
  bool visible = false;    // world canvases without a projection (or behind the camera) are not
  bool projected = false;  // world canvas not facing the camera: every vertex goes through 3D
  Mat4 to_screen{1};       // canvas-local to screen pixels (when not projected)
  Mat4 to_world{1};        // canvas-local to world (projected)
};

// One graphic of the frame, in draw order.
struct Item {
  Component* graphic = nullptr;  // Image or Text
  const CanvasMap* map = nullptr;
  Mat4 to_canvas{1};             // element-local to canvas-local
  UiRect rect;
};

void register_canvas(Canvas& canvas);
void place_overlay(Canvas& canvas);  // at the screen centre with the reference scale
void reset_layout();
void reset_input();
void unregister_canvas(Canvas& canvas);
// Lays out every canvas and lists the graphics in draw order; valid until the next call.
const std::vector<Item>& collect();
const WorldToScreen& world_to_screen();
bool element_to_screen(const SceneObject& object, Mat4& out);  // false: not on a drawn canvas
Vec2 apply(const Mat4& m, Vec2 p);                              // 2D point through a matrix
const Button* pressed_button();

// Glyph atlases.
struct Glyph {
  Vec2 offset0, offset1;  // quad corners relative to the pen, y up, baked pixels
  Vec2 uv0, uv1;
  float advance = 0;
};
struct Font {
  bool ok = false;
  float bake_px = 0;
  float ascent = 0, descent = 0, line_gap = 0;  // baked pixels, descent negative
  std::shared_ptr<draw2d::Image> atlas;
  const Glyph* glyph(unsigned codepoint) const;  // null when not baked
  std::vector<Glyph> glyphs;                     // codepoints first_code .. first_code + n
  std::vector<Glyph> latin1;                     // 160 .. 255
};
const Font& font(bool bold);
void decode_utf8(std::string_view s, std::vector<unsigned>& out);  // bad bytes read as '?'

void draw(draw2d::DrawList& out, const std::vector<Item>& items);

}  // namespace ui::detail
}  // namespace tb
