/*
 * Compares formatted numbers with the output of snprintf over many values and decimals, then
 * checks the joined forms against literal texts for both separators.
 */
#include "value_formats.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <limits>

namespace kestrix {
namespace {

// The C library's "%.Nf" in the C locale is the reference for every decimals setting;
// settings outside 0..6 take the nearest one.
TEST(ValueFormats, NumbersReadAsTheFixedFormatOfTheirDecimals) {
  // These include ties and near ties: 2.5 at no decimals reads "2", and 2.675 at two reads "2.67"
  // because the stored double lies just below it. -DBL_MAX gives the longest text.
  const double values[] = {
      0.0, -0.0, 1.5, 2.5, 2.675, -3.14159265, 0.0005, 1e-7, 123456789.987654321, 1e21, -DBL_MAX};
  for (int decimals = -2; decimals <= 9; ++decimals) {
    const int used = decimals < 0 ? 0 : decimals > 6 ? 6 : decimals;
    for (const double v : values) {
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", used, v);
      EXPECT_EQ(FormatValue(v, decimals, QLatin1Char('.')), QString::fromLatin1(expected))
          << v << " at " << decimals;
    }
  }
  // The comma must not affect a text that has no decimals.
  EXPECT_EQ(FormatValue(std::numeric_limits<double>::infinity(), 2, QLatin1Char(',')),
            QStringLiteral("inf"));
}

TEST(ValueFormats, EachFormShowsTheUsersSeparator) {
  struct Case {
    ValueForm form;
    int decimals;
    char separator;
    const char* expected;
  };
  // At no decimals 1.5 and -2.25 become 2 and -2, the first being a tie that goes to the even
  // digit. The last case asks for nine decimals and gets six.
  const Case cases[] = {
      {ValueForm::kSingle, 2, '.', "1.50"},
      {ValueForm::kPoint, 2, '.', "(1.50, -2.25)"},
      {ValueForm::kPair, 2, '.', "1.50, -2.25"},
      {ValueForm::kListItem, 2, '.', "1.50, "},
      {ValueForm::kSingle, 2, ',', "1,50"},
      {ValueForm::kPoint, 2, ',', "(1,50; -2,25)"},
      {ValueForm::kPair, 2, ',', "1,50; -2,25"},
      {ValueForm::kListItem, 2, ',', "1,50; "},
      {ValueForm::kPoint, 0, ',', "(2; -2)"},
      {ValueForm::kPair, 6, '.', "1.500000, -2.250000"},
      {ValueForm::kListItem, 9, '.', "1.500000, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatValues(c.form, 1.5, -2.25, c.decimals, QLatin1Char(c.separator)),
              QString::fromLatin1(c.expected));
  }
}

}  // namespace
}  // namespace kestrix
