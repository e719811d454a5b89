/*
 * Prints and edits stored progress from the command line, taking names, order and types from the
 * key table of Preferences. Printing goes through a temporary Preferences and its Load, so the
 * output includes defaults and converted values. Editing bypasses that object: it checks the text
 * against the key's type, then sets that one key in the store and flushes.
 */
#include "core/preferences_cli.h"

#include <charconv>
#include <cmath>

#include "core/preferences.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace {

// Shortest text that reads back as the same float, without an exponent: 200 prints as "200".
std::string float_text(float value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  // Reached when the digits do not fit the buffer; std::to_string then gives six decimals.
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buf, end);
}

const Preferences::Key* find_key(std::string_view name) {
  for (const Preferences::Key& key : Preferences::Keys())
    if (name == key.name) return &key;
  return nullptr;
}

template <class T>
bool parse_whole(std::string_view text, T& out) {
  if (text.empty()) return false;
  // from_chars stops at the first character it cannot use, so the end test is what rejects "12x".
  // It also refuses a leading space or plus sign, and reports a value outside T's range through
  // ec.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<std::string> stored_values() {
  Preferences progress;  // not in a scene: loads like the component's creation step
  // Load can also set the store's file aside on a type mismatch, so even printing may have that
  // effect.
  progress.Load();
  std::vector<std::string> out;
  for (const Preferences::Key& key : Preferences::Keys()) {
    std::string value = key.float_field ? float_text(progress.*key.float_field)
                                        : std::to_string(progress.*key.int_field);
    out.push_back(std::string(key.name) + "=" + value);
  }
  return out;
}

int run_print_prefs() {
  for (const std::string& line : stored_values()) tb::log_print(line);
  return 0;
}

bool apply_set_pref(const std::string& key_eq_value) {
  // Splits at the first equals sign: "cash=5=6" gives the text "5=6", which fails to parse.
  auto eq = key_eq_value.find('=');
  if (eq == std::string::npos) {
    tb::log_error("--set-pref: expected key=value, got \"" + key_eq_value + "\"");
    return false;
  }
  std::string_view name(key_eq_value.data(), eq);
  std::string_view text(key_eq_value.data() + eq + 1, key_eq_value.size() - eq - 1);
  const Preferences::Key* key = find_key(name);
  if (!key) {
    std::string known;
    for (const Preferences::Key& k : Preferences::Keys()) known += std::string(known.empty() ? "" : ", ") + k.name;
    tb::log_error("--set-pref: unknown key \"" + std::string(name) + "\" (known: " + known + ")");
    return false;
  }
  if (key->float_field) {
    float value = 0;
    // from_chars accepts "inf" and "nan" as floats, hence the extra test; Load would take a stored
    // NaN for a missing float.
    if (!parse_whole(text, value) || !std::isfinite(value)) {
      tb::log_error("--set-pref: \"" + std::string(text) + "\" is not a number for " + key->name);
      return false;
    }
    tb::prefs::set_float(key->name, value);
  } else {
    int value = 0;
    if (!parse_whole(text, value)) {
      tb::log_error("--set-pref: \"" + std::string(text) + "\" is not an integer for " + key->name);
      return false;
    }
    tb::prefs::set_int(key->name, value);
  }
  return tb::prefs::flush();
}
