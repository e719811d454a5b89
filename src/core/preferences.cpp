/*
 * Moves progress between the fields and the key store through one table, so Load and Save share
 * the same names, types and order. Load also converts a number stored under the other type where
 * that is exact. A setter assigns its field and calls Save, which writes the whole table and not
 * just the changed key. Load must therefore have run before a setter is used, or the unloaded
 * fields would replace stored values.
 */
#include "core/preferences.h"

#include <cmath>
#include <string>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/type_builder.h"

TB_COMPONENT(Preferences) {
  // Lowest of all: every other creation step may read stored progress.
  t.priority(-10000).singleton();
  t.field("_level", &Preferences::_level);
  t.field("_bossLevel", &Preferences::_bossLevel);
  t.field("_justLoaded", &Preferences::_justLoaded);
  t.field("_giftIndex", &Preferences::_giftIndex);
  t.field("_opponentLives", &Preferences::_opponentLives);
  t.field("_cash", &Preferences::_cash);
  t.field("_weaponDamage", &Preferences::_weaponDamage);
  t.field("_bonus", &Preferences::_bonus);
  t.field("_currentCashRequiredIndexForDamageUpgrade", &Preferences::_currentCashRequiredIndexForDamageUpgrade);
  t.field("_currentCashRequiredIndexForBonusUpgrade", &Preferences::_currentCashRequiredIndexForBonusUpgrade);
  t.field("_sensitivity", &Preferences::_sensitivity);
  t.field("_levelStatus", &Preferences::_levelStatus);
  t.field("_levelsIteration", &Preferences::_levelsIteration);
  t.method("Load", &Preferences::Load);
  t.method("Save", &Preferences::Save);
  t.method("Reset", &Preferences::Reset);
}

// Each row sets one of the two member pointers and leaves the other null; Load and Save pick the
// type by testing float_field, so a new row must keep to that. A renamed key no longer finds its
// old value and loads its default.
const std::array<Preferences::Key, 13>& Preferences::Keys() {
  using P = Preferences;
  static const std::array<Key, 13> keys = {{
      {"level", &P::_level, nullptr, 0},
      {"bossLevel", &P::_bossLevel, nullptr, 0},
      {"justLoaded", &P::_justLoaded, nullptr, 1},
      {"giftIndex", &P::_giftIndex, nullptr, 0},
      {"opponentLives", &P::_opponentLives, nullptr, 3},
      {"cash", &P::_cash, nullptr, 0},
      {"weaponDamage", &P::_weaponDamage, nullptr, 50},
      {"bonus", &P::_bonus, nullptr, 5},
      {"currentCashRequiredIndexForDamageUpgrade", &P::_currentCashRequiredIndexForDamageUpgrade, nullptr, 1},
      {"currentCashRequiredIndexForBonusUpgrade", &P::_currentCashRequiredIndexForBonusUpgrade, nullptr, 1},
      {"sensitivity", nullptr, &P::_sensitivity, 200},
      {"levelStatus", &P::_levelStatus, nullptr, 0},
      {"levelsIteration", &P::_levelsIteration, nullptr, 0},
  }};
  return keys;
}

void Preferences::Load() {
  bool kept_aside = false;
  for (const Key& key : Keys()) {
    const std::string name = key.name;
    // A value of the other type is read where that is exact; otherwise the file is kept aside
    // before the next save could replace what it held.
    const float as_float = tb::prefs::get_float(key.name, NAN);
    // NaN marks that no float was found. If the key exists all the same, it is read as an integer,
    // so a stored whole 200 becomes 200.0; if it is absent, the default applies.
    if (key.float_field) {
      if (std::isnan(as_float) && tb::prefs::has(key.name)) {
        const int whole = tb::prefs::get_int(key.name);
        tb::log_warning("Preferences: \"" + name + "\" holds the whole number " + std::to_string(whole) + "; read as such");
        this->*key.float_field = float(whole);
      } else {
        this->*key.float_field = std::isnan(as_float) ? key.fallback : as_float;
      }
      continue;
    }
    int value = tb::prefs::get_int(key.name, int(key.fallback));
    if (!std::isnan(as_float)) {
      // The range is tested before the cast because converting an out-of-range float to int is
      // undefined. The upper bound is exclusive since 2147483648 is one more than an int holds. So
      // 3.0 is read as 3, while 3.5 fails the floor test and leaves value as get_int returned it.
      if (as_float == std::floor(as_float) && as_float >= -2147483648.0f && as_float < 2147483648.0f) {
        value = int(as_float);
        tb::log_warning("Preferences: \"" + name + "\" holds the decimal number " + std::to_string(as_float) + "; read as " +
                        std::to_string(value));
      } else if (!kept_aside) {
        // Done once per Load however many keys mismatch, as the one file holds them all.
        tb::prefs::keep_file_aside("holds " + std::to_string(as_float) + " where \"" + name + "\" needs a whole number");
        kept_aside = true;
      }
    }
    this->*key.int_field = value;
  }
}

// Writes each field with the type its row names, then flushes once after the loop, so one call
// costs one flush.
void Preferences::Save() {
  for (const Key& key : Keys()) {
    if (key.float_field)
      tb::prefs::set_float(key.name, this->*key.float_field);
    else
      tb::prefs::set_int(key.name, this->*key.int_field);
  }
  tb::prefs::flush();
}

// The fields end at the table's defaults, such as 3 lives and 50 damage, because Load finds no
// keys. Those defaults are not written back here; the next Save stores them.
void Preferences::Reset() {
  tb::prefs::remove_all();
  tb::prefs::flush();
  Load();
}

// Like the setters below, this saves and flushes on each call, even when the value is unchanged.
// Code that changes several values at once can assign the fields and call Save() a single time.
void Preferences::Level(int value) { _level = value; Save(); }
void Preferences::BossLevel(int value) { _bossLevel = value; Save(); }
void Preferences::JustLoaded(int value) { _justLoaded = value; Save(); }
void Preferences::GiftIndex(int value) { _giftIndex = value; Save(); }
void Preferences::OpponentLives(int value) { _opponentLives = value; Save(); }
void Preferences::Cash(int value) { _cash = value; Save(); }
void Preferences::WeaponDamage(int value) { _weaponDamage = value; Save(); }
void Preferences::Bonus(int value) { _bonus = value; Save(); }
void Preferences::CurrentCashRequiredIndexForDamageUpgrade(int value) {
  _currentCashRequiredIndexForDamageUpgrade = value;
  Save();
}
void Preferences::CurrentCashRequiredIndexForBonusUpgrade(int value) {
  _currentCashRequiredIndexForBonusUpgrade = value;
  Save();
}
void Preferences::Sensitivity(float value) { _sensitivity = value; Save(); }
void Preferences::LevelStatus(int value) { _levelStatus = value; Save(); }
void Preferences::LevelsIteration(int value) { _levelsIteration = value; Save(); }
