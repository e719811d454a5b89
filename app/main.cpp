/*
 * Turns the command line into one action and a process exit code. Modes that only inspect or
 * measure return early; otherwise the stored values and the seed are settled first, since the game
 * starts from them. Code 2 marks a command line that cannot be used, 1 another failure.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/preferences_cli.h"
#include "options.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/random/random.h"
#include "recording_header.h"
#include "run.h"
#include "sweep.h"
#include "validate.h"

int main(int argc, char** argv) {
  std::string error;
  const tb::app::Options o = tb::app::parse(argc, argv, error);
  // A bad option wins over --help and --version, even when those were given too.
  if (!error.empty()) {
    std::fprintf(stderr, "throwback: %s\n%s", error.c_str(), tb::app::usage());
    return 2;
  }
  if (o.help) {
    std::fputs(tb::app::usage(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("throwback %s\n", TB_VERSION);
    return 0;
  }
  const char* env = std::getenv("THROWBACK_CONTENT");
  std::vector<std::string> tried;
  const std::string root = tb::content::find_root(
      {o.content_dir, env ? env : "", tb::content::executable_path(), TB_SOURCE_DIR "/content"}, &tried);
  auto no_content = [&] {
    std::string where;
    for (const std::string& dir : tried) where += (where.empty() ? "" : ", ") + dir;
    tb::log_error("no content found (looked in " + where + "); name it with --content DIR or $THROWBACK_CONTENT");
    return 1;
  };
  if (!root.empty()) tb::content::set_root(root);
  if (o.validate) return root.empty() ? no_content() : tb::app::validate_content(root);
  if (!o.dump_scene.empty()) return root.empty() ? no_content() : tb::content::dump_scene(o.dump_scene);
  // Each sweep run has a fresh store of its own: the sweep never touches --data-dir's.
  if (o.sweep) return root.empty() ? no_content() : tb::app::run_sweep(o);
  if (!o.data_dir.empty()) tb::prefs::set_data_dir(o.data_dir);
  // This runs ahead of --print-prefs, so the listing is made after the new values are stored.
  for (const std::string& kv : o.set_prefs)
    if (!apply_set_pref(kv)) return 2;
  if (o.print_prefs) return run_print_prefs();
  if (root.empty()) return no_content();
  // A replay brings its own seed and stored values; a recording writes down the ones it starts from.
  unsigned seed = o.seed.value_or(1);
  // The session start overwrites both the seed and stored values, so it has to come after
  // --set-pref and before the generator is seeded.
  if (!o.replay.empty() && !tb::app::start_recorded_session(o.replay, seed)) return 1;
  tb::random::seed(seed);
  // The header is taken last, when the store and the seed are as the game will find them.
  const std::string header = o.record.empty() ? "" : tb::app::recording_header(seed);
  return tb::app::run_game(o, header);
}
