#pragma once
// Fixed-point decimals with N fraction digits, exact under subtraction, and the
// remainder that hands out rounded percentages so that they and the rest add up to
// exactly 100 at the shown number of digits. Texts always use "." and no grouping.

#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <tuple>

namespace dec {

// The number format a text is written with, taken from a stream's locale.
class decimal_format {
 public:
  decimal_format(char decimalPoint, char thousandsSep, bool grouping, std::string groupingText)
      : decimalPoint_(decimalPoint), thousandsSep_(thousandsSep), grouping_(grouping),
        groupingText_(std::move(groupingText)) {}
  virtual ~decimal_format() = default;

  virtual bool change_thousands_if_needed() const { return true; }
  virtual char decimal_point() const { return decimalPoint_; }
  virtual char thousands_sep() const { return thousandsSep_; }
  virtual bool thousands_grouping() const { return grouping_; }
  virtual std::string grouping() const { return groupingText_; }

  // The locale's numpunct answers; without that facet ".", "," and no grouping.
  static decimal_format FromLocale(const std::locale& locale);

 private:
  char decimalPoint_;
  char thousandsSep_;
  bool grouping_;
  std::string groupingText_;
};

}  // namespace dec

// Groups the integer digits by a decimal_format while installed in a stream.
class decimal_format_punct : public std::numpunct<char> {
 public:
  explicit decimal_format_punct(const dec::decimal_format& format) : format_(format) {}

 protected:
  char do_thousands_sep() const override { return format_.thousands_sep(); }
  std::string do_grouping() const override { return format_.grouping(); }

 private:
  const dec::decimal_format& format_;
};

namespace kestrix {

inline constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The text of `scaled` (the value times 10^digits); the format from the classic locale.
std::string FixedDecimalText(int64_t scaled, int digits);
// `x` times 10^digits: the integer part truncated, the fraction rounded half away from
// zero. Values beyond the 64-bit range saturate; NaN is 0.
int64_t FixedDecimalScaled(double x, int digits);

template <int N>
class FixedDecimal {
  static_assert(N >= 0 && N <= 6);

 public:
  FixedDecimal() = default;
  explicit FixedDecimal(double x) : scaled_(FixedDecimalScaled(x, N)) {}

  // Saturates instead of wrapping at the ends of the 64-bit range.
  FixedDecimal operator-(const FixedDecimal& other) const {
    int64_t v;
    if (__builtin_sub_overflow(scaled_, other.scaled_, &v))
      v = other.scaled_ < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return FromScaled(v);
  }
  FixedDecimal& operator-=(const FixedDecimal& other) { return *this = *this - other; }
  int64_t Scaled() const { return scaled_; }
  std::string Text() const { return FixedDecimalText(scaled_, N); }

 private:
  static FixedDecimal FromScaled(int64_t v) {
    FixedDecimal d;
    d.scaled_ = v;
    return d;
  }
  int64_t scaled_ = 0;
};

// Hands out rounded shares of a start value and keeps what remains.
class PercentRemainder {
 public:
  // `digits` is the decimal-places setting; outside 0..6 it counts as 2.
  void Start(double value, int digits);
  // `x` rounded to the digits in use, taken from the remainder; its text.
  std::string Take(double x);
  std::string Rest() const;
  int Digits() const { return digits_; }

 private:
  int32_t digits_ = 2;
  std::tuple<FixedDecimal<0>, FixedDecimal<1>, FixedDecimal<2>, FixedDecimal<3>, FixedDecimal<4>, FixedDecimal<5>,
             FixedDecimal<6>>
      values_;
};

}  // namespace kestrix
