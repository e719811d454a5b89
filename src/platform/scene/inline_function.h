/*
 * Keeps a callable either as itself in storage_ or as a pointer there to a heap copy, with ops_
 * pointing at a static table of functions made for that type and place. Calls, copies, moves and
 * destruction all go through that table, so the wrapper needs no knowledge of the type after
 * construction. A null ops_ means empty: storage_ is then not read, and a call throws
 * std::bad_function_call. A move hands over the contents and clears the source's ops_, so its
 * destructor has nothing left to destroy.
 */
#pragma once
// A copyable callable like std::function that keeps callables of up to `Capacity` bytes in
// itself: the lambdas that play hands to tweens and routines (a handle or two, a weak pointer)
// cost no allocation. Larger callables go to the heap.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace tb {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: converts like std::function
    // A null pointer or an empty std::function leaves this empty too, so that operator bool tells
    // the truth and no call reaches a null target.
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || is_std_function<D>::value) {
      if (!f) return;
    }
    if constexpr (fits<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
      ops_ = &inline_ops<D>;
    } else {
      *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(f));
      ops_ = &heap_ops<D>;
    }
  }
  InlineFunction(const InlineFunction& other) : ops_(other.ops_) {
    if (ops_) ops_->copy(storage_, other.storage_);
  }
  InlineFunction(InlineFunction&& other) noexcept : ops_(other.ops_) {
    if (ops_) ops_->move(storage_, other.storage_);
    other.ops_ = nullptr;
  }
  InlineFunction& operator=(const InlineFunction& other) {
    if (this != &other) {
      // Copied aside first: if the copy throws, this still holds its old callable.
      InlineFunction copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      ops_ = other.ops_;
      if (ops_) ops_->move(storage_, other.storage_);
      other.ops_ = nullptr;
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  ~InlineFunction() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  // Const, yet the callable is invoked as non-const, so a mutable lambda can change its captures.
  R operator()(Args... args) const {
    if (!ops_) throw std::bad_function_call();
    return ops_->call(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
  }

 private:
  template <class T>
  struct is_std_function : std::false_type {};
  template <class S>
  struct is_std_function<std::function<S>> : std::true_type {};

  struct Ops {
    R (*call)(void*, Args&&...);
    void (*copy)(void*, const void*);
    void (*move)(void*, void*);  // leaves the source destroyed
    void (*destroy)(void*);
  };
  // The no-throw move is required because the move operations here are noexcept; a type without it
  // goes to the heap, where a move only copies the pointer. With the default 48, a 56-byte lambda
  // goes there too.
  template <class D>
  static constexpr bool fits = sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t) &&
                               std::is_nothrow_move_constructible_v<D>;
  template <class D>
  static constexpr Ops inline_ops{
      [](void* s, Args&&... a) -> R { return std::invoke(*static_cast<D*>(s), std::forward<Args>(a)...); },
      [](void* d, const void* s) { ::new (d) D(*static_cast<const D*>(s)); },
      [](void* d, void* s) {
        ::new (d) D(std::move(*static_cast<D*>(s)));
        static_cast<D*>(s)->~D();
      },
      [](void* s) { static_cast<D*>(s)->~D(); },
  };
  template <class D>
  static constexpr Ops heap_ops{
      [](void* s, Args&&... a) -> R { return std::invoke(**static_cast<D**>(s), std::forward<Args>(a)...); },
      [](void* d, const void* s) { *static_cast<D**>(d) = new D(**static_cast<D* const*>(s)); },
      [](void* d, void* s) { *static_cast<D**>(d) = *static_cast<D**>(s); },
      [](void* s) { delete *static_cast<D**>(s); },
  };
  void reset() {
    if (ops_) ops_->destroy(storage_);
    ops_ = nullptr;
  }

  // Never smaller than a pointer: a Capacity of 4 must still hold the heap pointer.
  alignas(std::max_align_t) unsigned char storage_[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace tb
