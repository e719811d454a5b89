#pragma once
// DetectPlayer: the finish line. A trigger volume that waits for the player's trigger (tag
// "playerTrigger") and then plays the helicopter ending: the level counts as won at once, the
// walk stops, the rig turns to the rotor, the rotor spins twice as fast, civilians run from their
// start points to below the rotor; 1.6 s later the helicopter camera shows, the civilians vanish,
// the helicopter lifts 20 units over 10 s (then hides) and the level completes with a 3 s delay.
// Notes: it fires once per level because it switches off the entering trigger collider. Other
//        colliders (opponents, thrown items, the weapon) are ignored. civPoints needs a child per
//        civilian; the rotor needs a RotateCutterWheel and its parent (the body) an AudioSource.
#include <vector>

#include "platform/scene/scene.h"
#include "platform/time/routine.h"

namespace tb {

class DetectPlayer : public Component {
 public:
  ObjectRef helecopterFan;                   // rotor, child of the helicopter body
  ObjectRef heleCam;                         // hidden until lift-off
  ObjectRef civPoints;                       // child i: start pose of civilian i
  std::vector<ObjectRef> finishLineCivilians;  // each with an Animator that has the trigger "run"
  bool helecopterEnding = true;              // authored; every finish line plays this ending

  void on_trigger_enter(BoxCollider& other) override;
  void FinishLineRotation();  // turns the rig and the aim holder to the rotor without a jump of view

 private:
  Routine Ending(Ref<BoxCollider> player);
};

}  // namespace tb
