// The focus-and-zoom group on the engine's simulated HIS device with the
// focus-and-zoom feature and on a simulated Varnix camera (its record as the test
// sets the flags and the mode lock), reset and events through the pane's routing.
#include "camera_afdm_dialog.h"

#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "camera_focus_fixture.h"
#include "focus_buttons.h"

namespace kestrix::camera {
namespace afdm_tests {

using testing::IsChecked;
using testing::IsEnabled;
using testing::TextOf;
namespace g = afdm_group;

constexpr const char* kVaf = "sim0-vaf";
constexpr const char* kHisAfdm = "simulated:his:200:64x48";
constexpr int kAllControls[] = {g::kZoomSlider, g::kFocusSlider, g::kZoomPlus, g::kZoomMinus, g::kFocusPlus,
                                g::kFocusMinus, g::kOnce,        g::kReset,    g::kAuto,      g::kManual,
                                g::kFocusButton, g::kZoomButton};

class AfdmGroup : public testing::FocusPaneTest {
 protected:
  AfdmGroup() : FocusPaneTest(RegisterAfdmDialog) {}
  CCameraAfdmDlg* His() {
    return AttachHis<CCameraAfdmDlg>(kHisAfdm, kFamilyHisExtended | kFamilyFocusAfdm, "CCameraAfdmDlg");
  }
  // The camera's record says focus and zoom, no lens controller; `modeLock` locks
  // its focus mode.
  CCameraAfdmDlg* Varnix(bool modeLock = false) {
    return AttachVarnix<CCameraAfdmDlg>(kVaf, "CCameraAfdmDlg", [modeLock](VarnixDeviceInfo& d) {
      d.flags &= ~kVarnixInfoLensAf;
      d.params[26].fixed = modeLock;
    });
  }
  // The zoom and focus controls only: both sliders, their steps and value buttons.
  static bool MotorsEnabled(const CCameraAfdmDlg& dlg) {
    for (int id : {g::kZoomSlider, g::kFocusSlider, g::kZoomPlus, g::kFocusMinus, g::kFocusButton, g::kZoomButton})
      if (!IsEnabled(dlg, id)) return false;
    return true;
  }
  static bool NoneEnabled(const CCameraAfdmDlg& dlg) {
    for (int id : kAllControls)
      if (IsEnabled(dlg, id)) return false;
    return true;
  }
};

TEST_F(AfdmGroup, TheZoomShowsInvertedAndAsAFactor) {
  CCameraAfdmDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  struct Case {
    int32_t zoom;
    int slider;
    const char* text;
  };
  for (const Case& c : {Case{25, 35, "2.5X"}, Case{10, 50, "1.0X"}, Case{50, 10, "5.0X"}}) {
    Engine().PutHis(52, c.zoom);
    dlg->UpdateFromCamera();
    EXPECT_EQ(dlg->ZoomSlider()->value(), c.slider) << c.zoom;
    EXPECT_EQ(TextOf(*dlg, g::kZoomButton), c.text);
  }
  EXPECT_EQ(ZoomFactorText(123), "12.3X");
  // The focus the same way: the slider holds the highest position minus the position.
  Engine().PutHis(33, 300);
  dlg->UpdateFromCamera();
  EXPECT_EQ(dlg->FocusSlider()->value(), 700);
  EXPECT_EQ(TextOf(*dlg, g::kFocusButton), "300");
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));
  EXPECT_TRUE(MotorsEnabled(*dlg));
}

TEST_F(AfdmGroup, MovingTheZoomInManualShowsAutoAndSendsNoMode) {
  CCameraAfdmDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(52, 25);
  dlg->UpdateFromCamera();
  ASSERT_TRUE(IsChecked(*dlg, g::kManual));
  dlg->Step(g::kZoomPlus)->click();
  EXPECT_EQ(Engine().GetHis(52), 26);
  EXPECT_EQ(TextOf(*dlg, g::kZoomButton), "2.6X");
  EXPECT_TRUE(IsChecked(*dlg, g::kAuto));
  EXPECT_EQ(Engine().GetHis(34), 0);  // the camera focuses by itself: no mode is sent
  EXPECT_FALSE(IsEnabled(*dlg, g::kFocusSlider));
  EXPECT_FALSE(IsEnabled(*dlg, g::kOnce));
  EXPECT_TRUE(dlg->Moving());
  EXPECT_EQ(live_.marks, 1);
  // The zoom stops at its ends.
  Engine().PutHis(52, 50);
  dlg->UpdateFromCamera();
  dlg->Step(g::kZoomPlus)->click();
  EXPECT_EQ(Engine().GetHis(52), 50);
  dlg->Step(g::kZoomMinus)->click();
  EXPECT_EQ(Engine().GetHis(52), 49);
}

TEST_F(AfdmGroup, EnteringTheCurrentZoomSendsNothing) {
  CCameraAfdmDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(52, 25);
  dlg->UpdateFromCamera();
  AnswerWith(QStringLiteral("2.5"));
  dlg->EnterZoom();
  EXPECT_EQ(dialogsRun_, 1);
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));  // nothing sent, so the view did not follow
  EXPECT_EQ(live_.marks, 0);
  AnswerWith(QStringLiteral("4.2"));
  dlg->EnterZoom();
  EXPECT_EQ(Engine().GetHis(52), 42);
  EXPECT_EQ(dlg->ZoomSlider()->value(), 18);
  EXPECT_TRUE(IsChecked(*dlg, g::kAuto));
  // The focus entry the same: the same position sends nothing, another one goes.
  dlg->OnManual();
  Engine().PutHis(33, 400);
  dlg->UpdateFromCamera();
  AnswerWith(QStringLiteral("400"));
  dlg->EnterFocus();
  EXPECT_EQ(Engine().GetHis(33), 400);
  AnswerWith(QStringLiteral("650"));
  dlg->EnterFocus();
  EXPECT_EQ(Engine().GetHis(33), 650);
  EXPECT_EQ(dlg->FocusSlider()->value(), 350);
  EXPECT_EQ(TextOf(*dlg, g::kFocusButton), "650");
}

TEST_F(AfdmGroup, AfterResetEveryControlWaitsForTheFocusAtItsDefault) {
  CCameraAfdmDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(33, 200);
  Engine().PutHis(52, 30);
  dlg->UpdateFromCamera();
  dlg->OnReset();
  EXPECT_EQ(Engine().GetHis(34), 3);
  EXPECT_EQ(Engine().GetHis(52), 30);  // the zoom is the camera's to drive home
  EXPECT_EQ(TextOf(*dlg, g::kZoomButton), "1.0X");
  EXPECT_TRUE(NoneEnabled(*dlg));
  EXPECT_TRUE(dlg->PollTimer()->isActive());
  Engine().PutHis(33, 350);  // on its way
  dlg->OnPollTimer();
  EXPECT_TRUE(NoneEnabled(*dlg));
  EXPECT_EQ(dlg->FocusSlider()->value(), 650);
  Engine().PutHis(33, 500);  // the default position
  dlg->OnPollTimer();
  EXPECT_TRUE(MotorsEnabled(*dlg));
  EXPECT_TRUE(IsEnabled(*dlg, g::kManual) && IsEnabled(*dlg, g::kReset) && IsEnabled(*dlg, g::kAuto));
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));
  EXPECT_FALSE(dlg->Moving());
  EXPECT_FALSE(dlg->MovingToTarget());
}

TEST_F(AfdmGroup, AVarnixResetEndsWithTheFocusEventAtTheDefault) {
  CCameraAfdmDlg* dlg = Varnix();
  ASSERT_NE(dlg, nullptr);
  PutPara(25, 100);
  PutPara(26, 0);
  dlg->UpdateFromCamera();
  EXPECT_EQ(TextOf(*dlg, g::kFocusButton), "100");
  dlg->OnReset();
  EXPECT_EQ(Para(26), 3);
  EXPECT_TRUE(NoneEnabled(*dlg));
  pane_->OnCameraParamEvent(25, 300);
  EXPECT_TRUE(NoneEnabled(*dlg));
  EXPECT_EQ(dlg->FocusSlider()->value(), 700);
  EXPECT_EQ(TextOf(*dlg, g::kFocusButton), "300");
  pane_->OnCameraParamEvent(25, 500);  // the record's default
  EXPECT_TRUE(MotorsEnabled(*dlg));
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));
  EXPECT_FALSE(dlg->MovingToTarget());
  pane_->OnCameraParamEvent(41, 40);
  EXPECT_EQ(dlg->ZoomSlider()->value(), 70);
  EXPECT_EQ(TextOf(*dlg, g::kZoomButton), "4.0X");
}

TEST_F(AfdmGroup, AVarnixModeLockRefusesManualAndResetButNotAutoAndOnce) {
  CCameraAfdmDlg* dlg = Varnix(true);
  ASSERT_NE(dlg, nullptr);
  PutPara(26, 1);
  dlg->UpdateFromCamera();
  dlg->OnManual();
  EXPECT_EQ(Para(26), 1);
  dlg->OnReset();
  EXPECT_EQ(Para(26), 1);
  EXPECT_TRUE(IsEnabled(*dlg, g::kReset));
  dlg->OnOnce();
  EXPECT_EQ(Para(26), 2);
  EXPECT_EQ(live_.marks, 1);
  PutPara(26, 0);
  dlg->OnAuto();
  EXPECT_EQ(Para(26), 1);
  EXPECT_EQ(live_.marks, 2);
}

TEST_F(AfdmGroup, WithoutFocusAndZoomEveryControlIsDisabled) {
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, kHisAfdm, 2, kFamilyHis | kFamilyHisExtended));
  CCameraAfdmDlg* dlg = MakeGroup<CCameraAfdmDlg>(g::kTemplate);
  EXPECT_TRUE(NoneEnabled(*dlg));
  dlg->OnAuto();
  dlg->OnZoomStep(+1);
  dlg->OnReset();
  EXPECT_EQ(Engine().GetHis(34), 0);
  EXPECT_EQ(Engine().GetHis(52), 10);
}

}  // namespace afdm_tests
}  // namespace kestrix::camera
