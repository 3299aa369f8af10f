#include "imaging/coordinate_parse.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <optional>

namespace kestrix {
namespace {

// A decimal number at the start of `text` (an optional '+' allowed); the rest is left
// in `text`.
std::optional<double> TakeNumber(std::string_view& text) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc()) return std::nullopt;
  text = t.substr(size_t(end - t.data()));
  return v;
}

std::optional<int> TakeInt(std::string_view& text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc()) return std::nullopt;
  text.remove_prefix(size_t(end - text.data()));
  return v;
}

bool TakeText(std::string_view& text, std::string_view what) {
  if (text.substr(0, what.size()) != what) return false;
  text.remove_prefix(what.size());
  return true;
}

// Degrees, minutes, seconds with two separators and a terminator.
struct DmsForm {
  std::string_view first, second, end;
};
constexpr DmsForm kDmsForms[] = {{".", ".", ""}, {"\xC2\xBA", "'", "\""}, {"\xC2\xBA", ".", "'"}};

// One form at the start of `text`; the rest is left in `text`.
std::optional<double> TakeDms(std::string_view& text, const DmsForm& form) {
  std::string_view t = text;
  const bool negative = !t.empty() && t.front() == '-';
  const auto d = TakeInt(t);
  if (!d || !TakeText(t, form.first)) return std::nullopt;
  const auto m = TakeInt(t);
  if (!m || !TakeText(t, form.second)) return std::nullopt;
  const auto s = TakeInt(t);
  if (!s || !TakeText(t, form.end)) return std::nullopt;
  if (*m < 0 || *s < 0) return std::nullopt;
  text = t;
  const double magnitude = (negative ? -double(*d) : double(*d)) + *m / 60.0 + *s / 3600.0;
  return negative ? -magnitude : magnitude;
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool ApplyHemisphere(double& value, char letter, Axis axis) {
  const char c = char(std::toupper(static_cast<unsigned char>(letter)));
  const char positive = axis == Axis::Latitude ? 'N' : 'E';
  const char negative = axis == Axis::Latitude ? 'S' : 'W';
  if (c == positive) return true;
  if (c != negative) return false;
  if (value > 0) value = -value;
  return true;
}

namespace {
bool ParseAny(std::string_view text, double& value, Axis axis);
}

bool ParseCoordinate(std::string_view text, double& value, Axis axis) {
  // "nan" and "inf" are numbers to the converter but no place on Earth.
  double v = 0;
  if (!ParseAny(text, v, axis) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

namespace {

bool ParseAny(std::string_view text, double& value, Axis axis) {
  if (text.empty()) return false;
  // A plain number (which also takes "1E" as the start of an exponent: handled next).
  {
    std::string_view rest = text;
    const auto v = TakeNumber(rest);
    if (v && rest.empty()) {
      value = *v;
      return true;
    }
  }
  const char last = text.back();
  if (last == 'E' || last == 'e') {
    std::string_view rest = text.substr(0, text.size() - 1);
    const auto v = TakeNumber(rest);
    if (v && rest.empty()) {
      double out = *v;
      if (!ApplyHemisphere(out, last, axis)) return false;
      value = out;
      return true;
    }
  }
  // A number and one hemisphere letter.
  {
    std::string_view rest = text;
    const auto v = TakeNumber(rest);
    if (v && rest.size() == 1 && IsLetter(rest.front())) {
      double out = *v;
      if (!ApplyHemisphere(out, rest.front(), axis)) return false;
      value = out;
      return true;
    }
  }
  // Degrees, minutes and seconds: letter first, letter last, then no letter.
  if (IsLetter(text.front())) {
    for (const DmsForm& form : kDmsForms) {
      std::string_view rest = text.substr(1);
      const auto v = TakeDms(rest, form);
      if (v && rest.empty()) {
        double out = *v;
        if (!ApplyHemisphere(out, text.front(), axis)) return false;
        value = out;
        return true;
      }
    }
    return false;
  }
  for (const DmsForm& form : kDmsForms) {
    std::string_view rest = text;
    const auto v = TakeDms(rest, form);
    if (v && rest.size() == 1 && IsLetter(rest.front())) {
      double out = *v;
      if (!ApplyHemisphere(out, rest.front(), axis)) return false;
      value = out;
      return true;
    }
  }
  for (const DmsForm& form : kDmsForms) {
    std::string_view rest = text;
    const auto v = TakeDms(rest, form);
    if (v && rest.empty()) {
      value = *v;
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace kestrix
