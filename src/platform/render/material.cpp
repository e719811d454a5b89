// Materials and textures, and their asset kinds.
#include <atomic>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/render/png.h"
#include "platform/render/render.h"
#include "platform/scene/asset_registry.h"

namespace tb {
namespace {

// Starts at 1 and is atomic, so materials built on different threads still get distinct ids.
std::atomic<std::uint64_t> g_next_material_id{1};

// Three numbers give an opaque colour, so [1, 0, 0] becomes (1, 0, 0, 1). Everything is checked
// before out is assigned, so a refused value leaves it unchanged.
bool read_color(const nlohmann::json& v, Color& out) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
  for (const auto& x : v)
    if (!x.is_number()) return false;
  out = Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f);
  return true;
}

// The variable exists only so that its initialiser runs at program start and registers the kinds
// before they are looked up by main's code.
[[maybe_unused]] const bool g_kinds = [] {
  assets::add_kind({"material", "materials", ".json",
                    [](const std::string& bytes, const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                      auto m = Material::from_json(bytes, error);
                      if (m) m->resource_path = path;
                      return m;
                    },
                    [] { return std::shared_ptr<Asset>(std::make_shared<Material>()); }});
  assets::add_kind({"texture", "textures", ".png",
                    [](const std::string& bytes, const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                      auto t = Texture::from_png(bytes, error);
                      if (t) t->resource_path = path;
                      return t;
                    },
                    [] { return std::shared_ptr<Asset>(Texture::magenta()); }});
  // Meshes register null in the last slot, so unlike materials and textures they supply no
  // substitute.
  assets::add_kind({"mesh", "meshes", ".json",
                    [](const std::string& bytes, const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                      auto m = Mesh::from_json(bytes, error);
                      if (m) m->resource_path = path;
                      return m;
                    },
                    nullptr});
  return true;
}();

}  // namespace

// ---- Texture ----

std::shared_ptr<Texture> Texture::from_png(const std::string& bytes, std::string& error) {
  auto t = std::make_shared<Texture>();
  if (!decode_png(bytes, t->width, t->height, t->rgba, error)) return nullptr;
  return t;
}

std::shared_ptr<Texture> Texture::magenta() {
  // A checker so the placeholder reads as "missing", not as a chosen colour.
  auto t = std::make_shared<Texture>();
  t->width = t->height = 8;
  t->placeholder = true;
  t->rgba.resize(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = &t->rgba[std::size_t(y * 8 + x) * 4];
      // Integer division makes squares of 2 by 2 pixels: x 0 and 1 at y 0 give sum 0 and bright
      // magenta, x 2 and 3 give sum 1 and the dark shade.
      const bool dark = ((x / 2) + (y / 2)) % 2;
      p[0] = dark ? 128 : 255;
      p[1] = 0;
      p[2] = dark ? 128 : 255;
      p[3] = 255;
    }
  return t;
}

std::shared_ptr<Texture> Texture::solid(Color color, int size) {
  auto t = std::make_shared<Texture>();
  // A size of zero or less becomes 1, so the texture has at least one pixel.
  t->width = t->height = std::max(1, size);
  t->rgba.resize(std::size_t(t->width * t->height) * 4);
  for (std::size_t i = 0; i < t->rgba.size(); i += 4)
    for (int c = 0; c < 4; ++c) t->rgba[i + std::size_t(c)] = std::uint8_t(math::clamp01(color[c]) * 255.0f + 0.5f);
  return t;
}

// Returns a shared texture and not null: a file that cannot be read or decoded is logged and
// replaced by the checker. Callers with the same path get the same object, so a change to its
// pixels shows for all of them.
std::shared_ptr<Texture> load_texture(const std::string& resource_path) {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
  static std::uint32_t generation = 0;
  if (generation != assets::root_generation()) {  // another content root: its own pictures
    cache.clear();
    generation = assets::root_generation();
  }
  if (auto it = cache.find(resource_path); it != cache.end()) return it->second;
  const std::string file = "textures/" + resource_path + ".png";
  std::string error;
  std::shared_ptr<Texture> t;
  if (auto bytes = assets::read_file(file, error)) {
    t = Texture::from_png(*bytes, error);
    if (!t) log_error("texture " + file + ": " + error);
  } else {
    log_error("texture " + resource_path + ": " + error);
  }
  if (!t) t = Texture::magenta();
  t->resource_path = resource_path;
  // Failures are cached as well, so a missing picture is logged once and not read again until the
  // content root changes.
  cache[resource_path] = t;
  return t;
}

// ---- Material ----

Material::Material(std::string shader_name) : shader(std::move(shader_name)), id_(g_next_material_id++) {}

// The copy takes a new id, so it can be told apart from its source. The maps are separate, but
// their texture pointers still refer to the same Texture objects.
Material::Material(const Material& other)
    : Asset(other), shader(other.shader), name(other.name), colors(other.colors), floats(other.floats),
      textures(other.textures), id_(g_next_material_id++) {
  resource_path.clear();  // a copy is made at run time
}

Color Material::get_color(std::string_view property, Color fallback) const {
  auto it = colors.find(property);
  return it == colors.end() ? fallback : it->second;
}
void Material::set_color(std::string_view property, Color value) {
  // The maps take a string_view for lookup but own their keys, hence the string built here. The
  // setters raise version_ on each call, even when the value is the same, so a holder of the old
  // number can tell that properties were set.
  colors.insert_or_assign(std::string(property), value);
  ++version_;
}
float Material::get_float(std::string_view property, float fallback) const {
  auto it = floats.find(property);
  return it == floats.end() ? fallback : it->second;
}
void Material::set_float(std::string_view property, float value) {
  floats.insert_or_assign(std::string(property), value);
  ++version_;
}
// Null means the property is absent, or that a null texture was stored under it; has_property() is
// true in the second case.
std::shared_ptr<Texture> Material::texture(std::string_view property) const {
  auto it = textures.find(property);
  return it == textures.end() ? nullptr : it->second;
}
void Material::set_texture(std::string_view property, std::shared_ptr<Texture> value) {
  textures.insert_or_assign(std::string(property), std::move(value));
  ++version_;
}
bool Material::has_property(std::string_view property) const {
  return colors.contains(property) || floats.contains(property) || textures.contains(property);
}

// Replaces all three maps, so properties missing from other disappear here. Shader, name, id and
// resource path stay. Copying from itself changes nothing, and the version does not move.
void Material::copy_properties_from(const Material& other) {
  if (&other == this) return;
  colors = other.colors;
  floats = other.floats;
  textures = other.textures;
  ++version_;
}

// Reads the optional sections in order and stops at the first one of the wrong shape, returning
// null with error set. Entries may be added to the maps before they are checked, which does no
// harm because the unfinished material is then dropped.
std::shared_ptr<Material> Material::from_json(const std::string& bytes, std::string& error) {
  const auto j = nlohmann::json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "material is not a JSON object";
    return nullptr;
  }
  auto m = std::make_shared<Material>(j.value("shader", std::string("lit")));
  m->name = j.value("name", std::string());
  // "color" is a short form for the "_Color" entry. "colors" is read afterwards, so a "_Color"
  // given there wins. The contains() test must come first, since indexing a const JSON object
  // needs an existing key.
  if (j.contains("color") && !read_color(j["color"], m->colors["_Color"])) {
    error = "\"color\" must be 3 or 4 numbers";
    return nullptr;
  }
  if (auto it = j.find("colors"); it != j.end()) {
    if (!it->is_object()) { error = "\"colors\" must be an object"; return nullptr; }
    for (const auto& [k, v] : it->items())
      if (!read_color(v, m->colors[k])) { error = "colour \"" + k + "\" must be 3 or 4 numbers"; return nullptr; }
  }
  if (auto it = j.find("floats"); it != j.end()) {
    if (!it->is_object()) { error = "\"floats\" must be an object"; return nullptr; }
    for (const auto& [k, v] : it->items()) {
      if (!v.is_number()) { error = "float \"" + k + "\" must be a number"; return nullptr; }
      m->floats[k] = v.get<float>();
    }
  }
  if (auto it = j.find("textures"); it != j.end()) {
    if (!it->is_object()) { error = "\"textures\" must be an object"; return nullptr; }
    for (const auto& [k, v] : it->items()) {
      if (!v.is_string()) { error = "texture \"" + k + "\" must be a resource path"; return nullptr; }
      // A picture that cannot be loaded does not fail the material: load_texture() logs it and
      // hands back the checker.
      m->textures[k] = load_texture(v.get<std::string>());
    }
  }
  return m;
}

}  // namespace tb
