/*
 * Finds the weapon, aim and walking components through the transforms that ReferenceManager holds.
 * A lookup gives null when the manager, the transform or the component is absent, and the two
 * actions then do nothing. Nothing is cached, so a call sees the references as they are at that
 * moment.
 */
#include "flow/player_links.h"

#include "core/reference_manager.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "weapon/throw_weapon_controller.h"

namespace tb::flow_links {

namespace {
template <class T>
T* on(const Ref<Transform>& where) {
  Transform* t = where.get();
  return t ? t->object().get_component<T>() : nullptr;
}
}  // namespace

ThrowWeaponController* weapon() {
  auto refs = ReferenceManager::Instance();
  return refs ? on<ThrowWeaponController>(refs->Weapon) : nullptr;
}
TouchCtrl* aim() {
  auto refs = ReferenceManager::Instance();
  return refs ? on<TouchCtrl>(refs->fps_Holder) : nullptr;
}
MoveThePlayer* walker() {
  auto refs = ReferenceManager::Instance();
  return refs ? on<MoveThePlayer>(refs->FPS) : nullptr;
}
void lock_weapon() {
  if (ThrowWeaponController* w = weapon()) w->movementLocked = true;
}
void disable_aim() {
  if (TouchCtrl* a = aim()) a->set_enabled(false);
}

}  // namespace tb::flow_links
