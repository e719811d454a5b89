// std::to_chars and std::from_chars for float and double, for a standard library that has only
// the integer ones (see charconv beside this file), on plain C library calls:
// - to_chars: the shortest digits are the fewest of printf's correctly rounded ones that strtod
//   reads back as the value, laid out as fixed or scientific asks.
// - from_chars: the longest prefix of the format's pattern, read by strtod.
#pragma once
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace tb::compat {

namespace detail {

template <class T>
bool reads_back(const char* text, T value) {
  if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr) == value;
  else return std::strtod(text, nullptr) == value;
}

// Adds one to the last of n decimal digits; false when they were all nines.
inline bool step_up(char* digits, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return true;
    }
    digits[i] = '0';
  }
  return false;
}

// The shortest significand digits of a finite, positive value, d1 d2 ... dn with value close to
// d1.d2...dn times ten to the exponent; returns n.
template <class T>
int shortest_digits(T value, char* digits, int& exponent) {
  constexpr int max_digits = std::is_same_v<T, float> ? 9 : 17;
  char text[64];
  for (int n = 1; n <= max_digits; ++n) {
    std::snprintf(text, sizeof text, "%.*e", n - 1, double(value));
    // text: d[.ddd]e±xx
    int k = 0;
    for (const char* p = text; *p && *p != 'e'; ++p)
      if (*p != '.') digits[k++] = *p;
    exponent = std::atoi(std::strchr(text, 'e') + 1);
    auto try_digits = [&](const char* d, int e) {
      char probe[64];
      std::snprintf(probe, sizeof probe, "%c.%.*se%d", d[0], n - 1, d + 1, e);
      return reads_back(probe, value);
    };
    if (try_digits(digits, exponent)) return n;
    // At a power of two the interval that reads back is narrower below the value than above: the
    // nearest n digits may lie below and miss it while the next n digits up are inside.
    char up[32];
    std::memcpy(up, digits, std::size_t(n));
    int e_up = exponent;
    if (!step_up(up, n)) {
      up[0] = '1';
      std::memset(up + 1, '0', std::size_t(n - 1));
      ++e_up;
    }
    if (try_digits(up, e_up)) {
      std::memcpy(digits, up, std::size_t(n));
      exponent = e_up;
      return n;
    }
  }
  return max_digits;  // not reached: max_digits always reads back
}

inline std::to_chars_result put(char* first, char* last, const char* text, std::size_t length) {
  if (std::size_t(last - first) < length) return {last, std::errc::value_too_large};
  std::memcpy(first, text, length);
  return {first + length, std::errc()};
}

}  // namespace detail

// As std::to_chars(first, last, value, fmt) for fmt fixed or scientific; general and hex are
// refused with invalid_argument.
template <class T>
std::to_chars_result to_chars(char* first, char* last, T value, std::chars_format fmt) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  if (fmt != std::chars_format::fixed && fmt != std::chars_format::scientific) return {first, std::errc::invalid_argument};
  char out[400];  // the widest double in fixed notation is 309 digits and a sign
  int length = 0;
  if (std::signbit(value)) out[length++] = '-';
  if (std::isnan(value) || std::isinf(value)) {
    std::memcpy(out + length, std::isnan(value) ? "nan" : "inf", 3);
    return detail::put(first, last, out, std::size_t(length + 3));
  }
  const T magnitude = std::fabs(value);
  char digits[32];
  int exponent = 0, n = 1;
  if (magnitude == 0) digits[0] = '0';
  else n = detail::shortest_digits(magnitude, digits, exponent);
  if (fmt == std::chars_format::scientific) {
    out[length++] = digits[0];
    if (n > 1) {
      out[length++] = '.';
      for (int i = 1; i < n; ++i) out[length++] = digits[i];
    }
    length += std::snprintf(out + length, sizeof out - std::size_t(length), "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  } else if (exponent >= n - 1) {
    // No fraction: every candidate is as long, so the nearest whole number is the one.
    length += std::snprintf(out + length, sizeof out - std::size_t(length), "%.0f", double(magnitude));
  } else if (exponent >= 0) {
    for (int i = 0; i < n; ++i) {
      if (i == exponent + 1) out[length++] = '.';
      out[length++] = digits[i];
    }
  } else {
    out[length++] = '0';
    out[length++] = '.';
    for (int i = -1; i > exponent; --i) out[length++] = '0';
    for (int i = 0; i < n; ++i) out[length++] = digits[i];
  }
  return detail::put(first, last, out, std::size_t(length));
}

// As std::from_chars(first, last, value, fmt) for fmt general, fixed or scientific: no leading
// space or '+', "inf", "infinity" and "nan" in any case; overflow, and underflow to zero, leave
// value unchanged.
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value,
                                  std::chars_format fmt = std::chars_format::general) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); };
  auto starts = [&](const char* p, const char* word) {
    for (; *word; ++word, ++p)
      if (p == last || lower(*p) != *word) return false;
    return true;
  };
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (fmt == std::chars_format::hex) return {first, std::errc::invalid_argument};
  if (starts(p, "inf")) {
    p += starts(p, "infinity") ? 8 : 3;
  } else if (starts(p, "nan")) {
    p += 3;
    // nan(chars): letters, digits and underscores; without the closing bracket it is plain nan.
    const char* q = p;
    if (q != last && *q == '(') {
      ++q;
      while (q != last && (is_digit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
  } else {
    const char* digits_start = p;
    while (p != last && is_digit(*p)) ++p;
    bool any = p != digits_start;
    if (p != last && *p == '.') {
      const char* fraction = ++p;
      while (p != last && is_digit(*p)) ++p;
      any = any || p != fraction;
      if (!any) p = fraction - 1;
    }
    if (!any) return {first, std::errc::invalid_argument};
    const bool exponent_allowed = fmt != std::chars_format::fixed;
    if (exponent_allowed && p != last && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (q != last && is_digit(*q)) {
        while (q != last && is_digit(*q)) ++q;
        p = q;
      } else if (fmt == std::chars_format::scientific) {
        return {first, std::errc::invalid_argument};
      }
    } else if (fmt == std::chars_format::scientific) {
      return {first, std::errc::invalid_argument};
    }
  }
  // strtod wants a terminated string; the text matched is short unless someone pads it.
  std::string text(first, p);
  errno = 0;
  char* end = nullptr;
  T parsed;
  if constexpr (std::is_same_v<T, float>) parsed = std::strtof(text.c_str(), &end);
  else parsed = std::strtod(text.c_str(), &end);
  // strtod flags subnormal results too; those are in range, only overflow and underflow to zero
  // are not.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc()};
}

}  // namespace tb::compat
