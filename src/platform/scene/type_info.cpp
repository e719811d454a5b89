/*
 * Holds the process-wide registry of component types, searchable by declared name or C++ type.
 * Declarations arrive through add(), while implicit() makes a default entry on first request for a
 * type that has none. Both draw indices from one counter, so tables keyed on the index can cover
 * both kinds.
 */
#include "platform/scene/type_info.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace tb {

const MethodInfo* TypeInfo::find_method(std::string_view method) const {
  for (const MethodInfo& m : methods)
    if (m.name == method) return &m;
  return nullptr;
}

const FieldInfo* TypeInfo::find_field(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

namespace types {
namespace {
// by_name owns the declared entries and by_type only points into them. Implicit entries are owned
// separately, so lookups by name and all() do not see them.
struct Registry {
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name;
  std::unordered_map<std::type_index, TypeInfo*> by_type;
  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> implicit;
};
// "tb::(anonymous namespace)::Dereferencer" reads as "Dereferencer" in diagnostics.
std::string readable_name(const char* cpp_name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(cpp_name, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : cpp_name;
  // The demangler allocates its result with malloc, hence free. On failure the pointer is null,
  // which free accepts, and the raw name is used.
  std::free(demangled);
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}
// Built on first use, because registrars in other source files run during static initialization in
// no fixed order.
Registry& registry() {
  static Registry r;
  return r;
}
int next_index() {
  static int n = 0;
  return n++;
}
}  // namespace

TypeInfo& add(TypeInfo info) {
  Registry& r = registry();
  auto owned = std::make_unique<TypeInfo>(std::move(info));
  TypeInfo* raw = owned.get();
  // A replacement gets a new index too, so indices may have gaps among the live entries.
  raw->index = next_index();
  r.by_type[raw->type] = raw;
  r.by_name[raw->name] = std::move(owned);
  return *raw;
}

const TypeInfo* find(std::string_view name) {
  Registry& r = registry();
  auto it = r.by_name.find(name);
  return it == r.by_name.end() ? nullptr : it->second.get();
}

const TypeInfo* find(std::type_index type) {
  Registry& r = registry();
  auto it = r.by_type.find(type);
  return it == r.by_type.end() ? nullptr : it->second;
}

const TypeInfo& implicit(std::type_index type, const char* cpp_name, unsigned hooks) {
  // A declaration wins even if an implicit entry was made earlier; references to that entry stay
  // valid but describe the defaults.
  if (const TypeInfo* t = find(type)) return *t;
  Registry& r = registry();
  auto& slot = r.implicit[type];
  // Name and hooks are taken from the first call only; later calls return the same entry whatever
  // they pass.
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = readable_name(cpp_name);
    slot->type = type;
    slot->index = next_index();
    slot->hooks = hooks;
  }
  return *slot;
}

std::vector<const TypeInfo*> all() {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : registry().by_name) out.push_back(info.get());
  return out;
}

}  // namespace types
}  // namespace tb
