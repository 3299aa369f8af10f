/*
 * Checks how the live picture's size, physical lengths and area rectangles follow from the fields
 * of one LiveGeometry record. The first and last tests change the shared record behind
 * TheLiveGeometry() and go through ResetLiveGeometry(), while the others fill local records and
 * pass them in, so leftovers in the shared one can't affect them.
 */
#include "view/live_geometry.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(LiveGeometry, StartValuesAndReset) {
  LiveGeometry& g = TheLiveGeometry();
  g.videoWidth = 640;
  g.zoomView = 3;
  g.digitalBin = 4;
  // The values set above all differ from the start values, so each of them shows whether the reset
  // reached it. Factors go back to 1, not 0, because sizes are divided by some of them.
  ResetLiveGeometry();
  EXPECT_EQ(g.videoWidth, 0);
  EXPECT_EQ(g.zoomView, 1);
  EXPECT_EQ(g.zoomPicture, 1);
  EXPECT_EQ(g.digitalBin, 1);
  EXPECT_EQ(g.engineBinX, 1);
  EXPECT_EQ(GetLiveWidth(), 0);
}

TEST(LiveGeometry, SizesFollowRegionRotationBinningAndZoom) {
  struct Case {
    const char* what;
    LiveGeometry g;
    int width, height, scaledWidth, scaledHeight;
  };
  const Case cases[] = {
      {"video", {.videoWidth = 1280, .videoHeight = 960}, 1280, 960, 1280, 960},
      {"region", {.videoWidth = 1280, .videoHeight = 960, .roiWidth = 400, .roiHeight = 300, .roiOn = true},
       400, 300, 400, 300},
      {"region off ignores its size", {.videoWidth = 1280, .videoHeight = 960, .roiWidth = 400, .roiHeight = 300},
       1280, 960, 1280, 960},
      {"rotated", {.videoWidth = 1280, .videoHeight = 960, .rotation = 90}, 960, 1280, 960, 1280},
      {"unknown rotation is 0", {.videoWidth = 1280, .videoHeight = 960, .rotation = 45}, 1280, 960, 1280, 960},
      // 1280 / 3 = 426 (even), 960 / 3 = 320; 1282 / 2 = 641 is odd: 640.
      {"binned", {.videoWidth = 1280, .videoHeight = 960, .digitalBin = 3}, 426, 320, 426, 320},
      {"odd quotient", {.videoWidth = 1282, .videoHeight = 962, .digitalBin = 2}, 640, 480, 640, 480},
      // Without binning an odd size is shown as it is.
      {"binning 1 keeps odd sizes", {.videoWidth = 1281, .videoHeight = 961, .digitalBin = 1}, 1281, 961, 1281, 961},
      {"zoomed", {.videoWidth = 1280, .videoHeight = 960, .zoomPicture = 3, .zoomView = 1}, 1280, 960, 427, 320},
  };
  // Only the scaled sizes take the zoom, and they round to nearest: 1280 x 1 / 3 = 426.67 gives
  // 427, where binning by 3 cuts to 426.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetLiveWidth(c.g), c.width);
    EXPECT_EQ(GetLiveHeight(c.g), c.height);
    EXPECT_EQ(GetLiveScaledWidth(c.g), c.scaledWidth);
    EXPECT_EQ(GetLiveScaledHeight(c.g), c.scaledHeight);
  }
}

TEST(LiveGeometry, LengthToViewUsesTheRatioOrTheSensorSizes) {
  // 1e6 pixels per metre at full sensor; 1 mm in a unit of ratio 1000 (mm).
  LiveGeometry g{.sensorWidth = 4000, .sensorHeight = 3000, .videoWidth = 2000, .videoHeight = 1500,
                 .zoomPicture = 2, .zoomView = 1, .pixelScale = 1e6};
  // Sensor pixels 1000 -> video 500 -> view 250, less the offset.
  EXPECT_DOUBLE_EQ(LiveLengthToViewX(g, 1.0, 10.0, 1000.0), 240.0);
  EXPECT_DOUBLE_EQ(LiveLengthToViewY(g, 1.0, 0.0, 1000.0), 250.0);
  // A known ratio replaces 4000 : 2000. Now 1000 sensor pixels / 4 = 250 video pixels, and zoom 1
  // : 2 leaves 125.
  g.ratioNum = 4;
  g.ratioDen = 1;
  EXPECT_DOUBLE_EQ(LiveLengthToViewX(g, 1.0, 0.0, 1000.0), 125.0);
  // Engine binning divides on top of the ratio: 1000 / (4 x 2) / 2 = 62.5, and the fraction is
  // kept.
  g.engineBinX = 2;
  EXPECT_DOUBLE_EQ(LiveLengthToViewX(g, 1.0, 0.0, 1000.0), 62.5);
}

TEST(LiveGeometry, AreaRectanglesInViewPixels) {
  LiveGeometry g;
  g.zoomPicture = 2;
  g.zoomView = 3;
  g.digitalBin = 2;
  // The values are picked so that cutting and rounding differ: 21 x 0.75 = 15.75 must give 15, and
  // 7.9 x 0.75 = 5.925 must give 5.
  const float area[4] = {10.0f, 21.0f, 101.0f, 7.9f};
  struct Case {
    int kind;
    AreaViewRect want;
  };
  // 3 / (2 x 2) for binned kinds; kinds 4 and 5 are kept in live pixels: 3 / 2.
  for (const Case& c : {Case{1, {7, 15, 75, 5}}, Case{4, {15, 31, 151, 11}}, Case{5, {15, 31, 151, 11}},
                        Case{6, {7, 15, 75, 5}}}) {
    EXPECT_EQ(LiveAreaRectToView(g, c.kind, area), c.want) << c.kind;
  }
  // A still image has just the zoom, here 1 : 4: 10 / 4 = 2.5 gives 2.
  EXPECT_EQ(ImageAreaRectToView(1, 4, area), (AreaViewRect{2, 5, 25, 1}));
}

TEST(LiveGeometry, ResetPublishesTheClearedRecord) {
  TheLiveGeometry().digitalBin = 4;
  // With 4 published first, the 1 read at the end proves that the reset publishes too, not just
  // clears the working record.
  PublishLiveGeometry(TheLiveGeometry());
  EXPECT_EQ(PublishedLiveGeometry()->digitalBin, 4);
  ResetLiveGeometry();
  EXPECT_EQ(PublishedLiveGeometry()->digitalBin, 1);
}

}  // namespace
}  // namespace kestrix
