// Scenes by name and build number, loads, reloads and background loads.
#include <algorithm>

#include "platform/content/internal.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"

namespace tb::scenes {

namespace {

// Turns a scene name into its position in the index, builds the scene from its file and hands it
// to the engine to open. load() does this in one call, while load_async() returns a handle that
// LoadDriver carries through the same work over several frames. The handle is shared by the caller
// and the driver's list, so a load goes on even if the caller drops it. Problems are logged where
// they arise, and callers see only false, or a handle marked failed.
std::unique_ptr<Scene> build_scene(const std::string& name, int build_index, std::string* text) {
  const std::string file = "scenes/" + name + ".json";
  std::vector<content::Problem> problems;
  auto scene = content::detail::load_scene_file(file, name, build_index, problems, text);
  for (const content::Problem& p : problems) log_error(p.line());
  return scene;
}

// Sets build_index in both cases, to -1 for an unknown name; load_async() relies on that rather
// than on the result.
bool known(std::string_view name, int& build_index) {
  build_index = build_index_of(name);
  if (build_index < 0) log_error("scene \"" + std::string(name) + "\" is not in scenes/index.json");
  return build_index >= 0;
}

}  // namespace

// Advances background loads one stage per frame, in the subsystem's advance phase.
struct LoadDriver final : Subsystem {
  std::vector<std::shared_ptr<LoadOperation>> ops;
  bool registered = false;

  void advance(float, float) override {
    for (std::size_t i = 0; i < ops.size(); ++i) {
      // The index and this copy keep the step valid if ops grows or is cleared while it runs.
      std::shared_ptr<LoadOperation> op = ops[i];
      step(*op);
    }
    // done_ is set at the end of a frame, so a finished load leaves the list on the next advance.
    std::erase_if(ops, [](const auto& op) { return op->done_ || op->failed_; });
  }

  // With activation allowed, the first frame reads the file (progress 0.3), the second builds the
  // scene (0.9) and queues the swap, and the end of that frame opens it (1.0). With activation
  // withheld, the load waits at 0.9 in stage 2.
  void step(LoadOperation& op) {
    switch (op.stage_) {
      case 0: {  // read the file
        std::string error;
        auto bytes = content::detail::read_content_file("scenes/" + op.name_ + ".json", error);
        if (!bytes) {
          log_error("scenes/" + op.name_ + ".json: /: " + error);
          op.failed_ = true;
          return;
        }
        op.text_ = std::move(*bytes);
        op.progress_ = 0.3f;
        op.stage_ = 1;
        return;
      }
      case 1:  // build the objects; no hook runs until the swap
        op.scene_ = build_scene(op.name_, op.build_index_, &op.text_);
        op.text_.clear();
        if (!op.scene_) {
          op.failed_ = true;
          return;
        }
        op.progress_ = 0.9f;
        op.stage_ = 2;
        [[fallthrough]];
      case 2:  // ready: wait for activation, then swap at the end of this frame
        if (!op.allow_activation || op.swap_queued_) return;
        op.swap_queued_ = true;
        {
          // The callback holds no ownership: if reset() empties ops and no caller keeps the
          // handle, lock() fails and the scene is not opened.
          std::weak_ptr<LoadOperation> weak = find(op);
          engine().at_end_of_frame([weak] {
            auto held = weak.lock();
            if (!held || !held->scene_) return;
            engine().open_scene(std::move(held->scene_));
            held->progress_ = 1.0f;
            held->done_ = true;
          });
        }
        op.stage_ = 3;
        return;
      default:
        return;
    }
  }

  std::shared_ptr<LoadOperation> find(LoadOperation& op) {
    for (auto& p : ops)
      if (p.get() == &op) return p;
    return nullptr;
  }

  void reset() override { ops.clear(); }

  static std::shared_ptr<LoadOperation> make(std::string_view name, int build_index) {
    auto op = std::make_shared<LoadOperation>();
    op->name_ = std::string(name);
    op->build_index_ = build_index;
    op->failed_ = build_index < 0;
    return op;
  }
};

namespace {
// Joins the engine on the first background load and only once. The driver is static, so the
// pointer given to the engine stays valid between frames.
LoadDriver& driver() {
  static LoadDriver d;
  if (!d.registered) {
    engine().add_subsystem(&d);
    d.registered = true;
  }
  return d;
}
}  // namespace

int count() { return int(content::detail::scene_index().size()); }

std::string name_of(int build_index) {
  const auto& index = content::detail::scene_index();
  // The sign is checked before the cast, which would turn -1 into a huge index. With three scenes,
  // 0 to 2 give names, and -1 or 3 an empty string.
  return build_index >= 0 && std::size_t(build_index) < index.size() ? index[std::size_t(build_index)] : std::string();
}

// The build number is the position in the index: in a, b, c the name b gives 1. A name listed
// twice gives its first position.
int build_index_of(std::string_view name) {
  const auto& index = content::detail::scene_index();
  auto it = std::find(index.begin(), index.end(), name);
  return it == index.end() ? -1 : int(it - index.begin());
}

std::string start_scene() { return name_of(0); }

bool load(std::string_view name) {
  int build_index;
  if (!known(name, build_index)) return false;
  // The new scene is built in full before the engine hears of it, so a failed load leaves the open
  // scene in place.
  auto scene = build_scene(std::string(name), build_index, nullptr);
  if (!scene) return false;
  engine().open_scene(std::move(scene));  // deferred to the end of the frame inside one
  return true;
}

bool load(int build_index) {
  const std::string name = name_of(build_index);
  if (name.empty()) {
    log_error(std::string("no scene with build number ") + std::to_string(build_index));
    return false;
  }
  return load(name);
}

bool reload() {
  Scene* current = engine().scene();
  if (!current) {
    log_error("reload with no open scene");
    return false;
  }
  return load(current->name());
}

std::shared_ptr<LoadOperation> load_async(std::string_view name) {
  int build_index;
  known(name, build_index);
  auto op = LoadDriver::make(name, build_index);
  // An unknown name still returns a handle, already failed, and it never enters the driver's list.
  if (!op->failed()) driver().ops.push_back(op);
  return op;
}

}  // namespace tb::scenes
