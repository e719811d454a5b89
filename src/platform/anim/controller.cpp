/*
 * Builds an AnimatorController from a JSON document, replacing the names that states, transitions
 * and conditions refer to with indices. A Builder reads parameters first, then layers, and loads a
 * clip when the first state names it, so inline clips that no state uses are not read. Clips come
 * from the document itself or from a ClipSource, which reads the content root or, for load_file(),
 * a folder beside the file. A bad value throws out of the whole walk, and parse() turns that into
 * an error text and a null result. The asset kind registered here goes through the same parse().
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/anim/anim.h"
#include "platform/anim/anim_internal.h"
#include "platform/scene/asset_registry.h"

namespace tb {
namespace {

using nlohmann::json;

// Parse failures unwind to parse() with the JSON pointer of the offending value.
struct ParseError {
  // For a clip that came from a ClipSource, where starts with "clip <name>:" instead of a pointer
  // into the controller document. An empty where means the document root.
  std::string where, what;
};

// Being noreturn lets value-returning code such as state_index end in a call to it.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw ParseError{where, what}; }

// The result refers into obj, so it lives only as long as that document. A value that isn't an
// object is reported as missing the key, at the container's own location.
const json& member(const json& obj, const char* key, const std::string& where) {
  if (!obj.is_object() || !obj.contains(key)) fail(where, std::string("missing \"") + key + "\"");
  return obj.at(key);
}

// The range is checked on the double, before narrowing, so the returned float is always finite and
// at most 1e9 in magnitude.
float number(const json& v, const std::string& where) {
  if (!v.is_number()) fail(where, "expected a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::abs(d) > 1e9) fail(where, "number out of range");
  return float(d);
}

// Only an absent key gives the fallback; a key that is present but null or of another type is an
// error.
float number_or(const json& obj, const char* key, float fallback, const std::string& where) {
  return obj.contains(key) ? number(obj.at(key), where + "/" + key) : fallback;
}

bool bool_or(const json& obj, const char* key, bool fallback, const std::string& where) {
  if (!obj.contains(key)) return fallback;
  if (!obj.at(key).is_boolean()) fail(where + "/" + key, "expected true or false");
  return obj.at(key).get<bool>();
}

std::string text(const json& v, const std::string& where) {
  if (!v.is_string() || v.get<std::string>().empty()) fail(where, "expected a non-empty string");
  return v.get<std::string>();
}

class Builder {
 public:
  Builder(AnimatorController& c, const AnimatorController::ClipSource& source) : c_(c), source_(source) {}

  void build(const json& doc) {
    if (!doc.is_object()) fail("", "expected an object");
    // Parameters must be read before the layers, because read_conditions() looks their names up in
    // c_.
    if (doc.contains("parameters")) read_parameters(doc.at("parameters"));
    if (doc.contains("clips")) {
      const json& clips = doc.at("clips");
      if (!clips.is_object()) fail("/clips", "expected an object of clips by name");
      // Points into doc, which has to outlive the build. The clips themselves are checked only
      // once clip_index() asks for them.
      inline_clips_ = &clips;
    }
    const json& layers = member(doc, "layers", "");
    if (!layers.is_array() || layers.empty()) fail("/layers", "expected at least one layer");
    for (std::size_t i = 0; i < layers.size(); ++i) read_layer(layers[i], "/layers/" + std::to_string(i));
    // Runs after all layers, when every referenced clip is loaded. A clip shared by several states
    // is in c_.clips once, so its events count once.
    for (const AnimClip& clip : c_.clips) c_.event_count += int(clip.events.size());
  }

 private:
  void read_parameters(const json& list) {
    if (!list.is_array()) fail("/parameters", "expected an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = "/parameters/" + std::to_string(i);
      AnimParameter p;
      p.name = text(member(list[i], "name", where), where + "/name");
      const std::string kind = text(member(list[i], "type", where), where + "/type");
      if (kind != "bool" && kind != "trigger") fail(where + "/type", "expected \"bool\" or \"trigger\"");
      p.trigger = kind == "trigger";
      // A trigger always starts unset: the && stops before "default" is even looked at.
      p.default_value = !p.trigger && bool_or(list[i], "default", false, where);
      if (c_.find_parameter(p.name) >= 0) fail(where + "/name", "duplicate parameter \"" + p.name + "\"");
      c_.parameters.push_back(std::move(p));
    }
  }

  void read_layer(const json& l, const std::string& where) {
    AnimLayer layer;
    layer.name = text(member(l, "name", where), where + "/name");
    // Out-of-range weights are clamped, not rejected: 1.5 becomes 1 and -0.2 becomes 0.
    layer.weight = std::clamp(number_or(l, "weight", 1, where), 0.0f, 1.0f);
    const json& states = member(l, "states", where);
    if (!states.is_array() || states.empty()) fail(where + "/states", "expected at least one state");
    for (std::size_t i = 0; i < states.size(); ++i) {
      const std::string sw = where + "/states/" + std::to_string(i);
      AnimState s;
      s.name = text(member(states[i], "name", sw), sw + "/name");
      // Transitions find states by name and state_index takes the first match, so a second state
      // of the same name could never be reached.
      for (const AnimState& other : layer.states)
        if (other.name == s.name) fail(sw + "/name", "duplicate state \"" + s.name + "\"");
      // A state may go without a clip; s.clip then keeps its initial value.
      if (states[i].contains("clip")) s.clip = clip_index(text(states[i].at("clip"), sw + "/clip"), sw + "/clip");
      s.speed = number_or(states[i], "speed", 1, sw);
      s.loop = bool_or(states[i], "loop", false, sw);
      layer.states.push_back(std::move(s));
    }
    // Defined after the loop above so that a transition or the default can name any state of the
    // layer, whatever the order in the document.
    auto state_index = [&](const json& v, const std::string& w) {
      const std::string name = text(v, w);
      for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return int(i);
      fail(w, "unknown state \"" + name + "\"");
    };
    // Without "default" the layer starts in its first state, which exists because an empty list
    // was refused above.
    layer.default_state = l.contains("default") ? state_index(l.at("default"), where + "/default") : 0;
    if (l.contains("transitions")) {
      const json& list = l.at("transitions");
      if (!list.is_array()) fail(where + "/transitions", "expected an array");
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string tw = where + "/transitions/" + std::to_string(i);
        const json& t = list[i];
        AnimTransition tr;
        const json& from = member(t, "from", tw);
        // The word "any" is tested before state names and gives -1, which the grouping below takes
        // as leaving from every state.
        tr.from = from == "any" ? -1 : state_index(from, tw + "/from");
        tr.to = state_index(member(t, "to", tw), tw + "/to");
        if (t.contains("when")) read_conditions(t.at("when"), tw + "/when", tr);
        if (t.contains("exit_time")) {
          tr.has_exit_time = true;
          tr.exit_time = number(t.at("exit_time"), tw + "/exit_time");
          if (tr.exit_time < 0) fail(tw + "/exit_time", "must not be negative");
        }
        // A negative duration becomes 0, while a negative exit time is an error.
        tr.duration = std::max(0.0f, number_or(t, "duration", 0, tw));
        tr.to_self = bool_or(t, "to_self", false, tw);
        // Without conditions or an exit time it would fire every frame.
        if (tr.conditions.empty() && !tr.has_exit_time) fail(tw, "needs conditions (\"when\") or an exit time");
        layer.transitions.push_back(std::move(tr));
      }
    }
    // Groups transition indices by source state, keeping document order in each list. With
    // transitions any→1, 0→1 and 0→2, from_any holds {0} and from_state[0] holds {1, 2}. Every
    // state gets a list, possibly empty, so a state index can be used directly.
    layer.from_state.resize(layer.states.size());
    for (std::size_t i = 0; i < layer.transitions.size(); ++i) {
      const int from = layer.transitions[i].from;
      (from < 0 ? layer.from_any : layer.from_state[std::size_t(from)]).push_back(int(i));
    }
    if (c_.find_layer(layer.name) >= 0) fail(where + "/name", "duplicate layer \"" + layer.name + "\"");
    c_.layers.push_back(std::move(layer));
  }

  // Appends to tr. An empty list adds nothing, and read_layer() then insists on an exit time.
  void read_conditions(const json& list, const std::string& where, AnimTransition& tr) {
    if (!list.is_array()) fail(where, "expected an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string cw = where + "/" + std::to_string(i);
      AnimCondition cond;
      const std::string name = text(member(list[i], "param", cw), cw + "/param");
      cond.parameter = c_.find_parameter(name);
      if (cond.parameter < 0) fail(cw + "/param", "unknown parameter \"" + name + "\"");
      // Leaving out "is" tests for true, the only value a trigger accepts.
      cond.expected = bool_or(list[i], "is", true, cw);
      if (c_.parameters[std::size_t(cond.parameter)].trigger && !cond.expected)
        fail(cw + "/is", "a trigger can only be tested for being set");
      tr.conditions.push_back(cond);
    }
  }

  // Looks among the clips already read, then the inline ones, then the source, so an inline clip
  // wins over an external one of the same name and two states naming "walk" share one AnimClip.
  int clip_index(const std::string& name, const std::string& where) {
    if (int found = c_.find_clip(name); found >= 0) return found;
    if (inline_clips_ && inline_clips_->contains(name)) {
      read_clip(name, inline_clips_->at(name), "/clips/" + name);
    } else {
      json external;
      std::string error;
      if (!source_ || !source_(name, external, error))
        fail(where, "clip \"" + name + "\" not found" + (error.empty() ? "" : ": " + error));
      // The trailing colon joins with the pointer, giving messages like "clip
      // walk:/tracks/0/joint: expected a name path".
      read_clip(name, external, "clip " + name + ":");
    }
    // read_clip() either appended the clip as the last element or threw.
    return int(c_.clips.size()) - 1;
  }

  // Keys of all tracks go into flat arrays on the clip, and each track keeps its starting index
  // and key count. The clip joins c_.clips only at the end, once it has passed every check.
  void read_clip(const std::string& name, const json& j, const std::string& where) {
    AnimClip clip;
    clip.name = name;
    if (!j.is_object()) fail(where, "expected a clip object");
    // Latest key time over all tracks: the default for the clip's length and its lower limit.
    float last_key = 0;
    if (j.contains("tracks")) {
      const json& tracks = j.at("tracks");
      if (!tracks.is_array()) fail(where + "/tracks", "expected an array");
      for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string tw = where + "/tracks/" + std::to_string(i);
        const json& joint = member(tracks[i], "joint", tw);
        // Not read through text(), because an empty path is accepted for a joint.
        if (!joint.is_string()) fail(tw + "/joint", "expected a name path");
        const int joint_index = joint_of(joint.get<std::string>());
        bool any = false;
        // The order must match the values of AnimProperty: p is cast to it below and also picks
        // the bit in joint_properties.
        static const char* const kNames[] = {"position", "rotation", "scale"};
        for (int p = 0; p < 3; ++p) {
          if (!tracks[i].contains(kNames[p])) continue;
          any = true;
          // The track starts where the key arrays end now: after a position track of 3 keys, a
          // rotation track of the same joint starts at 3. The count is filled in after its keys
          // are read.
          AnimTrack track{joint_index, AnimProperty(p), int(clip.key_times.size()), 0};
          const json& keys = tracks[i].at(kNames[p]);
          const std::string kw = tw + "/" + kNames[p];
          if (!keys.is_array() || keys.empty()) fail(kw, "expected keys [time, x, y, z]");
          for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string key_where = kw + "/" + std::to_string(k);
            if (!keys[k].is_array() || keys[k].size() != 4) fail(key_where, "expected [time, x, y, z]");
            const float t = number(keys[k][0], key_where + "/0");
            // The k > 0 test matters because back() would otherwise be the previous track's last
            // key, or read an empty vector. Equal times are refused, but the first key may come
            // later than 0.
            if (t < 0 || (k > 0 && t <= clip.key_times.back())) fail(key_where, "key times must increase from 0");
            clip.key_times.push_back(t);
            const Vec3 v(number(keys[k][1], key_where), number(keys[k][2], key_where), number(keys[k][3], key_where));
            clip.key_values.push_back(v);
            // Every key pushes to all three arrays so that one index fits them all; keys other
            // than rotations get a filler here.
            clip.key_rotations.push_back(track.property == AnimProperty::rotation ? anim_detail::euler_fast(v)
                                                                                 : Quat(1, 0, 0, 0));
            last_key = std::max(last_key, t);
          }
          track.key_count = int(keys.size());
          // Position sets 1, rotation 2 and scale 4, gathered over all clips, so a joint keyed in
          // position by one clip and in scale by another ends at 5.
          c_.joint_properties[std::size_t(joint_index)] |= std::uint8_t(1u << p);
          clip.tracks.push_back(track);
        }
        if (!any) fail(tw, "a track keys \"position\", \"rotation\" or \"scale\"");
      }
    }
    // With the last key at 1.2, an omitted length gives 1.2, a length of 2 is kept and a length of
    // 1 fails. This comes before the events, whose times are checked against it.
    clip.length = number_or(j, "length", last_key, where);
    if (clip.length < last_key) fail(where + "/length", "shorter than the last key");
    if (j.contains("events")) {
      const json& events = j.at("events");
      if (!events.is_array()) fail(where + "/events", "expected an array");
      for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string ew = where + "/events/" + std::to_string(i);
        AnimEvent e;
        e.time = number(member(events[i], "time", ew), ew + "/time");
        if (e.time < 0 || e.time > clip.length) fail(ew + "/time", "outside the clip");
        e.method = text(member(events[i], "method", ew), ew + "/method");
        if (events[i].contains("arg")) {
          const json& a = events[i].at("arg");
          // Integers are tested first because is_number() holds for them too. So 3 is stored as an
          // int and 3.0 as a float.
          if (a.is_number_integer()) e.arg = int(a.get<long long>());
          else if (a.is_number()) e.arg = number(a, ew + "/arg");
          else if (a.is_string()) e.arg = a.get<std::string>();
          else fail(ew + "/arg", "expected a number or a string");
        }
        clip.events.push_back(std::move(e));
      }
      // Events at the same time keep their document order.
      std::stable_sort(clip.events.begin(), clip.events.end(),
                       [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    c_.clips.push_back(std::move(clip));
  }

  // Joint indices are shared by all clips of the controller. joints and joint_properties must grow
  // together, since one index serves both.
  int joint_of(const std::string& path) {
    for (std::size_t i = 0; i < c_.joints.size(); ++i)
      if (c_.joints[i] == path) return int(i);
    c_.joints.push_back(path);
    c_.joint_properties.push_back(0);
    return int(c_.joints.size()) - 1;
  }

  AnimatorController& c_;
  const AnimatorController::ClipSource& source_;
  // Stays null when the document has no "clips".
  const json* inline_clips_ = nullptr;
};

// Binary mode keeps the bytes as they are on disk. If the file can't be opened, out is left alone.
bool read_text(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Named clips from a reader of "<name>.json" files.
using ClipReader = std::function<std::optional<std::string>(const std::string& file, std::string& error)>;

// Adds the name check and the JSON parsing around a reader, which only has to deliver bytes or
// fill in error. A slash inside a name is accepted, so "hero/walk" asks for "hero/walk.json".
AnimatorController::ClipSource clip_source(ClipReader read) {
  return [read = std::move(read)](const std::string& name, json& clip, std::string& error) {
    // Clip names are plain names, never paths out of the folder.
    if (name.empty() || name.find("..") != std::string::npos || name.find('\\') != std::string::npos ||
        name.front() == '/') {
      error = "bad clip name";
      return false;
    }
    auto bytes = read(name + ".json", error);
    if (!bytes) return false;
    // The false turns off exceptions; bad input yields a discarded value, which is tested next.
    clip = json::parse(*bytes, nullptr, false);
    if (clip.is_discarded()) {
      error = "not valid JSON";
      return false;
    }
    return true;
  };
}

// The folder is moved into the lambda because the returned source outlives this call.
AnimatorController::ClipSource folder_source(std::string folder) {
  return clip_source([folder = std::move(folder)](const std::string& file, std::string& error) -> std::optional<std::string> {
    std::string bytes;
    if (read_text(folder + "/" + file, bytes)) return bytes;
    error = "no file " + folder + "/" + file;
    return std::nullopt;
  });
}

// The clips folder of the content root.
AnimatorController::ClipSource content_source() {
  return clip_source([](const std::string& file, std::string& error) {
    return assets::read_file("animators/clips/" + file, error);
  });
}

// Registration happens as a side effect of initializing this constant, whose value isn't read.
[[maybe_unused]] const bool registered = assets::add_kind(AssetKind{
    "animator", "animators", ".json",
    [](const std::string& bytes, const std::string& resource_path, std::string& error) -> std::shared_ptr<Asset> {
      const json doc = json::parse(bytes, nullptr, false);
      if (doc.is_discarded()) {
        error = "not valid JSON";
        return nullptr;
      }
      auto c = AnimatorController::parse(doc, error);
      if (c) c->resource_path = resource_path;
      return c;
    },
    {}});

}  // namespace

// Returns -1 when the name is unknown. The Builder relies on this while the list is still growing,
// both to refuse duplicates and to resolve conditions.
int AnimatorController::find_parameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

int AnimatorController::find_layer(std::string_view name) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return int(i);
  return -1;
}

int AnimatorController::find_clip(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return int(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::parse(const json& doc, std::string& error,
                                                              const ClipSource& clips) {
  auto c = std::make_shared<AnimatorController>();
  // Needs to be a named local: the Builder keeps only a reference to the source and calls it
  // during build().
  const ClipSource fallback = clips ? clips : content_source();
  try {
    Builder(*c, fallback).build(doc);
  } catch (const ParseError& e) {
    error = (e.where.empty() ? std::string("/") : e.where) + ": " + e.what;
    return nullptr;
  } catch (const std::exception& e) {
    error = std::string("bad controller: ") + e.what();
    return nullptr;
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::load_file(const std::string& path, std::string& error) {
  std::string bytes;
  if (!read_text(path, bytes)) {
    error = "cannot read " + path;
    return nullptr;
  }
  const json doc = json::parse(bytes, nullptr, false);
  if (doc.is_discarded()) {
    error = path + ": not valid JSON";
    return nullptr;
  }
  const auto slash = path.find_last_of('/');
  // "a/b.json" gives "a", so its clips are read from "a/clips"; a bare "b.json" uses "./clips".
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  auto c = parse(doc, error, folder_source(dir + "/clips"));
  if (!c) error = path + " " + error;
  return c;
}

}  // namespace tb
