/*
 * Sends each impact to the installed backend or, when none is set, to a built-in recorder whose
 * list can be read and cleared.
 */
#include "platform/haptics/haptics.h"

#include "platform/scene/engine.h"

namespace tb::haptics {
namespace {

class HapticsSystem : public Subsystem {
 public:
  static HapticsSystem& get() {
    static HapticsSystem* instance = [] {
      // Registered with the engine on first use, so that an engine reset reaches reset() below. It
      // is never deleted here.
      auto* s = new HapticsSystem();
      engine().add_subsystem(s);
      return s;
    }();
    return *instance;
  }
  void reset() override { recorder.impacts.clear(); }

  RecordingBackend recorder;
  Backend* installed = nullptr;
};

}  // namespace

void impact(Impact strength) { backend().impact(strength); }

void set_backend(Backend* b) { HapticsSystem::get().installed = b; }

Backend& backend() {
  HapticsSystem& s = HapticsSystem::get();
  return s.installed ? *s.installed : s.recorder;
}

const std::vector<Impact>& recorded() { return HapticsSystem::get().recorder.impacts; }
void clear_recorded() { HapticsSystem::get().recorder.impacts.clear(); }

}  // namespace tb::haptics
