// The exposure-and-gain group of the capture engine's simulated FBS, HIS and SAM
// devices attached to the pane: what it shows, and what it writes (read back from
// the device's properties and control interfaces).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include "camera_correction_dialogs.h"
#include "camera_exposure_dialog.h"
#include "camera_exposure_family_dialog.h"
#include "camera_exposure_uvc_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "exposure_slider_scale.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "vgrab/camera_control.h"
#include "win/clock.h"
#include "win/virtual_clock.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// The cases sit at the edges between the formats: 9 and 50 use different divisions, 99 shows that
// digits are cut off, and 1050 shows that a remainder below 100 disappears.
TEST(SamExposureText, ShowsMillisecondsWithTheUsersDecimalSeparator) {
  const struct {
    uint32_t us;
    const char* text;
  } cases[] = {{0, "0ms"},     {5, "0.005ms"},    {9, "0.009ms"},  {50, "0.05ms"}, {99, "0.09ms"},
               {1500, "1.5ms"}, {2000, "2ms"}, {12'345, "12.3ms"}, {1050, "1ms"}};
  for (const auto& c : cases) EXPECT_EQ(SamExposureText(c.us), QString::fromLatin1(c.text)) << c.us;
  // A default-constructed QLocale copies the current default, which is put back at the end so that
  // later tests do not run with a German decimal comma.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(SamExposureText(1500), QStringLiteral("1,5ms"));
  EXPECT_EQ(SamExposureText(2000), QStringLiteral("2ms"));
  QLocale::setDefault(before);
}

// The id and subkind open the simulated device, while familyFlags is handed to the pane
// separately. The two must describe the same family, or the dialog would use property numbers the
// device does not expect.
struct Device {
  const char* id;
  uint32_t subkind;
  uint32_t familyFlags;
};
constexpr Device kFbs{"simulated:fbs:64x48", 1, kFamilyFbs};
constexpr Device kSam{"simulated:sam:64x48", 3, kFamilySam};
constexpr Device kHisExtended{"simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended};
// Without the extended flag HisSwitch is false, so this device takes the camera control path for
// automatic exposure.
constexpr Device kHisPlain{"simulated:his:85:64x48", 2, kFamilyHis};

// Gives each test a running engine and a pane with the exposure and correction dialogs registered.
// A test calls Attach first, which sets dlg_, and then compares the dialog with the device behind
// it.
class FamilyExposure : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartEngine(sink_);
    testing::RegisterStandIns(registry_);
    RegisterExposureDialogs(registry_);
    RegisterCorrectionDialogs(registry_);
    // The setup points at members of the fixture, so those must outlive the pane.
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // Without an answer_ a dialog counts as cancelled, so no test waits for input.
    setup_.runDialog = [this](QDialog& dialog) { return answer_ ? answer_(dialog) : false; };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  // The pane goes first because it works on the raw engine handle; the handle is then released
  // while the engine library is still up.
  void TearDown() override {
    pane_.reset();
    handle_.reset();
    vgrab_fini();
  }
  void Attach(const Device& device) {
    // The pane lets go of the old device before handle_ is reset below; otherwise it would still
    // refer to a released handle.
    if (handle_ != nullptr) pane_->AttachCamera(LiveCameraInfo{});
    const CaptureSource record{device.id, "Simulated device", 3, device.subkind, nullptr};
    handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    ASSERT_NE(handle_, nullptr);
    // The device is started before the pane sees it, so the dialog loads from a running device.
    ASSERT_EQ(vgrab_start(handle_.get(), 4, 3, 0), 0);
    LiveCameraInfo live;
    live.engine = handle_.get();
    live.kind = int(kEngineDevice);
    // The dialog picks its family from these flags.
    live.flags = device.familyFlags;
    pane_->AttachCamera(live);
    dlg_ = dynamic_cast<CCameraExposureFbsHisSamDlg*>(pane_->Dialog("CCameraExposureFbsHisSamDlg"));
    ASSERT_TRUE(dlg_ != nullptr && dlg_->HasWindow());
  }
  // A separate wrapper on the same handle, so that tests read what reached the device and not what
  // the dialog believes.
  EngineCalls Engine() const { return EngineCalls(uint64_t(reinterpret_cast<uintptr_t>(handle_.get()))); }
  QSlider* Slider(int id) const { return Control<QSlider>(*dlg_, id); }
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*dlg_, id); }
  QString Label(int id) const { return Control<QLabel>(*dlg_, id)->text(); }
  bool Enabled(int id) const { return Control<QWidget>(*dlg_, id)->isEnabled(); }
  // setChecked does not emit clicked, so the handler that a real click would run is called by
  // hand.
  void SwitchAuto(bool on) {
    Button(1129)->setChecked(on);
    dlg_->OnAutoExposure();
  }

  // Members are built in this order and destroyed in reverse, so the clock also outlasts
  // everything declared below it.
  win::VirtualClockScope clock_;  // before any thread starts
  vgrab::testing::RecordingEventSink sink_;
  vgrab::testing::Handle handle_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::function<bool(QDialog&)> answer_;
  std::unique_ptr<CCameraPane> pane_;
  // Not owned: the pane holds the dialog, and each Attach looks it up again.
  CCameraExposureFbsHisSamDlg* dlg_ = nullptr;
};

// Follows the form through manual control, the defaults and automatic exposure, checking the
// device after each write as well as the widgets.
TEST_F(FamilyExposure, AnFbsDeviceRunsOnItsOwnRangesAndItsDefaults) {
  Attach(kFbs);
  EXPECT_EQ(Slider(1137)->minimum(), 1);
  EXPECT_EQ(Slider(1137)->maximum(), 999);
  EXPECT_EQ(Slider(1142)->maximum(), 63);
  EXPECT_EQ(Slider(1132)->maximum(), 19);
  SwitchAuto(false);
  EXPECT_EQ(Engine().GetFbs(7), 0);
  for (int id : {1137, 1142, 1144, 1157}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(1132));
  // setValue emits valueChanged just as a user's move does, so it runs the whole path through
  // OnSliderMoved to the device.
  Slider(1137)->setValue(250);  // linear: milliseconds
  EXPECT_EQ(Engine().GetFbs(12), 250);
  EXPECT_EQ(Button(1144)->text(), QStringLiteral("250ms"));
  Slider(1142)->setValue(40);
  EXPECT_EQ(Engine().GetFbs(14), 40);
  EXPECT_EQ(Button(1157)->text(), QStringLiteral("40"));

  // The expected numbers are the fixed FBS defaults: 16 ms, target 9 and gain 0.
  dlg_->Defaults();
  EXPECT_EQ(Button(1144)->text(), QStringLiteral("16ms"));
  EXPECT_EQ(Label(1139), QStringLiteral("9"));
  EXPECT_EQ(Engine().GetFbs(12), 16);
  EXPECT_EQ(Engine().GetFbs(68), 9);
  EXPECT_EQ(Engine().GetFbs(14), 0);
  EXPECT_EQ(Slider(1137)->value(), 16);

  SwitchAuto(true);
  EXPECT_EQ(Engine().GetFbs(7), 1);
  for (int id : {1137, 1142, 1144, 1157}) EXPECT_FALSE(Enabled(id)) << id;
  // Target moves are tried under automatic exposure, the state in which that slider is enabled.
  Slider(1132)->setValue(12);
  EXPECT_EQ(Engine().GetFbs(68), 12);
  // Under automatic exposure the device's own changes show at the next tick.
  Engine().PutFbs(12, 77);
  Engine().PutFbs(14, 5);
  // The tick is called directly, so the test does not depend on the timer firing.
  dlg_->OnTimer();
  EXPECT_EQ(dlg_->ExposureTime(), 77u);
  EXPECT_EQ(Slider(1137)->value(), 77);
  EXPECT_EQ(Button(1157)->text(), QStringLiteral("5"));
}

TEST_F(FamilyExposure, ASamDeviceCountsMicrosecondsOnTheCubeRootScale) {
  Attach(kSam);
  EXPECT_EQ(Label(1141), QStringLiteral("Exposure Target:"));
  EXPECT_EQ(Slider(1132)->minimum(), 16);
  EXPECT_EQ(Slider(1132)->maximum(), 208);
  // The expected limits are read from the device, so the test holds whatever range the simulation
  // reports.
  const std::optional<PropertyRange> expo = Engine().RangeSam(6), gain = Engine().RangeSam(5);
  ASSERT_TRUE(expo && gain);
  const ExposureSliderRange range = ExposureSliderRangeOf(uint32_t(expo->minimum), uint32_t(expo->maximum));
  EXPECT_EQ(Slider(1137)->minimum(), int(range.lo));
  EXPECT_EQ(Slider(1137)->maximum(), int(range.hi));
  EXPECT_EQ(Slider(1142)->maximum(), gain->maximum);

  SwitchAuto(false);
  EXPECT_EQ(Engine().GetSam(7), 0);
  dlg_->SetExposureGain(1500, 200);  // as the pane applies an exposure
  EXPECT_EQ(Engine().GetSam(6), 1500);
  EXPECT_EQ(Button(1144)->text(), QStringLiteral("1.5ms"));
  EXPECT_EQ(Engine().GetSam(5), 200);
  EXPECT_EQ(Slider(1142)->value(), 200);  // the slider agrees with the text
  // One above each maximum: both checks must refuse, and the device keeps 1500 and 200.
  dlg_->SetExposureGain(uint32_t(expo->maximum) + 1, uint32_t(gain->maximum) + 1);  // ignored
  EXPECT_EQ(Engine().GetSam(6), 1500);
  EXPECT_EQ(Engine().GetSam(5), 200);

  // The middle position is far from both limits, so clamping cannot hide a wrong conversion. The
  // expected time comes from the same scale function, so this checks how the dialog uses the
  // scale, not the scale itself.
  const int position = (Slider(1137)->minimum() + Slider(1137)->maximum()) / 2;
  Slider(1137)->setValue(position);
  EXPECT_EQ(uint32_t(Engine().GetSam(6).value_or(-1)),
            SliderPosToExposure(uint32_t(position), uint32_t(expo->minimum), uint32_t(expo->maximum)));

  dlg_->Defaults();
  // SAM defaults come from the device's reported ranges, unlike the fixed FBS numbers.
  EXPECT_EQ(Engine().GetSam(6), expo->def);
  EXPECT_EQ(Engine().GetSam(5), gain->def);
  EXPECT_EQ(Engine().GetSam(8), Engine().RangeSam(8)->def);
  EXPECT_EQ(Button(1144)->text(), SamExposureText(uint32_t(expo->def)));
}

// Covers the HIS paths that differ from the other families: property 19 as the switch,
// milliseconds behind a microsecond slider, gain through the amplifier, and polling that depends
// on the pane's group.
TEST_F(FamilyExposure, AnExtendedHisDeviceSwitchesThroughItsPropertyAndStopsPollingWhileCollapsed) {
  Attach(kHisExtended);
  EXPECT_EQ(Label(1141), xlate_qstring("ids_ec") + u':');
  SwitchAuto(false);
  EXPECT_EQ(Engine().GetHis(19), 0);
  SwitchAuto(true);
  EXPECT_EQ(Engine().GetHis(19), 1);

  // The exposure slider runs over microseconds; the device gets milliseconds.
  SwitchAuto(false);
  const std::optional<PropertyRange> expo = Engine().RangeHis(17);
  ASSERT_TRUE(expo);
  const int position = (Slider(1137)->minimum() + Slider(1137)->maximum()) / 2;
  Slider(1137)->setValue(position);
  // Mirrors the dialog's arithmetic: limits times 1000 going in, the result divided by 1000 and
  // cut to whole milliseconds.
  const uint32_t ms = SliderPosToExposure(uint32_t(position), uint32_t(expo->minimum) * 1000,
                                          uint32_t(expo->maximum) * 1000) / 1000;
  EXPECT_EQ(uint32_t(Engine().GetHis(17).value_or(-1)), ms);
  EXPECT_EQ(Button(1144)->text(), QString::asprintf("%ums", ms));
  // The gain goes through the device's amplifier.
  Slider(1142)->setValue(Slider(1142)->minimum() + 3);
  const std::optional<EngineControl::Value> gain = EngineControl::VideoProcAmp(Engine()).Get(vgrab::kProcAmpGain);
  ASSERT_TRUE(gain);
  EXPECT_EQ(gain->value, Slider(1142)->minimum() + 3);

  // Automatic exposure has to be on again, because OnTimer does nothing while the box is
  // unchecked.
  SwitchAuto(true);
  const int group = pane_->Tracked().exposure;
  ASSERT_GE(group, 0);
  pane_->CollapseGroup(group, false);  // groups start collapsed
  Engine().PutHis(17, int32_t(ms) + 5);  // the device's own change
  dlg_->OnTimer();
  // The dialog has taken over the 5 ms the device added, which proves that an expanded group is
  // polled.
  EXPECT_EQ(dlg_->ExposureTime(), ms + 5);
  pane_->CollapseGroup(group, true);
  Engine().PutHis(17, int32_t(ms) + 9);
  dlg_->OnTimer();
  EXPECT_EQ(dlg_->ExposureTime(), ms + 5);  // collapsed: nothing read
  pane_->CollapseGroup(group, false);
  dlg_->OnPaneLayoutChanged();  // expanding runs the tick at once
  EXPECT_EQ(dlg_->ExposureTime(), ms + 9);
}

TEST_F(FamilyExposure, APlainHisDeviceSwitchesThroughTheCameraControl) {
  Attach(kHisPlain);
  // Kept so that the last check can show that switching left property 19 alone.
  const int32_t his19 = Engine().GetHis(19).value_or(-1);
  // On, off and on again covers both directions, whatever state the device started in.
  for (bool on : {true, false, true}) {
    SwitchAuto(on);
    const std::optional<EngineControl::Value> v = EngineControl::CameraControl(Engine()).Get(vgrab::kCameraExposure);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->flags, on ? vgrab::kControlAuto : vgrab::kControlManual) << on;
  }
  EXPECT_EQ(Engine().GetHis(19), his19);  // not this device's switch
}

TEST_F(FamilyExposure, TheRefreshMessageReReadsTheExposureOfHisDevicesAboveLevelTen) {
  // The same steps run without and with the flag; only the second device may pick up the change.
  for (uint32_t extra : {0u, kFamilyHisAbove10}) {
    SCOPED_TRACE(extra);
    // A copy, since the flag is added to it for this round only.
    Device device = kHisExtended;
    device.familyFlags |= extra;
    // On the second round this replaces the first device, so the dialog and its values are loaded
    // afresh.
    Attach(device);
    const uint32_t shown = dlg_->ExposureTime();
    Engine().PutHis(17, int32_t(shown) + 3);
    ExposureRefreshEvent refresh(1);
    // sendEvent delivers before it returns, so the result can be checked at once.
    QCoreApplication::sendEvent(dlg_, &refresh);
    // Without the flag the dialog keeps its old time although the device has moved on by 3 ms.
    EXPECT_EQ(dlg_->ExposureTime(), extra != 0 ? shown + 3 : shown);
  }
}

TEST_F(FamilyExposure, EntriesAndTheStitchingViewReachTheDevice) {
  Attach(kFbs);
  SwitchAuto(false);
  // Plays the user: fills in the field, presses OK and reports whether the dialog accepted. An
  // entry that the dialog refused would count as cancelled.
  answer_ = [](QDialog& dialog) {
    Control<QLineEdit>(dialog, 1039)->setText(QStringLiteral("123"));
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  };
  dlg_->EnterExposure();
  EXPECT_EQ(Engine().GetFbs(12), 123);
  EXPECT_EQ(Slider(1137)->value(), 123);
  // The gain dialog has its entry field under the same number as the exposure dialog, so only the
  // text differs; 33 lies within the FBS gain range of 0 to 63.
  answer_ = [](QDialog& dialog) {
    Control<QLineEdit>(dialog, 1039)->setText(QStringLiteral("33"));
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  };
  dlg_->EnterGain();
  EXPECT_EQ(Engine().GetFbs(14), 33);
  EXPECT_EQ(Slider(1142)->value(), 33);

  // Automatic exposure must be on beforehand, so that the test can see live stitching switch it
  // off and the end of stitching bring it back.
  SwitchAuto(true);
  pane_->SetActivityFlags(true, kActivityLiveStitching);
  EXPECT_EQ(Engine().GetFbs(7), 0);
  pane_->SetActivityFlags(false, kActivityLiveStitching);
  EXPECT_EQ(Engine().GetFbs(7), 1);
}


// ---- The form of a plain (DirectShow-class) device ----

TEST(ControlExposureText, IsMillisecondsOfTheWholePowerOfTwo) {
  // The argument is a power of two in seconds: 2^-5 is 1/32 s, or 31.25 ms, and 2^-13 is about
  // 0.12207 ms, shown with three decimals as 0.122.
  EXPECT_EQ(ControlExposureText(-5), QStringLiteral("31.250ms"));
  EXPECT_EQ(ControlExposureText(0), QStringLiteral("1000.000ms"));
  EXPECT_EQ(ControlExposureText(-13), QStringLiteral("0.122ms"));
}

// Reuses the engine and pane of the base fixture but attaches a device without family flags, for
// which the pane offers the UVC form. Here dlg_ stays null, and the tests use uvc_.
class UvcExposure : public FamilyExposure {
 protected:
  // Unlike Attach, this does not detach an earlier camera, so call it once per pane.
  void AttachPlain() {
    const CaptureSource record{"simulated:uvc:64x48", "Simulated device", 3, 0, nullptr};
    handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    ASSERT_NE(handle_, nullptr);
    ASSERT_EQ(vgrab_start(handle_.get(), 4, 3, 0), 0);
    LiveCameraInfo live;
    live.engine = handle_.get();
    live.kind = int(kEngineDevice);
    pane_->AttachCamera(live);
    uvc_ = dynamic_cast<CCameraExposureUvcDlg*>(pane_->Dialog("CCameraExposureUvcDlg"));
    ASSERT_TRUE(uvc_ != nullptr && uvc_->HasWindow());
  }
  EngineControl::Value Exposure() const {
    // A failed read yields numbers the tests do not expect, so it shows up as a failed comparison.
    return EngineControl::CameraControl(Engine()).Get(vgrab::kCameraExposure).value_or(EngineControl::Value{-99, -1});
  }
  QSlider* UvcSlider(int id) const { return Control<QSlider>(*uvc_, id); }
  QAbstractButton* UvcBox(int id) const { return Control<QAbstractButton>(*uvc_, id); }
  QString UvcText(int id) const { return Control<QLabel>(*uvc_, id)->text(); }

  CCameraExposureUvcDlg* uvc_ = nullptr;
};

TEST_F(UvcExposure, TheCameraControlsExposureAndTheAmplifiersGainAreShownAndWritten) {
  AttachPlain();
  const std::optional<EngineControl::Range> range = EngineControl::CameraControl(Engine()).GetRange(vgrab::kCameraExposure);
  ASSERT_TRUE(range);
  EXPECT_EQ(UvcSlider(1137)->minimum(), range->minimum);  // the logarithms themselves
  EXPECT_EQ(UvcSlider(1137)->maximum(), range->maximum);
  EXPECT_EQ(UvcText(1144), ControlExposureText(Exposure().value));
  EXPECT_FALSE(Control<QWidget>(*uvc_, 1411)->isEnabled());  // no low-light control

  UvcBox(1129)->setChecked(false);
  uvc_->OnAutoExposure();
  EXPECT_EQ(Exposure().flags, vgrab::kControlManual);
  EXPECT_TRUE(UvcSlider(1137)->isEnabled());
  // One step above the minimum is a valid position that differs from the lower limit.
  UvcSlider(1137)->setValue(range->minimum + 1);
  EXPECT_EQ(Exposure().value, range->minimum + 1);
  EXPECT_EQ(UvcText(1144), ControlExposureText(range->minimum + 1));
  const int gain = UvcSlider(1142)->minimum() + 7;
  UvcSlider(1142)->setValue(gain);
  EXPECT_EQ(EngineControl::VideoProcAmp(Engine()).Get(vgrab::kProcAmpGain)->value, gain);
  EXPECT_EQ(UvcText(1157), QString::number(gain));

  // The defaults are compared with the ranges the device itself reports for exposure and gain.
  uvc_->Defaults();
  EXPECT_EQ(Exposure().value, range->def);
  EXPECT_EQ(EngineControl::VideoProcAmp(Engine()).Get(vgrab::kProcAmpGain)->value,
            EngineControl::VideoProcAmp(Engine()).GetRange(vgrab::kProcAmpGain)->def);

  UvcBox(1129)->setChecked(true);
  uvc_->OnAutoExposure();
  EXPECT_EQ(Exposure().flags, vgrab::kControlAuto);
  EXPECT_FALSE(UvcSlider(1137)->isEnabled());
}

// Unlike the family form, whose tick does not read the automatic switch, this one follows the
// switch as well as the time.
TEST_F(UvcExposure, TheTimerFollowsWhatTheDeviceChangesByItself) {
  AttachPlain();
  UvcBox(1129)->setChecked(true);
  uvc_->OnAutoExposure();
  const std::optional<EngineControl::Range> range = EngineControl::CameraControl(Engine()).GetRange(vgrab::kCameraExposure);
  ASSERT_TRUE(range);
  // The device leaves automatic exposure with another time (another program, its
  // own buttons): one tick later the form shows both.
  ASSERT_GE(EngineControl::CameraControl(Engine()).Set(vgrab::kCameraExposure, range->maximum, vgrab::kControlManual), 0);
  uvc_->OnTimer();
  EXPECT_EQ(uvc_->ExposureTime(), range->maximum);
  EXPECT_EQ(UvcSlider(1137)->value(), range->maximum);
  EXPECT_FALSE(UvcBox(1129)->isChecked());
  EXPECT_TRUE(UvcSlider(1137)->isEnabled());
  ASSERT_GE(EngineControl::CameraControl(Engine()).Set(vgrab::kCameraExposure, range->def, vgrab::kControlAuto), 0);
  // The box is unchecked by now, so this tick shows that the form keeps polling in manual mode;
  // otherwise it could not notice the return to automatic.
  uvc_->OnTimer();
  EXPECT_TRUE(UvcBox(1129)->isChecked());
  EXPECT_FALSE(UvcSlider(1137)->isEnabled());
}

// ---- The correction groups of engine sources ----

TEST_F(UvcExposure, ThePlainDevicesDarkFieldRunsThroughTheEngineAndExportsABitmap) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bitmap = dir.filePath(QStringLiteral("dark.bmp"));
  setup_.chooseSaveFile = [bitmap](const QString& filter, const QString& extension) {
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Bitmap Files|*.bmp|")));
    EXPECT_EQ(extension, QStringLiteral(".bmp"));
    return bitmap;
  };
  // The pane is built again so that it starts with the file chooser just added to the setup.
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  AttachPlain();
  auto* dfc = dynamic_cast<CCameraCorrectionDlg*>(pane_->Dialog("CCameraDfcDlg"));
  ASSERT_TRUE(dfc != nullptr && dfc->HasWindow());
  EXPECT_FALSE(Control<QWidget>(*dfc, 1450)->isEnabled());  // nothing held yet
  EXPECT_FALSE(Control<QWidget>(*dfc, 1131)->isEnabled());
  EXPECT_TRUE(Control<QWidget>(*dfc, 1092)->isEnabled());

  // Two frames are asked for, which keeps the collection short.
  Control<QLineEdit>(*dfc, 1039)->setText(QStringLiteral("2"));
  dfc->Capture();
  // Ends as soon as a dark field is held and gives up after 100 waits of 50 ms, five seconds on
  // the virtual clock.
  for (int i = 0; i < 100 && !Engine().HasDfc(); ++i) win::SleepMs(50);  // frames on the virtual clock
  ASSERT_TRUE(Engine().HasDfc());
  // The image frame's progress as it posts it (1127), then its end.
  pane_->OnDarkFieldProgress(1, 2);
  EXPECT_EQ(Control<QLabel>(*dfc, 1141)->text(), QStringLiteral("1 / 2"));
  // Zero of zero marks the end: the progress text is cleared and the two controls that depend on a
  // held dark field become usable.
  pane_->OnDarkFieldProgress(0, 0);
  EXPECT_TRUE(Control<QLabel>(*dfc, 1141)->text().isEmpty());
  EXPECT_TRUE(Control<QWidget>(*dfc, 1450)->isEnabled());
  EXPECT_TRUE(Control<QWidget>(*dfc, 1131)->isEnabled());
  // Compared with the engine's own state, so the test does not assume whether a capture also
  // switches the correction on.
  EXPECT_EQ(Control<QAbstractButton>(*dfc, 1450)->isChecked(), Engine().IsDfc());

  dfc->Export();
  QFile file(bitmap);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A bitmap file begins with these two letters; the rest of the content is tested by importing it
  // below.
  EXPECT_EQ(file.read(2), QByteArray("BM"));
  file.close();

  // The bitmap comes back in; a file of another kind is refused with a message.
  RecordingMessageSink messages;
  QString chosen = bitmap;
  // Captures chosen by reference, so changing that string later makes the same chooser return the
  // second file.
  setup_.chooseOpenFile = [&chosen](const QString& filter) {
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Bitmap Files|*.bmp|")));
    return chosen;
  };
  // Only the pane is replaced. The device stays open in handle_, which is why it is attached by
  // hand here: AttachPlain would open a new one.
  pane_.reset();
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  LiveCameraInfo live;
  live.engine = handle_.get();
  live.kind = int(kEngineDevice);
  pane_->AttachCamera(live);
  // The earlier pointer belonged to the pane that is gone, so the dialog has to be looked up
  // again.
  dfc = dynamic_cast<CCameraCorrectionDlg*>(pane_->Dialog("CCameraDfcDlg"));
  ASSERT_NE(dfc, nullptr);
  dfc->Import();
  EXPECT_TRUE(messages.texts.isEmpty());
  EXPECT_TRUE(Engine().HasDfc());
  EXPECT_TRUE(Control<QWidget>(*dfc, 1131)->isEnabled());
  // The name ends in .bmp but the content is plain text, so the refusal has to come from reading
  // the file, not from its extension.
  chosen = dir.filePath(QStringLiteral("text.bmp"));
  QFile text(chosen);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no bitmap");
  // Closing writes the buffered text out before the import opens the file.
  text.close();
  dfc->Import();
  ASSERT_EQ(messages.texts.size(), 1);
  // Either message is accepted, as long as exactly one appears and it is an error.
  EXPECT_TRUE(messages.texts[0] == xlate_qstring("ids_dfcimportmis") ||
              messages.texts[0] == xlate_qstring("ids_dfcimportfail"));
  EXPECT_EQ(messages.icons[0], MessageIcon::Error);
}

TEST_F(FamilyExposure, TheFlatFieldOfASamDeviceUsesItsPropertiesAndAnFbsDeviceHasNone) {
  Attach(kSam);
  auto* ffc = dynamic_cast<CCameraCorrectionDlg*>(pane_->Dialog("CCameraFfcDlg"));
  ASSERT_TRUE(ffc != nullptr && ffc->HasWindow());
  EXPECT_TRUE(Control<QWidget>(*ffc, 1570)->isEnabled());
  Control<QLineEdit>(*ffc, 1039)->setText(QStringLiteral("4"));
  ffc->Capture();
  EXPECT_EQ(uint32_t(Engine().GetSam(23).value_or(0)), 4u | 0xFF000000u);
  EXPECT_EQ(Engine().GetSam(24), 1);
  // The frame count is also kept in the profile, under the group's own section.
  EXPECT_EQ(profile_.GetProfileInt("CameraFfc", "Num", 0), 4);
  // The device's notification (0x002) shows its state word: 3 of 10 frames, on.
  Engine().PutSam(23, 0x000A0301);
  pane_->OnDeviceEvent(0x002);
  EXPECT_EQ(Control<QLabel>(*ffc, 1141)->text(), QStringLiteral("3 / 10"));
  EXPECT_TRUE(Control<QAbstractButton>(*ffc, 1494)->isChecked());
  EXPECT_TRUE(Control<QWidget>(*ffc, 1131)->isEnabled());
  Engine().PutSam(23, 2);  // held, switched off, no collection
  pane_->OnDeviceEvent(0x002);
  // The count bytes are zero now, so no progress is shown, yet the switch stays enabled because a
  // flat field is held.
  EXPECT_TRUE(Control<QLabel>(*ffc, 1141)->text().isEmpty());
  EXPECT_FALSE(Control<QAbstractButton>(*ffc, 1494)->isChecked());
  EXPECT_TRUE(Control<QWidget>(*ffc, 1494)->isEnabled());

  // FBS devices have no flat field: a group of one stays disabled.
  Attach(kFbs);
  // The dialog gets a pointer to this copy. Locals are destroyed in reverse order, so the dialog
  // goes before both the state and the host widget.
  CameraPaneState state = pane_->State();
  QWidget host;
  CCameraFfcDlg alone(&state);
  ASSERT_TRUE(alone.CreateFromTemplate(kTemplateCameraFfc, &host));
  for (int id : {1494, 1570, 1039, 1101, 1131}) EXPECT_FALSE(Control<QWidget>(alone, id)->isEnabled()) << id;
}
}  // namespace
}  // namespace kestrix::camera
