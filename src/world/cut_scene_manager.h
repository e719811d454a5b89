#pragma once
// CutSceneManager: on the home screen's cut-scene object. While the object is shown, a pass runs
// every duration + 2 s: the hammer flies at the villain standing beside the girl, spinning; where
// it lands the dust rises, the villain goes down as a ragdoll and the hammer vanishes; the next
// pass puts everything back. Showing the object first clears the play HUD and stands the player
// rig at its start; hiding it stops the passes and kills every tween of the game.
// Notes: the ragdoll takes over by its bones turning physical (they are kinematic while the
//        animator poses them) and goes back to kinematic, in its created pose, at every pass.
#include <vector>

#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

namespace tb {

class CutSceneManager : public Component {
 public:
  ObjectRef villain;           // with an animator and a ragdoll
  ObjectRef girl;              // with an animator
  ObjectRef hammer;
  ObjectRef forcePoint;        // a bone of the villain's ragdoll; takes the knock-over impulses
  float duration = 1.2f;       // the hammer's flight, seconds
  float force = 2;             // each of the two impulses
  float weaponRotationSpeed = 10;  // degrees per second about the hammer's own x axis
  Vec3 hammerInitalPos{0};
  Vec3 villianInitialPosition{0};
  Quat villianInitialRotation{1, 0, 0, 0};
  Tween moveHammerTween;
  bool weaponRotation = true;

  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_physics_step() override;

  void initiateCutScene();     // one pass; called by the repeating timer
  void ApplyForceOnEnemy();    // the ragdoll takes over and is knocked right and up

 private:
  struct Bone {
    Ref<Transform> transform;
    Vec3 position;
    Quat rotation;
    bool kinematic, gravity;
  };
  void RestoreRagdoll();
  std::vector<Bone> bones_;    // the villain's bodies as created
};

}  // namespace tb
