/*
 * Scans a printf format once from left to right and records the kind of argument each conversion
 * reads. After a '%', format_signature steps through flags, width, precision, length and
 * conversion letter in the order printf expects, and pushes a kind wherever an argument is
 * consumed. Any refusal returns nullopt at once, so a caller never sees a partial signature.
 */
#include "printf_conversions.h"

namespace xlate {
namespace {

enum class Length { None, Short, Long, LongDouble };

bool is_flag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<FormatSignature> format_signature(std::string_view text) {
  FormatSignature sig;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    ++i;
    if (i < n && text[i] == '%') {
      ++i;
      continue;
    }
    // Positional arguments: digits followed by '$'.
    size_t j = i;
    while (j < n && is_digit(text[j])) ++j;
    // Looks ahead with j because leading digits may also be a width: "%5d" stops at 'd' and leaves
    // i on the '5', while "%1$s" stops at '$'.
    if (j < n && j > i && text[j] == '$') return std::nullopt;

    while (i < n && is_flag(text[i])) ++i;
    if (i < n && text[i] == '*') {
      // printf reads a '*' before the value it applies to, so the order of pushes matters: "%*.*f"
      // gives Int, Int, Double.
      sig.push_back(ArgKind::Int);
      ++i;
    } else {
      while (i < n && is_digit(text[i])) ++i;
    }
    if (i < n && text[i] == '.') {
      ++i;
      if (i < n && text[i] == '*') {
        sig.push_back(ArgKind::Int);
        ++i;
      } else {
        while (i < n && is_digit(text[i])) ++i;
      }
    }
    Length length = Length::None;
    if (i < n && text[i] == 'h') {
      length = Length::Short;
      ++i;
      if (i < n && text[i] == 'h') ++i;
    } else if (i < n && text[i] == 'l') {
      length = Length::Long;
      ++i;
      if (i < n && text[i] == 'l') ++i;
    } else if (i < n && (text[i] == 'j' || text[i] == 'z' || text[i] == 't' || text[i] == 'q')) {
      length = Length::Long;
      ++i;
    } else if (i < n && text[i] == 'L') {
      length = Length::LongDouble;
      ++i;
    }
    if (i >= n) return std::nullopt;
    const char conv = text[i++];
    switch (conv) {
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        if (length == Length::LongDouble) return std::nullopt;
        // Short still gives Int, because char and short arguments are promoted to int in a
        // variable argument list.
        sig.push_back(length == Length::Long ? ArgKind::Int64 : ArgKind::Int);
        break;
      case 'c':
        if (length != Length::None) return std::nullopt;
        sig.push_back(ArgKind::Int);
        break;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        if (length == Length::LongDouble || length == Length::Short) return std::nullopt;
        sig.push_back(ArgKind::Double);
        break;
      case 's':
        if (length != Length::None) return std::nullopt;
        sig.push_back(ArgKind::String);
        break;
      case 'p':
        if (length != Length::None) return std::nullopt;
        sig.push_back(ArgKind::Pointer);
        break;
      default:  // 'n', wide 'C'/'S', Windows' "I64", unfinished or unknown
        return std::nullopt;
    }
  }
  return sig;
}

}  // namespace xlate
