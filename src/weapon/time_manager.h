#pragma once
// TimeManager: the game's time-scale component, one per play scene. Play never slows down:
// SLowDown, called at every opponent hit, changes nothing; slow() is reached by no play path.
#include "core/singleten.h"

namespace tb {

class TimeManager : public Singleten<TimeManager> {
 public:
  float slowDownFactor = 0.05f;  // the time scale slow() sets
  float slowDownLength = 2;      // read by nothing
  bool normalize = false;        // set by every turn-back of the weapon; read by nothing
  float TimeScale = 0;           // read by nothing
  float FixedDeltaTime = 0;      // read by nothing

  void SLowDown(float delay);    // no effect, on purpose
  void slow();                   // time scale := slowDownFactor, physics step := scale * 0.02
};

}  // namespace tb
