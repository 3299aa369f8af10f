/*
 * Checks pxop_amsr on synthetic pictures and RetinexBlur against a direct Gaussian blur. The
 * picture tests draw a known pattern, run the operation in place and measure what should change
 * (contrast under uneven light) or stay (the ratio of the channels, flat pictures). Lighting, hue
 * and blur are judged within tolerances, flat pictures byte for byte.
 */
#include "pixwork/retinex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pixwork/picture_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork_test::Picture;

// Mean of light squares minus mean of dark squares in a band of columns, from the
// squares' inner halves (their edges are blurred by any retinex).
double CheckerContrast(Picture& p, int period, int x0, int x1) {
  double light = 0, dark = 0;
  size_t nl = 0, nd = 0;
  const int half = period / 2;
  for (int y = 0; y < p.height(); ++y)
    for (int x = x0; x < x1; ++x) {
      const int ix = x % half, iy = y % half;
      // With a period of 32 a square is 16 pixels wide, and only offsets 4 to 11 on each axis are
      // counted.
      if (ix < half / 4 || ix >= half * 3 / 4 || iy < half / 4 || iy >= half * 3 / 4) continue;
      const bool isLight = ((x / half) + (y / half)) % 2 == 0;
      (isLight ? light : dark) += p.get(x, y, 1);
      (isLight ? nl : nd) += 1;
    }
  // The band must hold counted pixels of both kinds, or a mean becomes 0 / 0 and the contrast is
  // not a number.
  return light / double(nl) - dark / double(nd);
}

TEST(PixworkRetinex, UnevenLightingLosesItsHoldOnContrast) {
  constexpr int kW = 768, kH = 512, kPeriod = 32;
  Picture p(kW, kH, 24);
  p.forEach([&](int x, int y, int c) {
    // The light rises from 0.2 at the left edge to 1.0 at the right. It averages about 0.27 in the
    // first sixth and 0.93 in the last, so contrasts of about 29 and 103 are expected before the
    // call, a ratio near 0.29.
    const double light = 0.2 + 0.8 * x / (kW - 1.0);
    const bool isLight = ((x / (kPeriod / 2)) + (y / (kPeriod / 2))) % 2 == 0;
    p.set(x, y, c, unsigned(std::lround((isLight ? 220.0 : 110.0) * light)));
  });
  const int sixth = kW / 6;
  const double darkBefore = CheckerContrast(p, kPeriod, 0, sixth);
  const double brightBefore = CheckerContrast(p, kPeriod, kW - sixth, kW);
  ASSERT_LT(darkBefore / brightBefore, 0.5);  // the fixture is as uneven as intended
  ASSERT_EQ(pxop_amsr(p.header()), 0);
  const double dark = CheckerContrast(p, kPeriod, 0, sixth);
  const double bright = CheckerContrast(p, kPeriod, kW - sixth, kW);
  // Without this check a negative contrast would pass the next one, because the quotient would be
  // negative too.
  EXPECT_GT(bright, 0.0);
  EXPECT_LE(std::abs(dark - bright) / bright, 0.2)
      << "contrast of the darkest sixth " << dark << ", of the brightest " << bright << " (before "
      << darkBefore << " and " << brightBefore << ")";
}

TEST(PixworkRetinex, HueStaysAtEveryPixel) {
  // Red and green stripes under a varying light; blue 0.
  struct Form {
    uint16_t bitCount;
    unsigned scale;
    unsigned minimum;  // channels below this are left out: their rounding alone is 1 %
  };
  // The factor 257 takes 255 to 65535, so both forms carry the same picture, each in its own
  // range.
  for (const Form f : {Form{24, 1, 50}, Form{48, 257, 50 * 257}}) {
    Picture p(160, 120, f.bitCount);
    p.forEach([&](int x, int y, int c) {
      const double light = 0.3 + 0.7 * (x + y) / 280.0;
      const bool red = (x / 8) % 2 == 0;
      const double rgb[3] = {0.0, red ? 70.0 : 210.0, red ? 230.0 : 80.0};
      p.set(x, y, c, unsigned(std::lround(rgb[c] * light * f.scale)));
    });
    Picture before = p;
    ASSERT_EQ(pxop_amsr(p.header()), 0);
    size_t checked = 0, off = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        const double g = p.get(x, y, 1), r = p.get(x, y, 2);
        // Half a step of rounding on a value of 50 is 1 %, so the two channels of the ratio can
        // together use up about the 2 % allowed below.
        if (std::min(g, r) < f.minimum) continue;
        ++checked;
        const double want = double(before.get(x, y, 2)) / before.get(x, y, 1);
        off += std::abs(r / g - want) > 0.02 * want;
        EXPECT_EQ(p.get(x, y, 0), 0u);
      }
    // Keeps the hue check from passing on too few pixels: at least 9601 of the 19200 must have
    // been bright enough.
    EXPECT_GT(checked, size_t(p.width() * p.height() / 2)) << f.bitCount;
    EXPECT_EQ(off, 0u) << f.bitCount;
  }
}

TEST(PixworkRetinex, FlatPicturesStayFlat) {
  for (uint16_t form : {uint16_t(8), uint16_t(24), uint16_t(32), uint16_t(36)}) {
    Picture p(64, 48, form);
    // The channels differ from each other but not from pixel to pixel, so the response has no
    // spread and Retinex returns before it writes any sample.
    p.forEach([&](int x, int y, int c) { p.set(x, y, c, 100u + unsigned(c)); });
    const std::vector<uint8_t> before = p.bytes;
    EXPECT_EQ(pxop_amsr(p.header()), 0) << form;
    EXPECT_EQ(p.bytes, before) << form;
  }
}

TEST(PixworkRetinex, ReducedCopyBlurFollowsTheFullBlur) {
  cv::Mat intensity(384, 512, CV_32F);
  cv::RNG rng(12);
  cv::Mat blocks(12, 16, CV_32F);
  rng.fill(blocks, cv::RNG::UNIFORM, 0, 255);
  cv::resize(blocks, intensity, intensity.size(), 0, 0, cv::INTER_NEAREST);  // sharp edges
  for (int y = 0; y < intensity.rows; ++y)
    for (int x = 0; x < intensity.cols; ++x)
      intensity.at<float>(y, x) += float((x * 7 + y * 13) % 23);
  // Sigma 80 is halved three times to reach 10, so the blur runs on a 64 x 48 copy reduced by 8.
  const cv::Mat reduced = pixwork::RetinexBlur(intensity, 80.0);
  cv::Mat full;
  cv::GaussianBlur(intensity, full, cv::Size(), 80.0, 80.0, cv::BORDER_REFLECT);
  cv::Mat difference = cv::abs(reduced - full);
  const size_t within = size_t(cv::countNonZero(difference <= 2.0));
  // Of the 196608 pixels, at most 1966 may differ by more than 2.
  EXPECT_GE(double(within), 0.99 * double(difference.total()));
}

}  // namespace
