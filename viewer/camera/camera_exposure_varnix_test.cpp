// The exposure-and-gain group on simulated Varnix cameras, loaded as the program
// loads the library and attached to the pane: what the controls show and enable from
// the device block, and what they write (read back from the camera).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QSlider>

#include <functional>
#include <string>
#include <vector>

#include "camera_exposure_dialog.h"
#include "camera_exposure_uvc_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "dialog_template.h"
#include "exposure_slider_scale.h"
#include "exposure_text.h"
#include "profile_store.h"
#include "varnix_calls.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// VARNIX_SIMULATE lists vmono first (panel variant 2, the Varnix form), then v1080
// (variant 7, whose group is the Ostrel form driving a Varnix camera).
constexpr const char* kMono = "sim0-vmono";
constexpr const char* kColour = "sim1-v1080";
// Drives CCameraExposureUvcDlg, the one form here that does not go through Attach.
constexpr const char* kTemperatureOnly = "sim2-v4k";  // variant 4: the plain device's form

// Each test gets a freshly loaded set of entry points, a pane with its own registry and profile,
// and at most one open camera at a time. Checks compare three sources: the controls, the device
// block handed to the dialogs, and the parameters read back from the camera.
class VarnixExposure : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so they are reached through
    // dlsym on this handle.
    lib_ = dlopen(VARNIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib_, "Varnix_Open"));
    stop_ = reinterpret_cast<decltype(stop_)>(dlsym(lib_, "Varnix_Stop"));
    // A fatal failure here skips the test body but not TearDown, which copes with a pane and a
    // camera that are still null.
    ASSERT_TRUE(open_ && stop_);
    testing::RegisterStandIns(registry_);
    RegisterExposureDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // Calls are requested by bare name and the prefix is added here, so a request for "Stop" looks
    // up "Varnix_Stop".
    setup_.varnix = VarnixCalls([this](const char* name) { return dlsym(lib_, ("Varnix_" + std::string(name)).c_str()); });
    // The camera's own block, changed where a test describes another device.
    setup_.varnixDevice = [this](void* handle) -> const VarnixDeviceInfo* {
      // The block is copied afresh on each request and edited afterwards, so changes from an
      // earlier edit_ do not pile up. The pointer returned refers to the fixture's member, which
      // the next request overwrites.
      if (!setup_.varnix.CopyDevice(handle, block_)) return nullptr;
      if (edit_) edit_(block_);
      return &block_;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  void TearDown() override {
    // The pane goes first because its dialogs still hold the camera handle, which must not be
    // stopped under them.
    pane_.reset();
    if (camera_ != nullptr) stop_(camera_);
  }
  // Opens and attaches `id`; the exposure group's dialog of its variant.
  CCameraExposureBaseDlg* Attach(const char* id, const char* className = "CCameraExposureVarnixDlg") {
    // One handle is kept, and TearDown stops just that one. A test that attaches a second time
    // therefore calls stop_ on the first camera beforehand.
    camera_ = open_(id);
    EXPECT_NE(camera_, nullptr);
    LiveCameraInfo live;
    live.camera = camera_;
    live.kind = int(kVarnixCamera);
    pane_->AttachCamera(live);
    // A dialog of another class yields null here. The expectation does not end the test, so
    // callers wrap the call in ASSERT_NE before they use dlg_.
    auto* dlg = dynamic_cast<CCameraExposureBaseDlg*>(pane_->Dialog(className));
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << className;
    dlg_ = dlg;
    return dlg;
  }
  int32_t Para(int32_t id) const {
    // Asks the camera and not the dialog, so it proves that a write arrived. A failed read is
    // recorded as a failure and gives -1.
    const std::optional<int32_t> v = setup_.varnix.GetPara(camera_, id);
    EXPECT_TRUE(v) << id;
    return v.value_or(-1);
  }
  // Changes the camera behind the dialog's back; where the dialog should hear of it, the test
  // delivers the event or refresh itself.
  void Put(int32_t id, int32_t value) const { setup_.varnix.PutPara(camera_, id, value); }
  QSlider* Slider(int id) const { return Control<QSlider>(*dlg_, id); }
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*dlg_, id); }
  bool Enabled(int id) const { return Control<QWidget>(*dlg_, id)->isEnabled(); }
  void SwitchAuto(bool on) {
    // setChecked emits no clicked signal, so the handler is called by hand after the box has its
    // new state, the order a real click has.
    Button(1129)->setChecked(on);
    dlg_->OnAutoExposure();
  }
  // A drag of a slider to `position`, held (the user has not let go yet).
  void Drag(int id, int position) {
    // The handle must be down before the value changes, because a handler of the change may ask
    // isSliderDown to tell a drag from a click.
    Slider(id)->setSliderDown(true);
    Slider(id)->setValue(position);
  }

  void* lib_ = nullptr;
  HVarnix (*open_)(const char*) = nullptr;
  int32_t (*stop_)(HVarnix) = nullptr;
  HVarnix camera_ = nullptr;
  VarnixDeviceInfo block_{};
  // Takes effect when a block is next requested, so a test sets it before attaching.
  std::function<void(VarnixDeviceInfo&)> edit_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  CCameraExposureBaseDlg* dlg_ = nullptr;
};

TEST_F(VarnixExposure, TheVarnixFormShowsTheBlocksRangesAndTheCamerasValues) {
  ASSERT_NE(Attach(kMono), nullptr);
  EXPECT_EQ(pane_->State().panelVariant, 2);
  const VarnixParamInfo& expo = block_.params[kVarnixExposureTime];
  // The expected limits come from the same conversion the dialog's scale uses, because slider
  // positions are not microseconds.
  const ExposureSliderRange range = ExposureSliderRangeOf(uint32_t(expo.minimum), uint32_t(expo.maximum));
  EXPECT_EQ(Slider(1137)->minimum(), int(range.lo));
  EXPECT_EQ(Slider(1137)->maximum(), int(range.hi));
  EXPECT_EQ(Slider(1142)->minimum(), block_.params[kVarnixGain].minimum);
  EXPECT_EQ(Slider(1142)->maximum(), block_.params[kVarnixGain].maximum);
  EXPECT_EQ(Slider(1132)->minimum(), block_.params[kVarnixAeTarget].minimum);
  EXPECT_EQ(Slider(1132)->maximum(), block_.params[kVarnixAeTarget].maximum);
  EXPECT_EQ(Button(1144)->text(), FormatExposureTime(uint32_t(Para(kVarnixExposureTime))));
  EXPECT_EQ(Slider(1142)->value(), Para(kVarnixGain));
  EXPECT_EQ(Control<QLabel>(*dlg_, 1139)->text(), QString::number(Para(kVarnixAeTarget)));
  EXPECT_EQ(Control<QLabel>(*dlg_, 1141)->text(), QStringLiteral("Exposure Target:"));
  // A control missing from the form is reported as null, which differs from one that is present
  // but disabled, as 1092 is on the form of variant 7.
  EXPECT_EQ(Control<QWidget>(*dlg_, 1092), nullptr);  // no options in this form
  // Automatic exposure is off on the simulated camera: everything manual is usable,
  // the target is not.
  for (int id : {1129, 1137, 1142, 1144, 1157, 1316}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(1132));
}

TEST_F(VarnixExposure, SlidersEntriesAndDefaultsWriteTheParameters) {
  ASSERT_NE(Attach(kMono), nullptr);
  const int position = (Slider(1137)->minimum() + Slider(1137)->maximum()) / 2;
  Slider(1137)->setValue(position);  // a click on the groove: no drag
  const VarnixParamInfo& expo = block_.params[kVarnixExposureTime];
  // The position is converted back to a time to get the expected value, since many exposures may
  // share the neighbourhood of one position.
  const uint32_t us = SliderPosToExposure(uint32_t(position), uint32_t(expo.minimum), uint32_t(expo.maximum));
  EXPECT_EQ(uint32_t(Para(kVarnixExposureTime)), us);
  EXPECT_EQ(Button(1144)->text(), FormatExposureTime(us));
  Slider(1142)->setValue(300);
  EXPECT_EQ(Para(kVarnixGain), 300);
  EXPECT_EQ(Button(1157)->text(), GainText(300, uint16_t(block_.params[kVarnixGain].minimum), 0));

  dlg_->SetExposureGain(20'000, 400);
  EXPECT_EQ(Para(kVarnixExposureTime), 20'000);
  EXPECT_EQ(Para(kVarnixGain), 400);
  EXPECT_EQ(Slider(1142)->value(), 400);
  // Both values are out of range and both parameters keep their former values, 20'000 and 400. The
  // case does not show what happens when just one of the two is out of range.
  dlg_->SetExposureGain(uint32_t(expo.maximum) + 1, 99'999);  // outside: ignored
  EXPECT_EQ(Para(kVarnixExposureTime), 20'000);
  EXPECT_EQ(Para(kVarnixGain), 400);

  SwitchAuto(true);
  // The target is moved first, so that the check after Defaults sees a value being restored and
  // not one that was never touched.
  Put(kVarnixAeTarget, 200);
  dlg_->Defaults();  // the block's defaults; automatic exposure back to its default
  EXPECT_EQ(Para(kVarnixAeTarget), block_.params[kVarnixAeTarget].def);
  EXPECT_EQ(Para(kVarnixExposureTime), expo.def);
  EXPECT_EQ(Para(kVarnixGain), block_.params[kVarnixGain].def);
  EXPECT_EQ(Para(kVarnixAutoExposure), block_.params[kVarnixAutoExposure].def);
  EXPECT_EQ(Button(1129)->isChecked(), block_.params[kVarnixAutoExposure].def != 0);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1139)->text(), QString::number(block_.params[kVarnixAeTarget].def));
  EXPECT_EQ(dlg_->ExposureTime(), uint32_t(expo.def));
}

TEST_F(VarnixExposure, AutomaticExposureWritesItsSwitchAndDisablesTheManualControls) {
  ASSERT_NE(Attach(kMono), nullptr);
  SwitchAuto(true);
  EXPECT_EQ(Para(kVarnixAutoExposure), 1);
  // The switch swaps the two groups: the manual sliders and entries go dead while the target
  // slider comes alive, and switching back reverses it.
  for (int id : {1137, 1142, 1144, 1157}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(1132));
  Slider(1132)->setValue(150);
  EXPECT_EQ(Para(kVarnixAeTarget), 150);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1139)->text(), QStringLiteral("150"));
  SwitchAuto(false);
  EXPECT_EQ(Para(kVarnixAutoExposure), 0);
  for (int id : {1137, 1142, 1144, 1157}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(1132));
}

TEST_F(VarnixExposure, TheCamerasEventsShowExceptWhileTheUserDragsThatSlider) {
  ASSERT_NE(Attach(kMono), nullptr);
  // The camera's own change, reported as the live window routes it.
  Put(kVarnixExposureTime, 30'000);
  // The event is delivered by hand with the value just put into the camera, so a dialog that reads
  // the camera again and one that trusts the event agree.
  pane_->OnCameraParamEvent(kVarnixExposureTime, 30'000);
  EXPECT_EQ(dlg_->ExposureTime(), 30'000u);
  EXPECT_EQ(Button(1144)->text(), FormatExposureTime(30'000));

  const int position = Slider(1137)->minimum() + 1;
  Drag(1137, position);
  const uint32_t dragged = uint32_t(Para(kVarnixExposureTime));
  // Makes sure that the drag really wrote something; otherwise the check that the event was
  // ignored would prove nothing.
  EXPECT_NE(dragged, 30'000u);
  Put(kVarnixExposureTime, 40'000);
  pane_->OnCameraParamEvent(kVarnixExposureTime, 40'000);
  EXPECT_EQ(dlg_->ExposureTime(), dragged);  // ignored during the drag
  EXPECT_EQ(Slider(1137)->value(), position);
  // setSliderDown(false) emits sliderReleased. The camera holds 40'000 by now, so that value
  // replaces the dragged one.
  Slider(1137)->setSliderDown(false);  // released: the camera's value is read back
  EXPECT_EQ(dlg_->ExposureTime(), 40'000u);
  EXPECT_EQ(Button(1144)->text(), FormatExposureTime(40'000));

  Drag(1142, 700);
  // The 900 is sent as an event but never put into the camera. After the release the slider must
  // therefore show the camera's own gain, and it takes 900 only when the event comes again.
  pane_->OnCameraParamEvent(kVarnixGain, 900);
  EXPECT_EQ(Slider(1142)->value(), 700);
  Slider(1142)->setSliderDown(false);
  EXPECT_EQ(Slider(1142)->value(), Para(kVarnixGain));
  pane_->OnCameraParamEvent(kVarnixGain, 900);
  EXPECT_EQ(Slider(1142)->value(), 900);

  pane_->OnCameraParamEvent(kVarnixAutoExposure, 1);  // event 11 checks the box
  EXPECT_TRUE(Button(1129)->isChecked());
  // The event must update the enabled state as well as the box.
  EXPECT_FALSE(Enabled(1137));
  pane_->OnCameraParamEvent(kVarnixAeTarget, 77);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1139)->text(), QStringLiteral("77"));
  pane_->OnCameraParamEvent(kVarnixAutoExposure, 0);
  EXPECT_FALSE(Button(1129)->isChecked());
  EXPECT_TRUE(Enabled(1137));
}

TEST_F(VarnixExposure, ARefreshMessageReadsTheCameraAndAfterAFrequencyChangeMaySwitchAutomaticExposureOn) {
  ASSERT_NE(Attach(kMono), nullptr);
  Put(kVarnixExposureTime, 12'345);
  Put(kVarnixGain, 555);
  Put(kVarnixAeTarget, 99);
  // sendEvent runs the handler before it returns and does not take ownership, so the event can
  // live on the stack and be checked straight after; the second one is even sent twice.
  ExposureRefreshEvent all(0);
  QCoreApplication::sendEvent(dlg_, &all);
  EXPECT_EQ(dlg_->ExposureTime(), 12'345u);
  EXPECT_EQ(Slider(1142)->value(), 555);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1139)->text(), QStringLiteral("99"));
  ExposureRefreshEvent flicker(2);  // this camera does not ask for it
  QCoreApplication::sendEvent(dlg_, &flicker);
  EXPECT_EQ(Para(kVarnixAutoExposure), 0);

  // Sets one flag and keeps the others. The same event that left automatic exposure off must now
  // turn it on, which shows that the block decides.
  edit_ = [](VarnixDeviceInfo& b) { b.flags |= kVarnixInfoAeAfterFlicker; };
  stop_(camera_);
  ASSERT_NE(Attach(kMono), nullptr);
  QCoreApplication::sendEvent(dlg_, &flicker);
  EXPECT_EQ(Para(kVarnixAutoExposure), 1);
  EXPECT_TRUE(Button(1129)->isChecked());
}

TEST_F(VarnixExposure, ACameraLockedInAutomaticExposureOffersNoExposureOrGainControl) {
  // The lock is described in the block alone; the simulated camera itself stays at 0, which is
  // what lets the last check show that nothing was written.
  edit_ = [](VarnixDeviceInfo& b) {
    b.params[kVarnixAutoExposure].fixed = 1;
    b.params[kVarnixAutoExposure].def = 1;
  };
  ASSERT_NE(Attach(kMono), nullptr);
  for (int id : {1129, 1137, 1142, 1144, 1157, 1316}) EXPECT_FALSE(Enabled(id)) << id;
  const int32_t us = Para(kVarnixExposureTime);
  // Both requested values differ from what the camera has, so a write that slipped through the
  // lock would show.
  dlg_->SetExposureGain(uint32_t(us) + 1000, 700);
  dlg_->Defaults();
  EXPECT_EQ(Para(kVarnixExposureTime), us);
  EXPECT_NE(Para(kVarnixGain), 700);
  EXPECT_EQ(Para(kVarnixAutoExposure), 0);  // the switch is never written

  // Locked with automatic exposure off by default: the switch alone is withheld.
  edit_ = [](VarnixDeviceInfo& b) { b.params[kVarnixAutoExposure].fixed = 1; };
  // The new attachment copies the block again, so the default of 1 set by the earlier edit is gone
  // and just the lock remains.
  stop_(camera_);
  ASSERT_NE(Attach(kMono), nullptr);
  EXPECT_FALSE(Enabled(1129));
  for (int id : {1137, 1142, 1144, 1157, 1316}) EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(VarnixExposure, AnAdjustableCompensationTakesTheTargetSliderAndItsLabel) {
  edit_ = [](VarnixDeviceInfo& b) {
    b.params[kVarnixAeTarget].fixed = 1;  // compensation instead of a target
    b.params[kVarnixCompensation] = {0, -8, 8, 2};
  };
  ASSERT_NE(Attach(kMono), nullptr);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1141)->text(), xlate_qstring("ids_ec") + u':');
  // Guards the comparison above, which an empty translation would also satisfy with nothing but
  // the colon.
  EXPECT_FALSE(xlate_qstring("ids_ec").isEmpty());
  // The lower limit is negative, so the range has to reach the slider as signed numbers.
  EXPECT_EQ(Slider(1132)->minimum(), -8);
  EXPECT_EQ(Slider(1132)->maximum(), 8);
  SwitchAuto(true);
  EXPECT_TRUE(Enabled(1132));

  // A fixed compensation leaves the target slider disabled, even under automatic
  // exposure, and Defaults writes no target.
  edit_ = [](VarnixDeviceInfo& b) { b.params[kVarnixAeTarget].fixed = 1; };
  stop_(camera_);
  ASSERT_NE(Attach(kMono), nullptr);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1141)->text(), QStringLiteral("Exposure Target:"));
  SwitchAuto(true);
  EXPECT_FALSE(Enabled(1132));
  // The camera is given 90 by hand. Defaults must leave it there, while the label shows 120, so
  // the label is no evidence of a write here.
  Put(kVarnixAeTarget, 90);
  SwitchAuto(false);
  dlg_->Defaults();
  EXPECT_EQ(Para(kVarnixAeTarget), 90);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1139)->text(), QStringLiteral("120"));
}

TEST_F(VarnixExposure, TheOstrelFormOfVariantSevenDrivesTheVarnixCameraWithoutItsOptions) {
  ASSERT_NE(Attach(kColour, "CCameraExposureDlg"), nullptr);
  EXPECT_EQ(pane_->State().panelVariant, 7);
  // On this form the options control exists but is disabled for a Varnix camera.
  EXPECT_FALSE(Enabled(1092));
  Slider(1142)->setValue(250);
  EXPECT_EQ(Para(kVarnixGain), 250);
  SwitchAuto(true);
  EXPECT_EQ(Para(kVarnixAutoExposure), 1);
  EXPECT_FALSE(Enabled(1137));
}

TEST_F(VarnixExposure, TheFormOfVariantFourWritesMicrosecondsAndHoldsOffEventsDuringADrag) {
  // The steps of Attach are written out because this dialog does not derive from
  // CCameraExposureBaseDlg, so the cast there would give null. camera_ is still set, which keeps
  // Para, Put and TearDown working, but dlg_ stays null and the helpers that use it must not be
  // called.
  camera_ = open_(kTemperatureOnly);
  ASSERT_NE(camera_, nullptr);
  LiveCameraInfo live;
  live.camera = camera_;
  live.kind = int(kVarnixCamera);
  pane_->AttachCamera(live);
  EXPECT_EQ(pane_->State().panelVariant, 4);
  auto* uvc = dynamic_cast<CCameraExposureUvcDlg*>(pane_->Dialog("CCameraExposureUvcDlg"));
  ASSERT_TRUE(uvc != nullptr && uvc->HasWindow());
  QSlider* exposure = Control<QSlider>(*uvc, 1137);
  const auto text = [uvc] { return Control<QLabel>(*uvc, 1144)->text(); };
  EXPECT_EQ(text(), QString::asprintf("%.3fms", Para(kVarnixExposureTime) / 1000.0));
  EXPECT_FALSE(Control<QWidget>(*uvc, 1411)->isEnabled());  // the compensation is fixed

  const int position = exposure->minimum() + 2;
  // With the handle down, OnSliderMoved sets expoDragging_ and OnParamEvent then drops the 50'000
  // report; the exposure stays at the dragged value until release.
  exposure->setSliderDown(true);
  exposure->setValue(position);
  const VarnixParamInfo& expo = block_.params[kVarnixExposureTime];
  const auto us = int32_t(SliderPosToExposure(uint32_t(position), uint32_t(expo.minimum), uint32_t(expo.maximum)));
  EXPECT_EQ(Para(kVarnixExposureTime), us);
  Put(kVarnixExposureTime, 50'000);
  pane_->OnCameraParamEvent(kVarnixExposureTime, 50'000);
  EXPECT_EQ(uvc->ExposureTime(), us);
  // The release reads 50'000 microseconds back from the camera, and 50'000 / 1000.0 gives the text
  // "50.000ms".
  exposure->setSliderDown(false);
  EXPECT_EQ(uvc->ExposureTime(), 50'000);
  EXPECT_EQ(text(), QStringLiteral("50.000ms"));

  Control<QSlider>(*uvc, 1142)->setValue(321);
  EXPECT_EQ(Para(kVarnixGain), 321);
  uvc->Defaults();
  EXPECT_EQ(Para(kVarnixExposureTime), expo.def);
  EXPECT_EQ(Para(kVarnixGain), block_.params[kVarnixGain].def);
  Control<QAbstractButton>(*uvc, 1129)->setChecked(true);
  // The handler writes the default exposure first and the switch second, then disables the
  // exposure slider.
  uvc->OnAutoExposure();
  EXPECT_EQ(Para(kVarnixAutoExposure), 1);
  EXPECT_FALSE(exposure->isEnabled());
  pane_->OnCameraParamEvent(kVarnixAutoExposure, 0);
  EXPECT_FALSE(Control<QAbstractButton>(*uvc, 1129)->isChecked());
}

}  // namespace
}  // namespace kestrix::camera
