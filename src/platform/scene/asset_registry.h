#pragma once
// Asset kinds: each module that defines a loadable resource (material, animator controller, sound
// clip, sprite, font ...) registers how to build it from its file once, by kind name. The content
// loader resolves "kind + resource path" to content/<folder>/<path><extension> (paths checked to
// stay inside content/), reads the bytes, calls the parser and caches the result.
// Files that are not assets of a kind (shaders, textures, animation clips, fonts) are read with
// read_file, through the content module, so that every file comes from the one content root.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/field.h"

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
  // What the validator checks beyond parse, where parse leaves work for later (a sprite's pixels);
  // "" when fine. May be empty.
  std::function<std::string(const Asset&)> verify = {};
};

// Reads a file by its path under the content root ("shaders/lit.glsl"); nullopt with a message
// that names the file and the root.
using FileReader = std::function<std::optional<std::string>(const std::string& relative, std::string& error)>;

namespace assets {
bool add_kind(AssetKind kind);                    // register once (static init is fine)
const AssetKind* find_kind(std::string_view kind);

void set_file_reader(FileReader reader);          // by the content module
std::optional<std::string> read_file(const std::string& relative, std::string& error);
void root_changed();                              // by the content module, whenever the root moves
std::uint32_t root_generation();                  // caches of read files drop what they hold when it changes
}  // namespace assets

}  // namespace tb
