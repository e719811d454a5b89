// Declarations of the interface components, their small methods, event bindings and the
// subsystem that fills the draw list every frame.
#include <cmath>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "platform/ui/ui_internal.h"

namespace tb {
namespace {

// Connects the interface to the engine's frame: latched pointer events go to the pointer handlers,
// and rendering rebuilds the shared draw list from the current layout. A canvas that is enabled
// brings the subsystem in, then registers itself for layout. The rest lists the components' fields
// and holds their small accessors. Button clicks and slider changes both end in ui::invoke, which
// turns a stored binding into a method call on a live component.
class UiSystem : public Subsystem {
 public:
  // Buttons answer the finger the game reads, so a recorded or scripted session presses them too.
  void latch_input() override {
    const input::InputFrame& latched = input::last_frame();
    // Events latched for another frame are dropped, so an old press is not handled again.
    if (latched.frame != engine().clock().frame) return;
    for (const input::PointerEvent& e : latched.events) {
      // A second finger must not get through: pointer_down starts by clearing the press and drag
      // state, which would lose what the first finger holds.
      if (e.finger != 0) continue;
      switch (e.action) {
        case input::PointerAction::down: ui::pointer_down(e.position); break;
        case input::PointerAction::move: ui::pointer_move(e.position); break;
        case input::PointerAction::up: ui::pointer_up(e.position); break;
        // A cancel forgets the press without clicking, whereas an up may click.
        case input::PointerAction::cancel: ui::detail::reset_input(); break;
      }
    }
  }
  void render() override {
    if (draw2d::drawn()) {
      ui::build_draw_list(draw2d::current());
    } else {
      draw2d::current().clear();  // hit tests lay the interface out when they come
    }
  }
  // The listed items hold raw component pointers, so the layout is emptied together with the press
  // state and the drawn geometry.
  void reset() override {
    ui::detail::reset_layout();
    ui::detail::reset_input();
    draw2d::current().clear();
  }
};

void ensure_system() {
  static UiSystem system;
  input::touch_count();  // the input latches first, so the interface reads this frame's events
  engine().add_subsystem(&system);
}

}  // namespace

struct UiFields {
  static void image(TypeBuilder<Image>& t) {
    t.field("color", &Image::color);
    t.field("sprite", &Image::sprite);
    t.field("fill_method", &Image::fill_method);
    // Bound to the raw member, so a write through this field goes round set_fill_amount;
    // fill_amount() clamps again on reading for that reason.
    t.field("fill_amount", &Image::fill_amount_);
    t.field("fill_origin", &Image::fill_origin);
    t.field("fill_clockwise", &Image::fill_clockwise);
    t.field("raycast_target", &Image::raycast_target);
    t.field("style", &Image::style);
    t.field("corner_radius", &Image::corner_radius);
    t.field("lower_edge", &Image::lower_edge);
    t.field("shine", &Image::shine);
    t.method("SetNativeSize", &Image::set_native_size);
  }
  static void slider(TypeBuilder<Slider>& t) {
    t.field("min_value", &Slider::min_value);
    t.field("max_value", &Slider::max_value);
    // A write through this field skips the clamping, rounding and notification of set_value.
    t.field("value", &Slider::value_);
    t.field("whole_numbers", &Slider::whole_numbers);
    t.field("interactable", &Slider::interactable);
    t.field("fill_rect", &Slider::fill_rect);
    t.field("handle_rect", &Slider::handle_rect);
    t.field("on_value_changed", &Slider::on_value_changed);
  }
};

// Canvases and rects are created before the game's components so positions read right at once.
TB_COMPONENT(Canvas) {
  t.priority(-900);
  t.field("mode", &Canvas::mode);
  t.field("sort_order", &Canvas::sort_order);
  t.field("face_camera", &Canvas::face_camera);
}

TB_COMPONENT(RectTransform) {
  t.priority(-899);
  t.field("anchor_min", &RectTransform::anchor_min);
  t.field("anchor_max", &RectTransform::anchor_max);
  t.field("pivot", &RectTransform::pivot);
  t.field("anchored_position", &RectTransform::anchored_position);
  t.field("size_delta", &RectTransform::size_delta);
}

TB_COMPONENT(Image) { UiFields::image(t); }

TB_COMPONENT(Text) {
  t.field("text", &Text::text);
  t.field("font_size", &Text::font_size);
  t.field("color", &Text::color);
  t.field("alignment", &Text::alignment);
  t.field("bold", &Text::bold);
  t.field("shadow", &Text::shadow);
  t.field("shadow_color", &Text::shadow_color);
  t.field("raycast_target", &Text::raycast_target);
}

TB_COMPONENT(Button) {
  t.field("interactable", &Button::interactable);
  t.field("pressed_color", &Button::pressed_color);
  t.field("on_click", &Button::on_click);
}

TB_COMPONENT(Slider) { UiFields::slider(t); }

void Canvas::on_enable() {
  ensure_system();
  ui::detail::register_canvas(*this);
  // Gives a root overlay its screen pose at once; collect() repeats this on each pass, which
  // follows changes of screen size.
  if (mode == CanvasMode::overlay && is_root()) ui::detail::place_overlay(*this);
}

void Canvas::on_disable() { ui::detail::unregister_canvas(*this); }

float Image::fill_amount() const { return math::clamp01(fill_amount_); }
// NaN compares false with both bounds, so it is turned into 0 before the clamp.
void Image::set_fill_amount(float amount) { fill_amount_ = std::isnan(amount) ? 0.0f : math::clamp01(amount); }

// Goes through set_size, which allows for the anchors, so size_delta need not equal the sprite's
// size afterwards. Without a sprite or a RectTransform nothing changes.
void Image::set_native_size() {
  if (!sprite) return;
  if (auto* rt = object().get_component<RectTransform>()) rt->set_size(sprite->size);
}

// Pointer handling remembers a single pressed button, so at most one button answers true.
bool Button::pressed() const { return ui::detail::pressed_button() == this; }

float Slider::normalized_value() const {
  // The span keeps its sign, so a reversed range works: min 10, max 0 and value 4 give -6 / -10 =
  // 0.6. Equal ends give 0 instead of a division by zero.
  const float span = max_value - min_value;
  return span == 0 ? 0.0f : math::clamp01((value() - min_value) / span);
}

void Slider::set_value_without_notify(float v) {
  // The ends are put in order first, because std::clamp requires lo <= hi and min_value may be the
  // larger.
  const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_numbers) v = std::round(v);
  value_ = v;
}

void Slider::set_value(float v) {
  const float before = value_;
  set_value_without_notify(v);
  // Compares the stored results, not the argument: with whole_numbers set, going from 3.1 to 3.4
  // stores 3 both times and calls no binding.
  if (value_ == before) return;
  for (const Binding& b : on_value_changed) ui::invoke(b, *this, value_);
}

// Bindings.

bool ui::invoke(const Binding& b, Component& control, float value) {
  Component* target = b.target_component.get();
  const MethodInfo* method = nullptr;
  if (target) {
    // A bound component is used as it is; its object's other components are not searched for the
    // method.
    method = target->type().find_method(b.method);
  } else if (SceneObject* o = b.target_object.get()) {
    for (const auto& c : o->components()) {
      if (c->is_destroyed()) continue;
      // The first live component that has the method becomes the target, so component order
      // decides when several have it.
      if ((method = c->type().find_method(b.method))) {
        target = c.get();
        break;
      }
    }
    // No component has the method: the first one stands in, so the error below can name the object
    // and the missing method.
    if (!target && !o->components().empty()) target = o->components().front().get();
  }
  if (!target) {
    log_error("binding '" + b.method + "' of " + control.describe() + " has no target");
    return false;
  }
  if (!method) {
    log_error("binding of " + control.describe() + ": " + target->describe() + " has no method '" + b.method + "'");
    return false;
  }
  MethodArg arg;
  const int kind = method->arg_kind;
  switch (b.arg) {
    case BindingArg::none: break;
    case BindingArg::control:
      // Fits the sender to the parameter: kind 4 gets the control's object, 5 the control, 1 the
      // value rounded (2.6 becomes 3), 2 the value itself. Other kinds leave arg as constructed.
      if (kind == 4) arg = &control.object();
      else if (kind == 5) arg = &control;
      else if (kind == 1) arg = int(std::lround(value));
      else if (kind == 2) arg = value;
      break;
    case BindingArg::int_value: arg = b.int_value; break;
    case BindingArg::float_value: arg = b.float_value; break;
    case BindingArg::string_value: arg = b.string_value; break;
    case BindingArg::object:
      // A component parameter takes component_value even when null. Otherwise the object is
      // passed, then the owner of the component, and last a null typed as SceneObject.
      if (kind == 5) arg = b.component_value.get();
      else if (SceneObject* o = b.object_value.get()) arg = o;
      else if (Component* c = b.component_value.get()) arg = &c->object();
      else arg = static_cast<SceneObject*>(nullptr);
      break;
  }
  contain(target, b.method, [&] { method->call(*target, arg); });
  // True means that a target and its method were found; nothing the method returns is read.
  return true;
}

namespace {

// Each of the four references is mapped on its own, and one that resolves to null is left as it
// is.
void remap_binding(void* field, const RefRemapper& r) {
  auto& b = *static_cast<Binding*>(field);
  if (Component* c = b.target_component.get()) b.target_component.reset(r.map(c));
  if (SceneObject* o = b.target_object.get()) b.target_object.reset(r.map(o));
  if (SceneObject* o = b.object_value.get()) b.object_value.reset(r.map(o));
  if (Component* c = b.component_value.get()) b.component_value.reset(r.map(c));
}

}  // namespace

template <>
const FieldType* field_type_for<Binding>() {
  // Static, so the returned pointer stays valid and is the same on each call.
  static const FieldType t{FieldKind::binding, remap_binding,
                           [](const void* f) { return !static_cast<const Binding*>(f)->method.empty(); }};
  return &t;
}

}  // namespace tb
