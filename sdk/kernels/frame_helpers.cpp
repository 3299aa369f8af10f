#include "kernels/frame_helpers.h"

#include <array>
#include <cstring>

namespace ostrel {

namespace {

// The five conversion tables, built once (at compile time): luma scaled from the
// video range, and the four chroma terms. Each is rounded to the nearest integer:
// truncation loses up to two levels at full scale (the studio-range red 81/90/240
// would give 253 instead of 255).
struct YuvTables {
  std::array<int32_t, 256> luma{};
  std::array<int32_t, 256> green_u{};  // 0.391, U's share of green
  std::array<int32_t, 256> green_v{};  // 0.813, V's share of green
  std::array<int32_t, 256> red_v{};    // 1.596
  std::array<int32_t, 256> blue_u{};   // 2.018
};

constexpr int32_t Nearest(double v) { return int32_t(v < 0 ? v - 0.5 : v + 0.5); }

constexpr YuvTables MakeTables() {
  YuvTables t;
  for (int i = 0; i < 256; ++i) {
    const int c = i - 128;
    t.luma[size_t(i)] = Nearest((i - 16) * 1.164);
    t.green_u[size_t(i)] = Nearest(c * 0.391);
    t.green_v[size_t(i)] = Nearest(c * 0.813);
    t.red_v[size_t(i)] = Nearest(c * 1.596);
    t.blue_u[size_t(i)] = Nearest(c * 2.018);
  }
  return t;
}

constexpr YuvTables kTables = MakeTables();

inline uint8_t Clamp(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Two pixels from their lumas and shared chromas; red follows V and blue follows U,
// at the ends `order` gives them.
inline void Pair(uint8_t* out, uint8_t luma1, uint8_t luma2, uint8_t u, uint8_t v, ColourOrder order) {
  const int32_t r = kTables.red_v[v];
  const int32_t g = kTables.green_u[u] + kTables.green_v[v];
  const int32_t b = kTables.blue_u[u];
  const int32_t l1 = kTables.luma[luma1];
  const int32_t l2 = kTables.luma[luma2];
  const size_t red = order == ColourOrder::kRedFirst ? 0 : 2, blue = 2 - red;
  out[red] = Clamp(l1 + r);
  out[1] = Clamp(l1 - g);
  out[blue] = Clamp(l1 + b);
  out[3 + red] = Clamp(l2 + r);
  out[4] = Clamp(l2 - g);
  out[3 + blue] = Clamp(l2 + b);
}

size_t Groups(uint32_t width, uint32_t height) { return size_t(width) * height / 2; }

}  // namespace

// Each form names where its group keeps (luma 1, luma 2, U, V).
template <size_t L1, size_t L2, size_t U, size_t V>
void Convert422(const uint8_t* s, uint8_t* d, uint32_t width, uint32_t height, ColourOrder order) {
  for (size_t n = Groups(width, height); n > 0; --n, s += 4, d += 6) Pair(d, s[L1], s[L2], s[U], s[V], order);
}

void ConvertYuv422A(const uint8_t* s, uint8_t* d, uint32_t width, uint32_t height, ColourOrder order) {
  Convert422<3, 2, 1, 0>(s, d, width, height, order);
}

void ConvertYuv422B(const uint8_t* s, uint8_t* d, uint32_t width, uint32_t height, ColourOrder order) {
  Convert422<1, 3, 0, 2>(s, d, width, height, order);
}

void ConvertYuyv(const uint8_t* s, uint8_t* d, uint32_t width, uint32_t height, ColourOrder order) {
  Convert422<0, 2, 1, 3>(s, d, width, height, order);
}

bool CopyRoiRows(uint8_t* frame, uint32_t full_width, uint32_t full_height, uint32_t window_width,
                 uint32_t window_height, uint32_t left, uint32_t top, uint8_t bytes_per_pixel, uint32_t trailer) {
  if (uint64_t(left) + window_width > full_width || uint64_t(top) + window_height > full_height) return false;
  const size_t row = size_t(window_width) * bytes_per_pixel;
  const size_t full_row = size_t(full_width) * bytes_per_pixel;
  // Front to back: a row never moves past the start of a row still to be read.
  for (uint32_t y = 0; y < window_height; ++y) {
    std::memmove(frame + y * row, frame + (top + y) * full_row + size_t(left) * bytes_per_pixel, row);
  }
  std::memmove(frame + window_height * row, frame + full_height * full_row, trailer);
  return true;
}

void Rotate16Left4(uint16_t* samples, uint32_t width, uint32_t height) {
  const size_t n = size_t(width) * height;
  for (size_t i = 0; i < n; ++i) samples[i] = uint16_t(samples[i] << 4 | samples[i] >> 12);
}

}  // namespace ostrel
