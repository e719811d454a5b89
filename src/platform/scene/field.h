#pragma once
// What a declared field is: its kind and how to reach its value, made once per C++ type by
// field_type_for<T>(). It knows no file format: the content module reads and writes values by
// kind (see content/field_json.cpp); the cloner remaps references through it.
// Kinds: bool, integer and real numbers, string, Vec2, Vec3, Vec4 (also colours), Quat, enums
// with EnumNames, ObjectRef, Ref<T>, std::shared_ptr<T> of assets, std::vector of any of these,
// and the interface's Binding (declared in ui.h).
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math/math.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/scene_object.h"

namespace tb {

// A loaded resource shared by reference (material, sound clip, animator controller, sprite ...).
struct Asset {
  virtual ~Asset() = default;
  std::string resource_path;  // how content names it; empty for assets made at run time
};

// Maps references into a copied tree onto the copy; anything else maps to itself.
class RefRemapper {
 public:
  virtual ~RefRemapper() = default;
  virtual SceneObject* map(SceneObject* original) const = 0;
  virtual Component* map(Component* original) const = 0;
};

// Enums are spelled by name in content: specialise EnumNames for each enum a field uses.
//   template <> struct EnumNames<OpponentCat> { static constexpr const char* names[] = {"E1", ...}; };
template <class E>
struct EnumNames;

enum class FieldKind { boolean, integer, real, string, vec2, vec3, vec4, quat, enumeration, object,
                       component, asset, list, binding };

// The accessors a kind needs; the others stay null. `field` is the member's address.
struct FieldType {
  FieldKind kind;
  void (*remap)(void* field, const RefRemapper& remap) = nullptr;  // null when it holds no reference
  bool (*is_set)(const void* field) = nullptr;                      // for required references
  // integer and enumeration (the value's index): the range the member holds
  long long min = 0, max = 0;
  void (*set_integer)(void* field, long long value) = nullptr;
  long long (*get_integer)(const void* field) = nullptr;
  // real
  void (*set_real)(void* field, double value) = nullptr;
  double (*get_real)(const void* field) = nullptr;
  std::span<const char* const> (*enum_names)() = nullptr;
  // component: the wanted type, and the reference's own get and set
  const std::type_info* wanted = nullptr;
  bool (*is_wanted)(const Component& c) = nullptr;
  Component* (*get_component)(const void* field) = nullptr;
  void (*set_component)(void* field, Component* c) = nullptr;  // null or not wanted: empty
  // asset: its kind ("material", ...); set_asset returns false when the asset is of another type
  const char* asset_kind = nullptr;
  const Asset* (*get_asset)(const void* field) = nullptr;
  bool (*set_asset)(void* field, std::shared_ptr<Asset> asset) = nullptr;
  // list: the element's type, and the vector's size, element and growth
  const FieldType* element = nullptr;
  std::size_t (*size)(const void* field) = nullptr;
  const void* (*at)(const void* field, std::size_t i) = nullptr;
  void (*clear)(void* field) = nullptr;
  void* (*append)(void* field) = nullptr;  // a default element at the end; its address
  void (*drop_last)(void* field) = nullptr;
};

template <class T>
const FieldType* field_type_for();

namespace field_detail {

template <class T> struct is_ref : std::false_type {};
template <class T> struct is_ref<Ref<T>> : std::true_type { using target = T; };
template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type { using element = T; };
template <class T> struct is_shared : std::false_type {};
template <class T> struct is_shared<std::shared_ptr<T>> : std::true_type { using element = T; };

inline bool not_a_reference(const void*) { return true; }

template <class T>
const FieldType* make() {
  if constexpr (std::is_same_v<T, bool>) {
    static const FieldType t{FieldKind::boolean, nullptr, not_a_reference};
    return &t;
  } else if constexpr (std::is_enum_v<T>) {
    static const FieldType t = [] {
      FieldType f{FieldKind::enumeration, nullptr, not_a_reference};
      f.min = 0;
      f.max = (long long)std::size(EnumNames<T>::names) - 1;
      f.set_integer = [](void* p, long long v) { *static_cast<T*>(p) = T(v); };
      f.get_integer = [](const void* p) { return (long long)*static_cast<const T*>(p); };
      f.enum_names = [] { return std::span<const char* const>(EnumNames<T>::names); };
      return f;
    }();
    return &t;
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < sizeof(long long) || std::is_signed_v<T>, "integer fields fit a long long");
    static const FieldType t = [] {
      FieldType f{FieldKind::integer, nullptr, not_a_reference};
      f.min = (long long)std::numeric_limits<T>::min();
      f.max = (long long)std::numeric_limits<T>::max();
      f.set_integer = [](void* p, long long v) { *static_cast<T*>(p) = T(v); };
      f.get_integer = [](const void* p) { return (long long)*static_cast<const T*>(p); };
      return f;
    }();
    return &t;
  } else if constexpr (std::is_floating_point_v<T>) {
    static const FieldType t = [] {
      FieldType f{FieldKind::real, nullptr, not_a_reference};
      f.set_real = [](void* p, double v) { *static_cast<T*>(p) = T(v); };
      f.get_real = [](const void* p) { return double(*static_cast<const T*>(p)); };
      return f;
    }();
    return &t;
  } else if constexpr (std::is_same_v<T, std::string>) {
    static const FieldType t{FieldKind::string, nullptr, not_a_reference};
    return &t;
  } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
    constexpr int n = T::length();
    static const FieldType t{n == 2 ? FieldKind::vec2 : n == 3 ? FieldKind::vec3 : FieldKind::vec4, nullptr,
                             not_a_reference};
    return &t;
  } else if constexpr (std::is_same_v<T, Quat>) {
    static const FieldType t{FieldKind::quat, nullptr, not_a_reference};
    return &t;
  } else if constexpr (std::is_same_v<T, ObjectRef>) {
    static const FieldType t{FieldKind::object,
      [](void* p, const RefRemapper& r) {
        auto* ref = static_cast<ObjectRef*>(p);
        if (SceneObject* o = ref->get()) ref->reset(r.map(o));
      },
      [](const void* p) { return bool(*static_cast<const ObjectRef*>(p)); }};
    return &t;
  } else if constexpr (is_ref<T>::value) {
    using Target = typename is_ref<T>::target;
    static const FieldType t = [] {
      FieldType f{FieldKind::component,
        [](void* p, const RefRemapper& r) {
          auto* ref = static_cast<T*>(p);
          if (Target* c = ref->get()) ref->reset(dynamic_cast<Target*>(r.map(static_cast<Component*>(c))));
        },
        [](const void* p) { return bool(*static_cast<const T*>(p)); }};
      f.wanted = &typeid(Target);
      f.is_wanted = [](const Component& c) { return dynamic_cast<const Target*>(&c) != nullptr; };
      f.get_component = [](const void* p) -> Component* { return static_cast<const T*>(p)->get(); };
      f.set_component = [](void* p, Component* c) { static_cast<T*>(p)->reset(c ? dynamic_cast<Target*>(c) : nullptr); };
      return f;
    }();
    return &t;
  } else if constexpr (is_shared<T>::value) {
    using Target = typename is_shared<T>::element;
    static_assert(std::is_base_of_v<Asset, Target>, "shared_ptr fields hold assets");
    static const FieldType t = [] {
      FieldType f{FieldKind::asset, nullptr, [](const void* p) { return *static_cast<const T*>(p) != nullptr; }};
      f.asset_kind = Target::asset_kind;
      f.get_asset = [](const void* p) -> const Asset* { return static_cast<const T*>(p)->get(); };
      f.set_asset = [](void* p, std::shared_ptr<Asset> a) {
        auto typed = std::dynamic_pointer_cast<Target>(std::move(a));
        *static_cast<T*>(p) = typed;
        return typed != nullptr;
      };
      return f;
    }();
    return &t;
  } else if constexpr (is_vector<T>::value) {
    using E = typename is_vector<T>::element;
    static const FieldType t = [] {
      FieldType f{FieldKind::list,
        field_type_for<E>()->remap ? +[](void* p, const RefRemapper& r) {
          for (E& e : *static_cast<T*>(p)) field_type_for<E>()->remap(&e, r);
        } : nullptr,
        [](const void* p) { return !static_cast<const T*>(p)->empty(); }};
      f.element = field_type_for<E>();
      f.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
      f.at = [](const void* p, std::size_t i) -> const void* { return &(*static_cast<const T*>(p))[i]; };
      f.clear = [](void* p) { static_cast<T*>(p)->clear(); };
      f.append = [](void* p) -> void* { return &static_cast<T*>(p)->emplace_back(); };
      f.drop_last = [](void* p) { static_cast<T*>(p)->pop_back(); };
      return f;
    }();
    return &t;
  } else {
    static_assert(sizeof(T) == 0, "no field type for this type");
  }
}

}  // namespace field_detail

template <class T>
const FieldType* field_type_for() {
  return field_detail::make<T>();
}

}  // namespace tb
