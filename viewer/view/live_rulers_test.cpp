// Live views' rulers: pixels by the zoom step unless the live picture counts in the
// unit, calibrated ticks from the live geometry, and the automatic live grid on the
// major ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screen_dpi.h"
#include "view/grid_draw.h"
#include "view/ruler_draw.h"

namespace kestrix {
namespace {

constexpr RulerUnit kPixelUnit{0, 0};
constexpr RulerUnit kMm{3, 1000};

// A 4000 x 3000 sensor shown at half size (ratio 2 : 1); `perMetre` sensor pixels a metre.
LiveGeometry HalfSize(double perMetre) {
  LiveGeometry g;
  g.sensorWidth = 4000;
  g.sensorHeight = 3000;
  g.videoWidth = 2000;
  g.videoHeight = 1500;
  g.ratioNum = 2;
  g.ratioDen = 1;
  g.pixelScale = perMetre;
  return g;
}

std::vector<int> Positions(const std::vector<RulerTick>& ticks, bool majorOnly = false) {
  std::vector<int> out;
  for (const RulerTick& t : ticks)
    if (!majorOnly || t.major) out.push_back(t.position);
  return out;
}

class LiveRulers : public ::testing::Test {
 protected:
  void SetUp() override {
    CacheScreenDpi();
    ASSERT_EQ(ScreenDpiY, 96);
  }
};

TEST_F(LiveRulers, ThePixelUnitCountsPixelsByTheZoomStepEvenWhenCalibrated) {
  for (const double scale : {0.0, 1e6}) {
    LiveGeometry g = HalfSize(scale);
    g.zoomPicture = 2;  // 1 : 2, a tick every 50 picture pixels
    const std::vector<RulerTick> ticks =
        RulerTicks(LiveRulerScale(g, Edition::kStandard, kPixelUnit, true, 0, 20, 220));
    ASSERT_GE(ticks.size(), 3u) << scale;
    // The first column sits on the ruler's edge, then 25 screen pixels apart.
    EXPECT_EQ(ticks[0].position, 19);
    EXPECT_EQ(ticks[1].position, 45);
    EXPECT_EQ(ticks[1].value, 50);
    EXPECT_EQ(ticks[1].exponent, 0);
    EXPECT_EQ(ticks.back().position, 220);
  }
  // Millimetres current but no calibration: pixels too.
  EXPECT_EQ(Positions(RulerTicks(LiveRulerScale(HalfSize(0), Edition::kStandard, kMm, true, 0, 20, 220))),
            Positions(RulerTicks(LiveRulerScale(HalfSize(1e6), Edition::kStandard, kPixelUnit, true, 0, 20, 220))));
}

TEST_F(LiveRulers, CalibratedTicksFollowTheLiveGeometry) {
  struct Case {
    const char* what;
    void (*change)(LiveGeometry&);
    bool horizontal;
    std::vector<int> first;  // the first tick positions
    int value10;             // the label of the eleventh tick, the first major after 0
    int exponent;
  };
  // 1,000,000 sensor pixels a metre at ratio 2: 500 live pixels a millimetre. At 1 : 1
  // 180 screen pixels are 0.36 mm: major ticks every 0.2 mm (100 pixels), ticks
  // every 0.02 mm (10 pixels).
  const Case cases[] = {
      {"horizontal at 1 : 1", [](LiveGeometry&) {}, true, {19, 30, 40, 50}, 2, -1},
      {"vertical at 1 : 1", [](LiveGeometry&) {}, false, {0, 10, 20, 30}, 2, -1},
      // At 2 : 1 the screen shows 0.18 mm in 180 pixels: 0.1 mm steps of 100 pixels.
      {"zoomed in", [](LiveGeometry& g) { g.zoomView = 2; }, false, {0, 10, 20, 30}, 1, -1},
      // Digital binning 2: 250 live pixels a millimetre: 0.72 mm in 180 pixels: 0.5 mm
      // majors of 125 pixels, ticks of 12.5 rounded to the nearest pixel.
      {"binned", [](LiveGeometry& g) { g.digitalBin = 2; }, false, {0, 13, 25, 38}, 5, -1},
      // The sizes stand in for an unknown ratio; the vertical axis takes the heights.
      {"ratio from the sizes",
       [](LiveGeometry& g) {
         g.ratioNum = g.ratioDen = 0;
         g.videoHeight = 750;  // 3000 : 750, a quarter: 250 live pixels a millimetre
       },
       false, {0, 13, 25, 38}, 5, -1},
  };
  for (const Case& c : cases) {
    LiveGeometry g = HalfSize(1e6);
    c.change(g);
    const std::vector<RulerTick> ticks =
        RulerTicks(LiveRulerScale(g, Edition::kStandard, kMm, c.horizontal, 0, 20, 400));
    ASSERT_GE(ticks.size(), c.first.size()) << c.what;
    const std::vector<int> positions = Positions(ticks);
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + long(c.first.size())), c.first) << c.what;
    EXPECT_TRUE(ticks[0].major) << c.what;
    ASSERT_GT(ticks.size(), 10u) << c.what;
    EXPECT_TRUE(ticks[10].major) << c.what;
    EXPECT_EQ(ticks[10].value, c.value10) << c.what;
    EXPECT_EQ(ticks[10].exponent, c.exponent) << c.what;
  }
  // The astronomy edition counts pixels.
  EXPECT_EQ(LiveRulerResolution(HalfSize(1e6), Edition::kAstronomy, kMm, false), 0);
  EXPECT_EQ(LiveRulerResolution(HalfSize(1e6), Edition::kStandard, kMm, false), 5e5);
  // No video size: no ticks at all.
  LiveGeometry none = HalfSize(1e6);
  none.videoWidth = 0;
  EXPECT_TRUE(RulerTicks(LiveRulerScale(none, Edition::kStandard, kMm, true, 0, 20, 400)).empty());
}

TEST_F(LiveRulers, EveryLiveGridLineFallsOnAMajorTick) {
  struct Case {
    const char* what;
    LiveGeometry g;
    RulerUnit unit;
  };
  LiveGeometry zoomed = HalfSize(1e6);
  zoomed.zoomView = 3;
  zoomed.zoomPicture = 2;
  LiveGeometry binned = HalfSize(7.3e5);
  binned.engineBinX = binned.engineBinY = 2;
  LiveGeometry small = HalfSize(0);
  small.zoomPicture = 4;
  const Case cases[] = {
      {"calibrated 1 : 1", HalfSize(1e6), kMm},
      {"calibrated 3 : 2", zoomed, kMm},
      {"calibrated, binned, odd scale", binned, kMm},
      {"pixels 1 : 4", small, kPixelUnit},
  };
  for (const Case& c : cases) {
    const int extent = 1800;
    const GridOffsets grid = LiveAutoGridOffsets(c.g, Edition::kStandard, c.unit, extent, extent);
    ASSERT_FALSE(grid.xs.empty()) << c.what;
    // Rulers with the picture at the origin: the horizontal one starts R = 20 in.
    const std::vector<int> columns =
        Positions(RulerTicks(LiveRulerScale(c.g, Edition::kStandard, c.unit, true, 0, 20, extent + 20)), true);
    const std::vector<int> rows =
        Positions(RulerTicks(LiveRulerScale(c.g, Edition::kStandard, c.unit, false, 0, 20, extent)), true);
    for (int x : grid.xs)
      EXPECT_TRUE(std::count(columns.begin(), columns.end(), x + 20)) << c.what << ": column " << x;
    for (int y : grid.ys) EXPECT_TRUE(std::count(rows.begin(), rows.end(), y)) << c.what << ": row " << y;
  }
}

}  // namespace
}  // namespace kestrix
