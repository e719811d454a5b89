#pragma once
// Motion of interface elements, started by the scene (animation events, buttons, being shown):
// AnimateCash: the flying cash. Its burst animation plays when first shown and its event calls
//   AnimateTheCash, which sends the notes (the object's children) into destinationPoint; every
//   arrival pulses the cash panel and plays coinCollect, and the first one hides all the notes.
// AnimateObject: grows to 1.5 and rises 400 units each time it is shown, then hides 1 s after the
//   rise and goes back to where it was created (its scale stays).
// MoveSimpleUIElement: after StartMovement and `delay`, glides to endPos by speed * speed units a
//   physics step, stopping within 5 units; then hidden and destroyed unless told otherwise.
// CashAnimScript: EnableScripts enables a list of MoveSimpleUIElement at once.
// Notes: distances are in the element's canvas units (reference units on an overlay canvas);
//        tweens are linked to their component and die with it.
#include <vector>

#include "platform/scene/scene.h"
#include "platform/time/routine.h"

namespace tb {

class AnimateCash : public Component {
 public:
  float duration = 0;              // flight of the notes, and each half of the panel pulse
  float flowerAnimationSpeed = 1;  // playback speed of the burst animation
  ObjectRef destinationPoint;      // where the notes fly (the cash panel)
  bool once = true;                // until the first arrival has hidden the notes

  void on_enable() override;
  void AnimateTheCash();
  void TurnCashOff();

 private:
  void Arrive();
  bool enabled_once_ = false;
};

class AnimateObject : public Component {
 public:
  Vec3 initialPosition{0};  // world position when created
  float duration = 1;

  void on_create() override;
  void on_enable() override;
  void TurnOff();
};

class MoveSimpleUIElement : public Component {
 public:
  ObjectRef startPos;
  ObjectRef endPos;
  float delay = 0;
  float speed = 0;
  bool ignoreStartPos = false;
  bool dontDestroy = false;
  bool dontHide = false;
  bool disableParentAnimator = false;
  bool start = false;       // true while moving

  void StartMovement();
  void on_physics_step() override;

 private:
  Routine Motion();
};

class CashAnimScript : public Component {
 public:
  std::vector<Ref<MoveSimpleUIElement>> scripts;

  void EnableScripts();
};

}  // namespace tb
