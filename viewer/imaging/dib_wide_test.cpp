// Pictures whose rows exceed 65,535 bytes: sizes, strides and offsets must not be
// cut to 16 bits anywhere in the filters, morphology and equalization.

#include <gtest/gtest.h>

#include <functional>

#include "imaging/dib_equalize.h"
#include "imaging/dib_filters.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_geometry.h"
#include "imaging/dib_morphology.h"

namespace kestrix {
namespace {

using namespace fixtures;

TEST(DibWidePictures, FilterAsTheirCutOut) {
  // 22000 pixels of 3 bytes make rows of 66,000 bytes, just past 65,535. The bytes set at column
  // 21900 start at 65,700, so an offset cut to 16 bits would miss them.
  Dib wide = Blank(22000, 4, 24);
  ASSERT_GT(DibStride(wide), 65535u);
  for (int c = 0; c < 3; ++c) SetByte(wide, 21900, 1, c, 255);
  SetByte(wide, 21901, 2, 1, 90);
  // The bright pixels land at columns 100 and 101, far from the cut's left and right edges, and
  // all four rows are kept.
  const Dib cut = DibCopyRegion(wide, 21800, 0, 200, 4);
  ASSERT_FALSE(cut.empty());
  const FilterKernel& cross = *FindBuiltInKernel("Cross 3x3");
  struct Case {
    const char* what;
    std::function<int(Dib&)> op;
  };
  const Case cases[] = {
      {"convolve", [](Dib& d) { return DibConvolve(d, *FindBuiltInKernel("lopass 3x3"), 1, 10); }},
      {"dilate", [&](Dib& d) { return DibDilateColor(d, cross.points, cross.count, 1); }},
      {"equalize", [](Dib& d) { return DibEqualize(d); }},
  };
  for (const Case& c : cases) {
    // The operations edit in place, so each case needs fresh clones.
    Dib full = wide.clone();
    Dib part = cut.clone();
    ASSERT_EQ(c.op(full), 1) << c.what;
    ASSERT_EQ(c.op(part), 1) << c.what;
    const Dib result = DibCopyRegion(full, 21800, 0, 200, 4);
    EXPECT_EQ(Pixels(result), Pixels(part)) << c.what;
    // Guards against an operation that does nothing, which would pass the comparison above.
    EXPECT_NE(Pixels(part), Pixels(cut)) << c.what << " changed something";
  }
}

}  // namespace
}  // namespace kestrix
