#include "opponents/opponent_controller.h"

#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(OpponentController) {
  t.field("opponentCat", &OpponentController::opponentCat);
  t.field("opponentType", &OpponentController::opponentType);
  t.field("health", &OpponentController::health);
}

}  // namespace tb
