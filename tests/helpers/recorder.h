#pragma once
// Test helpers: a component that records its hooks into a shared journal, and a log capture.
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/scene.h"

namespace tb::testing {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Records "<label>:<hook>" for every hook it receives.
class Recorder : public Component {
 public:
  std::string label = "r";
  void on_create() override { journal().push_back(label + ":create"); }
  void on_enable() override { journal().push_back(label + ":enable"); }
  void on_start() override { journal().push_back(label + ":start"); }
  void on_update() override { journal().push_back(label + ":update"); }
  void on_late_update() override { journal().push_back(label + ":late"); }
  void on_physics_step() override { journal().push_back(label + ":physics"); }
  void on_disable() override { journal().push_back(label + ":disable"); }
  void on_destroy() override { journal().push_back(label + ":destroy"); }
};

// Collects log lines for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    id_ = log_add_sink([this](LogLevel level, std::string_view text) {
      lines.push_back(std::string(log_level_name(level)) + ": " + std::string(text));
      if (level == LogLevel::error) ++errors;
    });
  }
  ~LogCapture() { log_remove_sink(id_); }
  bool contains(std::string_view needle) const {
    for (const auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
  int errors = 0;

 private:
  int id_;
};

}  // namespace tb::testing
