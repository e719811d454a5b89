#pragma once
// One declaration per component type: name, execution priority, fields and named methods.
// The loader, the cloner, the validator, scene dumps, timers, animation events and button
// bindings all read it. Declare a type once, in its .cpp, with TB_COMPONENT (see type_builder.h).
// Notes: lower priority numbers are created first (Preferences uses the lowest).
//        Types added without a declaration (test fixtures, Transform) get an implicit one: their
//        C++ name, priority 0, no fields, no methods and the hooks they override.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace tb {

class Component;
class SceneObject;
struct FieldType;

// Argument of a method called by name: none, a number, a string or a reference.
using MethodArg = std::variant<std::monostate, int, float, std::string, SceneObject*, Component*>;

struct MethodInfo {
  std::string name;
  std::function<void(Component&, const MethodArg&)> call;  // converts the argument as declared
  int arg_kind = 0;  // index into MethodArg of the declared parameter (0: none)
};

struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;                // its kind: how content spells it, how copies remap it
  std::function<void*(Component&)> address;       // the member inside a component of this type
  bool required = false;                          // validator refuses a missing reference
};

// Hooks a type overrides: the frame loop walks only the components that have a frame hook, and
// physics skips the contacts of pairs nobody listens to (and nothing pushes).
enum HookBits : unsigned {
  kHookUpdate = 1, kHookLateUpdate = 2, kHookPhysicsStep = 4, kHookFrame = 7,
  kHookTriggerEnter = 8, kHookCollisionEnter = 16, kHookAll = 31
};

struct TypeInfo {
  std::string name;
  int index = -1;             // dense, given at registration: per-type tables key on it
  unsigned hooks = kHookAll;  // undeclared types are assumed to use every hook
  int priority = 0;
  bool singleton = false;  // at most one active object of this type per scene
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;                   // default-constructed
  std::function<std::unique_ptr<Component>(const Component&)> copy;    // copy of all fields
  std::function<bool(const Component&)> is_instance;                   // is the component a T?
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::function<std::string(const Component&)> check;  // authored values: "" or a problem (validator)
  // Like check, but only when all content is validated: what the content holds as a whole
  // (files a component names, say), which a game that loads it may still survive without.
  std::function<std::string(const Component&)> validate_check;

  const MethodInfo* find_method(std::string_view method) const;  // null when unknown
  const FieldInfo* find_field(std::string_view field) const;     // null when unknown
};

namespace types {
TypeInfo& add(TypeInfo info);                  // register; a second declaration of a name replaces it
const TypeInfo* find(std::string_view name);   // by declared name
const TypeInfo* find(std::type_index type);    // by C++ type
const TypeInfo& implicit(std::type_index type, const char* cpp_name,
                         unsigned hooks = kHookAll);  // declaration or a default one; hooks if made now
std::vector<const TypeInfo*> all();            // every declared type, by name
}  // namespace types

}  // namespace tb
