#include "kernels/demosaic_vng.h"

#include <gtest/gtest.h>

#include "kernels/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

// Red pixel (4, 4) of arrangement 1 (reds at even x and y) whose value differs from
// every other red by the full range, with greens and blues equal to it: every direction
// gives own term (v + other red) >> 1 = 127, so the missing colours are v - 127 + v
// before clamping, whatever directions are selected.
TEST(DemosaicVng, ClampsMissingColoursToTheSampleRange) {
  struct Case {
    uint32_t pixel, other_reds, rest, expected;
  };
  for (const Case& c : {Case{0, 255, 0, 0}, Case{255, 0, 255, 255}}) {
    TestFrame f;
    f.width = f.height = 9;
    f.bayer_index = 1;
    f.upside_down = true;
    f.raw.resize(81);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        f.raw[y * 9 + x] = (x % 2 == 0 && y % 2 == 0) ? c.other_reds : c.rest;
    f.raw[4 * 9 + 4] = c.pixel;
    f.Sync();
    f.FillOut(0x77);
    DemosaicVng(f.Args<uint8_t>(f.out));
    EXPECT_EQ(f.At(f.out, 4, 4, 2), c.pixel);
    EXPECT_EQ(f.At(f.out, 4, 4, 1), c.expected);
    EXPECT_EQ(f.At(f.out, 4, 4, 0), c.expected);
  }
}

}  // namespace
}  // namespace ostrel
