#pragma once
// Fault containment: a hook, callback, timer or routine that throws (an empty reference
// dereferenced, a failed lookup) is logged with the component and hook, the rest of that call is
// abandoned, and the frame goes on.
#include <exception>
#include <string>
#include <string_view>

#include "platform/scene/component.h"

namespace tb {

void report_fault(const Component* owner, std::string_view hook, std::string_view what);
void report_current_exception(const Component* owner, std::string_view hook);  // inside a catch

// Runs fn; a thrown fault is reported and swallowed. Returns false when fn faulted.
template <class Fn>
bool contain(const Component* owner, std::string_view hook, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    report_current_exception(owner, hook);
    return false;
  }
}

// As above, for a hook named by a kind and a name ("invoke Fire"): joined only to report a fault.
template <class Fn>
bool contain(const Component* owner, std::string_view kind, std::string_view name, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    report_current_exception(owner, std::string(kind) + " " + std::string(name));
    return false;
  }
}

}  // namespace tb
