#include "kernels/clarity_factor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ostrel.h"

namespace ostrel {
namespace {

TEST(ClarityFactorTest, VarianceOfGreyValues) {
  // 2 x 2 grey rectangle 0, 0, 255, 255 in an 8-bit image (rows padded to 4 bytes).
  std::vector<uint8_t> grey = {0, 0, 9, 9, 255, 255, 9, 9};
  EXPECT_DOUBLE_EQ(CalcClarityFactor(grey.data(), 8, 2, 2, 0, 0, 2, 2), 16256.25);
  std::vector<uint8_t> flat(8 * 8, 77);
  EXPECT_DOUBLE_EQ(CalcClarityFactor(flat.data(), 8, 8, 8, 1, 2, 5, 4), 0.0);

  // 24-bit: white (255, 255, 255) is grey 254; two white and two black pixels.
  std::vector<uint8_t> bgr(8 * 2, 0);  // rows of 6 bytes padded to 8
  std::memset(bgr.data(), 255, 3);
  std::memset(bgr.data() + 8 + 3, 255, 3);
  EXPECT_DOUBLE_EQ(CalcClarityFactor(bgr.data(), 24, 2, 2, 0, 0, 2, 2), 127.0 * 127.0);
  // 32-bit ignores the fourth byte.
  std::vector<uint8_t> bgra = {255, 255, 255, 1, 0, 0, 0, 200, 0, 0, 0, 3, 255, 255, 255, 99};
  EXPECT_DOUBLE_EQ(CalcClarityFactor(bgra.data(), 32, 2, 2, 0, 0, 2, 2), 127.0 * 127.0);
}

TEST(ClarityFactorTest, SixteenBitSamplesAreUsedUnscaled) {
  std::mt19937 rng(3);
  const uint32_t w = 5, h = 4;
  std::vector<uint16_t> small(16 * h);  // rows of 15 samples padded to 16
  for (auto& s : small) s = static_cast<uint16_t>(rng() % 4096);
  std::vector<uint16_t> big = small;
  for (auto& s : big) s = static_cast<uint16_t>(s * 16);
  const double v1 = CalcClarityFactor(small.data(), 48, w, h, 0, 0, w, h);
  const double v16 = CalcClarityFactor(big.data(), 48, w, h, 0, 0, w, h);
  EXPECT_GT(v1, 0.0);
  // Grey values truncate after weighting, so the ratio is 256 only approximately.
  EXPECT_NEAR(v16 / v1, 256.0, 1.0);
  for (uint32_t bits : {30u, 33u, 36u, 42u})
    EXPECT_DOUBLE_EQ(CalcClarityFactor(small.data(), bits, w, h, 0, 0, w, h), v1) << bits;

  // 64-bit ignores the fourth sample; 16-bit grey uses the sample itself.
  std::vector<uint16_t> rgba = {1000, 1000, 1000, 7, 0, 0, 0, 60000, 0, 0, 0, 1, 1000, 1000, 1000, 5};
  EXPECT_DOUBLE_EQ(CalcClarityFactor(rgba.data(), 64, 2, 2, 0, 0, 2, 2), 500.0 * 500.0);
  std::vector<uint16_t> mono = {0, 1000, 2000, 3000};
  EXPECT_DOUBLE_EQ(CalcClarityFactor(mono.data(), 16, 2, 2, 0, 0, 2, 2), 1250000.0);
  EXPECT_DOUBLE_EQ(CalcClarityFactor16(mono.data(), 1, 2, 2, 0, 0, 2, 2), 1250000.0);
}

TEST(ClarityFactorTest, RejectsBadRectanglesAndFormats) {
  std::vector<uint8_t> img(16 * 16, 1);
  struct Case { uint32_t bits, x, y, w, h; } bad[] = {
      {8, 0, 0, 1, 5},            // w below 2
      {8, 0, 0, 5, 1},            // h below 2
      {8, 15, 0, 2, 2},           // one pixel beyond the right edge
      {8, 0, 15, 2, 2},           // one row beyond the bottom
      {8, 0xFFFFFFF0u, 0, 0x20, 2},  // x + w wraps to 16: still outside
      {8, 0, 0xFFFFFFFFu, 2, 2},
      {12, 0, 0, 4, 4},           // bit count not served
      {0, 0, 0, 4, 4},
  };
  for (const auto& c : bad)
    EXPECT_EQ(CalcClarityFactor(img.data(), c.bits, 16, 16, c.x, c.y, c.w, c.h), -1.0)
        << c.bits << " " << c.x << "," << c.y << " " << c.w << "x" << c.h;
  EXPECT_EQ(CalcClarityFactor(nullptr, 8, 16, 16, 0, 0, 4, 4), -1.0);
  EXPECT_EQ(CalcClarityFactor16(reinterpret_cast<const uint16_t*>(img.data()), 2, 4, 4, 0, 0, 2, 2), -1.0);
  EXPECT_GE(CalcClarityFactor(img.data(), 8, 16, 16, 14, 14, 2, 2), 0.0);  // the last pixels fit
}

TEST(ClarityFactorExportTest, CentreFifthAndRegionThroughTheCAbi) {
  // 20 x 10 grey image: the centre fifth is 4 x 2 at (8, 4).
  std::vector<uint8_t> img(20 * 10, 50);
  const uint8_t centre[] = {0, 0, 255, 255, 0, 0, 255, 255};
  for (int i = 0; i < 8; ++i) img[(4 + i / 4) * 20 + 8 + i % 4] = centre[i];
  EXPECT_DOUBLE_EQ(Ostrel_calc_ClarityFactor(img.data(), 8, 20, 10), 16256.25);
  EXPECT_DOUBLE_EQ(Ostrel_calc_ClarityFactorV2(img.data(), 8, 20, 10, 8, 4, 4, 2), 16256.25);
  EXPECT_DOUBLE_EQ(Ostrel_calc_ClarityFactorV2(img.data(), 8, 20, 10, 0, 0, 4, 2), 0.0);
  EXPECT_EQ(Ostrel_calc_ClarityFactor(img.data(), 8, 9, 9), -1.0);  // fifth below 2 pixels
  EXPECT_EQ(Ostrel_calc_ClarityFactorV2(img.data(), 8, 20, 10, 19, 0, 2, 2), -1.0);
  // A 16-bit image at an odd address is read sample by sample without faulting.
  std::vector<uint8_t> raw(1 + 4 * 2 * 2);
  const uint16_t samples[] = {0, 1000, 2000, 3000};
  std::memcpy(raw.data() + 1 + 0, &samples[0], 2);
  std::memcpy(raw.data() + 1 + 2, &samples[1], 2);
  std::memcpy(raw.data() + 1 + 4, &samples[2], 2);
  std::memcpy(raw.data() + 1 + 6, &samples[3], 2);
  EXPECT_DOUBLE_EQ(Ostrel_calc_ClarityFactorV2(raw.data() + 1, 16, 2, 2, 0, 0, 2, 2), 1250000.0);
}

}  // namespace
}  // namespace ostrel
