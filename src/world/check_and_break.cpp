#include "world/check_and_break.h"

#include "core/layers.h"
#include "flow/game_manager.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

TB_COMPONENT(CheckAndBreak) {
  t.check(+[](const CheckAndBreak& c) -> std::string {
    if (!c.object().get_component_in_parent<ExplodeObject>(true)) return "needs an ExplodeObject on it or above it";
    return "";
  });
}

// Its pieces go under the game manager when it breaks, in play: room for them there now.
void CheckAndBreak::on_create() {
  if (GameManager* gm = GameManager::Instance().get()) gm->object().make_room_for_children(1);
}

void CheckAndBreak::on_trigger_enter(BoxCollider& other) {
  const int layer = other.object().layer();
  if (layer != layers::kLiveOpponent && layer != layers::kBreakable && layer != layers::kWeapon) return;
  // The hammer strikes only in flight; resting at the shoulder it is no shield against a throw.
  if (layer == layers::kWeapon) {
    const ThrowWeaponController* w = other.object().get_component_in_parent<ThrowWeaponController>(true);
    if (!w || !w->move) return;
  }
  // Once in pieces it is no obstacle: its trigger lingers where it broke, and must not turn the
  // hammer back from there until it is cleared away.
  ExplodeObject* shatter = object().get_component_in_parent<ExplodeObject>(true);
  if (shatter && shatter->enabled()) return;
  if (const auto& weapon = ThrowWeaponController::Instance(); weapon && !weapon->dragging) weapon->SetPullBack();
  haptics::light();
  log_infof("CheckAndBreak: %s broken by %s", object().name().c_str(), other.object().name().c_str());
  if (ThrowAtTargeT* boss = object().get_component_in_parent<ThrowAtTargeT>(true)) boss->set_enabled(false);
  if (ThrowAtTarget* held = object().get_component_in_parent<ThrowAtTarget>(true)) held->canThrow = false;
  if (!shatter) return;
  shatter->set_enabled(true);
  shatter->transform().set_parent(&GameManager::Instance()->transform(), true);
}

}  // namespace tb
