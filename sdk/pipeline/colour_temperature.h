// Conversions between white-balance gains (256 = unit gain, red, green, blue) and a
// colour temperature in kelvin with a tint in thousandths. Pure functions.
#pragma once

#include <cstdint>

namespace ostrel {

// Linear red, green, blue of a white at `kelvin`, scaled so the largest is 1.
void TempToRgb(double kelvin, double* rgb);
// Temperature (2000..15000) and tint ratio (1.0 = none) of a white seen as r, g, b.
void RgbToTempTint(double r, double g, double b, double* kelvin, double* tint_ratio);
// Writes three gains; returns the green gain.
int32_t TempTintToGain(int32_t temp, int32_t tint, int32_t* gains);
// Writes temperature and tint always; true when both lie in their ranges.
bool GainToTempTint(const int32_t* gains, int32_t* temp, int32_t* tint);

}  // namespace ostrel
