#pragma once
// Preferences: the only owner of stored progress. It mirrors thirteen keys of the preferences
// store, loads them in its creation step (the first of every scene, by execution priority) and
// writes all of them back, then flushes, on every change through a property setter.
// Writers that change a field directly call Save() at once.
#include <array>
#include <climits>

#include "core/singleten.h"

class Preferences : public tb::Singleten<Preferences> {
 public:
  // A sum of stored values, held to what the store keeps: extreme values stay extreme, never wrap.
  static int Saturated(long long v) {
    return int(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
  }

  // Until Load() the fields hold 0, except _justLoaded.
  int _level = 0;
  int _bossLevel = 0;
  int _justLoaded = 1;
  int _giftIndex = 0;
  int _opponentLives = 0;
  int _cash = 0;
  int _weaponDamage = 0;
  int _bonus = 0;
  int _currentCashRequiredIndexForDamageUpgrade = 0;
  int _currentCashRequiredIndexForBonusUpgrade = 0;
  float _sensitivity = 0;
  int _levelStatus = 0;
  int _levelsIteration = 0;

  // Properties: the getter returns the field; the setter stores it and calls Save().
  int Level() const { return _level; }
  void Level(int value);
  int BossLevel() const { return _bossLevel; }
  void BossLevel(int value);
  int JustLoaded() const { return _justLoaded; }
  void JustLoaded(int value);
  int GiftIndex() const { return _giftIndex; }
  void GiftIndex(int value);
  int OpponentLives() const { return _opponentLives; }
  void OpponentLives(int value);
  int Cash() const { return _cash; }
  void Cash(int value);
  int WeaponDamage() const { return _weaponDamage; }
  void WeaponDamage(int value);
  int Bonus() const { return _bonus; }
  void Bonus(int value);
  int CurrentCashRequiredIndexForDamageUpgrade() const { return _currentCashRequiredIndexForDamageUpgrade; }
  void CurrentCashRequiredIndexForDamageUpgrade(int value);
  int CurrentCashRequiredIndexForBonusUpgrade() const { return _currentCashRequiredIndexForBonusUpgrade; }
  void CurrentCashRequiredIndexForBonusUpgrade(int value);
  float Sensitivity() const { return _sensitivity; }
  void Sensitivity(float value);
  int LevelStatus() const { return _levelStatus; }
  void LevelStatus(int value);
  int LevelsIteration() const { return _levelsIteration; }
  void LevelsIteration(int value);

  void Load();   // read the thirteen keys, each with its default, into the fields
  void Save();   // write the thirteen fields to their keys, in table order, then flush
  void Reset();  // delete every key of the store, flush, then Load()

  void on_create() override { Load(); }

  // One stored key: its name, the field it mirrors (int or float) and its default.
  struct Key {
    const char* name;
    int Preferences::*int_field;
    float Preferences::*float_field;
    float fallback;
  };
  static const std::array<Key, 13>& Keys();  // in the order of the progress table
};
