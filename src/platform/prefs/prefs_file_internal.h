#pragma once
// Internal to the preferences store: the file format and the crash-safe write.
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tb::prefs::detail {

using Value = std::variant<int, float>;
using Values = std::map<std::string, Value, std::less<>>;

std::string encode(const Values& values);                              // the file's text
void encode_into(const Values& values, std::string& out);              // the same, reusing out's room
bool decode(std::string_view text, Values& out, std::string& problem);  // false: problem says why

// Reads the store at path into out (empty when the file is missing). A bad file is kept aside
// with a warning and out is left empty.
void read_file(const std::string& path, Values& out);

// Renames the file at path to a unique name beside it (returned in aside); false when it cannot.
bool move_aside(const std::string& path, std::string& aside);

// Writes values to path through a synced temporary file and a rename; creates dir when missing.
bool write_file(const std::string& dir, const std::string& path, const Values& values);

}  // namespace tb::prefs::detail
