// The caches of templates (by resource path) and assets (by kind and resource path).
#include <map>
#include <unordered_map>

#include "platform/content/internal.h"
#include "platform/log/log.h"
#include "platform/scene/asset_registry.h"

namespace tb {
namespace content::detail {
namespace {

// Loads templates and assets once and keeps them in one shared set of maps, so later requests get
// the same object back. A request has its path checked, then its map searched, and only then is a
// file read, parsed and stored. Templates belong to their map and go out as plain pointers, while
// assets are shared with their callers. The chain of templates still loading exposes cycles, and
// the map from root object to path answers where a template came from. The functions in resources
// wrap this for the game and turn problems into log lines.
struct TemplateEntry {
  std::unique_ptr<SceneObject> root;  // null: the file was refused (and reported once)
  std::size_t objects = 0;
};

struct Caches {
  // The transparent comparison lets a string_view be looked up without building a string first.
  std::map<std::string, TemplateEntry, std::less<>> templates;
  std::unordered_map<const SceneObject*, std::string> paths;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets;
  std::vector<std::string> chain;  // templates being loaded, outermost first
};

Caches& caches() {
  static Caches c;
  return c;
}

}  // namespace

// A refused file is stored as a null root, so asking again returns null at once and adds no second
// problem. Bad paths and cycles return before anything is stored.
SceneObject* load_template(std::string_view path, std::vector<Problem>& problems) {
  Caches& c = caches();
  const std::string file = "resources/" + std::string(path) + ".json";
  if (std::string why = check_relative_path(path); !why.empty()) {
    problems.push_back({file, "", why});
    return nullptr;
  }
  if (auto it = c.templates.find(path); it != c.templates.end()) return it->second.root.get();
  // A template enters the map only once it is finished, so one still loading is found here
  // instead. If a nests b and b nests a, the chain is a, b when a is asked for again, and that
  // inner request gets null.
  if (template_loading(path)) {
    problems.push_back({file, "", "cyclic template nesting"});
    return nullptr;
  }
  const std::string key(path);
  c.chain.push_back(key);
  std::unique_ptr<SceneObject> root;
  std::string error;
  if (auto text = read_content_file(file, error)) {
    if (auto doc = parse(*text, file, problems)) root = load_template_json(*doc, file, problems, nullptr);
  } else {
    problems.push_back({file, "", error});
  }
  c.chain.pop_back();
  TemplateEntry entry;
  if (root) {
    entry.objects = count_objects(*root);
    // This must come before the move below, which leaves root null. The object keeps its address
    // through the move, so the key stays right.
    c.paths[root.get()] = key;
  }
  entry.root = std::move(root);
  return c.templates.insert_or_assign(key, std::move(entry)).first->second.root.get();
}

bool template_loading(std::string_view path) {
  for (const std::string& p : caches().chain)
    if (p == path) return true;
  return false;
}

int template_depth() { return int(caches().chain.size()); }

// Goes from root to path to the count taken at load. A root that is not in the cache is counted
// afresh.
std::size_t template_object_count(const SceneObject& root) {
  Caches& c = caches();
  if (auto it = c.paths.find(&root); it != c.paths.end())
    if (auto t = c.templates.find(it->second); t != c.templates.end()) return t->second.objects;
  return count_objects(root);
}

std::shared_ptr<Asset> load_asset_checked(std::string_view kind_name, const std::string& path, std::string& error) {
  const AssetKind* kind = assets::find_kind(kind_name);
  if (!kind) {
    error = "unknown asset kind \"" + std::string(kind_name) + "\"";
    return nullptr;
  }
  if (std::string why = check_relative_path(path); !why.empty()) {
    error = why;
    return nullptr;
  }
  Caches& c = caches();
  // The line break keeps kind and path apart: without it, kind "ab" with path "c" and kind "a"
  // with path "bc" would share the key "abc".
  const std::string key = kind->kind + '\n' + path;
  if (auto it = c.assets.find(key); it != c.assets.end()) return it->second;
  const std::string file = kind->folder + "/" + path + kind->extension;
  std::shared_ptr<Asset> asset;
  bool missing = false;
  auto bytes = read_content_file(file, error, &missing);
  if (!bytes) {
    // The game plays on with a placeholder; the validator says what is missing.
    if (!missing || !kind->placeholder || validating()) {
      if (missing) error = "no " + kind->kind + " \"" + path + "\" (" + file + ")";
      return nullptr;
    }
    log_warning("no " + kind->kind + " \"" + path + "\" (" + file + " in content root " + root() + "); using a placeholder");
    // The placeholder is cached like a real asset, so the warning comes once and the placeholder
    // stays until the caches are dropped.
    asset = kind->placeholder();
  } else {
    std::string why;
    try {
      asset = kind->parse(*bytes, path, why);
    } catch (const std::exception& e) {
      asset = nullptr;
      why = e.what();
    }
    if (asset && validating() && kind->verify) why = kind->verify(*asset);
    // Any reason given refuses the asset, even if one was built. Failures are not cached, so the
    // next request reads the file again.
    if (!asset || !why.empty()) {
      error = file + ": " + (why.empty() ? std::string("refused") : why);
      return nullptr;
    }
  }
  if (asset && asset->resource_path.empty()) asset->resource_path = path;
  c.assets[key] = asset;
  return asset;
}

// Ends the life of every template, so pointers from load() must not be used afterwards; assets
// live on while someone shares them. The paths go too, since a new object could reuse an old
// root's address.
void forget_caches() {
  Caches& c = caches();
  c.templates.clear();
  c.paths.clear();
  c.assets.clear();
  forget_documents();
  forget_index_and_tags();
}

}  // namespace content::detail

namespace resources {

bool exists(std::string_view path) {
  return content::detail::check_relative_path(path).empty() &&
         content::detail::content_file_exists("resources/" + std::string(path) + ".json");
}

SceneObject* load(std::string_view path) {
  std::vector<content::Problem> problems;
  SceneObject* root = content::detail::load_template(path, problems);
  for (const content::Problem& p : problems) log_error(p.line());
  return root;
}

std::shared_ptr<Asset> load_asset(std::string_view kind, std::string_view path) {
  std::string error;
  auto asset = content::detail::load_asset_checked(kind, std::string(path), error);
  if (!asset) log_error(error);
  return asset;
}

std::string path_of(const SceneObject& template_root) {
  auto& paths = content::detail::caches().paths;
  auto it = paths.find(&template_root);
  return it == paths.end() ? std::string() : it->second;
}

void clear() { content::detail::forget_caches(); }

}  // namespace resources
}  // namespace tb
