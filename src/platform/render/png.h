#pragma once
// The one PNG reader of the runtime, for textures and sprites alike.
#include <cstdint>
#include <string>
#include <vector>

namespace tb {

// RGBA rows, bottom row first (as textures and sprites keep them); false with error set when the
// bytes are not a readable image.
bool decode_png(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
                std::string& error);
// The image's size from the file's header alone, without decoding the pixels.
bool png_size(const std::string& bytes, int& width, int& height, std::string& error);

}  // namespace tb
