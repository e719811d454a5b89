#pragma once
// The player-side components the level flow drives: the weapon controller on Weapon, touch
// aiming on fps_Holder and the walker on FPS, all found through ReferenceManager.
// Notes: a scene whose rig lacks one of them (content still being authored, small fixtures)
//        gets null here and the flow step that needs it is skipped, so screens still follow.
namespace tb {

class ThrowWeaponController;
class TouchCtrl;
class MoveThePlayer;

namespace flow_links {

ThrowWeaponController* weapon();  // on Weapon
TouchCtrl* aim();                 // on fps_Holder
MoveThePlayer* walker();          // on FPS
void lock_weapon();               // movementLocked := true
void disable_aim();

}  // namespace flow_links
}  // namespace tb
