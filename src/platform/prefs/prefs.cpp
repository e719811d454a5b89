/*
 * Keeps one process-wide map of int and float values and fills it lazily. Getters, setters and
 * flush() go through loaded(), which on first use fixes the directory and path and reads the file.
 * Setters change only the map; flush() writes it to the path fixed at load time. reload() and
 * set_data_dir() mark the store as unloaded, which discards unflushed changes.
 */
#include "platform/prefs/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "platform/log/log.h"
#include "platform/prefs/prefs_file_internal.h"

namespace tb::prefs {
namespace {

struct Store {
  std::string override_dir;
  bool loaded = false;
  std::string dir;   // resolved when the file was read
  std::string path;
  detail::Values values;
};

Store& store() {
  static Store s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Tries HOME, then the user database entry of the current user, then the working directory, so the
// result is not empty when HOME is unset.
std::string home_dir() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

Store& loaded() {
  Store& s = store();
  if (!s.loaded) {
    s.loaded = true;
    // Directory and path are kept from this moment, so flush() writes to the place that was read
    // even if the environment changes later.
    s.dir = data_dir();
    s.path = s.dir + "/" + file_name;
    detail::read_file(s.path, s.values);
  }
  return s;
}

}  // namespace

void set_data_dir(std::string dir) {
  store().override_dir = std::move(dir);
  reload();
}

std::string data_dir() {
  if (!store().override_dir.empty()) return store().override_dir;
  if (std::string dir = env("THROWBACK_DATA_DIR"); !dir.empty()) return dir;
  std::string base = env("XDG_DATA_HOME");
  if (base.empty() || base[0] != '/') base = home_dir() + "/.local/share";  // relative ones are ignored
  return base + "/throwback";
}

std::string file_path() { return data_dir() + "/" + file_name; }

namespace {

// A stored value of type T, or the fallback when the key is missing or holds the other type.
template <class T>
T get_as(std::string_view key, T fallback) {
  const auto& values = loaded().values;
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : fallback;
}

template <class T>
void set_as(std::string_view key, T value) {
  // Overwriting replaces the stored type too: set_int on a key that held a float makes get_float
  // return its fallback from then on.
  auto& values = loaded().values;
  auto it = values.find(key);
  if (it != values.end())
    it->second = value;
  else
    values.emplace(std::string(key), value);
}

}  // namespace

int get_int(std::string_view key, int fallback) { return get_as<int>(key, fallback); }
float get_float(std::string_view key, float fallback) { return get_as<float>(key, fallback); }
void set_int(std::string_view key, int value) { set_as<int>(key, value); }

void set_float(std::string_view key, float value) {
  // JSON has no form for NaN or infinity, and decode() turns away a whole file over one entry that
  // is not a number.
  if (!std::isfinite(value)) {
    log_error("preferences: refused a non-finite value for \"" + std::string(key) + "\"");
    return;
  }
  set_as<float>(key, value);
}

bool has(std::string_view key) {
  const auto& values = loaded().values;
  return values.find(key) != values.end();
}

void remove(std::string_view key) {
  auto& values = loaded().values;
  if (auto it = values.find(key); it != values.end()) values.erase(it);
}

void remove_all() { loaded().values.clear(); }

std::vector<std::string> keys() {
  std::vector<std::string> out;
  for (const auto& entry : loaded().values) out.push_back(entry.first);
  return out;
}

void keep_file_aside(std::string_view why) {
  Store& s = loaded();
  std::string aside;
  if (detail::move_aside(s.path, aside))
    log_warning("preferences: " + s.path + " " + std::string(why) + "; kept aside as " + aside);
  else
    log_error("preferences: " + s.path + " " + std::string(why) + " and could not be kept aside");
}

bool flush() {
  // Loading first means a flush before any other access writes back what the file held, not an
  // empty store.
  Store& s = loaded();
  return detail::write_file(s.dir, s.path, s.values);
}

void reload() {
  Store& s = store();
  s.loaded = false;
  s.values.clear();
}

}  // namespace tb::prefs
