#include <cstdio>
#include <string>

#include "options.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/engine.h"

namespace {

int run(const tb::app::Options& o) {
  if (!o.content_dir.empty()) tb::content::set_root(o.content_dir);
  if (o.validate) return tb::content::run_validate(tb::content::root());
  if (!o.dump_scene.empty()) return tb::content::dump_scene(o.dump_scene);
  if (o.seed) tb::random::seed(*o.seed);
  if (!tb::scenes::load(tb::scenes::start_scene())) return 1;
  const long long frames = o.frames.value_or(o.headless ? 600 : 600);
  for (long long f = 0; f < frames; ++f) tb::headless::step(1);
  tb::log_print("ran " + std::to_string(frames) + " frames");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const tb::app::Options options = tb::app::parse(argc, argv, error);
  if (!error.empty()) {
    std::fprintf(stderr, "throwback: %s\n%s", error.c_str(), tb::app::usage());
    return 2;
  }
  if (options.help) {
    std::fputs(tb::app::usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("throwback 0.1.0\n");
    return 0;
  }
  return run(options);
}
