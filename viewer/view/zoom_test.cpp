#include "view/zoom.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(Zoom, ClampedToOneTwentiethAndSixteen) {
  EXPECT_EQ(ClampZoom({1, 40}), (ZoomRatio{1, 20}));
  EXPECT_EQ(ClampZoom({20, 1}), (ZoomRatio{16, 1}));
  EXPECT_EQ(ClampZoom({5, 100}), (ZoomRatio{5, 100}));  // 1/20 itself, by cross products
  EXPECT_EQ(ClampZoom({1601, 100}), (ZoomRatio{16, 1}));
  EXPECT_EQ(ClampZoom({1, 3}), (ZoomRatio{1, 3}));
}

TEST(Zoom, ZoomingInKeepsThePicturePointUnderTheCentre) {
  // 2000 px wide at 1/1 in a 400 px client scrolled to 600: centre point 800.
  const int point = CentrePicturePoint(2000, 400, 600, {1, 1});
  EXPECT_EQ(point, 800);
  const int scroll = ScrollForCentre(point, 2000, 400, {2, 1});
  EXPECT_EQ(scroll, 1400);
  // Back at the new zoom the same point lies under the centre.
  EXPECT_EQ(CentrePicturePoint(2000, 400, scroll, {2, 1}), point);
}

TEST(Zoom, SmallPictureStaysCentredAtScrollZero) {
  EXPECT_EQ(CentrePicturePoint(100, 400, 0, {1, 1}), 50);
  EXPECT_EQ(ScrollForCentre(50, 100, 400, {3, 1}), 0);
  // A point near the top-left never scrolls below 0.
  EXPECT_EQ(ScrollForCentre(10, 2000, 400, {2, 1}), 0);
}

TEST(Zoom, FitPercentages) {
  const FitInput tall{.pictureWidth = 500, .pictureHeight = 2000, .availableWidth = 1000, .availableHeight = 800,
                      .verticalBarWidth = 17, .horizontalBarHeight = 17};
  // 200 % would make it taller than the window: room for the vertical bar.
  EXPECT_EQ(FitZoomPercent(tall, kFitWidth), 196);  // (1000 - 17) / 500
  EXPECT_EQ(FitZoomPercent(tall, kFitHeight), 40);
  EXPECT_EQ(FitZoomPercent(tall, kFitWindow), 40);

  const FitInput wide{.pictureWidth = 3000, .pictureHeight = 300, .availableWidth = 1000, .availableHeight = 600,
                      .verticalBarWidth = 17, .horizontalBarHeight = 17};
  EXPECT_EQ(FitZoomPercent(wide, kFitWidth), 33);
  EXPECT_EQ(FitZoomPercent(wide, kFitHeight), 194);  // (600 - 17) / 300
  EXPECT_EQ(FitZoomPercent(FitInput{}, kFitWindow), -1);
}

}  // namespace
}  // namespace kestrix
