/*
 * Keeps the table of asset kinds and the one function that reads content files, both built on
 * first use so that registration during static initialisation works in any order.
 */
#include "platform/scene/asset_registry.h"

#include <map>

namespace tb::assets {
namespace {
std::map<std::string, AssetKind, std::less<>>& kinds() {
  static std::map<std::string, AssetKind, std::less<>> k;
  return k;
}
FileReader& reader() {
  static FileReader r;
  return r;
}
std::uint32_t g_generation = 1;
}  // namespace

bool add_kind(AssetKind kind) {
  // Copied before the move empties kind. Registering a name again replaces the earlier entry.
  std::string name = kind.kind;
  kinds()[name] = std::move(kind);
  return true;
}

const AssetKind* find_kind(std::string_view kind) {
  auto it = kinds().find(kind);
  return it == kinds().end() ? nullptr : &it->second;
}

void set_file_reader(FileReader r) { reader() = std::move(r); }

std::optional<std::string> read_file(const std::string& relative, std::string& error) {
  if (!reader()) {
    error = "no content root to read '" + relative + "' from";
    return std::nullopt;
  }
  return reader()(relative, error);
}

// Caches compare this number with the one they saved.
void root_changed() { ++g_generation; }
std::uint32_t root_generation() { return g_generation; }

}  // namespace tb::assets
