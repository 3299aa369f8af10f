#include "camsim/test_chart.h"

#include <algorithm>
#include <cmath>

#include "camsim/frame_encode.h"

namespace camsim {
namespace {

bool Inside(float fx, float fy, const ChartPatch& p) { return fx >= p.x0 && fx < p.x1 && fy >= p.y0 && fy < p.y1; }

// Deterministic noise of roughly unit spread: the sum of two uniform hashes.
float UnitNoise(uint32_t x, uint32_t y, uint32_t channel, uint64_t frame) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x3C6EF372u) * 0x85EBCA77u ^ (channel + 7) * 0xC2B2AE3Du ^
               uint32_t(frame) * 0x27D4EB2Fu ^ uint32_t(frame >> 32) * 0x165667B1u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  const float a = float(h & 0xFFFF) / 65535.0f, b = float(h >> 16) / 65535.0f;
  return (a + b - 1.0f) * 2.45f;  // variance of the sum of two uniforms is 1/6
}

uint16_t Quantise(float v, uint8_t bits) {
  const float full = float(bits >= 16 ? 0xFFFFu : (1u << bits) - 1u);
  return uint16_t(std::clamp(v, 0.0f, 1.0f) * full + 0.5f);
}

// The colour a cell of the mosaic sees: 0 red, 1 green, 2 blue.
int CellColour(uint32_t cfa, uint32_t x, uint32_t y) {
  const char c = char(cfa >> (8 * (2 * (x & 1) + (y & 1))));
  return c == 'R' ? 0 : c == 'B' ? 2 : 1;
}

}  // namespace

ChartRgb ChartColour(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return {};
  // Pixel centres, so that a feature covers the same pixels at every size. Bands of
  // rows first: a frame of tens of megapixels is drawn in one pass.
  const float fx = (float(x) + 0.5f) / float(width), fy = (float(y) + 0.5f) / float(height);
  if (fy < kChartMarker[0].y1) {
    for (const ChartPatch& m : kChartMarker)
      if (Inside(fx, fy, m)) return m.colour;
    if (fy >= kPatchTop && fy < kPatchBottom && fx >= kPatchLeft) {
      const int i = int((fx - kPatchLeft) / kPatchWidth);
      if (i < 8 && Inside(fx, fy, kChartPatches[i])) return kChartPatches[i].colour;
    }
  }
  if (fy >= 0.30f && fy < 0.50f && fx >= 0.30f && fx < 0.80f) {
    const bool on = fx < 0.55f ? (x & 1) == 0 : (y & 1) == 0;
    const float v = on ? 1.0f : 0.0f;
    return {v, v, v};
  }
  if (fy >= 0.55f && fy < 0.65f && fx >= 0.05f && fx < 0.80f) {
    const float v = (fx - 0.05f) / 0.75f;
    return {v, v, v};
  }
  if (fx >= 0.88f && fx < 0.95f && fy >= 0.30f && fy < 0.95f) {
    const float v = (fy - 0.30f) / 0.65f;
    return {v, v, v};
  }
  return {kChartGround, kChartGround, kChartGround};
}

namespace {

// The sensor's sample of colour `c` at (x, y): see ChartSample.
uint16_t SampleOf(const ChartLayout& layout, const ChartRgb& c, uint32_t x, uint32_t y, uint32_t channel,
                  uint64_t frame, uint8_t bits) {
  const float lr = c.r * layout.level, lg = c.g * layout.level, lb = c.b * layout.level;
  float v = 0;
  if (layout.mono) {
    v = 0.299f * lr + 0.587f * lg + 0.114f * lb;
  } else {
    switch (channel) {
      case 0: v = lr; break;
      case 1: v = lg; break;
      default: v = lb; break;
    }
  }
  if (layout.noise > 0) v += layout.noise * UnitNoise(x, y, channel, frame);
  return Quantise(v, bits);
}

// Which feature bands row `y` crosses, apart from the vertical ramp: rows alike in this
// have the same colours outside the ramp's columns.
uint32_t RowBands(uint32_t y, uint32_t height) {
  const float fy = (float(y) + 0.5f) / float(height);
  uint32_t key = 0;
  for (size_t i = 0; i < std::size(kChartMarker); ++i)
    if (fy >= kChartMarker[i].y0 && fy < kChartMarker[i].y1) key |= 1u << i;
  if (fy >= kPatchTop && fy < kPatchBottom) key |= 1u << 3;
  if (fy >= 0.30f && fy < 0.50f) key |= (1u << 4) | ((y & 1) << 5);
  if (fy >= 0.55f && fy < 0.65f) key |= 1u << 6;
  return key;
}

}  // namespace

uint16_t ChartSample(const ChartLayout& layout, uint32_t x, uint32_t y, uint32_t channel, uint32_t width,
                     uint32_t height, uint64_t frame, uint8_t bits) {
  return SampleOf(layout, ChartColour(x, y, width, height), x, y, channel, frame, bits);
}

std::vector<uint8_t> EncodeChart(const FrameGeometry& g, const ChartLayout& layout, uint64_t frame) {
  const bool raw = g.encoding == PixelEncoding::kRaw8 || g.encoding == PixelEncoding::kRaw16 ||
                   g.encoding == PixelEncoding::kRaw16Rotated || g.encoding == PixelEncoding::kRaw12Packed;
  const bool yuv = g.encoding == PixelEncoding::kUyvy || g.encoding == PixelEncoding::kVuyy;
  const uint32_t w = g.width, h = g.height;
  // One row of colours, redrawn whole only where a row enters or leaves a band (the
  // vertical ramp's columns every row): a frame of tens of megapixels is drawn fast.
  std::vector<ChartRgb> row(w);
  uint32_t row_y = UINT32_MAX, row_key = UINT32_MAX;
  uint32_t ramp_from = w, ramp_to = w;
  for (uint32_t x = 0; x < w; ++x) {
    const float fx = (float(x) + 0.5f) / float(w);
    if (fx >= 0.88f && ramp_from == w) ramp_from = x;
    if (fx >= 0.95f) {
      ramp_to = x;
      break;
    }
  }
  const auto colour = [&](uint32_t x, uint32_t y) -> const ChartRgb& {
    if (y != row_y) {
      const uint32_t key = RowBands(y, h);
      const uint32_t from = key == row_key ? ramp_from : 0, to = key == row_key ? ramp_to : w;
      for (uint32_t i = from; i < to; ++i) row[i] = ChartColour(i, y, w, h);
      row_y = y;
      row_key = key;
    }
    return row[x];
  };
  return EncodeSamples(g, [&](uint32_t x, uint32_t y, uint32_t channel, uint8_t bits) -> uint16_t {
    const ChartRgb& c = colour(x, y);
    if (raw) {
      const uint32_t cell = layout.mono ? 0 : uint32_t(CellColour(layout.cfa, x, y));
      return SampleOf(layout, c, x, y, cell, frame, bits);
    }
    if (!yuv || layout.mono) {
      if (yuv && channel != 0) return uint16_t(1u << (bits - 1));  // no chroma
      return SampleOf(layout, c, x, y, channel, frame, bits);
    }
    // Full-range BT.601 from the chart's own colour.
    const float r = float(SampleOf(layout, c, x, y, 0, frame, 16)) / 65535.0f;
    const float gr = float(SampleOf(layout, c, x, y, 1, frame, 16)) / 65535.0f;
    const float b = float(SampleOf(layout, c, x, y, 2, frame, 16)) / 65535.0f;
    const float luma = 0.299f * r + 0.587f * gr + 0.114f * b;
    const float v = channel == 0 ? luma : channel == 1 ? 0.5f + (b - luma) * 0.564f : 0.5f + (r - luma) * 0.713f;
    return Quantise(v, bits);
  });
}

}  // namespace camsim
