// The browser build's floating-point to_chars and from_chars (browser/compat), checked against this
// standard library's own, which has them.
#include "../../browser/compat/charconv_float.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Only these two formats are compared, because the to_chars under test answers invalid_argument
// for general and hex.
constexpr std::chars_format kFormats[] = {std::chars_format::fixed, std::chars_format::scientific};

template <class T>
std::string ours(T v, std::chars_format f) {
  // Fixed notation sets the size: a negative subnormal double can need "-0." and 324 decimals, 327
  // characters, while the largest double has 309 digits.
  char buf[512];
  auto r = tb::compat::to_chars(buf, buf + sizeof buf, v, f);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

template <class T>
std::string theirs(T v, std::chars_format f) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, f);
  return std::string(buf, r.ptr);
}

template <class T>
void expect_same(T v) {
  // ASSERT_EQ returns from this function only, so it must stay void, and a caller's loop goes on
  // to its next value after a mismatch.
  for (auto f : kFormats) ASSERT_EQ(ours(v, f), theirs(v, f)) << "format " << int(f);
}

template <class T, class Bits>
void expect_same_for_random_bits(int count) {
  // The fixed seed gives the same values in every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < count; ++i) {
    // For a 32-bit Bits the cast keeps the low half of the 64-bit draw.
    const Bits bits = Bits(random());
    T v;
    // Copying raw bits reaches subnormals, infinities and huge exponents that a uniform draw over
    // a numeric range would hardly hit.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isnan(v)) expect_same(v);  // the sign and payload of a NaN are not spelled alike
  }
}

TEST(CharconvFloat, ToCharsMatchesTheStandardLibrary) {
  const float floats[] = {0.0f, -0.0f, 1.0f, 0.1f, 200.0f, 1e-7f, 123.456f, 16777217.0f, 1e30f, 0.3f,
                          std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float v : floats) expect_same(v);
  const double doubles[] = {0.0, 0.1, 2.0 / 3.0, 1e22, 1e23, 5e-324, std::numeric_limits<double>::max(), -1e-300};
  for (double v : doubles) expect_same(v);
  // Powers of two are where the interval that reads back is lopsided.
  for (int e = -149; e < 128; ++e) expect_same(std::ldexp(1.0f, e));
  // Steps of 3 begin at the smallest subnormal, 2^-1074, and end exactly on 2^1023, the largest
  // power of two a double holds.
  for (int e = -1074; e < 1024; e += 3) expect_same(std::ldexp(1.0, e));
  expect_same_for_random_bits<float, std::uint32_t>(50000);
  expect_same_for_random_bits<double, std::uint64_t>(10000);
}

TEST(CharconvFloat, ToCharsRefusesWhatItCannotDo) {
  // "123.5" needs five characters, so three are too few; on failure ptr must be the end of the
  // buffer.
  char small[3];
  auto r = tb::compat::to_chars(small, small + sizeof small, 123.5f, std::chars_format::fixed);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, small + sizeof small);
  char buf[64];
  EXPECT_EQ(tb::compat::to_chars(buf, buf + sizeof buf, 1.5, std::chars_format::general).ec, std::errc::invalid_argument);
  EXPECT_EQ(tb::compat::to_chars(buf, buf + sizeof buf, 1.5, std::chars_format::hex).ec, std::errc::invalid_argument);
}

TEST(CharconvFloat, FromCharsMatchesTheStandardLibrary) {
  const char* texts[] = {"0", "-0", "1", "+1", " 1", "1.5", "1.", "-.5", ".", "-", "e5", "1e5", "1e", "1e+",
                         "1E-3", "1.5e+3x", "inf", "-INF", "infinity", "infinit", "nan", "NaN(abc_1)", "nan(",
                         "nan(x", "1e40", "1e-50", "1e400", "1e-400", "3.4028235e38", "3.4028236e38", "0x1p3",
                         "00012", "12abc", "1.2.3", "4.9e-324", "1e-45", "1e-46", "123456789012345678901234567890"};
  const std::chars_format formats[] = {std::chars_format::general, std::chars_format::fixed, std::chars_format::scientific};
  for (std::chars_format f : formats) {
    for (const char* text : texts) {
      const char* end = text + std::strlen(text);
      // Both outputs start at the same 7, so a parse that fails and leaves its output alone still
      // compares equal.
      float a = 7, b = 7;
      auto ra = tb::compat::from_chars(text, end, a, f);
      auto rb = std::from_chars(text, end, b, f);
      EXPECT_EQ(ra.ptr - text, rb.ptr - text) << text << " format " << int(f);
      EXPECT_EQ(ra.ec, rb.ec) << text << " format " << int(f);
      // A NaN is unequal even to itself, so EXPECT_EQ would fail on a correct one.
      if (!std::isnan(b)) {
        EXPECT_EQ(a, b) << text << " format " << int(f);
      }
      // The double pass has its own limits: 1e40 overflows a float but fits here, and 1e400
      // overflows both.
      double c = 7, d = 7;
      auto rc = tb::compat::from_chars(text, end, c, f);
      auto rd = std::from_chars(text, end, d, f);
      EXPECT_EQ(rc.ptr - text, rd.ptr - text) << text << " format " << int(f) << " (double)";
      EXPECT_EQ(rc.ec, rd.ec) << text << " format " << int(f) << " (double)";
      if (!std::isnan(d)) {
        EXPECT_EQ(c, d) << text << " format " << int(f) << " (double)";
      }
    }
  }
}

}  // namespace
