/*
 * Turns a caught exception into one log line that names the component (or "runtime" when the owner
 * is null), the hook and the message.
 */
#include "platform/scene/fault.h"

#include <string>

#include "platform/log/log.h"
#include "platform/scene/scene_object.h"

namespace tb {

void report_fault(const Component* owner, std::string_view hook, std::string_view what) {
  std::string line = "fault in ";
  line += owner ? owner->describe() : std::string("runtime");
  line += " during ";
  line += hook;
  line += ": ";
  line += what;
  log_error(line);
}

void report_current_exception(const Component* owner, std::string_view hook) {
  try {
    // Rethrows the exception being handled to recover its type; with none in flight, this would
    // call std::terminate.
    throw;
  } catch (const std::exception& e) {
    report_fault(owner, hook, e.what());
  } catch (...) {
    report_fault(owner, hook, "unknown fault");
  }
}

}  // namespace tb
