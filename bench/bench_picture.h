// The 4096 x 3072 test picture the image benchmarks share: a smooth picture with mild
// noise (it compresses like a photograph, not like a test card), as a packed bitmap
// and, with the same pixels top-down, as the matrix OpenCV's peers take.
#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "rastio/dib_layout.h"

namespace bench {

inline constexpr int kPictureWidth = 4096, kPictureHeight = 3072;

struct Picture {
  std::vector<uint8_t> block;
  cv::Mat mat;  // the same pixels, top-down
  BITMAPINFOHEADER* dib() { return reinterpret_cast<BITMAPINFOHEADER*>(block.data()); }
};

// 24 or 48 bits (48-bit samples use all 16 bits); noise of +-`noise` levels of the
// sample range. Made once per form and kept.
inline Picture& PictureOf(uint16_t bitCount, int noise) {
  static Picture pictures[2];
  Picture& p = pictures[bitCount == 24 ? 0 : 1];
  if (!p.block.empty()) return p;
  const BITMAPINFOHEADER h = dib_layout::MakeHeader(kPictureWidth, kPictureHeight, bitCount);
  const dib_layout::Layout l = dib_layout::LayoutOf(h);
  p.block.resize(l.blockSize);
  std::memcpy(p.block.data(), &h, sizeof h);
  const bool deep = bitCount != 24;
  p.mat.create(kPictureHeight, kPictureWidth, deep ? CV_16UC3 : CV_8UC3);
  std::mt19937 rng(7);
  const int max = deep ? 65535 : 255;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const double v = (0.5 + 0.4 * std::sin(x * 0.002 * (c + 1)) * std::cos(y * 0.003)) * max;
        const int s = std::clamp(int(v) + int(rng() % unsigned(2 * noise + 1)) - noise, 0, max);
        if (deep) {
          p.mat.at<cv::Vec3w>(y, x)[c] = uint16_t(s);
        } else {
          p.mat.at<cv::Vec3b>(y, x)[c] = uint8_t(s);
        }
      }
    std::memcpy(p.block.data() + l.pixelOffset + uint64_t(kPictureHeight - 1 - y) * l.stride, p.mat.ptr(y),
                size_t(kPictureWidth) * p.mat.elemSize());
  }
  return p;
}

}  // namespace bench
