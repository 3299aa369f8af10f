#include "kernels/demosaic_bilinear.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "kernels/bayer_border.h"
#include "kernels/cpu_dispatch.h"
#include "kernels/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

TEST(DemosaicBilinear, FiveByFiveOverwritesTheBandInsideItsBlock) {
  TestFrame f;
  f.width = f.height = 5;
  f.bayer_index = 1;  // R G / G B
  f.upside_down = true;
  std::mt19937 rng(11);
  f.Randomise(rng, 255);
  std::vector<uint8_t> border = f.out;
  FillBayerBorder(f.Args<uint8_t>(border));
  DemosaicBilinear(f.Args<uint8_t>(f.out));
  const auto P = [&](int x, int y) { return f.raw[y * 5 + x]; };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      if (x >= 2 && x <= 3 && y >= 2 && y <= 3) continue;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(f.At(f.out, x, y, k), f.At(border, x, y, k));
    }
  // (3, 2) is green in a red row: green with its upper-left, red left/right, blue up/down.
  EXPECT_EQ(f.At(f.out, 3, 2, 1), (P(3, 2) + P(2, 1)) >> 1);
  EXPECT_EQ(f.At(f.out, 3, 2, 2), (P(2, 2) + P(4, 2)) >> 1);
  EXPECT_EQ(f.At(f.out, 3, 2, 0), (P(3, 1) + P(3, 3)) >> 1);
  // (3, 3) is blue.
  EXPECT_EQ(f.At(f.out, 3, 3, 0), P(3, 3));
  EXPECT_EQ(f.At(f.out, 3, 3, 1), (P(2, 3) + P(4, 3) + P(3, 2) + P(3, 4)) >> 2);
  EXPECT_EQ(f.At(f.out, 3, 3, 2), (P(2, 2) + P(4, 2) + P(2, 4) + P(4, 4)) >> 2);
}

TEST(DemosaicBilinear, InnerGreenIsTheMeanWithItsUpperLeftNeighbour) {
  TestFrame f;
  f.width = f.height = 6;
  f.bayer_index = 0;  // G R / B G: (2, 2) is green
  f.upside_down = false;
  f.raw.assign(36, 50);
  f.raw[2 * 6 + 2] = 4;
  f.raw[1 * 6 + 1] = 199;
  f.Sync();
  f.FillOut(0);
  DemosaicBilinear(f.Args<uint8_t>(f.out));
  EXPECT_EQ(f.At(f.out, 2, 2, 1), 101u);
  // Bottom-up output: image row 2 of a 6-row frame is buffer row 3.
  EXPECT_EQ(f.out[3 * f.StrideBytes() + 2 * 3 + 1], 101);
}

// Every vector form writes the plain form's bytes: both sample sizes, all
// arrangements, both sample counts, both row orders, odd and tiny sizes around the vector width, and buffers
// that start off any alignment.
class DemosaicBilinearForms : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (!CpuSupportsSimdLevel(GetParam()))
      GTEST_SKIP() << "this processor lacks the " << SimdLevelName(GetParam()) << " form";
  }
  void TearDown() override { SetSimdLevelOverride(std::nullopt); }
};

// Runs the plain form and the form of `level` on the frame, both from raw samples and
// into output buffers that start `misalign` samples into their storage.
template <typename T>
void ExpectFormMatchesPlain(TestFrame& f, SimdLevel level, size_t misalign) {
  const auto& samples = [&]() -> const std::vector<T>& {
    if constexpr (sizeof(T) == 1) return f.raw8; else return f.raw16;
  }();
  std::vector<T> raw(misalign + samples.size());
  std::copy(samples.begin(), samples.end(), raw.begin() + long(misalign));
  std::vector<T> plain(misalign + f.out.size() / sizeof(T));
  std::memcpy(plain.data() + misalign, f.out.data(), f.out.size());
  std::vector<T> form = plain;
  DemosaicArgs<T> a = f.Args<T>(f.out);
  a.raw = raw.data() + misalign;
  ASSERT_TRUE(SetSimdLevelOverride(SimdLevel::kPlain));
  a.out = plain.data() + misalign;
  if constexpr (sizeof(T) == 1) DemosaicBilinear(a); else DemosaicBilinear16(a);
  ASSERT_TRUE(SetSimdLevelOverride(level));
  a.out = form.data() + misalign;
  if constexpr (sizeof(T) == 1) DemosaicBilinear(a); else DemosaicBilinear16(a);
  ASSERT_EQ(form, plain) << f.width << "x" << f.height << " index " << f.bayer_index
                         << " channels " << f.channels << " misalign " << misalign;
}

TEST_P(DemosaicBilinearForms, WriteThePlainFormsBytes) {
  const int sizes[][2] = {{4, 4}, {5, 5}, {6, 7}, {17, 6}, {18, 5}, {19, 9}, {21, 4},
                          {34, 6}, {35, 5}, {36, 4}, {51, 7}, {67, 5}};
  std::mt19937 rng(23);
  int run = 0;
  for (bool wide : {false, true})
    for (const auto& size : sizes)
      for (int index = 0; index < 4; ++index)
        for (int channels : {3, 4}) {
          TestFrame f;
          f.width = size[0];
          f.height = size[1];
          f.wide = wide;
          f.bit_depth = wide ? 16 : 8;
          f.bayer_index = index;
          f.channels = channels;
          f.bgr = (run & 1) != 0;
          f.upside_down = (run & 2) != 0;
          const size_t misalign = size_t(run % 4);
          ++run;
          const uint32_t max = wide ? 65535 : 255;
          f.Randomise(rng, max);
          // Saturated frames now and then, so the widest sums occur.
          if (run % 5 == 0) {
            f.raw.assign(f.raw.size(), max);
            f.Sync();
          }
          if (wide) ExpectFormMatchesPlain<uint16_t>(f, GetParam(), misalign);
          else ExpectFormMatchesPlain<uint8_t>(f, GetParam(), misalign);
          if (HasFatalFailure()) return;
        }
}

INSTANTIATE_TEST_SUITE_P(Levels, DemosaicBilinearForms,
                         ::testing::Values(SimdLevel::k128, SimdLevel::k256),
                         [](const auto& info) { return info.param == SimdLevel::k128 ? "v128" : "v256"; });

}  // namespace
}  // namespace ostrel
