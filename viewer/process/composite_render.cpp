#include "composite_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "channel_colour.h"

namespace kestrix::composite {

namespace {

uint16_t LoadSample(const uint8_t* p) {
  uint16_t s;
  std::memcpy(&s, p, 2);
  return s;
}

void StoreSample(uint8_t* p, uint16_t s) { std::memcpy(p, &s, 2); }

// The curve's parameters: brightness shift f, contrast g and the gamma exponent e.
struct Curve {
  double f, g, e;
};

Curve CurveOf(int32_t brightness, int32_t contrast, int32_t gamma) {
  const double b = brightness, c = contrast, gm = gamma;
  return {(b - 50) * 128 / 50, (c - 50) * 96 / 50, 0.00062 * gm * gm - 0.111 * gm + 5};
}

double Clamp(double v, double top) { return std::min(std::max(v, 0.0), top); }

// The composed table L2[L1[i]] over `entries` levels. The 8-bit form keeps its own
// expression: the two are equal in exact arithmetic, not in doubles, and the 8-bit
// curve is the one users compare with.
std::vector<uint16_t> ToneTable(const Curve& k, uint32_t entries) {
  const double t = double(entries - 1);
  std::vector<uint16_t> first(entries), out(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    const double v = entries == 256 ? (i + k.f - k.g) * 255 / (255 - 2 * k.g)
                                    : (i + (k.f - k.g) * t / 255) / (1 - 2 * k.g / 255);
    first[i] = uint16_t(Clamp(v, t));
  }
  for (uint32_t i = 0; i < entries; ++i) out[i] = uint16_t(Clamp(std::pow(first[i] / t, k.e) * t, t));
  return out;
}

// Rows of a picture laid out as the composite's: the same size.
bool SameSize(const Dib& a, const Dib& b) { return a.width() == b.width() && a.height() == b.height(); }

// floor(x / 255) for x up to 255 x 255, in a form the vectoriser takes.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Adds rows [r0, r1) x columns [c0, c1) of the composite from the source at (r - dy,
// c - dx). 8-bit samples: the tint of each byte of a row is laid out once.
void AddBytes(const Dib& source, Dib& out, int64_t r0, int64_t r1, int64_t c0, int64_t c1, int64_t dx,
              int64_t dy, uint32_t colour) {
  const uint8_t tint[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};  // blue first
  const size_t inStride = DibStride(source), outStride = DibStride(out);
  const uint8_t* in = DibGetBits(source);
  uint8_t* base = DibGetBits(out);
  const size_t n = size_t(c1 - c0) * 3;
  if (source.bitCount() == 8) {
    // The palette entry of each index, tinted.
    std::array<std::array<uint8_t, 256>, 3> lut;
    const RGBQUAD* table = DibColours(source);
    for (int i = 0; i < 256; ++i) {
      lut[0][size_t(i)] = uint8_t(Div255(uint32_t(table[i].rgbBlue) * tint[0]));
      lut[1][size_t(i)] = uint8_t(Div255(uint32_t(table[i].rgbGreen) * tint[1]));
      lut[2][size_t(i)] = uint8_t(Div255(uint32_t(table[i].rgbRed) * tint[2]));
    }
    for (int64_t r = r0; r < r1; ++r) {
      const uint8_t* s = in + size_t(r - dy) * inStride + size_t(c0 - dx);
      uint8_t* d = base + size_t(r) * outStride + size_t(c0) * 3;
      for (size_t x = 0; x < n / 3; ++x)
        for (size_t k = 0; k < 3; ++k) {
          const uint32_t v = uint32_t(d[3 * x + k]) + lut[k][s[x]];
          d[3 * x + k] = uint8_t(v > 255 ? 255 : v);
        }
    }
    return;
  }
  std::vector<uint8_t> factor(n);
  for (size_t i = 0; i < n; ++i) factor[i] = tint[i % 3];
  const bool white = (colour & kWhite) == kWhite;
  for (int64_t r = r0; r < r1; ++r) {
    const uint8_t* s = in + size_t(r - dy) * inStride + size_t(c0 - dx) * 3;
    uint8_t* d = base + size_t(r) * outStride + size_t(c0) * 3;
    if (white) {
      for (size_t i = 0; i < n; ++i) {
        const uint32_t v = uint32_t(d[i]) + s[i];
        d[i] = uint8_t(v > 255 ? 255 : v);
      }
    } else {
      for (size_t i = 0; i < n; ++i) {
        const uint32_t v = uint32_t(d[i]) + Div255(uint32_t(s[i]) * factor[i]);
        d[i] = uint8_t(v > 255 ? 255 : v);
      }
    }
  }
}

// The 16-bit form: samples above the source's significant bits count as its maximum.
void AddSamples(const Dib& source, Dib& out, int64_t r0, int64_t r1, int64_t c0, int64_t c1, int64_t dx,
                int64_t dy, uint32_t colour) {
  const uint32_t tint[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
  const uint32_t m = (1u << (source.bitCount() / 3)) - 1;
  const size_t inStride = DibStride(source), outStride = DibStride(out);
  const uint8_t* in = DibGetBits(source);
  uint8_t* base = DibGetBits(out);
  const size_t n = size_t(c1 - c0) * 3;
  for (int64_t r = r0; r < r1; ++r) {
    const uint8_t* s = in + size_t(r - dy) * inStride + size_t(c0 - dx) * 6;
    uint8_t* d = base + size_t(r) * outStride + size_t(c0) * 6;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t src = std::min(m, uint32_t(LoadSample(s + 2 * i)));
      StoreSample(d + 2 * i, uint16_t(std::min(m, LoadSample(d + 2 * i) + src * tint[i % 3] / 255)));
    }
  }
}

}  // namespace

bool CompositeChannel::HasExposure() const {
  return autoExposure ? exposureTime == 0 && gain == 0 : exposureTime != 0 && gain != 0;
}

Dib AllocateCompositePicture(int32_t width, int32_t height, int32_t sampleBits) {
  const uint16_t bits = uint16_t(sampleBits * 3);
  if (bits != 24 && !dib_layout::IsDeepBitCount(bits)) return {};
  return DibAllocateZeroed(width, height, bits);
}

std::optional<double> RenderComposite(const CompositeScene& scene, Dib& composite) {
  if (!composite) return std::nullopt;
  std::memset(DibGetBits(composite), 0, DibStride(composite) * composite.height());
  std::optional<double> resolution;
  bool livePass = true;
  for (const CompositeChannel& channel : scene.channels) {
    if (!channel.listed || !channel.enabled) continue;
    if (!resolution) resolution = channel.resolution;
    AddChannel(scene, channel, livePass, composite);
  }
  if (!scene.bestFitAll && !scene.tone.Neutral()) ApplyToneAdjust(composite, scene.tone);
  return resolution;
}

void AddChannel(const CompositeScene& scene, const CompositeChannel& channel, bool& livePass, Dib& composite) {
  const Dib* picture = nullptr;
  if (channel.awaitingCapture) {
    if (!livePass) return;
    livePass = false;
    picture = &scene.liveBuffer;
  } else if (channel.HasImage()) {
    picture = channel.image.get();
  }
  if (!picture || picture->empty() || !composite || !SameSize(*picture, composite)) return;
  // A picture of another sample form than the composite's adds nothing.
  const bool deep = DibIsDeep(*picture);
  if (deep != DibIsDeep(composite) || (!deep && picture->bitCount() != 8 && picture->bitCount() != 24)) return;

  Dib adjusted;
  if (!scene.bestFitAll && !channel.tone.Neutral()) {
    adjusted = picture->clone();
    if (!adjusted) return;
    ApplyToneAdjust(adjusted, channel.tone);
    picture = &adjusted;
  }
  const int64_t width = int64_t(composite.width()), height = int64_t(composite.height());
  const int64_t dx = int64_t(channel.offsetX) + scene.offsetX, dy = int64_t(channel.offsetY) + scene.offsetY;
  const int64_t r0 = std::max<int64_t>(dy, 0), r1 = std::min(height, height + dy);
  const int64_t c0 = std::max<int64_t>(dx, 0), c1 = std::min(width, width + dx);
  if (r0 >= r1 || c0 >= c1) return;
  if (deep)
    AddSamples(*picture, composite, r0, r1, c0, c1, dx, dy, channel.colour);
  else
    AddBytes(*picture, composite, r0, r1, c0, c1, dx, dy, channel.colour);
}

bool ApplyToneAdjust(Dib& picture, int32_t brightness, int32_t contrast, int32_t gamma) {
  if (picture.empty()) return false;
  const int bits = picture.bitCount();
  const bool deep = DibIsDeep(picture);
  if (bits != 8 && bits != 24 && !deep) return false;
  const uint32_t entries = deep ? 1u << (bits / 3) : 256u;
  const std::vector<uint16_t> table = ToneTable(CurveOf(brightness, contrast, gamma), entries);
  const size_t stride = DibStride(picture), width = picture.width(), height = picture.height();
  uint8_t* rows = DibGetBits(picture);
  if (!deep) {
    // 8-bit grey changes its index bytes; the palette stays the identity ramp.
    std::array<uint8_t, 256> lut;
    for (size_t i = 0; i < 256; ++i) lut[i] = uint8_t(table[i]);
    const size_t n = width * size_t(bits / 8);
    for (size_t y = 0; y < height; ++y) {
      uint8_t* row = rows + y * stride;
      for (size_t i = 0; i < n; ++i) row[i] = lut[row[i]];
    }
    return true;
  }
  const uint16_t top = uint16_t(entries - 1);
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = rows + y * stride;
    for (size_t i = 0; i < width * 3; ++i) {
      // Samples beyond the significant bits (wrong bits from a file or camera) would
      // index past the table.
      const uint16_t s = std::min(top, LoadSample(row + 2 * i));
      StoreSample(row + 2 * i, table[s]);
    }
  }
  return true;
}

ToneValues ComputeBestFit(const Dib& picture) {
  int32_t h[256] = {};
  ComputeLuminanceHistogram(&picture, h);
  const int64_t d = picture.empty() ? 0 : int64_t(double(picture.width()) * 0.01 * double(picture.height()));
  int low = 256, high = -1;
  int64_t sum = 0;
  for (int k = 0; k < 256; ++k) {
    sum += h[k];
    if (sum > d) {
      low = k;
      break;
    }
  }
  sum = 0;
  for (int k = 255; k >= 0; --k) {
    sum += h[k];
    if (sum > d) {
      high = k;
      break;
    }
  }
  if (high - low < 10) {
    low = 0;
    high = 255;
  }
  const int q1 = (255 - low - high) / 2, q2 = (255 + low - high) / 2;
  ToneValues fit;
  fit.brightness = std::clamp(int32_t(q1 * 50.0 / 128 + 50), 0, 100);
  fit.contrast = std::clamp(int32_t(q2 * 50.0 / 96 + 50), 0, 100);
  return fit;
}

}  // namespace kestrix::composite
