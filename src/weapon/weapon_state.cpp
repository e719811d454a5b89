/*
 * Turns the live weapon controller's flags into a small JSON snapshot, testing move first because
 * pullBack tells the two flight states apart only while a throw is under way.
 */
#include "weapon/weapon_state.h"

#include "weapon/throw_weapon_controller.h"

namespace tb {

nlohmann::json weapon_state() {
  ThrowWeaponController* w = ThrowWeaponController::Instance().get();
  if (!w) return nullptr;
  const char* state = !w->move ? "in_hand" : w->pullBack ? "returning" : "out";
  const Vec3 p = w->transform().position();
  return {{"state", state},
          {"position", {p.x, p.y, p.z}},
          {"movementLocked", w->movementLocked},
          {"move", w->move},
          {"cash", w->cash}};
}

}  // namespace tb
