// Sprites: PNG files decoded with stb_image into bottom-up RGBA, and the magenta placeholder.
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "platform/log/log.h"
#include "platform/scene/asset_registry.h"
#include "platform/ui/ui.h"

namespace tb {
namespace {

std::shared_ptr<Sprite> decode_png(const std::string& bytes, const std::string& name, std::string& error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &n, 4);
  if (!pixels) {
    error = std::string("not a readable PNG: ") + stbi_failure_reason();
    return nullptr;
  }
  auto image = std::make_shared<draw2d::Image>();
  image->width = w;
  image->height = h;
  image->name = name;
  image->rgba.resize(std::size_t(w) * std::size_t(h) * 4);
  const std::size_t row = std::size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels + std::size_t(h - 1 - y) * row, row, image->rgba.data() + std::size_t(y) * row);
  stbi_image_free(pixels);
  auto sprite = ui::make_sprite(std::move(image));
  sprite->resource_path = name;
  return sprite;
}

[[maybe_unused]] const bool registered = assets::add_kind(AssetKind{
    "sprite", "sprites", ".png",
    [](const std::string& bytes, const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
      return decode_png(bytes, path, error);
    },
    [] { return std::static_pointer_cast<Asset>(ui::placeholder_sprite()); }});

}  // namespace

std::shared_ptr<Sprite> ui::make_sprite(std::shared_ptr<const draw2d::Image> image) {
  auto sprite = std::make_shared<Sprite>();
  sprite->size = image ? Vec2(image->width, image->height) : Vec2(0);
  sprite->image = std::move(image);
  return sprite;
}

std::shared_ptr<Sprite> ui::placeholder_sprite() {
  static const std::shared_ptr<const draw2d::Image> magenta = [] {
    auto image = std::make_shared<draw2d::Image>();
    image->width = image->height = 2;
    image->name = "missing-sprite";
    for (int i = 0; i < 4; ++i) image->rgba.insert(image->rgba.end(), {255, 0, 255, 255});
    return image;
  }();
  auto sprite = make_sprite(magenta);
  sprite->size = Vec2(100);
  return sprite;
}

std::shared_ptr<Sprite> ui::load_sprite_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error = "missing file";
  std::shared_ptr<Sprite> sprite = bytes.empty() ? nullptr : decode_png(bytes, path, error);
  if (sprite) return sprite;
  log_warning("sprite " + path + ": " + error + "; using the placeholder");
  return placeholder_sprite();
}

}  // namespace tb
