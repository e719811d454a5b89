#pragma once
// The difficulty sweep (--sweep): every level and boss of the campaign, each started from the
// stored values of a player who has just reached it, played once by the bot per seed, in
// parallel processes. Prints one line per level and charts the lines as a PNG.
// Notes: a player "reaching" an entry has won everything before it once, killed each opponent
//        with the hammer, collected every reward, and at each home screen bought the cheaper of
//        the two next upgrades while the cash lasted (two a button, as the shop allows).
//        Each run is what `--headless --autoplay --levels 1 --seed S` does on a fresh data
//        directory holding those values; runs are as deterministic as that command.
#include <string>
#include <vector>

#include "options.h"

namespace tb::app {

// The stored values a sweep run begins from (the others keep their defaults).
struct SweepStart {
  int level = 0, bossLevel = 0, levelsIteration = 0, giftIndex = 0;
  int cash = 0, weaponDamage = 50, bonus = 5;
  int damageAt = 1, bonusAt = 1;  // both upgrade positions
};

// One thing to play: a normal level, or the boss that follows level `number`.
struct SweepEntry {
  int number = 0;
  bool boss = false;
  SweepStart start;
};

// The campaign in play order with each entry's start; empty (and `error` set) when the content
// cannot be read.
std::vector<SweepEntry> plan_campaign(std::string& error);

int run_sweep(const Options& options);  // process exit code

}  // namespace tb::app
