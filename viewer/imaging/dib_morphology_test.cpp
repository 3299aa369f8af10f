/*
 * Runs the morphology operations on small synthetic images and compares the outcome with
 * worked-out pixels. A test typically fills an image, sets a few bytes, applies one operation in
 * place, then checks the return value and either the pixel area or the positions of nonzero
 * pixels. Elements come from the built-in kernels by name, or are written out as points where a
 * missing centre or nonzero weights matter.
 */
#include "imaging/dib_morphology.h"

#include <gtest/gtest.h>

#include "imaging/dib_filters.h"
#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

// The lookup's result is dereferenced at once, so the name must be a built-in one, spelled
// exactly, "Colomn 1x3" included.
const FilterKernel& Element(const char* name) { return *FindBuiltInKernel(name); }

// The (column, stored row) positions of bright pixels.
std::vector<std::pair<int, int>> Bright(const Dib& dib) {
  // Positions are gathered from stored row 0 upward, left to right within a row. Vector equality
  // respects order, so expected lists must follow it too.
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < int(dib.height()); ++y)
    for (int x = 0; x < int(dib.width()); ++x)
      if (Byte(dib, x, y) != 0) out.push_back({x, y});
  return out;
}

TEST(MorphologyElements, PointCountsAndTheSharedZeroWeights) {
  struct Case {
    const char* name;
    int count;
  };
  // The first seven entries stand in the order of element indices 0 to 6, because a loop below
  // compares them with MorphologyElement(i) by position.
  const Case cases[] = {{"Square 2x2", 4},   {"Row 3x1", 3},     {"Colomn 1x3", 3},  {"Cross 3x3", 5},
                        {"Circle 5x5", 21},  {"Circle 7x7", 37}, {"Circle 11x11", 97}, {"Square 3x3", 9},
                        {"Square 5x5", 25},  {"Square 7x7", 49}};
  const int32_t* shared = Element("Row 3x1").weights;
  for (const Case& c : cases) {
    const FilterKernel& e = Element(c.name);
    EXPECT_EQ(e.count, c.count) << c.name;
    // Compares pointers, not contents: one weight array serves all ten elements, so it must hold
    // at least the 97 zeros that Circle 11x11 reads.
    EXPECT_EQ(e.weights, shared) << c.name;
    for (int i = 0; i < e.count; ++i) EXPECT_EQ(e.weights[i], 0);
  }
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(MorphologyElement(i)->name, cases[i].name);
  EXPECT_EQ(MorphologyElement(7), nullptr);
  EXPECT_STREQ(GradientElement(2)->name, "Square 7x7");
  EXPECT_EQ(GradientElement(3), nullptr);
}

TEST(DibMorphology, DilationGrowsAlongTheElementWithoutMirroring) {
  struct Case {
    const char* element;
    int passes;
    std::vector<std::pair<int, int>> bright;
  };
  const Case cases[] = {
      {"Row 3x1", 1, {{4, 3}, {5, 3}, {6, 3}}},
      {"Row 3x1", 2, {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
      {"Square 2x2", 1, {{4, 3}, {5, 3}, {4, 4}, {5, 4}}},  // left and one stored row up
      {"Colomn 1x3", 1, {{5, 2}, {5, 3}, {5, 4}}},
  };
  for (const Case& c : cases) {
    Dib dib = Grey8Filled(11, 7, 0);
    SetByte(dib, 5, 3, 0, 255);
    const FilterKernel& e = Element(c.element);
    ASSERT_EQ(DibDilateGrey(dib, e.points, e.count, c.passes), 1);
    EXPECT_EQ(Bright(dib), c.bright) << c.element << " x " << c.passes;
  }
}

TEST(DibMorphology, ErosionWithTheSquareKeepsPixelsWhoseRightAndLowerNeighboursAreWhite) {
  Dib dib = Grey8Filled(6, 6, 0);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x) SetByte(dib, x, y, 0, 255);
  const FilterKernel& e = Element("Square 2x2");
  ASSERT_EQ(DibErodeGrey(dib, e.points, e.count, 1), 1);
  // Pixel (x, y) also reads x + 1 and y - 1, so column 3 and stored row 1 of the block fall away:
  // (3, 2) sees the black (4, 2), and (1, 1) sees the black (1, 0).
  EXPECT_EQ(Bright(dib), (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {1, 3}, {2, 3}}));
}

TEST(DibMorphology, FlatPicturesAndNoPassesStayAsTheyAre) {
  const FilterKernel& e = Element("Circle 5x5");
  struct Case {
    int (*op)(Dib&, const KernelPoint*, int, int);
    uint8_t fill;
    int passes;
  };
  for (const Case& c : {Case{DibErodeGrey, 255, 2}, Case{DibDilateGrey, 0, 2}, Case{DibErodeGrey, 7, 0},
                        Case{DibDilateGrey, 7, 0}}) {
    Dib dib = Grey8Filled(9, 9, c.fill);
    // With no passes the centre becomes 7 ^ 0x80 = 135, so a pass that ran anyway would show. With
    // two passes the picture stays flat at 255 or 0, the start values of minimum and maximum.
    SetByte(dib, 4, 4, 0, uint8_t(c.fill ^ (c.passes == 0 ? 0x80 : 0)));
    const std::vector<uint8_t> before = Pixels(dib);
    EXPECT_EQ(c.op(dib, e.points, e.count, c.passes), 1);
    EXPECT_EQ(Pixels(dib), before);
  }
  Dib dib = Grey8Filled(9, 9, 50);
  EXPECT_EQ(DibOpenGrey(dib, e, 0), 1);
  EXPECT_EQ(DibCloseGrey(dib, e, 0), 1);
}

TEST(DibMorphology, ElementWithoutTheCentreKeepsAPixelWhoseNeighboursAreBlack) {
  const KernelPoint points[] = {{1, 0}, {-1, 0}};
  Dib dib = Grey8Filled(5, 1, 0);
  SetByte(dib, 2, 0, 0, 100);
  // Pixel 2 reads only columns 1 and 3, both 0. That maximum equals the start value, so it keeps
  // its 100, while pixels 1 and 3 take 100 from it.
  ASSERT_EQ(DibDilateGrey(dib, points, 2, 1), 1);
  EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{0, 100, 100, 100, 0}));
}

TEST(DibMorphology, ColourFormsWorkPerChannelAndOpenCloseCombineThem) {
  Dib dib = Rgb24Filled(7, 7, 0, 0, 0);
  SetByte(dib, 3, 3, 0, 90);
  SetByte(dib, 4, 3, 2, 60);
  const FilterKernel& cross = Element("Cross 3x3");
  Dib dilated = dib.clone();
  ASSERT_EQ(DibDilateColor(dilated, cross.points, cross.count, 1), 1);
  EXPECT_EQ(Byte(dilated, 3, 4, 0), 90);
  EXPECT_EQ(Byte(dilated, 3, 4, 2), 0);
  EXPECT_EQ(Byte(dilated, 3, 3, 2), 60);
  Dib opened = dib.clone();
  ASSERT_EQ(DibOpenColor(opened, cross, 1), 1);  // single pixels vanish under opening
  EXPECT_EQ(Byte(opened, 3, 3, 0), 0);
  Dib closed = dib.clone();
  ASSERT_EQ(DibCloseColor(closed, cross, 1), 1);
  // Dilation spreads the 90 to the four neighbours, so the erosion after it finds 90 at all five
  // points and the pixel survives.
  EXPECT_EQ(Byte(closed, 3, 3, 0), 90);
  Dib grey = Grey8Filled(4, 4, 0);
  EXPECT_EQ(DibDilateColor(grey, cross.points, cross.count, 1), 0);
}

TEST(DibMorphology, DispatcherByKindAndForm) {
  struct Case {
    int bits, kind, element, size;
    int result;
    bool changes;
  };
  // Kinds 6 to 9 refuse 24-bit input, while watershed on 8 bits reports success without changing a
  // pixel. Element index 7, size index 3 and kind 10 each lie one past their range.
  const Case cases[] = {
      {24, 6, 0, 0, 0, false}, {24, 7, 0, 0, 0, false}, {24, 8, 0, 0, 0, false}, {24, 9, 0, 0, 0, false},
      {8, 9, 0, 0, 1, false},  {8, 0, 7, 0, 0, false},  {8, 4, 0, 3, 0, false},  {8, 10, 0, 0, 0, false},
      {8, 1, 4, 0, 1, true},   {24, 1, 4, 0, 1, true},  {8, 4, 0, 1, 1, true},   {24, 5, 0, 2, 1, true},
      {8, 6, 0, 0, 1, true},   {8, 7, 0, 0, 1, true},   {32, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    Dib dib = Blank(16, 16, c.bits);
    if (c.bits == 8) GreyRamp(dib);
    Noise(dib, 21);
    const std::vector<uint8_t> before = Pixels(dib);
    EXPECT_EQ(DibMorphology(dib, c.bits, 1, 10, c.element, c.size, c.kind, 50), c.result)
        << c.bits << " bits, kind " << c.kind;
    EXPECT_EQ(Pixels(dib) != before, c.changes) << c.bits << " bits, kind " << c.kind;
  }
}

TEST(DibMorphology, GradientIsDilationMinusErosion) {
  Dib dib = Grey8({{10, 10, 10, 10}, {10, 50, 10, 10}, {10, 10, 10, 10}});
  ASSERT_EQ(DibGradient(dib, *GradientElement(0)), 1);
  // The square's weights are zero, so this is plain maximum minus minimum: columns 0 to 2 have the
  // 50 within reach, giving 50 - 10 = 40, and column 3 sees only 10s.
  EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{40, 40, 40, 0, 40, 40, 40, 0, 40, 40, 40, 0}));
}

TEST(DibMorphology, WeightedFormsWrapAtEightBits) {
  const KernelPoint points[] = {{1, 0}};
  const int32_t weights[] = {0x1F0};  // only the low byte 0xF0 counts
  Dib dilated = Grey8({{20, 30, 40}});
  ASSERT_EQ(DibDilateWeighted(dilated, points, weights, 1), 1);
  // Mirrored point: pixel x reads x - 1; 20 + 240 wraps to 4; x = 0 has no counted point.
  EXPECT_EQ(Pixels(dilated), (std::vector<uint8_t>{20, 4, 14}));
  Dib eroded = Grey8({{20, 30, 40}});
  ASSERT_EQ(DibErodeWeighted(eroded, points, weights, 1), 1);
  // Erosion reads x + 1 instead: 30 - 240 = -210 wraps to 46, 40 - 240 = -200 wraps to 56, and x =
  // 2 has no counted point and keeps 40.
  EXPECT_EQ(Pixels(eroded), (std::vector<uint8_t>{46, 56, 40}));
}

TEST(DibMorphology, ThresholdPercent) {
  struct Case {
    int percent;
    uint8_t value, result;
  };
  // At 50 percent the limit separates 127 from 128. The comparison is strict, so at 100 percent
  // even 255 turns black and at 0 percent only 0 does.
  for (const Case& c : {Case{50, 127, 0}, Case{50, 128, 255}, Case{100, 255, 0}, Case{0, 1, 255}, Case{0, 0, 0}}) {
    Dib dib = Grey8Filled(2, 2, c.value);
    ASSERT_EQ(DibThreshold(dib, c.percent), 1);
    EXPECT_EQ(Byte(dib, 1, 1), c.result) << c.percent << "% of " << int(c.value);
  }
}

TEST(DibDistance, TenTimesTheDistanceToTheBackground) {
  Dib dib = Grey8Filled(100, 6, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 50; ++x) SetByte(dib, x, y, 0, 200);
  ASSERT_EQ(DibDistance(dib, 50), 1);
  struct Case {
    int column;
    uint8_t value;
  };
  // Column 50 starts the background: column 25 is 25 steps away and gives 250, while column 24
  // would give 260 and is held at 255.
  for (const Case& c : {Case{49, 10}, Case{48, 20}, Case{25, 250}, Case{24, 255}, Case{15, 255}, Case{0, 110},
                        Case{50, 0}, Case{99, 0}}) {
    for (int y = 0; y < 6; ++y) EXPECT_EQ(Byte(dib, c.column, y), c.value) << "column " << c.column;
  }
}

TEST(DibDistance, ColumnsSeeBackgroundAboveAndBelow) {
  Dib dib = Grey8Filled(9, 9, 0);
  SetByte(dib, 4, 4, 0, 255);
  SetByte(dib, 4, 5, 0, 255);
  ASSERT_EQ(DibDistance(dib, 50), 1);
  EXPECT_EQ(Byte(dib, 4, 4), 10);
  EXPECT_EQ(Byte(dib, 4, 5), 10);
  EXPECT_EQ(Byte(dib, 3, 4), 0);
}

TEST(DibThin, KeepsAOnePixelLineAndThinsABar) {
  Dib line = Grey8Filled(20, 11, 0);
  for (int x = 3; x <= 16; ++x) SetByte(line, x, 5, 0, 255);
  const std::vector<uint8_t> before = Pixels(line);
  ASSERT_EQ(DibThin(line, 50), 1);
  EXPECT_EQ(Pixels(line), before);

  Dib bar = Grey8Filled(20, 11, 0);
  for (int y = 4; y <= 6; ++y)
    for (int x = 3; x <= 16; ++x) SetByte(bar, x, y, 0, 200);
  ASSERT_EQ(DibThin(bar, 50), 1);
  int bright = 0;
  // Columns 3, 4, 15 and 16 are not checked, which leaves open how the skeleton ends.
  for (int x = 5; x <= 14; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 11; ++y) inColumn += Byte(bar, x, y) == 255;
    EXPECT_EQ(inColumn, 1) << "column " << x;
    bright += inColumn;
  }
  EXPECT_GT(bright, 0);
}

TEST(DibThin, SmallPicturesAreOnlyBinarised) {
  Dib dib = Grey8({{10, 200, 130, 90, 255}, {0, 0, 0, 0, 0}, {128, 127, 5, 250, 1}, {9, 9, 9, 9, 9}});
  ASSERT_EQ(DibThin(dib, 50), 1);
  // At 50 percent 128 and 130 turn white and 127 does not; no white pixel is thinned away
  // afterwards.
  EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{0, 255, 255, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0}));
  Dib black = Grey8Filled(8, 8, 200);
  ASSERT_EQ(DibThreshold(black, 100), 1);
  EXPECT_EQ(Byte(black, 3, 3), 0);
}

TEST(DibMorphology, EmptyAndWrongFormsAreRefused) {
  Dib none;
  const FilterKernel& e = Element("Cross 3x3");
  EXPECT_EQ(DibErodeGrey(none, e.points, e.count, 1), 0);
  EXPECT_EQ(DibGradient(none, e), 0);
  EXPECT_EQ(DibDistance(none, 50), 0);
  EXPECT_EQ(DibThin(none, 50), 0);
  Dib colour = Blank(4, 4, 24);
  EXPECT_EQ(DibThreshold(colour, 50), 0);
  // A 24-bit pair is refused even though both arguments agree in form and size.
  EXPECT_EQ(DibSubtract(colour, colour), 0);
}

}  // namespace
}  // namespace kestrix
