// Interface motion: the flying cash, the rising element, the gliding element and its switch.
#include "ui/motion_effects.h"

#include <utility>

#include "audio/sound_manager.h"
#include "platform/anim/anim.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "ui/ui_manager.h"

namespace tb {

namespace {

// Pixels per canvas unit where the element sits, so authored distances hold on any window.
float canvas_scale(const Transform& t) {
  const Transform* parent = t.parent();
  const float s = parent ? parent->lossy_scale().y : 1.0f;
  // MoveSimpleUIElement divides by this scale, so a parent shrunk to 0 counts as 1.
  return s > 0 ? s : 1.0f;
}

}  // namespace

TB_COMPONENT(AnimateCash) {
  t.field("duration", &AnimateCash::duration);
  t.field("flowerAnimationSpeed", &AnimateCash::flowerAnimationSpeed);
  t.field("destinationPoint", &AnimateCash::destinationPoint, required);
  t.field("once", &AnimateCash::once);
  t.method("AnimateTheCash", &AnimateCash::AnimateTheCash);
  t.method("TurnCashOff", &AnimateCash::TurnCashOff);
}

void AnimateCash::on_enable() {
  // exchange returns the old value: false on the first enable, true from then on, so showing the
  // object again does not restart the burst.
  if (std::exchange(enabled_once_, true)) return;
  if (Animator* a = object().get_component<Animator>()) {
    a->speed = flowerAnimationSpeed;
    a->set_enabled(true);
  }
}

void AnimateCash::AnimateTheCash() {
  // Switched off before the tweens start, so the animator and the tweens do not both drive the
  // notes.
  if (Animator* a = object().get_component<Animator>()) a->set_enabled(false);
  // Read once for all notes; a destination that moves during the flight is not followed.
  const Vec3 goal = destinationPoint->transform().position();
  for (std::size_t i = 0; i < object().child_count(); ++i) {
    Transform& note = object().child(i).transform();
    Tween::scale(note, 0.3f, duration).set_link(*this);
    Tween::move(note, goal, duration).set_link(*this).on_complete([this] { Arrive(); });
  }
}

void AnimateCash::Arrive() {
  Transform& panel = UiManager::Instance()->CashPanel().transform();
  const float s = panel.local_scale().x;
  Tween::sequence().append(Tween::scale(panel, s + 0.3f, duration)).append(Tween::scale(panel, s, duration)).set_link(*this);
  SoundManager::Play(&SoundManager::coinCollect);
  // Arrive runs once per note, but after the first one this branch is skipped and just the pulse
  // and the sound remain.
  if (once) {
    TurnCashOff();
    once = false;
  }
}

void AnimateCash::TurnCashOff() {
  for (std::size_t i = 0; i < object().child_count(); ++i) object().child(i).set_active(false);
}

TB_COMPONENT(AnimateObject) {
  t.field("duration", &AnimateObject::duration);
  t.method("TurnOff", &AnimateObject::TurnOff);
}

// TurnOff returns here. The rise starts from the current position, so without that return each
// showing would begin 400 units higher than the last.
void AnimateObject::on_create() { initialPosition = transform().position(); }

void AnimateObject::on_enable() {
  Transform& self = transform();
  Tween::scale(self, 1.5f, duration).set_ease(Ease::in_out_quad).set_link(*this);
  const Vec3 at = self.position();
  // With a parent scale of 0.5 the 400 units become a rise of 200 in world position.
  Tween::move(self, at + Vec3(0, 400 * canvas_scale(self), 0), duration).set_link(*this).on_complete([this] {
    invoke(*this, "TurnOff", 1);
  });
}

void AnimateObject::TurnOff() {
  object().set_active(false);
  transform().set_position(initialPosition);
}

TB_COMPONENT(MoveSimpleUIElement) {
  t.field("startPos", &MoveSimpleUIElement::startPos);
  t.field("endPos", &MoveSimpleUIElement::endPos, required);
  t.field("delay", &MoveSimpleUIElement::delay);
  t.field("speed", &MoveSimpleUIElement::speed);
  t.field("ignoreStartPos", &MoveSimpleUIElement::ignoreStartPos);
  t.field("dontDestroy", &MoveSimpleUIElement::dontDestroy);
  t.field("dontHide", &MoveSimpleUIElement::dontHide);
  t.field("disableParentAnimator", &MoveSimpleUIElement::disableParentAnimator);
  t.method("StartMovement", &MoveSimpleUIElement::StartMovement);
}

void MoveSimpleUIElement::StartMovement() {
  // Halts a glide already under way until Motion has waited out the delay.
  start = false;
  // startPos is not a required field, so an element without one needs ignoreStartPos set.
  if (!ignoreStartPos) transform().set_position(startPos->transform().position());
  start_routine(*this, Motion());
}

Routine MoveSimpleUIElement::Motion() {
  co_await wait_seconds(delay);
  // Done after the delay, so the parent's animation can keep playing while the element waits.
  if (disableParentAnimator)
    if (Animator* a = object().get_component_in_parent<Animator>(true)) a->set_enabled(false);
  start = true;
}

void MoveSimpleUIElement::on_physics_step() {
  if (!start) return;
  Transform& self = transform();
  const float scale = canvas_scale(self);
  const Vec3 goal = endPos->transform().position();
  // World distance over scale gives canvas units: 2 pixels at scale 0.5 are 4 units, near enough
  // to stop.
  if (math::distance(self.position(), goal) / scale > 5) {
    // speed squared is in units per second: speed 20 with a step of 0.02 s at scale 0.5 moves 20 *
    // 20 * 0.02 * 0.5 = 4 pixels a step.
    self.set_position(math::move_towards(self.position(), goal, speed * speed * time::fixed_step() * scale));
    return;
  }
  start = false;
  // The flags act separately: with dontDestroy alone the element is still hidden, so staying
  // visible at the goal takes both.
  if (!dontDestroy) destroy(object());
  if (!dontHide) object().set_active(false);
}

TB_COMPONENT(CashAnimScript) {
  t.field("scripts", &CashAnimScript::scripts);
  t.method("EnableScripts", &CashAnimScript::EnableScripts);
}

void CashAnimScript::EnableScripts() {
  // Enabling does not begin a glide: on_physics_step returns until StartMovement's routine has set
  // start.
  for (const Ref<MoveSimpleUIElement>& s : scripts) s->set_enabled(true);
}

}  // namespace tb
