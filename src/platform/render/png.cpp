/*
 * Decodes an in-memory image with stb_image into the caller's RGBA buffer, copying stb's own
 * pixels and freeing them before it returns.
 */
#include "platform/render/png.h"

#include <stb_image.h>

namespace tb {

bool decode_png(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
                std::string& error) {
  int channels = 0;
  // The flag belongs to the calling thread and gives bottom-row-first output.
  stbi_set_flip_vertically_on_load_thread(1);
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                          &width, &height, &channels, 4);
  if (!pixels) {
    error = std::string("not a readable PNG: ") + stbi_failure_reason();
    return false;
  }
  rgba.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace tb
