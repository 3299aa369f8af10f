#include "device/camera/gmcy_conversion.h"

#include <algorithm>
#include <cstring>

namespace ostrel {
namespace {

constexpr uint32_t kMinWidth = 4, kMinHeight = 6;

// Halving toward minus infinity (an arithmetic shift).
constexpr int32_t Half(int32_t v) { return v >> 1; }

template <typename T>
void ConvertRow(const T* top, const T* bottom, T* out, uint32_t width, uint32_t row, int32_t max) {
  const bool swap = row % 4 == 0 || row % 4 == 3;
  const bool odd_row = (row & 1) != 0;
  for (uint32_t j = 1; j + 1 < width; ++j) {
    const int32_t t = (int32_t(top[j - 1]) + top[j + 1]) / 2 - top[j];
    const int32_t u = (int32_t(bottom[j - 1]) + bottom[j + 1]) / 2 - bottom[j];
    const int32_t h = (int32_t(top[j]) + top[j + 1] + bottom[j] + bottom[j + 1]) / 4;
    int32_t x = swap ? u : t, y = swap ? t : u;
    const bool odd_column = (j & 1) != 0;
    if (odd_column) {
      x = -x;
      y = -y;
    }
    int32_t v;
    if (odd_row && odd_column)
      v = h - 2 * y - Half(x);
    else if (odd_row || odd_column)
      v = 2 * h - x + y;
    else
      v = h + Half(y) + 2 * x;
    out[j] = T(std::clamp(v, 0, max));
  }
  out[0] = out[2];
  out[width - 1] = out[width - 3];
}

template <typename T>
bool Convert(T* frame, T* scratch, uint32_t width, uint32_t height, int32_t max) {
  if (frame == nullptr || scratch == nullptr || width < kMinWidth || height < kMinHeight) return false;
  const size_t w = width;
  for (uint32_t i = 0; i + 2 < height; ++i) ConvertRow(frame + i * w, frame + (i + 2) * w, scratch + i * w, width, i, max);
  const size_t row_bytes = w * sizeof(T);
  std::memcpy(scratch, scratch + 2 * w, 2 * row_bytes);
  std::memcpy(scratch + (height - 2) * w, scratch + (height - 4) * w, 2 * row_bytes);
  std::memcpy(frame, scratch, row_bytes * height);
  return true;
}

}  // namespace

bool ConvertGmcy(uint8_t* frame, uint8_t* scratch, uint32_t width, uint32_t height, int32_t max) {
  return Convert(frame, scratch, width, height, max);
}

bool ConvertGmcy(uint16_t* frame, uint16_t* scratch, uint32_t width, uint32_t height, int32_t max) {
  return Convert(frame, scratch, width, height, max);
}

}  // namespace ostrel
