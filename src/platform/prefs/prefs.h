#pragma once
// Preferences store: integer and float values by key, kept in memory and written to one file.
// Notes: the file is <data dir>/prefs.json. It is read on the first access (and again after
//        set_data_dir or reload); changes stay in memory until flush().
//        flush() writes the whole store to a temporary file, syncs it, renames it over the old
//        file and syncs the directory, so a crash leaves either the old file or the new one.
//        A file that cannot be read or does not hold a valid store (empty, truncated, garbled,
//        binary, larger than max_file_size, wrongly typed values, unknown format version) is
//        renamed to "<name>.corrupt.<timestamp>", a warning names both paths, and the store
//        starts empty, so every getter returns its default. Nothing is dropped silently.
//        Write failures are logged as errors and reported by flush()'s result; they never throw.
//        A key holds one type: reading it as the other type returns the default.
//        Main thread only.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tb::prefs {

inline constexpr std::size_t max_file_size = 1 << 20;  // larger files are treated as corrupt
inline constexpr int format_version = 1;              // written into every file
inline constexpr const char* file_name = "prefs.json";

// Location.
void set_data_dir(std::string dir);  // use dir (the --data-dir option), empty for the default; reloads
std::string data_dir();              // override, else $THROWBACK_DATA_DIR, else $XDG_DATA_HOME or
                                     // ~/.local/share, plus "/throwback"
std::string file_path();             // data_dir() + "/prefs.json"

// Values.
int get_int(std::string_view key, int fallback = 0);          // fallback when missing or a float
float get_float(std::string_view key, float fallback = 0.0f);  // fallback when missing or an int
void set_int(std::string_view key, int value);
void set_float(std::string_view key, float value);  // non-finite values are refused with an error
bool has(std::string_view key);                      // present, of either type
void remove(std::string_view key);                   // delete one key
void remove_all();                                   // delete every key
std::vector<std::string> keys();                     // every key, sorted

// Storage.
// The file as it was read moves aside under a new name, with a warning that says why, so that the
// next save cannot write over what it held; the values read stay in memory.
void keep_file_aside(std::string_view why);
bool flush();   // write the store to its file now; false (and an error logged) when it failed
void reload();  // drop unflushed changes; the next access reads the file again

}  // namespace tb::prefs
