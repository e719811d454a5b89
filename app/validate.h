#pragma once
// --validate: every content file the game reads, the physics layer table included.
#include <string>

namespace tb::app {

// One "file: /pointer: message" line per problem and exit code 1, else "content ok: F files,
// O objects" and 0.
int validate_content(const std::string& dir);

}  // namespace tb::app
