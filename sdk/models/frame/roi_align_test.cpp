#include "models/frame/roi_align.h"

#include <gtest/gtest.h>

#include <string>

#include "models/common/family_c_timing.h"

namespace ostrel {
namespace {

constexpr RoiGrid kGridA1 = {16, 4, 320, 32};
constexpr RoiGrid kGridA6 = {12, 4, 720, 372};
constexpr RoiGrid kGridA3 = {16, 16, 64, 64};
constexpr RoiGrid kGridTall = {4, 4, 256, 1840};

struct Case {
  const char* what;
  RoiGrid grid;
  int32_t width, height;
  RoiRect in, out;
};

TEST(AlignRegion, Rows) {
  const Case cases[] = {
      {"A1 all zero: full frame", kGridA1, 3536, 3536, {0, 0, 0, 0}, {0, 0, 3536, 3536}},
      {"A1 narrow at the right edge grows to the left", kGridA1, 3536, 3536, {3436, 100, 3536, 400},
       {3216, 100, 3536, 400}},
      {"A1 narrow at the left grows to the right", kGridA1, 3536, 3536, {20, 0, 120, 400}, {16, 0, 336, 400}},
      {"A1 only the height given", kGridA1, 3536, 3536, {0, 10, 0, 20}, {0, 8, 320, 40}},
      {"A6 keeps a wide region", kGridA6, 5440, 3648, {100, 0, 905, 400}, {96, 0, 912, 400}},
      // 5440 is no multiple of 12: rounding up would pass the sensor's edge.
      {"A6 right edge stops at the edge", kGridA6, 5440, 3648, {4000, 0, 5440, 400}, {3996, 0, 5440, 400}},
      {"A6 right edge near the edge", kGridA6, 5440, 3648, {4000, 0, 5437, 400}, {3996, 0, 5440, 400}},
      // Narrow at the right edge: grown to the left, the left edge kept on the grid.
      {"A6 narrow at the right edge", kGridA6, 5440, 3648, {5400, 0, 5440, 400}, {4716, 0, 5440, 400}},
      {"A3 short at the bottom edge", kGridA3, 3200, 2200, {0, 2190, 3200, 2200}, {0, 2128, 3200, 2200}},
      {"A3 bottom edge stops at the edge", kGridA3, 3200, 2200, {0, 2000, 3200, 2200}, {0, 2000, 3200, 2200}},
      {"A3 all zero at index 0", kGridA3, 3200, 2200, {0, 0, 0, 0}, {0, 0, 3200, 2200}},
      {"C1 small region", kRowC1.grid, 1920, 1200, {100, 100, 200, 200}, {96, 96, 464, 400}},
      {"C1 small region near the corner", kRowC1.grid, 1920, 1200, {1800, 1000, 1900, 1100},
       {1536, 800, 1904, 1104}},
      {"C2 all zero", kRowC2.grid, 720, 544, {0, 0, 0, 0}, {0, 0, 720, 544}},
      {"binned snap only", {4, 4, 256, 372, true}, 1920, 1080, {5, 6, 7, 9}, {4, 4, 8, 12}},
      // A minimum height above half the frame: grown to the side with more room, the
      // window would pass the frame's edge; it slides back onto the frame.
      {"tall minimum grown up past the top", kGridTall, 4048, 3040, {1920, 1488, 2176, 1588},
       {1920, 0, 2176, 1840}},
      {"tall minimum grown down past the bottom", kGridTall, 4048, 3040, {0, 1300, 400, 1400},
       {0, 1200, 400, 3040}},
      {"tall minimum above the frame", kGridTall, 4048, 1500, {0, 700, 400, 800}, {0, 0, 400, 1500}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlignRegion(c.in, c.grid, c.width, c.height), c.out) << c.what;
  }
}

TEST(AlignRegion, EveryAlignedRegionStaysOnTheSensor) {
  // A sample of requests over the rows whose frame sizes are no multiple of their step.
  const Case rows[] = {{"A6", kGridA6, 5440, 3648, {}, {}}, {"A3", kGridA3, 3200, 2200, {}, {}},
                       {"A3 binned", kGridA3, 1600, 1100, {}, {}}};
  for (const Case& row : rows) {
    for (int32_t right = row.width - 40; right <= row.width; right += 7) {
      for (int32_t bottom = row.height - 40; bottom <= row.height; bottom += 5) {
        for (const int32_t size : {40, 900}) {  // below and above the smallest window
          const RoiRect in{right - size, bottom - size / 2, right, bottom};
          const RoiRect r = AlignRegion(in, row.grid, row.width, row.height);
          const std::string where = std::string(row.what) + " " + std::to_string(right) + "," + std::to_string(bottom);
          EXPECT_LE(r.right, row.width) << where;
          EXPECT_LE(r.bottom, row.height) << where;
          EXPECT_GE(r.left, 0) << where;
          EXPECT_GE(r.top, 0) << where;
          EXPECT_EQ(r.left % row.grid.column_step, 0) << where;
          EXPECT_EQ(r.top % row.grid.row_step, 0) << where;
          EXPECT_TRUE(r.right % row.grid.column_step == 0 || r.right == row.width) << where;
          EXPECT_GE(r.right - r.left, row.grid.min_width) << where;
          EXPECT_GE(r.bottom - r.top, row.grid.min_height) << where;
          // The camera object cuts the region asked for out of the window.
          EXPECT_TRUE(r.left <= in.left && r.top <= in.top && r.right >= in.right && r.bottom >= in.bottom) << where;
        }
      }
    }
  }
}

// A region inside the frame is kept; all zero, empty, or reaching past an edge asks for
// the whole frame.
TEST(RegionOrFrame, KeepsARegionInsideTheFrameAndTakesTheFrameOtherwise) {
  const RoiRect frame{0, 0, 640, 480};
  struct Case {
    RoiRect in, out;
  };
  for (const Case& c : {Case{{8, 4, 72, 68}, {8, 4, 72, 68}}, Case{{0, 0, 640, 480}, frame},
                        Case{{0, 0, 0, 0}, frame}, Case{{10, 10, 10, 20}, frame}, Case{{10, 20, 30, 20}, frame},
                        Case{{30, 10, 20, 40}, frame}, Case{{-8, 0, 64, 64}, frame}, Case{{0, -4, 64, 64}, frame},
                        Case{{600, 0, 648, 64}, frame}, Case{{0, 400, 64, 484}, frame}}) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    EXPECT_EQ(RegionOrFrame(c.in, 640, 480), c.out);
  }
}

}  // namespace
}  // namespace ostrel
