/*
 * Turns PNG bytes into RGBA pixels through stb_image. The size can be read on its own, without the
 * cost of decoding pixels. A 2D image's kept bytes go through the same full decode on demand, and
 * are then released.
 */
#include "platform/render/png.h"

#include <stb_image.h>

#include "platform/render/draw2d.h"

namespace tb {

bool decode_png(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
                std::string& error) {
  int channels = 0;
  // stb_image yields the top row first by default; the flip gives bottom row first, and this
  // setting affects only the calling thread.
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

bool png_size(const std::string& bytes, int& width, int& height, std::string& error) {
  int channels = 0;
  if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &width, &height,
                            &channels))
    return true;
  error = std::string("not a readable PNG: ") + stbi_failure_reason();
  return false;
}

bool draw2d::decode(const Image& image, std::string& error) {
  if (image.png.empty()) return true;
  // Decoding fills in what the image already stands for, so a shared const image may do it.
  Image& pending = const_cast<Image&>(image);
  int width = 0, height = 0;
  const bool ok = decode_png(pending.png, width, height, pending.rgba, error);
  // Pixels of another size would break the width * height * 4 rule for rgba, so they are
  // discarded.
  if (ok && (width != image.width || height != image.height)) pending.rgba.clear();
  // Swapping with an empty string releases the memory, which clear() may keep reserved.
  std::string().swap(pending.png);
  return ok;
}

}  // namespace tb
