// The grey read-out command: the pictures it reads, live views that need their
// engine, and the second click that turns it off.
#include "view/grey_calibration.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/dib_fixtures.h"
#include "view/live_area_send.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

// For each case the query, the command and the resulting flag must agree, so a refusal is also
// shown to leave the read-out off.
TEST(GreyCalibration, PicturesOfTheBitCountsItReads) {
  struct Case {
    unsigned kind;
    int bits;
    bool allowed;
  };
  const Case cases[] = {
      {kImageKind, 8, true},   {kImageKind, 24, true},  {kImageKind, 32, true},  {kImageKind, 48, true},
      {kImageKind, 16, false}, {kImageKind, 1, false},  {kImageKind, 4, false},  {kSerKind, 24, true},
      {kStitchKind, 8, true},  {kEdfKind, 48, true},
  };
  for (const Case& c : cases) {
    ViewServices services{.imageInterp = 0};
    // Each case gets a fresh view: a read-out left on by the case before would count as enabled
    // for any picture, and the next click would turn it off.
    CScopeView view(nullptr, c.kind, &services);
    view.SetPicture(fixtures::Blank(8, 4, c.bits));
    ASSERT_TRUE(view.Picture()) << c.bits;
    EXPECT_EQ(GreyCalibrationEnabled(view), c.allowed) << c.kind << " " << c.bits;
    EXPECT_EQ(OnGreyCalibration(view), c.allowed) << c.kind << " " << c.bits;
    EXPECT_EQ(GreyCalibrationShown(view), c.allowed) << c.kind << " " << c.bits;
  }
  // The remaining deep forms are checked through the predicate alone, without building pictures.
  for (int bits : {30, 33, 36, 42}) EXPECT_TRUE(GreyReadoutBitCount(bits)) << bits;
}

TEST(GreyCalibration, ASecondClickTurnsItOffWhateverThePicture) {
  ViewServices services{.imageInterp = 0};
  CScopeView view(nullptr, kImageKind, &services);
  EXPECT_FALSE(GreyCalibrationEnabled(view)) << "no picture";
  EXPECT_FALSE(OnGreyCalibration(view));
  view.SetPicture(fixtures::Rgb24Filled(8, 4, 1, 2, 3));
  ASSERT_TRUE(OnGreyCalibration(view));
  // The picture changes to one the read-out cannot read: the command still turns it off.
  view.SetPicture(fixtures::Blank(8, 4, 16));
  // A 16-bit picture is not readable, so the command is enabled here only because the read-out is
  // on. Once it is off, the same picture leaves the command disabled.
  EXPECT_TRUE(GreyCalibrationEnabled(view));
  EXPECT_TRUE(OnGreyCalibration(view));
  EXPECT_FALSE(GreyCalibrationShown(view));
  EXPECT_FALSE(GreyCalibrationEnabled(view));
}

TEST(GreyCalibration, LiveViewsNeedTheirEngine) {
  ViewServices services{.imageInterp = 0};
  CScopeView live(nullptr, kVideoKind, &services);
  EXPECT_FALSE(GreyCalibrationEnabled(live));
  EXPECT_FALSE(OnGreyCalibration(live)) << "no engine hook";
  // The hook now exists but yields no engine, which must be refused just like the missing hook
  // above.
  services.live.engine = [](const CScopeView*) -> HVgrab { return nullptr; };
  EXPECT_FALSE(OnGreyCalibration(live)) << "no source open";
  EXPECT_FALSE(GreyCalibrationShown(live));
}

}  // namespace
}  // namespace kestrix
