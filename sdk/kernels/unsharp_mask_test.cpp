/*
 * Checks the unsharp mask against a slow scalar reference and checks the vector blur forms against
 * the plain one. The reference tests sharpen seeded random images in place and compare whole
 * buffers, so row padding and the fourth sample count as well as colour. The form tests work at
 * two depths: single blur kernels on bare runs of samples, then complete images, which also pass
 * through the combine step of the chosen level. The level comes from a SIMD override that outlives
 * a call, so code that sets it also clears it. Small worked examples pin down rounding, threshold,
 * saturation and buffer growth.
 */
#include "kernels/unsharp_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "kernels/cpu_dispatch.h"
#include "kernels/vector_routines_tables.h"

namespace ostrel {
namespace {

// ---- Reference written from the description, sharing nothing with the kernel ----

std::vector<double> ReferenceWeights(int k) {
  // Indexed by k / 2, so k = 7 takes rows[3]. The entries are exact binary fractions and each row
  // sums to exactly 1, so the division by sum below leaves them unchanged.
  static const std::vector<std::vector<double>> rows = {
      {1}, {0.25, 0.5, 0.25}, {0.0625, 0.25, 0.375, 0.25, 0.0625},
      {0.03125, 0.109375, 0.21875, 0.28125, 0.21875, 0.109375, 0.03125}};
  std::vector<double> w(k);
  double sum = 0;
  if (k <= 7) {
    for (int i = 0; i < k; ++i) sum += (w[i] = rows[k / 2][i]);
    for (double& v : w) v /= sum;
    return w;
  }
  // Kernels of 9 taps and more are sampled from a Gaussian: k = 9 gives c = 4 and sigma = 3 x 0.3
  // + 0.8 = 1.7, k = 21 gives sigma = 3.5.
  const double c = (k - 1) * 0.5, sigma = (c - 1) * 0.3 + 0.8;
  for (int i = 0; i < k; ++i) sum += (w[i] = std::exp(-0.5 / (sigma * sigma) * ((i - c) * (i - c))));
  // Multiplying by the reciprocal can round differently from dividing by sum. The results are
  // compared byte for byte, so the form of this step is not free to change.
  for (double& v : w) v *= 1.0 / sum;
  return w;
}

// Image of T samples with `channels` per pixel and padded rows.
template <class T>
struct Image {
  int width, height, channels;
  // Rows fill up to 4 bytes: 17 pixels of 3 samples are 51 samples, stride 52 for bytes; 13 grey
  // samples of 16 bits take stride 14. It must stay declared before data, whose initializer reads
  // it.
  size_t stride;  // in samples
  std::vector<T> data;
  Image(int w, int h, int c)
      : width(w), height(h), channels(c),
        stride(sizeof(T) == 1 ? (size_t(w * c) + 3) / 4 * 4 : (size_t(w * c) + 1) / 2 * 2),
        data(stride * h) {}
  T& at(int x, int y, int s) { return data[size_t(y) * stride + size_t(x) * channels + s]; }
};

template <class T>
Image<T> ReferenceUnsharp(Image<T> img, int strength, int radius, unsigned threshold, int max) {
  // Truncating division: strength 1 gives 1, 80 gives 102, 150 gives 192. Strength is not clamped
  // here, so callers must pass 0 to 500 to agree with the kernel.
  const int amount = strength * 128 / 100;
  if (amount <= 0) return img;
  const int k = 2 * radius + 1, e = k / 2;
  const std::vector<double> w = ReferenceWeights(k);
  const int treated = img.channels == 1 ? 1 : 3;
  // The untouched input is kept in orig because the combine needs it after both passes; the passes
  // write to separate images, so no tap reads a sample that is already blurred.
  Image<T> orig = img, horizontal = img, blur = img;
  auto pass = [&](Image<T>& src, Image<T>& dst, bool across) {
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        for (int s = 0; s < treated; ++s) {
          double sum = 0, weights = 0;
          for (int j = 0; j < k; ++j) {
            const int sx = across ? std::clamp(x + j - e, 0, img.width - 1) : x;
            const int sy = across ? y : std::clamp(y + j - e, 0, img.height - 1);
            // Products are added in tap order in double, as in the plain kernel. Another order
            // could round differently and flip a result that lies near a half.
            sum += w[j] * src.at(sx, sy, s);
            weights += w[j];
          }
          // Each pass rounds to whole samples, so the vertical pass starts from rounded values
          // just as the kernel's work rows do. Keeping doubles between the passes would give other
          // bytes.
          dst.at(x, y, s) = static_cast<T>(sum / weights + 0.5);
        }
  };
  pass(orig, horizontal, true);
  pass(horizontal, blur, false);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      for (int s = 0; s < treated; ++s) {
        const int o = orig.at(x, y, s), d = o - blur.at(x, y, s);
        // The shift rounds towards minus infinity, so darkening and brightening are not symmetric:
        // with amount 1, d = -25 gives -1 and d = 25 gives 0. The largest product, 640 x 65535,
        // fits an int.
        int v = std::abs(d) > int(threshold) ? o + ((amount * d) >> 7) : o;
        img.at(x, y, s) = static_cast<T>(std::clamp(v, 0, max));
      }
  return img;
}

template <class T>
Image<T> RandomImage(int w, int h, int c, int max, uint32_t seed) {
  Image<T> img(w, h, c);
  std::mt19937 rng(seed);
  // Padding is filled with random values too, so comparing the whole data vector also shows writes
  // beyond a row's samples.
  for (auto& s : img.data) s = static_cast<T>(rng() % (max + 1));
  // A few flat patches and sharp edges so thresholds and saturation matter.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 3; ++x)
      for (int s = 0; s < c; ++s) img.at(x, y, s) = static_cast<T>(y % 4 < 2 ? max : 0);
  return img;
}

struct UsmCase {
  int width, height, channels, strength, radius;
  unsigned threshold;
};

// The sizes pick the branches of the row blur. Width 9 at radius 7 is below 14 and is padded
// whole; width 6 at radius 3 equals 2 x 3, leaving an empty middle run. Height 2 at radius 10
// clamps most vertical taps. Threshold 255 leaves 8-bit images unchanged, since no difference
// exceeds it, but not 16-bit ones. Strength 0 returns early.
const UsmCase kCases[] = {
    {17, 9, 3, 100, 1, 0},   {17, 9, 3, 500, 2, 10}, {6, 5, 4, 150, 3, 3},   {13, 11, 1, 1, 1, 0},
    {23, 7, 3, 250, 4, 0},   {1, 1, 3, 100, 1, 0},   {1, 12, 1, 300, 10, 0}, {40, 2, 4, 80, 10, 5},
    {9, 30, 3, 500, 7, 255}, {5, 5, 3, 0, 2, 0},
};

class UnsharpMaskTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a form is not executed on a processor
    // without its instructions.
    if (!CpuSupportsSimdLevel(GetParam()))
      GTEST_SKIP() << "this processor lacks the " << SimdLevelName(GetParam()) << " form";
    ASSERT_TRUE(SetSimdLevelOverride(GetParam()));
  }
  // Without this the forced level would carry over into whichever test runs next.
  void TearDown() override { SetSimdLevelOverride(std::nullopt); }
  bool UseSimd() const { return GetParam() != SimdLevel::kPlain; }
};

TEST_P(UnsharpMaskTest, EightBitMatchesReferenceKeepingAlphaAndPadding) {
  // One set of buffers serves all cases, so later ones run on blocks holding older, sometimes
  // larger, contents and must recompute the weights when the radius changes.
  UsmBuffers buffers;
  for (const UsmCase& c : kCases) {
    Image<uint8_t> img = RandomImage<uint8_t>(c.width, c.height, c.channels, 255, c.width * 31 + c.radius);
    for (size_t i = 0; i < img.data.size(); ++i)
      if (i % img.stride >= size_t(c.width * c.channels)) img.data[i] = 0xEE;  // padding marker
    // The reference works on a copy and leaves padding and fourth samples alone, so the markers
    // must survive in the kernel's output for the buffers to match.
    const Image<uint8_t> expected = ReferenceUnsharp(img, c.strength, c.radius, c.threshold, 255);
    UnsharpMask(buffers, img.data.data(), c.width, c.height, c.channels, 8,
                {c.strength, static_cast<uint32_t>(c.radius), c.threshold}, UseSimd());
    EXPECT_EQ(img.data, expected.data) << c.width << "x" << c.height << "x" << c.channels << " r" << c.radius;
  }
}

TEST_P(UnsharpMaskTest, SixteenBitMatchesReferenceWithinBitDepth) {
  UsmBuffers buffers;
  for (const UsmCase& c : kCases) {
    // Depth 12 keeps samples within 0..4095 in 16-bit storage, so clamping to the storage type's
    // limit instead of the bit depth would show.
    for (int depth : {12, 16}) {
      const int max = (1 << depth) - 1;
      Image<uint16_t> img = RandomImage<uint16_t>(c.width, c.height, c.channels, max, c.height * 7 + depth);
      const Image<uint16_t> expected = ReferenceUnsharp(img, c.strength, c.radius, c.threshold, max);
      UnsharpMask16(buffers, img.data.data(), c.width, c.height, c.channels, depth,
                    {c.strength, static_cast<uint32_t>(c.radius), c.threshold}, UseSimd());
      EXPECT_EQ(img.data, expected.data) << c.width << "x" << c.height << "x" << c.channels << " depth " << depth;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, UnsharpMaskTest,
                         ::testing::Values(SimdLevel::kPlain, SimdLevel::k128, SimdLevel::k256),
                         [](const auto& info) {
                           return info.param == SimdLevel::kPlain ? "plain" : info.param == SimdLevel::k128 ? "v128" : "v256";
                         });

// A vertical step 100 | 200 in one grey row set: radius 1 blurs the two samples at
// the edge to 125 and 175 (weights 1/4, 1/2, 1/4).
TEST(UnsharpMaskExamples, StrengthScalesTheDifferenceAndThresholdGates) {
  // Blurred values are (100 + 2 x 100 + 200 + 2) >> 2 = 125 on the left and (100 + 2 x 200 + 200 +
  // 2) >> 2 = 175 on the right. At A = 640 the move is 125, giving -25 and 325 before the clamp.
  struct Case { int strength; unsigned threshold; uint8_t left, right; } cases[] = {
      {100, 0, 75, 225},   // A = 128: moves by exactly d = -25 / +25
      {1, 0, 99, 200},     // A = 1: (1 x -25) >> 7 = -1, (1 x 25) >> 7 = 0
      {500, 0, 0, 255},    // A = 640: saturates instead of wrapping
      {100, 25, 100, 200}, // |d| = 25 is not above 25
      {100, 24, 75, 225},
      {0, 0, 100, 200},    // off
  };
  UsmBuffers buffers;
  for (const auto& c : cases) {
    std::vector<uint8_t> img = {100, 100, 100, 200, 200, 200, 0, 0};  // 6 samples + padding
    img.resize(8 * 3);
    // All three rows are equal, so the vertical pass changes nothing and the expected values
    // follow from the horizontal blur alone.
    for (int y = 1; y < 3; ++y) std::copy_n(img.begin(), 8, img.begin() + 8 * y);
    UnsharpMask(buffers, img.data(), 6, 3, 1, 8, {c.strength, 1, c.threshold}, false);
    EXPECT_EQ(img[2], c.left) << c.strength << "/" << c.threshold;
    EXPECT_EQ(img[3], c.right) << c.strength << "/" << c.threshold;
    // The outer samples see only equal neighbours, the repeated row end included, so their
    // difference is 0 and they stay put.
    EXPECT_EQ(img[0], 100);
    EXPECT_EQ(img[5], 200);
  }
}

TEST(UnsharpMaskBuffers, ReservedOnceAndGrownOnlyWhenNeeded) {
  UsmBuffers buffers;
  buffers.Reserve(64 * 48 * 3, 64 * 3);  // the model's largest frame
  const uint8_t* copy = buffers.copy();
  std::vector<uint8_t> small(32 * 16 * 3, 50);
  UnsharpMask(buffers, small.data(), 32, 16, 3, 8, {100, 2, 0}, true);
  // The small image needs 1536 bytes and rows of 96 samples, below the 9216 and 192 reserved, so
  // the row block must not move.
  EXPECT_EQ(buffers.copy(), copy);
  std::vector<uint16_t> big(128 * 64 * 3, 50);
  UnsharpMask16(buffers, big.data(), 128, 64, 3, 16, {100, 2, 0}, true);
  // Image capacity counts bytes, hence the factor 2 for 16-bit data, while row capacity counts
  // samples.
  EXPECT_GE(buffers.image_capacity(), big.size() * 2);
  EXPECT_GE(buffers.row_capacity(), size_t{128 * 3});
  // Flat images stay flat.
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t s) { return s == 50; }));
  EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](uint16_t s) { return s == 50; }));
}

TEST(UnsharpMaskBuffers, UnsupportedChannelCountsAndSizesDoNothing) {
  UsmBuffers buffers;
  std::vector<uint8_t> img(64, 7);
  // One odd sample makes the image uneven; a flat one would come out unchanged even if it were
  // sharpened.
  img[5] = 200;
  const auto before = img;
  UnsharpMask(buffers, img.data(), 4, 4, 2, 8, {100, 1, 0}, true);
  UnsharpMask(buffers, img.data(), 0, 4, 3, 8, {100, 1, 0}, true);
  UnsharpMask(buffers, img.data(), 4, -1, 3, 8, {100, 1, 0}, true);
  UnsharpMask(buffers, nullptr, 4, 4, 3, 8, {100, 1, 0}, true);
  EXPECT_EQ(img, before);
  // Rejected calls return before Reserve, so nothing has been allocated.
  EXPECT_EQ(buffers.image_capacity(), 0u);
}

// ---- Blur kernel forms: every level gives the plain form's bytes ----

// Weights of radius r as the unsharp mask makes them.
struct RadiusWeights {
  double w[kUsmMaxTaps];
  size_t k;
  double sum = 0;
  explicit RadiusWeights(int r) : k(size_t(2 * r + 1)) {
    GetGaussianKernel(w, int32_t(k));
    // Added in tap order as Sharpen does, because UsmFixedWeights compares this sum with exactly
    // 1.0.
    for (size_t j = 0; j < k; ++j) sum += w[j];
  }
};

TEST(UsmFixedWeights, DyadicKernelsTakeTheExactIntegerForm) {
  // The smallest shift that makes all weights whole is expected. At radius 3, 0.109375 x 32 = 3.5
  // fails, while x 64 gives 7, so the shift is 6 and the coefficients sum to 64.
  struct Case { int radius; int32_t shift; std::vector<int16_t> coef; } cases[] = {
      {1, 2, {1, 2, 1}}, {2, 4, {1, 4, 6, 4, 1}}, {3, 6, {2, 7, 14, 18, 14, 7, 2}}};
  for (const Case& c : cases) {
    const RadiusWeights rw(c.radius);
    int16_t coef[kUsmMaxTaps];
    int32_t shift = -1;
    ASSERT_TRUE(UsmFixedWeights(rw.w, rw.k, rw.sum, coef, &shift)) << c.radius;
    EXPECT_EQ(shift, c.shift);
    EXPECT_EQ(std::vector<int16_t>(coef, coef + rw.k), c.coef);
  }
  // Sampled Gaussians are not multiples of 2^-6: they keep the double arithmetic.
  for (int r = 4; r <= int(kUsmMaxRadius); ++r) {
    const RadiusWeights rw(r);
    int16_t coef[kUsmMaxTaps];
    int32_t shift = 0;
    EXPECT_FALSE(UsmFixedWeights(rw.w, rw.k, rw.sum, coef, &shift)) << r;
  }
  // Multiples of 2^-6 whose sum is not 1, and a finer weight.
  const double notOne[3] = {0.25, 0.5, 0.5}, fine[3] = {0.25, 0.5 - 1.0 / 128, 0.25 + 1.0 / 128};
  int16_t coef[3];
  int32_t shift = 0;
  EXPECT_FALSE(UsmFixedWeights(notOne, 3, 1.25, coef, &shift));
  // This sum is 1, but 0.5 - 1/128 scaled by 64 is 31.5, so no shift up to 6 makes it whole. The
  // case above already fails on its sum of 1.25.
  EXPECT_FALSE(UsmFixedWeights(fine, 3, 1.0, coef, &shift));
}

// Random runs (with saturated stretches) fed to every form at several alignments and
// lengths; the output beyond n must stay untouched.
template <class T>
void CompareBlurForms(SimdLevel level, bool fixed, uint32_t seed) {
  const UsmBlurForms& plain = UsmBlurFormsFor(SimdLevel::kPlain);
  const UsmBlurForms& form = UsmBlurFormsFor(level);
  const T max = std::numeric_limits<T>::max();
  std::mt19937 rng(seed);
  for (int r = 1; r <= int(kUsmMaxRadius); ++r) {
    const RadiusWeights rw(r);
    int16_t coef[kUsmMaxTaps];
    int32_t shift = 0;
    // Only radii whose weights have the requested form are run: 1 to 3 for fixed, 4 to 10 for
    // double.
    if (fixed != UsmFixedWeights(rw.w, rw.k, rw.sum, coef, &shift)) continue;
    // Lengths sit just below, at and above the vector steps, so runs are all tail, all vector or
    // both; 0 must write nothing.
    for (size_t n : {0, 1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 47, 64, 100, 203}) {
      for (size_t misalign : {0, 1, 3}) {
        // The extra sample keeps each row non-empty when n and misalign are both 0. misalign
        // counts samples, so for 16-bit data 1 means two bytes.
        std::vector<std::vector<T>> rows(rw.k, std::vector<T>(n + misalign + 1));
        for (auto& row : rows) {
          // About a third of the rows are entirely at the maximum, which pushes the sums towards
          // the top of the range the integer lanes must hold.
          const int mode = int(rng() % 3);
          for (T& v : row) v = mode == 0 ? max : static_cast<T>(rng());
        }
        const T* src[kUsmMaxTaps];
        for (size_t j = 0; j < rw.k; ++j) src[j] = rows[j].data() + misalign;
        // Two guard samples follow the run in both vectors; comparing n + 2 samples then catches a
        // store that spills past n.
        std::vector<T> expected(n + 2, 0x5A), actual(n + 2 + misalign, 0x5A);
        T* out = actual.data() + misalign;
        if constexpr (sizeof(T) == 1) {
          if (fixed) {
            plain.taps_fixed8(src, coef, rw.k, shift, expected.data(), n);
            form.taps_fixed8(src, coef, rw.k, shift, out, n);
          } else {
            plain.taps_double8(src, rw.w, rw.k, rw.sum, expected.data(), n);
            form.taps_double8(src, rw.w, rw.k, rw.sum, out, n);
          }
        } else {
          if (fixed) {
            plain.taps_fixed16(src, coef, rw.k, shift, expected.data(), n);
            form.taps_fixed16(src, coef, rw.k, shift, out, n);
          } else {
            plain.taps_double16(src, rw.w, rw.k, rw.sum, expected.data(), n);
            form.taps_double16(src, rw.w, rw.k, rw.sum, out, n);
          }
        }
        ASSERT_EQ(std::vector<T>(out, out + n + 2), expected)
            << SimdLevelName(level) << (fixed ? " fixed" : " double") << " r" << r << " n" << n
            << " misalign " << misalign;
      }
    }
  }
}

class UsmBlurFormsTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (!CpuSupportsSimdLevel(GetParam()))
      GTEST_SKIP() << "this processor lacks the " << SimdLevelName(GetParam()) << " form";
  }
};

TEST_P(UsmBlurFormsTest, EveryKernelMatchesThePlainForm) {
  // The two values together cover each radius once per sample type.
  for (bool fixed : {true, false}) {
    CompareBlurForms<uint8_t>(GetParam(), fixed, 5);
    CompareBlurForms<uint16_t>(GetParam(), fixed, 6);
  }
}

// Sharpens the same random image at the plain level and at `level`.
template <class T>
void ExpectImageFormMatchesPlain(SimdLevel level, int width, int height, int channels,
                                 const UsmSettings& settings, uint32_t seed) {
  const int depth = 8 * int(sizeof(T));
  Image<T> plain = RandomImage<T>(width, height, channels, (1 << depth) - 1, seed);
  Image<T> form = plain;
  for (auto [image, at] : {std::pair{&plain, SimdLevel::kPlain}, std::pair{&form, level}}) {
    UsmBuffers buffers;
    // Both images are sharpened with useSimd true, so the override alone decides the level, and
    // the plain run takes the same dispatch path.
    ASSERT_TRUE(SetSimdLevelOverride(at));
    if constexpr (sizeof(T) == 1)
      UnsharpMask(buffers, image->data.data(), width, height, channels, depth, settings, true);
    else
      UnsharpMask16(buffers, image->data.data(), width, height, channels, depth, settings, true);
  }
  SetSimdLevelOverride(std::nullopt);
  EXPECT_EQ(plain.data, form.data) << width << "x" << height << "x" << channels << " r"
                                   << settings.radius << " depth " << depth;
}

TEST_P(UsmBlurFormsTest, WholeImagesMatchThePlainForm) {
  // Sizes around the vector widths, a tiny image and odd widths, every radius.
  const int sizes[][2] = {{1, 1}, {2, 3}, {5, 1}, {11, 4}, {16, 9}, {33, 17}, {67, 6}};
  for (const auto& sz : sizes)
    for (int channels : {1, 3, 4})
      for (uint32_t radius = 1; radius <= kUsmMaxRadius; radius += 3) {
        // Radius 1 uses the integer weights and 4, 7 and 10 the double ones. Width 11 has a middle
        // run of 3 pixels at radius 4 but is padded whole at radius 7.
        const UsmSettings settings{180, radius, 2};
        ExpectImageFormMatchesPlain<uint8_t>(GetParam(), sz[0], sz[1], channels, settings, radius * 13 + sz[0]);
        ExpectImageFormMatchesPlain<uint16_t>(GetParam(), sz[0], sz[1], channels, settings, radius * 17 + sz[1]);
      }
}

// The plain level is left out because it is the baseline the others are compared with.
INSTANTIATE_TEST_SUITE_P(Levels, UsmBlurFormsTest, ::testing::Values(SimdLevel::k128, SimdLevel::k256),
                         [](const auto& info) { return info.param == SimdLevel::k128 ? "v128" : "v256"; });

}  // namespace
}  // namespace ostrel
