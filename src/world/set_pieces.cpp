/*
 * Registers the set-piece components with their authored fields and checks, and gives them their
 * behaviour. A weapon contact hides the barrier, enables its crates' explosions and sets the rig
 * moving. The box stack turns its flat child list into a grid when first enabled, and the jostling
 * pass later walks that grid. Each box finds its stack by searching up the hierarchy at creation.
 */
#include "world/set_pieces.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/layers.h"
#include "input/move_the_player.h"
#include "opponents/explode_object.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(DestroyTriggerScript) {
  t.field("cratesParent", &DestroyTriggerScript::cratesParent, required);
  t.check(+[](const DestroyTriggerScript& d) -> std::string {
    if (!d.cratesParent) return "";
    Transform& crates = d.cratesParent->transform();
    // Only direct children are examined, and the first one lacking the component is named.
    for (std::size_t i = 0; i < crates.child_count(); ++i)
      if (!crates.child(i).object().get_component<ExplodeObject1>())
        return "crate " + crates.child(i).object().name() + " of the barrier needs an ExplodeObject1";
    return "";
  });
}

TB_COMPONENT(Crates) {
  t.field("rows", &Crates::rows);
  t.field("cols", &Crates::cols);
  t.method("ApplyMinorForceOnAllBoxes", &Crates::ApplyMinorForceOnAllBoxes);
  t.check(+[](const Crates& c) -> std::string {
    if (c.rows < 0 || c.cols < 0 || c.rows > 64 || c.cols > 64) return "rows and cols are 0 to 64";
    return "";
  });
}

TB_COMPONENT(WoodenBoxes) {
  t.field("mustHitBox", &WoodenBoxes::mustHitBox);
}

TB_COMPONENT(iceBlockGroup) {}

TB_COMPONENT(RemoveBlocker) { t.field("blocker", &RemoveBlocker::blocker, required); }

void DestroyTriggerScript::on_trigger_enter(BoxCollider& other) {
  // Once the object is hidden, a further contact stops here, so the sound and the crates are not
  // triggered twice.
  if (other.object().layer() != layers::kWeapon || !object().active_self()) return;
  object().set_active(false);
  SoundManager::Play(&SoundManager::doorBreak);
  char where[160];
  const std::string_view path = object().path(where);
  // A string_view need not end in a null, so its length is passed along with it.
  log_infof("DestroyTriggerScript: %.*s broken", int(path.size()), path.data());
  if (!cratesParent) return;
  Transform& crates = cratesParent->transform();
  for (std::size_t i = 0; i < crates.child_count(); ++i) {
    if (auto* crate = crates.child(i).object().get_component<ExplodeObject1>()) crate->set_enabled(true);
    MoveThePlayer::OnRig().move = true;
  }
}

void Crates::on_enable() {
  if (built_) return;
  built_ = true;
  // Negative sizes are clamped to zero, since converting them to size_t would ask for a huge grid.
  allBoxes.assign(std::size_t(std::max(rows, 0)), std::vector<ObjectRef>(std::size_t(std::max(cols, 0))));
  Transform& self = transform();
  for (auto& row : allBoxes)
    for (ObjectRef& cell : row)
      if (index < int(self.child_count())) cell.reset(&self.child(std::size_t(index++)).object());
}

void Crates::ApplyMinorForceOnAllBoxes() {
  for (const auto& row : allBoxes) {
    for (const ObjectRef& box : row) {
      if (!box || box->transform().child_count() == 0) continue;
      // The impulse goes to the body on the box's first child, not on the box itself.
      Rigidbody* body = box->transform().child(0).object().get_component<Rigidbody>();
      if (!body) continue;
      body->add_impulse(random::planar_direction() * 1.5f);
    }
  }
}

void Crates::FindObj(SceneObject*) { ApplyMinorForceOnAllBoxes(); }

void WoodenBoxes::on_create() {
  Transform* up = transform().parent();
  // The search starts at the parent, so a Crates on this same object is not considered.
  Crates* crates = up ? up->object().get_component_in_parent<Crates>(true) : nullptr;
  if (!crates) return;
  boxesParent.reset(&crates->object());
  // The parent object is recorded, not this one; two marked boxes under one parent add it twice.
  if (mustHitBox && transform().parent()) crates->mustHitBoxes.emplace_back(&transform().parent()->object());
}

}  // namespace tb
