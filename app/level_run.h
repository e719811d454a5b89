#pragma once
// One level played by the bot from a fresh start, for the benchmarks and the tests that watch a
// level's frames: a data directory of its own, seed 1, the start scene and a bot for one level
// (or for the boss that follows the fifth level). The engine is reset on both ends.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tb::bot {
class Autoplay;
}

namespace tb::app {

class LevelRun {
 public:
  explicit LevelRun(const std::string& content_root, bool boss = false);
  // From these stored values instead (a later level, say).
  LevelRun(const std::string& content_root, const std::vector<std::pair<std::string, int>>& stored);
  ~LevelRun();
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  bool ok() const { return ok_; }  // the start scene opened
  bot::Autoplay& player() { return *player_; }
  // Plays until the level shows with the bot in it and `extra` frames more; false if it never does.
  bool reach_play(int extra);

 private:
  std::string dir_;
  bool ok_ = false;
  std::unique_ptr<bot::Autoplay> player_;
};

}  // namespace tb::app
