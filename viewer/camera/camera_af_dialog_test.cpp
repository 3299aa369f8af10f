// The auto-focus group on a simulated Varnix camera (its device record as the test
// sets the lock words and ranges), the engine's simulated HIS device with the
// auto-focus feature, and a simulated Ostrel camera whose calls answer a focus motor
// (no simulated model reports a motor range yet).
#include "camera_af_dialog.h"

#include <QGuiApplication>
#include <QSlider>
#include <QStyleHints>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "camera_focus_fixture.h"
#include "camera_motor_dialog.h"
#include "focus_buttons.h"

namespace kestrix::camera {
namespace af_tests {

using testing::IsChecked;
using testing::IsEnabled;
using testing::TextOf;
namespace g = af_group;

constexpr const char* kVaf = "sim0-vaf";
constexpr const char* kHisAf = "simulated:his:200:64x48";

// An Ostrel camera with a focus motor: the record and option 36 as a motor keeps
// them, option 37 as a lens controller would; every put of 36 and 37 is logged.
class AfMotorCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  // The caller's untyped buffer is taken as a FocusMotorRecord and filled with the whole of
  // `motor`, so the dialog's ranges in these tests come from that field and not from the simulated
  // model.
  int32_t get_FocusMotor(void* record) override {
    *static_cast<FocusMotorRecord*>(record) = motor;
    return S_OK;
  }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    // The comma makes this two steps in one statement: the value is stored through the pointer,
    // then S_OK is returned. Without the comma part the position itself would be returned as the
    // result code.
    if (option == g::kOptionPosition) return *value = position, S_OK;
    if (option == g::kOptionMode) return *value = mode, S_OK;
    return real_.get_Option(option, value);
  }
  // Options 36 and 37 stop here and are kept in the fields, so a later get_Option returns what the
  // dialog sent. Other options pass on to the real calls and do not appear in the log.
  int32_t put_Option(uint32_t option, int32_t value) override {
    if (option != g::kOptionPosition && option != g::kOptionMode) return real_.put_Option(option, value);
    puts.emplace_back(option, value);
    (option == g::kOptionPosition ? position : mode) = value;
    return S_OK;
  }
  // 1000 steps over 15000 um make 15 um a step, the factor behind most distances expected below:
  // 200 steps are 3000 um, shown as 3.00mm.
  FocusMotorRecord motor{.highest = 1000, .lowest = 0, .largestDistance = 15000, .smallestDistance = 0};
  int32_t position = 0, mode = 0;
  // The puts in the order they came. Tests compare the whole list, so a repeated or an extra put
  // fails them as well as a missing one.
  std::vector<std::pair<uint32_t, int32_t>> puts;
};

class AfGroup : public testing::FocusPaneTest {
 protected:
  AfGroup() : FocusPaneTest(RegisterAfDialog) {}
  // The factory reads motor_ and position_ when it is called, not when it is installed. A test
  // therefore sets both before Ostrel(); later changes go through calls_, because the fake holds
  // copies.
  void Prepare() override {
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<AfMotorCalls>(*ostrel_.calls);
      calls->motor = motor_;
      calls->position = position_;
      // A borrowed pointer: the unique_ptr returned below owns the fake. The next call of the
      // factory redirects calls_ to the new fake, so a test that opens a second camera must not
      // keep the old pointer.
      calls_ = calls.get();
      return calls;
    };
  }
  // The camera's record says auto focus only; `edit` changes it further.
  CCameraAfDlg* Varnix(const std::function<void(VarnixDeviceInfo&)>& edit = {}) {
    // Both other focus flags are cleared so that the pane picks this group and not another one.
    // `edit` runs after that and so has the last word on the record.
    return AttachVarnix<CCameraAfDlg>(kVaf, "CCameraAfDlg", [&edit](VarnixDeviceInfo& d) {
      d.flags &= ~(kVarnixInfoFocusZoom | kVarnixInfoLensAf);
      if (edit) edit(d);
    });
  }
  // The first simulated model as a camera with a focus motor, and with a lens
  // controller when `lens`; its group made by hand, as the pane shows the motor group.
  CCameraAfDlg* Ostrel(bool lens) {
    // The pane gets an empty camera first, the state the test without a focus device uses, so that
    // a test can call this again for a second camera.
    pane_->AttachCamera(LiveCameraInfo{});
    // The predicate accepts whatever model comes first. A failed open gives a null pointer, which
    // the tests catch with ASSERT_NE before they use the dialog.
    if (!ostrel_.Open(ids_, [](IcamCameraCalls&) { return true; })) return nullptr;
    // The lens flag is set or cleared explicitly, so the result depends on `lens` and not on what
    // the simulated model happens to report.
    testing::AttachEngineOstrel(*pane_, ostrel_, [lens](CameraPaneState& s) {
      s.modelInfo.flag |= g::kFlagFocusMotor;
      if (lens) s.modelInfo.flag |= g::kFlagLensController;
      else s.modelInfo.flag &= ~g::kFlagLensController;
    });
    return MakeGroup<CCameraAfDlg>(g::kTemplate);
  }
  // The raw slider value, which runs against the position: with 1000 steps, position 400 reads as
  // 600 here.
  int Slider(const CCameraAfDlg& dlg) const { return dlg.Slider()->value(); }

  FocusMotorRecord motor_{.highest = 1000, .lowest = 0, .largestDistance = 15000, .smallestDistance = 0};
  int32_t position_ = 0;
  AfMotorCalls* calls_ = nullptr;
};

TEST_F(AfGroup, AVarnixCameraShowsItsRangesModeAndPosition) {
  CCameraAfDlg* dlg = Varnix();
  ASSERT_NE(dlg, nullptr);
  // Parameter 25 holds the position and 26 the mode. Both are written behind the dialog's back, so
  // the refresh is needed before the controls show them.
  PutPara(25, 400);
  PutPara(26, 0);
  dlg->UpdateFromCamera();
  EXPECT_EQ(TextOf(*dlg, g::kLowestText), "0");
  EXPECT_EQ(TextOf(*dlg, g::kHighestText), "1000");
  EXPECT_EQ(TextOf(*dlg, g::kSmallestText), "0.00mm");
  EXPECT_EQ(TextOf(*dlg, g::kLargestText), "500.00mm");
  EXPECT_EQ(Slider(*dlg), 600);  // highest - position
  EXPECT_EQ(TextOf(*dlg, g::kStepButton), "400");
  // 1000 steps span 500 mm, so a step is 0.5 mm and 400 steps are 200 mm.
  EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "200.00mm");
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));
  for (int id : {g::kSlider, g::kPlus, g::kMinus, g::kOnce, g::kCalibrate, g::kAuto, g::kManual})
    EXPECT_TRUE(IsEnabled(*dlg, id)) << id;
  // The handler is called without a click on the radio button; what is checked here is the mode
  // sent, the moving flag, the mark on the live view and the locked manual controls.
  dlg->OnAuto();
  EXPECT_EQ(Para(26), 1);
  EXPECT_TRUE(dlg->Moving());
  EXPECT_EQ(live_.marks, 1);
  for (int id : {g::kSlider, g::kPlus, g::kMinus, g::kDistanceButton, g::kStepButton, g::kOnce})
    EXPECT_FALSE(IsEnabled(*dlg, id)) << id;
  // A camera already in auto mode offers neither the manual controls nor Once.
  dlg->UpdateFromCamera();
  EXPECT_TRUE(IsChecked(*dlg, g::kAuto));
  EXPECT_FALSE(IsEnabled(*dlg, g::kOnce));
  EXPECT_FALSE(IsEnabled(*dlg, g::kSlider));
  dlg->OnManual();
  EXPECT_EQ(Para(26), 0);
  EXPECT_FALSE(dlg->Moving());
  EXPECT_TRUE(IsEnabled(*dlg, g::kSlider) && IsEnabled(*dlg, g::kOnce));
  // The refresh above left Auto checked, and neither handler is reached through a click, so the
  // check on Manual has to come from the handlers themselves.
  dlg->OnCalibrate();
  EXPECT_EQ(Para(26), 3);
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));
  EXPECT_FALSE(IsChecked(*dlg, g::kAuto));
}

TEST_F(AfGroup, AVarnixCameraIgnoresWhatItsLockWordsLock) {
  struct Case {
    const char* name;
    bool modeLock, positionLock;
    int32_t mode;  // the camera's mode before: one the action would change
    std::function<void(CCameraAfDlg&)> act;
    bool modeChanges, positionChanges;
  };
  // The rows marked "free" are the counter-proof: they show that the same actions do write when
  // nothing is locked, so an unchanged value in the other rows is the work of the lock.
  const Case cases[] = {
      {"auto, free", false, false, 0, [](CCameraAfDlg& d) { d.OnAuto(); }, true, false},
      {"auto", true, false, 0, [](CCameraAfDlg& d) { d.OnAuto(); }, false, false},
      {"manual", true, false, 1, [](CCameraAfDlg& d) { d.OnManual(); }, false, false},
      {"once", true, false, 0, [](CCameraAfDlg& d) { d.OnOnce(); }, false, false},
      {"calibration", true, false, 0, [](CCameraAfDlg& d) { d.OnCalibrate(); }, false, false},
      {"plus, free", false, false, 0, [](CCameraAfDlg& d) { d.Step(g::kPlus)->click(); }, false, true},
      {"plus", false, true, 0, [](CCameraAfDlg& d) { d.Step(g::kPlus)->click(); }, false, false},
      {"minus", false, true, 0, [](CCameraAfDlg& d) { d.Step(g::kMinus)->click(); }, false, false},
      {"slider", false, true, 0,
       [](CCameraAfDlg& d) {
         // Slider value 100 stands for position 900, well away from the 400 set before, so a
         // release that got past the lock would show as a changed parameter.
         d.Slider()->setValue(100);
         d.OnSliderReleased();
       },
       false, false},
      {"distance entry", false, true, 0, [](CCameraAfDlg& d) { d.EnterDistance(); }, false, false},
      {"step entry", false, true, 0, [](CCameraAfDlg& d) { d.EnterSteps(); }, false, false},
      {"step entry, free", false, false, 0, [](CCameraAfDlg& d) { d.EnterSteps(); }, false, true},
  };
  // The answer differs from the current 400 steps, so the unlocked step entry has a new position
  // to send; an entry of the same value would send nothing.
  AnswerWith(QStringLiteral("7"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCameraAfDlg* dlg = Varnix([&c](VarnixDeviceInfo& d) {
      // The mode and the position have separate lock words, and each row locks at most one of
      // them, which shows that a lock acts on its own parameter.
      d.params[26].fixed = c.modeLock;
      d.params[25].fixed = c.positionLock;
    });
    ASSERT_NE(dlg, nullptr);
    PutPara(25, 400);
    PutPara(26, c.mode);
    dlg->UpdateFromCamera();
    // The count of dialogs runs on through all the rows, so each row compares with its own
    // starting value instead of zero.
    const int before = dialogsRun_;
    c.act(*dlg);
    EXPECT_EQ(Para(26) != c.mode, c.modeChanges);
    EXPECT_EQ(Para(25) != 400, c.positionChanges);
    // With a locked position the entry must end before its dialog opens; an unchanged parameter
    // alone would not show that.
    if (c.positionLock) {
      EXPECT_EQ(dialogsRun_, before);
    }
  }
}

TEST_F(AfGroup, AMotorWithoutALensControllerOffersManualFocusOnly) {
  CCameraAfDlg* dlg = Ostrel(false);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsChecked(*dlg, g::kManual));
  EXPECT_FALSE(IsChecked(*dlg, g::kAuto));
  EXPECT_FALSE(IsEnabled(*dlg, g::kAuto));
  EXPECT_FALSE(IsEnabled(*dlg, g::kOnce));
  for (int id : {g::kManual, g::kCalibrate, g::kSlider, g::kPlus, g::kMinus}) EXPECT_TRUE(IsEnabled(*dlg, id)) << id;
  // The buttons are disabled, so the handlers are called directly: they have to test the lens
  // controller again by themselves and send nothing.
  dlg->OnAuto();
  dlg->OnOnce();
  EXPECT_TRUE(calls_->puts.empty());
  EXPECT_EQ(live_.marks, 0);
  // The calibration run is the motor's own; the view stays as it is.
  dlg->OnCalibrate();
  // Calibration needs no lens controller: mode 3 is sent as the sole put, and the dialog does not
  // count the run as moving.
  EXPECT_EQ(calls_->puts, (std::vector<std::pair<uint32_t, int32_t>>{{g::kOptionMode, 3}}));
  EXPECT_FALSE(dlg->Moving());
}

TEST_F(AfGroup, OnceOnALensControllerSendsItsMode) {
  CCameraAfDlg* dlg = Ostrel(true);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsEnabled(*dlg, g::kAuto) && IsEnabled(*dlg, g::kOnce));
  dlg->OnOnce();
  EXPECT_EQ(calls_->puts, (std::vector<std::pair<uint32_t, int32_t>>{{g::kOptionMode, 2}}));
  EXPECT_EQ(live_.marks, 1);
  // The mode must still reach the camera when no live view is there to mark: the count of marks
  // stays at 1 while the mode becomes 1.
  liveShown_ = false;  // without a live view nothing is marked
  dlg->OnAuto();
  EXPECT_EQ(live_.marks, 1);
  EXPECT_EQ(calls_->mode, 1);
}

TEST_F(AfGroup, PositionsShowAsDistancesOnTheScale) {
  struct Case {
    int32_t position;
    const char* distance;
  };
  CCameraAfDlg* dlg = Ostrel(false);
  ASSERT_NE(dlg, nullptr);
  // At 15 um a step, 334 steps are 5010 um and show as 5.01mm; the two ends of the range map to
  // the two ends of the scale.
  for (const Case& c : {Case{0, "0.00mm"}, Case{1000, "15.00mm"}, Case{500, "7.50mm"}, Case{334, "5.01mm"}}) {
    dlg->ShowFocusPosition(c.position);
    EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), c.distance) << c.position;
    EXPECT_EQ(TextOf(*dlg, g::kStepButton), QString::number(c.position));
  }
  // Below 5 um a distance shows as none: 1 step of 4 um.
  motor_ = {.highest = 3750, .lowest = 0, .largestDistance = 15000, .smallestDistance = 0};
  // The camera is opened again because the existing fake keeps its copy of the old record. 15000
  // um over 3750 steps now make 4 um a step.
  dlg = Ostrel(false);
  ASSERT_NE(dlg, nullptr);
  dlg->ShowFocusPosition(1);
  EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "0.00mm");
  // Two steps are 8 um, which is past the 5 um limit and rounds up to 0.01mm.
  dlg->ShowFocusPosition(2);
  EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "0.01mm");
}

// The library's record today has no range: no distance, and its entry does nothing.
TEST_F(AfGroup, AZeroRangeShowsNoDistanceAndOffersNoEntry) {
  // The first record has no range at all; the second has steps but no distances. Both must leave
  // the distance button empty, since no scale can be formed without two different distance ends.
  for (const FocusMotorRecord& record : {FocusMotorRecord{}, FocusMotorRecord{.highest = 1000, .lowest = 0}}) {
    motor_ = record;
    CCameraAfDlg* dlg = Ostrel(false);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "");
    EXPECT_EQ(TextOf(*dlg, g::kStepButton), "0");
    AnswerWith(QStringLiteral("1"));
    dlg->EnterDistance();
    // No dialog may open at all, although an answer stands ready; the missing scale ends the entry
    // first.
    EXPECT_EQ(dialogsRun_, 0);
    EXPECT_TRUE(calls_->puts.empty());
  }
}

TEST_F(AfGroup, StepButtonsStopAtTheEndsOfTheSlider) {
  position_ = 1000;  // the slider's top (value 0)
  CCameraAfDlg* dlg = Ostrel(false);
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(Slider(*dlg), 0);
  // "+" raises the position and so lowers the slider value. At value 0 there is nothing above, and
  // no put may go out, not even one that repeats position 1000.
  dlg->Step(g::kPlus)->click();
  EXPECT_TRUE(calls_->puts.empty());
  dlg->Step(g::kMinus)->click();
  EXPECT_EQ(calls_->puts, (std::vector<std::pair<uint32_t, int32_t>>{{g::kOptionPosition, 999}}));
  EXPECT_EQ(TextOf(*dlg, g::kStepButton), "999");
  // The fake is moved to the other end directly, which adds nothing to the log; the refresh then
  // brings the slider to its bottom value 1000.
  calls_->position = 0;
  dlg->UpdateFromCamera();
  ASSERT_EQ(Slider(*dlg), 1000);
  calls_->puts.clear();
  dlg->Step(g::kMinus)->click();
  EXPECT_TRUE(calls_->puts.empty());
}

TEST_F(AfGroup, AHeldStepButtonRepeatsAfterASecondThenAtTheKeyboardPeriod) {
  position_ = 500;
  CCameraAfDlg* dlg = Ostrel(false);
  ASSERT_NE(dlg, nullptr);
  CRepeatButton* plus = dlg->Step(g::kPlus);
  ASSERT_EQ(plus->RepeatDelay(), 1000);
  // The repeat period comes from the platform's keyboard rate, so the expected counts below are
  // given in periods and hold on a desktop with another setting.
  const int period = RepeatPeriodMs(QGuiApplication::styleHints()->keyboardAutoRepeatRate());
  // Time moves on one millisecond at a step, 1'000'000 clock units, and the timer is run after
  // each. One large jump could merge several due repeats into a single one.
  const auto hold = [&](int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_->Advance(1'000'000);
      plus->RunDueTimer();
    }
  };
  // setDown changes the button's state but emits no signal, so pressed is emitted by hand to start
  // the hold as a real press would.
  plus->setDown(true);
  emit plus->pressed();
  hold(999);
  EXPECT_TRUE(calls_->puts.empty());
  hold(1);
  EXPECT_EQ(calls_->puts.size(), 1u);
  hold(period);
  EXPECT_EQ(calls_->puts.size(), 2u);
  // One click at 1000 ms and four periods after it make five puts.
  hold(period * 3);
  EXPECT_EQ(calls_->puts.size(), 5u);
  plus->setDown(false);
  emit plus->released();
  hold(2000);
  EXPECT_EQ(calls_->puts.size(), 5u);
  // Five repeats from 500 end at 505. The release adds no sixth step, because released alone is
  // not a click.
  EXPECT_EQ(calls_->position, 505);
}

TEST_F(AfGroup, EntriesSendTheTypedPositionAndNothingForTheSameOne) {
  position_ = 200;
  CCameraAfDlg* dlg = Ostrel(false);
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(TextOf(*dlg, g::kDistanceButton), "3.00mm");
  // 3 mm are 3000 um, at 15 um a step exactly the current position 200, so the entry has nothing
  // to send.
  AnswerWith(QStringLiteral("3"));  // the same distance
  dlg->EnterDistance();
  AnswerWith(QStringLiteral("200"));  // the same step
  dlg->EnterSteps();
  EXPECT_EQ(dialogsRun_, 2);
  EXPECT_TRUE(calls_->puts.empty());
  // 7500 um divided by 15 um give step 500, which on this range is also the slider value 500.
  AnswerWith(QStringLiteral("7.5"));
  dlg->EnterDistance();
  EXPECT_EQ(calls_->puts, (std::vector<std::pair<uint32_t, int32_t>>{{g::kOptionPosition, 500}}));
  EXPECT_EQ(Slider(*dlg), 500);
  EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "7.50mm");
  EXPECT_EQ(TextOf(*dlg, g::kStepButton), "500");
  AnswerWith(QStringLiteral("900"));
  dlg->EnterSteps();
  EXPECT_EQ(calls_->puts.back(), (std::pair<uint32_t, int32_t>{g::kOptionPosition, 900}));
  EXPECT_EQ(Slider(*dlg), 100);
  EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "13.50mm");
  answer_ = [](QDialog&) { return false; };  // cancelled: nothing is sent
  dlg->EnterSteps();
  EXPECT_EQ(calls_->puts.size(), 2u);
}

TEST_F(AfGroup, AHisDeviceInAutoModeIsPolledAndTheSliderFollows) {
  CCameraAfDlg* dlg = AttachHis<CCameraAfDlg>(kHisAf, kFamilyHisExtended | kFamilyFocusAf, "CCameraAfDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->StartupTimer()->isActive());
  // The handlers are called directly, so the test does not wait for real timers or depend on an
  // event loop.
  dlg->OnStartupTimer();
  EXPECT_FALSE(dlg->StartupTimer()->isActive());
  EXPECT_TRUE(dlg->PollTimer()->isActive());
  EXPECT_EQ(dlg->PollTimer()->interval(), 1000);
  EXPECT_EQ(TextOf(*dlg, g::kHighestText), "1000");
  EXPECT_EQ(TextOf(*dlg, g::kLargestText), "15.00mm");
  EXPECT_EQ(Slider(*dlg), 500);  // the device's default position
  // Manual: the poll leaves the slider to the user.
  Engine().PutHis(33, 300);
  // The device now stands at 300, but no run is going, so the slider keeps the 500 it had.
  dlg->OnPollTimer();
  EXPECT_EQ(Slider(*dlg), 500);
  dlg->OnAuto();
  EXPECT_EQ(Engine().GetHis(34), 1);
  // Position 250 is expected as slider value 1000 - 250 = 750 and as 250 * 15 um = 3.75mm.
  Engine().PutHis(33, 250);  // the device focuses by itself
  dlg->OnPollTimer();
  EXPECT_EQ(Slider(*dlg), 750);
  EXPECT_EQ(TextOf(*dlg, g::kStepButton), "250");
  EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "3.75mm");
  // A device found in auto mode is followed from the refresh on.
  dlg->UpdateFromCamera();
  EXPECT_TRUE(dlg->Moving());
  EXPECT_TRUE(IsChecked(*dlg, g::kAuto));
  Engine().PutHis(33, 900);
  dlg->OnPollTimer();
  EXPECT_EQ(Slider(*dlg), 100);
  // A position the user sets ends the following.
  dlg->OnManual();
  // One step down from 900 sends 899 and puts the slider at 101. It stays there although the
  // device is then moved to 10, which proves that the poll has let go.
  dlg->Step(g::kMinus)->click();
  EXPECT_EQ(Engine().GetHis(33), 899);
  Engine().PutHis(33, 10);
  dlg->OnPollTimer();
  EXPECT_EQ(Slider(*dlg), 101);
}

TEST_F(AfGroup, WithoutAFocusDeviceEveryControlIsDisabled) {
  pane_->AttachCamera(LiveCameraInfo{});
  CCameraAfDlg* dlg = MakeGroup<CCameraAfDlg>(g::kTemplate);
  for (int id : {g::kSlider, g::kPlus, g::kMinus, g::kDistanceButton, g::kStepButton, g::kOnce, g::kCalibrate,
                 g::kAuto, g::kManual})
    EXPECT_FALSE(IsEnabled(*dlg, id)) << id;
  for (int id : {g::kLargestText, g::kSmallestText, g::kHighestText, g::kLowestText}) EXPECT_EQ(TextOf(*dlg, id), "0");
  EXPECT_EQ(TextOf(*dlg, g::kStepButton), "");
  // An engine device without the auto-focus feature is no focus device either.
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, kHisAf, 2, kFamilyHis | kFamilyHisExtended));
  dlg = MakeGroup<CCameraAfDlg>(g::kTemplate);
  EXPECT_FALSE(IsEnabled(*dlg, g::kSlider));
  EXPECT_EQ(TextOf(*dlg, g::kHighestText), "0");
  dlg->OnAuto();
  EXPECT_EQ(Engine().GetHis(34), 0);
}

TEST_F(AfGroup, AVarnixFocusEventMovesTheSliderAndTheTexts) {
  CCameraAfDlg* dlg = Varnix();
  ASSERT_NE(dlg, nullptr);
  // A change reported by the camera is shown without a refresh: position 300 of 1000 gives slider
  // value 700 and, at 0.5 mm a step, 150 mm.
  pane_->OnCameraParamEvent(25, 300);
  EXPECT_EQ(Slider(*dlg), 700);
  EXPECT_EQ(TextOf(*dlg, g::kStepButton), "300");
  EXPECT_EQ(TextOf(*dlg, g::kDistanceButton), "150.00mm");
}

}  // namespace af_tests
}  // namespace kestrix::camera
