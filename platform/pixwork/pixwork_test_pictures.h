// Packed bitmaps for the pixwork tests: built from cv::Mat pictures, compared byte
// for byte, and read back as matrices.
#pragma once

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace pixwork_test {

// A packed bitmap owned by the test.
struct Dib {
  std::vector<uint8_t> bytes;
  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
  const BITMAPINFOHEADER* header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()); }
  size_t pixelOffset() const { return dib_layout::LayoutOf(*header()).pixelOffset; }
  size_t stride() const { return size_t(dib_layout::LayoutOf(*header()).stride); }
};

// A blank bitmap of the form; 8-bit bitmaps get the identity grey palette unless
// `colourPalette`, the others a palette of distinct colours.
inline Dib BlankDib(int width, int height, uint16_t bitCount, bool colourPalette = false) {
  const BITMAPINFOHEADER h = dib_layout::MakeHeader(width, height, bitCount);
  const dib_layout::Layout l = dib_layout::LayoutOf(h);
  Dib d;
  d.bytes.assign(size_t(l.blockSize), 0);
  std::memcpy(d.bytes.data(), &h, sizeof h);
  auto* palette = reinterpret_cast<RGBQUAD*>(d.bytes.data() + sizeof h);
  const uint32_t entries = dib_layout::ColourTableCount(bitCount);
  for (uint32_t i = 0; i < entries; ++i) {
    const bool grey = bitCount == 8 && !colourPalette;
    palette[i] = grey ? RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0}
                      : RGBQUAD{uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11), 0};
  }
  return d;
}

// Stored rows of a bitmap as a matrix view (8UC1, 8UC3, 8UC4 or 16UC3; 1 and 4 bits
// as bytes).
inline cv::Mat RowsOf(Dib& d) {
  pixwork::DibView v;
  if (pixwork::ViewOf(d.header(), pixwork::kFormAny, v) != pixwork::kDone) return {};
  return v.rows;
}

// A bitmap holding `rows` (stored order) in the form; deep samples are copied as they
// are.
inline Dib DibOf(const cv::Mat& rows, uint16_t bitCount) {
  Dib d = BlankDib(rows.cols, rows.rows, bitCount);
  rows.copyTo(RowsOf(d));
  return d;
}

// Random bytes over the whole pixel area (padding included), samples of deep forms
// kept within the form's maximum.
inline void FillRandom(Dib& d, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t offset = d.pixelOffset();
  const uint16_t bitCount = d.header()->biBitCount;
  if (dib_layout::IsDeepBitCount(bitCount)) {
    const uint32_t maximum = dib_layout::DeepSampleMax(bitCount);
    for (size_t i = offset; i + 1 < d.bytes.size(); i += 2) {
      const uint16_t v = uint16_t(rng() % (maximum + 1));
      std::memcpy(&d.bytes[i], &v, 2);
    }
    return;
  }
  for (size_t i = offset; i < d.bytes.size(); ++i) d.bytes[i] = uint8_t(rng());
}

// A smooth colour picture with edges and some texture, top-down BGR.
inline cv::Mat TestPicture(int width, int height, uint32_t seed) {
  cv::Mat m(height, width, CV_8UC3);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool disc = (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) < (height * height) / 9;
      const int base = disc ? 200 : 40 + (150 * x) / std::max(1, width - 1);
      const int b = std::clamp(base + noise(rng), 0, 255);
      const int g = std::clamp((disc ? 90 : 60 + (120 * y) / std::max(1, height - 1)) + noise(rng), 0, 255);
      const int r = std::clamp(((x / 6 + y / 6) % 2 ? 170 : 70) + noise(rng), 0, 255);
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(b), uint8_t(g), uint8_t(r));
    }
  }
  return m;
}

// A scene with detail at several scales and distinct shapes, top-down BGR.
inline cv::Mat Scene(int width, int height, uint64_t seed) {
  cv::RNG rng(seed);
  cv::Mat coarse(height / 25, width / 25, CV_8UC3);
  rng.fill(coarse, cv::RNG::UNIFORM, 0, 256);
  cv::Mat scene;
  cv::resize(coarse, scene, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
  cv::Mat fine(height, width, CV_8UC3);
  rng.fill(fine, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(fine, fine, cv::Size(0, 0), 1.5);
  cv::addWeighted(scene, 0.7, fine, 0.3, 0, scene);
  for (int i = 0; i < width / 20; ++i) {
    const cv::Point p(rng.uniform(0, width), rng.uniform(0, height));
    const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
    if (i % 2 == 0) {
      cv::circle(scene, p, rng.uniform(5, 30), colour, cv::FILLED, cv::LINE_AA);
    } else {
      cv::rectangle(scene, cv::Rect(p, cv::Size(rng.uniform(8, 40), rng.uniform(8, 40))), colour, cv::FILLED);
    }
  }
  return scene;
}

// Largest absolute difference between two matrices of one type.
inline double MaxDifference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat da;
  cv::Mat db;
  a.convertTo(da, CV_64F);
  b.convertTo(db, CV_64F);
  return cv::norm(da, db, cv::NORM_INF);
}

}  // namespace pixwork_test
