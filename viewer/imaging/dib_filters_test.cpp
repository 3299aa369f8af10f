/*
 * Drives the neighbourhood filters on tiny hand-made pictures whose results can be worked out on
 * paper, and checks the built-in kernel tables the convolution reads. The filters work in place,
 * so a test builds a new picture or clones one wherever it needs the same input again, and keeps a
 * copy of the bytes where nothing may change. Coordinates are x, then y, with y counting stored
 * rows from the bottom, so the first row of a pixel table is the lowest on the screen. The
 * dispatcher tests compare a page call with a direct call of the expected routine; they prove the
 * routing, not the pixel values.
 */
#include "imaging/dib_filters.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "imaging/dib_equalize.h"
#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

// Looks a kernel up by its full table name, which for "sculpt " includes the trailing blank.
const FilterKernel& Kernel(const char* name) {
  const FilterKernel* k = FindBuiltInKernel(name);
  EXPECT_NE(k, nullptr) << name;
  return *k;
}

TEST(FilterKernels, BuiltInCountsAndSumsAreThoseOfTheirGrids) {
  struct Case {
    const char* name;
    int size, count, sum;
  };
  // count is the number of stored points, which is below size x size where a grid leaves places
  // out: "lopass 3x3" holds 8 of 9, "hipass 5x5" 21 of 25. sum is the plain total of the weights.
  const Case cases[] = {
      {"lopass 3x3", 3, 8, 8},       {"lopass 5x5", 5, 25, 25},     {"lopass 7x7", 7, 49, 49},
      {"hipass 3x3", 3, 9, 1},       {"hipass 5x5", 5, 21, 1},      {"hipass 7x7", 7, 37, 1},
      {"gauss 3x3", 3, 9, 16},       {"gauss 5x5", 5, 25, 52},      {"gauss 7x7", 7, 49, 140},
      {"higauss 5x5", 5, 17, 1},     {"higauss 7x7", 7, 33, 10},    {"higauss 9x9", 9, 73, 50},
      {"unsharp 3x3", 3, 9, 9},      {"unsharp 5x5", 5, 25, 25},    {"unsharp 7x7", 7, 49, 49},
      {"laplace 3x3", 3, 9, 0},      {"laplace 5x5", 5, 17, 0},     {"laplace 7x7", 7, 49, 0},
      {"horzedge 3x3", 3, 6, 0},     {"horzedge 5x5", 5, 20, 0},    {"horzedge 7x7", 7, 42, 0},
      {"vertedge 3x3", 3, 6, 0},     {"vertedge 5x5", 5, 20, 0},    {"vertedge 7x7", 7, 42, 0},
      {"sculpt ", 3, 2, 0},          {"tophat 3x3", 3, 9, 0},       {"tophat 5x5", 5, 21, 0},
      {"tophat 7x7", 7, 37, 0},      {"well 3x3", 3, 9, 0},         {"well 5x5", 5, 21, 0},
      {"well 7x7", 7, 37, 0},
  };
  // A kernel added to the built-in table without a row here fails at this line.
  EXPECT_EQ(BuiltInKernels().size(), std::size(cases));
  for (const Case& c : cases) {
    const FilterKernel& k = Kernel(c.name);
    EXPECT_EQ(k.width, c.size) << c.name;
    EXPECT_EQ(k.height, c.size) << c.name;
    // The anchor is the middle cell: 1, 2, 3 or 4 for sizes 3, 5, 7 and 9.
    EXPECT_EQ(k.anchorX, c.size / 2) << c.name;
    EXPECT_EQ(k.count, c.count) << c.name;
    int sum = 0;
    for (int i = 0; i < k.count; ++i) {
      sum += k.weights[i];
      // Points are offsets from the anchor, so a 5x5 kernel may reach at most 2 pixels either way.
      EXPECT_LE(std::abs(k.points[i].dx), c.size / 2) << c.name;
      EXPECT_LE(std::abs(k.points[i].dy), c.size / 2) << c.name;
    }
    // A zero sum makes a flat area cancel out, leaving just the offset; a positive sum keeps some
    // of the area's brightness.
    EXPECT_EQ(sum, c.sum) << c.name;
    EXPECT_EQ(k.offset, std::string(c.name) == "sculpt " ? 128 : 0) << c.name;
  }
}

TEST(FilterKernels, GridsKeepTheirOrientation) {
  // Weight at (dx, dy), dy + 1 being the row above on the screen.
  const auto weight = [](const FilterKernel& k, int dx, int dy) -> int {
    for (int i = 0; i < k.count; ++i)
      if (k.points[i].dx == dx && k.points[i].dy == dy) return k.weights[i];
    // Differs from 0 so that a place left out of the grid can't be mistaken for a stored zero
    // weight.
    return -999;  // no entry
  };
  // The upper row is negative and the lower one positive, so a grid stored upside down would swap
  // these two signs. The middle row has no entries, which explains the count of 6.
  EXPECT_EQ(weight(Kernel("horzedge 3x3"), 0, 1), -2);
  EXPECT_EQ(weight(Kernel("horzedge 3x3"), 0, -1), 2);
  EXPECT_EQ(weight(Kernel("horzedge 3x3"), 0, 0), -999);
  EXPECT_EQ(weight(Kernel("vertedge 3x3"), -1, 0), -2);
  EXPECT_EQ(weight(Kernel("vertedge 5x5"), 2, -2), 1);
  EXPECT_EQ(weight(Kernel("sculpt "), -1, 1), -1);
  EXPECT_EQ(weight(Kernel("sculpt "), 1, -1), 1);
  EXPECT_EQ(weight(Kernel("gauss 7x7"), 0, 0), 16);
  EXPECT_EQ(weight(Kernel("higauss 9x9"), 0, 4), -4);
  // The 9x9 grid lacks 8 of its 81 places; this is one of them, beside the corner.
  EXPECT_EQ(weight(Kernel("higauss 9x9"), -3, 4), -999);
  EXPECT_EQ(weight(Kernel("higauss 7x7"), 2, 0), -999);
  EXPECT_EQ(weight(Kernel("well 5x5"), 0, 0), -4);
  // The centre has no entry, so a pixel's own value takes no part in its 3x3 low pass.
  EXPECT_EQ(weight(Kernel("lopass 3x3"), 0, 0), -999);
}

TEST(DibConvolve, NoPassesAndTooSmallPicturesLeaveTheImage) {
  // No pixel of a 2x2 picture has a full 3x3 neighbourhood, which counts as success with nothing
  // to do, unlike the empty image below.
  Dib dib = Grey8({{1, 2}, {3, 4}});
  EXPECT_EQ(DibConvolve(dib, Kernel("lopass 3x3"), 1, 10), 1);
  EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{1, 2, 3, 4}));
  Dib big = Grey8Filled(5, 5, 9);
  // A single 0 among 9s would turn into 9 under either filter, so even one unwanted pass shows.
  SetByte(big, 2, 2, 0, 0);
  EXPECT_EQ(DibConvolve(big, Kernel("lopass 3x3"), 0, 10), 1);
  EXPECT_EQ(DibRankFilter(big, 3, 0, 50), 1);
  EXPECT_EQ(Byte(big, 2, 2), 0);
  Dib none;
  EXPECT_EQ(DibConvolve(none, Kernel("lopass 3x3"), 1, 10), 0);
  EXPECT_EQ(DibRankFilter(none, 3, 1, 50), 0);
}

TEST(DibConvolve, WeightingStrengthOffsetAndClamping) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> rows;
    const char* kernel;
    int strength;
    uint8_t centre;
  };
  // Strength 5 traced: the neighbours give 800 / 8 = 100, the change is 100 - 51 = 49, half of it
  // is 24.5, and 75.5 is stored as 75. The sculpt weights add up to 0, so a flat 60 cancels and
  // the offset 128 remains.
  const Case cases[] = {
      {"low pass fills the centre", {{8, 8, 8}, {8, 0, 8}, {8, 8, 8}}, "lopass 3x3", 10, 8},
      {"strength 5 halves the change", {{100, 100, 100}, {100, 51, 100}, {100, 100, 100}}, "lopass 3x3", 5, 75},
      {"sculpt on flat gives its offset", {{60, 60, 60}, {60, 60, 60}, {60, 60, 60}}, "sculpt ", 10, 128},
      {"negative sums clamp to 0", {{50, 50, 50}, {50, 0, 50}, {50, 50, 50}}, "laplace 3x3", 10, 0},
      {"large sums clamp to 255", {{10, 10, 10}, {10, 200, 10}, {10, 10, 10}}, "hipass 3x3", 10, 255},
  };
  for (const Case& c : cases) {
    Dib dib = Grey8(c.rows);
    ASSERT_EQ(DibConvolve(dib, Kernel(c.kernel), 1, c.strength), 1) << c.what;
    // In a 3x3 picture this is the one pixel whose whole neighbourhood lies inside.
    EXPECT_EQ(Byte(dib, 1, 1), c.centre) << c.what;
    EXPECT_EQ(Byte(dib, 0, 0), c.rows[0][0]) << c.what << ": border pixels keep their values";
    EXPECT_EQ(Byte(dib, 2, 1), c.rows[1][2]) << c.what;
  }
}

TEST(DibConvolve, StrengthsFarOutsideThePageRangeAreLimited) {
  struct Case {
    int strength;
    uint8_t centre;
  };
  // The full change is again 49. Strength 1000 would give 51 + 4900, limited to 255, and -1000
  // would give 51 - 4900, limited to 0. With INT32_MAX the product 49 x strength exceeds 32 bits,
  // so the blend must not wrap round to the wrong end.
  for (const Case& c : {Case{1000, 255}, Case{INT32_MAX, 255}, Case{-1000, 0}, Case{INT32_MIN, 0}, Case{0, 51}}) {
    Dib dib = Grey8({{100, 100, 100}, {100, 51, 100}, {100, 100, 100}});
    ASSERT_EQ(DibConvolve(dib, Kernel("lopass 3x3"), 1, c.strength), 1);
    EXPECT_EQ(Byte(dib, 1, 1), c.centre) << c.strength;
  }
}

TEST(DibConvolve, DivisionTruncatesTowardZero) {
  // s = -1 x 10 + 3 x 1 = -7; -7 / 2 = -3 (not -4); plus the offset 10 gives 7.
  const KernelPoint points[] = {{0, 0}, {1, 0}};
  const int32_t weights[] = {-1, 3};
  // The 2 before the offset 10 is the number of points. The divisor 2 in the sum above is also
  // what the weights add up to, -1 + 3.
  const FilterKernel k{2, 1, 0, 0, 2, 10, points, "custom", weights};
  Dib dib = Grey8({{10, 1}});
  ASSERT_EQ(DibConvolve(dib, k, 1, 10), 1);
  EXPECT_EQ(Byte(dib, 0, 0), 7);
  // Its right-hand neighbour would lie outside the picture, so the pixel is not filtered.
  EXPECT_EQ(Byte(dib, 1, 0), 1);
}

TEST(DibConvolve, PassesReadThePreviousPass) {
  Dib dib = Grey8Filled(7, 1, 0);
  SetByte(dib, 3, 0, 0, 90);
  const KernelPoint points[] = {{-1, 0}, {0, 0}, {1, 0}};
  const int32_t weights[] = {1, 1, 1};
  const FilterKernel k{3, 1, 1, 0, 3, 0, points, "row", weights};
  // The first pass gives 0 0 30 30 30 0 0, and the second averages those values. Reading pixels
  // already written in the same pass would smear to the right: x = 3 would become (30 + 90 + 0) /
  // 3 = 40 instead of 30.
  ASSERT_EQ(DibConvolve(dib, k, 2, 10), 1);
  EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{0, 10, 20, 30, 20, 10, 0}));
}

TEST(DibConvolve, ColourChannelsAreFilteredSeparately) {
  Dib dib = Rgb24Filled(3, 3, 8, 16, 24);
  // Channel 0 and channel 2 are disturbed in opposite directions while channel 1 stays flat, so
  // any mixing of channels would miss the neighbours' 8, 16 and 24.
  SetByte(dib, 1, 1, 0, 0);
  SetByte(dib, 1, 1, 2, 255);
  ASSERT_EQ(DibConvolve(dib, Kernel("lopass 3x3"), 1, 10), 1);
  EXPECT_EQ(Byte(dib, 1, 1, 0), 8);
  EXPECT_EQ(Byte(dib, 1, 1, 1), 16);
  EXPECT_EQ(Byte(dib, 1, 1, 2), 24);
}

TEST(DibConvolve, RefusesMalformedKernels) {
  // Fits a box 2 wide and 1 high anchored at its first cell, where dx may be 0 or 1 and dy only 0.
  // The two sets below each step one cell outside it.
  const KernelPoint inside[] = {{0, 0}, {1, 0}};
  const KernelPoint outsideRight[] = {{0, 0}, {2, 0}};
  const KernelPoint outsideAbove[] = {{0, 1}};
  const int32_t weights[] = {1, 1};
  struct Case {
    const char* what;
    FilterKernel k;
  };
  // The fifth number is the count. A count of 3 exceeds the 2 x 1 box and would also read past the
  // two-element arrays.
  const Case cases[] = {
      {"width 0", {0, 1, 0, 0, 1, 0, inside, "", weights}},
      {"height -1", {2, -1, 0, 0, 1, 0, inside, "", weights}},
      {"anchor right of the box", {2, 1, 2, 0, 1, 0, inside, "", weights}},
      {"anchor above the box", {2, 1, 0, -1, 1, 0, inside, "", weights}},
      {"count 0", {2, 1, 0, 0, 0, 0, inside, "", weights}},
      {"count above width x height", {2, 1, 0, 0, 3, 0, inside, "", weights}},
      {"point right of the box", {2, 1, 0, 0, 2, 0, outsideRight, "", weights}},
      {"point above the box", {2, 1, 0, 0, 1, 0, outsideAbove, "", weights}},
      {"no points", {2, 1, 0, 0, 2, 0, nullptr, "", weights}},
      {"no weights", {2, 1, 0, 0, 2, 0, inside, "", nullptr}},
  };
  for (const Case& c : cases) {
    // The picture is large enough for these boxes, so being too small can't be the cause of an
    // unchanged result, and the single 200 would reveal a partial pass.
    Dib dib = Grey8Filled(6, 6, 40);
    SetByte(dib, 3, 3, 0, 200);
    const std::vector<uint8_t> before = Pixels(dib);
    EXPECT_EQ(DibConvolve(dib, c.k, 1, 10), 0) << c.what;
    EXPECT_EQ(Pixels(dib), before) << c.what;
  }
}

TEST(DibEdges, SobelOfAVerticalStep) {
  Dib dib = Blank(6, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 3; x < 6; ++x)
      for (int c = 0; c < 3; ++c) SetByte(dib, x, y, c, 255);
  ASSERT_EQ(DibEdgeSobel(dib), 1);
  for (int y = 0; y < 4; ++y) {
    // Columns 2 and 3 each have a dark column on one side and a bright one on the other: (1 + 2 +
    // 1) x 255 = 1020, limited to 255. Columns 1 and 4 see equal values on both sides.
    const std::vector<uint8_t> expected = {0, 0, 255, 255, 0, 0};  // gx = 1020 at the step
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(Byte(dib, x, y, c), expected[size_t(x)]) << x << "," << y;
  }
}

TEST(DibEdges, SobelMagnitudeAndBorderCopies) {
  // Centre column 40: gx = 0, gy from a bottom row of 10 under rows of 0: gy = 10 + 20 + 10 = 40.
  Dib dib = Grey8({{10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  ASSERT_EQ(DibEdgeSobel(dib), 1);
  EXPECT_EQ(Byte(dib, 1, 1), 40);
  EXPECT_EQ(Byte(dib, 0, 1), 40);  // first pixel copies x = 1
  EXPECT_EQ(Byte(dib, 3, 1), 40);  // last pixel copies width - 2
  EXPECT_EQ(Byte(dib, 1, 0), 40);  // first stored row copies row 1
  // Row 2 weighs rows 1 and 3, both 0 in the source. If it read the 40s just written to row 1, it
  // would get 40 x 4 = 160.
  EXPECT_EQ(Byte(dib, 2, 2), 0);
  EXPECT_EQ(Byte(dib, 2, 3), 0);   // last stored row copies row height - 2
}

TEST(DibEdges, RobertsIsTheRootOfSquaresLimitedTo255) {
  struct Case {
    uint8_t step;
    uint8_t expected;
  };
  // The result is the step times the root of 2: 360.6 is limited to 255, 141.4 becomes 141 and 4.2
  // becomes 4.
  for (const Case& c : {Case{255, 255}, Case{100, 141}, Case{3, 4}}) {
    // Left column bright: a = P(0, y) - P(1, y - 1) and b = P(0, y - 1) - P(1, y) both equal the step.
    Dib dib = Grey8({{c.step, 0, 0}, {c.step, 0, 0}, {c.step, 0, 0}});
    ASSERT_EQ(DibEdgeRoberts(dib), 1);
    EXPECT_EQ(Byte(dib, 0, 2), c.expected) << int(c.step);
    // Columns 1 and 2 are both dark, so the two differences are 0.
    EXPECT_EQ(Byte(dib, 1, 2), 0);
    EXPECT_EQ(Byte(dib, 0, 0), c.expected) << "the first stored row copies row 1";
  }
}

TEST(DibEdges, PicturesTooSmallForTheOperatorStayUnchanged) {
  struct Case {
    int (*filter)(Dib&);
    int width, height;
  };
  // Each picture is one pixel short in one direction and large enough in the other, so both limits
  // of each operator are tested separately.
  for (const Case& c : {Case{DibEdgeSobel, 2, 5}, Case{DibEdgeSobel, 5, 2}, Case{DibEdgeRoberts, 1, 5},
                        Case{DibEdgeRoberts, 5, 1}}) {
    Dib dib = Grey8Filled(c.width, c.height, 0);
    SetByte(dib, 0, 0, 0, 200);
    const std::vector<uint8_t> before = Pixels(dib);
    EXPECT_EQ(c.filter(dib), 1);
    EXPECT_EQ(Pixels(dib), before);
  }
}

TEST(DibRankFilter, RanksEachChannelSeparately) {
  Dib dib = Blank(3, 3, 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const int i = y * 3 + x;
      SetByte(dib, x, y, 0, uint8_t(10 * i));        // blue rises
      SetByte(dib, x, y, 1, uint8_t(100 - 10 * i));  // green falls
      // Yields 0 4 8 3 7 2 6 1 5, each value once. The centre is 7 but the median 4, whereas blue
      // and green already hold their medians, 40 and 60, at the centre; red alone shows that rank
      // 50 changes a pixel.
      SetByte(dib, x, y, 2, uint8_t((i * 4) % 9));   // red shuffled
    }
  struct Case {
    int rank;
    uint8_t b, g, r;
  };
  // Of nine sorted values, rank 1 keeps the lowest, 50 the fifth and 100 the highest.
  for (const Case& c : {Case{1, 0, 20, 0}, Case{50, 40, 60, 4}, Case{100, 80, 100, 8}}) {
    Dib copy = dib.clone();
    ASSERT_EQ(DibRankFilter(copy, 3, 1, c.rank), 1);
    EXPECT_EQ(Byte(copy, 1, 1, 0), c.b) << "rank " << c.rank;
    EXPECT_EQ(Byte(copy, 1, 1, 1), c.g) << "rank " << c.rank;
    EXPECT_EQ(Byte(copy, 1, 1, 2), c.r) << "rank " << c.rank;
    // The corner has no full window and keeps its value; at rank 100 a filtered one would not stay
    // 0.
    EXPECT_EQ(Byte(copy, 0, 0, 0), 0);
  }
  // An even window has no middle pixel, and a rank of 101 is past the last percent; both are
  // refused.
  EXPECT_EQ(DibRankFilter(dib, 4, 1, 50), 0);
  EXPECT_EQ(DibRankFilter(dib, 3, 1, 101), 0);
}

TEST(CompareBytes, OrdersUnsignedBytes) {
  const uint8_t a = 200, b = 10;
  // As signed bytes 200 would be -56 and sort below 10.
  EXPECT_EQ(CompareBytes(&a, &b), 1);
  EXPECT_EQ(CompareBytes(&b, &a), -1);
  EXPECT_EQ(CompareBytes(&a, &a), 0);
}

TEST(DibDispatchers, EveryKindAndSizeCallsItsRoutine) {
  using Op = std::function<int(Dib&)>;
  // Passes 2 and strength 7 differ from each other, so a dispatcher that swaps them gives other
  // pixels. The name is captured by value because the operation runs after the string passed in is
  // gone.
  const auto convolve = [](std::string name) {
    return Op([name](Dib& d) { return DibConvolve(d, *FindBuiltInKernel(name), 2, 7); });
  };
  const auto rank = [](int window, int r) { return Op([=](Dib& d) { return DibRankFilter(d, window, 2, r); }); };
  struct Case {
    const char* what;
    Op dispatch, direct;
  };
  // These kinds have no size variants: size index 2 must lead to the same routine as any other
  // valid index.
  std::vector<Case> cases = {
      {"edge 0", [](Dib& d) { return DibEdgeDetect(d, 2, 2, 7, 0); }, DibEdgeSobel},
      {"edge 1", [](Dib& d) { return DibEdgeDetect(d, 2, 2, 7, 1); }, DibEdgeRoberts},
      {"edge 2", [](Dib& d) { return DibEdgeDetect(d, 2, 2, 7, 2); }, convolve("sculpt ")},
  };
  const char* sizes[] = {"3x3", "5x5", "7x7"};
  for (int s = 0; s < 3; ++s) {
    const std::string n = sizes[s];
    const auto edge = [s](int kind) { return Op([=](Dib& d) { return DibEdgeDetect(d, s, 2, 7, kind); }); };
    const auto enhance = [s](int kind) {
      // Window size 16 and rank 30 are passed to every kind. The median must ignore the 30 and use
      // 50, and both rank kinds must take their window from the size index, 3 + 2 x s, not the 16.
      return Op([=](Dib& d) { return DibEnhance(d, s, 2, 7, 16, 30, kind, 0, 0); });
    };
    cases.push_back({"edge 3", edge(3), convolve("laplace " + n)});
    cases.push_back({"edge 5", edge(5), convolve("horzedge " + n)});
    cases.push_back({"edge 6", edge(6), convolve("vertedge " + n)});
    cases.push_back({"enhance 0", enhance(0), convolve("lopass " + n)});
    cases.push_back({"enhance 1", enhance(1), convolve("hipass " + n)});
    cases.push_back({"enhance 2", enhance(2), convolve("gauss " + n)});
    // The high Gauss kernels start at 5x5, so each size index means one size larger than for the
    // other kinds.
    cases.push_back({"enhance 3", enhance(3), convolve("higauss " + std::string(s == 0 ? "5x5" : s == 1 ? "7x7" : "9x9"))});
    cases.push_back({"enhance 5", enhance(5), convolve("unsharp " + n)});
    cases.push_back({"enhance 7", enhance(7), rank(3 + 2 * s, 50)});
    cases.push_back({"enhance 8", enhance(8), rank(3 + 2 * s, 30)});
  }
  // The position in these two arrays is the selection number, so their order must match the
  // dispatcher's.
  const Op global[] = {DibEqualize, DibEqualizeLog, DibEqualizeExp, DibStretch};
  const Op local[] = {[](Dib& d) { return DibEqualizeLocal(d, 16); }, [](Dib& d) { return DibEqualizeLogLocal(d, 16); },
                      [](Dib& d) { return DibEqualizeExpLocal(d, 16); }, [](Dib& d) { return DibStretchLocal(d, 16); }};
  for (int sel = 0; sel < 4; ++sel) {
    // The 9s are out of range as a size index; equalization has to work without checking it.
    cases.push_back({"equalize", [sel](Dib& d) { return DibEnhance(d, 9, 9, 9, 16, 0, 4, 0, sel); }, global[sel]});
    cases.push_back({"equalize local", [sel](Dib& d) { return DibEnhance(d, 9, 9, 9, 16, 0, 4, 1, sel); }, local[sel]});
  }
  for (const Case& c : cases) {
    for (int bits : {8, 24}) {
      Dib a = Blank(40, 36, bits);
      Noise(a, 77);
      // Cloned after the noise is drawn, so both routes start from identical bytes.
      Dib b = a.clone();
      ASSERT_EQ(c.dispatch(a), 1) << c.what;
      ASSERT_EQ(c.direct(b), 1) << c.what;
      EXPECT_EQ(Pixels(a), Pixels(b)) << c.what << " on " << bits << " bits";
    }
  }
}

TEST(DibDispatchers, KindsWithoutRoutinesAndBadIndicesAnswerZero) {
  struct Case {
    const char* what;
    std::function<int(Dib&)> call;
  };
  // Each call has one argument that can't be served and otherwise usable ones, so the 0 has a
  // single cause. Size indices are tried just past both ends, -1 and 3.
  const Case cases[] = {
      {"variance", [](Dib& d) { return DibEdgeDetect(d, 0, 1, 10, 4); }},
      {"edge kind 7", [](Dib& d) { return DibEdgeDetect(d, 0, 1, 10, 7); }},
      {"laplace size 3", [](Dib& d) { return DibEdgeDetect(d, 3, 1, 10, 3); }},
      {"flatten", [](Dib& d) { return DibEnhance(d, 0, 1, 10, 8, 50, 6, 0, 0); }},
      {"low pass size -1", [](Dib& d) { return DibEnhance(d, -1, 1, 10, 8, 50, 0, 0, 0); }},
      {"median size 3", [](Dib& d) { return DibEnhance(d, 3, 1, 10, 8, 50, 7, 0, 0); }},
      {"equalize selection 4", [](Dib& d) { return DibEnhance(d, 0, 1, 10, 8, 50, 4, 0, 4); }},
      {"equalize local flag 2", [](Dib& d) { return DibEnhance(d, 0, 1, 10, 8, 50, 4, 2, 0); }},
      {"enhance kind 9", [](Dib& d) { return DibEnhance(d, 0, 1, 10, 8, 50, 9, 0, 0); }},
  };
  for (const Case& c : cases) {
    Dib dib = Blank(12, 12, 8);
    // Noise makes a filter that ran before the refusal visible; a flat picture could come out
    // unchanged.
    Noise(dib, 3);
    const std::vector<uint8_t> before = Pixels(dib);
    EXPECT_EQ(c.call(dib), 0) << c.what;
    EXPECT_EQ(Pixels(dib), before) << c.what;
  }
}

}  // namespace
}  // namespace kestrix
