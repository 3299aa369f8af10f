/*
 * Converts single pixels between bytes and two hue-based models, and shifts pixels by a fixed
 * amount when their channel sum passes a limit. The functions share no state and give results
 * through reference parameters. Both forward conversions leave early for greys, and both inverse
 * ones test for zero saturation before reading the hue, so the grey marker does no harm on the way
 * back.
 */
#include "dib_colour_models.h"

#include <algorithm>
#include <cmath>

#include "dib_pixels.h"

namespace kestrix {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308238;

// v x 255 + 0.5, limited to 0..255 and truncated.
uint8_t ToByte(double v) { return pixels::ClampByte(v * 255.0 + 0.5); }

// The sum is formed in 64 bits, so an extreme `amount` cannot overflow before the limit is
// applied.
void Raise(int amount, uint8_t& c0, uint8_t& c1, uint8_t& c2) {
  c0 = pixels::ClampByte(int64_t(c0) + amount);
  c1 = pixels::ClampByte(int64_t(c1) + amount);
  c2 = pixels::ClampByte(int64_t(c2) + amount);
}

}  // namespace

void RgbToHslPixel(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& lightness,
                   double& saturation) noexcept {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  lightness = (max + min) / 2.0;
  // Equal bytes give equal doubles, so the exact comparison finds every grey; past it `delta` and
  // both saturation divisors are above zero.
  if (max == min) {
    saturation = 0.0;
    hue = -1.0;
    return;
  }
  const double delta = max - min;
  saturation = lightness < 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
  if (r == max) {
    hue = (g - b) / delta;
  } else if (g == max) {
    hue = (b - r) / delta + 2.0;
  } else {
    hue = (r - g) / delta + 4.0;
  }
  hue *= 60.0;
  // Red as maximum with more blue than green gives a negative angle: (255, 0, 255) yields -1, then
  // -60, then 300.
  if (hue < 0.0) hue += 360.0;
  if (hue > 360.0) hue -= 360.0;
}

int HueToChannel(double m1, double m2, double hue) noexcept {
  // One turn is enough for the callers' hue plus or minus 120 when hue is in 0..360.
  if (hue < 0.0) hue += 360.0;
  if (hue > 360.0) hue -= 360.0;
  double v;
  if (hue < 60.0) {
    v = m1 + (m2 - m1) * hue / 60.0;
  } else if (hue < 180.0) {
    v = m2;
  } else if (hue < 240.0) {
    v = m1 + (m2 - m1) * (240.0 - hue) / 60.0;
  } else {
    v = m1;
  }
  const double scaled = v * 255.0 + 0.5;
  // Converting a NaN or out-of-range double to int is undefined, hence the finite test and the
  // clamp.
  return std::isfinite(scaled) ? int(std::clamp(scaled, -1.0e9, 1.0e9)) : 0;
}

void HslToRgbPixel(double hue, double lightness, double saturation, uint8_t& red, uint8_t& green,
                   uint8_t& blue) noexcept {
  if (saturation == 0.0) {
    red = green = blue = ToByte(lightness);
    return;
  }
  // m2 is the largest channel and m1 the smallest: lightness 0.5 with saturation 1 gives 1 and 0.
  const double m2 = lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
  const double m1 = 2.0 * lightness - m2;
  red = pixels::ClampByte(HueToChannel(m1, m2, hue + 120.0));
  green = pixels::ClampByte(HueToChannel(m1, m2, hue));
  blue = pixels::ClampByte(HueToChannel(m1, m2, hue - 120.0));
}

void RgbToHsiPixel(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& saturation,
                   double& intensity) noexcept {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  intensity = (r + g + b) / 3.0;
  // The intensity test keeps black from dividing zero by zero.
  saturation = intensity < 0.00001 ? 0.0 : 1.0 - 3.0 * min / (r + g + b);
  if (max == min) {
    saturation = 0.0;
    hue = -1.0;
    return;
  }
  const double q = ((r - g) + (r - b)) / 2.0 / std::sqrt((r - g) * (r - g) + (r - b) * (g - b));
  // Rounding can push q just outside -1..1, where acos gives NaN.
  const double theta = q > 1.0 ? 0.0 : q < -1.0 ? 3.1415926535 : std::acos(q);
  hue = theta * kDegreesPerRadian;
  // acos covers only 0..180, so hues with more blue than green are mirrored: pure blue has q =
  // -0.5, theta 120, hue 240.
  if (g < b) hue = 360.0 - hue;
}

void HsiToRgbPixel(double hue, double saturation, double intensity, uint8_t& red, uint8_t& green,
                   uint8_t& blue) noexcept {
  if (saturation == 0.0) {
    red = green = blue = ToByte(intensity);
    return;
  }
  if (hue > 360.0) hue -= 360.0;
  if (hue < 0.0) hue += 360.0;
  const double t = (1.0 - saturation) / 3.0;
  const auto f = [saturation](double a) {
    return (1.0 + saturation * std::cos(a / kDegreesPerRadian) / std::cos((60.0 - a) / kDegreesPerRadian)) / 3.0;
  };
  double r, g, b;
  if (hue > 0.0 && hue <= 120.0) {
    r = f(hue);
    b = t;
    g = 1.0 - r - b;
  } else if (hue > 120.0 && hue <= 240.0) {
    g = f(hue - 120.0);
    r = t;
    b = 1.0 - r - g;
  } else {
    // Hue 0 lands here too: f(-240) equals t, leaving red the largest share.
    b = f(hue - 240.0);
    g = t;
    r = 1.0 - g - b;
  }
  const double m = std::max({r, g, b});
  // r, g and b are shares summing to 1. If the largest channel would pass 1, k becomes 1 / m,
  // which keeps the proportions instead of clipping one channel.
  const double k = 3.0 * (3.0 * intensity * m > 1.0 ? 1.0 / (3.0 * m) : intensity);
  red = pixels::ClampByte(r * 255.0 * k + 0.5);
  green = pixels::ClampByte(g * 255.0 * k + 0.5);
  blue = pixels::ClampByte(b * 255.0 * k + 0.5);
}

void RaiseHighlight(int amount, uint8_t& c0, uint8_t& c1, uint8_t& c2) noexcept {
  if (c0 + c1 + c2 > 510) Raise(amount, c0, c1, c2);
}

void RaiseShadow(int amount, uint8_t& c0, uint8_t& c1, uint8_t& c2) noexcept {
  if (c0 + c1 + c2 < 255) Raise(amount, c0, c1, c2);
}

}  // namespace kestrix
