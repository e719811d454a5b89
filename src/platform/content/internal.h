#pragma once
// Shared by the content implementation files; not part of the module's interface.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/content.h"

namespace tb::content::detail {

constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr int kMaxJsonDepth = 128;  // about 60 levels of objects in one file
constexpr int kMaxTemplateDepth = 16;     // templates nested inside templates
constexpr std::size_t kMaxObjects = 200000;  // per loaded file, copies of templates included

// Checks a resource path: relative, no "..", NUL or backslash. Empty string when fine.
std::string check_relative_path(std::string_view path);
// Reads <root>/<relative> when it resolves inside the root; nullopt and error otherwise
// (missing is set when nothing is there at all, as opposed to a refused or unreadable file).
std::optional<std::string> read_content_file(const std::string& relative, std::string& error,
                                             bool* missing = nullptr);
bool content_file_exists(const std::string& relative);
// True while validate() runs: the loader then also runs the validator-only checks.
bool validating();

// Parses with the depth limit; on failure adds one problem for the whole document.
std::optional<nlohmann::json> parse(std::string_view text, const std::string& file,
                                    std::vector<Problem>& problems);

// The parsed document of a content file, kept until the root changes: a later load of the same
// bytes shares it, changed bytes are parsed again. text, when given, holds the file's bytes already
// read (and is taken). Null, with problems, when the file cannot be read or parsed.
std::shared_ptr<const nlohmann::json> load_document(const std::string& file, std::vector<Problem>& problems,
                                                    std::string* text = nullptr);
void forget_documents();

// A scene file built through the kept document. The second load of a document keeps a copy of
// the objects it built (outside any scene, no hook run); later loads of the same document copy
// those, in the same creation order. Null, with problems, when refused.
std::unique_ptr<Scene> load_scene_file(const std::string& file, const std::string& name, int build_index,
                                       std::vector<Problem>& problems, std::string* text = nullptr);
// Copies of roots as one tree: references between them point into the copies, which are numbered
// in their sources' creation order. complete is false when a component could not be copied.
std::vector<std::unique_ptr<SceneObject>> copy_roots(const std::vector<std::unique_ptr<SceneObject>>& roots,
                                                     bool* complete = nullptr);

// Known tags (tags.json); empty when the file is absent, and then every tag is accepted.
// A table that cannot be read is a problem in `problems` when given, else an error line.
const std::vector<std::string>& known_tags(std::vector<Problem>* problems = nullptr);

// A template load; problems of the template's own file go to problems.
SceneObject* load_template(std::string_view path, std::vector<Problem>& problems);
bool template_loading(std::string_view path);  // on the chain of templates being loaded now
int template_depth();                          // length of that chain
std::size_t template_object_count(const SceneObject& root);  // cached for cached templates
std::size_t count_objects(const SceneObject& root);
// An asset by kind and resource path, cached; null with a plain message when refused.
std::shared_ptr<Asset> load_asset_checked(std::string_view kind, const std::string& path, std::string& error);
void forget_index_and_tags();

// Where each object defined by a file came from, for the validator's own checks.
using ObjectPointers = std::unordered_map<const SceneObject*, std::string>;
std::unique_ptr<Scene> load_scene_json(const nlohmann::json& doc, const std::string& file,
                                       const std::string& name, int build_index,
                                       std::vector<Problem>& problems, ObjectPointers* pointers);
std::unique_ptr<SceneObject> load_template_json(const nlohmann::json& doc, const std::string& file,
                                                std::vector<Problem>& problems, ObjectPointers* pointers);

// Index of scenes, cached until set_root.
const std::vector<std::string>& scene_index(std::vector<Problem>* problems = nullptr);

void forget_caches();  // templates, assets, documents, index and tags

// JSON writing of one component's declared fields (dump and write_template).
nlohmann::json write_fields(const Component& c, const SceneObject* tree_root, const Scene* scene);

}  // namespace tb::content::detail
