/*
 * Corrects raw mosaic images in place: black level, white balance tables, fixed-pattern
 * subtraction and hot pixels, with 8-bit and 16-bit forms of most steps. One table maps a pattern
 * and a cell parity to a colour, and both row walkers take their colours from it. Images are
 * packed, with exactly width samples per row and no padding. The last function reports the current
 * white balance through the pipeline's callbacks.
 */
#include "pipeline/raw_stage.h"

#include "kernels/hot_pixels.h"

#include <algorithm>
#include <mutex>

#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

// Colour (0 R, 1 G, 2 B) per pattern and cell 2 x (row & 1) + (column & 1).
constexpr int kSiteColour[4][4] = {
    {1, 0, 2, 1},  // G R / B G
    {0, 1, 1, 2},  // R G / G B
    {2, 1, 1, 0},  // B G / G R
    {1, 2, 0, 1},  // G B / R G
};

// Row by row, each row's two colours fixed: one pass in memory order.
template <typename S, typename F>
void ForEachSite(uint8_t pattern, int32_t width, int32_t height, S* raw, F&& f) {
  if (raw == nullptr || width <= 0 || height <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    // Masking keeps the index inside the table for any pattern value. Pattern 1 on an odd row
    // gives 1 and 2, so green and blue alternate.
    const int* colour = kSiteColour[pattern & 3] + 2 * (y & 1);
    const int even = colour[0], odd = colour[1];
    S* row = raw + size_t(y) * size_t(width);
    int32_t x = 0;
    for (; x + 1 < width; x += 2) {
      f(row[x], even);
      f(row[x + 1], odd);
    }
    // With an odd width the last column has an even index, so it takes the even colour.
    if (x < width) f(row[x], even);
  }
}

// Samples index the tables directly, so each table needs an entry for every value a sample can
// hold.
template <typename S>
void WbRow(uint8_t pattern, const S* const* lut, int32_t width, int32_t y, const S* src, S* dst) {
  const int* colour = kSiteColour[pattern & 3] + 2 * (y & 1);
  const S* even = lut[colour[0]];
  const S* odd = lut[colour[1]];
  int32_t x = 0;
  // Four samples read before any is written: src may be dst, and the reads need not
  // wait for the stores.
  for (; x + 3 < width; x += 4) {
    const S a = src[x], b = src[x + 1], c = src[x + 2], d = src[x + 3];
    dst[x] = even[a];
    dst[x + 1] = odd[b];
    dst[x + 2] = even[c];
    dst[x + 3] = odd[d];
  }
  // At most one pair and one single sample remain: a width of 7 runs as 4 + 2 + 1.
  for (; x + 1 < width; x += 2) {
    dst[x] = even[src[x]];
    dst[x + 1] = odd[src[x + 1]];
  }
  if (x < width) dst[x] = even[src[x]];
}

}  // namespace

// Gives the pattern seen from a crop's top-left corner. Pattern 1 (R G / G B) cropped at left 1,
// top 1 becomes 1 ^ 1 ^ 2 = 2 (B G / G R). Even offsets change nothing.
uint8_t BayerPatternAt(uint8_t pattern, int32_t left, int32_t top) {
  const bool odd_x = (left & 1) != 0;
  const bool odd_y = (top & 1) != 0;
  // 0 <-> 1 and 2 <-> 3 swap columns; 0 <-> 2 and 1 <-> 3 swap rows.
  return uint8_t(pattern ^ (odd_x ? 1 : 0) ^ (odd_y ? 2 : 0));
}

int BayerColourAt(uint8_t pattern, int32_t x, int32_t y) {
  return kSiteColour[pattern & 3][2 * (y & 1) + (x & 1)];
}

void SubtractBlackRaw(uint8_t pattern, const uint8_t* levels, int32_t width, int32_t height, uint8_t* raw) {
  ForEachSite(pattern, width, height, raw, [&](uint8_t& v, int colour) {
    const uint8_t l = levels[colour];
    // Comparing first stops the unsigned result from wrapping: at level 10, a sample of 12 becomes
    // 2 and one of 7 becomes 0.
    v = v > l ? uint8_t(v - l) : 0;
  });
}

void SubtractBlackRaw16(uint8_t pattern, const uint16_t* levels, int32_t width, int32_t height,
                        uint16_t* raw) {
  ForEachSite(pattern, width, height, raw, [&](uint16_t& v, int colour) {
    const uint16_t l = levels[colour];
    v = v > l ? uint16_t(v - l) : 0;
  });
}

void ApplyWbLutRaw(uint8_t pattern, const uint8_t* lr, const uint8_t* lg, const uint8_t* lb, int32_t width,
                   int32_t height, uint8_t* raw) {
  if (raw == nullptr || width <= 0) return;
  // The order must match the colour codes 0 R, 1 G, 2 B that WbRow uses as indexes.
  const uint8_t* lut[3] = {lr, lg, lb};
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = raw + size_t(y) * size_t(width);
    WbRow(pattern, lut, width, y, row, row);
  }
}

void ApplyWbLutRaw16(uint8_t pattern, const uint16_t* lr, const uint16_t* lg, const uint16_t* lb,
                     int32_t width, int32_t height, uint16_t* raw) {
  if (raw == nullptr || width <= 0) return;
  const uint16_t* lut[3] = {lr, lg, lb};
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = raw + size_t(y) * size_t(width);
    WbRow(pattern, lut, width, y, row, row);
  }
}

void ApplyWbLutRow(uint8_t pattern, const uint8_t* const* lut, int32_t width, int32_t y, const uint8_t* src,
                   uint8_t* dst) {
  // This form checks neither pointers nor sizes. The parity of y selects the colour pair, so y
  // must count from the row where the pattern starts.
  WbRow(pattern, lut, width, y, src, dst);
}
void ApplyWbLutRow16(uint8_t pattern, const uint16_t* const* lut, int32_t width, int32_t y, const uint16_t* src,
                     uint16_t* dst) {
  WbRow(pattern, lut, width, y, src, dst);
}

void FilterHotPixelsMono(uint8_t* image, int32_t width, int32_t height, uint8_t cold, uint8_t hot) {
  RemoveHotPixelsGrey(image, width, height, cold, hot);
}

// The thresholds remain 8-bit values for 16-bit images and are passed on unscaled.
void FilterHotPixelsMono16(uint16_t* image, int32_t width, int32_t height, uint8_t cold, uint8_t hot) {
  RemoveHotPixelsGrey16(image, width, height, cold, hot);
}

void SubtractFpn16(int32_t width, int32_t height, uint16_t* raw16, const int32_t* table, uint8_t bit_depth) {
  if (raw16 == nullptr || table == nullptr || width <= 0 || height <= 0) return;
  // The ceiling follows the bit depth, 4095 for 12 bits, and the cap at 16 keeps it within a
  // uint16_t.
  const int64_t top = (int64_t(1) << std::min<uint8_t>(bit_depth, 16)) - 1;
  const size_t n = size_t(width) * size_t(height);
  for (size_t i = 0; i < n; ++i) {
    // Table entries are signed, so a result can leave the range at either end. At 12 bits, 100 -
    // 150 is stored as 0 and 4000 + 200 as 4095. The 64-bit difference cannot overflow.
    const int64_t d = int64_t(raw16[i]) - table[i];
    raw16[i] = uint16_t(d < 0 ? 0 : d > top ? top : d);
  }
}

void ReportWhiteBalance(Pipeline& p) {
  if (PlTempTintMode(p)) {
    // Both values come from one snapshot, so a setter running in between cannot pair an old
    // temperature with a new tint.
    const PlSettings s = PL_SettingsSnapshot(p);
    const uint32_t temp = s.WhiteBalanceTemp;
    const uint32_t tint = s.WhiteBalanceTint;
    p.Callbacks.WbTempTintDone(temp, tint);
    return;
  }
  int32_t gains[3];
  {
    // The lock covers only the copy, so the callback below runs without it and may itself call
    // something that takes BuildMutex. The caller must not already hold this mutex.
    std::lock_guard<std::mutex> build(p.BuildMutex);
    // Gains are reported relative to 128: a stored 128 becomes 0 and 160 becomes 32.
    for (int c = 0; c < 3; ++c) gains[c] = p.WbGain[c] - 128;
  }
  p.Callbacks.WbGainDone(gains);
}

}  // namespace ostrel
