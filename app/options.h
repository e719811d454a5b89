#pragma once
// Command line of throwback. The names and output formats are relied on by tools and checks.
#include <optional>
#include <string>
#include <vector>

namespace tb::app {

struct Press {
  std::string button;  // object name of the button
  long long frame;     // frame number at which it is clicked
};

struct Options {
  bool version = false;
  bool help = false;
  bool headless = false;
  std::optional<long long> frames;          // run N frames, then exit
  std::string data_dir;                     // preferences location
  std::string content_dir;                  // content root
  bool print_prefs = false;
  std::vector<std::string> set_prefs;       // key=value, applied before anything runs
  bool validate = false;
  std::string dump_scene;
  std::string screenshot;                   // PNG of the last frame
  std::string shot_on;                      // ... or of the frame a log line holding this shows up
  long long shot_delay = 0;                 // frames after that line
  bool no_vsync = false;                    // frames capped at 60 per second instead
  bool pass_times = false;                  // in a window: time each drawing pass, print them at exit
  std::string state_out;                    // JSON state at exit
  std::vector<Press> presses;
  std::string record;                       // input recording (JSON lines)
  std::string replay;
  bool autoplay = false;
  int levels = 5;
  bool levels_set = false;                  // --levels was given (the sweep's default is all)
  std::optional<unsigned> seed;
  bool sweep = false;                       // the difficulty sweep over the campaign
  std::optional<int> seeds;                 // its seeds per level (default 8)
  std::optional<int> jobs;                  // its runs at once (default one per core)
  std::string sweep_out;                    // its chart (default sweep.png)
};

// Parses argv; on a bad command line sets error to a one-line reason.
Options parse(int argc, char** argv, std::string& error);
const char* usage();

}  // namespace tb::app
