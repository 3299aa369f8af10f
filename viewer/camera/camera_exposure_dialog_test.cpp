// The exposure-and-gain group on a simulated Ostrel camera opened by the capture
// engine through the real camera library and attached to the pane: what the
// controls show and enable, and what they write (read back from the camera).
#include "camera_exposure_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include "ae_option_dialog.h"
#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_test_fakes.h"
#include "dialog_template.h"
#include "exposure_entry_dialogs.h"
#include "exposure_slider_scale.h"
#include "exposure_text.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

// Gives each test its own engine, camera and pane, with the exposure dialog borrowed from the
// pane. Tests act on the controls or write to the camera behind the dialog's back, then read both
// sides. Camera() is the fixture's own set of calls, so a read there does not pass through the
// dialog under test.
class ExposureGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> ids = testing::StartEngine(sink_, OSTREL_LIBRARY);
    // The predicate demands a non-empty exposure range and a readable automatic-exposure policy:
    // the tests need two different ends to move between, and one of them sets each policy in turn.
    // A failed ASSERT here skips the test body, but TearDown still runs.
    ASSERT_TRUE(camera_.Open(ids, [](IcamCameraCalls& c) {
      uint32_t lo = 0, hi = 0, preset = 0;
      int32_t policy = 0;
      return c.get_ExpTimeRange(&lo, &hi, &preset) >= 0 && hi > lo && c.get_Option(kOptionAePolicy, &policy) >= 0;
    })) << "no simulated camera with an exposure range among " << ids.size();
    testing::RegisterStandIns(registry_);
    RegisterExposureDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live_; };
    // Stands in for the modal loop, so no test waits for a user. With answer_ unset every entry
    // dialog counts as cancelled.
    setup_.runDialog = [this](QDialog& dialog) { return answer_ ? answer_(dialog) : false; };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    IcamCameraCalls& c = Camera();
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())), camera_.object,
                                      kOstrelCamera, 0, c.query_Model()};
    const OstrelAnswers answers = GatherOstrelAnswers(c, false);
    // The variant is set after the probe's answers are applied, so that it holds whatever they put
    // there. Variant 0 brings the exposure group that the lookup below expects.
    pane_->AttachCamera(in, [&answers](CameraPaneState& s) {
      ApplyOstrelProbe(answers, s);
      s.panelVariant = 0;
    });
    // The pane owns the dialog and dlg_ only points at it, so it is invalid once pane_ is reset.
    // The cast gives null both for a missing dialog and for one of another type.
    dlg_ = dynamic_cast<CCameraExposureBaseDlg*>(pane_->Dialog("CCameraExposureDlg"));
    ASSERT_NE(dlg_, nullptr);
    ASSERT_TRUE(dlg_->HasWindow());
  }
  // The pane goes first, because its dialogs may still hold a callback on the camera, then the
  // camera is closed, and the engine shuts down last. After a failed SetUp pane_ can be null,
  // which reset() accepts.
  void TearDown() override {
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  QSlider* Slider(int id) const { return Control<QSlider>(*dlg_, id); }
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*dlg_, id); }
  // The time the camera reports as really used, which can differ from the one written. Button
  // texts and the countdown are compared with this, written values with get_ExpoTime.
  uint32_t Real() {
    uint32_t us = 0;
    EXPECT_GE(Camera().get_RealExpoTime(&us), 0);
    return us;
  }
  // In Qt setChecked emits toggled but not clicked, so the box's command is called by hand. It
  // takes no argument, hence the box is set first.
  void SwitchAuto(bool on) {
    Button(1129)->setChecked(on);
    dlg_->OnAutoExposure();
  }

  vgrab::testing::RecordingEventSink sink_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  testing::LiveStub live_;
  std::function<bool(QDialog&)> answer_;
  // Declared after the profile, registry, setup and live stub it was built with, so it is
  // destroyed before them even without TearDown.
  std::unique_ptr<CCameraPane> pane_;
  CCameraExposureBaseDlg* dlg_ = nullptr;
};

TEST_F(ExposureGroup, ShowsTheCamerasRangesAndValues) {
  uint32_t lo = 0, hi = 0, preset = 0;
  ASSERT_GE(Camera().get_ExpTimeRange(&lo, &hi, &preset), 0);
  uint16_t gmin = 0, gmax = 0, gpreset = 0;
  ASSERT_GE(Camera().get_ExpoAGainRange(&gmin, &gmax, &gpreset), 0);
  // The slider runs in scale positions, not microseconds, so its ends are compared with the
  // converted range. The gain slider below uses the camera's gain values directly.
  const ExposureSliderRange range = ExposureSliderRangeOf(lo, hi);
  EXPECT_EQ(Slider(1137)->minimum(), int(range.lo));
  EXPECT_EQ(Slider(1137)->maximum(), int(range.hi));
  EXPECT_EQ(Slider(1142)->minimum(), gmin);
  EXPECT_EQ(Slider(1142)->maximum(), gmax);
  EXPECT_EQ(Slider(1132)->minimum(), 16);
  EXPECT_EQ(Slider(1132)->maximum(), 220);
  EXPECT_EQ(Button(1144)->text(), FormatExposureTime(Real()));
  EXPECT_EQ(Control<QLabel>(*dlg_, 1141)->text(), QStringLiteral("Exposure Target:"));
  // The exposure and gain controls are left out here because their state depends on the policy;
  // the policy test covers them.
  for (int id : {1129, 1132, 1316, 1092}) EXPECT_TRUE(Control<QWidget>(*dlg_, id)->isEnabled()) << id;
}

TEST_F(ExposureGroup, TheValueButtonsAreAsWideAsTheLongestExposuresText) {
  uint32_t lo = 0, hi = 0, preset = 0;
  ASSERT_GE(Camera().get_ExpTimeRange(&lo, &hi, &preset), 0);
  const QFontMetrics metrics = Button(1144)->fontMetrics();
  // The widest text is built from the whole seconds of the upper limit and a full millisecond
  // part: a limit of 15'000'000 us gives "15s999.999ms", one below a second "0s999.999ms". The
  // gain button takes the same width so that the two line up.
  const int text = metrics.horizontalAdvance(QString::asprintf("%us999.999ms", hi / 1'000'000));
  const QRect exposure = Button(1144)->geometry(), gain = Button(1157)->geometry();
  EXPECT_EQ(exposure.width(), text + 16);
  EXPECT_EQ(gain.width(), text + 16);
  EXPECT_EQ(exposure.right(), gain.right());
  EXPECT_GT(exposure.width(), metrics.horizontalAdvance(FormatExposureTime(hi - 1)));
}

TEST_F(ExposureGroup, TheExposureSliderWritesTheTimeAndStartsTheCountdown) {
  SwitchAuto(false);
  // Drops what attaching and switching recorded, since the whole list is compared below and must
  // hold exactly one countdown.
  live_.calls.clear();
  const int position = (Slider(1137)->minimum() + Slider(1137)->maximum()) / 2;
  // setValue emits valueChanged, which the dialog takes for the user's move; the program's own
  // moves go through SetSliderPosition and are ignored.
  Slider(1137)->setValue(position);  // as a user's move
  uint32_t lo = 0, hi = 0, preset = 0;
  Camera().get_ExpTimeRange(&lo, &hi, &preset);
  uint32_t us = 0;
  ASSERT_GE(Camera().get_ExpoTime(&us), 0);
  EXPECT_EQ(us, SliderPosToExposure(uint32_t(position), lo, hi));
  EXPECT_EQ(Button(1144)->text(), FormatExposureTime(Real()));
  // The countdown gets the real time in whole tenths of a second, rounded down: 250'000 us gives
  // 2.
  EXPECT_EQ(live_.calls, std::vector<std::string>{"countdown " + std::to_string(Real() / 100000) + " 1"});
  EXPECT_EQ(dlg_->ExposureTime(), us);
}

TEST_F(ExposureGroup, ThePolicyDecidesWhatStaysAdjustableUnderAutomaticExposure) {
  struct Case {
    int policy;
    bool exposure, gain;
  };
  // Under automatic exposure policy 2 leaves the time adjustable, policy 0 the gain, and 1 and 3
  // neither.
  for (const Case& c : {Case{2, true, false}, Case{0, false, true}, Case{1, false, false}, Case{3, false, false}}) {
    SCOPED_TRACE(c.policy);
    // Written straight to the camera, so the dialog learns of it only when the switch below makes
    // it work out the enabled controls again.
    ASSERT_GE(Camera().put_Option(kOptionAePolicy, c.policy), 0);
    SwitchAuto(true);
    int32_t on = 0;
    ASSERT_GE(Camera().get_AutoExpoEnable(&on), 0);
    EXPECT_NE(on, 0);
    EXPECT_EQ(Slider(1137)->isEnabled(), c.exposure);
    EXPECT_EQ(Button(1144)->isEnabled(), c.exposure);
    EXPECT_EQ(Slider(1142)->isEnabled(), c.gain);
    EXPECT_EQ(Button(1157)->isEnabled(), c.gain);
    EXPECT_TRUE(Slider(1132)->isEnabled());
    // Switching off frees both values whatever the policy and disables the target. It also makes
    // the next pass start from manual exposure.
    SwitchAuto(false);
    for (int id : {1137, 1144, 1142, 1157}) EXPECT_TRUE(Control<QWidget>(*dlg_, id)->isEnabled()) << id;
    EXPECT_FALSE(Slider(1132)->isEnabled());
  }
}

TEST_F(ExposureGroup, DefaultsWriteTheTargetTheDefaultTimeAndGain) {
  SwitchAuto(false);
  ASSERT_GE(Camera().put_AutoExpoTarget(150), 0);
  uint32_t lo = 0, hi = 0, preset = 0;
  Camera().get_ExpTimeRange(&lo, &hi, &preset);
  uint16_t gmin = 0, gmax = 0, gpreset = 0;
  Camera().get_ExpoAGainRange(&gmin, &gmax, &gpreset);
  // Time and gain are moved to whichever end is not the preset, and the target to 150, so that
  // Defaults has to write all three. With a preset equal to hi, for example, the time goes to lo.
  ASSERT_GE(Camera().put_ExpoTime(preset == hi ? lo : hi), 0);
  ASSERT_GE(Camera().put_ExpoAGain(gpreset == gmax ? gmin : gmax), 0);
  dlg_->Defaults();
  uint16_t target = 0, gain = 0;
  uint32_t us = 0;
  ASSERT_GE(Camera().get_AutoExpoTarget(&target), 0);
  ASSERT_GE(Camera().get_ExpoTime(&us), 0);
  ASSERT_GE(Camera().get_ExpoAGain(&gain), 0);
  EXPECT_EQ(target, 120);
  EXPECT_EQ(us, preset);
  EXPECT_EQ(gain, gpreset);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1139)->text(), QStringLiteral("120"));
  EXPECT_EQ(Slider(1142)->value(), gpreset);
}

TEST_F(ExposureGroup, TheGainReadsAsTheProfileAsksAndEntriesReachTheCamera) {
  uint16_t gmin = 0, gmax = 0, gpreset = 0;
  ASSERT_GE(Camera().get_ExpoAGainRange(&gmin, &gmax, &gpreset), 0);
  ASSERT_GT(gmax, gmin);
  // Twice the minimum, capped at the maximum so that the entry stays valid: a range of 100 to 500
  // gives 200, one of 100 to 150 gives 150.
  const auto target = uint16_t(std::min<int>(gmax, gmin * 2));
  profile_.WriteProfileInt("Settings", "GainShow", 2);
  // Plays the user at the entry dialog; another kind of dialog is cancelled. It returns the
  // dialog's own result instead of true, so an entry that accept() refuses is not taken for a
  // success.
  answer_ = [target](QDialog& dialog) {
    auto* gain = dynamic_cast<CGainDlg*>(&dialog);
    if (gain == nullptr) return false;
    Control<QLineEdit>(dialog, 1039)->setText(QString::number(target));
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  };
  dlg_->EnterGain();
  uint16_t gain = 0;
  ASSERT_GE(Camera().get_ExpoAGain(&gain), 0);
  EXPECT_EQ(gain, target);
  EXPECT_EQ(Button(1157)->text(), GainText(target, gmin, 2));
  EXPECT_TRUE(Button(1157)->text().endsWith(QStringLiteral("dB")));

  uint32_t lo = 0, hi = 0, preset = 0;
  ASSERT_GE(Camera().get_ExpTimeRange(&lo, &hi, &preset), 0);
  const uint32_t wanted = std::max<uint32_t>(lo, std::min<uint32_t>(hi, 20'000));
  // Either entry dialog may open, so both are filled in. 1'234'567 us would be 1234.567 in the
  // first and 1, 234 and 567 in the three fields of the second; % and / work from left to right,
  // giving 234 for the middle one.
  answer_ = [wanted](QDialog& dialog) {
    auto* time = dynamic_cast<CExposureTimeDlg*>(&dialog);
    auto* seconds = dynamic_cast<CExposureTimeSecDlg*>(&dialog);
    if (time != nullptr) Control<QLineEdit>(dialog, 1039)->setText(QString::number(wanted / 1000.0, 'f', 3));
    if (seconds != nullptr) {
      Control<QLineEdit>(dialog, 1434)->setText(QString::number(wanted / 1'000'000));
      Control<QLineEdit>(dialog, 1039)->setText(QString::number(wanted % 1'000'000 / 1000));
      Control<QLineEdit>(dialog, 1435)->setText(QString::number(wanted % 1000));
    }
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  };
  SwitchAuto(false);
  dlg_->EnterExposure();
  uint32_t us = 0;
  ASSERT_GE(Camera().get_ExpoTime(&us), 0);
  EXPECT_EQ(us, wanted);
  answer_ = [](QDialog&) { return false; };  // cancelled: nothing changes
  dlg_->EnterExposure();
  ASSERT_GE(Camera().get_ExpoTime(&us), 0);
  EXPECT_EQ(us, wanted);
}

TEST_F(ExposureGroup, TheStitchingViewSwitchesAutomaticExposureOffAndBack) {
  const auto automatic = [this] {
    int32_t on = -1;
    EXPECT_GE(Camera().get_AutoExpoEnable(&on), 0);
    return on != 0;
  };
  SwitchAuto(true);
  // Nothing is stored under DisableAutoExpo yet, so this also checks that a missing entry means
  // switching off.
  pane_->SetActivityFlags(true, kActivityLiveStitching);
  EXPECT_FALSE(automatic());
  EXPECT_FALSE(Button(1129)->isChecked());
  pane_->SetActivityFlags(false, kActivityLiveStitching);
  EXPECT_TRUE(automatic());

  // The user's own choice in between is kept.
  pane_->SetActivityFlags(true, kActivityLiveStitching);
  // The box is already unchecked here. What counts is that its command runs, which clears the
  // remembered switch-off, so closing the view no longer switches back on.
  SwitchAuto(false);
  pane_->SetActivityFlags(false, kActivityLiveStitching);
  EXPECT_FALSE(automatic());

  // The focus-stacking view follows its own section; a stored 0 leaves it alone.
  SwitchAuto(true);
  pane_->SetActivityFlags(true, kActivityFocusStacking);
  EXPECT_FALSE(automatic());
  pane_->SetActivityFlags(false, kActivityFocusStacking);
  EXPECT_TRUE(automatic());
  profile_.WriteProfileInt("Edf", "DisableAutoExpo", 0);
  pane_->SetActivityFlags(true, kActivityFocusStacking);
  EXPECT_TRUE(automatic());
  pane_->SetActivityFlags(false, kActivityFocusStacking);
}

TEST_F(ExposureGroup, OutsideValuesAreAppliedWithinTheRangesOnly) {
  SwitchAuto(false);
  uint32_t lo = 0, hi = 0, preset = 0;
  Camera().get_ExpTimeRange(&lo, &hi, &preset);
  uint16_t gmin = 0, gmax = 0, gpreset = 0;
  Camera().get_ExpoAGainRange(&gmin, &gmax, &gpreset);
  // Both lower ends are themselves valid. Starting from them also tells ignoring from clamping
  // below: a clamped value would read back as the upper end.
  dlg_->SetExposureGain(lo, gmin);
  uint32_t us = 0;
  uint16_t gain = 0;
  Camera().get_ExpoTime(&us);
  Camera().get_ExpoAGain(&gain);
  EXPECT_EQ(us, lo);
  EXPECT_EQ(gain, gmin);
  // The parameters are wider than the gain type, so a maximum of 65535 arrives as 65536 and does
  // not wrap to 0.
  dlg_->SetExposureGain(hi + 1, unsigned(gmax) + 1);
  Camera().get_ExpoTime(&us);
  Camera().get_ExpoAGain(&gain);
  EXPECT_EQ(us, lo);
  EXPECT_EQ(gain, gmin);
}

// Other parts of the program (the live colour composite) hand the pane exposures.
TEST_F(ExposureGroup, AppliedExposuresGoThroughTheBoxAndStayInsideTheRanges) {
  SwitchAuto(false);
  int on = -1;
  pane_->ApplyExposureAndGain(0, 0, true);
  EXPECT_TRUE(Button(1129)->isChecked());
  ASSERT_GE(Camera().get_AutoExpoEnable(&on), 0);
  EXPECT_EQ(on, 1);
  // Already checked: the box's handler does not run again.
  ASSERT_GE(Camera().put_AutoExpoEnable(0), 0);
  // The camera's switch was cleared directly while the box stayed checked, so a second run of the
  // handler would show up as 1.
  pane_->ApplyExposureAndGain(0, 0, true);
  ASSERT_GE(Camera().get_AutoExpoEnable(&on), 0);
  EXPECT_EQ(on, 0);

  uint32_t lo = 0, hi = 0, preset = 0;
  Camera().get_ExpTimeRange(&lo, &hi, &preset);
  uint16_t gmin = 0, gmax = 0, gpreset = 0;
  Camera().get_ExpoAGainRange(&gmin, &gmax, &gpreset);
  // Points well inside the ranges, so a value forced to either end would be noticed: a range of
  // 100 to 400 gives a time of 200.
  const uint32_t time = lo + (hi - lo) / 3;
  const uint16_t gain = uint16_t(gmin + (gmax - gmin) / 2);
  pane_->ApplyExposureAndGain(time, gain, false);
  EXPECT_FALSE(Button(1129)->isChecked());
  uint32_t us = 0;
  uint16_t g = 0;
  Camera().get_ExpoTime(&us);
  Camera().get_ExpoAGain(&g);
  EXPECT_EQ(us, time);
  EXPECT_EQ(g, gain);
  // Time and gain are judged separately: the time is one past its limit and dropped, while the
  // valid gain in the same call is still written.
  pane_->ApplyExposureAndGain(hi + 1, gmin, false);
  Camera().get_ExpoTime(&us);
  Camera().get_ExpoAGain(&g);
  EXPECT_EQ(us, time) << "a time outside the range is left as it was";
  EXPECT_EQ(g, gmin);

  EXPECT_EQ(g, gmin);
}

TEST_F(ExposureGroup, ARefreshMessageShowsWhatTheCameraNowHas) {
  SwitchAuto(false);
  uint32_t lo = 0, hi = 0, preset = 0;
  Camera().get_ExpTimeRange(&lo, &hi, &preset);
  // Picks an end the dialog does not show now, so only a real re-read can make the check below
  // pass.
  const uint32_t other = dlg_->ExposureTime() == lo ? hi : lo;
  ASSERT_GE(Camera().put_ExpoTime(other), 0);  // as the automatic exposure would
  ExposureRefreshEvent refresh(0);
  // sendEvent delivers before it returns, so the event can live on the stack and the result can be
  // checked at once.
  QCoreApplication::sendEvent(dlg_, &refresh);
  EXPECT_EQ(dlg_->ExposureTime(), other);
  EXPECT_EQ(Button(1144)->text(), FormatExposureTime(Real()));
}

TEST_F(ExposureGroup, ADialogWhoseGroupAnotherVariantTookDownLetsGoOfTheCameraCallsThatLeave) {
  // The pane keeps its dialogs when a variant without their group is attached: the
  // exposure dialog registered its refresh on the calls the first attachment made,
  // which the second attachment frees. Destroying the pane afterwards must not reach
  // them (AddressSanitizer reports the use after free otherwise).
  IcamCameraCalls& c = Camera();
  const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())), camera_.object,
                                    kOstrelCamera, 0, c.query_Model()};
  // Gathered through the fixture's own calls, which stay alive while the pane replaces those of
  // its first attachment.
  const OstrelAnswers answers = GatherOstrelAnswers(c, false);
  pane_->AttachCamera(in, [&answers](CameraPaneState& s) {
    ApplyOstrelProbe(answers, s);
    s.panelVariant = 5;
  });
  ASSERT_EQ(pane_->Dialog("CCameraExposureDlg"), dlg_) << "the pane keeps its dialogs";
  ASSERT_EQ(dlg_->parentWidget(), nullptr) << "variant 5 has no exposure group";
  // Destroys the kept dialog here, inside the test, after the calls it first registered on are
  // gone. TearDown then finds pane_ empty.
  pane_.reset();
}

TEST_F(ExposureGroup, WithoutACameraEveryControlIsDisabled) {
  // An empty description detaches the pane, although the fixture's camera stays open.
  pane_->AttachCamera(LiveCameraInfo{});
  for (int id : {1129, 1132, 1137, 1142, 1144, 1157, 1316, 1092})
    EXPECT_FALSE(Control<QWidget>(*dlg_, id)->isEnabled()) << id;
  dlg_->Defaults();  // does nothing, reaches no camera
  // The time read from the first camera must not linger once there is none.
  EXPECT_EQ(dlg_->ExposureTime(), 0u);
}

}  // namespace
}  // namespace kestrix::camera
