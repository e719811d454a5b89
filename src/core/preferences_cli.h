#pragma once
// Command-line helpers around stored progress (--print-prefs, --set-pref key=value).
#include <string>
#include <vector>

// Loads the store as Preferences does and prints the thirteen keys as key=value, one a line, in
// the order of the progress table. Returns the process exit code (0).
int run_print_prefs();

// The thirteen stored values as key=value, as --print-prefs prints them and --set-pref reads them.
std::vector<std::string> stored_values();

// Writes one value, "key=value", through the store with the key's type and flushes it.
// An unknown key, a malformed or out-of-range value, or a failed write logs an error: false.
bool apply_set_pref(const std::string& key_eq_value);
