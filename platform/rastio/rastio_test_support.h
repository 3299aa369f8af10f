// Fixture writers for the Rastio tests: pictures of every form with a known top row,
// a scratch folder, and comparisons. Kept apart from the code under test.
#pragma once

#include "rastio/dib_block.h"
#include "rastio/rastio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace rastio_test {

using rastio::Bytes;
using rastio::DibPtr;

inline std::filesystem::path ScratchDir(const std::string& name) {
  const char* base = std::getenv("OSTREL_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") /
                              (name + "." + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
inline void WriteFile(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

struct OwnedInfo {
  ImageInfo info{};
  ~OwnedInfo() { Rastio_Free(info.measurementBlock); }
};

struct DibView {
  BITMAPINFOHEADER* dib;
  dib_layout::Layout l;
  explicit DibView(BITMAPINFOHEADER* d) : dib(d), l(dib_layout::LayoutOf(*d)) {}
  uint8_t* row(int storedRow) const { return reinterpret_cast<uint8_t*>(dib) + l.pixelOffset + uint64_t(storedRow) * l.stride; }
  // B, G, R of a pixel, whatever the form (palette entries resolved; deep samples raw).
  std::array<unsigned, 3> Bgr(int x, int storedRow) const {
    const uint16_t bc = dib->biBitCount;
    const uint8_t* r = row(storedRow);
    if (dib_layout::IsPaletteBitCount(bc)) {
      const int perByte = 8 / bc;
      const unsigned index = (r[x / perByte] >> (8 - bc * (x % perByte + 1))) & ((1u << bc) - 1);
      const RGBQUAD q = rastio::PaletteOf(dib)[index];
      return {q.rgbBlue, q.rgbGreen, q.rgbRed};
    }
    if (dib_layout::IsDeepBitCount(bc)) {
      return {rastio::ReadLe16(r + 6 * x), rastio::ReadLe16(r + 6 * x + 2), rastio::ReadLe16(r + 6 * x + 4)};
    }
    const int n = bc / 8;
    return {r[n * x], r[n * x + 1], r[n * x + 2]};
  }
};

// A picture whose top `band` rows are the marker colour (red; white for grey pictures)
// and whose other rows fade smoothly away from it (palette forms: a pattern of entries).
inline DibPtr MakePicture(int width, int height, uint16_t bitCount, bool grey = false, int band = 16) {
  DibPtr dib = rastio::AllocDib(width, height, bitCount);
  DibView v(dib.get());
  const unsigned max = dib_layout::DeepSampleMax(bitCount);
  if (dib_layout::IsPaletteBitCount(bitCount)) {
    RGBQUAD* pal = rastio::PaletteOf(dib.get());
    const unsigned n = 1u << bitCount;
    for (unsigned i = 0; i < n; ++i) {
      if (grey) {
        pal[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
      } else {
        pal[i] = RGBQUAD{uint8_t(i * 37 % 200), uint8_t(255 - i * 11 % 256), uint8_t(i * 5 % 100), 0};
      }
    }
    if (!grey) pal[n - 1] = RGBQUAD{0, 0, 255, 0};  // the marker entry
    for (int y = 0; y < height; ++y) {
      const bool top = y >= height - band;
      for (int x = 0; x < width; ++x) {
        const unsigned index = grey ? (top ? 255u : unsigned(x * 3 + y) % 200u) : top ? n - 1 : unsigned(x + y) % (n - 1);
        const int perByte = 8 / bitCount;
        const int shift = 8 - bitCount * (x % perByte + 1);
        uint8_t& b = v.row(y)[x / perByte];
        b = uint8_t((b & ~(((1u << bitCount) - 1) << shift)) | (index << shift));
      }
    }
    return dib;
  }
  for (int y = 0; y < height; ++y) {
    const bool top = y >= height - band;
    for (int x = 0; x < width; ++x) {
      unsigned bgr[3];
      if (top) {
        bgr[0] = grey ? max : 0;
        bgr[1] = grey ? max : 0;
        bgr[2] = max;
      } else {
        // Fades from the marker colour at the band's edge, so lossy coders meet no edge.
        const double t = double(height - band - y) / double(height - band);
        const double fx = double(x) / width;
        bgr[0] = unsigned(max * t * fx);
        bgr[1] = unsigned(max * t * (1 - fx) * 0.8);
        bgr[2] = unsigned(max * (1 - t / 2));
        if (grey) bgr[0] = bgr[1] = bgr[2] = unsigned(max * (1 - t * fx / 2));
      }
      uint8_t* p = v.row(y);
      for (int c = 0; c < 3; ++c) {
        if (dib_layout::IsDeepBitCount(bitCount)) {
          const uint16_t s = uint16_t(bgr[c]);
          std::memcpy(p + 6 * x + 2 * c, &s, 2);
        } else {
          p[(bitCount / 8) * x + c] = uint8_t(bgr[c]);
        }
      }
    }
  }
  return dib;
}

// Peak signal-to-noise ratio of b against a, over B, G, R of every pixel, in dB.
inline double Psnr(BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
  DibView va(a), vb(b);
  double sum = 0;
  const double max = dib_layout::DeepSampleMax(a->biBitCount);
  for (int y = 0; y < a->biHeight; ++y)
    for (int x = 0; x < a->biWidth; ++x) {
      const auto pa = va.Bgr(x, y), pb = vb.Bgr(x, y);
      for (int c = 0; c < 3; ++c) sum += (double(pa[c]) - pb[c]) * (double(pa[c]) - pb[c]);
    }
  const double mse = sum / (3.0 * a->biWidth * a->biHeight);
  return mse == 0 ? 99.0 : 10 * std::log10(max * max / mse);
}

// The pixels of two pictures, as colours, compared exactly; counts differing pixels.
inline size_t DifferentPixels(BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
  DibView va(a), vb(b);
  size_t n = 0;
  for (int y = 0; y < a->biHeight; ++y)
    for (int x = 0; x < a->biWidth; ++x) n += va.Bgr(x, y) != vb.Bgr(x, y);
  return n;
}

struct DibDeleter {
  void operator()(BITMAPINFOHEADER* d) const { Rastio_Free(d); }
};
using OpenedDib = std::unique_ptr<BITMAPINFOHEADER, DibDeleter>;

}  // namespace rastio_test
