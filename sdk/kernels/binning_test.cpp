#include "kernels/binning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "kernels/binning_reference.h"
#include "kernels/cpu_dispatch.h"

namespace ostrel {
namespace {

using reference::BinArith;

constexpr size_t kTailSamples = 37;  // guard past W x H that no kernel may touch

struct Method {
  uint8_t byte;
  BinArith raw;
  BinArith rgb;
  const char* name;
};
constexpr Method kMethods[] = {
    {kBinSaturatingSum, BinArith::SaturatingSum, BinArith::SaturatingSum, "saturating"},
    {kBinUnclippedSum, BinArith::UnclippedSum, BinArith::PlainSum, "unclipped"},
    {kBinAverage, BinArith::Average, BinArith::Average, "average"},
};

template <typename T>
std::vector<T> RandomSamples(size_t n, uint32_t maxValue, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> value(0, maxValue);
  std::vector<T> v(n);
  for (T& s : v) s = T(value(rng));
  return v;
}

// Bins a copy of `frame` (W x H samples plus a guard tail) in place and checks it
// against the reference: the binned image, then every sample after it unchanged.
template <typename T>
void ExpectRawMatchesReference(const std::vector<T>& frame, uint32_t width, uint32_t height,
                               uint32_t factor, const Method& method, uint32_t bitDepth,
                               bool colour) {
  SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " f=" +
               std::to_string(factor) + " " + method.name + " depth=" +
               std::to_string(bitDepth) + (colour ? " colour" : " mono"));
  std::vector<T> work = frame;
  ASSERT_TRUE(BinRawFrame(work.data(), width, height, bitDepth, factor, method.byte, colour));

  const std::vector<uint32_t> source(frame.begin(), frame.begin() + size_t(width) * height);
  const auto expected = reference::BinRaw(source, width, height, factor, method.raw, bitDepth,
                                          8 * sizeof(T), colour);
  EXPECT_EQ(expected.width, BinnedExtent(width, factor));
  EXPECT_EQ(expected.height, BinnedExtent(height, factor));
  const size_t binned = expected.samples.size();
  for (size_t i = 0; i < binned; ++i)
    ASSERT_EQ(work[i], expected.samples[i]) << "output sample " << i;
  for (size_t i = binned; i < work.size(); ++i)
    ASSERT_EQ(work[i], frame[i]) << "sample " << i << " past the binned image changed";
}

class BinningByFactor : public ::testing::TestWithParam<uint32_t> {};

// Sizes with remainders in both directions, an odd quotient rounded down, the
// smallest frame that still bins, and one just too small.
std::vector<std::pair<uint32_t, uint32_t>> SizesFor(uint32_t f) {
  return {{2 * f * 3 + 1, 2 * f * 2 + f + 1},  // odd quotient in height
          {5 * f + f - 1, 3 * f},              // W = 5f + rest, H = 3f: 4 x 2 out
          {2 * f, 2 * f},
          {2 * f - 1, 4 * f},                  // no output columns
          {300 * f + f - 1, 2 * f + 1},        // 300 output columns: several chunks
          {17, 17}};
}

TEST_P(BinningByFactor, RawKernelsMatchReferenceAndKeepTail) {
  const uint32_t f = GetParam();
  std::mt19937 rng(1000 + f);
  for (const auto& [w, h] : SizesFor(f)) {
    for (const bool colour : {true, false}) {
      for (const Method& method : kMethods) {
        const size_t n = size_t(w) * h + kTailSamples;
        // Full-range values, so sums saturate and stray values above the depth occur.
        const auto frame8 = RandomSamples<uint8_t>(n, 255, rng);
        ExpectRawMatchesReference(frame8, w, h, f, method, 8, colour);
        const std::vector<uint32_t> depths =
            w > 100 ? std::vector<uint32_t>{12} : std::vector<uint32_t>{10, 12, 14, 16};
        for (const uint32_t depth : depths) {
          const auto frame16 = RandomSamples<uint16_t>(n, 65535, rng);
          ExpectRawMatchesReference(frame16, w, h, f, method, depth, colour);
          // In-range values too: the unclipped sum then shows the full S below 65535.
          const auto inRange = RandomSamples<uint16_t>(n, (1u << depth) - 1, rng);
          ExpectRawMatchesReference(inRange, w, h, f, method, depth, colour);
        }
      }
    }
  }
}

TEST_P(BinningByFactor, Rgb888KernelsMatchReferenceAndKeepTail) {
  const uint32_t f = GetParam();
  std::mt19937 rng(2000 + f);
  for (const auto& [w, h] : SizesFor(f)) {
    for (const Method& method : kMethods) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + method.name);
      const size_t bytes = size_t(3) * w * h;
      const auto frame = RandomSamples<uint8_t>(bytes + kTailSamples, 255, rng);
      std::vector<uint8_t> work = frame;
      const Rgb888BinKernel kernel = SelectBinRgb888(f, method.byte);
      ASSERT_NE(kernel, nullptr);
      kernel(work.data(), w, h);
      const auto expected = reference::BinRgb888(
          std::vector<uint32_t>(frame.begin(), frame.begin() + bytes), w, h, f, method.rgb);
      const size_t binned = expected.samples.size();
      for (size_t i = 0; i < binned; ++i) ASSERT_EQ(work[i], expected.samples[i]) << i;
      for (size_t i = binned; i < work.size(); ++i) ASSERT_EQ(work[i], frame[i]) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, BinningByFactor, ::testing::Range(2u, 9u));

// The start offsets and fills of the forms tests are not crossed with every factor,
// size, layout, method and depth (that product runs for minutes under the
// sanitizers): each case takes one (offset, fill) pair, and the pair rotates with
// the case number and depth, so every pair still meets every factor, size and method.
constexpr size_t kOffsets8[] = {0, 1, 7};
constexpr bool kFull8[] = {false, true};       // random samples, all 255 (largest sums)
constexpr size_t kOffsets16[] = {0, 1, 5};
constexpr int kFills16[] = {0, 1, 2};          // in range, full 16-bit range, all 65535

template <typename A, size_t NA, typename B, size_t NB>
std::pair<A, B> RotatingPick(const A (&a)[NA], const B (&b)[NB], uint32_t k) {
  const uint32_t i = k % uint32_t(NA * NB);
  return {a[i % NA], b[i / NA]};
}

// Every vector form of the 8-bit raw kernels against the plain form and the
// reference, on the same frames: each factor, method and layout, widths that leave
// remainders at every vector step and chunk, depths below 8 (saturating limit),
// all-255 frames (largest sums) and frames starting off any alignment.
class BinningForms : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (!CpuSupportsSimdLevel(GetParam()))
      GTEST_SKIP() << "this processor lacks the " << SimdLevelName(GetParam()) << " form";
    // The vector forms run only while the global SIMD switch is on.
    saved_flag_ = g_private_flag.fetch_or(kFlagUseSimd);
  }
  void TearDown() override {
    SetSimdLevelOverride(std::nullopt);
    g_private_flag = saved_flag_;
  }
  uint32_t saved_flag_ = g_private_flag.load();
};

TEST_P(BinningForms, Raw8MatchesPlainFormAndReference) {
  std::mt19937 rng(3000 + uint32_t(GetParam()));
  uint32_t case_no = 0;
  for (uint32_t f = kBinFactorMin; f <= kBinFactorMax; ++f) {
    const std::pair<uint32_t, uint32_t> sizes[] = {
        {2 * f * 17 + f - 1, 2 * f + 1},    // 34 outputs: two 16-output steps and a rest
        {2 * f * 128 + 3, 4 * f},           // exactly two chunks
        {2 * f * 151 + 1, 2 * f * 2 + 1},   // 302 outputs: chunks and a rest
        {2 * f * 8, 2 * f},                 // 16 outputs: one vector step, nothing left
        {2 * f * 3, 2 * f}};
    for (const auto& [w, h] : sizes) {
      for (const bool colour : {false, true}) {
        for (const Method& method : kMethods) {
          ++case_no;
          for (const uint32_t depth : {8u, 5u}) {
            const auto [offset, full] = RotatingPick(kOffsets8, kFull8, case_no + depth);
            SCOPED_TRACE(std::string(SimdLevelName(GetParam())) + " " + std::to_string(w) +
                         "x" + std::to_string(h) + " f=" + std::to_string(f) + " " +
                         method.name + " depth=" + std::to_string(depth) +
                         (colour ? " colour" : " mono") + " offset=" + std::to_string(offset) +
                         (full ? " all 255" : " random"));
            const size_t n = size_t(w) * h;
            std::vector<uint8_t> frame = RandomSamples<uint8_t>(offset + n + kTailSamples,
                                                                255, rng);
            if (full) std::fill(frame.begin() + offset, frame.begin() + offset + n, 255);
            ASSERT_TRUE(SetSimdLevelOverride(SimdLevel::kPlain));
            std::vector<uint8_t> plain = frame;
            ASSERT_TRUE(BinRawFrame(plain.data() + offset, w, h, depth, f, method.byte,
                                    colour));
            ASSERT_TRUE(SetSimdLevelOverride(GetParam()));
            std::vector<uint8_t> work = frame;
            ASSERT_TRUE(BinRawFrame(work.data() + offset, w, h, depth, f, method.byte,
                                    colour));
            ASSERT_EQ(work, plain);

            const std::vector<uint32_t> source(frame.begin() + offset,
                                               frame.begin() + offset + n);
            const auto expected = reference::BinRaw(source, w, h, f, method.raw, depth, 8,
                                                    colour);
            for (size_t i = 0; i < expected.samples.size(); ++i)
              ASSERT_EQ(work[offset + i], expected.samples[i]) << "output sample " << i;
            for (size_t i = offset + expected.samples.size(); i < work.size(); ++i)
              ASSERT_EQ(work[i], frame[i]) << "byte " << i << " past the binned image";
          }
        }
      }
    }
  }
}

// The 16-bit raw kernels likewise: depths 10 to 16 (saturating limits), samples
// above the depth, all-65535 frames (largest sums, every clip and the largest
// average dividend), widths leaving remainders at the 16- and 8-output steps and
// the chunks, start offsets off any alignment.
TEST_P(BinningForms, Raw16MatchesPlainFormAndReference) {
  std::mt19937 rng(4000 + uint32_t(GetParam()));
  uint32_t case_no = 0;
  for (uint32_t f = kBinFactorMin; f <= kBinFactorMax; ++f) {
    const std::pair<uint32_t, uint32_t> sizes[] = {
        {2 * f * 12 + f - 1, 2 * f + 1},   // 24 outputs: a 16-output step, an 8, nothing left
        {2 * f * 15 + 1, 2 * f},           // 30 outputs: 16 + 8 + 6 left
        {2 * f * 128 + 3, 4 * f},          // exactly two chunks
        {2 * f * 151 + 1, 2 * f * 2 + 1},  // 302 outputs: chunks and a rest
        {2 * f * 4, 2 * f},                // 8 outputs: one 8-output step
        {2 * f * 3, 2 * f}};               // 6 outputs: no vector step
    for (const auto& [w, h] : sizes) {
      for (const bool colour : {false, true}) {
        for (const Method& method : kMethods) {
          ++case_no;
          for (const uint32_t depth : {16u, 14u, 12u, 10u}) {
            const auto [offset, fill] = RotatingPick(kOffsets16, kFills16, case_no + depth);
            SCOPED_TRACE(std::string(SimdLevelName(GetParam())) + " " + std::to_string(w) +
                         "x" + std::to_string(h) + " f=" + std::to_string(f) + " " +
                         method.name + " depth=" + std::to_string(depth) +
                         (colour ? " colour" : " mono") + " offset=" + std::to_string(offset) +
                         " fill=" + std::to_string(fill));
            const size_t n = size_t(w) * h;
            std::vector<uint16_t> frame = RandomSamples<uint16_t>(
                offset + n + kTailSamples, fill == 0 ? (1u << depth) - 1 : 65535, rng);
            if (fill == 2)
              std::fill(frame.begin() + offset, frame.begin() + offset + n, uint16_t{65535});
            ASSERT_TRUE(SetSimdLevelOverride(SimdLevel::kPlain));
            std::vector<uint16_t> plain = frame;
            ASSERT_TRUE(BinRawFrame(plain.data() + offset, w, h, depth, f, method.byte,
                                    colour));
            ASSERT_TRUE(SetSimdLevelOverride(GetParam()));
            std::vector<uint16_t> work = frame;
            ASSERT_TRUE(BinRawFrame(work.data() + offset, w, h, depth, f, method.byte,
                                    colour));
            ASSERT_EQ(work, plain);

            const std::vector<uint32_t> source(frame.begin() + offset,
                                               frame.begin() + offset + n);
            const auto expected = reference::BinRaw(source, w, h, f, method.raw, depth, 16,
                                                    colour);
            for (size_t i = 0; i < expected.samples.size(); ++i)
              ASSERT_EQ(work[offset + i], expected.samples[i]) << "output sample " << i;
            for (size_t i = offset + expected.samples.size(); i < work.size(); ++i)
              ASSERT_EQ(work[i], frame[i]) << "sample " << i << " past the binned image";
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BinningForms,
                         ::testing::Values(SimdLevel::kPlain, SimdLevel::k128, SimdLevel::k256),
                         [](const auto& info) {
                           return info.param == SimdLevel::kPlain ? std::string("Plain")
                                  : info.param == SimdLevel::k128 ? std::string("V128")
                                                                  : std::string("V256");
                         });

TEST(Binning, BinnedSizesFollowTheEvenQuotientRule) {
  struct Case {
    uint32_t width, height, factor, outWidth, outHeight;
  };
  const Case cases[] = {
      {1920, 1080, 2, 960, 540},  {1920, 1080, 3, 640, 360}, {1920, 1080, 7, 274, 154},
      {1920, 1080, 8, 240, 134},  {4096, 3000, 3, 1364, 1000}, {4096, 3000, 5, 818, 600},
      {4096, 3000, 8, 512, 374},  {17, 17, 2, 8, 8},          {17, 17, 3, 4, 4},
      {17, 17, 4, 4, 4},          {17, 17, 5, 2, 2},          {17, 17, 8, 2, 2},
      {15, 100, 8, 0, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BinnedExtent(c.width, c.factor), c.outWidth) << c.width << " / " << c.factor;
    EXPECT_EQ(BinnedExtent(c.height, c.factor), c.outHeight) << c.height << " / " << c.factor;
  }
}

TEST(Binning, FactorsOutsideTwoToEightAndBadDepthsAreRefused) {
  std::vector<uint16_t> frame(64, 7);
  const auto before = frame;
  for (const uint32_t factor : {0u, 1u, 9u, 15u}) {
    EXPECT_EQ(SelectRawBin8(factor, kBinAverage), nullptr);
    EXPECT_EQ(SelectRawBin16(factor, kBinAverage), nullptr);
    EXPECT_EQ(SelectBinRgb888(factor, kBinAverage), nullptr);
    EXPECT_FALSE(BinRawFrame(frame.data(), 8, 8, 12, factor, kBinAverage, true));
  }
  EXPECT_FALSE(BinRawFrame(frame.data(), 8, 8, 0, 2, kBinAverage, true));
  EXPECT_FALSE(BinRawFrame(frame.data(), 8, 8, 17, 2, kBinAverage, true));
  EXPECT_EQ(frame, before);
}

TEST(Binning, FrameTooNarrowIsLeftUntouched) {
  std::vector<uint8_t> frame(15 * 40);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  const auto before = frame;
  ASSERT_TRUE(BinRawFrame(frame.data(), 15, 40, 8, 8, kBinSaturatingSum, false));
  EXPECT_EQ(frame, before);
}

TEST(Binning, ColourBinningKeepsTheMosaicPhase) {
  // RGGB, 8-bit: red 100, green 50, blue 10; saturating sum, factor 2.
  const uint32_t w = 8, h = 8;
  std::vector<uint8_t> frame(w * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      frame[y * w + x] = (y % 2 == 0 && x % 2 == 0) ? 100 : (y % 2 == 1 && x % 2 == 1) ? 10 : 50;
  ASSERT_TRUE(BinRawFrame(frame.data(), w, h, 8, 2, kBinSaturatingSum, true));
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      const uint8_t expected = (y % 2 == 0 && x % 2 == 0) ? 255 : (y % 2 == 1 && x % 2 == 1) ? 40 : 200;
      EXPECT_EQ(frame[y * 4 + x], expected) << y << "," << x;
    }
}

TEST(Binning, SamplesOfOneOutputComeFromTheDocumentedPositions) {
  // Sample (r, c) holds 100 r + c, so the unclipped sum shows which samples entered.
  const uint32_t w = 8, h = 8;
  std::vector<uint16_t> frame(w * h);
  for (uint32_t r = 0; r < h; ++r)
    for (uint32_t c = 0; c < w; ++c) frame[r * w + c] = uint16_t(r * 100 + c);
  auto colour = frame;
  ASSERT_TRUE(BinRawFrame(colour.data(), w, h, 16, 2, kBinUnclippedSum, true));
  EXPECT_EQ(colour[0], 0 + 2 + 200 + 202);          // (0,0) (0,2) (2,0) (2,2)
  EXPECT_EQ(colour[4 + 1], 101 + 103 + 301 + 303);  // (1,1) (1,3) (3,1) (3,3)
  auto mono = frame;
  ASSERT_TRUE(BinRawFrame(mono.data(), 4, 4, 16, 2, kBinUnclippedSum, false));
  EXPECT_EQ(mono[0], 0 + 1 + 4 + 5);  // a 4 x 4 frame: (0,0) (0,1) (1,0) (1,1)
}

TEST(Binning, ArithmeticExamples) {
  struct Case {
    const char* what;
    uint32_t factor;
    uint8_t method;
    uint32_t depth;
    uint16_t value;  // every source sample
    uint16_t expected;
  };
  const Case cases[] = {
      {"12-bit saturating sum of 4095s", 2, kBinSaturatingSum, 12, 4095, 4095},
      {"12-bit saturating sum of stray 5000s", 2, kBinSaturatingSum, 12, 5000, 4095},
      {"12-bit unclipped sum", 2, kBinUnclippedSum, 12, 4095, 16380},
      {"16-bit unclipped sum holds at 65535", 2, kBinUnclippedSum, 16, 60000, 65535},
      {"10-bit unclipped sum at factor 8", 8, kBinUnclippedSum, 10, 1023, 65472},
      {"14-bit saturating sum", 3, kBinSaturatingSum, 14, 10000, 16383},
      {"average", 5, kBinAverage, 16, 65535, 65535},
  };
  for (const Case& c : cases) {
    const uint32_t n = 2 * c.factor;
    std::vector<uint16_t> frame(n * n, c.value);
    ASSERT_TRUE(BinRawFrame(frame.data(), n, n, c.depth, c.factor, c.method, true));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame[i], c.expected) << c.what;
  }
  // 8-bit unclipped sums hold at 255 rather than wrapping to the low byte.
  std::vector<uint8_t> bytes(16, 200);
  ASSERT_TRUE(BinRawFrame(bytes.data(), 4, 4, 8, 2, kBinUnclippedSum, false));
  EXPECT_EQ(bytes[0], 255);

  // Truncating averages: 1, 2, 2, 2 gives 1; nine samples summing to 17 give 1.
  std::vector<uint8_t> four = {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  ASSERT_TRUE(BinRawFrame(four.data(), 4, 4, 8, 2, kBinAverage, false));
  EXPECT_EQ(four[0], 1);
  std::vector<uint8_t> nine(36, 2);
  for (const size_t i : {0, 1, 2, 6, 7, 8, 12, 13, 14}) nine[i] = 1;
  nine[0] = 9;  // 9 + 8 x 1 = 17
  ASSERT_TRUE(BinRawFrame(nine.data(), 6, 6, 8, 3, kBinAverage, false));
  EXPECT_EQ(nine[0], 1);
}

TEST(Binning, Rgb888Examples) {
  struct Case {
    uint32_t factor;
    uint8_t method;
    uint8_t value;
    uint8_t expected;
  };
  const Case cases[] = {
      {2, kBinSaturatingSum, 255, 255}, {2, kBinUnclippedSum, 255, 252}, {2, kBinAverage, 255, 255},
      {3, kBinSaturatingSum, 200, 255}, {3, kBinUnclippedSum, 200, 8},   {3, kBinAverage, 200, 200},
      {8, kBinSaturatingSum, 255, 255}, {8, kBinUnclippedSum, 255, 192}, {8, kBinAverage, 255, 255},
  };
  for (const Case& c : cases) {
    const uint32_t n = 2 * c.factor;
    // Channel 0 holds the value, channels 1 and 2 are 0: they stay 0.
    std::vector<uint8_t> frame(size_t(3) * n * n, 0);
    for (size_t i = 0; i < frame.size(); i += 3) frame[i] = c.value;
    SelectBinRgb888(c.factor, c.method)(frame.data(), n, n);
    EXPECT_EQ(frame[0], c.expected) << "factor " << c.factor << " method " << int(c.method);
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[2], 0);
  }
  // A 2 x 2 block of 1, 2, 3, 4: sums 10, average 2.
  for (const auto& [method, expected] :
       {std::pair{kBinSaturatingSum, 10}, {kBinUnclippedSum, 10}, {kBinAverage, 2}}) {
    std::vector<uint8_t> frame(3 * 16, 0);
    frame[0] = 1, frame[3] = 2, frame[12] = 3, frame[15] = 4;  // (0,0) (1,0) (0,1) (1,1)
    SelectBinRgb888(2, method)(frame.data(), 4, 4);
    EXPECT_EQ(frame[0], expected);
  }
}

}  // namespace
}  // namespace ostrel
