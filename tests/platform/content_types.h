#pragma once
// Component types the content tests load from their fixtures.
#include <string>
#include <vector>

#include "platform/content/content.h"

namespace content_test {

enum class Mood { Calm, Angry, Sleepy };

struct ProbeAsset : tb::Asset {
  static constexpr const char* asset_kind = "probe";
  std::string text;
};
struct SoftAsset : tb::Asset {
  static constexpr const char* asset_kind = "softprobe";
  bool placeholder = false;
};

struct Probe : tb::Component {
  bool b = false;
  int i = 0;
  float f = 0;
  double d = 0;
  std::string s;
  tb::Vec2 v2{0};
  tb::Vec3 v3{0};
  tb::Vec4 v4{0};
  tb::Quat q{1, 0, 0, 0};
  Mood mood = Mood::Calm;
  tb::ObjectRef obj;
  tb::Ref<Probe> other;
  tb::Ref<tb::Transform> xf;
  std::shared_ptr<ProbeAsset> asset;
  std::shared_ptr<SoftAsset> soft;
  std::vector<int> ints;
  std::vector<tb::ObjectRef> objs;
  std::vector<tb::Ref<Probe>> probes;
};

struct Needy : tb::Component {
  tb::ObjectRef target;
};

struct Solo : tb::Component {};

// Creation steps append "<Type>@<object>" here.
std::vector<std::string>& creations();

struct Recorder : tb::Component {
  void on_create() override;
};
struct Early : tb::Component {
  void on_create() override;
};
// On creation destroys `victim` at once and instantiates `spawn` under its own object.
struct Killer : tb::Component {
  tb::ObjectRef victim;
  tb::ObjectRef spawn;
  void on_create() override;
};
// Start steps append the label here.
struct Starter : tb::Component {
  std::string label;
  void on_start() override;
};
std::vector<std::string>& starts();
// Counts update hooks per scene name.
struct Counter : tb::Component {
  void on_update() override;
};
std::vector<std::string>& updates();

// Once armed, its next update reloads the scene and notes whether it was still in place after.
struct Reloader : tb::Component {
  static inline bool armed = false;
  static inline bool scene_kept = false;
  void on_update() override;
};

}  // namespace content_test
