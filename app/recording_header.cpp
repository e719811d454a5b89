/*
 * Writes and reads the first line of a recording, a JSON object that ties the input to the state
 * it was made from. Reading checks the format and the build before it touches the store, since the
 * same input replays the same game only from the same start.
 */
#include "recording_header.h"

#include <nlohmann/json.hpp>

#include "core/preferences_cli.h"
#include "platform/input/recording.h"
#include "platform/log/log.h"

namespace tb::app {
namespace {

// A replay demands exactly this number, so raising it turns away files written before.
constexpr int kFormat = 2;  // 1: input lines only

bool refuse(const std::string& path, const std::string& why) {
  log_error("replay: " + path + ":1: " + why);
  return false;
}

}  // namespace

std::string recording_header(unsigned seed) {
  // dump() without an indent puts the object on a single line, which the header must be to stay
  // the first line of the file.
  nlohmann::json h = {{"recording", kFormat}, {"version", TB_VERSION}, {"seed", seed}, {"prefs", stored_values()}};
  return h.dump();
}

bool start_recorded_session(const std::string& path, unsigned& seed) {
  if (!input::start_replay(path)) return false;
  const std::string& text = input::replay_header();
  if (text.empty()) return refuse(path, "no header line: recorded by an older build, it would replay a different game");
  // The last argument turns exceptions off. Damaged text gives a discarded value in which find()
  // finds nothing, so the format check below refuses it.
  const nlohmann::json h = nlohmann::json::parse(text, nullptr, false);
  const auto format = h.find("recording");
  if (format == h.end() || !format->is_number_integer() || format->get<long long>() != kFormat)
    return refuse(path, "recording format " + (format == h.end() ? std::string("?") : format->dump()) + ", this build reads " +
                            std::to_string(kFormat));
  const auto version = h.find("version");
  if (version == h.end() || !version->is_string() || version->get<std::string>() != TB_VERSION)
    return refuse(path, "recorded by throwback " + (version != h.end() && version->is_string() ? version->get<std::string>() : "?") +
                            ", this is " + TB_VERSION);
  const auto s = h.find("seed");
  // The parser keeps non-negative whole numbers as unsigned, so -1 and 1.5 fail the type test, and
  // 4294967296 fails the range test.
  if (s == h.end() || !s->is_number_unsigned() || s->get<unsigned long long>() > 0xffffffffull)
    return refuse(path, "the header's seed is not a number from 0 to 4294967295");
  const auto prefs = h.find("prefs");
  if (prefs == h.end() || !prefs->is_array()) return refuse(path, "the header has no stored values");
  for (const auto& kv : *prefs) {
    if (!kv.is_string()) return refuse(path, "a stored value in the header is not key=value text");
    if (!apply_set_pref(kv.get<std::string>())) return refuse(path, "the header's stored value " + kv.dump() + " cannot be restored");
  }
  // Set last, so a refused file leaves the caller's seed as it was.
  seed = unsigned(s->get<unsigned long long>());
  return true;
}

}  // namespace tb::app
