// How measured numbers are shown: the "Decimal" setting's fixed-point forms, made in
// the C locale and then shown with the user's decimal separator.
#pragma once

#include <QChar>
#include <QString>

namespace kestrix {

inline constexpr int kMaxDecimals = 6;

// `value` with `decimals` (clamped to 0..6) digits after the separator.
QString FormatValue(double value, int decimals, QChar separator);
// "(x, y)" of a point. With a comma as decimal separator the two numbers are parted
// by "; " so that they stay readable.
QString FormatPoint(double x, double y, int decimals, QChar separator);

}  // namespace kestrix
