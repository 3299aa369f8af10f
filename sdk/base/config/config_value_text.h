// Text forms of the values kept in a camera's configuration: numbers as decimal
// text and byte blobs as 'x' followed by two lower-case hexadecimal digits per byte.
// Stored files, registry values and device storage blocks hold these forms, so they
// must not change.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ostrel {

// Reads a decimal integer as the stream readers of stored configurations always
// have: blanks around it are allowed, so is one '+' or '-'; the value must fit T.
// An unsigned T takes a negative text modulo 2^bits ("-1" is the largest value).
template <typename T>
std::optional<T> ParseStoredNumber(std::string_view text) {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if constexpr (std::is_signed_v<T>) {
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<T>::max()) + 1
                                    : uint64_t(std::numeric_limits<T>::max());
    if (magnitude > limit) return std::nullopt;
    return T(negative ? -int64_t(magnitude) : int64_t(magnitude));
  } else {
    if (magnitude > std::numeric_limits<T>::max()) return std::nullopt;
    return negative ? T(T(0) - T(magnitude)) : T(magnitude);
  }
}

// Decimal text of an integer (a byte is a number, never a character).
template <typename T>
std::string StoredNumberText(T value) {
  static_assert(std::is_integral_v<T>);
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, +value);
  return std::string(buffer, result.ptr);
}

// "x" followed by the bytes in lower-case hexadecimal, high digit first.
std::string EncodeBlob(const uint8_t* bytes, size_t length);

// Accepts "x" + an even number of digits, or an even number of digits without the
// 'x'; digits of either case. Anything else is nullopt.
std::optional<std::vector<uint8_t>> DecodeBlob(std::string_view text);

}  // namespace ostrel
