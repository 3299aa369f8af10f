/*
 * Changes tone and colour point by point, with no pixel depending on its neighbours. Operations
 * that treat each channel alone build a lookup table first, while those that mix channels run a
 * function on each colour. Both go through the pixel walkers, which visit the colour table of
 * palette images and the pixels of the other forms. The walker's flag says whether 32-bit images
 * take part. Conversions to 8 bits build a second image and move it over the original once it
 * exists.
 */
#include "dib_tone.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "dib_colour_access.h"
#include "dib_colour_models.h"
#include "dib_pixels.h"

namespace kestrix {
namespace {

using ByteTable = std::array<uint8_t, 256>;

template <typename Formula>
ByteTable MakeByteTable(Formula f) {
  // The formula runs 256 times whatever the image size, and its results may leave the byte range
  // because they are limited here.
  ByteTable t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = pixels::ClampByte(f(i));
  return t;
}

void ApplyByteTable(Dib& dib, const ByteTable& t) {
  pixels::ForEachColour(dib, false, [&](uint8_t* p) {
    p[0] = t[p[0]];
    p[1] = t[p[1]];
    p[2] = t[p[2]];
  });
}

// Builds the table of a deep image's sample range with `f(j, max)` (limited to
// 0..max) and applies it to every sample.
template <typename Formula>
void ApplyDeepTable(Dib& dib, Formula f) {
  const unsigned max = pixels::DeepMax(dib.bitCount());
  std::vector<uint16_t> t;
  // The callers are noexcept, so an allocation failure must not escape. The image then stays as it
  // was.
  try {
    t.resize(size_t(max) + 1);
  } catch (...) {
    return;
  }
  for (unsigned j = 0; j <= max; ++j) t[j] = pixels::ClampSample(double(f(int64_t(j), max)), max);
  pixels::ForEachDeepPixel(dib, [&](unsigned* s) {
    for (int c = 0; c < 3; ++c) s[c] = t[s[c]];
  });
}

// One tone table for palette and 24-bit images, another for deep ones; 32-bit
// images are left alone.
template <typename ByteFormula, typename DeepFormula>
void ApplyTone(Dib& dib, ByteFormula byteFormula, DeepFormula deepFormula) {
  if (DibIsDeep(dib)) {
    ApplyDeepTable(dib, deepFormula);
  } else {
    ApplyByteTable(dib, MakeByteTable(byteFormula));
  }
}

bool IsPaletteOr24(const Dib& dib) { return dib && (DibPaletteCount(dib) != 0 || dib.bitCount() == 24); }

}  // namespace

void DibAdjustBrightness(Dib& dib, int amount) noexcept {
  // An amount of 255 would divide by zero below.
  if (!dib || amount == 0 || amount <= -255 || amount >= 255) return;
  // Raising multiplies by 255 / (255 - amount), lowering takes off a share: with 100, 100 becomes
  // 164, and with -100, 200 becomes 122. Black stays black both ways. The unnamed parameter pack
  // swallows the maximum that the deep table passes, so one formula serves both tables.
  const auto formula = [amount](int64_t i, auto...) -> int64_t {
    if (amount > 0) return i + int64_t(double(i) * (255.0 / (255 - amount) - 1.0));
    return i + (i * amount) / 255;
  };
  ApplyTone(dib, formula, formula);
}

void DibAdjustContrast(Dib& dib, int amount) noexcept {
  if (!dib || amount == 0) return;
  // Values move away from the middle, or towards it for negative amounts: with 255, 200 becomes
  // 272 and is limited to 255, while -255 brings each value to 128.
  ApplyTone(
      dib, [amount](int64_t i) { return i + ((i - 128) * amount) / 255; },
      [amount](int64_t j, unsigned max) {
        // The middle of the deep range, 512 at 10 bits, takes the place of 128.
        const double half = double((uint64_t(max) + 1) / 2);
        return std::trunc((double(j) - half) * amount / 255.0 + double(j));
      });
}

bool DibAdjustGamma(Dib& dib, double gamma) noexcept {
  if (!dib || std::fabs(gamma - 1.0) < double(FLT_EPSILON)) return false;
  // Dividing by max^gamma / max keeps both 0 and the maximum fixed. Adding 0.5 turns the later
  // truncation into rounding: with gamma 2, 128 gives 64.25 + 0.5 and ends as 64.
  const auto formula = [gamma](int64_t i, double max) {
    return std::pow(double(i), gamma) / (std::pow(max, gamma) / max) + 0.5;
  };
  ApplyTone(
      dib, [&](int64_t i) { return formula(i, 255.0); },
      [&](int64_t j, unsigned max) { return formula(j, double(max)); });
  return true;
}

bool DibApplyCurve(Dib& dib, const uint32_t* curve) noexcept {
  if (!dib || curve == nullptr) return false;
  const auto table = [curve](int k, unsigned v) { return uint8_t(curve[k * 256 + int(v)] & 0xFF); };
  // Table 0 on every channel, then blue through 3, green through 2, red through 1.
  const auto full = [&](uint8_t* p) {
    p[0] = table(3, table(0, p[0]));
    p[1] = table(2, table(0, p[1]));
    p[2] = table(1, table(0, p[2]));
  };
  const int bits = dib.bitCount();
  if (bits == 24) {
    pixels::ForEachColour(dib, false, full);
  } else if (bits == 8) {
    RGBQUAD* entries = DibColours(dib);
    // The whole table is examined before any entry is changed, since a single coloured entry sends
    // all of them down the per-channel path.
    bool grey = true;
    for (unsigned i = 0; i < 256; ++i) {
      grey = grey && entries[i].rgbBlue == entries[i].rgbGreen && entries[i].rgbGreen == entries[i].rgbRed;
    }
    for (unsigned i = 0; i < 256; ++i) {
      uint8_t* p = reinterpret_cast<uint8_t*>(&entries[i]);
      if (grey) {
        // A grey table gets the curve of its index ramp.
        p[0] = p[1] = p[2] = table(0, i);
      } else {
        full(p);
      }
      p[3] = 0;
    }
  } else if (bits == 1 || bits == 4) {
    // These small tables take the common table alone, without the per-channel ones.
    pixels::ForEachColour(dib, false, [&](uint8_t* p) {
      for (int c = 0; c < 3; ++c) p[c] = table(0, p[c]);
    });
  }
  // 32-bit and deep images also arrive here, unchanged but with true as the answer.
  return true;
}

bool DibApplyRange(Dib& dib, int* low, int* high) noexcept {
  if (!IsPaletteOr24(dib) || low == nullptr || high == nullptr) return false;
  // Equal bounds would leave a range of no width to stretch. The sum is made in 64 bits so that it
  // can't overflow before it is limited.
  if (*high == *low) *high = int(std::min<int64_t>(int64_t(*low) + 1, INT32_MAX));
  const int64_t lo = *low, hi = *high;
  ApplyByteTable(dib, MakeByteTable([lo, hi](int64_t v) { return pixels::Stretch(v, lo, hi); }));
  return true;
}

namespace {

// Saturation change by s: scaled by (1 + s) when s is negative, else raised by s.
double ChangeSaturation(double saturation, double s) {
  // Negative s keeps the proportions, so -0.5 halves the saturation. Positive s is added, so even
  // a grey pixel with saturation 0 gains some.
  return std::clamp(s < 0.0 ? saturation * (1.0 + s) : saturation + s, 0.0, 1.0);
}

}  // namespace

bool DibAdjustColor(Dib& dib, int mode, double a, double b, double d) noexcept {
  if (!IsPaletteOr24(dib) || mode < 0 || mode > 3) return false;
  if (a == 0.0 && b == 0.0 && d == 0.0) return true;
  // A negative turn is taken as its positive equivalent, so -240 becomes 120.
  const double hueShift = a < 0.0 ? a + 360.0 : a;
  pixels::ForEachColour(dib, false, [&](uint8_t* p) {
    // References into the pixel, so the assignments and the converters below write straight into
    // the image.
    uint8_t& blue = p[0];
    uint8_t& green = p[1];
    uint8_t& red = p[2];
    switch (mode) {
      case 0:
        red = pixels::ClampByte(red + a);
        green = pixels::ClampByte(green + b);
        blue = pixels::ClampByte(blue + d);
        break;
      // More cyan, magenta or yellow means less red, green or blue.
      case 1:
        red = pixels::ClampByte(red - a);
        green = pixels::ClampByte(green - b);
        blue = pixels::ClampByte(blue - d);
        break;
      // Here b is saturation and d intensity, both in percent, and intensity is shifted by d /
      // 100.
      case 2: {
        double hue, saturation, intensity;
        RgbToHsiPixel(red, green, blue, hue, saturation, intensity);
        saturation = ChangeSaturation(saturation, b / 100.0);
        intensity = std::clamp(intensity + d / 100.0, 0.0, 1.0);
        HsiToRgbPixel(hue + hueShift, saturation, intensity, red, green, blue);
        break;
      }
      // The order differs from the case above: b is lightness and d saturation. Lightness is
      // scaled, not shifted, so black stays black in lightness.
      default: {
        double hue, lightness, saturation;
        RgbToHslPixel(red, green, blue, hue, lightness, saturation);
        lightness = std::clamp(lightness * (1.0 + b / 100.0), 0.0, 1.0);
        saturation = ChangeSaturation(saturation, d / 100.0);
        HslToRgbPixel(hue + hueShift, lightness, saturation, red, green, blue);
        break;
      }
    }
  });
  return true;
}

void DibAdjustHighlights(Dib& dib, int amount) noexcept {
  if (amount == 0) return;
  // Each pixel needs its three channels together, so a byte table can't do this.
  pixels::ForEachColour(dib, false, [amount](uint8_t* p) { RaiseHighlight(amount, p[0], p[1], p[2]); });
}

void DibAdjustShadows(Dib& dib, int amount) noexcept {
  if (amount == 0) return;
  pixels::ForEachColour(dib, false, [amount](uint8_t* p) { RaiseShadow(amount, p[0], p[1], p[2]); });
}

bool DibAdjustHms(Dib& dib, int highlight, int middle, int shadow) noexcept {
  if (!IsPaletteOr24(dib) || (highlight == 0 && middle == 0 && shadow == 0)) return false;
  // The order counts, because each step works on the values left by the one before.
  DibAdjustHighlights(dib, highlight);
  // The middle slider has no rule of its own: the shadow step applies it.
  DibAdjustShadows(dib, middle);
  DibAdjustShadows(dib, shadow);
  return true;
}

bool DibToGrey(Dib& dib) noexcept {
  if (!dib) return false;
  if (DibPaletteCount(dib) != 0) {
    // Only the table turns grey; the pixel indexes keep their values.
    return pixels::ForEachColour(dib, false, [](uint8_t* p) { p[0] = p[1] = p[2] = uint8_t(pixels::GreyLevel(p[2], p[1], p[0])); });
  }
  if (DibIsDeep(dib)) {
    return pixels::ForEachDeepPixel(dib, [](unsigned* s) { s[0] = s[1] = s[2] = pixels::GreyLevel(s[2], s[1], s[0]); });
  }
  const int bits = dib.bitCount();
  if (bits != 24 && bits != 32) return false;
  const size_t bytes = pixels::PixelBytes(bits);
  Dib grey = pixels::MakeEightBit(
      dib,
      [bytes](const uint8_t* row, size_t x) {
        const uint8_t* p = row + x * bytes;
        return uint8_t(pixels::GreyLevel(p[2], p[1], p[0]));
      },
      [](uint8_t i) { return RGBQUAD{i, i, i, 0}; });
  if (!grey) return false;
  // The original is replaced only after the grey image was made, so a failure leaves it whole.
  dib = std::move(grey);
  return true;
}

bool DibInvert(Dib& dib) noexcept {
  if (DibIsDeep(dib)) {
    const unsigned max = pixels::DeepMax(dib.bitCount());
    return pixels::ForEachDeepPixel(dib, [max](unsigned* s) {
      for (int c = 0; c < 3; ++c) s[c] = max - s[c];
    });
  }
  // The true flag lets 32-bit images in, and the loop stops at three bytes to keep the fourth.
  return pixels::ForEachColour(dib, true, [](uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(255 - p[c]);
  });
}

bool DibFilterColor(Dib& dib, int channel) noexcept {
  if (channel < 1 || channel > 3) return false;
  const int index = 3 - channel;  // byte or sample 2 red, 1 green, 0 blue
  if (DibIsDeep(dib)) return pixels::ForEachDeepPixel(dib, [index](unsigned* s) { s[index] = 0; });
  return pixels::ForEachColour(dib, true, [index](uint8_t* p) { p[index] = 0; });
}

void DibExtractChannel(Dib& dib, int channel) noexcept {
  if (!dib || channel < 1 || channel > 3) return;
  const int index = 3 - channel;
  if (DibPaletteCount(dib) != 0) {
    pixels::ForEachColour(dib, false, [index](uint8_t* p) {
      for (int c = 0; c < 3; ++c)
        if (c != index) p[c] = 0;
    });
    return;
  }
  if (dib.bitCount() != 24) return;
  // The channel value becomes the pixel index, and the ramp gives index i the level i in that
  // channel and 0 in the others.
  Dib out = pixels::MakeEightBit(
      dib, [index](const uint8_t* row, size_t x) { return row[3 * x + size_t(index)]; },
      [index](uint8_t i) {
        RGBQUAD q{0, 0, 0, 0};
        reinterpret_cast<uint8_t*>(&q)[index] = i;
        return q;
      });
  if (out) dib = std::move(out);
}

}  // namespace kestrix
