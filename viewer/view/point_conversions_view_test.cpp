/*
 * Scrolls a real image view to a picture point, then checks the scroll position, the origin sent
 * with RulerOffsetChanged and the conversions back to picture points.
 */
#include <QScrollBar>
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "view/point_conversions.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

TEST(PointConversionsOnAView, ScrollingToAPointCentresItAndAnnouncesTheOrigin) {
  ViewServices services{.imageInterp = 0};
  CScopeView view(nullptr, kImageKind, &services);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(200, 150);
  view.SetPicture(fixtures::Rgb24Filled(1000, 400, 1, 2, 3));
  ASSERT_EQ(view.viewport()->size(), QSize(200, 150));

  int announced = 0;
  ViewPoint origin;
  QObject::connect(&view, &CScopeView::RulerOffsetChanged, [&](int x, int y) {
    ++announced;
    origin = {x, y};
  });
  // The middle of the 200 x 150 viewport is (100, 75), so the scroll position becomes 600 - 100 =
  // 500 and 300 - 75 = 225.
  ScrollToImagePoint(view, {600, 300});
  EXPECT_EQ(view.ScrollPosition(), (ViewPoint{500, 225}));
  EXPECT_GE(announced, 1);
  // The origin is where picture pixel (0, 0) lies in the viewport, hence the negated scroll
  // position.
  EXPECT_EQ(origin, (ViewPoint{-500, -225}));

  ViewPoint centre;
  EXPECT_TRUE(GetCentreImagePoint(view, centre));
  EXPECT_EQ(centre, (ViewPoint{600, 300}));
  ViewPoint corner{0, 0};
  EXPECT_TRUE(ClientToImagePoint(view, corner));
  EXPECT_EQ(corner, (ViewPoint{500, 225}));

  // A point already in the middle of an unscrolled axis pair: nothing moves.
  view.horizontalScrollBar()->setValue(0);
  view.verticalScrollBar()->setValue(0);
  // Zeroed after the bars are set, so that only the call below can raise it.
  announced = 0;
  ScrollToImagePoint(view, {100, 75});
  EXPECT_EQ(view.ScrollPosition(), (ViewPoint{0, 0}));
  EXPECT_EQ(announced, 0);
}

}  // namespace
}  // namespace kestrix
