#pragma once
// Haptics: short impacts of three strengths, played by a backend.
// Notes: the default backend records impacts (the headless runtime and tests read them);
//        the desktop app installs the null backend (or a device one). Backends are not owned and
//        must outlive their installation. engine().reset() clears the record, not the backend.
#include <vector>

namespace tb::haptics {

enum class Impact { light, medium, heavy };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void impact(Impact strength) = 0;
};

class NullBackend : public Backend {
 public:
  void impact(Impact) override {}
};

// Keeps impacts in order until cleared: at least the last kKept, older ones are dropped (a long
// headless run never clears).
class RecordingBackend : public Backend {
 public:
  static constexpr std::size_t kKept = 1024;
  RecordingBackend() { impacts.reserve(2 * kKept); }
  void impact(Impact strength) override {
    if (impacts.size() >= 2 * kKept) impacts.erase(impacts.begin(), impacts.begin() + kKept);
    impacts.push_back(strength);
  }
  std::vector<Impact> impacts;
};

void impact(Impact strength);            // through the installed backend
inline void light() { impact(Impact::light); }
inline void medium() { impact(Impact::medium); }
inline void heavy() { impact(Impact::heavy); }

void set_backend(Backend* backend);      // null restores the recording default
Backend& backend();
const std::vector<Impact>& recorded();   // impacts the default backend has seen
void clear_recorded();

}  // namespace tb::haptics
