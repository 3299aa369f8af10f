// Finds the simulated cameras' test chart (camsim/test_chart.h) in a picture: the
// marker and the colour patches where a given flip or turn of the sensor's picture
// puts them. Values are compared with the picture's own white patch and ground, so
// white balance, colour matrix and tone curve of whatever made the picture do not
// matter; only position, colour order and (for a mono camera) the absence of colour do.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "camsim/test_chart.h"

namespace vgrab::testing {

// A picture top row first, red, green, blue, 0..1.
struct RgbPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<float> rgb;
  std::array<float, 3> At(int32_t x, int32_t y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// From rows of blue, green, red samples (8 or 16 bits each), `stride` bytes apart.
inline RgbPicture FromBgrRows(const uint8_t* rows, int32_t width, int32_t height, size_t stride, int sample_bits,
                              bool bottom_up) {
  RgbPicture p{width, height, std::vector<float>(size_t(width) * size_t(height) * 3)};
  const int bytes = sample_bits > 8 ? 2 : 1;
  const float full = float((1u << sample_bits) - 1);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows + size_t(bottom_up ? height - 1 - y : y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const uint8_t* s = row + (size_t(x) * 3 + size_t(c)) * size_t(bytes);
        const float v = bytes == 2 ? float(s[0] | s[1] << 8) : float(s[0]);
        p.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(2 - c)] = v / full;
      }
    }
  }
  return p;
}

// From packed top-down rows of red, green, blue bytes (what ffmpeg's rgb24 gives).
inline RgbPicture FromRgb24(const uint8_t* rows, int32_t width, int32_t height) {
  RgbPicture p{width, height, std::vector<float>(size_t(width) * size_t(height) * 3)};
  for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = float(rows[i]) / 255.0f;
  return p;
}

// How the picture shows the sensor's: as read, mirrored left-right or top-bottom,
// turned half round, or a quarter turn counter-clockwise (the library's 90 degrees).
enum class Turn { kNone, kMirrorX, kMirrorY, kHalf, kQuarterLeft };

inline const char* TurnName(Turn t) {
  switch (t) {
    case Turn::kNone: return "as read";
    case Turn::kMirrorX: return "mirrored left-right";
    case Turn::kMirrorY: return "mirrored top-bottom";
    case Turn::kHalf: return "turned half round";
    case Turn::kQuarterLeft: return "turned a quarter left";
  }
  return "?";
}

// Where the picture shows the chart's point (fx, fy) (fractions of the chart of
// `chart_w` x `chart_h` pixels, the sensor picture's size).
struct Spot {
  int32_t x, y;
};
inline Spot Locate(float fx, float fy, int32_t chart_w, int32_t chart_h, Turn t) {
  const int32_t sx = int32_t(fx * float(chart_w)), sy = int32_t(fy * float(chart_h));
  switch (t) {
    case Turn::kNone: return {sx, sy};
    case Turn::kMirrorX: return {chart_w - 1 - sx, sy};
    case Turn::kMirrorY: return {sx, chart_h - 1 - sy};
    case Turn::kHalf: return {chart_w - 1 - sx, chart_h - 1 - sy};
    case Turn::kQuarterLeft: return {sy, chart_w - 1 - sx};
  }
  return {sx, sy};
}

// The mean colour of a small square around a spot (a patch's middle: no demosaic or
// compression edge reaches it).
inline std::array<float, 3> MeanAround(const RgbPicture& p, Spot s, int32_t radius) {
  std::array<float, 3> sum{};
  int n = 0;
  for (int32_t y = std::max(0, s.y - radius); y <= std::min(p.height - 1, s.y + radius); ++y)
    for (int32_t x = std::max(0, s.x - radius); x <= std::min(p.width - 1, s.x + radius); ++x) {
      const auto v = p.At(x, y);
      for (int c = 0; c < 3; ++c) sum[size_t(c)] += v[size_t(c)];
      ++n;
    }
  for (float& v : sum) v /= float(std::max(n, 1));
  return sum;
}

inline float Luma(const std::array<float, 3>& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// Empty when the chart is where `turn` puts it and its colours are right (`mono`: grey
// levels in the order of the patches' luminance, no colour); else what is wrong.
inline std::string ChartProblems(const RgbPicture& p, int32_t chart_w, int32_t chart_h, Turn turn, bool mono) {
  std::string out;
  const int32_t expect_w = turn == Turn::kQuarterLeft ? chart_h : chart_w;
  const int32_t expect_h = turn == Turn::kQuarterLeft ? chart_w : chart_h;
  if (p.width != expect_w || p.height != expect_h)
    return "picture " + std::to_string(p.width) + " x " + std::to_string(p.height) + ", expected " +
           std::to_string(expect_w) + " x " + std::to_string(expect_h);
  const int32_t radius = std::max(1, std::min(chart_w, chart_h) / 80);
  const auto at = [&](float fx, float fy) { return MeanAround(p, Locate(fx, fy, chart_w, chart_h, turn), radius); };
  const auto middle = [](const camsim::ChartPatch& q, float& fx, float& fy) {
    fx = (q.x0 + q.x1) / 2;
    fy = (q.y0 + q.y1) / 2;
  };
  float fx = 0, fy = 0;
  middle(camsim::kChartPatches[6], fx, fy);
  const std::array<float, 3> white = at(fx, fy);
  const std::array<float, 3> ground = at(0.25f, 0.45f);
  if (Luma(white) < Luma(ground) + 0.2f) return "no white patch where it belongs";
  const float threshold = (Luma(white) + Luma(ground)) / 2;
  // The marker: each stroke bright, and the ground bright nowhere the strokes are not.
  struct Probe {
    const char* what;
    float fx, fy;
    bool bright;
  };
  const Probe marker[] = {{"marker stem", 0.07f, 0.33f, true},      {"marker top arm", 0.19f, 0.08f, true},
                          {"marker middle arm", 0.14f, 0.23f, true}, {"below the marker", 0.07f, 0.45f, false},
                          {"beside the marker stem", 0.14f, 0.33f, false}};
  for (const Probe& m : marker) {
    const float l = Luma(at(m.fx, m.fy));
    if ((l > threshold) != m.bright) out += std::string(m.what) + (m.bright ? " not bright; " : " bright; ");
  }
  std::array<std::array<float, 3>, 8> patch{};
  for (size_t i = 0; i < 8; ++i) {
    middle(camsim::kChartPatches[i], fx, fy);
    patch[i] = at(fx, fy);
  }
  for (size_t i = 0; i < 8; ++i) {
    const camsim::ChartPatch& q = camsim::kChartPatches[i];
    std::array<float, 3> n{};
    for (int c = 0; c < 3; ++c) n[size_t(c)] = patch[i][size_t(c)] / std::max(white[size_t(c)], 1e-3f);
    const float spread = std::max({n[0], n[1], n[2]}) - std::min({n[0], n[1], n[2]});
    if (mono || std::string(q.name) == "grey" || std::string(q.name) == "white") {
      if (spread > 0.12f) out += std::string(q.name) + " patch is coloured; ";
      continue;
    }
    const float want[3] = {q.colour.r, q.colour.g, q.colour.b};
    for (int c = 0; c < 3; ++c) {
      const bool on = n[size_t(c)] > 0.6f, off = n[size_t(c)] < 0.4f;
      if (want[c] > 0.5f ? !on : !off) {
        out += std::string(q.name) + " patch has " + "RGB"[c] + " " + std::to_string(n[size_t(c)]) + "; ";
      }
    }
  }
  if (mono) {
    // Yellow, cyan, green, grey, magenta, red, blue: the order of their luminance.
    const size_t order[] = {5, 3, 1, 7, 4, 0, 2};
    for (size_t k = 0; k + 1 < std::size(order); ++k) {
      if (!(Luma(patch[order[k]]) > Luma(patch[order[k + 1]])))
        out += std::string(camsim::kChartPatches[order[k]].name) + " not brighter than " +
               camsim::kChartPatches[order[k + 1]].name + "; ";
    }
  }
  return out;
}

}  // namespace vgrab::testing
