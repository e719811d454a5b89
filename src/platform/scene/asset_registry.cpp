#include "platform/scene/asset_registry.h"

#include <map>

namespace tb::assets {
namespace {
std::map<std::string, AssetKind, std::less<>>& kinds() {
  static std::map<std::string, AssetKind, std::less<>> k;
  return k;
}
}  // namespace

bool add_kind(AssetKind kind) {
  std::string name = kind.kind;
  kinds()[name] = std::move(kind);
  return true;
}

const AssetKind* find_kind(std::string_view kind) {
  auto it = kinds().find(kind);
  return it == kinds().end() ? nullptr : &it->second;
}

}  // namespace tb::assets
