/*
 * Runs a game in a temporary data directory with a bot at the controls. The constructor puts the
 * directory, stored values and seed in place before open_start_scene, which expects them set.
 * reach_play then steps frames through play_frame, and the destructor drops the bot, resets the
 * engine and deletes the directory.
 */
#include "level_run.h"

#include <stdlib.h>

#include <filesystem>

#include "bot/bot.h"
#include "bot/sight.h"
#include "headless_play.h"
#include "platform/content/content.h"
#include "platform/prefs/prefs.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"

namespace tb::app {

LevelRun::LevelRun(const std::string& content_root, bool boss)
    : LevelRun(content_root, boss ? std::vector<std::pair<std::string, int>>{{"level", 4}, {"bossLevel", 1}}
                                  : std::vector<std::pair<std::string, int>>{}) {}

LevelRun::LevelRun(const std::string& content_root, const std::vector<std::pair<std::string, int>>& stored) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tb_level_run_XXXXXX").string();
  // mkdtemp replaces the X's in place; when it fails, dir_ stays empty and the destructor deletes
  // nothing.
  if (mkdtemp(tmpl.data())) dir_ = tmpl;
  engine().reset();
  if (content::root() != content_root) content::set_root(content_root);
  prefs::set_data_dir(dir_);
  if (!stored.empty()) {
    for (const auto& [key, value] : stored) prefs::set_int(key, value);
    prefs::flush();
  }
  random::seed(1);
  std::string error;
  ok_ = open_start_scene(error);
  bot::Config c;
  c.levels = 1;
  player_ = std::make_unique<bot::Autoplay>(c);
}

LevelRun::~LevelRun() {
  player_.reset();
  engine().reset();
  prefs::set_data_dir("");
  std::error_code ec;
  // Errors go to ec, since an exception leaving a destructor would end the program.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool LevelRun::reach_play(int extra) {
  // Waits at most 3600 frames; the extra ones come on top, and a bot that finishes during them
  // still gives false.
  for (int f = 0; f < 60 * 60; ++f) {
    if (player_->done()) return false;
    if (player_->phase() != bot::Autoplay::Phase::between && bot::sight::playing()) {
      for (int i = 0; i < extra && !player_->done(); ++i) play_frame(*player_);
      return !player_->done();
    }
    play_frame(*player_);
  }
  return false;
}

}  // namespace tb::app
