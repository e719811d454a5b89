// Finding the content root: given, beside the program, or the source tree it was built from.
#include <filesystem>
#include <system_error>

#include "platform/content/content.h"

namespace tb::content {

namespace fs = std::filesystem;

namespace {
bool holds_content(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "scenes" / "index.json", ec);
}
}  // namespace

std::string find_root(const RootSearch& search, std::vector<std::string>* tried) {
  // A root the user names is taken as it is: a wrong one is reported, never skipped.
  if (!search.option.empty()) return search.option;
  if (!search.env.empty()) return search.env;
  std::vector<fs::path> candidates;
  if (!search.executable.empty()) {
    const fs::path dir = fs::path(search.executable).parent_path();
    candidates.push_back(dir / "content");                     // an unpacked copy
    candidates.push_back(dir / TB_INSTALLED_CONTENT);          // an installed one
  }
  if (!search.source.empty()) candidates.push_back(search.source);
  for (const fs::path& c : candidates) {
    const fs::path dir = c.lexically_normal();
    if (holds_content(dir)) return dir.string();
    if (tried) tried->push_back(dir.string());
  }
  return {};
}

std::string executable_path() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

}  // namespace tb::content
