#pragma once
// Diagnostic log: four levels, one line each, written to stderr and to an optional capture.
// Notes: error lines are counted (tools report the count); texts carry no behaviour.
#include <functional>
#include <string>
#include <string_view>

namespace tb {

enum class LogLevel { print, log, warning, error };

void log_print(std::string_view text);    // plain output line
void log_info(std::string_view text);     // diagnostic line
void log_warning(std::string_view text);  // something recovered from
void log_error(std::string_view text);    // something failed; counted
// A diagnostic line from a printf format, built on the stack: play logs its hits without allocating.
void log_infof(const char* format, ...) __attribute__((format(printf, 1, 2)));

int log_error_count();                          // error lines since start (or last reset)
void log_reset_error_count();                   // for tests and tools
void log_set_quiet(bool quiet);                 // suppress stderr output (captures still see lines)
const char* log_level_name(LogLevel level);     // "print", "log", "warning", "error"

// Receives every line; valid until removed. Tests use it to assert on logs.
using LogSink = std::function<void(LogLevel, std::string_view)>;
int log_add_sink(LogSink sink);                 // returns an id for removal
void log_remove_sink(int id);

}  // namespace tb
