// BMP files for the splash tests: 14-byte file header, 40-byte information header,
// rows with a pattern (or a pixel function), and the file scrambled as shipped.
#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "splash_picture.h"

namespace kestrix::testing {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
inline void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// Pixel bytes are a pattern unless `fill` sets each byte from its offset in the
// pixel rows.
inline Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits = 24,
                     const std::function<uint8_t(size_t)>& fill = {}) {
  const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  Bytes b(54 + stride * size_t(height < 0 ? -height : height), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  Put32(b, 22, uint32_t(height));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  for (size_t i = 54; i < b.size(); ++i) b[i] = fill ? fill(i - 54) : uint8_t(i * 7);
  return b;
}

inline constexpr std::array<uint8_t, kSplashKeyBytes> kKey = {
    3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3};

inline bool WriteFile(const QString& path, const Bytes& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) &&
         f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())) == qsizetype(bytes.size());
}

}  // namespace kestrix::testing
