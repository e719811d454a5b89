/*
 * Selects a branch of make<T>() at compile time and hands back the address of a static table of
 * functions that take the field as void*, so code holding the table can read, write, remap or test
 * a field without knowing its type. Lists recurse into the table of their element. Plain values
 * are checked here: a bad one is reported to the context and the read returns false. References
 * and assets go through the context instead, and what it returns is cast to the type the field
 * wants.
 */
#pragma once
// How a declared field's C++ value is read from content, written back, and remapped when a tree
// is copied. One codec per C++ type, made by codec_for<T>(); the content loader supplies the
// contexts (how references and resources are spelled in files is its business).
// Supported: bool, int, float, double, std::string, Vec2, Vec3, Vec4 (also colours), Quat (as
// Euler angles), enums with EnumNames, ObjectRef, Ref<T>, std::shared_ptr<T> of assets, and
// std::vector of any of these.
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/math.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/scene_object.h"

namespace tb {

// A loaded resource shared by reference (material, sound clip, animator controller, sprite ...).
struct Asset {
  // Besides allowing deletion through the base, this makes Asset polymorphic, which the
  // dynamic_pointer_cast in the asset codec needs.
  virtual ~Asset() = default;
  std::string resource_path;  // how content names it; empty for assets made at run time
};

// The codecs below deal with JSON null themselves and empty the reference, so the read_ methods
// here are called only with non-null values.
class FieldReadContext {
 public:
  virtual ~FieldReadContext() = default;
  virtual void error(const std::string& message) = 0;  // the value is refused; loading goes on
  virtual SceneObject* read_object(const nlohmann::json& value) = 0;  // null: none or refused
  // The predicate is a dynamic_cast test, so it also accepts components derived from the wanted
  // type, which comparing against the type_info alone would not.
  virtual Component* read_component(const nlohmann::json& value, const std::type_info& wanted,
                                    bool (*is_wanted)(const Component&)) = 0;
  virtual std::shared_ptr<Asset> read_asset(const char* kind, const nlohmann::json& value) = 0;
};

// The pointers passed in come from get(), so they are null for an empty reference and for one
// whose target has been destroyed; implementations must accept null.
class FieldWriteContext {
 public:
  virtual ~FieldWriteContext() = default;
  virtual nlohmann::json write_object(const SceneObject* object) = 0;
  virtual nlohmann::json write_component(const Component* component) = 0;
  virtual nlohmann::json write_asset(const Asset* asset) = 0;
};

// Maps references into a copied tree onto the copy; anything else maps to itself.
class RefRemapper {
 public:
  virtual ~RefRemapper() = default;
  virtual SceneObject* map(SceneObject* original) const = 0;
  virtual Component* map(Component* original) const = 0;
};

// The tables in make() fill this struct by position, so inserting or reordering members shifts
// their initialisers. The void* must be the address of a member of exactly the codec's type, since
// the functions cast it back unchecked.
struct FieldCodec {
  const char* kind;  // "bool", "int", "float", "string", "vec2", "vec3", "vec4", "quat", "enum",
                     // "object", "component", "asset", "list"
  bool (*read)(void* field, const nlohmann::json& value, FieldReadContext& ctx);
  nlohmann::json (*write)(const void* field, FieldWriteContext& ctx);
  void (*remap)(void* field, const RefRemapper& remap);  // null when the type holds no reference
  // Plain values count as set. Object and component references need a live target, an asset
  // pointer must be non-null, and a list must have at least one element, even if that element is
  // itself an empty reference.
  bool (*is_set)(const void* field);                      // for required references
  const FieldCodec* element = nullptr;                     // lists: the codec of one element
  const char* ref_type = nullptr;                          // components and assets: the wanted type
  std::span<const char* const> (*enum_names)() = nullptr;
};

// Enums are spelled by name in content: specialise EnumNames for each enum a field uses.
//   template <> struct EnumNames<OpponentCat> { static constexpr const char* names[] = {"E1", ...}; };
template <class E>
struct EnumNames;

// Declared ahead of make(), whose list branch calls it for the element type; the definition at the
// end calls make() in turn.
template <class T>
const FieldCodec* codec_for();

namespace codec_detail {

template <class T> struct is_ref : std::false_type {};
template <class T> struct is_ref<Ref<T>> : std::true_type { using target = T; };
template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type { using element = T; };
template <class T> struct is_shared : std::false_type {};
template <class T> struct is_shared<std::shared_ptr<T>> : std::true_type { using element = T; };

// Writes *out only after every check has passed, so a refused number leaves the old value in
// place.
template <class T>
bool read_number(T* out, const nlohmann::json& v, FieldReadContext& ctx) {
  if (!v.is_number()) {
    ctx.error("expected a number");
    return false;
  }
  if constexpr (std::is_integral_v<T>) {
    // A JSON number with a fraction or exponent is stored as floating point, so even 3.0 is
    // refused for an integer field.
    if (!v.is_number_integer()) {
      ctx.error("expected an integer");
      return false;
    }
    const auto wide = v.get<long long>();
    // The parser stores non-negative integers as unsigned, so these enter the outer test and are
    // judged by the unsigned comparison inside; that also catches values above the long long
    // range, which may have turned negative in wide. For an 8-bit unsigned field, 200 enters and
    // passes since 200 <= 255, 300 fails there, and -1 fails because it is below the minimum and
    // not unsigned.
    if (v.is_number_unsigned() || wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()) {
      if (!(v.is_number_unsigned() && v.get<unsigned long long>() <= (unsigned long long)std::numeric_limits<T>::max())) {
        ctx.error("integer out of range");
        return false;
      }
    }
    *out = T(v.get<long long>());
  } else {
    const double d = v.get<double>();
    // The limit sits just under the largest float, about 3.4e38, so narrowing to float cannot
    // overflow to infinity. It applies to double fields as well.
    if (!std::isfinite(d) || std::abs(d) > 3.0e38) {
      ctx.error("number out of range");
      return false;
    }
    *out = T(d);
  }
  return true;
}

// Elements are stored as they are read, so a failure part way leaves the earlier ones written: [1,
// 2, "x"] sets out[0] and out[1] and then returns false. Callers therefore pass a temporary and
// copy it to the field only on success.
template <int N>
bool read_floats(float* out, const nlohmann::json& v, FieldReadContext& ctx) {
  if (!v.is_array() || v.size() != std::size_t(N)) {
    ctx.error("expected an array of " + std::to_string(N) + " numbers");
    return false;
  }
  for (int i = 0; i < N; ++i)
    if (!read_number(out + i, v[std::size_t(i)], ctx)) return false;
  return true;
}

inline bool not_a_reference(const void*) { return true; }

template <class T>
const FieldCodec* make() {
  using namespace nlohmann;
  // Tested before the arithmetic branch because bool is an arithmetic type too and would otherwise
  // be read as a number.
  if constexpr (std::is_same_v<T, bool>) {
    static const FieldCodec c{"bool",
      [](void* f, const json& v, FieldReadContext& ctx) {
        if (!v.is_boolean()) { ctx.error("expected true or false"); return false; }
        *static_cast<bool*>(f) = v.get<bool>();
        return true;
      },
      [](const void* f, FieldWriteContext&) { return json(*static_cast<const bool*>(f)); },
      nullptr, not_a_reference};
    return &c;
  } else if constexpr (std::is_enum_v<T>) {
    static const FieldCodec c{"enum",
      [](void* f, const json& v, FieldReadContext& ctx) {
        if (!v.is_string()) { ctx.error("expected the name of a value"); return false; }
        const auto names = std::span<const char* const>(EnumNames<T>::names);
        // The position in names becomes the enum's value, so the enumerators must count up from 0
        // in the order of the names. With names {"A", "B"}, "B" is stored as T(1). Matching is
        // case-sensitive.
        for (std::size_t i = 0; i < names.size(); ++i)
          if (v.get<std::string>() == names[i]) { *static_cast<T*>(f) = T(i); return true; }
        ctx.error("unknown value \"" + v.get<std::string>() + "\"");
        return false;
      },
      [](const void* f, FieldWriteContext&) {
        const auto names = std::span<const char* const>(EnumNames<T>::names);
        const auto i = std::size_t(*static_cast<const T*>(f));
        // A value outside the names is written as its number. A negative one becomes a huge
        // size_t, so it takes this path as well instead of indexing the array.
        return i < names.size() ? json(names[i]) : json(int(i));
      },
      nullptr, not_a_reference, nullptr, nullptr,
      [] { return std::span<const char* const>(EnumNames<T>::names); }};
    return &c;
  } else if constexpr (std::is_arithmetic_v<T>) {
    static const FieldCodec c{std::is_integral_v<T> ? "int" : "float",
      [](void* f, const json& v, FieldReadContext& ctx) { return read_number(static_cast<T*>(f), v, ctx); },
      [](const void* f, FieldWriteContext&) { return json(*static_cast<const T*>(f)); },
      nullptr, not_a_reference};
    return &c;
  } else if constexpr (std::is_same_v<T, std::string>) {
    static const FieldCodec c{"string",
      [](void* f, const json& v, FieldReadContext& ctx) {
        if (!v.is_string()) { ctx.error("expected a string"); return false; }
        *static_cast<std::string*>(f) = v.get<std::string>();
        return true;
      },
      [](const void* f, FieldWriteContext&) { return json(*static_cast<const std::string*>(f)); },
      nullptr, not_a_reference};
    return &c;
  } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
    // Being constexpr, N can be used inside the lambdas without a capture; a capturing lambda
    // would not convert to the plain function pointers of FieldCodec.
    constexpr int N = T::length();
    static const FieldCodec c{N == 2 ? "vec2" : N == 3 ? "vec3" : "vec4",
      [](void* f, const json& v, FieldReadContext& ctx) {
        T tmp;
        if (!read_floats<N>(&tmp[0], v, ctx)) return false;
        *static_cast<T*>(f) = tmp;
        return true;
      },
      [](const void* f, FieldWriteContext&) {
        const T& t = *static_cast<const T*>(f);
        json a = json::array();
        for (int i = 0; i < N; ++i) a.push_back(t[i]);
        return a;
      },
      nullptr, not_a_reference};
    return &c;
  } else if constexpr (std::is_same_v<T, Quat>) {
    static const FieldCodec c{"quat",
      [](void* f, const json& v, FieldReadContext& ctx) {
        Vec3 e;
        if (!read_floats<3>(&e[0], v, ctx)) return false;
        *static_cast<Quat*>(f) = math::euler(e);
        return true;
      },
      [](const void* f, FieldWriteContext&) {
        // The angles are derived from the rotation, so they can differ from the ones that were
        // read while describing the same orientation.
        const Vec3 e = math::euler_angles(*static_cast<const Quat*>(f));
        return json::array({e.x, e.y, e.z});
      },
      nullptr, not_a_reference};
    return &c;
  } else if constexpr (std::is_same_v<T, ObjectRef>) {
    // ObjectRef is itself Ref<SceneObject> and would also match is_ref, so this branch has to come
    // before the component one.
    static const FieldCodec c{"object",
      [](void* f, const json& v, FieldReadContext& ctx) {
        // Returns true even when the context yields null, so the field ends up empty and a list of
        // references keeps an empty element at that position.
        static_cast<ObjectRef*>(f)->reset(v.is_null() ? nullptr : ctx.read_object(v));
        return true;
      },
      [](const void* f, FieldWriteContext& ctx) { return ctx.write_object(static_cast<const ObjectRef*>(f)->get()); },
      [](void* f, const RefRemapper& r) {
        auto* ref = static_cast<ObjectRef*>(f);
        // An empty or dead reference is left as it is, so map() never receives null from here.
        if (SceneObject* o = ref->get()) ref->reset(r.map(o));
      },
      [](const void* f) { return bool(*static_cast<const ObjectRef*>(f)); }};
    return &c;
  } else if constexpr (is_ref<T>::value) {
    using Target = typename is_ref<T>::target;
    static const FieldCodec c{"component",
      [](void* f, const json& v, FieldReadContext& ctx) {
        Component* comp = v.is_null() ? nullptr
            : ctx.read_component(v, typeid(Target), [](const Component& x) { return dynamic_cast<const Target*>(&x) != nullptr; });
        // The cast is repeated on the context's answer, so a component of another type empties the
        // field instead of being stored under the wrong type.
        static_cast<T*>(f)->reset(comp ? dynamic_cast<Target*>(comp) : nullptr);
        return true;
      },
      [](const void* f, FieldWriteContext& ctx) { return ctx.write_component(static_cast<const T*>(f)->get()); },
      [](void* f, const RefRemapper& r) {
        auto* ref = static_cast<T*>(f);
        if (Target* t = ref->get()) ref->reset(dynamic_cast<Target*>(r.map(static_cast<Component*>(t))));
      },
      [](const void* f) { return bool(*static_cast<const T*>(f)); },
      nullptr, typeid(Target).name()};
    return &c;
  } else if constexpr (is_shared<T>::value) {
    using Target = typename is_shared<T>::element;
    static_assert(std::is_base_of_v<Asset, Target>, "shared_ptr fields hold assets");
    static const FieldCodec c{"asset",
      [](void* f, const json& v, FieldReadContext& ctx) {
        if (v.is_null()) { static_cast<T*>(f)->reset(); return true; }
        // A missing asset or one of another type gives null here. The field is then emptied, not
        // left at its old value, and the read returns false, so a list drops that element.
        auto asset = std::dynamic_pointer_cast<Target>(ctx.read_asset(Target::asset_kind, v));
        *static_cast<T*>(f) = asset;
        return asset != nullptr;
      },
      [](const void* f, FieldWriteContext& ctx) { return ctx.write_asset(static_cast<const T*>(f)->get()); },
      nullptr,
      [](const void* f) { return *static_cast<const T*>(f) != nullptr; },
      nullptr, Target::asset_kind};
    return &c;
  } else if constexpr (is_vector<T>::value) {
    using E = typename is_vector<T>::element;
    // Building this table first builds the element's table, so nested vectors resolve from the
    // inside out. The list gets a remap function only if its element has one; the unary plus turns
    // that lambda into a function pointer, since a bare lambda and nullptr share no common type
    // for the conditional.
    static const FieldCodec c{"list",
      [](void* f, const json& v, FieldReadContext& ctx) {
        if (!v.is_array()) { ctx.error("expected an array"); return false; }
        T out;
        out.reserve(v.size());
        bool ok = true;
        // Bad elements are skipped and the rest kept, so later ones move down: for a vector of
        // int, [1, "x", 3] stores {1, 3} and returns false. The field is replaced even then; only
        // a value that is not an array leaves it untouched.
        for (const json& item : v) {
          E e{};
          if (codec_for<E>()->read(&e, item, ctx)) out.push_back(std::move(e)); else ok = false;
        }
        *static_cast<T*>(f) = std::move(out);
        return ok;
      },
      [](const void* f, FieldWriteContext& ctx) {
        json a = json::array();
        for (const E& e : *static_cast<const T*>(f)) a.push_back(codec_for<E>()->write(&e, ctx));
        return a;
      },
      codec_for<E>()->remap ? +[](void* f, const RefRemapper& r) {
        for (E& e : *static_cast<T*>(f)) codec_for<E>()->remap(&e, r);
      } : nullptr,
      [](const void* f) { return !static_cast<const T*>(f)->empty(); },
      codec_for<E>()};
    return &c;
  } else {
    // The condition depends on T so that it fails only when this branch is instantiated; a plain
    // false could be rejected for every type.
    static_assert(sizeof(T) == 0, "no field codec for this type");
  }
}

}  // namespace codec_detail

template <class T>
const FieldCodec* codec_for() {
  return codec_detail::make<T>();
}

}  // namespace tb
