/*
 * Converts in both directions between white-balance gains and temperature with tint. TempToRgb is
 * the shared model: TempTintToGain inverts its channels into gains, while RgbToTempTint searches
 * it for the temperature whose blue-to-red ratio matches the input. The exported functions add
 * null checks and result codes.
 */
#include "pipeline/colour_temperature.h"

#include <algorithm>

#include "ostrel.h"
#include "win/hresult.h"

namespace ostrel {

void TempToRgb(double t, double* rgb) {
  const double t2 = t * t;
  const double t3 = t * t * t;
  double x;
  if (t <= 4000.0) {
    x = 274750000.0 / t3 - 985980.0 / t2 + 1174.44 / t + 0.145986;
  } else if (t <= 7000.0) {
    x = 2967800.0 / t2 - 4607000000.0 / t3 + 99.11 / t + 0.244063;
  } else {
    x = 1901800.0 / t2 - 2006400000.0 / t3 + 247.48 / t + 0.23704;
  }
  // The chromaticity x comes from a polynomial in 1/t chosen by temperature range, and y follows
  // from x. X and Z are then scaled for Y = 1, which is why the RGB lines have constant terms.
  const double y = 2.87 * x - 3.0 * x * x - 0.275;
  const double X = x / y;
  const double Z = (1.0 - x - y) / y;
  const double r = 3.24071 * X - 1.53726 - 0.498571 * Z;
  const double g = 1.87599 - 0.969258 * X + 0.0415557 * Z;
  const double b = 0.0556352 * X - 0.203996 + 1.05707 * Z;
  const double m = std::max(std::max(r, g), std::max(b, 0.0));
  rgb[0] = r / m;
  rgb[1] = g / m;
  rgb[2] = b / m;
}

// Bisects on blue over red, which rises with temperature. The 13000 K interval halves until it is
// at most 10 K wide, which takes 11 passes; an input beyond either end settles next to that end.
void RgbToTempTint(double r_in, double g_in, double b_in, double* kelvin, double* tint_ratio) {
  double lo = 2000.0;
  double hi = 15000.0;
  double t = 8500.0;
  double rgb[3];
  do {
    TempToRgb(t, rgb);
    // Cross-multiplied form of comparing the two blue-to-red ratios, so a zero input channel
    // causes no division.
    if (rgb[2] * r_in > rgb[0] * b_in) {
      hi = t;  // the temperature's white is bluer than the input
    } else {
      lo = t;
    }
    t = (lo + hi) / 2.0;
  } while (hi - lo > 10.0);
  *kelvin = t;
  // The ratio uses the last temperature tested, not the final midpoint.
  *tint_ratio = (rgb[1] * r_in) / (rgb[0] * g_in);
}

int32_t TempTintToGain(int32_t temp, int32_t tint, int32_t* gains) {
  // The neutral pair gives exact unit gains, with no rounding from the model.
  if (temp == 6503 && tint == 1000) {
    gains[0] = gains[1] = gains[2] = 256;
    return 256;
  }
  if (temp != 6503) temp = std::clamp(temp, 2000, 15000);
  tint = std::clamp(tint, 200, 2500);
  double rgb[3];
  TempToRgb(double(temp), rgb);
  gains[0] = int32_t(256.0 / rgb[0]);
  // Tint scales green alone: 1200 multiplies its gain by 1.2 before truncation.
  gains[1] = int32_t(256.0 / (rgb[1] / (double(tint) * 0.001)));
  gains[2] = int32_t(256.0 / rgb[2]);
  return gains[1];
}

namespace {
// Truncation of a double that may lie outside the i32 range (gains of zero or below
// give such values); saturates instead of overflowing.
int32_t TruncToInt(double v) {
  // NaN must be caught first, because it fails both range tests and would reach the cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}
}  // namespace

bool GainToTempTint(const int32_t* gains, int32_t* temp, int32_t* tint) {
  // Equal gains of any size count as neutral, so 300, 300, 300 also gives 6503 and 1000.
  if (gains[0] == gains[1] && gains[1] == gains[2]) {
    *temp = 6503;
    *tint = 1000;
    return true;
  }
  double kelvin = 0;
  double ratio = 0;
  RgbToTempTint(256.0 / gains[0], 256.0 / gains[1], 256.0 / gains[2], &kelvin, &ratio);
  *temp = TruncToInt(kelvin);
  *tint = TruncToInt(ratio * 1000.0);
  return *temp >= 2000 && *temp <= 15000 && *tint >= 200 && *tint <= 2500;
}

}  // namespace ostrel

extern "C" OSTREL_API int32_t Ostrel_TempTint2Gain(int32_t temp, int32_t tint, int32_t gain[3]) {
  if (gain == nullptr) return E_POINTER;
  return ostrel::TempTintToGain(temp, tint, gain);
}

// E_INVALIDARG for an out-of-range result still leaves both outputs written.
extern "C" OSTREL_API HRESULT Ostrel_Gain2TempTint(const int32_t gain[3], int32_t* temp, int32_t* tint) {
  if (gain == nullptr || temp == nullptr || tint == nullptr) return E_POINTER;
  return ostrel::GainToTempTint(gain, temp, tint) ? S_OK : E_INVALIDARG;
}
