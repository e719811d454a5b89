/*
 * Sends each message through one function that counts errors, prints the line and passes it to the
 * registered sinks. Quiet mode stops only the printing. Counter, quiet flag and sinks share one
 * state object.
 */
#include "platform/log/log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace tb {
namespace {

struct SinkEntry {
  int id;
  LogSink sink;
};

struct LogState {
  int errors = 0;
  bool quiet = false;
  int next_id = 1;
  std::vector<SinkEntry> sinks;
};

// Built on first use, so logging also works from other files' static initialisers.
LogState& state() {
  static LogState s;
  return s;
}

void write(LogLevel level, std::string_view text) {
  LogState& s = state();
  if (level == LogLevel::error) ++s.errors;
  if (!s.quiet) {
    FILE* out = level == LogLevel::print ? stdout : stderr;
    if (level == LogLevel::print)
      std::fprintf(out, "%.*s\n", int(text.size()), text.data());
    else
      std::fprintf(out, "[%s] %.*s\n", log_level_name(level), int(text.size()), text.data());
  }
  // Sinks run in the order added. A sink must not add or remove sinks, as that changes the list
  // being walked.
  for (const SinkEntry& e : s.sinks) e.sink(level, text);
}

}  // namespace

void log_print(std::string_view text) { write(LogLevel::print, text); }
void log_info(std::string_view text) { write(LogLevel::log, text); }

void log_infof(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // Returns the full length even when cut off. The buffer holds 255 characters and a terminator,
  // so a 300 character line takes the second pass.
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  if (std::size_t(n) < sizeof line) {
    write(LogLevel::log, std::string_view(line, std::size_t(n)));
    return;
  }
  std::string longer(std::size_t(n) + 1, '\0');  // a rare long line
  // The first pass used up the argument list, so it is started again.
  va_start(args, format);
  std::vsnprintf(longer.data(), longer.size(), format, args);
  va_end(args);
  // Drops the terminator that vsnprintf wrote, which is not part of the text.
  longer.pop_back();
  write(LogLevel::log, longer);
}
void log_warning(std::string_view text) { write(LogLevel::warning, text); }
void log_error(std::string_view text) { write(LogLevel::error, text); }

int log_error_count() { return state().errors; }
void log_reset_error_count() { state().errors = 0; }
void log_set_quiet(bool quiet) { state().quiet = quiet; }

const char* log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::print: return "print";
    case LogLevel::log: return "log";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "?";
}

int log_add_sink(LogSink sink) {
  LogState& s = state();
  s.sinks.push_back({s.next_id, std::move(sink)});
  return s.next_id++;
}

void log_remove_sink(int id) {
  auto& sinks = state().sinks;
  std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

}  // namespace tb
