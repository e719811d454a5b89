/*
 * Looks up a category's toughness, head-shot and reward tuning, reads one table entry for a
 * play-through, and checks the authored tables.
 */
#include "opponents/opponent_tuning.h"

#include <algorithm>

namespace tb {

// The row points into this object's own tables, so it must not outlive the tuning.
OpponentTuning::Row OpponentTuning::RowOf(OpponentCat cat) const {
  switch (cat) {
    case OpponentCat::E1: return {&E1_power, &E1_HeadShotDamage, E1_reward};
    case OpponentCat::E2: return {&E2_power, &E2_HeadShotDamage, E2_reward};
    case OpponentCat::E3: return {&E3_power, &E3_HeadShotDamage, E3_reward};
    case OpponentCat::EF: return {&EF_power, &EF_HeadShotDamage, EF_reward};
    case OpponentCat::B1: return {&B1_power, &B1_HeadShotDamage, B1_reward};
    case OpponentCat::B2: return {&B2_power, &B2_HeadShotDamage, B2_reward};
  }
  return {nullptr, nullptr, 0};
}

// With {100, 125, 150}, iteration 7 reads 150 and -1 reads 100.
float OpponentTuning::At(const std::vector<float>& table, int iteration) {
  if (table.empty()) return 1;
  const float v = table[std::size_t(std::clamp(iteration, 0, int(table.size()) - 1))];
  // Shares are 1 / v; a zero or negative entry would make an opponent unkillable or undying.
  return v > 0 ? v : 1;
}

std::string OpponentTuning::CheckTuning() const {
  static constexpr const char* kNames[] = {"E1", "E2", "E3", "EF", "B1", "B2"};
  for (int c = 0; c < 6; ++c) {
    // Values 0 to 5 must match kNames in order and have a case in RowOf, because its null tables
    // would be dereferenced below.
    const Row row = RowOf(OpponentCat(c));
    const std::string name = kNames[c];
    for (auto [table, what] : {std::pair{row.power, "_power"}, std::pair{row.headShot, "_HeadShotDamage"}}) {
      if (table->size() < 3) return name + what + " needs an entry for each of the three play-throughs";
      // Written as a negated test so that NaN is refused too.
      for (float v : *table)
        if (!(v > 0)) return name + what + " entries must be above 0";
    }
    if (row.reward < 0) return name + "_reward must not be negative";
  }
  return "";
}

}  // namespace tb
