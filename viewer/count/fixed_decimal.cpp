/*
 * Converts doubles to 64-bit integers scaled by a power of ten, writes those as text, and hands
 * out rounded shares of a start value. Rounding happens once, in FixedDecimalScaled; everything
 * after it is integer arithmetic, so shares and remainder add up exactly unless a value saturates.
 * Start comes before Take and Rest, because it picks the precision and sets the remainder they
 * work on. The two free functions index kPowersOfTen with `digits`, which must be 0 to 6.
 */
#include "fixed_decimal.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace dec {

decimal_format decimal_format::FromLocale(const std::locale& locale) {
  if (!std::has_facet<std::numpunct<char>>(locale)) return decimal_format('.', ',', false, {});
  const auto& punct = std::use_facet<std::numpunct<char>>(locale);
  std::string grouping = punct.grouping();
  // Read before the string is moved from in the return statement.
  const bool grouped = !grouping.empty();
  return decimal_format(punct.decimal_point(), punct.thousands_sep(), grouped, std::move(grouping));
}

}  // namespace dec

namespace kestrix {

int64_t FixedDecimalScaled(double x, int digits) {
  const int64_t power = kPowersOfTen[digits];
  // NaN fails both range comparisons below and would reach the integer cast, so it is handled
  // first.
  if (std::isnan(x)) return 0;
  const double i = std::trunc(x);
  // Saturate where the scaled integer part would leave the 64-bit range.
  const double limit = double(std::numeric_limits<int64_t>::max() / power) - 1;
  if (i >= limit) return std::numeric_limits<int64_t>::max();
  if (i <= -limit) return std::numeric_limits<int64_t>::min();
  // The fraction keeps the sign of x: -2.25 at 1 digit gives i = -2 and f = -2.5, which rounds to
  // -3 and yields -23. A fraction that rounds up to a full unit carries over in the sum below.
  const double f = (x - i) * double(power);
  const int64_t rounded = f < 0 ? int64_t(f - 0.5) : int64_t(f + 0.5);
  return int64_t(i) * power + rounded;
}

std::string FixedDecimalText(int64_t scaled, int digits) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  const dec::decimal_format format = dec::decimal_format::FromLocale(out.getloc());
  const int64_t power = kPowersOfTen[digits];
  const int64_t b = scaled / power;
  const int64_t a = scaled % power;
  // Magnitudes as unsigned, so that the most negative value has one too.
  uint64_t whole = uint64_t(b), fraction = uint64_t(a);
  // Division truncates towards zero, so for -50 at 2 digits the whole part is 0 and only the
  // remainder still shows the sign.
  if (b < 0 || a < 0) {
    out << '-';
    whole = b < 0 ? 0 - uint64_t(b) : uint64_t(b);
    fraction = a < 0 ? 0 - uint64_t(a) : uint64_t(a);
  }
  if (format.thousands_grouping() && format.change_thousands_if_needed()) {
    const std::locale saved = out.getloc();
    // The locale owns the new facet, but the facet only refers to `format`, which has to live
    // until the saved locale is back.
    out.imbue(std::locale(saved, new decimal_format_punct(format)));
    out << whole;
    out.imbue(saved);
  } else {
    out << whole;
  }
  if (digits > 0) {
    // The width applies to the next output only, so it is set directly before the fraction; 305 at
    // 2 digits needs it to give 3.05 and not 3.5.
    out << format.decimal_point() << std::right << std::setfill('0') << std::setw(digits) << fraction;
  }
  return out.str();
}

namespace {

// std::get needs an index known at compile time, so the switch maps the runtime digit count to a
// tuple element. `f` must return the same type for each of them.
template <typename F>
decltype(auto) WithDigits(auto& values, int digits, F&& f) {
  switch (digits) {
    case 0: return f(std::get<0>(values));
    case 1: return f(std::get<1>(values));
    case 3: return f(std::get<3>(values));
    case 4: return f(std::get<4>(values));
    case 5: return f(std::get<5>(values));
    case 6: return f(std::get<6>(values));
    default: return f(std::get<2>(values));
  }
}

}  // namespace

void PercentRemainder::Start(double value, int digits) {
  digits_ = digits >= 0 && digits <= 6 ? digits : 2;
  // Only the element for these digits is set; the others keep old values, which are not read while
  // digits_ selects this one.
  WithDigits(values_, digits_, [value](auto& v) { v = std::remove_reference_t<decltype(v)>(value); });
}

std::string PercentRemainder::Take(double x) {
  return WithDigits(values_, digits_, [x](auto& v) {
    const std::remove_reference_t<decltype(v)> share(x);
    // Subtracts the rounded share, the same value that is returned as text, and not x itself.
    v -= share;
    return share.Text();
  });
}

std::string PercentRemainder::Rest() const {
  return WithDigits(values_, digits_, [](const auto& v) { return v.Text(); });
}

}  // namespace kestrix
