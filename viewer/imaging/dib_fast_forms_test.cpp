// The fast forms of the convolution, the flat morphology and the rank filter give
// the same bytes as their plain forms, on random pictures, kernels and elements,
// in both compiled forms (AVX2 where the processor has it, and the baseline).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "imaging/dib_filters.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_morphology.h"
#include "imaging/dib_palette.h"
#include "imaging/dib_geometry.h"
#include "imaging/dib_reference.h"
#include "imaging/dib_sampling.h"
#include "imaging/dib_vector_forms.h"

namespace kestrix {
namespace {

using namespace fixtures;

struct RandomKernel {
  FilterKernel kernel;
  std::vector<KernelPoint> points;
  std::vector<int32_t> weights;
};

// A consistent kernel: a random box and anchor, entries at random grid cells.
RandomKernel MakeKernel(std::mt19937& rng, bool hugeWeights) {
  RandomKernel k;
  const int w = 1 + int(rng() % 7), h = 1 + int(rng() % 7);
  const int ax = int(rng() % unsigned(w)), ay = int(rng() % unsigned(h));
  const int count = 1 + int(rng() % unsigned(w * h));
  for (int i = 0; i < count; ++i) {
    k.points.push_back({int(rng() % unsigned(w)) - ax, ay - int(rng() % unsigned(h))});
    k.weights.push_back(hugeWeights ? int32_t(rng()) : int32_t(rng() % 21) - 8);
  }
  k.kernel = {w, h, ax, ay, count, int32_t(rng() % 301) - 150, k.points.data(), "random", k.weights.data()};
  return k;
}

Dib RandomPicture(std::mt19937& rng, int bits) {
  Dib dib = Blank(1 + int(rng() % 40), 1 + int(rng() % 30), bits);
  Noise(dib, uint32_t(rng()));
  return dib;
}

class DibFastForms : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { vector_forms::AllowAvx2(GetParam()); }
  void TearDown() override { vector_forms::AllowAvx2(true); }
};

INSTANTIATE_TEST_SUITE_P(CompiledForms, DibFastForms, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Avx2WhereAvailable" : "Baseline"; });

TEST_P(DibFastForms, ConvolutionMatchesThePlainForm) {
  std::mt19937 rng(11);
  for (int round = 0; round < 150; ++round) {
    const int bits = round % 2 ? 24 : 8;
    const RandomKernel k = MakeKernel(rng, round % 7 == 0);
    const Dib source = RandomPicture(rng, bits);
    const int passes = int(rng() % 3), strength = int(rng() % 13) - 1;
    Dib fast = source.clone(), plain = source.clone();
    ASSERT_EQ(DibConvolve(fast, k.kernel, passes, strength), reference::Convolve(plain, k.kernel, passes, strength));
    ASSERT_EQ(Pixels(fast), Pixels(plain)) << "round " << round;
  }
  for (const FilterKernel& k : BuiltInKernels()) {
    const Dib source = RandomPicture(rng, 24);
    Dib fast = source.clone(), plain = source.clone();
    DibConvolve(fast, k, 2, 10);
    reference::Convolve(plain, k, 2, 10);
    ASSERT_EQ(Pixels(fast), Pixels(plain)) << k.name;
  }
}

TEST_P(DibFastForms, FlatMorphologyMatchesThePlainForm) {
  std::mt19937 rng(12);
  for (int round = 0; round < 150; ++round) {
    const int bits = round % 2 ? 24 : 8;
    std::vector<KernelPoint> points;
    const int count = 1 + int(rng() % 12);
    for (int i = 0; i < count; ++i) points.push_back({int(rng() % 9) - 4, int(rng() % 9) - 4});
    const Dib source = RandomPicture(rng, bits);
    const bool dilate = rng() % 2;
    const int passes = int(rng() % 3);
    Dib fast = source.clone(), plain = source.clone();
    const int a = dilate ? (bits == 8 ? DibDilateGrey(fast, points.data(), count, passes)
                                      : DibDilateColor(fast, points.data(), count, passes))
                         : (bits == 8 ? DibErodeGrey(fast, points.data(), count, passes)
                                      : DibErodeColor(fast, points.data(), count, passes));
    ASSERT_EQ(a, reference::FlatMorphology(plain, points.data(), count, passes, dilate));
    ASSERT_EQ(Pixels(fast), Pixels(plain)) << "round " << round;
  }
}

TEST_P(DibFastForms, RankNetworksMatchTheSelection) {
  std::mt19937 rng(13);
  for (int round = 0; round < 60; ++round) {
    const int bits = round % 2 ? 24 : 8;
    const int window = 1 + 2 * int(rng() % 4);
    const int rank = round % 5 == 0 ? 0 : round % 5 == 1 ? 100 : int(rng() % 101);
    const Dib source = RandomPicture(rng, bits);
    Dib fast = source.clone(), plain = source.clone();
    ASSERT_EQ(DibRankFilter(fast, window, 1 + round % 2, rank), reference::RankFilter(plain, window, 1 + round % 2, rank));
    ASSERT_EQ(Pixels(fast), Pixels(plain)) << "window " << window << " rank " << rank;
  }
}

// Larger windows rank windows of columns sorted once per row: every width up to past
// a vector, odd heights, both depths, the extremes, the median and ranks between.
TEST_P(DibFastForms, ColumnSortedRankingMatchesTheSelection) {
  std::mt19937 rng(20);
  for (int window : {5, 7})
    for (int bits : {8, 24})
      for (int width = 1; width <= 33; ++width)
        for (int height : {5, 9})
          for (int rank : {width % 2 ? 0 : 100, 50, 1 + int(rng() % 99)}) {
            Dib source = fixtures::Blank(width, height, bits);
            fixtures::Noise(source, uint32_t(rng()));
            Dib fast = source.clone(), plain = source.clone();
            ASSERT_EQ(DibRankFilter(fast, window, 1, rank), reference::RankFilter(plain, window, 1, rank));
            ASSERT_EQ(Pixels(fast), Pixels(plain))
                << "window " << window << ", " << bits << " bits, " << width << " x " << height << ", rank " << rank;
          }
}

// The 3 x 3 median has a form of its own: every width up to past a vector, odd and
// even heights, both depths, and the ranks on both sides of the ones that take it.
TEST_P(DibFastForms, Median3x3MatchesTheSelection) {
  std::mt19937 rng(16);
  for (int bits : {8, 24})
    for (int width = 1; width <= 33; ++width)
      for (int height : {1, 3, 4, 7}) {
        Dib source = Blank(width, height, bits);
        Noise(source, uint32_t(rng()));
        for (int rank : {49, 50, 62, 63}) {
          const int passes = 1 + (width + rank) % 2;
          Dib fast = source.clone(), plain = source.clone();
          ASSERT_EQ(DibRankFilter(fast, 3, passes, rank), reference::RankFilter(plain, 3, passes, rank));
          ASSERT_EQ(Pixels(fast), Pixels(plain))
              << bits << "-bit " << width << " x " << height << " rank " << rank << " passes " << passes;
        }
      }
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

TEST(DibFastDistance, EnvelopeMatchesTheLimitedSearch) {
  std::mt19937 rng(14);
  for (int round = 0; round < 200; ++round) {
    Dib source = fixtures::Blank(1 + int(rng() % 60), 1 + int(rng() % 60), 8);
    // Blobs: mostly bright with random dark holes, so distances of all sizes occur.
    const unsigned holes = 1 + rng() % 40;
    uint8_t* bits = DibGetBits(source);
    for (size_t y = 0; y < source.height(); ++y)
      for (size_t x = 0; x < source.width(); ++x) bits[y * DibStride(source) + x] = (rng() % 1000) < holes ? 0 : 200;
    const int percent = int(rng() % 101);
    Dib fast = source.clone(), plain = source.clone();
    ASSERT_EQ(DibDistance(fast, percent), reference::Distance(plain, percent));
    ASSERT_EQ(fixtures::Pixels(fast), fixtures::Pixels(plain)) << "round " << round;
  }
}

TEST(DibFastPalette, RememberedMatchesMatchFreshSearches) {
  std::mt19937 rng(15);
  Dib dib = fixtures::Blank(1, 1, 8);
  fixtures::Noise(dib, 5);
  const DibPalette remembered = DibCreatePalette(dib);
  for (int i = 0; i < 5000; ++i) {
    const int r = int(rng() % 64) * 4, g = int(rng() % 64) * 4, b = int(rng() % 64) * 4;
    const DibPalette fresh = DibCreatePalette(dib);
    ASSERT_EQ(DibNearestPaletteIndex(remembered, r, g, b), DibNearestPaletteIndex(fresh, r, g, b));
  }
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// Random pixels and, for palette pictures, a random colour table (a blank table is
// all black, which would hide any fault of the samplers).
Dib NoisyPicture(int width, int height, int bits, std::mt19937& rng) {
  Dib dib = fixtures::Blank(width, height, bits);
  fixtures::Noise(dib, uint32_t(rng()));
  for (unsigned i = 0; bits <= 8 && i < (1u << bits); ++i) {
    fixtures::SetColour(dib, i, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
  }
  return dib;
}

// `source` scaled to w x h pixel by pixel through the per-pixel sampler.
Dib SampledPixelByPixel(const Dib& source, unsigned w, unsigned h, int mode) {
  Dib expected = source.clone();
  if (!DibScale(expected, w, h, mode)) return Dib();
  std::memset(DibGetBits(expected), 0, DibStride(expected) * h);
  const DibPalette palette = DibCreatePalette(source);
  for (size_t i = 0; i < h; ++i)
    for (size_t j = 0; j < w; ++j) {
      const float x = float(source.width()) / float(w) * float(j), y = float(source.height()) / float(h) * float(i);
      DibSampleScaled(x, y, int(x), int(y), j, i, DibGetBits(source), source.height(), source.width(),
                      DibStride(source), DibGetBits(expected), h, w, DibStride(expected), palette, source, mode);
    }
  return expected;
}

TEST_P(DibFastForms, ScaledPictureMatchesThePerPixelSampler) {
  std::mt19937 rng(16);
  for (int round = 0; round < 40; ++round) {
    const int bits = std::array{1, 4, 8, 24}[size_t(round % 4)];
    const Dib source = NoisyPicture(1 + int(rng() % 20), 1 + int(rng() % 20), bits, rng);
    const unsigned w = 1 + rng() % 30, h = 1 + rng() % 30;
    // 24-bit pictures reach the sampler only with a mode pixwork refuses.
    const int mode = round % 3 == 0 && bits != 24 ? 1 : 5;
    Dib scaled = source.clone();
    if (!DibScale(scaled, w, h, mode)) continue;  // the same size
    const Dib expected = SampledPixelByPixel(source, w, h, mode);
    ASSERT_EQ(fixtures::Pixels(scaled), fixtures::Pixels(expected)) << bits << " bits, mode " << mode;
  }
}

// The bicubic sampler reuses the row sums of a source row across target rows: every
// source width up to past a vector, odd heights, shrinking (rows shared by several
// target rows) and enlarging (rows clamped at both edges).
TEST_P(DibFastForms, BicubicRowSumsMatchThePerPixelSampler) {
  std::mt19937 rng(18);
  for (int bits : {4, 8})
    for (int width = 1; width <= 33; ++width)
      for (int height : {1, 3, 7}) {
        const Dib source = NoisyPicture(width, height, bits, rng);
        for (const auto& [w, h] : {std::pair{unsigned(width) * 3 / 4 + 1, unsigned(height) * 2 + 1},
                                   std::pair{unsigned(width) + 2, unsigned(height + 1) / 2}}) {
          Dib scaled = source.clone();
          if (!DibScale(scaled, w, h, 2)) continue;  // the same size
          ASSERT_EQ(fixtures::Pixels(scaled), fixtures::Pixels(SampledPixelByPixel(source, w, h, 2)))
              << bits << " bits, " << width << " x " << height << " to " << w << " x " << h;
        }
      }
}

// The rotation of a whole picture gives the bytes of the per-pixel sampler, pixel
// by pixel over a white canvas.
Dib RotatedPixelByPixel(const Dib& source, const Dib& rotated, float angle, int mode) {
  const float radians = angle * 3.14159265358979f / 180.0f;
  Dib expected = rotated.clone();
  std::memset(DibGetBits(expected), 255, DibStride(expected) * expected.height());
  const DibPalette palette = DibCreatePalette(source);
  for (size_t y = 0; y < expected.height(); ++y)
    for (size_t x = 0; x < expected.width(); ++x)
      DibSampleRotated(std::cos(radians), std::sin(radians), palette, source, x, y, mode, DibGetBits(source),
                       source.height(), source.width(), DibStride(source), DibGetBits(expected), expected.height(),
                       expected.width(), DibStride(expected));
  return expected;
}

TEST_P(DibFastForms, RotatedPictureMatchesThePerPixelSampler) {
  std::mt19937 rng(17);
  for (int round = 0; round < 24; ++round) {
    const int bits = std::array{1, 4, 8, 24}[size_t(round % 4)];
    Dib source = fixtures::Blank(1 + int(rng() % 16), 1 + int(rng() % 16), bits);
    fixtures::Noise(source, uint32_t(rng()));
    const float angle = float(int(rng() % 3500) - 1750) / 10.0f;
    const int mode = round % 2;
    Dib rotated = source.clone();
    if (!DibRotate(rotated, angle, mode)) continue;  // near a quarter or whole turn
    ASSERT_EQ(fixtures::Pixels(rotated), fixtures::Pixels(RotatedPixelByPixel(source, rotated, angle, mode)))
        << bits << " bits by " << angle;
  }
}

// The bilinear row loop reads 2 x 2 blocks directly inside the source and hands the
// last column and row to the per-pixel sampler: every width up to past a vector,
// odd heights, palette pictures with coloured (not grey) tables and 24-bit ones.
TEST_P(DibFastForms, BilinearRotationRowsMatchThePerPixelSampler) {
  std::mt19937 rng(19);
  for (int bits : {1, 4, 8, 24})
    for (int width = 1; width <= 33; ++width)
      for (int height : {1, 3, 7}) {
        const Dib source = NoisyPicture(width, height, bits, rng);
        const float angle = std::array{30.0f, -137.5f, 200.3f}[size_t(width + height) % 3];
        Dib rotated = source.clone();
        ASSERT_TRUE(DibRotate(rotated, angle, 0));
        ASSERT_EQ(fixtures::Pixels(rotated), fixtures::Pixels(RotatedPixelByPixel(source, rotated, angle, 0)))
            << bits << " bits, " << width << " x " << height << " by " << angle;
      }
}

}  // namespace
}  // namespace kestrix
