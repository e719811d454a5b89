#include "platform/scene/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tb {
namespace {

// A callable that owns a counter: copies share it, so the test sees every live copy.
struct Counted {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  int operator()(int x) const { return ++*calls + x; }
};

// Larger than the inline room: kept on the heap, and must behave the same.
struct Big {
  std::array<long long, 16> pad{};
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  int operator()(int x) const { return ++*calls + x + int(pad[0]); }
};

template <class F>
void copies_and_moves_keep_the_callable(F f) {
  std::shared_ptr<int> calls = f.calls;
  InlineFunction<int(int)> a(f);
  EXPECT_EQ(a(10), 11);
  InlineFunction<int(int)> b = a;  // both refer to the same counter, each its own callable
  EXPECT_EQ(b(10), 12);
  InlineFunction<int(int)> c = std::move(a);
  EXPECT_FALSE(a);  // NOLINT: moved-from is empty
  EXPECT_EQ(c(0), 3);
  a = c;
  c = nullptr;
  EXPECT_FALSE(c);
  EXPECT_EQ(a(0), 4);
  b = std::move(a);
  EXPECT_EQ(b(0), 5);
  EXPECT_EQ(*calls, 5);
  const long before = calls.use_count();
  b = InlineFunction<int(int)>();
  EXPECT_EQ(calls.use_count(), before - 1) << "the callable is destroyed when replaced";
}

TEST(InlineFunction, SmallAndLargeCallablesCopyMoveAndDestroyAlike) {
  copies_and_moves_keep_the_callable(Counted{});
  copies_and_moves_keep_the_callable(Big{});
}

TEST(InlineFunction, EmptyOnesAreFalseAndThrowWhenCalled) {
  InlineFunction<void()> none;
  EXPECT_FALSE(none);
  EXPECT_THROW(none(), std::bad_function_call);
  EXPECT_FALSE(InlineFunction<void()>(std::function<void()>()));
  EXPECT_FALSE(InlineFunction<void()>(static_cast<void (*)()>(nullptr)));
}

TEST(InlineFunction, TakesStdFunctionsAndPassesArgumentsAndResults) {
  std::function<int(int)> twice = [](int x) { return 2 * x; };
  InlineFunction<int(int)> f = twice;
  EXPECT_EQ(f(21), 42);
  auto owned = std::make_unique<int>(7);
  InlineFunction<int()> capturing = [p = std::shared_ptr<int>(std::move(owned))] { return *p; };
  EXPECT_EQ(capturing(), 7);
  EXPECT_THROW(InlineFunction<void()>([] { throw std::runtime_error("x"); })(), std::runtime_error);
}

}  // namespace
}  // namespace tb
