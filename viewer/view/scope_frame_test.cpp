/*
 * Runs real frames through layout, closing, ruler updates and the two small tables for units and
 * speeds. Each frame gets its own ViewServices, declared before it so that it outlives the frame.
 * Expected geometry is computed from RulerThickness and SliderHeight instead of fixed pixels,
 * because both depend on the screen's DPI.
 */
#include "view/scope_frame.h"

#include <QApplication>
#include <QToolBar>
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

TEST(ScopeFrame, ImageFramePlacesRulersAndViewAtTheRulerCorner) {
  ViewServices services;
  CScopeFrame frame(kImageKind, nullptr, &services);
  frame.show();
  frame.resize(400, 300);
  const int R = CScopeFrame::RulerThickness();
  // The view starts at the corner where the rulers meet and takes the rest, while the horizontal
  // ruler spans the full width, corner included.
  EXPECT_EQ(frame.View()->geometry(), QRect(R, R, 400 - R, 300 - R));
  EXPECT_EQ(frame.HorizontalRuler()->geometry(), QRect(0, 0, 400, R));
  EXPECT_EQ(frame.Slider(), nullptr);
  EXPECT_EQ(frame.PlaybackToolBar(), nullptr);
}

TEST(ScopeFrame, SerSliderShowsOnlyWithRoom) {
  ViewServices services;
  CScopeFrame frame(kSerKind, nullptr, &services);
  frame.show();
  frame.resize(400, 300);
  frame.ShowSlider(12);
  const int R = CScopeFrame::RulerThickness();
  const int H = CScopeFrame::SliderHeight();
  ASSERT_NE(frame.Slider(), nullptr);
  EXPECT_TRUE(frame.Slider()->isVisible());
  EXPECT_EQ(frame.Slider()->maximum(), 12);
  EXPECT_EQ(frame.View()->geometry(), QRect(R, R, 400 - R, 300 - R - H));
  // A window only as high as the slider has no room left for it. The slider must hide even though
  // ShowSlider has asked for it.
  frame.resize(400, H);
  EXPECT_FALSE(frame.Slider()->isVisible());
}

TEST(ScopeFrame, CloseAsksUnlessToldNotTo) {
  ViewServices services;
  int asked = 0;
  bool answer = false;
  auto* frame = new CScopeFrame(kImageKind, nullptr, &services);
  // The frame is used again after it has closed, so closing must not delete it.
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->savePrompt = [&] {
    ++asked;
    return answer;
  };
  frame->show();
  EXPECT_FALSE(frame->close());  // cancelled
  EXPECT_EQ(asked, 1);
  frame->busyLock = true;
  EXPECT_FALSE(frame->close());  // busy picture: refused before asking
  EXPECT_EQ(asked, 1);
  // busyLock is still set and the prompt would still answer false, so this close succeeds only by
  // passing over both. sendEvent returns after the message is handled, which allows the checks to
  // follow at once.
  QEvent closeNow{QEvent::Type(kCloseWithoutAskingMessage)};
  QApplication::sendEvent(frame, &closeNow);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(asked, 1);
  delete frame;
}

TEST(ScopeFrame, RulersFollowTheViewsZoomAndOrigin) {
  ViewServices services;
  CScopeFrame frame(kImageKind, nullptr, &services);
  frame.resize(300, 200);
  frame.View()->SetZoom(3, 2);
  EXPECT_EQ(frame.HorizontalRuler()->Zoom(), (ZoomRatio{3, 2}));
  EXPECT_EQ(frame.VerticalRuler()->Zoom(), (ZoomRatio{3, 2}));
  frame.SetRulerScale(1234.0);
  EXPECT_EQ(frame.VerticalRuler()->Resolution(), 1234.0);
}

TEST(ScopeFrame, TheRulersTakeThePicturesCalibrationInTheStandardEditionOnly) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    ViewServices services;
    services.edition = edition;
    CScopeFrame frame(kImageKind, nullptr, &services);
    frame.View()->SetPicture(fixtures::Rgb24Filled(20, 10, 1, 2, 3));
    frame.View()->SetResolution(2500.0);
    // The rulers are read only after this update, with picture and resolution already in place.
    frame.View()->UpdateImageLayout(2);
    const double expected = edition == Edition::kStandard ? 2500.0 : 0.0;
    EXPECT_EQ(frame.HorizontalRuler()->Resolution(), expected);
    EXPECT_EQ(frame.VerticalRuler()->Resolution(), expected);
  }
}

TEST(ScopeFrame, UnitPaneAndPlaybackSpeedTables) {
  struct Unit {
    bool live, scaled;
    int exponent;
    const char* text;
  };
  // The rows sit on both sides of the thresholds: exponent 3 adds a multiplier for an image frame
  // but not for a live one, and an unscaled pane ignores the exponent altogether.
  const Unit units[] = {
      {false, false, 3, "px"},      {false, true, 2, "mm"},         {false, true, 3, "mm x1000"},
      {false, true, -3, "mm 1/1000"}, {true, true, 3, "mm"},         {true, true, -4, "mm 1/10000"},
      {true, false, 5, "px"},
  };
  for (const Unit& u : units) {
    EXPECT_EQ(UnitPaneText(u.live, u.scaled, "mm", "px", u.exponent), QString::fromUtf8(u.text)) << u.text;
  }
  struct Speed {
    int command, speed;
    bool enabled;
  };
  // Each end of the range blocks only the command that would leave it; normal speed can be chosen
  // from either end.
  const Speed speeds[] = {{31591, -4, false}, {31591, -3, true}, {31592, 4, false}, {31592, 3, true},
                          {31593, -4, true},  {31593, 4, true}};
  for (const Speed& s : speeds) {
    EXPECT_EQ(PlaybackSpeedCommandEnabled(s.command, s.speed), s.enabled) << s.command << " at " << s.speed;
  }
}

}  // namespace
}  // namespace kestrix
