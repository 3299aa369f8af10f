/*
 * Builds the tables that map a sample to its tone-mapped level. Mode 1 interpolates fixed points
 * once into a 65536-entry table, kept for the life of the program and reduced to fewer bits on
 * demand; mode 2 computes its curve from Aces and SrgbEncode at the wanted size. BuildToneMapLut
 * picks the source, fills a new set and stores it only when complete, so a case that yields no
 * curve leaves the stored table in place.
 */
#include "pipeline/tone_mapping.h"

#include <algorithm>
#include <cmath>

#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

// Successive points must rise strictly in `in`: the slopes divide by its differences, and the
// table is filled in one forward sweep.
struct CurvePoint {
  double in;
  double out;
};
// The rows the curve must pass through; between them a monotone cubic.
constexpr CurvePoint kToneMapRows[] = {
    {0, 0},         {263, 0},       {264, 1},       {1000, 724},    {2048, 2554},
    {4096, 6907},   {8192, 15356},  {12288, 22777}, {16384, 29483}, {24576, 40754},
    {32768, 49730}, {40960, 56540}, {49152, 61207}, {57344, 64250}, {62000, 65278},
    {63987, 65535}, {65535, 65535},
};

// Fritsch-Carlson monotone cubic Hermite through kToneMapRows.
std::array<uint16_t, 65536> MakeToneMapCurve() {
  constexpr size_t n = std::size(kToneMapRows);
  double slope[n - 1];
  double tangent[n];
  for (size_t k = 0; k + 1 < n; ++k) {
    slope[k] = (kToneMapRows[k + 1].out - kToneMapRows[k].out) /
               (kToneMapRows[k + 1].in - kToneMapRows[k].in);
  }
  tangent[0] = slope[0];
  tangent[n - 1] = slope[n - 2];
  for (size_t k = 1; k + 1 < n; ++k) {
    tangent[k] = (slope[k - 1] * slope[k] <= 0) ? 0.0 : (slope[k - 1] + slope[k]) / 2.0;
  }
  // Limits the tangents so that no segment overshoots its end points. A flat segment gets zero at
  // both ends, which also avoids dividing by its slope. Otherwise the tangent-to-slope ratios are
  // brought within a circle of radius 3: ratios 3 and 4 give s = 25 and tau = 0.6, and become 1.8
  // and 2.4. Tangents only shrink, so the limit of an earlier segment still holds.
  for (size_t k = 0; k + 1 < n; ++k) {
    if (slope[k] == 0) {
      tangent[k] = tangent[k + 1] = 0;
      continue;
    }
    const double a = tangent[k] / slope[k];
    const double b = tangent[k + 1] / slope[k];
    const double s = a * a + b * b;
    if (s > 9.0) {
      const double tau = 3.0 / std::sqrt(s);
      tangent[k] = tau * a * slope[k];
      tangent[k + 1] = tau * b * slope[k];
    }
  }
  std::array<uint16_t, 65536> table{};
  size_t k = 0;
  double previous = 0;
  for (uint32_t i = 0; i < 65536; ++i) {
    while (k + 2 < n && double(i) > kToneMapRows[k + 1].in) ++k;
    const double x0 = kToneMapRows[k].in;
    const double h = kToneMapRows[k + 1].in - x0;
    const double t = (double(i) - x0) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double v = (2 * t3 - 3 * t2 + 1) * kToneMapRows[k].out + (t3 - 2 * t2 + t) * h * tangent[k] +
                     (-2 * t3 + 3 * t2) * kToneMapRows[k + 1].out + (t3 - t2) * h * tangent[k + 1];
    // Rounding may not undo monotony.
    previous = std::max(previous, std::clamp(std::round(v), 0.0, 65535.0));
    table[i] = uint16_t(previous);
  }
  return table;
}

double Log10Aces(double x) { return std::log10(Aces(x)); }

// Writes m + 1 entries, x running from f at i = 0 to a at i = m. The exponent goes from l * b to 0
// on the way, so with b = 1 the linear output climbs from about 0.0003 to 1. f must be above zero,
// because Aces(0) is 0 and has no finite logarithm.
template <typename T>
void ToneMapCurve(double a, double b, double c, uint32_t m, T* out) {
  double ea = Aces(a);
  if (ea < 0) ea = 0;
  const double e = std::log10(std::min(1.0, ea));
  const double f = a * c / 255.0;
  const double h = Log10Aces(f);
  const double l = std::log10(0.0003035269835488375);
  const double d = e - h;
  const double r = a - f;
  for (uint32_t i = 0; i <= m; ++i) {
    const double x = double(i) / double(m) * r + f;
    const double mm = Log10Aces(x);
    double o = std::pow(10.0, (e - mm) / d * l * b);
    o = std::clamp(o, 0.0, 1.0);
    out[i] = T(SrgbEncode(o) * double(m));
  }
}

}  // namespace

const std::array<uint16_t, 65536>& ToneMapCurveTable() {
  static const std::array<uint16_t, 65536> table = MakeToneMapCurve();
  return table;
}

const std::array<uint8_t, 256>& ToneMapCurveTable8() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    // 257 * 255 = 65535, so the samples reach both ends of the large table.
    for (uint32_t i = 0; i < 256; ++i) t[i] = uint8_t(ToneMapCurveTable()[257 * i] >> 8);
    return t;
  }();
  return table;
}

double Aces(double x) {
  const double v = x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14);
  return std::clamp(v, 0.0, 1.0);
}

double SrgbEncode(double x) {
  double v;
  // The tolerance takes a value one rounding step below 1 as 1; truncation in ToneMapCurve could
  // otherwise turn a last entry of m into m - 1.
  if (x + 0x1p-52 >= 1.0) {
    v = 1.0;
  } else if (x <= 0.0031308) {
    v = 12.92 * x;
  } else {
    v = 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
  }
  return std::clamp(v, 0.0, 1.0);
}

void ToneMapCurve8(double a, double b, double c, uint8_t* out) { ToneMapCurve(a, b, c, 255, out); }

void ToneMapCurve16(double a, double b, double c, int bits, uint16_t* out) {
  ToneMapCurve(a, b, c, (1u << bits) - 1, out);
}

void DownsampleCurve(const uint16_t* curve16, int bits, uint16_t* out) {
  const int shift = 16 - bits;
  // With 12 bits the shift is 4: entry 4095 reads curve16[65520] and drops the low 4 bits of its
  // value.
  for (uint32_t i = 0; i < (1u << bits); ++i) out[i] = uint16_t(curve16[size_t(i) << shift] >> shift);
}

void BuildToneMapLut(Pipeline& p, PlBuild& /*build*/) {
  const uint32_t flags = p.Settings.Flags;
  if (p.Form16 != 0) {
    const int bits = p.BitDepth;
    const uint32_t top = (1u << bits) - 1;
    auto set = std::make_shared<ToneMapSet<uint16_t>>();
    auto& lut = set->ToneMapLut;
    const uint16_t* user = p.UserCurve16.load();
    bool written = true;
    // A user curve wins over both mode flags, and mode 1 over mode 2.
    if (user != nullptr) {
      if (bits < 16) DownsampleCurve(user, bits, lut.data()); else written = false;
    } else if ((flags & kPlFlagToneMap1) != 0) {
      if (bits < 16) DownsampleCurve(ToneMapCurveTable().data(), bits, lut.data()); else written = false;
    } else if ((flags & kPlFlagToneMap2) != 0) {
      ToneMapCurve16(0.5, 1, 1, bits, lut.data());
    } else {
      written = false;
    }
    if (!written) return;  // the previous table stays
    // Samples above the depth map to the top level: at 12 bits, entries from 4096 on hold 4095.
    std::fill(lut.begin() + top + 1, lut.end(), uint16_t(top));
    p.Tables16.ToneMap.store(std::move(set));
    return;
  }
  if ((flags & kPlFlagToneMap2) == 0) return;
  auto set = std::make_shared<ToneMapSet<uint8_t>>();
  ToneMapCurve8(0.5, 1, 1, set->ToneMapLut.data());
  p.Tables8.ToneMap.store(std::move(set));
}

}  // namespace ostrel
