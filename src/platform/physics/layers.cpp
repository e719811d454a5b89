// The layer collision matrix and its file: names of layers and the pairs that do not collide.
//   { "names": { "9": "Weapon", "12": "RouteStops" }, "ignore": [ ["Weapon", "RouteStops"], [0, 31] ] }
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/physics/world.h"

namespace tb::physics {

using physics_detail::World;

namespace {

// Returns false so a caller can report and leave in one statement. The message is logged even when
// error is null.
bool fail(std::string* error, const std::string& path, const std::string& message) {
  if (error) *error = path + ": " + message;
  log_error("physics layers " + path + ": " + message);
  return false;
}

}  // namespace

// Parses into local names and a local matrix and touches the world only after every check has
// passed, so a failure changes nothing. Success replaces both completely: a pair the file does not
// list collides again.
bool load_layers(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) return fail(error, path, "cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad syntax yields a discarded value, tested on the next line.
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail(error, path, "is not a JSON object");
  std::array<std::string, 32> names;
  std::array<std::uint32_t, 32> matrix;
  matrix.fill(kAllLayers);
  for (const auto& [key, value] : doc.items())
    if (key != "names" && key != "ignore") return fail(error, path, "unknown key \"" + key + "\"");
  if (doc.contains("names")) {
    const auto& n = doc["names"];
    if (!n.is_object()) return fail(error, path, "/names must map layer numbers to names");
    for (const auto& [key, value] : n.items()) {
      int layer = -1;
      try {
        std::size_t used = 0;
        // stoi stops at the first character that is not a digit: "9a" gives 9 with used = 1, which
        // the size test rejects. Text with no number throws and leaves layer at -1.
        layer = std::stoi(key, &used);
        if (used != key.size()) layer = -1;
      } catch (...) {
      }
      if (layer < 0 || layer > 31) return fail(error, path, "/names/" + key + ": layers are 0 to 31");
      if (!value.is_string()) return fail(error, path, "/names/" + key + ": expected a string");
      names[layer] = value.get<std::string>();
    }
  }
  // Accepts a number or a name and gives -1 for anything else. If two layers share a name, the
  // lower one wins. Names are read before this is used, so the order of keys in the file does not
  // matter.
  auto layer_of = [&](const nlohmann::json& v) -> int {
    if (v.is_number_integer()) {
      const int l = v.get<int>();
      return l >= 0 && l <= 31 ? l : -1;
    }
    if (v.is_string())
      for (int i = 0; i < 32; ++i)
        if (!names[i].empty() && names[i] == v.get<std::string>()) return i;
    return -1;
  };
  if (doc.contains("ignore")) {
    const auto& list = doc["ignore"];
    if (!list.is_array()) return fail(error, path, "/ignore must be a list of layer pairs");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& pair = list[i];
      const std::string where = "/ignore/" + std::to_string(i);
      if (!pair.is_array() || pair.size() != 2) return fail(error, path, where + ": expected two layers");
      const int a = layer_of(pair[0]), b = layer_of(pair[1]);
      if (a < 0 || b < 0) return fail(error, path, where + ": unknown layer");
      // Both rows are cleared to keep the matrix symmetric: [9, 12] clears bit 12 in row 9 and bit
      // 9 in row 12.
      matrix[a] &= ~(1u << b);
      matrix[b] &= ~(1u << a);
    }
  }
  World& w = World::get();
  w.names = names;
  w.matrix = matrix;
  // Called after both assignments, so the world reacts to the finished tables.
  w.matrix_changed();
  return true;
}

void set_layers_collide(int a, int b, bool collide) {
  // Out-of-range layers are ignored without a message; shifting a 32-bit value by 32 or more would
  // be undefined.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  World& w = World::get();
  if (collide) {
    w.matrix[a] |= 1u << b;
    w.matrix[b] |= 1u << a;
  } else {
    w.matrix[a] &= ~(1u << b);
    w.matrix[b] &= ~(1u << a);
  }
  w.matrix_changed();
}

bool layers_collide(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  // Reads only row a, which is enough because the writers here update both rows.
  return (World::get().matrix[a] >> b) & 1u;
}

void reset_layers() {
  World& w = World::get();
  w.matrix.fill(kAllLayers);
  for (auto& n : w.names) n.clear();
  w.matrix_changed();
}

const std::string& layer_name(int layer) {
  // Static, so the reference returned for a bad layer number outlives the call.
  static const std::string none;
  return layer >= 0 && layer <= 31 ? World::get().names[layer] : none;
}

// Layers 0 and 3 give 1 + 8 = 9. Numbers out of range are skipped, and an empty list gives 0,
// which matches no layer.
std::uint32_t layer_mask(std::initializer_list<int> layers) {
  std::uint32_t m = 0;
  for (int l : layers)
    if (l >= 0 && l <= 31) m |= 1u << l;
  return m;
}

}  // namespace tb::physics
