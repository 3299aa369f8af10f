// The scene a simulated camera looks at: a test chart that shows at a glance whether a
// picture is the right way up and its colours in the right order. Every simulated
// camera (Ostrel's, the sibling library's, the capture engine's) renders it in its
// sensor's own sample layout, so a mirrored, turned or colour-swapped picture
// anywhere downstream is visible, and tests can find each feature by position.
//
// Layout, in fractions of the picture's width W and height H (top-left origin):
//   marker "F"   white on the grey ground in the top-left quarter: stem x 0.05-0.09,
//                y 0.05-0.40; top arm to x 0.22 (y 0.05-0.11); middle arm to x 0.17
//                (y 0.20-0.26). No flip or turn maps it onto itself.
//   patches      y 0.05-0.25, eight of width 0.08 from x 0.30: red, green, blue,
//                cyan, magenta, yellow, white, grey (half scale), saturated.
//   fine lines   y 0.30-0.50: one-pixel vertical lines x 0.30-0.55, horizontal
//                lines x 0.55-0.80.
//   ramps        horizontal, dark to bright left to right: y 0.55-0.65, x 0.05-0.80;
//                vertical, dark to bright top to bottom: x 0.88-0.95, y 0.30-0.95.
//   ground       quarter-scale grey everywhere else.
// The live stream moves its bright bar over the chart; sensor noise, exposure and gain
// act on it where the camera has them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "camsim/frame_pattern.h"

namespace camsim {

// Linear colour, 0..1 per channel.
struct ChartRgb {
  float r = 0, g = 0, b = 0;
};

// The chart's colour at (x, y) of a `width` x `height` picture.
ChartRgb ChartColour(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// Where the chart's features lie, for tests that look for them.
struct ChartPatch {
  const char* name;
  ChartRgb colour;
  float x0, y0, x1, y1;  // fractions of the width and height
};
inline constexpr float kPatchTop = 0.05f, kPatchBottom = 0.25f, kPatchLeft = 0.30f, kPatchWidth = 0.08f;
inline constexpr ChartPatch kChartPatches[8] = {
    {"red", {1, 0, 0}, kPatchLeft + 0 * kPatchWidth, kPatchTop, kPatchLeft + 1 * kPatchWidth, kPatchBottom},
    {"green", {0, 1, 0}, kPatchLeft + 1 * kPatchWidth, kPatchTop, kPatchLeft + 2 * kPatchWidth, kPatchBottom},
    {"blue", {0, 0, 1}, kPatchLeft + 2 * kPatchWidth, kPatchTop, kPatchLeft + 3 * kPatchWidth, kPatchBottom},
    {"cyan", {0, 1, 1}, kPatchLeft + 3 * kPatchWidth, kPatchTop, kPatchLeft + 4 * kPatchWidth, kPatchBottom},
    {"magenta", {1, 0, 1}, kPatchLeft + 4 * kPatchWidth, kPatchTop, kPatchLeft + 5 * kPatchWidth, kPatchBottom},
    {"yellow", {1, 1, 0}, kPatchLeft + 5 * kPatchWidth, kPatchTop, kPatchLeft + 6 * kPatchWidth, kPatchBottom},
    {"white", {1, 1, 1}, kPatchLeft + 6 * kPatchWidth, kPatchTop, kPatchLeft + 7 * kPatchWidth, kPatchBottom},
    {"grey", {0.5f, 0.5f, 0.5f}, kPatchLeft + 7 * kPatchWidth, kPatchTop, kPatchLeft + 8 * kPatchWidth, kPatchBottom},
};
// The marker's stem and arms (fractions), white.
inline constexpr ChartPatch kChartMarker[3] = {
    {"stem", {1, 1, 1}, 0.05f, 0.05f, 0.09f, 0.40f},
    {"top arm", {1, 1, 1}, 0.05f, 0.05f, 0.22f, 0.11f},
    {"middle arm", {1, 1, 1}, 0.05f, 0.20f, 0.17f, 0.26f},
};
inline constexpr float kChartGround = 0.25f;

// The complementary-colour mosaic of the interlaced CCDs (cyan, yellow, magenta and
// green filters), "GMCY" as the camera library names the pixel format. Their fields sum
// each pixel with the one below it, so a frame's rows from the first hold cyan +
// magenta | yellow + green, then two rows of cyan + green | yellow + magenta, then one
// of the first kind again: a grey field reads 4 and 3 times a primary's light in turn,
// never equal samples. The library's conversion turns this mosaic into an RGGB one.
inline constexpr uint32_t kComplementaryMosaic = 0x59434D47;

// How a sensor samples the chart.
struct ChartLayout {
  bool mono = false;  // one luma sample a pixel
  // The colour of each cell of the 2 x 2 mosaic at the frame's first row and column,
  // named as the camera library names its codes (column by column: "GBRG" is G R /
  // B G), four characters in memory order, or kComplementaryMosaic; used by the raw
  // encodings.
  uint32_t cfa = 0x42474752;  // "RGGB"
  // Exposure and gain as one factor on the light (1: the chart as drawn), and the
  // noise's standard deviation in full scales (0: none).
  float level = 1.0f;
  float noise = 0.0f;
  friend bool operator==(const ChartLayout&, const ChartLayout&) = default;
};

// The sample the sensor reads at (x, y) of `channel` (raw encodings: the cell's colour,
// 0 red, 1 green, 2 blue, or the complementary mosaic's cell, 3 cyan + magenta, 4
// yellow + green, 5 cyan + green, 6 yellow + magenta; RGB: red, green, blue; mono: 0),
// `bits` wide, as the raw and RGB encodings carry it. `frame` picks the noise, which
// is the same for the same frame number: the clean sample plus a few levels (noise <
// 0.2 full scales), clamped to the scale.
uint16_t ChartSample(const ChartLayout& layout, uint32_t x, uint32_t y, uint32_t channel, uint32_t width,
                     uint32_t height, uint64_t frame, uint8_t bits);

// The part of the scene a picture shows. A sensor that windows in hardware sends the
// window of its full frame (scene_width x scene_height) whose top-left is (x, y): the
// chart lies over the full frame, and a window at an odd row or column starts on the
// mosaic's other colour, as it does on a sensor. Sizes of 0: the picture is the scene.
struct ChartWindow {
  uint32_t x = 0, y = 0;
  uint32_t scene_width = 0, scene_height = 0;
  friend bool operator==(const ChartWindow&, const ChartWindow&) = default;
};

// The encoded chart of frame `frame` in `geometry`: EncodeCleanChart + AddChartNoise.
std::vector<uint8_t> EncodeChart(const FrameGeometry& geometry, const ChartLayout& layout, uint64_t frame,
                                 const ChartWindow& window = {});

// The chart as `layout` reads it without noise, the part `window` selects: what stays
// the same from frame to frame, for a stream to render once per geometry and layout.
std::vector<uint8_t> EncodeCleanChart(const FrameGeometry& geometry, const ChartLayout& layout,
                                      const ChartWindow& window = {});
// Adds the noise of frame `frame` to `pixels`, a clean chart of `geometry` (nothing
// without noise or when `pixels` is shorter than a frame). The noise is the picture's
// own (keyed by its rows and columns), wherever it lies in the scene; the mosaic's
// colours are the scene's at `window`.
void AddChartNoise(const FrameGeometry& geometry, const ChartLayout& layout, uint64_t frame, std::span<uint8_t> pixels,
                   const ChartWindow& window = {});
// Makes AddChartNoise take its plain form even where the vector form would run, so
// tests compare both with ChartSample.
void SetPlainChartNoiseForTesting(bool plain);

// Picture coordinates of the centre of a feature given in fractions.
inline uint32_t ChartX(float fraction, uint32_t width) { return uint32_t(fraction * float(width)); }
inline uint32_t ChartY(float fraction, uint32_t height) { return uint32_t(fraction * float(height)); }

}  // namespace camsim
