// The lens group on a simulated Varnix camera with a lens and on the engine's
// simulated HIS device with the lens feature: the first poll, the aperture list and
// its validity, the lens switch, the modes, the held values and the profile.
#include "camera_lens_dialog.h"

#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "camera_focus_fixture.h"
#include "focus_buttons.h"

namespace kestrix::camera {
namespace lens_tests {

using testing::IsChecked;
using testing::IsEnabled;
using testing::TextOf;
namespace g = lens_group;

constexpr const char* kVaf = "sim0-vaf";
constexpr const char* kHisLens = "simulated:his:200:64x48";
constexpr int kModeControls[] = {g::kCalibrate, g::kManual, g::kAuto, g::kOnce, g::kFixedDistance, g::kNear, g::kFar};
// The controls are checked in two sets because they open on different conditions: in the auto and
// once modes Calibrate stays usable while this set is closed, and a lens switched to manual focus
// closes both sets.
constexpr int kManualControls[] = {g::kFocusSlider, g::kApertureSlider, g::kFocusPlus,
                                   g::kFocusMinus,  g::kAperturePlus,   g::kApertureMinus};

// The tests play the lens by writing numbered values into the simulated device and calling
// OnPollTimer themselves, so nothing waits for the 500 ms timer. As the checks show, on the engine
// device 54 holds the lens mode, 56 the packed aperture range, 57 the aperture index, 58 the focus
// position, 61 the lens switch, and 63 and 64 the near and far limits.
class LensGroup : public testing::FocusPaneTest {
 protected:
  LensGroup() : FocusPaneTest(RegisterLensDialog) {}
  void Prepare() override {
    // Id 3 is the one id that has a name here; others answer null. The step of 5 below is what the
    // focus buttons add or take away, so the expected positions in the later tests depend on it.
    setup_.lensName = [](uint16_t id) -> const char* { return id == 3 ? "EF 50mm f/1.8" : nullptr; };
    setup_.afStep = 5;
  }
  CCameraEflDlg* His() {
    // kFamilyFocusEfl is what makes the lens reachable on this device: the last test attaches the
    // same simulated device without that flag and finds the group closed.
    return AttachHis<CCameraEflDlg>(kHisLens, kFamilyHisExtended | kFamilyFocusEfl, "CCameraEflDlg");
  }
  CCameraEflDlg* Varnix() { return AttachVarnix<CCameraEflDlg>(kVaf, "CCameraEflDlg"); }
  // True when each listed control has the state `on`. With `on` false it therefore means that all
  // are disabled, which is stronger than "not all are enabled"; an empty list answers true.
  static bool AllEnabled(const CCameraEflDlg& dlg, std::span<const int> ids, bool on) {
    for (int id : ids)
      if (IsEnabled(dlg, id) != on) return false;
    return true;
  }
};

TEST_F(LensGroup, TheFirstPollFillsTheLensViewForEachRunningMode) {
  struct Case {
    int32_t mode;
    bool manual, automatic;
    bool manualControls;
  };
  // Mode 1 is manual, 2 once and 3 auto. Once has no radio of its own, so neither is checked and
  // its button's caption, "Stop", is the sign that it runs. The sliders and step buttons are open
  // in mode 1 alone.
  for (const Case& c : {Case{1, true, false, true}, Case{2, false, false, false}, Case{3, false, true, false}}) {
    SCOPED_TRACE(c.mode);
    CCameraEflDlg* dlg = His();
    ASSERT_NE(dlg, nullptr);
    Engine().PutHis(54, c.mode);
    Engine().PutHis(58, 640);
    dlg->OnPollTimer();
    ASSERT_TRUE(dlg->Initialised());
    EXPECT_EQ(TextOf(*dlg, g::kName), "EF 50mm f/1.8");
    EXPECT_EQ(TextOf(*dlg, g::kFocal), "16mm");
    EXPECT_EQ(TextOf(*dlg, g::kSwitch), "AF");
    EXPECT_EQ(TextOf(*dlg, g::kLowestFocus), "0");
    EXPECT_EQ(TextOf(*dlg, g::kHighestFocus), "1000");
    EXPECT_EQ(TextOf(*dlg, g::kFocusText), "640");
    EXPECT_EQ(dlg->FocusSlider()->value(), 640);
    EXPECT_EQ(dlg->ApertureSlider()->maximum(), 5);  // indexes 4 .. 9 of the list
    EXPECT_EQ(TextOf(*dlg, g::kFirstFNumber), "2");
    EXPECT_EQ(TextOf(*dlg, g::kLastFNumber), "3.5");
    // The slider counts from the lowest usable index, so the current 2.5, index 6 of the f-number
    // list, is position 6 - 4 = 2 on a slider that runs from 0 to 5.
    EXPECT_EQ(TextOf(*dlg, g::kFNumber), "2.5");
    EXPECT_EQ(IsChecked(*dlg, g::kManual), c.manual);
    EXPECT_EQ(IsChecked(*dlg, g::kAuto), c.automatic);
    EXPECT_TRUE(IsEnabled(*dlg, g::kCalibrate));
    EXPECT_TRUE(AllEnabled(*dlg, kManualControls, c.manualControls));
    EXPECT_EQ(TextOf(*dlg, g::kOnce), c.mode == 2 ? "Stop" : "Once");
  }
}

TEST_F(LensGroup, WhileTheLensCalibratesThePollChangesNothing) {
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  // Mode 0 is calibration. The poll leaves before it fills anything, so the group must also stay
  // uninitialised and not merely show empty texts.
  Engine().PutHis(54, 0);
  dlg->OnPollTimer();
  EXPECT_FALSE(dlg->Initialised());
  EXPECT_EQ(TextOf(*dlg, g::kName), "");
  EXPECT_EQ(TextOf(*dlg, g::kFirstFNumber), "");
}

TEST_F(LensGroup, AVarnixApertureShowsItsPackedRange) {
  CCameraEflDlg* dlg = Varnix();
  ASSERT_NE(dlg, nullptr);
  PutPara(42, 1);
  // The Varnix value packs the end of the range in the low byte, the lowest index in the next and
  // the current index in the third. The end itself is not usable: 10, 4 and 6 give the indexes 4
  // to 9, hence a slider maximum of 10 - 4 - 1 = 5 and a position of 6 - 4 = 2.
  PutPara(44, 10 | 4 << 8 | 6 << 16);
  dlg->OnPollTimer();
  ASSERT_TRUE(dlg->Initialised());
  EXPECT_EQ(dlg->ApertureSlider()->minimum(), 0);
  EXPECT_EQ(dlg->ApertureSlider()->maximum(), 5);
  EXPECT_EQ(dlg->ApertureSlider()->value(), 2);
  EXPECT_EQ(TextOf(*dlg, g::kFirstFNumber), "2");
  EXPECT_EQ(TextOf(*dlg, g::kFNumber), "2.5");
  EXPECT_EQ(TextOf(*dlg, g::kLastFNumber), "3.5");
  EXPECT_EQ(TextOf(*dlg, g::kName), "EF 50mm f/1.8");
  // A step goes to the camera as the absolute index.
  dlg->Step(g::kAperturePlus)->click();
  EXPECT_EQ(Para(44) >> 16 & 0xFF, 7);
  EXPECT_EQ(TextOf(*dlg, g::kFNumber), "2.8");
  // Moving the slider from code sends nothing to the camera, so the parameter still holds 7 from
  // the step before. Position 5 is index 9, the last usable one, and a further step has to be
  // refused rather than sent.
  dlg->ApertureSlider()->setValue(5);
  dlg->Step(g::kAperturePlus)->click();  // index 10 cannot be chosen
  EXPECT_EQ(Para(44) >> 16 & 0xFF, 7);
}

// A range is accepted when its lowest index lies below its end and the end fits the f-number list.
// One that breaks this must stop the whole update, since its indexes would otherwise be used to
// look up f-numbers past the list.
TEST_F(LensGroup, AnApertureRangeOutsideTheListChangesNothingForEveryKind) {
  struct Case {
    const char* name;
    bool varnix;
    int32_t aperture;
  };
  // The two kinds pack the bytes in opposite order: Varnix has the end in the low byte, the engine
  // the lowest index. So 4 | 10 << 8 is reversed on a Varnix camera but is the valid range 4 to 9
  // on the engine device. Equal bounds, 6 and 6, leave no index to choose.
  const Case cases[] = {
      {"Varnix, lowest above highest", true, 4 | 10 << 8 | 6 << 16},
      {"Varnix, lowest equals highest", true, 6 | 6 << 8 | 6 << 16},
      {"Varnix, highest 30", true, 30 | 4 << 8 | 6 << 16},
      {"engine, lowest above highest", false, 10 | 4 << 8},
      {"engine, highest 30", false, 4 | 30 << 8},
      {"engine, both past", false, 200 | 255 << 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case attaches a camera again, because the checks below need a view that no earlier case
    // has filled.
    CCameraEflDlg* dlg = c.varnix ? Varnix() : His();
    ASSERT_NE(dlg, nullptr);
    if (c.varnix) {
      PutPara(42, 1);
      PutPara(44, c.aperture);
    } else {
      Engine().PutHis(54, 1);
      Engine().PutHis(56, c.aperture);
    }
    dlg->OnPollTimer();
    EXPECT_FALSE(dlg->Initialised());
    EXPECT_EQ(TextOf(*dlg, g::kName), "");
    EXPECT_EQ(TextOf(*dlg, g::kFirstFNumber), "");
    EXPECT_EQ(TextOf(*dlg, g::kLastFNumber), "");
  }
  // A valid lens first, then one whose range breaks: the view stays as it was.
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(54, 1);
  dlg->OnPollTimer();
  ASSERT_TRUE(dlg->Initialised());
  Engine().PutHis(56, 4 | 40 << 8);
  // The focal length changes together with the broken range. That "16mm" stays on screen shows
  // that the poll drops the whole reading, not just its aperture part.
  Engine().PutHis(55, 85);
  dlg->OnPollTimer();
  EXPECT_EQ(TextOf(*dlg, g::kFocal), "16mm");
  EXPECT_EQ(TextOf(*dlg, g::kLastFNumber), "3.5");
}

TEST_F(LensGroup, AManualFocusLensDisablesTheModeAndManualControls) {
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(54, 1);
  // The switch on the lens outranks the mode: mode 1 alone would open the sliders and step
  // buttons, yet with the switch at manual focus both sets stay closed.
  Engine().PutHis(61, 1);
  dlg->OnPollTimer();
  ASSERT_TRUE(dlg->Initialised());
  EXPECT_EQ(TextOf(*dlg, g::kSwitch), "MF");
  EXPECT_TRUE(AllEnabled(*dlg, kModeControls, false));
  EXPECT_TRUE(AllEnabled(*dlg, kManualControls, false));
  dlg->OnPollTimer();  // nothing changed: it stays so
  EXPECT_TRUE(AllEnabled(*dlg, kModeControls, false));
  // Turning the switch back must reopen both sets although the mode has stayed 1 throughout, so
  // the poll has to react to a change of the switch as well as of the mode.
  Engine().PutHis(61, 0);  // the switch set to auto focus
  dlg->OnPollTimer();
  EXPECT_EQ(TextOf(*dlg, g::kSwitch), "AF");
  EXPECT_TRUE(AllEnabled(*dlg, kModeControls, true));
  EXPECT_TRUE(AllEnabled(*dlg, kManualControls, true));
}

// The Once button has two meanings. From manual mode it sends the working distance and mode 2;
// while mode 2 runs, the same call sends mode 1, restoring the manual radio, the "Once" caption
// and the manual controls.
TEST_F(LensGroup, OnceWhileARunGoesStopsItInManualMode) {
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(54, 1);
  dlg->OnPollTimer();
  profile_.WriteProfileString("CameraAf", "Near", "");  // the edits are what is sent
  Control<QLineEdit>(*dlg, g::kNear)->setText(QStringLiteral("120"));
  // A negative limit has to reach the device with its sign.
  Control<QLineEdit>(*dlg, g::kFar)->setText(QStringLiteral("-5"));
  dlg->OnOnce();
  EXPECT_EQ(Engine().GetHis(54), 2);
  EXPECT_EQ(Engine().GetHis(63), 120);
  EXPECT_EQ(Engine().GetHis(64), -5);
  EXPECT_EQ(Engine().GetHis(62), 0);
  EXPECT_EQ(TextOf(*dlg, g::kOnce), "Stop");
  EXPECT_FALSE(IsChecked(*dlg, g::kManual) || IsChecked(*dlg, g::kAuto));
  dlg->OnOnce();
  EXPECT_EQ(Engine().GetHis(54), 1);
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));
  EXPECT_EQ(TextOf(*dlg, g::kOnce), "Once");
  EXPECT_TRUE(AllEnabled(*dlg, kManualControls, true));
  // Manual sends no working distance.
  Engine().PutHis(63, 7);
  dlg->OnManual();
  EXPECT_EQ(Engine().GetHis(63), 7);
}

// The sent position is not limited to the slider's range: 998 + 5 = 1003 goes out although the
// highest is 1000. The display refuses it and stays at 998, and the next step counts from there,
// so minus sends 998 - 5 = 993 and not 998 again.
TEST_F(LensGroup, FocusPlusNearTheTopSendsPastTheEndWhileTheSliderStays) {
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(54, 1);
  Engine().PutHis(58, 998);
  dlg->OnPollTimer();
  ASSERT_EQ(dlg->FocusSlider()->value(), 998);
  dlg->Step(g::kFocusPlus)->click();
  EXPECT_EQ(Engine().GetHis(58), 1003);
  EXPECT_EQ(dlg->FocusSlider()->value(), 998);
  EXPECT_EQ(TextOf(*dlg, g::kFocusText), "998");
  dlg->Step(g::kFocusMinus)->click();
  EXPECT_EQ(Engine().GetHis(58), 993);
  EXPECT_EQ(dlg->FocusSlider()->value(), 993);
}

TEST_F(LensGroup, AHeldValueShowsTheLensValueAgainWhenItsTimerRuns) {
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(54, 1);
  Engine().PutHis(58, 500);
  dlg->OnPollTimer();
  EXPECT_EQ(dlg->FocusHoldTimer()->interval(), 2000);
  EXPECT_EQ(dlg->ApertureHoldTimer()->interval(), 500);
  dlg->Step(g::kFocusPlus)->click();
  EXPECT_TRUE(dlg->FocusHoldTimer()->isActive());
  Engine().PutHis(58, 480);  // the lens reports another position than the user's
  dlg->OnPollTimer();
  EXPECT_EQ(TextOf(*dlg, g::kFocusText), "505");  // held in manual mode
  // The hold's handler is called directly in place of waiting 2000 ms. It ends the hold, stops the
  // timer and takes over the lens's position, which the poll had left aside.
  dlg->OnFocusHold();
  EXPECT_EQ(TextOf(*dlg, g::kFocusText), "480");
  EXPECT_EQ(dlg->FocusSlider()->value(), 480);
  EXPECT_FALSE(dlg->FocusHoldTimer()->isActive());
  dlg->Step(g::kApertureMinus)->click();
  EXPECT_EQ(Engine().GetHis(57), 5);
  // The aperture is held in the same way: the step went from index 6 to 5, shown as 2.2, and the
  // lens's 8 appears as 3.2 once the hold ends, at slider position 8 - 4 = 4.
  Engine().PutHis(57, 8);
  dlg->OnPollTimer();
  EXPECT_EQ(TextOf(*dlg, g::kFNumber), "2.2");
  dlg->OnApertureHold();
  EXPECT_EQ(TextOf(*dlg, g::kFNumber), "3.2");
  EXPECT_EQ(dlg->ApertureSlider()->value(), 4);
}

TEST_F(LensGroup, TheLensFocusButtonsRepeatAtTheirDelayWithoutSpeedingUp) {
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(54, 1);
  Engine().PutHis(58, 100);
  dlg->OnPollTimer();
  host_ = nullptr;  // the pane's own window shows the group
  CRepeatButton* plus = dlg->Step(g::kFocusPlus);
  EXPECT_EQ(plus->RepeatDelay(), 250);
  EXPECT_EQ(dlg->Step(g::kAperturePlus)->RepeatDelay(), 1000);
  pane_->show();
  dlg->show();
  plus->setDown(true);
  // setDown does not emit pressed in Qt, so the signal is emitted by hand to start the repeat.
  emit plus->pressed();
  // The clock moves one millisecond per turn so that each repeat falls due at its exact time. Four
  // repeats of 5 take the position from 100 to 120; a delay that shrank while the button is held
  // would give more.
  for (int ms = 0; ms < 1000; ++ms) {
    clock_->Advance(1'000'000);
    plus->RunDueTimer();
  }
  plus->setDown(false);
  EXPECT_EQ(Engine().GetHis(58), 120);  // at 250, 500, 750 and 1000 ms
}

TEST_F(LensGroup, TheWorkingDistanceComesFromTheProfileAndGoesBackWhenTheLiveSourceCloses) {
  // A limit that is not a plain number is shown as an empty edit, not cut down to its leading
  // digits, 12.
  profile_.WriteProfileString("CameraAf", "Near", "12x");
  profile_.WriteProfileString("CameraAf", "Far", " 300");
  profile_.WriteProfileInt("CameraAf", "WD", 1);
  profile_.WriteProfileString("CameraAf", "Near", "12x");
  // The group reads the profile when its window is made: a pane of its own.
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  profile_.WriteProfileString("CameraAf", "Far", "300");
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(TextOf(*dlg, g::kNear), "");
  EXPECT_TRUE(IsChecked(*dlg, g::kFixedDistance));
  Control<QLineEdit>(*dlg, g::kNear)->setText(QStringLiteral("50"));
  Control<QLineEdit>(*dlg, g::kFar)->setText(QStringLiteral("900"));
  Control<QAbstractButton>(*dlg, g::kFixedDistance)->setChecked(false);
  // Closing the live source is what writes the three settings back. The values set above differ
  // from those stored, so a missing write would show in the checks.
  pane_->SetActivityFlags(false, kActivityLiveFrameClosed);
  EXPECT_EQ(profile_.GetProfileString("CameraAf", "Near", "?"), "50");
  EXPECT_EQ(profile_.GetProfileString("CameraAf", "Far", "?"), "900");
  EXPECT_EQ(profile_.GetProfileInt("CameraAf", "WD", -1), 0);
}

TEST_F(LensGroup, ModesSetTheAutoFocusFeedbackOrAskForItAgain) {
  CCameraEflDlg* dlg = His();
  ASSERT_NE(dlg, nullptr);
  Engine().PutHis(54, 1);
  dlg->OnPollTimer();
  pane_->CollapseGroup(pane_->IndexOfGroup(27), false);  // the pane reads the state of a shown group
  // The feedback cache is asked from the device or set outright, depending on the mode. Auto and
  // once read value 36 again, giving 2 and later 3; manual and calibrate set 0 although the device
  // still holds the other number.
  Engine().PutHis(36, 2);
  dlg->OnAuto();
  EXPECT_EQ(Engine().GetHis(54), 3);
  EXPECT_EQ(pane_->AfFeedbackCache(), 2);
  dlg->OnManual();
  EXPECT_EQ(pane_->AfFeedbackCache(), 0);
  Engine().PutHis(36, 3);
  dlg->OnOnce();
  EXPECT_EQ(pane_->AfFeedbackCache(), 3);
  dlg->OnCalibrate();
  EXPECT_EQ(Engine().GetHis(54), 0);
  EXPECT_EQ(pane_->AfFeedbackCache(), 0);
  EXPECT_FALSE(dlg->Initialised());
  EXPECT_FALSE(IsChecked(*dlg, g::kManual) || IsChecked(*dlg, g::kAuto));
  EXPECT_TRUE(AllEnabled(*dlg, kModeControls, false));
}

TEST_F(LensGroup, WithoutALensEveryControlIsDisabled) {
  // The attachment leaves out kFamilyFocusEfl. Even with a valid running mode put into the device,
  // the poll must then not initialise the group.
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, kHisLens, 2, kFamilyHis | kFamilyHisExtended));
  CCameraEflDlg* dlg = MakeGroup<CCameraEflDlg>(g::kTemplate);
  EXPECT_FALSE(dlg->IsLensUsable());
  EXPECT_TRUE(AllEnabled(*dlg, kModeControls, false));
  EXPECT_TRUE(AllEnabled(*dlg, kManualControls, false));
  Engine().PutHis(54, 1);
  dlg->OnPollTimer();
  EXPECT_FALSE(dlg->Initialised());
}

}  // namespace lens_tests
}  // namespace kestrix::camera
