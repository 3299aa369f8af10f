#pragma once
// Conversions between RGB bytes and the HSL and HSI colour models (hue in degrees,
// -1 for grey; the other components in 0..1), and the per-pixel highlight and
// shadow steps.

#include <cstdint>

namespace kestrix {

void RgbToHslPixel(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& lightness,
                   double& saturation) noexcept;
void HslToRgbPixel(double hue, double lightness, double saturation, uint8_t& red, uint8_t& green,
                   uint8_t& blue) noexcept;
void RgbToHsiPixel(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& saturation,
                   double& intensity) noexcept;
void HsiToRgbPixel(double hue, double saturation, double intensity, uint8_t& red, uint8_t& green,
                   uint8_t& blue) noexcept;
// One channel of HSL to RGB: the rounded value times 255.
int HueToChannel(double m1, double m2, double hue) noexcept;

// Adds `amount` to all three channels (limited to 0..255) when their sum is
// above 510 (highlight) or below 255 (shadow).
void RaiseHighlight(int amount, uint8_t& c0, uint8_t& c1, uint8_t& c2) noexcept;
void RaiseShadow(int amount, uint8_t& c0, uint8_t& c1, uint8_t& c2) noexcept;

}  // namespace kestrix
