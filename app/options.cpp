/*
 * Reads the command line into an Options value, one argument at a time. Options that take a value
 * pull it from the next argument through two small helpers, which also word the error. The first
 * bad argument ends the parsing with a partly filled result, so a caller has to look at the error
 * text before using the options.
 */
#include "options.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tb::app {

namespace {
// The number has to fill the whole string. "12x" stops at the x and is refused, an empty string
// has no digits, and a value too large for long long comes back as an error instead of being
// wrapped. Leading spaces and a plus sign are refused as well, since from_chars skips neither.
bool to_ll(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// The defaults named in this text are applied elsewhere: five levels in Options, 120 screenshot
// frames in the windowed loop, eight seeds and the chart's name in the sweep. The order of the
// content places follows the list that main passes to find_root. A change on one side needs the
// same change here.
const char* usage() {
  return "usage: throwback [options]\n"
         "  --version                 print the version and exit\n"
         "  --headless                run without a window or sound\n"
         "  --frames N                run N frames, then exit\n"
         "  --data-dir DIR            where progress is stored\n"
         "  --content DIR             content root (else $THROWBACK_CONTENT, beside the program, the source tree)\n"
         "  --print-prefs             print the thirteen stored values as key=value and exit\n"
         "  --set-pref KEY=VALUE      store a value before anything runs (repeatable)\n"
         "  --validate                check all content; exit 1 on any problem\n"
         "  --dump-scene NAME         print a scene's object tree and exit\n"
         "  --screenshot FILE         render (default 120 frames), write the last frame as PNG, exit\n"
         "  --screenshot-on TEXT[@N]  with --screenshot: the shot is N frames after a log line holding TEXT\n"
         "  --no-vsync                do not wait for the display; frames are capped at 60 per second\n"
         "  --pass-times              in a window: time each drawing pass (slower) and print the sums at exit\n"
         "  --state-out FILE          write the game state as JSON at exit\n"
         "  --press NAME@FRAME        click the named button at that frame (repeatable)\n"
         "  --record FILE             record every frame's input as JSON lines\n"
         "  --replay FILE             play a recorded input file back\n"
         "  --autoplay                let the bot play\n"
         "  --levels N                levels the bot attempts (default 5)\n"
         "  --seed S                  seed of the random numbers\n"
         "  --sweep                   the bot plays every level and boss from a typical start, on several seeds,\n"
         "                            and prints a line per level (--levels N: the first N only)\n"
         "  --seeds N                 with --sweep: seeds per level, from --seed on (default 8)\n"
         "  --jobs J                  with --sweep: runs at once, each a process (default one per core)\n"
         "  --sweep-out FILE          with --sweep: the chart of the lines, as PNG (default sweep.png)\n";
}

Options parse(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i onto the value, so the loop's own step then passes it. The next argument is taken
    // whatever it looks like: "--record --headless" records to a file called "--headless".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // Out of range is refused rather than cut down to something else.
    auto number = [&](long long& out, long long max = std::numeric_limits<long long>::max(), long long min = 0) {
      std::string v;
      if (!value(v)) return false;
      // The conversion comes first because the range test reads the number it writes. With the
      // limits of --jobs, 1 to 1024, both "0" and "1025" end here.
      if (!to_ll(v, out) || out < min || out > max) {
        error = arg + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not '" + v + "'";
        return false;
      }
      return true;
    };
    long long n = 0;
    std::string v;
    if (arg == "--version") o.version = true;
    else if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--headless") o.headless = true;
    else if (arg == "--frames") { if (!number(n)) return o; o.frames = n; }
    else if (arg == "--data-dir") { if (!value(o.data_dir)) return o; }
    else if (arg == "--content") { if (!value(o.content_dir)) return o; }
    else if (arg == "--print-prefs") o.print_prefs = true;
    else if (arg == "--set-pref") { if (!value(v)) return o; o.set_prefs.push_back(v); }
    else if (arg == "--validate") o.validate = true;
    else if (arg == "--dump-scene") { if (!value(o.dump_scene)) return o; }
    else if (arg == "--screenshot") { if (!value(o.screenshot)) return o; }
    else if (arg == "--screenshot-on") {
      if (!value(v)) return o;
      // The last @ splits the value, so the text may hold others: "a@b@30" looks for "a@b" and
      // waits 30 frames.
      const auto at = v.rfind('@');
      o.shot_on = v.substr(0, at);
      // Without an @ the whole value is the text and the delay stays 0. With one, a whole number
      // must follow and some text must come before, so "a@b" is refused and not taken as plain
      // text.
      if (at != std::string::npos && (!to_ll(v.substr(at + 1), o.shot_delay) || o.shot_delay < 0 || at == 0)) {
        error = "--screenshot-on takes TEXT or TEXT@FRAMES, not '" + v + "'";
        return o;
      }
    }
    else if (arg == "--state-out") { if (!value(o.state_out)) return o; }
    else if (arg == "--no-vsync") o.no_vsync = true;
    else if (arg == "--pass-times") o.pass_times = true;
    else if (arg == "--press") {
      if (!value(v)) return o;
      const auto at = v.rfind('@');
      long long frame = 0;
      // Here the frame is required: "Play@120" clicks Play at frame 120, while "Play" and "@120"
      // are both refused.
      if (at == std::string::npos || at == 0 || !to_ll(v.substr(at + 1), frame) || frame < 0) {
        error = "--press needs NAME@FRAME, not '" + v + "'";
        return o;
      }
      o.presses.push_back({v.substr(0, at), frame});
    }
    else if (arg == "--record") { if (!value(o.record)) return o; }
    else if (arg == "--replay") { if (!value(o.replay)) return o; }
    else if (arg == "--autoplay") o.autoplay = true;
    else if (arg == "--levels") { if (!number(n, std::numeric_limits<int>::max())) return o; o.levels = int(n); o.levels_set = true; }
    else if (arg == "--seed") { if (!number(n, std::numeric_limits<std::uint32_t>::max())) return o; o.seed = unsigned(n); }
    else if (arg == "--sweep") o.sweep = true;
    else if (arg == "--seeds") { if (!number(n, 100000, 1)) return o; o.seeds = int(n); }
    else if (arg == "--jobs") { if (!number(n, 1024, 1)) return o; o.jobs = int(n); }
    else if (arg == "--sweep-out") { if (!value(o.sweep_out)) return o; }
    else {
      error = "unknown option '" + arg + "'";
      return o;
    }
  }
  // Checked after the loop so that the order of the options does not matter: "--jobs 4 --sweep" is
  // as good as the reverse. The optionals are tested for having been given, not for their number.
  if (!o.sweep && (o.seeds || o.jobs || !o.sweep_out.empty())) error = "--seeds, --jobs and --sweep-out go with --sweep";
  return o;
}

}  // namespace tb::app
