#include "weapon/time_manager.h"

#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {

TB_COMPONENT(TimeManager) {
  t.singleton();
  t.field("slowDownFactor", &TimeManager::slowDownFactor);
  t.field("slowDownLength", &TimeManager::slowDownLength);
  t.method("SLowDown", &TimeManager::SLowDown);
  t.method("slow", &TimeManager::slow);
}

void TimeManager::SLowDown(float /*delay*/) {
  // Hits keep full speed; slowing the world here made throws feel sluggish.
}

void TimeManager::slow() {
  log_info("TimeManager: slow motion");
  time::set_scale(slowDownFactor);
  time::set_fixed_step(time::scale() * 0.02f);
}

}  // namespace tb
