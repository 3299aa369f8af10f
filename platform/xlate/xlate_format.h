// Formatting a table text with printf conversions, checked: the text's conversion
// specifiers must read exactly the kinds of the arguments given (printf_conversions.h).
// A translation that does not match falls back to the English text; when English
// does not match either (a fault of the program, which the key-coverage test
// catches), the English text is returned unformatted and the fault logged, so no
// argument is ever read that was not passed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "printf_conversions.h"

namespace xlate::detail {

template <class T>
constexpr ArgKind arg_kind() {
  using U = std::decay_t<T>;  // string literals arrive as char arrays
  if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char*> ||
                std::is_same_v<U, char*>) {
    return ArgKind::String;
  } else if constexpr (std::is_enum_v<U>) {
    return arg_kind<std::underlying_type_t<U>>();
  } else if constexpr (std::is_integral_v<U>) {
    static_assert(sizeof(U) <= 8);
    return sizeof(U) <= 4 ? ArgKind::Int : ArgKind::Int64;
  } else if constexpr (std::is_floating_point_v<U>) {
    static_assert(!std::is_same_v<U, long double>, "long double is not a table format argument");
    return ArgKind::Double;
  } else {
    static_assert(std::is_pointer_v<U>, "unsupported argument type for a table format");
    return ArgKind::Pointer;
  }
}

// What printf receives for an argument.
template <class T>
auto pass(const T& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, std::string>) return v.c_str();
  else if constexpr (std::is_enum_v<U>) return static_cast<std::underlying_type_t<U>>(v);
  else return v;
}

// The text to format: the current language's when its specifiers match `kinds`,
// else English's when that matches; `ok` false when neither does (the English text,
// or empty, is then returned for display as it is).
const char* pick_format(const char* key, std::span<const ArgKind> kinds, bool& ok);

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace xlate::detail

// Formats the text of `key` with `args` (integers, floating point, const char*,
// std::string, pointers).
template <class... Args>
std::string xlate_format(const char* key, const Args&... args) {
  static constexpr std::array<xlate::ArgKind, sizeof...(Args)> kinds{xlate::detail::arg_kind<Args>()...};
  bool ok = false;
  const char* format = xlate::detail::pick_format(key, kinds, ok);
  if (!ok) return format;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  return xlate::detail::format_text(format, xlate::detail::pass(args)...);
#pragma GCC diagnostic pop
}
