#include "imaging/dib_equalize.h"

#include <gtest/gtest.h>

#include <functional>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

TEST(DibEqualize, UniformLevelTurnsWhite) {
  for (auto op : {DibEqualize, DibEqualizeLog}) {
    Dib dib = Grey8Filled(7, 5, 100);
    ASSERT_EQ(op(dib), 1);
    EXPECT_EQ(Byte(dib, 3, 3), 255);
  }
}

TEST(DibEqualize, HalfBlackHalfWhite) {
  Dib dib = Grey8Filled(8, 2, 0);
  for (int x = 0; x < 8; ++x) SetByte(dib, x, 1, 0, 255);
  ASSERT_EQ(DibEqualize(dib), 1);
  EXPECT_EQ(Byte(dib, 0, 0), 127);
  EXPECT_EQ(Byte(dib, 0, 1), 255);
}

TEST(DibEqualize, MappingsOfTheThreeEqualizations) {
  // Four levels, one pixel each: cdf 0.25, 0.5, 0.75, 1.
  struct Case {
    int (*op)(Dib&);
    std::vector<uint8_t> out;
  };
  const Case cases[] = {
      {DibEqualize, {63, 127, 191, 255}},
      {DibEqualizeLog, {186, 220, 240, 255}},  // 50 ln(1 + 163.3133 cdf)
      {DibEqualizeExp, {1, 13, 61, 255}},       // exp(cdf ln(e + 255)) - e
  };
  for (const Case& c : cases) {
    Dib dib = Grey8({{10, 20, 30, 40}});
    ASSERT_EQ(c.op(dib), 1);
    EXPECT_EQ(Pixels(dib), c.out);
  }
}

TEST(DibEqualize, ExpMapsAZeroCdfToBlack) {
  // Level 0 is absent; the cdf of every level below 50 is 0, so those entries
  // are exp(0) - e < 0, limited to 0. A colour pixel's channel of value 10 shows it.
  Dib dib = Rgb24Filled(4, 4, 50, 50, 50);
  SetByte(dib, 0, 0, 0, 10);
  ASSERT_EQ(DibEqualizeExp(dib), 1);
  EXPECT_EQ(Byte(dib, 0, 0, 0), 0);
  EXPECT_EQ(Byte(dib, 1, 1, 1), 255);
}

TEST(DibStretch, EvenRampStretchesBetweenLevels7And247) {
  Dib dib = Blank(256, 1, 8);
  GreyRamp(dib);
  for (int x = 0; x < 256; ++x) SetByte(dib, x, 0, 0, uint8_t(x));
  ASSERT_EQ(DibStretch(dib), 1);
  struct Case {
    int level, out;
  };
  for (const Case& c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{127, 127}, Case{247, 255}, Case{248, 255}}) {
    EXPECT_EQ(Byte(dib, c.level, 0), c.out) << c.level;
  }
}

TEST(DibStretch, CoincidingBoundsSplitTheValues) {
  // Half the pixels at 100, half at 101: low and high are both 100.
  Dib dib = Grey8Filled(10, 10, 100);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 5; ++y) SetByte(dib, x, y, 0, 101);
  ASSERT_EQ(DibStretch(dib), 1);
  EXPECT_EQ(Byte(dib, 0, 9), 0);
  EXPECT_EQ(Byte(dib, 0, 0), 255);
}

TEST(DibStretch, ColourChannelsGoThroughTheLuminanceLevels) {
  // Levels of an even grey ramp; a pure red pixel's channel bytes are stretched
  // by the same table whatever its own luminance.
  Dib dib = Blank(256, 1, 24);
  for (int x = 0; x < 256; ++x)
    for (int c = 0; c < 3; ++c) SetByte(dib, x, 0, c, uint8_t(x));
  SetByte(dib, 128, 0, 0, 0);
  SetByte(dib, 128, 0, 1, 0);
  ASSERT_EQ(DibStretch(dib), 1);
  EXPECT_EQ(Byte(dib, 128, 0, 0), 0);
  EXPECT_GT(Byte(dib, 128, 0, 2), 120);
  EXPECT_EQ(Byte(dib, 255, 0, 1), 255);
  EXPECT_EQ(Byte(dib, 3, 0, 1), 0);
}

TEST(DibEqualize, GlobalFormsRefuseOtherForms) {
  for (auto op : {DibEqualize, DibEqualizeLog, DibEqualizeExp, DibStretch}) {
    for (int bits : {1, 4, 32, 36}) {
      Dib dib = Blank(4, 4, bits);
      Noise(dib, 4);
      const std::vector<uint8_t> before = Pixels(dib);
      EXPECT_EQ(op(dib), 0) << bits;
      EXPECT_EQ(Pixels(dib), before);
    }
    Dib none;
    EXPECT_EQ(op(none), 0);
  }
}

TEST(DibEqualizeLocal, LastTileColumnAndRowTakeTheRemainders) {
  // 300 x 200 with tiles of 128: columns [0, 128) and [128, 300), one tile row.
  Dib wide = Grey8Filled(300, 200, 50);
  for (int y = 0; y < 200; ++y)
    for (int x = 128; x < 300; ++x) SetByte(wide, x, y, 0, x < 256 ? 100 : 150);
  ASSERT_EQ(DibEqualizeLocal(wide, 128), 1);
  EXPECT_EQ(Byte(wide, 0, 0), 255);
  EXPECT_EQ(Byte(wide, 127, 199), 255);
  EXPECT_EQ(Byte(wide, 128, 0), 189);  // 255 x 128 / 172
  EXPECT_EQ(Byte(wide, 255, 199), 189);
  EXPECT_EQ(Byte(wide, 299, 100), 255);

  // Tile rows are laid from the top (last stored row) down: [172, 300) and [0, 172).
  Dib tall = Grey8Filled(200, 300, 50);
  for (int y = 0; y < 172; ++y)
    for (int x = 0; x < 200; ++x) SetByte(tall, x, y, 0, y >= 44 ? 100 : 150);
  ASSERT_EQ(DibEqualizeLocal(tall, 128), 1);
  EXPECT_EQ(Byte(tall, 0, 299), 255);
  EXPECT_EQ(Byte(tall, 0, 172), 255);
  EXPECT_EQ(Byte(tall, 10, 171), 189);
  EXPECT_EQ(Byte(tall, 10, 0), 255);
}

TEST(DibEqualizeLocal, TilesLargerThanThePictureAndBadSizes) {
  for (auto op : {DibEqualizeLocal, DibEqualizeLogLocal, DibEqualizeExpLocal, DibStretchLocal}) {
    Dib dib = Blank(20, 30, 8);
    Noise(dib, 8);
    const std::vector<uint8_t> before = Pixels(dib);
    EXPECT_EQ(op(dib, 21), 1);
    EXPECT_EQ(Pixels(dib), before);
    EXPECT_EQ(op(dib, 0), 0);
    EXPECT_EQ(op(dib, -3), 0);
    Dib nibbles = Blank(8, 8, 4);
    EXPECT_EQ(op(nibbles, 2), 1);
    Dib none;
    EXPECT_EQ(op(none, 2), 0);
  }
}

TEST(DibEqualizeLocal, ColourPixelsKeepTheirProportions) {
  // One tile whose luminance levels are 50 (three pixels) and 100 (one): f = T(bin) / Y.
  Dib dib = Blank(2, 2, 24);
  const uint8_t colours[4][3] = {{50, 50, 50}, {50, 50, 50}, {50, 50, 50}, {100, 100, 100}};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) SetByte(dib, i % 2, i / 2, c, colours[i][c]);
  ASSERT_EQ(DibEqualizeLocal(dib, 2), 1);
  EXPECT_EQ(Byte(dib, 0, 0, 0), 191);  // 50 x (255 x 0.75 / 50)
  EXPECT_NEAR(Byte(dib, 1, 1, 2), 255, 1);  // 100 x 255 / Y, Y the luminance of (100, 100, 100)
  Dib black = Rgb24Filled(3, 3, 0, 0, 0);
  ASSERT_EQ(DibEqualizeExpLocal(black, 3), 1);
  EXPECT_EQ(Byte(black, 1, 1, 1), 0);
}

TEST(DibStretchLocal, NarrowTilesAreLeftAlone) {
  Dib narrow = Blank(10, 10, 8);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetByte(narrow, x, y, 0, uint8_t(100 + (x + y) % 6));
  const std::vector<uint8_t> before = Pixels(narrow);
  ASSERT_EQ(DibStretchLocal(narrow, 10), 1);
  EXPECT_EQ(Pixels(narrow), before);
  Dib wide = Blank(10, 10, 8);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetByte(wide, x, y, 0, uint8_t(100 + 10 * ((x + y) % 10)));
  ASSERT_EQ(DibStretchLocal(wide, 10), 1);
  EXPECT_EQ(Byte(wide, 0, 0), 0);
  EXPECT_EQ(Byte(wide, 0, 9), 255);  // level 190 lies above the high bound 189
  EXPECT_EQ(Byte(wide, 9, 9), 80 * 255 / 89);
}

}  // namespace
}  // namespace kestrix
