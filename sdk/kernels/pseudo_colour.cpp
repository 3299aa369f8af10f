/*
 * Pseudo-colour settings become planar lookup tables here. A settings check first picks a source,
 * either a two-colour ramp or a built-in map; the ramp steps through hue, saturation and
 * lightness, the map is interpolated between its control points, and both end in truncation to
 * integer entries. The 8-bit and deep builders share the same plane writers, so they differ only
 * in level count, top value and plane spacing. The two settings-driven builders clear the active
 * flag first and set it last, once their tables are filled.
 */
#include "kernels/pseudo_colour.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernels/pseudo_colour_maps.h"

namespace ostrel {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

template <typename T>
T TruncateInto(float value, uint32_t top) {
  const float t = std::trunc(value);
  if (!(t > 0.0f)) return 0;  // also NaN
  // The limit is tested before the cast because converting a float too large for T is undefined.
  // With top 255, both 255.0 and 300.0 give 255.
  return t >= float(top) ? T(top) : T(t);
}

template <typename T>
T TruncateInto(double value, uint32_t top) {
  if (!(value > 0.0)) return 0;
  // The cast itself drops the fraction, so 254.99 gives 254 and 0.5 gives 0.
  return value > double(top) ? T(top) : T(value);
}

// One channel over `size` levels from n >= 2 control points, single precision.
template <typename T>
void InterpolateChannel(const float* v, uint32_t n, uint32_t size, uint32_t top, T* out) {
  // Distance in levels between neighbouring points: 256 levels over 11 points give 255 / 10 =
  // 25.5. A size of 1 would make it 0 and the division below meaningless.
  const float a = float(size - 1) / float(n - 1);
  const float factor = float(top);
  // Level j takes the last point i <= n - 2 with i x a <= j. The positions grow with
  // i and the levels with j, so the point only ever moves forward: one pass, not a
  // search per level (65,536 levels over 256 points made the deep tables slow).
  uint32_t i = 0;
  for (uint32_t j = 0; j < size; ++j) {
    const float level = float(j);
    while (i < n - 2 && !(level < float(i + 1) * a)) ++i;
    const float x = float(i) * a;
    // Level 30 at spacing 25.5 lies between points 1 and 2, at 4.5 / 25.5 of the way. The last
    // level still uses i = n - 2 with a fraction of 1, so v[i + 1] stays inside the array.
    out[j] = TruncateInto<T>(((v[i + 1] - v[i]) * (level - x) / a + v[i]) * factor, top);
  }
}

template <typename T>
void ColorMapPlanes(const ColorMapEntry& map, uint32_t size, uint32_t top, T* out,
                    size_t planeStride) {
  InterpolateChannel(map.red, map.n, size, top, out);
  InterpolateChannel(map.green, map.n, size, top, out + planeStride);
  InterpolateChannel(map.blue, map.n, size, top, out + 2 * planeStride);
}

template <typename T>
void RampPlanes(const Rgb& start, const Rgb& end, uint32_t size, uint32_t top, T* out,
                size_t planeStride) {
  const Hsl from = RgbToHsl(start);
  const Hsl to = RgbToHsl(end);
  const double steps = double(size - 1);
  // The hue difference is signed and takes no shorter way round: red (360) to green (120) runs
  // down through blue (240), not through yellow.
  const double dh = (to.hue - from.hue) / steps;
  const double ds = (to.saturation - from.saturation) / steps;
  const double dl = (to.lightness - from.lightness) / steps;
  const double factor = double(top);
  double h = from.hue, s = from.saturation, l = from.lightness;
  for (uint32_t i = 0; i < size; ++i) {
    double r, g, b;
    if (std::fabs(s) <= kEpsilon) {
      r = g = b = l;
    } else {
      // m2 is the largest channel value and m1 the smallest: lightness 0.5 with saturation 1 gives
      // 1 and 0.
      const double m2 = l <= 0.5 ? l * s + l : l + s - l * s;
      const double m1 = 2 * l - m2;
      r = HueToRgb(m1, m2, h + 120);
      g = HueToRgb(m1, m2, h);
      b = HueToRgb(m1, m2, h - 120);
    }
    out[i] = TruncateInto<T>(r * factor, top);
    out[planeStride + i] = TruncateInto<T>(g * factor, top);
    out[2 * planeStride + i] = TruncateInto<T>(b * factor, top);
    h += dh;
    l = std::clamp(l + dl, 0.0, 1.0);
    s = std::clamp(s + ds, 0.0, 1.0);
    // Holding hue within 0..360 keeps h + 120 and h - 120 within -120..480, which HueToRgb brings
    // back with a single turn.
    h = std::clamp(h, 0.0, 360.0);
  }
}

bool ValidColour(uint32_t colour) { return (colour & 0x80000000u) != 0; }

Rgb ColourOf(uint32_t colour) {
  return {double(colour & 0xFF) / 255.0, double((colour >> 8) & 0xFF) / 255.0,
          double((colour >> 16) & 0xFF) / 255.0};
}

// What the settings ask for: a ramp, a map, or nothing (pseudo colour off).
struct Source {
  bool ramp = false;
  const ColorMapEntry* map = nullptr;
  bool valid() const { return ramp || map != nullptr; }
};

Source SourceFor(const PseudoColourSettings& settings) {
  Source source;
  if (settings.OutChannels <= 1) return source;  // grey output is not coloured
  if (settings.PseudoEnable == -1)
    source.ramp = ValidColour(settings.PseudoStart) && ValidColour(settings.PseudoEnd);
  else
    source.map = ColorMapFor(settings.PseudoEnable);
  return source;
}

// Needs a valid source: without a ramp the map pointer is dereferenced unchecked.
void Build8(const PseudoColourSettings& settings, const Source& source,
            PseudoColourTables& tables) {
  if (source.ramp)
    BuildColorRamp(ColourOf(settings.PseudoStart), ColourOf(settings.PseudoEnd),
                   tables.PseudoLut8);
  else
    ColorMapPlanes(*source.map, 256, 255, tables.PseudoLut8.data(), 256);
}

}  // namespace

Hsl RgbToHsl(const Rgb& c) {
  const double mx = std::max({c.red, c.green, c.blue});
  const double mn = std::min({c.red, c.green, c.blue});
  Hsl out{0.0, 0.0, (mx + mn) / 2};
  // Greys leave here with hue and saturation 0, before the divisions by d.
  if (mx - mn <= kEpsilon) return out;
  const double d = mx - mn;
  out.saturation = out.lightness <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  const double dr = (mx - c.red) / d, dg = (mx - c.green) / d, db = (mx - c.blue) / d;
  // A later match overrides an earlier one; pure red therefore ends at 360, not 0.
  if (std::fabs(c.red - mx) <= kEpsilon) out.hue = (db + 6 - dg) * 60;
  if (std::fabs(c.green - mx) <= kEpsilon) out.hue = (dr + 2 - db) * 60;
  if (std::fabs(c.blue - mx) <= kEpsilon) out.hue = (dg + 4 - dr) * 60;
  // Orange (1, 0.5, 0) reaches this line as (1 + 6 - 0.5) x 60 = 390 and becomes 30.
  if (out.hue > 360) out.hue -= 360;
  return out;
}

double HueToRgb(double m1, double m2, double hue) {
  if (hue > 360)
    hue -= 360;
  else if (hue < 0)
    hue += 360;
  double v;
  if (hue < 60)
    v = m1 + (m2 - m1) * hue / 60;
  else if (hue < 180)
    v = m2;
  else if (hue < 240)
    v = m1 + (m2 - m1) * (240 - hue) / 60;
  else
    v = m1;
  return std::clamp(v, 0.0, 1.0);
}

bool BuildColorMapLut(const float* red, const float* green, const float* blue, uint32_t n,
                      std::span<uint8_t, 768> out) {
  if (n < 2) return false;
  ColorMapPlanes(ColorMapEntry{red, green, blue, n, nullptr}, 256, 255, out.data(), 256);
  return true;
}

bool BuildColorMapLut16(const float* red, const float* green, const float* blue, uint32_t n,
                        uint32_t size, uint32_t top, std::span<uint16_t> out) {
  // Dividing the span size avoids computing 3 x size, which could overflow 32 bits.
  if (n < 2 || size < 2 || out.size() / 3 < size) return false;
  ColorMapPlanes(ColorMapEntry{red, green, blue, n, nullptr}, size, std::min(top, 65535u),
                 out.data(), size);
  return true;
}

void BuildColorRamp(const Rgb& start, const Rgb& end, std::span<uint8_t, 768> out) {
  RampPlanes(start, end, 256, 255, out.data(), 256);
}

bool BuildColorRamp16(const Rgb& start, const Rgb& end, uint32_t size, uint32_t top,
                      std::span<uint16_t> out) {
  if (size < 2 || out.size() / 3 < size) return false;
  RampPlanes(start, end, size, std::min(top, 65535u), out.data(), size);
  return true;
}

void BuildPseudoColor(const PseudoColourSettings& settings, PseudoColourTables& tables) {
  const Source source = SourceFor(settings);
  tables.PseudoActive = 0;
  if (!source.valid()) return;
  Build8(settings, source, tables);
  tables.PseudoActive = 1;
}

void BuildPseudoColor16(const PseudoColourSettings& settings, PseudoColourTables& tables) {
  const Source source = SourceFor(settings);
  tables.PseudoActive = 0;
  if (!source.valid()) return;
  if (tables.PseudoLut16.size() < 3 * kPseudoLut16Plane) {
    try {
      tables.PseudoLut16.resize(3 * kPseudoLut16Plane);
    } catch (const std::bad_alloc&) {
      return;  // stays off; the 8-bit table is left as it was
    }
  }
  Build8(settings, source, tables);
  // At least 1 bit keeps two levels, so size - 1 is never a zero divisor; at most 16 bits keeps
  // size within one plane.
  const uint32_t depth = std::clamp<uint32_t>(settings.BitDepth, 1, 16);
  const uint32_t size = 1u << depth;
  const uint32_t top = size - 1;
  uint16_t* planes = tables.PseudoLut16.data();
  if (source.ramp)
    RampPlanes(ColourOf(settings.PseudoStart), ColourOf(settings.PseudoEnd), size, top, planes,
               kPseudoLut16Plane);
  else
    ColorMapPlanes(*source.map, size, top, planes, kPseudoLut16Plane);
  // A stray sample above the depth shows the top level's colour.
  for (int c = 0; c < 3; ++c) {
    uint16_t* plane = planes + kPseudoLut16Plane * size_t(c);
    // Depth 12 fills entries 4096 to 65535 with entry 4095; at depth 16 the range is empty.
    std::fill(plane + size, plane + kPseudoLut16Plane, plane[top]);
  }
  tables.PseudoActive = 1;
}

}  // namespace ostrel
