// Zoom steps along the table of ratios, and on a real view with its centre kept.
#include "view/view_file_commands.h"

#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "view/point_conversions.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

TEST(ZoomSteps, NextRatiosInAndOut) {
  struct Case {
    ZoomRatio from;
    std::optional<ZoomRatio> in, out;
  };
  const Case cases[] = {
      {{1, 1}, ZoomRatio{3, 2}, ZoomRatio{9, 10}},
      {{16, 1}, std::nullopt, ZoomRatio{15, 1}},
      {{17, 20}, ZoomRatio{9, 10}, ZoomRatio{4, 5}},
      {{1, 20}, ZoomRatio{1, 10}, std::nullopt},
      {{8, 1}, ZoomRatio{10, 1}, ZoomRatio{7, 1}},  // no 9/1 in the table
      {{2, 4}, ZoomRatio{6, 10}, ZoomRatio{4, 10}},  // 2/4 is the table's 1/2
      {{0, 1}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.numerator << "/" << c.from.denominator);
    EXPECT_EQ(NextZoomStep(c.from, 1), c.in);
    EXPECT_EQ(NextZoomStep(c.from, -1), c.out);
  }
  EXPECT_EQ(ZoomStepTable().size(), 30u);
}

TEST(ZoomSteps, AViewStepsAndKeepsItsCentre) {
  ViewServices services{.imageInterp = 0};
  CScopeView view(nullptr, kImageKind, &services);
  view.resize(200, 150);
  EXPECT_EQ(ZoomStepEnabled(view, kCmdZoomStepIn), false) << "no picture";
  view.SetPicture(fixtures::Rgb24Filled(400, 300, 1, 2, 3));
  view.SetZoom(1, 1);
  ViewPoint before;
  ASSERT_TRUE(GetCentreImagePoint(view, before));
  ASSERT_EQ(ZoomStepEnabled(view, kCmdZoomStepIn), true);
  ASSERT_TRUE(RunZoomStep(view, kCmdZoomStepIn));
  EXPECT_EQ(view.Zoom(), (ZoomRatio{3, 2}));
  ViewPoint after;
  ASSERT_TRUE(GetCentreImagePoint(view, after));
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y, before.y, 1);
  ASSERT_TRUE(RunZoomStep(view, kCmdZoomStepOut));
  ASSERT_TRUE(RunZoomStep(view, kCmdZoomStepOut));
  EXPECT_EQ(view.Zoom(), (ZoomRatio{9, 10}));
  EXPECT_FALSE(RunZoomStep(view, 30000));
}

}  // namespace
}  // namespace kestrix
