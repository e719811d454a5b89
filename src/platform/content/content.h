#pragma once
// Content: scenes and templates as JSON under the content root, the resource cache, copies of
// object trees (instantiate), the scene manager with background loading, and the validator.
//
// Notes:
// - Root: content::set_root(dir); by default the one find_root picks without an option. Every file
//   the game reads (scenes, templates, assets, shaders, textures, clips, the font) is under it.
//   Layout: scenes/index.json ({"scenes": [names in build order]}; the first is the start scene),
//   scenes/<Name>.json ({"objects": [object ...]}), resources/<path>.json (one object, the
//   template root), tags.json ({"tags": [...]}), and the folders of the asset kinds.
// - Object: {"name", "tag", "layer" 0..31, "active", "transform": {"position", "euler", "scale"},
//   "components": [{"type", "enabled", "fields": {name: value}}], "children": [object ...]}.
//   An object with "template": "<resource path>" is a copy of that template; its own name, tag,
//   layer, active and transform replace the copy's, "overrides": [{"object": "Child/Path",
//   "type": "Comp", "index": n, "fields": {...}}] set fields inside the copy, and its components
//   and children are added to it.
// - References in field values: null; "Root/Child" or {"object": "Root/Child"} for an object of
//   the same file (scene paths start at a root's name, template paths at the template root's
//   name); {"template": "<resource path>"} for a template root; a component reference names its
//   object the same way, plus "type" to pick among several. Assets are "<resource path>" strings
//   resolved through the asset kind registry.
// - Bad input is refused as a whole file; each problem is reported as `file: /pointer: message`
//   where file is relative to the root. Nothing outside the root is ever opened.
// - Templates stay cached (and ObjectRefs to them valid) until set_root or resources::clear.
// - Creation steps of copies run inside instantiate, by execution priority, then parent before
//   children in child order; an object destroyed before its turn gets no creation call.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/math.h"
#include "platform/scene/field.h"
#include "platform/scene/scene.h"

namespace tb {

namespace content {

// One problem found in a content file.
struct Problem {
  std::string file;     // relative to the root, e.g. "scenes/GamePlay.json"
  std::string pointer;  // JSON pointer inside the file ("" for the whole document)
  std::string message;
  std::string line() const;  // "file: /pointer: message"
};

void set_root(const std::string& dir);  // also forgets every cached template, asset and index
const std::string& root();              // the content root in use

// Where the content root may be, in order of precedence.
struct RootSearch {
  std::string option;      // --content; taken as it is
  std::string env;         // $THROWBACK_CONTENT; taken as it is
  std::string executable;  // the running program: <its dir>/content, then the installed data folder
  std::string source;      // the source tree's content/, last
};
// The first root given, else the first candidate folder that holds scenes/index.json; "" when
// none does (tried, when given, receives the folders looked at).
std::string find_root(const RootSearch& search, std::vector<std::string>* tried = nullptr);
std::string executable_path();          // of this process, "" when unknown

// Loading without the caches (tests, tools, the fuzzer). Null and problems on refusal.
std::unique_ptr<SceneObject> load_template_text(std::string_view text, const std::string& file,
                                                std::vector<Problem>& problems);
std::unique_ptr<Scene> load_scene_text(std::string_view text, const std::string& file,
                                       const std::string& name, int build_index,
                                       std::vector<Problem>& problems);

// Writing a tree back in the same format (references inside the tree by path, templates by
// resource path, assets by resource path; anything else as null).
nlohmann::json write_template(const SceneObject& root);
nlohmann::json write_scene(const Scene& scene);

// Validator and debug tools. validate loads without running any hook, then restores the root
// (so every cache is forgotten); the run_ and dump_ forms print to stdout and return an exit code.
std::vector<Problem> validate(const std::string& dir, int* files = nullptr, int* objects = nullptr);
int run_validate(const std::string& dir);     // problem lines, or "content ok: F files, O objects"
int report_validation(const std::vector<Problem>& problems, int files, int objects);  // the same lines
int dump_scene(const std::string& name);      // object tree with components and fields

int fuzz_one_input(const unsigned char* data, std::size_t size);  // loader entry for the fuzzer

}  // namespace content

namespace resources {
SceneObject* load(std::string_view path);  // template root from resources/<path>.json, or null (logged)
bool exists(std::string_view path);        // resources/<path>.json is there (not whether it loads)
std::shared_ptr<Asset> load_asset(std::string_view kind, std::string_view path);  // null when refused
std::string path_of(const SceneObject& template_root);  // resource path of a cached template, or ""
void clear();                                           // forget every cached template and asset
}  // namespace resources

// Deep copy of a template or a live object as it stands, appended as the last child of parent
// (or a root of the active scene). References into the source tree point into the copy.
SceneObject& instantiate(const SceneObject& source, Transform* parent = nullptr);
SceneObject& instantiate(const SceneObject& source, Vec3 position, Quat rotation, Transform* parent = nullptr);
// The copy alone, outside any scene, no hooks run (for holders of run-time templates).
std::unique_ptr<SceneObject> clone_object_tree(const SceneObject& source);

namespace scenes {

// A background load. Valid as long as someone holds it; abandoned by engine().reset().
class LoadOperation {
 public:
  float progress() const { return progress_; }     // 0..0.9 while preparing, 1 once swapped in
  bool is_done() const { return done_; }            // the new scene is the active one
  bool failed() const { return failed_; }           // the file was refused; nothing will change
  bool allow_activation = true;                     // false holds the ready scene at 0.9

 private:
  friend struct LoadDriver;
  std::string name_;
  int build_index_ = -1;
  int stage_ = 0;
  std::string text_;
  std::unique_ptr<Scene> scene_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool swap_queued_ = false;
};

int count();                                  // scenes in the index
std::string name_of(int build_index);         // "" when out of range
int build_index_of(std::string_view name);    // -1 when not in the index
std::string start_scene();                    // the first of the index
bool load(std::string_view name);             // now outside a frame, else at the end of the frame
bool load(int build_index);
bool reload();                                // the active scene again; every object replaced
std::shared_ptr<LoadOperation> load_async(std::string_view name);  // prepared over the next frames

}  // namespace scenes
}  // namespace tb
