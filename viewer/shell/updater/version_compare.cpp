#include "version_compare.h"

#include <algorithm>
#include <cstdint>

namespace kestrix::updater {
namespace {

// Takes the first component off `v` and answers its leading decimal value (0 when it
// starts with no digit). Saturates instead of overflowing on absurdly long numbers.
uint64_t TakeComponent(std::string_view& v) {
  const size_t dot = v.find('.');
  const std::string_view part = v.substr(0, dot);
  v = dot == std::string_view::npos ? std::string_view{} : v.substr(dot + 1);
  uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') break;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
  }
  return value;
}

}  // namespace

bool version_less(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    const uint64_t va = TakeComponent(a);
    const uint64_t vb = TakeComponent(b);
    if (va != vb) return va < vb;
  }
  return a < b;
}

bool version_match(std::string_view pattern, std::string_view text) {
  const auto fixed = static_cast<size_t>(std::count_if(
      pattern.begin(), pattern.end(), [](char c) { return c != '*'; }));
  if (text.size() < fixed) return false;
  // Greedy scan that backtracks only to the last "*": linear in practice, and never
  // exponential on patterns with many stars (the description is outside input).
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace kestrix::updater
