/*
 * Builds the TypeInfo of one component type and hands it to the type registry during static
 * initialization. The macro at the end defines a static flag whose initializer calls registrar(),
 * which fills in what the C++ type itself provides, runs the declaration body to add settings,
 * fields and methods, then moves the result into types::add(). Member pointers are wrapped in
 * lambdas taking a plain Component, so later readers need not know the C++ type.
 */
#pragma once
// Declaring a component type, once, in its .cpp:
//   TB_COMPONENT(GameManager) {
//     t.priority(-50).singleton();
//     t.field("gameFail", &GameManager::gameFail);
//     t.field("levelHolder", &GameManager::levelHolder, tb::required);
//     t.method("ActiveUi", &GameManager::ActiveUi);
//   }
// Fields and methods of a base class are declared with the base's member pointers.
#include <string>
#include <type_traits>

#include "platform/scene/field.h"
#include "platform/scene/type_info.h"

namespace tb {

// Lets a declaration say tb::required in place of a bare true as the last argument of field().
inline constexpr bool required = true;

template <class T>
class TypeBuilder {
 public:
  using DeclareFn = void (*)(TypeBuilder<T>&);

  // The builder lives only for this call and its info is moved out at the end, so a declaration
  // must not keep a reference to it.
  static bool registrar(const char* name, DeclareFn declare) {
    TypeBuilder<T> b;
    b.info_.name = name;
    b.info_.type = typeid(T);
    // A type without a default constructor leaves create empty, and one that cannot be copied
    // leaves copy empty. Test these before calling them.
    if constexpr (std::is_default_constructible_v<T>)
      b.info_.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (std::is_copy_constructible_v<T>)
      b.info_.copy = [](const Component& c) {
        // The cast is unchecked, so the component must really be a T. An object of a class derived
        // from T would be copied as its T part only.
        return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(c)));
      };
    // Accepts classes derived from T too, unlike a comparison of type ids.
    b.info_.is_instance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    b.info_.hooks = hooks_of<T>();
    declare(b);
    types::add(std::move(b.info_));
    // The value carries no meaning; it gives the macro something to initialize its static flag
    // with.
    return true;
  }

  TypeBuilder& priority(int p) { info_.priority = p; return *this; }
  TypeBuilder& singleton() { info_.singleton = true; return *this; }
  // Checks authored values when content is loaded; returns "" or a plain problem message.
  TypeBuilder& check(std::string (*fn)(const T&)) {
    // fn is captured as a plain function pointer, so it can hold no state of its own. The
    // component passed in must be a T.
    info_.check = [fn](const Component& c) { return fn(static_cast<const T&>(c)); };
    return *this;
  }
  // Checked by the content validator only, never when the game loads the file.
  TypeBuilder& validate(std::string (*fn)(const T&)) {
    info_.validate_check = [fn](const Component& c) { return fn(static_cast<const T&>(c)); };
    return *this;
  }

  template <class C, class M>
  TypeBuilder& field(const char* name, M C::*member, bool is_required = false) {
    // C may be a base of T, which is how inherited members are declared. A member of an unrelated
    // class stops the build here.
    static_assert(std::is_base_of_v<C, T>, "field of another type");
    FieldInfo f;
    f.name = name;
    f.type = field_type_for<M>();
    f.required = is_required;
    // Stores how to reach the member, not an address, so one FieldInfo serves all components of
    // the type. The pointer returned is valid only as long as that component.
    f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C>
  TypeBuilder& method(const char* name, void (C::*fn)()) {
    // The number passed to add_method() is the index of the parameter's type in MethodArg, 0
    // meaning none. Reordering that variant means renumbering these overloads.
    return add_method(name, 0, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class C>
  TypeBuilder& method(const char* name, void (C::*fn)(int)) {
    return add_method(name, 1, [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(as_int(a)); });
  }
  template <class C>
  TypeBuilder& method(const char* name, void (C::*fn)(float)) {
    return add_method(name, 2, [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(as_float(a)); });
  }
  template <class C>
  TypeBuilder& method(const char* name, void (C::*fn)(const std::string&)) {
    // A mismatched argument is not an error: strings fall back to empty here, and references to
    // null below, so such methods must accept null.
    return add_method(name, 3, [fn](Component& c, const MethodArg& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
    });
  }
  template <class C>
  TypeBuilder& method(const char* name, void (C::*fn)(SceneObject*)) {
    return add_method(name, 4, [fn](Component& c, const MethodArg& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<SceneObject*>(a) ? std::get<SceneObject*>(a) : nullptr);
    });
  }
  template <class C>
  TypeBuilder& method(const char* name, void (C::*fn)(Component*)) {
    return add_method(name, 5, [fn](Component& c, const MethodArg& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<Component*>(a) ? std::get<Component*>(a) : nullptr);
    });
  }

 private:
  // Numbers convert both ways: 2.9 reaches an int method as 2, and 3 reaches a float method as
  // 3.0. Other kinds of argument become 0.
  static int as_int(const MethodArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return int(*f);
    return 0;
  }
  static float as_float(const MethodArg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return float(*i);
    return 0.0f;
  }
  TypeBuilder& add_method(const char* name, int kind, std::function<void(Component&, const MethodArg&)> call) {
    info_.methods.push_back(MethodInfo{name, std::move(call), kind});
    return *this;
  }
  TypeInfo info_;
};

}  // namespace tb

// Declares the function, registers it, then opens its definition, so the braces after the macro
// become the body. Type is pasted into identifiers and must be a single unqualified name; Name may
// differ from it.
#define TB_COMPONENT_NAMED(Type, Name)                                                  \
  static void tb_declare_##Type(::tb::TypeBuilder<Type>& t);                            \
  [[maybe_unused]] static const bool tb_registered_##Type =                             \
      ::tb::TypeBuilder<Type>::registrar(Name, &tb_declare_##Type);                     \
  static void tb_declare_##Type([[maybe_unused]] ::tb::TypeBuilder<Type>& t)

#define TB_COMPONENT(Type) TB_COMPONENT_NAMED(Type, #Type)
