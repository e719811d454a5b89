/*
 * Formats one level's result and a whole run's totals as single lines of text without a trailing
 * newline.
 */
#include <cstdio>

#include "bot/bot.h"

namespace tb::bot {

std::string level_line(const LevelResult& r) {
  char line[160];
  std::snprintf(line, sizeof line, "%s %d: %s in %.1f s (frames %lld), cash +%lld", r.boss ? "boss" : "level", r.number,
                r.won ? "won" : "failed", r.seconds, r.frames, r.cash);
  return line;
}

std::string summary_line(const Summary& s, double wall_seconds) {
  // A wall time of zero or less gives speed 0 rather than a division by zero; 120 simulated
  // seconds in 4 real ones give 30.0.
  const double speed = wall_seconds > 0 ? s.sim_seconds / wall_seconds : 0;
  char line[256];
  std::snprintf(line, sizeof line,
                "autoplay: played=%d won=%d failed=%d cash=%lld frames=%lld sim_seconds=%.2f wall_seconds=%.3f "
                "speed=%.1f",
                s.played, s.won, s.failed, s.cash, s.frames, s.sim_seconds, wall_seconds, speed);
  return line;
}

}  // namespace tb::bot
