#include "kernels/demosaic_edge.h"

#include <gtest/gtest.h>

#include "kernels/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

TEST(EdgeInterp, FollowsGreenOnlyWhereItIsStrictlyMonotonic) {
  struct Case {
    int32_t v, g1, g2, a1, a2, expected;
  };
  for (const Case& c : {Case{20, 10, 30, 100, 140, 120},   // 100 + 10 * 40 / 20
                        Case{40, 10, 30, 100, 140, 130},   // (80 - 40) / 4 + 120
                        Case{20, 30, 10, 140, 100, 120},   // falling green
                        Case{10, 10, 30, 100, 140, 115},   // v equals g1: not strict
                        Case{0, 10, 30, 100, 141, 110},    // (-40) / 4 + 120
                        Case{60000, 0, 65535, 0, 65535, 60000},   // 64-bit product
                        // Not monotonic, with a product that would overflow 32 bits if
                        // it were formed: 32767 + 16484.
                        Case{65534, 0, 0, 100, 32869, 49251}}) {
    EXPECT_EQ(EdgeInterp(c.v, c.g1, c.g2, c.a1, c.a2), c.expected)
        << c.v << " " << c.g1 << " " << c.g2 << " " << c.a1 << " " << c.a2;
  }
}

// 5 x 5 frame of arrangement 1: red pixel (2, 2) with value v; its four straight
// neighbours 60; the samples two away set per case.
TestFrame RedCentre(uint32_t v, uint32_t up2, uint32_t right2, uint32_t left2, uint32_t down2) {
  TestFrame f;
  f.width = f.height = 5;
  f.bayer_index = 1;
  f.upside_down = true;
  f.raw.assign(25, 60);
  f.raw[2 * 5 + 2] = v;
  f.raw[0 * 5 + 2] = up2;
  f.raw[2 * 5 + 4] = right2;
  f.raw[2 * 5 + 0] = left2;
  f.raw[4 * 5 + 2] = down2;
  f.Sync();
  f.FillOut(0);
  return f;
}

TEST(DemosaicEdge, EqualGradientsTakeTheUpEstimate) {
  // All four gradients 20; up gives (180 + 60 + 100 - 110) / 4 = 57, down 62.
  TestFrame f = RedCentre(100, 110, 90, 110, 90);
  DemosaicEdge(f.Args<uint8_t>(f.out));
  EXPECT_EQ(f.At(f.out, 2, 2, 1), 57u);
  EXPECT_EQ(f.At(f.out, 2, 2, 2), 100u);
}

TEST(DemosaicEdge, NegativeGreenEstimateIsWrittenAsZero) {
  // Straight neighbours 0, up2 255 (gradient 110), the others 0 (gradient 400):
  // up wins with 0 + 0 + 200 - 255 = -55.
  TestFrame f = RedCentre(200, 255, 0, 0, 0);
  for (int i : {7, 11, 13, 17}) f.raw[i] = 0;  // the straight neighbours
  f.Sync();
  DemosaicEdge(f.Args<uint8_t>(f.out));
  EXPECT_EQ(f.At(f.out, 2, 2, 1), 0u);
}

}  // namespace
}  // namespace ostrel
