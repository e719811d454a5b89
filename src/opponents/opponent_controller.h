#pragma once
// OpponentController: one opponent's kind, attack and health bar.
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace tb {

enum class OpponentCat { E1, E2, E3, EF, B1, B2 };
enum class OpponentType { Simple, Lamp, Baseball, Vass, Chair };

template <> struct EnumNames<OpponentCat> {
  static constexpr const char* names[] = {"E1", "E2", "E3", "EF", "B1", "B2"};
};
template <> struct EnumNames<OpponentType> {
  static constexpr const char* names[] = {"Simple", "Lamp", "Baseball", "Vass", "Chair"};
};

class OpponentController : public Component {
 public:
  OpponentCat opponentCat = OpponentCat::E1;
  OpponentType opponentType = OpponentType::Simple;
  Ref<Image> health;  // the health bar's fill; set by SetRef on the bar
};

}  // namespace tb
