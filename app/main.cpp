#include <cstdio>
#include <string>

#include "core/preferences_cli.h"
#include "options.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/random/random.h"
#include "run.h"
#include "validate.h"

int main(int argc, char** argv) {
  std::string error;
  const tb::app::Options o = tb::app::parse(argc, argv, error);
  if (!error.empty()) {
    std::fprintf(stderr, "throwback: %s\n%s", error.c_str(), tb::app::usage());
    return 2;
  }
  if (o.help) {
    std::fputs(tb::app::usage(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("throwback 0.1.0\n");
    return 0;
  }
  if (!o.content_dir.empty()) tb::content::set_root(o.content_dir);
  if (o.validate) return tb::app::validate_content(tb::content::root());
  if (!o.dump_scene.empty()) return tb::content::dump_scene(o.dump_scene);
  if (!o.data_dir.empty()) tb::prefs::set_data_dir(o.data_dir);
  for (const std::string& kv : o.set_prefs)
    if (!apply_set_pref(kv)) return 2;
  if (o.print_prefs) return run_print_prefs();
  tb::random::seed(o.seed.value_or(1));
  return tb::app::run_game(o);
}
