#pragma once
// OpponentTuning: the opponents' toughness, head-shot and reward tables, carried by GameManager.
// Rows by OpponentCat; the float tables are indexed by the stored play-through counter.
// Notes: the counter is clamped into each table before it indexes it, and a zero or negative
//        toughness reads as 1, so a damaged store or table never divides by zero. The content
//        check requires three entries per table, all above 0, and rewards of at least 0.
#include <string>
#include <vector>

#include "opponents/opponent_controller.h"

namespace tb {

struct OpponentTuning {
  // Defaults stand in for tables a scene does not author; levels tune them.
  std::vector<float> E1_power{100, 125, 150}, E1_HeadShotDamage{1, 2, 2};
  std::vector<float> E2_power{100, 125, 150}, E2_HeadShotDamage{2, 2, 3};
  std::vector<float> E3_power{150, 175, 200}, E3_HeadShotDamage{2, 3, 3};
  std::vector<float> EF_power{100, 100, 150}, EF_HeadShotDamage{1, 1, 2};
  std::vector<float> B1_power{200, 250, 300}, B1_HeadShotDamage{3, 3, 4};
  std::vector<float> B2_power{250, 300, 350}, B2_HeadShotDamage{3, 4, 4};
  int E1_reward = 10, E2_reward = 15, E3_reward = 20, EF_reward = 15, B1_reward = 30, B2_reward = 40;

  struct Row {
    const std::vector<float>* power;
    const std::vector<float>* headShot;
    int reward;
  };
  Row RowOf(OpponentController::OpponentCat cat) const;  // an out-of-range category: all null
  static float At(const std::vector<float>& table, int iteration);  // clamped, above 0
  std::string CheckTuning() const;  // "" or the first problem

  // Declares the fields on the type that carries the tables.
  template <class Builder>
  static void Declare(Builder& t) {
    t.field("E1_power", &OpponentTuning::E1_power);
    t.field("E1_HeadShotDamage", &OpponentTuning::E1_HeadShotDamage);
    t.field("E1_reward", &OpponentTuning::E1_reward);
    t.field("E2_power", &OpponentTuning::E2_power);
    t.field("E2_HeadShotDamage", &OpponentTuning::E2_HeadShotDamage);
    t.field("E2_reward", &OpponentTuning::E2_reward);
    t.field("E3_power", &OpponentTuning::E3_power);
    t.field("E3_HeadShotDamage", &OpponentTuning::E3_HeadShotDamage);
    t.field("E3_reward", &OpponentTuning::E3_reward);
    t.field("EF_power", &OpponentTuning::EF_power);
    t.field("EF_HeadShotDamage", &OpponentTuning::EF_HeadShotDamage);
    t.field("EF_reward", &OpponentTuning::EF_reward);
    t.field("B1_power", &OpponentTuning::B1_power);
    t.field("B1_HeadShotDamage", &OpponentTuning::B1_HeadShotDamage);
    t.field("B1_reward", &OpponentTuning::B1_reward);
    t.field("B2_power", &OpponentTuning::B2_power);
    t.field("B2_HeadShotDamage", &OpponentTuning::B2_HeadShotDamage);
    t.field("B2_reward", &OpponentTuning::B2_reward);
  }
};

// The authored record of chances per category; nothing reads it.
struct OpponentsData {
  int E1_bodyChances = 0, E1_headChances = 0, E2_bodyChances = 0, E2_headChances = 0, E3_bodyChances = 0,
      E3_headChances = 0, B1_bodyChances = 0, B1_headChances = 0, B2_bodyChances = 0, B2_headChances = 0;
};

}  // namespace tb
