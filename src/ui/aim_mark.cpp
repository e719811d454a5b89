#include "ui/aim_mark.h"

#include "platform/scene/type_builder.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

TB_COMPONENT(AimMark) { t.priority(90); }

void AimMark::on_late_update() {
  ThrowWeaponController* w = ThrowWeaponController::Instance().get();
  // Still during a flight: the ray then starts from the flying hammer.
  if (!w || !w->aimtarget || w->move) return;
  // The hammer turns back at the aim point: what the ray meets beyond it is never struck.
  const Vec3 aim = w->aimtarget->position();
  const bool struck = w->hit.collider && w->hit.distance <= math::distance(w->transform().position(), aim);
  transform().set_position(struck ? w->hit.point : aim);
}

}  // namespace tb
