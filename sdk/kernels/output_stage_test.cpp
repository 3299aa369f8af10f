/*
 * Runs the output stage on tiny hand-made images and compares the resulting bytes with values
 * worked out by hand. The fixture supplies colour tables from which the grey level can be read
 * back, real grey weights and a scratch buffer, so each test only sets its settings and pixels.
 * Pseudo colour is active unless a test turns it off or uses fewer than three channels. Buffers
 * include the padding that rounds each row up to 4 bytes, which explains the extra trailing zeros.
 */
#include "kernels/output_stage.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// Owns the weight tables that the stage sees only as spans. An object of this type must outlive
// every GreyWeightTables taken from it.
struct GreyWeights {
  std::vector<double> red, green, blue;
  explicit GreyWeights(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      red.push_back(double(i) * 0.299);
      green.push_back(double(i) * 0.587);
      blue.push_back(double(i) * 0.114);
    }
  }
  GreyWeightTables Tables() const { return {red, green, blue}; }
};

// Pseudo-colour tables that make the grey level visible: red = g, green = 255 - g
// (16-bit: top - g), blue = g / 2.
PseudoColourTables IdentityLikeTables(uint32_t top16) {
  // The planes lie one after another, red, green, blue, so green starts at 256 and blue at 512 in
  // the 8-bit table.
  PseudoColourTables t;
  for (int g = 0; g < 256; ++g) {
    t.PseudoLut8[g] = uint8_t(g);
    t.PseudoLut8[256 + g] = uint8_t(255 - g);
    t.PseudoLut8[512 + g] = uint8_t(g / 2);
  }
  t.PseudoLut16.resize(3 * kPseudoLut16Plane);
  for (uint32_t g = 0; g < kPseudoLut16Plane; ++g) {
    // Levels above top16 are held at top16, so top16 - v cannot wrap below zero. With top16 =
    // 4095, level 4000 gives red 4000, green 95 and blue 2000.
    const uint32_t v = std::min(g, top16);
    t.PseudoLut16[g] = uint16_t(v);
    t.PseudoLut16[kPseudoLut16Plane + g] = uint16_t(top16 - v);
    t.PseudoLut16[2 * kPseudoLut16Plane + g] = uint16_t(v / 2);
  }
  t.PseudoActive = 1;
  return t;
}

// GoogleTest builds a new fixture for each test, so switching off pseudo_ or growing scratch_ in
// one test does not reach the next.
class OutputStageTest : public ::testing::Test {
 protected:
  PseudoColourTables pseudo_ = IdentityLikeTables(4095);
  RotateScratch scratch_;

  // The weights are static because the returned spans point into them after the call ends; this
  // also builds the 65536-entry tables only once. Pass true for tests of the 16-bit pipeline.
  OutputStageTables Tables(bool sixteen = false) {
    static const GreyWeights weights8(256);
    static const GreyWeights weights16(65536);
    return {&pseudo_, sixteen ? weights16.Tables() : weights8.Tables(), &scratch_};
  }
  static OutputImage Image(std::vector<uint8_t>& b) { return {b.data(), b.size()}; }
  // The stage wants bytes, not samples, hence the factor 2 for 16-bit vectors.
  static OutputImage Image(std::vector<uint16_t>& b) { return {b.data(), b.size() * 2}; }
};

// Grey 100 gives red 100, green 155, blue 50. Blue-first order stores 50, 155, 100 and red-first
// order 100, 155, 50; the fourth samples 77 and 66 stay.
TEST_F(OutputStageTest, GreyFramesTakeColoursAtTheChannelOrderPositions) {
  OutputStageSettings s;
  s.OutChannels = 4;
  for (const uint8_t bgr : {1, 0}) {
    s.ColorBGR = bgr;
    std::vector<uint8_t> image = {100, 100, 100, 77, 10, 10, 10, 66};  // 2 x 1, four samples
    ASSERT_TRUE(OutputStage(s, Tables(), Image(image), {}, 2, 1, true));
    const std::vector<uint8_t> expected =
        bgr ? std::vector<uint8_t>{50, 155, 100, 77, 5, 245, 10, 66}
            : std::vector<uint8_t>{100, 155, 50, 77, 10, 245, 5, 66};
    EXPECT_EQ(image, expected) << "ColorBGR " << int(bgr);
  }
}

// The level is 30, so the result is (30, 225, 15). The weighted path would have used all three
// samples: 8.97 + 117.4 + 10.26 gives level 136.
TEST_F(OutputStageTest, GreyFlagTakesSampleZeroEvenOfAColourImage) {
  OutputStageSettings s;
  s.ColorBGR = 0;
  std::vector<uint8_t> image = {30, 200, 90, 0};  // 1 x 1, three samples (row of 4 bytes)
  ASSERT_TRUE(OutputStage(s, Tables(), Image(image), {}, 1, 1, true));
  EXPECT_EQ(image, (std::vector<uint8_t>{30, 225, 15, 0}));
}

TEST_F(OutputStageTest, ColourPixelsTruncateTheirWeightedGreyLevel) {
  OutputStageSettings s;
  s.ColorBGR = 0;
  // One pixel per level, all three samples equal: the grey level is the level, one
  // less for 65 of them (the double sum falls just below), and white stays 255.
  std::vector<uint8_t> image(256 * 3);
  // 256 pixels of three bytes make a 768-byte row, a multiple of 4, so there is no padding and
  // pixel i starts at 3 * i.
  for (int i = 0; i < 256; ++i) image[3 * i] = image[3 * i + 1] = image[3 * i + 2] = uint8_t(i);
  ASSERT_TRUE(OutputStage(s, Tables(), Image(image), {}, 256, 1, false));
  int oneLess = 0;
  for (int i = 0; i < 256; ++i) {
    const int g = image[3 * i];  // red = g
    ASSERT_TRUE(g == i || g == i - 1) << i;
    oneLess += g == i - 1;
  }
  EXPECT_EQ(oneLess, 65);
  // Spot checks of levels that drop by one: for 1, the three products add up to slightly less than
  // 1, and truncation gives 0.
  for (const int i : {1, 2, 4, 8, 11, 13, 16}) EXPECT_EQ(image[3 * i], i - 1) << i;
  EXPECT_EQ(image[3 * 255], 255);
}

// The weighted sum is near 60000 and is cut to 4095, the 12-bit maximum. The tables then give red
// 4095, green 0 and blue 4095 / 2 = 2047, stored blue first.
TEST_F(OutputStageTest, SixteenBitGreyLevelIsLimitedToTheDepth) {
  OutputStageSettings s;
  s.ColorBGR = 1;
  s.BitDepth = 12;
  s.RgbMode = 1;
  std::vector<uint16_t> image = {60000, 60000, 60000, 0};  // 1 x 1, three samples
  ASSERT_TRUE(OutputStage16(s, Tables(true), Image(image), {}, 1, 1, false));
  EXPECT_EQ(image, (std::vector<uint16_t>{2047, 0, 4095, 0}));  // blue, green, red of 4095
}

// Mirroring gives 30, 20, 10, and the negative makes that 225, 235, 245. The padding byte takes
// part in neither step and stays 0.
TEST_F(OutputStageTest, OneChannelOutputSkipsPseudoColourButNotTheRest) {
  OutputStageSettings s;
  s.OutChannels = 1;
  s.Flags = kFlagNegative;
  s.MirrorDirection = 1;
  std::vector<uint8_t> image = {10, 20, 30, 0};
  ASSERT_TRUE(OutputStage(s, Tables(), Image(image), {}, 3, 1, true));
  EXPECT_EQ(image, (std::vector<uint8_t>{225, 235, 245, 0}));
}

// Grey 100 is coloured to (100, 155, 50) and then inverted to (155, 100, 205). The fourth sample
// skips the colouring but not the negative: 255 - 7 = 248.
TEST_F(OutputStageTest, NegativeFollowsPseudoColourAndCoversTheFourthSample) {
  OutputStageSettings s;
  s.OutChannels = 4;
  s.ColorBGR = 0;
  s.Flags = kFlagNegative;
  std::vector<uint8_t> image = {100, 100, 100, 7};
  ASSERT_TRUE(OutputStage(s, Tables(), Image(image), {}, 1, 1, true));
  EXPECT_EQ(image, (std::vector<uint8_t>{155, 100, 205, 248}));

  s.BitDepth = 12;
  s.RgbMode = 5;
  std::vector<uint16_t> deep = {4000, 4000, 4000, 10};
  ASSERT_TRUE(OutputStage16(s, Tables(true), Image(deep), {}, 1, 1, true));
  // Pseudo colour (4000, 95, 2000), then 4095 - s.
  EXPECT_EQ(deep, (std::vector<uint16_t>{95, 4000, 2095, 4085}));
}

TEST_F(OutputStageTest, MirrorRunsBeforeTheTurnAndThe90BitWins) {
  OutputStageSettings s;
  s.OutChannels = 1;
  s.MirrorDirection = 1;
  // Both quarter-turn bits are set on purpose. The 0x8 bit decides, and with the default
  // UpsideDown of 1 it means counter-clockwise.
  s.Flags = kFlagRotate90 | kFlagRotate270;
  // 3 x 2: rows (1 2 3) (4 5 6) -> mirrored (3 2 1) (6 5 4) -> counter-clockwise:
  // rows (1 4) (2 5) (3 6), each padded to 4 bytes.
  std::vector<uint8_t> image = {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0};
  ASSERT_TRUE(OutputStage(s, Tables(), Image(image), {}, 3, 2, false));
  EXPECT_EQ(image, (std::vector<uint8_t>{1, 4, 0, 0, 2, 5, 0, 0, 3, 6, 0, 0}));

  s.MirrorDirection = 0;
  s.Flags = kFlagRotate180 | kFlagRotate270;  // 180 comes first
  // Eight bytes are enough here, since a half turn keeps two rows of 4 bytes, while the quarter
  // turn above needed three rows and so 12 bytes.
  std::vector<uint8_t> half = {1, 2, 3, 0, 4, 5, 6, 0};
  ASSERT_TRUE(OutputStage(s, Tables(), Image(half), {}, 3, 2, false));
  EXPECT_EQ(half, (std::vector<uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST_F(OutputStageTest, QuarterTurnWithoutRoomLeavesTheImageUnrotated) {
  OutputStageSettings s;
  s.OutChannels = 3;
  s.Flags = kFlagRotate270 | kFlagNegative;
  // With colouring off, every sample goes straight from 10 to 255 - 10 = 245, which leaves padding
  // as the only other value.
  pseudo_.PseudoActive = 0;
  // 7 x 2 with three samples: rows of 21 bytes padded to 24, 48 bytes now, 56 once
  // turned. Refused, the image keeps its earlier steps (negated, padding untouched)
  // and its 7 x 2 shape.
  std::vector<uint8_t> negated(48, 10);
  for (const size_t row : {0, 24}) std::fill_n(negated.begin() + row, 21, uint8_t(245));

  std::vector<uint8_t> image(48, 10);
  EXPECT_FALSE(OutputStage(s, Tables(), Image(image), {}, 7, 2, false));
  EXPECT_EQ(image, negated);

  // Now the buffer has the 56 bytes but there is no scratch, the other reason for refusal. Only
  // the first 48 bytes belong to the unturned picture, so only those are compared.
  std::vector<uint8_t> roomy(56, 10);
  OutputStageTables noScratch = Tables();
  noScratch.rotateScratch = nullptr;
  EXPECT_FALSE(OutputStage(s, noScratch, Image(roomy), {}, 7, 2, false));
  EXPECT_TRUE(std::equal(negated.begin(), negated.end(), roomy.begin()));

  // With room and a scratch it turns: 2 x 7, rows of 6 bytes padded to 8.
  std::vector<uint8_t> turned(56, 10);
  EXPECT_TRUE(OutputStage(s, Tables(), Image(turned), {}, 7, 2, false));
  // Each turned row has 6 sample bytes and 2 padding bytes, and the turn writes that padding as 0
  // instead of keeping the old 10.
  for (size_t row = 0; row < 7; ++row)
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(turned[row * 8 + i], i < 6 ? 245 : 0);
}

// A first turn at the declared 4 x 4 size takes 16 bytes of scratch. The next frame is 9 x 5 with
// 16-bit samples; turned, it has nine rows of 10 bytes padded to 12, or 108 bytes. The same
// scratch serves both sample widths.
TEST_F(OutputStageTest, ScratchGrowsForAFrameLargerThanTheModelSaid) {
  OutputStageSettings s;
  s.OutChannels = 1;
  s.Flags = kFlagRotate90;
  s.MaxWidth = 4;
  s.MaxHeight = 4;
  std::vector<uint8_t> small(16, 1);
  ASSERT_TRUE(OutputStage(s, Tables(), Image(small), {}, 4, 4, false));
  EXPECT_EQ(scratch_.capacity(), 16u);
  std::vector<uint16_t> larger(QuarterTurnBytes(9, 5, 1, 2) / 2, 1);
  ASSERT_TRUE(OutputStage(s, Tables(), {}, Image(larger), 9, 5, false));
  EXPECT_EQ(scratch_.capacity(), QuarterTurnBytes(9, 5, 1, 2));
}

// One byte short is enough to refuse. The check precedes all steps, so not even the negative has
// touched the 9s.
TEST_F(OutputStageTest, BufferSmallerThanTheImageIsLeftAlone) {
  OutputStageSettings s;
  s.Flags = kFlagNegative;
  std::vector<uint8_t> image(3 * 4 - 1, 9);  // 4 x 1 RGB needs 12 bytes
  EXPECT_FALSE(OutputStage(s, Tables(), Image(image), {}, 4, 1, false));
  EXPECT_EQ(image, std::vector<uint8_t>(11, 9));
}

// Having nothing to do counts as success, even with steps requested: first both images are null,
// then the width is 0 although the buffer is real.
TEST_F(OutputStageTest, NullImagesAndEmptyFramesDoNothing) {
  OutputStageSettings s;
  s.Flags = kFlagNegative | kFlagRotate90;
  EXPECT_TRUE(OutputStage(s, Tables(), {}, {}, 4, 4, false));
  std::vector<uint8_t> image(16, 3);
  EXPECT_TRUE(OutputStage(s, Tables(), Image(image), {}, 0, 4, false));
  EXPECT_EQ(image, std::vector<uint8_t>(16, 3));
}

TEST_F(OutputStageTest, SixteenBitPipelineRoutesItsImagesByOutputMode) {
  OutputStageSettings s;
  s.OutChannels = 1;
  s.Flags = kFlagNegative;
  s.BitDepth = 12;
  // In these modes `first` is inverted from the 12-bit maximum, 4095 - 100 = 3995, while `second`
  // keeps its 100.
  for (const uint32_t mode : {1u, 4u, 5u}) {
    s.RgbMode = mode;
    std::vector<uint16_t> first = {100, 0};
    std::vector<uint16_t> second = {100, 0};
    ASSERT_TRUE(OutputStage16(s, Tables(true), Image(first), Image(second), 1, 1, false));
    EXPECT_EQ(first[0], 3995) << mode;
    EXPECT_EQ(second[0], 100) << "ignored in mode " << mode;
  }
  // In mode 0 both images are treated, each by its own range: 255 - 100 = 155 for the 8-bit one,
  // 3995 for the 16-bit one.
  s.RgbMode = 0;
  std::vector<uint8_t> out8 = {100, 0, 0, 0};
  std::vector<uint16_t> out16 = {100, 0};
  ASSERT_TRUE(OutputStage16(s, Tables(true), Image(out8), Image(out16), 1, 1, false));
  EXPECT_EQ(out8[0], 155);
  EXPECT_EQ(out16[0], 3995);
}

// Pseudo colour is active and the frame is flagged grey, yet two samples cannot hold three
// colours. The step is passed over without an error, so the call still answers true.
TEST_F(OutputStageTest, TwoSampleImagesAreNotColoured) {
  OutputStageSettings s;
  s.OutChannels = 2;
  std::vector<uint8_t> image = {40, 50, 60, 70};  // 2 x 1, two samples
  ASSERT_TRUE(OutputStage(s, Tables(), Image(image), {}, 2, 1, true));
  EXPECT_EQ(image, (std::vector<uint8_t>{40, 50, 60, 70}));
}

}  // namespace
}  // namespace ostrel
