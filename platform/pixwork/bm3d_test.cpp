/*
 * Each test wraps a grey picture in a Dib, lets pxop_bm3d filter it in place and inspects that
 * same Dib. CleanPicture supplies the known answer and WithNoise damages it from a fixed seed, so
 * quality can be measured as PSNR against the clean picture. Flat and very small pictures cover
 * the cases where there is little or nothing to match.
 */
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <random>

namespace {

using pixwork_test::Dib;
using pixwork_test::DibOf;
using pixwork_test::RowsOf;

// Piecewise-smooth shapes with a band of texture, 8-bit grey.
cv::Mat CleanPicture(int side) {
  cv::Mat m(side, side, CV_8UC1);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) m.at<uint8_t>(y, x) = uint8_t(60 + (100 * x) / side);
  }
  cv::circle(m, cv::Point(side / 3, side / 3), side / 5, cv::Scalar(200), cv::FILLED, cv::LINE_AA);
  cv::rectangle(m, cv::Rect(side / 2, side / 6, side / 3, side / 4), cv::Scalar(30), cv::FILLED);
  cv::ellipse(m, cv::Point(side / 2, 3 * side / 4), cv::Size(side / 4, side / 10), 20, 0, 360, cv::Scalar(170),
              cv::FILLED, cv::LINE_AA);
  // Drawn last, the texture replaces what lies under it: with side 256 it fills rows 128 to 159
  // and cuts off the foot of the disc, which reaches row 136.
  for (int y = 0; y < side / 8; ++y) {
    for (int x = 0; x < side; ++x) {
      m.at<uint8_t>(side / 2 + y, x) = uint8_t(128 + 50 * std::sin(x * 0.4) * std::cos(y * 0.3));
    }
  }
  return m;
}

cv::Mat WithNoise(const cv::Mat& clean, double sigma, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, sigma);
  cv::Mat noisy(clean.size(), CV_8UC1);
  // One flat index walks the pixels, so clean must be continuous, as a freshly allocated Mat is.
  for (int i = 0; i < int(clean.total()); ++i) {
    noisy.data[i] = cv::saturate_cast<uint8_t>(clean.data[i] + noise(rng));
  }
  return noisy;
}

TEST(PixworkBm3d, RemovesGaussianNoiseAtLeastAsWellAsNonLocalMeans) {
  const cv::Mat clean = CleanPicture(256);
  const cv::Mat noisy = WithNoise(clean, 20, 1234);
  Dib dib = DibOf(noisy, 8);
  ASSERT_EQ(pxop_bm3d(dib.header(), 4.f, 8, 16), pixwork::kDone);
  cv::Mat nlm;
  cv::fastNlMeansDenoising(noisy, nlm, 20.f, 7, 21);
  const double before = cv::PSNR(noisy, clean);
  const double after = cv::PSNR(RowsOf(dib), clean);
  const double peer = cv::PSNR(nlm, clean);
  // A gain of 6 dB means the mean squared error falls to about a quarter.
  EXPECT_GE(after, before + 6.0) << "noisy " << before << " dB";
  RecordProperty("psnr", std::to_string(before) + " -> " + std::to_string(after) + ", nlm " + std::to_string(peer));
  EXPECT_GE(after, peer - 0.5) << "non-local means " << peer << " dB";
}

TEST(PixworkBm3d, EveryBlockSizeRunsAndAFlatPictureStaysFlat) {
  const cv::Mat clean = CleanPicture(64);
  const cv::Mat noisy = WithNoise(clean, 10, 5);
  for (const int block : {2, 4, 8, 16, 32}) {
    SCOPED_TRACE(block);
    Dib dib = DibOf(noisy, 8);
    // block + 9 keeps the search window above the block, from 11 for block 2 to 41 for block 32.
    ASSERT_EQ(pxop_bm3d(dib.header(), 2.f, block, block + 9), pixwork::kDone);
    EXPECT_GT(cv::PSNR(RowsOf(dib), clean), cv::PSNR(noisy, clean));
    // Neither 37 nor 45 is a multiple of a tested block size, so the leftover rows and columns
    // must come out right as well.
    Dib flat = DibOf(cv::Mat(37, 45, CV_8UC1, cv::Scalar(97)), 8);
    const std::vector<uint8_t> before = flat.bytes;
    ASSERT_EQ(pxop_bm3d(flat.header(), 4.f, block, block + 9), pixwork::kDone);
    EXPECT_EQ(flat.bytes, before);
  }
}

TEST(PixworkBm3d, PicturesSmallerThanTheBlockAreFiltered) {
  // Shorter sides of 1, 3 and 5 make the block of 8 shrink to 1, 2 and 4.
  for (const cv::Size size : {cv::Size(1, 1), cv::Size(3, 40), cv::Size(40, 5)}) {
    cv::Mat noisy(size, CV_8UC1);
    cv::randu(noisy, 90, 110);
    Dib dib = DibOf(noisy, 8);
    EXPECT_EQ(pxop_bm3d(dib.header(), 2.f, 8, 16), pixwork::kDone) << size;
  }
}

}  // namespace
