// Packed bitmaps for the correction tests: any form, bottom-up or top-down, addressed by
// displayed row (0 at the top).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "rastio/dib_layout.h"

namespace pixwork_test {

struct Picture {
  std::vector<uint8_t> bytes;

  // `greyPalette`: the identity grey palette for 8 bits, else a colour palette.
  // `headerSize` above 40 leaves zero bytes between the header and the colour table.
  Picture(int width, int height, uint16_t bitCount, bool topDown = false, bool greyPalette = true,
          uint32_t headerSize = sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h = dib_layout::MakeHeader(width, height, bitCount);
    h.biSize = headerSize;
    bytes.assign(size_t(dib_layout::LayoutOf(h).blockSize), 0);
    if (topDown) h.biHeight = -height;
    h.biXPelsPerMeter = 3780;
    h.biYPelsPerMeter = 3781;
    std::memcpy(bytes.data(), &h, sizeof h);
    auto* palette = reinterpret_cast<RGBQUAD*>(bytes.data() + headerSize);
    for (uint32_t i = 0; i < dib_layout::ColourTableCount(bitCount); ++i) {
      const uint8_t v = uint8_t(i);
      palette[i] = greyPalette && bitCount == 8 ? RGBQUAD{v, v, v, 0}
                                                : RGBQUAD{v, uint8_t(255 - v), uint8_t(v / 2), 0};
    }
  }

  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
  const BITMAPINFOHEADER& h() const {
    return *reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
  }
  int width() const { return h().biWidth; }
  int height() const { return h().biHeight < 0 ? -h().biHeight : h().biHeight; }
  bool topDown() const { return h().biHeight < 0; }
  uint16_t bitCount() const { return h().biBitCount; }
  bool deep() const { return dib_layout::IsDeepBitCount(bitCount()); }
  // Samples of one pixel: 1 for 8 bits, 4 for 32, else 3.
  int channels() const { return bitCount() == 8 ? 1 : bitCount() == 32 ? 4 : 3; }
  unsigned maximum() const { return dib_layout::DeepSampleMax(bitCount()); }
  size_t stride() const { return size_t(dib_layout::Stride(width(), bitCount())); }
  uint8_t* row(int displayed) {
    const int stored = topDown() ? displayed : height() - 1 - displayed;
    return bytes.data() + dib_layout::PixelOffset(h().biSize, bitCount()) +
           size_t(stored) * stride();
  }
  unsigned get(int x, int y, int c) {
    if (deep()) {
      uint16_t v;
      std::memcpy(&v, row(y) + (size_t(x) * 3 + size_t(c)) * 2, 2);
      return v;
    }
    return row(y)[size_t(x) * size_t(channels()) + size_t(c)];
  }
  void set(int x, int y, int c, unsigned v) {
    if (deep()) {
      const uint16_t s = uint16_t(v);
      std::memcpy(row(y) + (size_t(x) * 3 + size_t(c)) * 2, &s, 2);
    } else {
      row(y)[size_t(x) * size_t(channels()) + size_t(c)] = uint8_t(v);
    }
  }
  // Sets every byte after the header and the colour table.
  void fillPixels(uint8_t value) {
    const size_t offset = size_t(dib_layout::PixelOffset(h().biSize, bitCount()));
    std::fill(bytes.begin() + std::ptrdiff_t(offset), bytes.end(), value);
  }
  // Reverses the order of the rows.
  void flipRows() {
    std::vector<uint8_t> tmp(stride());
    for (int y = 0; y < height() / 2; ++y) {
      std::memcpy(tmp.data(), row(y), stride());
      std::memcpy(row(y), row(height() - 1 - y), stride());
      std::memcpy(row(height() - 1 - y), tmp.data(), stride());
    }
  }
  // Bytes between the end of a row's pixels and the stride that are not 0.
  size_t paddingNonZero() {
    size_t n = 0;
    const size_t used = size_t(width()) * dib_layout::StoredBitsPerPixel(bitCount()) / 8;
    for (int y = 0; y < height(); ++y)
      for (size_t i = used; i < stride(); ++i) n += row(y)[i] != 0;
    return n;
  }
  // Calls f(x, y, c) for every sample, the fourth byte of 32 bits included.
  void forEach(const std::function<void(int, int, int)>& f) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        for (int c = 0; c < channels(); ++c) f(x, y, c);
  }
};

// Random samples within the form's range (every byte for the palette forms).
inline void FillRandom(Picture& p, uint32_t seed) {
  std::mt19937 rng(seed);
  if (dib_layout::IsPaletteBitCount(p.bitCount()) && p.bitCount() < 8) {
    for (int y = 0; y < p.height(); ++y)
      for (size_t i = 0; i < p.stride(); ++i) p.row(y)[i] = uint8_t(rng());
    return;
  }
  const unsigned max = p.maximum();
  p.forEach([&](int x, int y, int c) { p.set(x, y, c, rng() % (max + 1)); });
}

}  // namespace pixwork_test
