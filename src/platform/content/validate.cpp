// The content validator, the scene dump and the fuzzer's entry.
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "platform/content/internal.h"
#include "platform/scene/transform.h"

namespace tb::content {

namespace {

namespace fs = std::filesystem;

// Climbs from the object to the nearest ancestor with a recorded place in the file, so an object
// without an entry is reported at its closest known parent. With none on the way up, the result is
// empty.
std::string pointer_of(const SceneObject* o, const detail::ObjectPointers& pointers) {
  for (; o; o = o->parent())
    if (auto it = pointers.find(o); it != pointers.end()) return it->second;
  return "";
}

// Remembers the first active object seen for each singleton type and reports later ones against
// it. If A, B and C all carry the same type, two problems come out, both naming A. Disabled
// components count too, since only the object's active flag is tested.
void check_singletons(const Scene& scene, const std::string& file, const detail::ObjectPointers& pointers,
                      std::vector<Problem>& out) {
  std::map<std::string, const SceneObject*> first;
  auto walk = [&](auto&& self, const SceneObject& o) -> void {
    // Returning here skips the children as well: an inactive parent takes its whole branch out of
    // the check.
    if (!o.active_self()) return;
    for (const auto& c : o.components()) {
      if (!c->type().singleton) continue;
      auto [it, fresh] = first.emplace(c->type_name(), &o);
      // Two components of one type on the same object are not reported, because the rule concerns
      // separate objects.
      if (!fresh && it->second != &o)
        out.push_back({file, pointer_of(&o, pointers),
                       "a second active object with singleton " + c->type_name() + " (the first is '" +
                           it->second->path() + "')"});
    }
    for (const auto& child : o.children()) self(self, *child);
  };
  for (const auto& r : scene.roots()) walk(walk, *r);
}

// Adds what it finds to the caller's list instead of logging it, so validate() can merge repeats
// and dump_scene() can print them. Null means there is no tree to look at; the reasons are in
// problems.
std::unique_ptr<Scene> load_scene_file(const std::string& name, int build_index, std::vector<Problem>& problems,
                                       detail::ObjectPointers* pointers) {
  const std::string file = "scenes/" + name + ".json";
  std::string error;
  auto text = detail::read_content_file(file, error);
  if (!text) {
    problems.push_back({file, "", error});
    return nullptr;
  }
  auto doc = detail::parse(*text, file, problems);
  return doc ? detail::load_scene_json(*doc, file, name, build_index, problems, pointers) : nullptr;
}

void print_tree(const SceneObject& o, const Scene& scene, int depth) {
  const std::string pad(std::size_t(depth) * 2, ' ');
  const Transform& t = o.transform();
  const Vec3 p = t.local_position(), e = t.local_euler_angles(), s = t.local_scale();
  std::printf("%s%s [tag %s, layer %d%s]\n", pad.c_str(), o.name().c_str(), o.tag().c_str(), o.layer(),
              o.active_self() ? "" : ", inactive");
  std::printf("%s  position (%g, %g, %g) euler (%g, %g, %g) scale (%g, %g, %g)\n", pad.c_str(), p.x, p.y, p.z,
              e.x, e.y, e.z, s.x, s.y, s.z);
  for (const auto& c : o.components()) {
    // The transform is itself in the component list and was printed above, so it is recognised by
    // address and left out.
    if (c.get() == static_cast<const Component*>(&t)) continue;
    // Passing the scene lets references to objects inside it print as their paths; with neither a
    // root nor a scene they could not be recognised as inside.
    const std::string fields = detail::write_fields(*c, nullptr, &scene).dump();
    std::printf("%s  + %s%s %s\n", pad.c_str(), c->type_name().c_str(), c->enabled() ? "" : " (disabled)",
                fields.c_str());
  }
  for (const auto& child : o.children()) print_tree(*child, scene, depth + 1);
}

// On only while validate() runs; detail::validating() lets the rest of the content code ask.
bool g_validating = false;

}  // namespace

bool detail::validating() { return g_validating; }

// Points the content root at dir for the length of the run and puts the old one back at the end.
// The root has to change first, because the tag, index, scene and template reads below do not take
// dir. Either output pointer may be null.
std::vector<Problem> validate(const std::string& dir, int* files_out, int* objects_out) {
  const std::string previous = root();
  set_root(dir);
  g_validating = true;
  std::vector<Problem> problems;
  int files = 0;
  std::size_t objects = 0;

  // The tag file is optional and counts only when present, while the index counts in any case.
  // Tags, index, two scenes and three templates make 1 + 1 + 2 + 3 = 7 files.
  if (detail::content_file_exists("tags.json")) {
    ++files;
    detail::known_tags(&problems);
  }
  const auto& index = detail::scene_index(&problems);
  ++files;
  for (std::size_t i = 0; i < index.size(); ++i) {
    // Counted before loading, so a scene that fails to load still adds to the files but not to the
    // objects.
    ++files;
    // A fresh map for each scene: its keys are object addresses, and a later scene may reuse those
    // of one already freed.
    detail::ObjectPointers pointers;
    const std::string name = index[i];
    auto scene = load_scene_file(name, int(i), problems, &pointers);
    if (!scene) continue;
    objects += scene->object_count();
    check_singletons(*scene, "scenes/" + name + ".json", pointers, problems);
  }

  // The error-code overloads report failure without throwing, so a project with no resources
  // directory just skips this part.
  std::error_code ec;
  const fs::path base = fs::path(dir) / "resources";
  if (fs::is_directory(base, ec)) {
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      // Entries nested deeper than this are skipped, and recursion is switched off so that the
      // walk does not go below them.
      if (it.depth() > 32) {
        it.disable_recursion_pending();
        continue;
      }
      const fs::path& p = it->path();
      if (p.extension() != ".json" || it->is_directory(ec)) continue;
      std::string rel = fs::relative(p, base, ec).generic_string();
      if (ec) continue;
      // Templates are named without their extension: "ui/card.json" loses its last five characters
      // and becomes "ui/card".
      paths.push_back(rel.substr(0, rel.size() - 5));
    }
    // Directory order is unspecified, so sorting keeps the report the same from run to run and
    // between machines.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
      ++files;
      // The check answers with a reason, and an empty string means the path is acceptable. A
      // refused path is reported and never loaded.
      if (std::string why = detail::check_relative_path(path); !why.empty()) {
        problems.push_back({"resources/" + path + ".json", "", why});
        continue;
      }
      if (SceneObject* t = detail::load_template(path, problems)) objects += detail::count_objects(*t);
    }
  }

  // Nested loads may report one problem twice (a scene and a resource walk share templates).
  std::set<std::string> seen;
  // Keeps the first report of each printed line, in the order found. The line is built and stored
  // in the set before the problem is moved out.
  std::vector<Problem> unique;
  for (Problem& p : problems)
    if (seen.insert(p.line()).second) unique.push_back(std::move(p));
  g_validating = false;
  set_root(previous);
  if (files_out) *files_out = files;
  if (objects_out) *objects_out = int(objects);
  return unique;
}

// The result serves as a process exit code: 0 with no problems, otherwise 1. The summary is
// printed only in the first case.
int report_validation(const std::vector<Problem>& problems, int files, int objects) {
  for (const Problem& p : problems) std::printf("%s\n", p.line().c_str());
  if (problems.empty()) std::printf("content ok: %d files, %d objects\n", files, objects);
  std::fflush(stdout);
  return problems.empty() ? 0 : 1;
}

int run_validate(const std::string& dir) {
  int files = 0, objects = 0;
  const auto problems = validate(dir, &files, &objects);
  return report_validation(problems, files, objects);
}

// Problems alone do not make this fail: if a tree could still be built it is printed after them
// and the result is 0. It returns 1 only for a name missing from the index or a scene that gives
// no tree.
int dump_scene(const std::string& name) {
  const int build_index = scenes::build_index_of(name);
  std::vector<Problem> problems;
  if (build_index < 0) {
    std::printf("scene \"%s\" is not in scenes/index.json\n", name.c_str());
    return 1;
  }
  auto scene = load_scene_file(name, build_index, problems, nullptr);
  for (const Problem& p : problems) std::printf("%s\n", p.line().c_str());
  if (!scene) return 1;
  std::printf("scene %s (build %d), %zu objects\n", name.c_str(), build_index, scene->object_count());
  for (const auto& r : scene->roots()) print_tree(*r, *scene, 1);
  std::fflush(stdout);
  return 0;
}

// Tries the same bytes first as a template and then as a scene, and writes back whatever loads, so
// reader and writer are both exercised. The written JSON is thrown away; what counts is getting
// through without a crash or an uncaught exception.
int fuzz_one_input(const unsigned char* data, std::size_t size) {
  resources::clear();  // each input starts from empty caches, so memory stays flat
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Problem> problems;
  auto tree = load_template_text(text, "fuzz.json", problems);
  if (tree) (void)write_template(*tree);
  // The build number is -1 because this scene has no place in the index.
  auto scene = load_scene_text(text, "fuzz.json", "Fuzz", -1, problems);
  if (scene) (void)write_scene(*scene);
  // Every reported pointer must be well formed (it is shown to people and tools).
  for (const Problem& p : problems)
    if (!p.pointer.empty()) (void)nlohmann::json::json_pointer(p.pointer);
  return 0;
}

}  // namespace tb::content
