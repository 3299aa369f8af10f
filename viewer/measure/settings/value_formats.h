// How measured numbers are shown: the "Decimal" setting's fixed-point forms, made in
// the C locale and then shown with the user's decimal separator.
#pragma once

#include <QChar>
#include <QString>

namespace kestrix {

inline constexpr int kMaxDecimals = 6;

// The four forms of every decimals setting; at two decimals they read "1.50",
// "(1.50, 2.00)", "1.50, 2.00" and "1.50, ".
enum class ValueForm {
  kSingle,    // one number
  kPoint,     // a coordinate pair in brackets
  kPair,      // two numbers of the same kind
  kListItem,  // a number followed by the list separator, to be continued
};

// `value` with `decimals` (clamped to 0..6) digits after the separator.
QString FormatValue(double value, int decimals, QChar separator);
// One of the forms; `second` is used by the point and the pair only. Where the user's
// decimal separator is a comma, numbers are parted by "; " so that they stay readable.
QString FormatValues(ValueForm form, double first, double second, int decimals, QChar separator);

}  // namespace kestrix
