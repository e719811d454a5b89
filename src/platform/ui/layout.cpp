// Rect layout, the canvas registry and the walk that lists the frame's graphics in draw order.
#include <algorithm>
#include <typeinfo>

#include "platform/render/screen.h"
#include "platform/ui/ui_internal.h"

namespace tb {
namespace ui::detail {
namespace {

// The weak reference lets a destroyed canvas stay listed until the next purge; its reference then
// tests false.
struct Registered {
  Ref<Canvas> canvas;
  unsigned long long sequence;
};

struct LayoutState {
  // Room for the busiest screen at once: a panel that shows in play must not grow the lists.
  LayoutState() {
    canvases.reserve(64);
    maps.reserve(64);
    items.reserve(1024);
  }
  std::vector<Registered> canvases;
  unsigned long long next_sequence = 0;
  WorldToScreen world_to_screen;
  std::vector<CanvasMap> maps;  // reserved once; items point into it
  std::vector<Item> items;
};

LayoutState& state() {
  static LayoutState s;
  return s;
}

// The interface's own component types have no subtypes, so the exact type settles what a
// component is; the walk asks this of every component every frame, where a cast is costly.
template <class T>
bool is(const Component& c) {
  return &typeid(c) == &typeid(T);
}
bool graphic(const Component& c) { return is<Image>(c) || is<Text>(c); }
RectTransform* rect_of(const SceneObject& o) {
  for (const auto& c : o.components())
    if (!c->is_destroyed() && is<RectTransform>(*c)) return static_cast<RectTransform*>(c.get());
  return nullptr;
}

Mat4 local_matrix(const Transform& t) { return math::trs(t.local_position(), t.local_rotation(), t.local_scale()); }

}  // namespace

// Writes the overlay mapping into the canvas's own Transform as well, in pixels, so world
// positions read below it agree with to_screen. A 1920 by 1080 screen puts it at (960, 540, 0).
void place_overlay(Canvas& canvas) {
  const float s = screen::reference_scale();
  Transform& t = canvas.transform();
  t.set_position({screen::width() * 0.5f, screen::height() * 0.5f, 0});
  t.set_rotation(math::kIdentity);
  t.set_local_scale(Vec3(s));
}

namespace {

// A map returned early, before visible is set, means the canvas can't be shown now: no projection
// function, or an origin that fails to project or has no positive depth.
CanvasMap map_canvas(Canvas& canvas) {
  CanvasMap m;
  m.canvas = &canvas;
  if (canvas.mode == CanvasMode::overlay) {
    const float s = screen::reference_scale();
    // With a 1920 by 1080 screen and s = 1.5, canvas point (100, 0) lands at pixel (960 + 150,
    // 540) = (1110, 540).
    m.to_screen = glm::translate(Mat4(1), Vec3(screen::width() * 0.5f, screen::height() * 0.5f, 0)) *
                  glm::scale(Mat4(1), Vec3(s, s, 1));
    m.visible = true;
    return m;
  }
  const WorldToScreen& project = state().world_to_screen;
  if (!project) return m;
  const Transform& t = canvas.transform();
  const Vec3 origin = t.position();
  const auto p = project(origin);
  if (!p || p->z <= 0) return m;
  m.visible = true;
  if (!canvas.face_camera) {
    m.projected = true;
    m.to_world = t.local_to_world();
    return m;
  }
  // Upright towards the viewer: the canvas's world scale times pixels per world unit here.
  const auto q = project(origin + math::kUp);
  // Measures one world unit upwards in pixels: (400, 300) to (400, 350) gives 50, so a canvas
  // scale of 0.01 draws half a pixel per canvas unit. If the upper point fails to project, the
  // canvas shrinks to nothing.
  const float ppu = q ? glm::length(Vec2(*q) - Vec2(*p)) : 0.0f;
  const Vec3 scale = t.lossy_scale() * ppu;
  m.to_screen = glm::translate(Mat4(1), Vec3(p->x, p->y, 0)) * glm::scale(Mat4(1), Vec3(scale.x, scale.y, 1));
  return m;
}

// Moves only the x anchors; walk calls this before entering the slider's children, so a fill or
// handle below it takes the new anchors in the same pass. At 0.25 the fill covers the first
// quarter of its parent's width.
void update_slider(Slider& slider) {
  const float nv = slider.normalized_value();
  if (RectTransform* f = slider.fill_rect.get()) {
    f->anchor_min.x = 0;
    f->anchor_max.x = nv;
  }
  if (RectTransform* h = slider.handle_rect.get()) h->anchor_min.x = h->anchor_max.x = nv;
}

// Lists parents before children and siblings in order, so later items lie on top and raycast reads
// the list backwards. A null map still lays everything out but lists no graphics.
void walk(SceneObject& object, const UiRect& parent_rect, const Mat4& to_canvas, const CanvasMap* map,
          std::vector<Item>& items) {
  if (!object.active_self()) return;
  UiRect rect;
  if (auto* rt = rect_of(object)) {
    UiLayout::sync(*rt, parent_rect);
    rect = UiLayout::compute(*rt, parent_rect);
  }
  // Taken after sync, which may have just moved the local position. The rect is relative to the
  // pivot, so the element's offset enters through this matrix alone.
  const Mat4 m = to_canvas * local_matrix(object.transform());
  for (const auto& c : object.components()) {
    if (c->is_destroyed() || !c->enabled()) continue;
    if (is<Slider>(*c)) update_slider(static_cast<Slider&>(*c));
    if (map && graphic(*c)) items.push_back(Item{c.get(), map, m, rect});
  }
  for (const auto& child : object.children())
    if (!child->is_destroyed()) walk(*child, rect, m, map, items);
}

}  // namespace

void register_canvas(Canvas& canvas) {
  auto& s = state();
  // Registering twice keeps the first sequence number, and with it the canvas's place among
  // equals.
  for (auto& r : s.canvases)
    if (r.canvas.get() == &canvas) return;
  s.canvases.push_back({Ref<Canvas>(&canvas), s.next_sequence++});
}

void unregister_canvas(Canvas& canvas) {
  std::erase_if(state().canvases, [&](const Registered& r) { return !r.canvas || r.canvas.get() == &canvas; });
}

// Items point into maps, so both are emptied together. The projection function and the sequence
// counter carry on.
void reset_layout() {
  auto& s = state();
  s.canvases.clear();
  s.items.clear();
  s.maps.clear();
}

const WorldToScreen& world_to_screen() { return state().world_to_screen; }

const std::vector<Item>& collect() {
  auto& s = state();
  // Dead canvases must go before the sort, whose comparison dereferences both sides.
  std::erase_if(s.canvases, [](const Registered& r) { return !r.canvas; });
  // Registration order breaks every tie: a plain sort, no heap buffer.
  std::sort(s.canvases.begin(), s.canvases.end(), [](const Registered& a, const Registered& b) {
    const Canvas& x = *a.canvas.get();
    const Canvas& y = *b.canvas.get();
    // World canvases come first whatever their sort_order: one at 10 still lies beneath an overlay
    // at -5.
    const int mx = x.mode == CanvasMode::world ? 0 : 1, my = y.mode == CanvasMode::world ? 0 : 1;
    if (mx != my) return mx < my;
    if (x.sort_order != y.sort_order) return x.sort_order < y.sort_order;
    return a.sequence < b.sequence;
  });
  s.items.clear();
  s.maps.clear();
  // One map per canvas at most, so the push_back below can't reallocate and leave earlier items
  // with dangling map pointers.
  s.maps.reserve(s.canvases.size());
  for (auto& r : s.canvases) {
    Canvas& canvas = *r.canvas.get();
    // A nested canvas is skipped here because its root's walk reaches it and lists its graphics
    // under the root's map.
    if (!canvas.is_active_and_enabled() || !canvas.is_root()) continue;
    if (canvas.mode == CanvasMode::overlay) place_overlay(canvas);
    s.maps.push_back(map_canvas(canvas));
    const CanvasMap* map = s.maps.back().visible ? &s.maps.back() : nullptr;
    const UiRect rect = canvas.rect();
    SceneObject& object = canvas.object();
    // The root's own graphics use the identity matrix, since to_screen already carries the
    // canvas's pose.
    for (const auto& c : object.components())
      if (!c->is_destroyed() && c->enabled() && map && graphic(*c))
        s.items.push_back(Item{c.get(), map, Mat4(1), rect});
    for (const auto& child : object.children())
      if (!child->is_destroyed()) walk(*child, rect, Mat4(1), map, s.items);
  }
  return s.items;
}

Vec2 apply(const Mat4& m, Vec2 p) { return Vec2(m * Vec4(p, 0, 1)); }

// Reads transforms as they stand, without a layout pass. On false, out is left untouched.
bool element_to_screen(const SceneObject& object, Mat4& out) {
  const Canvas* canvas = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent())
    if (auto* c = o->get_component<Canvas>(); c && c->is_root()) canvas = c;
  if (!canvas) return false;
  const CanvasMap map = map_canvas(*const_cast<Canvas*>(canvas));
  if (!map.visible || map.projected) return false;
  Mat4 m(1);
  // Climbs from the object, multiplying each ancestor on the left, and stops below the canvas,
  // whose pose is in to_screen.
  for (const SceneObject* o = &object; o && o != &canvas->object(); o = o->parent()) m = local_matrix(o->transform()) * m;
  out = map.to_screen * m;
  return true;
}

}  // namespace ui::detail

void ui::set_world_to_screen(WorldToScreen fn) { detail::state().world_to_screen = std::move(fn); }
void ui::layout() { detail::collect(); }

// Looks at the direct parent only; one with neither a root canvas nor a RectTransform gives the
// default rect. Through RectTransform::rect this recurses up to the canvas.
UiRect UiLayout::parent_rect(const SceneObject& object) {
  const SceneObject* parent = object.parent();
  if (!parent) return {};
  if (auto* c = parent->get_component<Canvas>(); c && c->is_root()) return c->rect();
  if (auto* rt = parent->get_component<RectTransform>()) return rt->rect();
  return {};
}

// The result is in the element's own space with the pivot at the origin. Parent width 200, anchors
// 0 and 1, size_delta -20 and pivot 0.5 give width 180 and min -90.
UiRect UiLayout::compute(const RectTransform& rt, const UiRect& parent) {
  const Vec2 amin = parent.min + rt.anchor_min * parent.size;
  const Vec2 amax = parent.min + rt.anchor_max * parent.size;
  UiRect r;
  r.size = (amax - amin) + rt.size_delta;
  r.min = -rt.pivot * r.size;
  return r;
}

// On the first call anchored_position decides the place; later a changed x or y on the Transform
// overrides it, even if anchored_position was also edited. Depth is passed through.
void UiLayout::sync(RectTransform& rt, const UiRect& parent) {
  if (auto* c = rt.object().get_component<Canvas>(); c && c->is_root()) return;  // a root keeps its pose
  const Vec2 amin = parent.min + rt.anchor_min * parent.size;
  const Vec2 amax = parent.min + rt.anchor_max * parent.size;
  const Vec2 reference = amin + (amax - amin) * rt.pivot;
  Transform& t = rt.transform();
  const Vec3 local = t.local_position();
  // Moved through its Transform since the last layout (game code, tweens): that move wins.
  if (rt.has_synced_ && (local.x != rt.synced_.x || local.y != rt.synced_.y))
    rt.anchored_position = Vec2(local) - reference;
  const Vec2 p = reference + rt.anchored_position;
  t.set_local_position({p.x, p.y, local.z});
  // Stores exactly what was written, because the next call detects a move by exact comparison.
  rt.synced_ = p;
  rt.has_synced_ = true;
}

// Canvas and RectTransform.

bool Canvas::is_root() const {
  for (const SceneObject* o = object().parent(); o; o = o->parent())
    if (o->get_component<Canvas>()) return false;
  return true;
}

// Overlay size is in reference units: 1920 pixels at scale 1.5 give 1280, from -640 to 640.
// Otherwise size_delta is the whole size, as anchors play no part for a root.
UiRect Canvas::rect() const {
  if (mode == CanvasMode::overlay) {
    const float s = screen::reference_scale();
    const Vec2 size(screen::width() / s, screen::height() / s);
    return {-size * 0.5f, size};
  }
  if (auto* rt = object().get_component<RectTransform>()) return {-rt->pivot * rt->size_delta, rt->size_delta};
  return {};
}

UiRect RectTransform::rect() const {
  if (auto* c = object().get_component<Canvas>(); c && c->is_root()) return c->rect();
  return UiLayout::compute(*this, UiLayout::parent_rect(object()));
}

// Inverts compute: under a 200 wide parent with anchors 0 and 1, asking for 150 stores -50. A
// later change of parent size still stretches the element.
void RectTransform::set_size(Vec2 size) {
  const UiRect parent = UiLayout::parent_rect(object());
  size_delta = size - (anchor_max - anchor_min) * parent.size;
}

// Places this element at once instead of at the next collect; its children are not synced here.
void RectTransform::apply() {
  UiLayout::sync(*this, UiLayout::parent_rect(object()));
}

}  // namespace tb
