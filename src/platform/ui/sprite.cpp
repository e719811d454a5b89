// Sprites: PNG files as bottom-up RGBA images, and the magenta placeholder.
#include <fstream>
#include <iterator>

#include "platform/log/log.h"
#include "platform/render/png.h"
#include "platform/scene/asset_registry.h"
#include "platform/ui/ui.h"

namespace tb {
namespace {

// Reads only the picture's size from the PNG, so a file can load here and still fail when its
// pixels are decoded. Returns null, with error passed on from png_size, when no size can be read.
std::shared_ptr<Sprite> load_sprite(const std::string& bytes, const std::string& name, std::string& error) {
  auto image = std::make_shared<draw2d::Image>();
  if (!png_size(bytes, image->width, image->height, error)) return nullptr;
  image->png = bytes;  // decoded when first drawn
  image->name = name;
  // Width and height must already be set, as make_sprite copies them into the sprite's size.
  auto sprite = ui::make_sprite(std::move(image));
  sprite->resource_path = name;
  return sprite;
}

// The bool exists for its initialiser, which registers the kind during static initialisation.
[[maybe_unused]] const bool registered = [] {
  AssetKind kind{"sprite", "sprites", ".png",
                 [](const std::string& bytes, const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                   return load_sprite(bytes, path, error);
                 },
                 [] { return std::static_pointer_cast<Asset>(ui::placeholder_sprite()); }};
  // Forces the decoding that loading puts off, so damaged pixel data is reported here and not at
  // the first draw.
  kind.verify = [](const Asset& asset) {
    const auto& sprite = static_cast<const Sprite&>(asset);
    std::string error;
    if (sprite.image) draw2d::decode(*sprite.image, error);
    return error;
  };
  return assets::add_kind(std::move(kind));
}();

}  // namespace

std::shared_ptr<Sprite> ui::make_sprite(std::shared_ptr<const draw2d::Image> image) {
  auto sprite = std::make_shared<Sprite>();
  // Must come before the move below, which leaves image null.
  sprite->size = image ? Vec2(image->width, image->height) : Vec2(0);
  sprite->image = std::move(image);
  return sprite;
}

std::shared_ptr<Sprite> ui::placeholder_sprite() {
  // Built on the first call and shared by every placeholder; each call still makes its own Sprite,
  // so changing one's size leaves the others alone.
  static const std::shared_ptr<const draw2d::Image> magenta = [] {
    auto image = std::make_shared<draw2d::Image>();
    image->width = image->height = 2;
    image->name = "missing-sprite";
    for (int i = 0; i < 4; ++i) image->rgba.insert(image->rgba.end(), {255, 0, 255, 255});
    return image;
  }();
  auto sprite = make_sprite(magenta);
  // Replaces the 2 by 2 taken from the image, so an element set to native size stays visible.
  sprite->size = Vec2(100);
  return sprite;
}

std::shared_ptr<Sprite> ui::load_sprite_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Kept for a file that cannot be opened and for an empty one, since both give no bytes.
  std::string error = "missing file";
  std::shared_ptr<Sprite> sprite = bytes.empty() ? nullptr : load_sprite(bytes, path, error);
  if (sprite) return sprite;
  log_warning("sprite " + path + ": " + error + "; using the placeholder");
  return placeholder_sprite();
}

}  // namespace tb
