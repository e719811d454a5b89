// Parsed scene documents kept across loads. A reload reads the file again (cheap) but parses it
// only when its bytes differ from the ones parsed last time, so an edited file is always seen.
// The objects a scene document built are kept with it once it is loaded again: later reloads copy
// them, cheaper than reading the document's every object, component and field again.
#include <map>

#include "platform/content/internal.h"
#include "platform/scene/scene_graph.h"

namespace tb::content::detail {
namespace {

struct Document {
  std::string bytes;
  std::shared_ptr<const nlohmann::json> doc;
  int builds = 0;         // of a scene from doc
  bool copyable = true;   // false once a build held a component that cannot be copied
  bool built = false;     // roots holds the scene doc built
  std::vector<std::unique_ptr<SceneObject>> roots;
};

std::map<std::string, Document, std::less<>>& documents() {
  static std::map<std::string, Document, std::less<>> d;
  return d;
}

}  // namespace

std::shared_ptr<const nlohmann::json> load_document(const std::string& file, std::vector<Problem>& problems,
                                                    std::string* text) {
  std::string read;
  if (!text) {
    std::string error;
    auto bytes = read_content_file(file, error);
    if (!bytes) {
      problems.push_back({file, "", error});
      return nullptr;
    }
    read = std::move(*bytes);
    text = &read;
  }
  auto& kept = documents();
  if (auto it = kept.find(file); it != kept.end() && it->second.bytes == *text) return it->second.doc;
  auto doc = parse(*text, file, problems);
  if (!doc) {
    kept.erase(file);
    return nullptr;
  }
  Document& d = kept[file];
  d.bytes = std::move(*text);
  d.doc = std::make_shared<const nlohmann::json>(std::move(*doc));
  d.builds = 0;
  d.copyable = true;
  d.built = false;
  d.roots.clear();
  return d.doc;
}

std::unique_ptr<Scene> load_scene_file(const std::string& file, const std::string& name, int build_index,
                                       std::vector<Problem>& problems, std::string* text) {
  auto doc = load_document(file, problems, text);
  if (!doc) return nullptr;
  auto it = documents().find(file);
  Document* d = it != documents().end() && it->second.doc == doc ? &it->second : nullptr;
  if (d && d->built) {
    auto scene = std::make_unique<Scene>(name, build_index);
    for (auto& root : copy_roots(d->roots)) scene->adopt(std::move(root));
    return scene;
  }
  auto scene = load_scene_json(*doc, file, name, build_index, problems, nullptr);
  // Kept from the second build on: a file loaded once (the boot scene, a one-level run) costs no copy.
  if (scene && d && d->copyable && ++d->builds >= 2) {
    d->roots = copy_roots(scene->roots(), &d->copyable);
    d->built = d->copyable;
    if (!d->built) d->roots.clear();
  }
  return scene;
}

void forget_documents() { documents().clear(); }

}  // namespace tb::content::detail
