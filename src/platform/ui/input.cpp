// Hit testing and pointer handling: the topmost raycast target takes the pointer, and the nearest
// Button or Slider on it or above it answers.
#include "platform/log/log.h"
#include "platform/ui/ui_internal.h"

namespace tb {
namespace ui::detail {
namespace {

struct InputState {
  Ref<Button> pressed;
  Ref<Slider> dragging;
};

InputState& state() {
  static InputState s;
  return s;
}

bool is_target(const Component& c) {
  if (auto* i = dynamic_cast<const Image*>(&c)) return i->raycast_target;
  if (auto* t = dynamic_cast<const Text*>(&c)) return t->raycast_target;
  return false;
}

bool contains(const Item& item, Vec2 screen_px) {
  if (item.map->projected) return false;
  const Mat4 m = item.map->to_screen * item.to_canvas;
  // Invert the 2D affine part; a rect squashed to nothing takes no clicks.
  const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return false;
  const Vec2 q = screen_px - Vec2(m[3][0], m[3][1]);
  const Vec2 local((d * q.x - c * q.y) / det, (-b * q.x + a * q.y) / det);
  const Vec2 lo = item.rect.min, hi = item.rect.max();
  return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

// The control that answers a hit: the nearest Button or Slider on the object or above it.
Component* control_of(Component* hit) {
  for (SceneObject* o = hit ? &hit->object() : nullptr; o; o = o->parent()) {
    if (auto* b = o->get_component<Button>()) return b;
    if (auto* s = o->get_component<Slider>()) return s;
  }
  return nullptr;
}

void drag_slider(Slider& slider, Vec2 screen_px) {
  Mat4 m;
  if (!element_to_screen(slider.object(), m)) return;
  auto* rt = slider.object().get_component<RectTransform>();
  if (!rt) return;
  const UiRect r = rt->rect();
  const Vec2 local = Vec2(glm::inverse(m) * Vec4(screen_px, 0, 1));
  if (r.size.x <= 0) return;
  const float t = math::clamp01((local.x - r.min.x) / r.size.x);
  slider.set_value(slider.min_value + t * (slider.max_value - slider.min_value));
}

}  // namespace

const Button* pressed_button() { return state().pressed.get(); }

void reset_input() { state() = InputState{}; }

}  // namespace ui::detail

Component* ui::raycast(Vec2 screen_px) {
  const auto& items = detail::collect();
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (detail::is_target(*it->graphic) && detail::contains(*it, screen_px)) return it->graphic;
  return nullptr;
}

Component* ui::control_at(Vec2 screen_px) { return detail::control_of(raycast(screen_px)); }

std::optional<Vec2> ui::press_point(const Component& control) {
  Mat4 m;
  const auto* rt = control.object().get_component<RectTransform>();
  if (!rt || !detail::element_to_screen(control.object(), m)) return std::nullopt;
  const UiRect r = rt->rect();
  // The middle first, then points round it: a label or a badge may cover the middle.
  for (Vec2 f : {Vec2(0.5f), Vec2(0.3f, 0.5f), Vec2(0.7f, 0.5f), Vec2(0.5f, 0.3f), Vec2(0.5f, 0.7f)}) {
    const Vec2 p = Vec2(m * Vec4(r.min + r.size * f, 0, 1));
    if (control_at(p) == &control) return p;
  }
  return std::nullopt;
}

void ui::pointer_down(Vec2 screen_px) {
  auto& s = detail::state();
  s = {};
  Component* control = detail::control_of(raycast(screen_px));
  if (auto* b = dynamic_cast<Button*>(control)) {
    if (b->interactable && b->is_active_and_enabled()) s.pressed.reset(b);
  } else if (auto* sl = dynamic_cast<Slider*>(control)) {
    if (sl->interactable && sl->is_active_and_enabled()) {
      s.dragging.reset(sl);
      detail::drag_slider(*sl, screen_px);
    }
  }
}

void ui::pointer_move(Vec2 screen_px) {
  if (Slider* sl = detail::state().dragging.get()) detail::drag_slider(*sl, screen_px);
}

void ui::pointer_up(Vec2 screen_px) {
  auto& s = detail::state();
  Button* pressed = s.pressed.get();
  Slider* dragging = s.dragging.get();
  s = {};
  if (dragging) detail::drag_slider(*dragging, screen_px);
  if (pressed && detail::control_of(raycast(screen_px)) == pressed) click(*pressed);
}

bool ui::click(Button& button) {
  if (!button.interactable || !button.is_active_and_enabled()) return false;
  // Bindings may destroy the button or change the list: walk a copy.
  const std::vector<Binding> bindings = button.on_click;
  const Ref<Button> alive(&button);
  for (const Binding& b : bindings) {
    if (!alive) break;
    invoke(b, button, 0);
  }
  return true;
}

Button* ui::find_button(std::string_view object_name) {
  Scene* scene = engine().scene();
  if (!scene) return nullptr;
  for (Button* b : scene->find_all_of<Button>(false))
    if (b->object().name() == object_name) return b;
  return nullptr;
}

}  // namespace tb
