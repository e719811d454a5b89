/*
 * Points the preference store at a fresh temporary directory for the object's lifetime, quiets the
 * log and keeps its warnings and errors for queries. The destructor puts the settings back and
 * deletes the directory. The log sink captures `this`, so an instance must stay where it was
 * built.
 */
#pragma once
// A private data directory for one test, with the warnings and errors logged meanwhile.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace tb::testing {

class PrefsSandbox {
 public:
  PrefsSandbox() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tb_prefs_XXXXXX").string();
    // mkdtemp writes the unique suffix over the six X's in place, hence the mutable string.
    dir = mkdtemp(tmpl.data());
    prefs::set_data_dir(dir.string());
    sink_ = log_add_sink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::warning || level == LogLevel::error) lines.push_back({level, std::string(text)});
    });
    log_set_quiet(true);
  }
  ~PrefsSandbox() {
    log_set_quiet(false);
    log_remove_sink(sink_);
    prefs::set_data_dir("");
    std::error_code ec;
    // A test may have removed its own access to the directory; restoring it lets remove_all work.
    // The error_code overloads report failure without throwing from the destructor.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path file() const { return dir / prefs::file_name; }

  // Files kept aside as corrupt, by name.
  std::vector<std::filesystem::path> kept_aside() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind(std::string(prefs::file_name) + ".corrupt.", 0) == 0)
        out.push_back(e.path());
    // Directory iteration order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string errors() const {  // the error lines, one a line
    std::string all;
    for (const auto& l : lines)
      if (l.level == LogLevel::error) all += l.text + "\n";
    return all;
  }

  int count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines) n += l.level == level;
    return n;
  }

  struct Line {
    LogLevel level;
    std::string text;
  };
  std::filesystem::path dir;
  std::vector<Line> lines;

 private:
  int sink_ = 0;
};

}  // namespace tb::testing
