/*
 * Checks the rounding, text and subtraction of fixed decimals, the remainder built on them, and
 * the locale handling. TextOf joins scaling and formatting, so most expectations are the final
 * text. The locale test changes the process-wide C++ and Qt defaults and has to restore both, or
 * later tests would run under German settings.
 */
#include "fixed_decimal.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace kestrix {
namespace {

struct FixedCase {
  int digits;
  double value;
  const char* text;
};

std::string TextOf(int digits, double value) { return FixedDecimalText(FixedDecimalScaled(value, digits), digits); }

TEST(FixedDecimal, RoundsHalvesAwayFromZeroAndPadsTheFraction) {
  // -0.00004 at 4 digits scales to 0 and therefore prints without a minus sign, while -0.05 at 2
  // digits keeps it.
  const FixedCase cases[] = {
      {0, 12.5, "13"},      {0, -12.5, "-13"},   {0, 12.49, "12"},      {2, 0.05, "0.05"},
      {2, 3.1, "3.10"},     {2, -0.05, "-0.05"}, {2, -3.1, "-3.10"},    {3, 7.0004, "7.000"},
      {3, 7.0006, "7.001"}, {1, 33.35, "33.4"},  {6, -2.25, "-2.250000"}, {2, 1234567.891, "1234567.89"},
      {2, 0.0, "0.00"},     {4, -0.00004, "0.0000"},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(TextOf(c.digits, c.value), c.text) << c.digits << " digits of " << c.value;
}

TEST(FixedDecimal, TypedValuesSubtractExactly) {
  FixedDecimal<1> hundred(100.0);
  hundred -= FixedDecimal<1>(33.35);
  hundred -= FixedDecimal<1>(33.35);
  hundred -= FixedDecimal<1>(33.3);
  // In tenths: 1000 - 334 - 334 - 333 = -1. Subtracting the unrounded doubles would leave about 0
  // instead.
  EXPECT_EQ(hundred.Scaled(), -1);
  EXPECT_EQ(hundred.Text(), "-0.1");
  // A negative remainder below one keeps its sign although its integer part is 0.
  EXPECT_EQ((FixedDecimal<2>(0.0) - FixedDecimal<2>(0.5)).Text(), "-0.50");
}

TEST(FixedDecimal, ValuesOutsideTheRangeSaturateAndNanIsZero) {
  EXPECT_EQ(FixedDecimalScaled(std::numeric_limits<double>::quiet_NaN(), 2), 0);
  EXPECT_EQ(FixedDecimalScaled(1e300, 6), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(FixedDecimalScaled(-std::numeric_limits<double>::infinity(), 0), std::numeric_limits<int64_t>::min());
  // The most negative value still has a text, and subtracting past the end saturates.
  EXPECT_EQ(FixedDecimalText(std::numeric_limits<int64_t>::min(), 0), "-9223372036854775808");
  // Both operands fit in 64 bits, but their difference of -18e18 does not.
  EXPECT_EQ((FixedDecimal<0>(-9e18) - FixedDecimal<0>(9e18)).Scaled(), std::numeric_limits<int64_t>::min());
}

TEST(PercentRemainder, SharesAndRestAddUpAtTheShownDigits) {
  PercentRemainder r;
  r.Start(100, 1);
  EXPECT_EQ(r.Take(33.35), "33.4");
  EXPECT_EQ(r.Take(33.35), "33.4");
  EXPECT_EQ(r.Take(33.3), "33.3");
  EXPECT_EQ(r.Rest(), "-0.1");

  // Starting again discards the old remainder of -0.1 and may change the digit count.
  r.Start(100, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Take(100.0 / 3), "33");
  EXPECT_EQ(r.Rest(), "1");

  // A setting outside 0..6 counts as two digits.
  for (int digits : {-1, 7}) {
    r.Start(100, digits);
    EXPECT_EQ(r.Digits(), 2);
    EXPECT_EQ(r.Take(12.345), "12.35");
    EXPECT_EQ(r.Rest(), "87.65");
  }
}

// A numpunct as a German user's settings give it: decimal comma, grouped by points.
struct GermanPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // One character with the value 3, not the digit '3': numpunct reads each character as a group
  // size, and the last one repeats.
  std::string do_grouping() const override { return "\3"; }
};

TEST(FixedDecimal, TextIgnoresTheUsersLocale) {
  const std::locale german(std::locale::classic(), new GermanPunct);
  // New streams start with the global locale, so a text function that did not set the classic one
  // would write "1.234.567,50" below.
  const std::locale savedGlobal = std::locale::global(german);
  // A default-constructed QLocale takes the current default, so it must be made before setDefault.
  const QLocale savedQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(TextOf(2, 1234567.5), "1234567.50");
  PercentRemainder r;
  r.Start(100, 2);
  EXPECT_EQ(r.Take(12345.625), "12345.63");
  // The EXPECT checks do not leave the function when they fail, so both defaults are restored even
  // then.
  QLocale::setDefault(savedQt);
  std::locale::global(savedGlobal);
}

TEST(DecimalFormat, TakesTheLocalesPunctuationAndGroupsThroughTheFacet) {
  const dec::decimal_format classic = dec::decimal_format::FromLocale(std::locale::classic());
  EXPECT_EQ(classic.decimal_point(), '.');
  EXPECT_FALSE(classic.thousands_grouping());
  EXPECT_TRUE(classic.change_thousands_if_needed());

  const dec::decimal_format german = dec::decimal_format::FromLocale(std::locale(std::locale::classic(), new GermanPunct));
  EXPECT_EQ(german.decimal_point(), ',');
  EXPECT_EQ(german.thousands_sep(), '.');
  EXPECT_TRUE(german.thousands_grouping());
  EXPECT_EQ(german.grouping(), "\3");

  std::ostringstream out;
  // The facet refers to `german`, which must outlive the stream's use of it.
  out.imbue(std::locale(std::locale::classic(), new decimal_format_punct(german)));
  out << 1234567;
  EXPECT_EQ(out.str(), "1.234.567");
}

}  // namespace
}  // namespace kestrix
