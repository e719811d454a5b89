#pragma once
// Asset kinds: each module that defines a loadable resource (material, animator controller, sound
// clip, sprite, font ...) registers how to build it from its file once, by kind name. The content
// loader resolves "kind + resource path" to content/<folder>/<path><extension> (paths checked to
// stay inside content/), reads the bytes, calls the parser and caches the result.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/field_codec.h"

namespace tb {

// Builds an asset from a file's bytes; on failure returns null and sets error to a plain message.
using AssetParser = std::function<std::shared_ptr<Asset>(const std::string& bytes,
                                                         const std::string& resource_path,
                                                         std::string& error)>;

struct AssetKind {
  std::string kind;       // "material", "animator", "sound" ...
  std::string folder;     // under content/, e.g. "materials"
  std::string extension;  // ".json", ".wav", ".png", ".ttf"
  AssetParser parse;
  std::function<std::shared_ptr<Asset>()> placeholder;  // used when the file is missing; may be empty
};

namespace assets {
bool add_kind(AssetKind kind);                    // register once (static init is fine)
const AssetKind* find_kind(std::string_view kind);
}  // namespace assets

}  // namespace tb
