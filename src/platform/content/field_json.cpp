// Field values in JSON, by kind: numbers, strings, arrays of floats (vectors; quaternions as
// Euler angles), enum names, references, resource paths, lists, and the interface's bindings.
#include "platform/content/field_json_internal.h"

#include <cmath>
#include <span>

#include "platform/ui/ui.h"

namespace tb::content::detail {
namespace {

using nlohmann::json;

bool read_integer(const FieldType& type, void* field, const json& v, FieldReadContext& ctx) {
  // A number written with a fraction or exponent counts as floating point in the JSON library, so
  // 3.0 is refused although its value is whole.
  if (!v.is_number_integer()) {
    ctx.error("expected an integer");
    return false;
  }
  long long value;
  // The parser stores non-negative integers as unsigned. They are compared before the cast, since
  // 18446744073709551615 would otherwise turn into -1 and could pass a signed range check.
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    if (u > (unsigned long long)type.max) {
      ctx.error("integer out of range");
      return false;
    }
    value = (long long)u;
  } else {
    value = v.get<long long>();
    if (value < type.min || value > type.max) {
      ctx.error("integer out of range");
      return false;
    }
  }
  type.set_integer(field, value);
  return true;
}

bool read_real(double* out, const json& v, FieldReadContext& ctx) {
  if (!v.is_number()) {
    ctx.error("expected a number");
    return false;
  }
  const double d = v.get<double>();
  // The limit lies just under the largest float, about 3.4e38, so the later narrowing to float
  // can't overflow. A value of 1e39 is refused here, though it is a valid double.
  if (!std::isfinite(d) || std::abs(d) > 3.0e38) {
    ctx.error("number out of range");
    return false;
  }
  *out = d;
  return true;
}

// The array must have exactly n elements. A bad element stops the loop after earlier ones were
// already stored in out, so callers pass a temporary rather than the field itself.
bool read_floats(float* out, int n, const json& v, FieldReadContext& ctx) {
  if (!v.is_array() || v.size() != std::size_t(n)) {
    ctx.error("expected an array of " + std::to_string(n) + " numbers");
    return false;
  }
  for (int i = 0; i < n; ++i) {
    double d;
    if (!read_real(&d, v[std::size_t(i)], ctx)) return false;
    out[i] = float(d);
  }
  return true;
}

json floats(const float* in, int n) {
  json a = json::array();
  for (int i = 0; i < n; ++i) a.push_back(in[i]);
  return a;
}

template <class V>
bool read_vector(void* field, const json& v, FieldReadContext& ctx) {
  // Read into a temporary so that a refused array leaves the field with its previous value.
  V tmp;
  if (!read_floats(&tmp[0], V::length(), v, ctx)) return false;
  *static_cast<V*>(field) = tmp;
  return true;
}

template <class V>
json write_vector(const void* field) {
  // Passing the address of the first component relies on the vector's floats lying next to each
  // other, as they do in the glm types.
  return floats(&(*static_cast<const V*>(field))[0], V::length());
}

bool read_enum(const FieldType& type, void* field, const json& v, FieldReadContext& ctx) {
  if (!v.is_string()) {
    ctx.error("expected the name of a value");
    return false;
  }
  // The position in the name list is the stored value, so the third name is stored as 2. The match
  // is exact, including case, and reordering the names changes what existing values mean.
  const auto names = type.enum_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (v.get<std::string>() == names[i]) {
      type.set_integer(field, (long long)i);
      return true;
    }
  ctx.error("unknown value \"" + v.get<std::string>() + "\"");
  return false;
}

bool read_list(const FieldType& type, void* field, const json& v, FieldReadContext& ctx) {
  if (!v.is_array()) {
    ctx.error("expected an array");
    return false;
  }
  // The old elements go before the new ones are read, so a list with refused items doesn't fall
  // back to its former content.
  type.clear(field);
  bool ok = true;
  for (const json& item : v) {
    // An element is appended first because read_field needs a slot to write to, and removed again
    // if its value is refused. For an integer list, [1, "x", 3] leaves 1 and 3 and returns false.
    if (!read_field(*type.element, type.append(field), item, ctx)) {
      type.drop_last(field);
      ok = false;
    }
  }
  return ok;
}

// {"target": component | "object": object, "method": name, "arg": kind, "value": v}
bool read_binding(void* field, const json& v, FieldReadContext& ctx) {
  auto& b = *static_cast<Binding*>(field);
  if (!v.is_object()) { ctx.error("expected a binding object"); return false; }
  // Bindings accept a component of whatever type, so the filter lets everything through.
  const auto any = [](const Component&) { return true; };
  if (v.contains("target") && !v["target"].is_null())
    b.target_component.reset(ctx.read_component(v["target"], typeid(Component), any));
  if (v.contains("object") && !v["object"].is_null()) b.target_object.reset(ctx.read_object(v["object"]));
  // The method name is the one required key. Targets read above stay set even when it is missing
  // and the binding is reported as refused.
  if (!v.contains("method") || !v["method"].is_string()) { ctx.error("a binding needs a method name"); return false; }
  b.method = v["method"].get<std::string>();
  if (v.contains("arg") && !read_field(*field_type_for<BindingArg>(), &b.arg, v["arg"], ctx)) return false;
  // A missing value is treated as null. The integer, float and string cases then report an error,
  // while an object argument simply stays as it was.
  const json value = v.value("value", json());
  switch (b.arg) {
    case BindingArg::int_value: return read_field(*field_type_for<int>(), &b.int_value, value, ctx);
    case BindingArg::float_value: return read_field(*field_type_for<float>(), &b.float_value, value, ctx);
    case BindingArg::string_value: return read_field(*field_type_for<std::string>(), &b.string_value, value, ctx);
    case BindingArg::object:
      // An object argument can carry a component as well, under its own key, because "value" holds
      // the object reference.
      if (v.contains("component")) b.component_value.reset(ctx.read_component(v["component"], typeid(Component), any));
      if (!value.is_null()) b.object_value.reset(ctx.read_object(value));
      return true;
    default: return true;
  }
}

json write_binding(const void* field, FieldWriteContext& ctx) {
  const auto& b = *static_cast<const Binding*>(field);
  json j;
  // Unset targets are left out instead of written as null; read_binding treats both the same way.
  if (b.target_component) j["target"] = ctx.write_component(b.target_component.get());
  if (b.target_object) j["object"] = ctx.write_object(b.target_object.get());
  j["method"] = b.method;
  // The argument kind is written by name, since read_enum accepts only strings. The enum value
  // indexes the name table directly.
  j["arg"] = EnumNames<BindingArg>::names[int(b.arg)];
  switch (b.arg) {
    case BindingArg::int_value: j["value"] = b.int_value; break;
    case BindingArg::float_value: j["value"] = b.float_value; break;
    case BindingArg::string_value: j["value"] = b.string_value; break;
    case BindingArg::object:
      if (b.object_value) j["value"] = ctx.write_object(b.object_value.get());
      if (b.component_value) j["component"] = ctx.write_component(b.component_value.get());
      break;
    default: break;
  }
  return j;
}

}  // namespace

// Dispatches on the field's kind and writes through the untyped pointer, so type must describe the
// very field that is passed. Lists and bindings call back into this function for their parts.
bool read_field(const FieldType& type, void* field, const json& v, FieldReadContext& ctx) {
  switch (type.kind) {
    case FieldKind::boolean:
      if (!v.is_boolean()) { ctx.error("expected true or false"); return false; }
      *static_cast<bool*>(field) = v.get<bool>();
      return true;
    case FieldKind::integer:
      // This message is for values that aren't numbers at all; 2.5 passes here and gets "expected
      // an integer" from read_integer.
      if (!v.is_number()) { ctx.error("expected a number"); return false; }
      return read_integer(type, field, v, ctx);
    case FieldKind::real: {
      double d;
      if (!read_real(&d, v, ctx)) return false;
      type.set_real(field, d);
      return true;
    }
    case FieldKind::string:
      if (!v.is_string()) { ctx.error("expected a string"); return false; }
      *static_cast<std::string*>(field) = v.get<std::string>();
      return true;
    case FieldKind::vec2: return read_vector<Vec2>(field, v, ctx);
    case FieldKind::vec3: return read_vector<Vec3>(field, v, ctx);
    case FieldKind::vec4: return read_vector<Vec4>(field, v, ctx);
    case FieldKind::quat: {
      Vec3 e;
      if (!read_floats(&e[0], 3, v, ctx)) return false;
      *static_cast<Quat*>(field) = math::euler(e);
      return true;
    }
    case FieldKind::enumeration: return read_enum(type, field, v, ctx);
    case FieldKind::object:
      // Null in the file clears the reference. A refused one also arrives as null, with the
      // problem already told to the context, so the result is true either way.
      static_cast<ObjectRef*>(field)->reset(v.is_null() ? nullptr : ctx.read_object(v));
      return true;
    case FieldKind::component:
      type.set_component(field, v.is_null() ? nullptr : ctx.read_component(v, *type.wanted, type.is_wanted));
      return true;
    case FieldKind::asset:
      if (v.is_null()) { type.set_asset(field, nullptr); return true; }
      // Whether the field accepts the asset is decided by set_asset, and its answer is the result.
      return type.set_asset(field, ctx.read_asset(type.asset_kind, v));
    case FieldKind::list: return read_list(type, field, v, ctx);
    case FieldKind::binding: return read_binding(field, v, ctx);
  }
  return false;
}

json write_field(const FieldType& type, const void* field, FieldWriteContext& ctx) {
  switch (type.kind) {
    case FieldKind::boolean: return json(*static_cast<const bool*>(field));
    case FieldKind::integer: return json(type.get_integer(field));
    case FieldKind::real: return json(type.get_real(field));
    case FieldKind::string: return json(*static_cast<const std::string*>(field));
    case FieldKind::vec2: return write_vector<Vec2>(field);
    case FieldKind::vec3: return write_vector<Vec3>(field);
    case FieldKind::vec4: return write_vector<Vec4>(field);
    case FieldKind::quat: {
      // Converted back to the angles that read_field expects. They describe the same rotation but
      // may differ from the three numbers originally typed.
      const Vec3 e = math::euler_angles(*static_cast<const Quat*>(field));
      return json::array({e.x, e.y, e.z});
    }
    case FieldKind::enumeration: {
      const auto names = type.enum_names();
      const auto i = std::size_t(type.get_integer(field));
      // A value without a name is written as its number. For -1 the conversion to size_t gives a
      // huge index, which fails the bounds check, and the cast back to int yields -1 again.
      return i < names.size() ? json(names[i]) : json(int(i));
    }
    case FieldKind::object: return ctx.write_object(static_cast<const ObjectRef*>(field)->get());
    case FieldKind::component: return ctx.write_component(type.get_component(field));
    case FieldKind::asset: return ctx.write_asset(type.get_asset(field));
    case FieldKind::list: {
      json a = json::array();
      // Each element goes through write_field with the element type, so lists of lists or of
      // bindings need no code of their own.
      for (std::size_t i = 0, n = type.size(field); i < n; ++i) a.push_back(write_field(*type.element, type.at(field, i), ctx));
      return a;
    }
    case FieldKind::binding: return write_binding(field, ctx);
  }
  return nullptr;
}

}  // namespace tb::content::detail
