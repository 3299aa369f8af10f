// The temperature-and-tint white-balance groups on simulated Varnix cameras, loaded
// as the program loads the library and attached to the pane: the one-shot form, the
// automatic-switch form, cameras with a fixed temperature or an automatic white
// balance that is always on, and the dragged-slider rule. Effects are read back
// with the library's parameter read.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QSlider>

#include <string>

#include "camera_attach.h"
#include "camera_exposure_dialog.h"
#include "camera_hsb_dialog.h"
#include "camera_hsb_device_dialogs.h"
#include "camera_ls_dialogs.h"
#include "camera_wb_uvc_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_wb_dialogs.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "varnix_calls.h"
#include "camera_varnix_fixture.h"

namespace kestrix::camera {
namespace {

using namespace wb_group;

// VARNIX_SIMULATE=vtt,vttsw,vttfix,vawbon,vmono,vhsbfix: a one-shot camera, one with
// the automatic switch (flag 0x10), one whose temperature is fixed, a switch camera
// whose automatic white balance is fixed on, a monochrome camera and one whose colour
// adjustment is fixed.
constexpr const char* kOneShot = "sim0-vtt";
// The number after "sim" is the camera's place in the simulated list, counted from 0, so inserting
// a model ahead of others changes their ids.
constexpr const char* kSwitch = "sim1-vttsw";
constexpr const char* kFixedTemp = "sim2-vttfix";
constexpr const char* kAlwaysAuto = "sim3-vawbon";
constexpr const char* kMono = "sim4-vmono";
constexpr const char* kFixedColour = "sim5-vhsbfix";
constexpr const char* kFlickerNotice = "sim6-vflick";  // flag 0x4000
constexpr const char* kFixedPower = "sim7-vflickfix";
constexpr const char* kTemperatureOnly = "sim8-v4k";  // flag 0x20


// The rows run in order on one pane. A fixed camera stands between two adjustable ones in both
// halves of the table, so a disabled state that outlived its camera would fail the third or the
// last row.
TEST_F(VarnixWhiteBalance, EachCameraGetsTheControlsItsParametersAllow) {
  const struct {
    const char* id;
    const char* className;
    bool adjustable;
    int balanceControl;  // "White Balance" or "Auto White Balance"
  } cases[] = {
      {kOneShot, "CCameraNetOnceWBDlg", true, kOnce},
      {kFixedTemp, "CCameraNetOnceWBDlg", false, kOnce},
      {kOneShot, "CCameraNetOnceWBDlg", true, kOnce},  // adjustable again after a fixed one
      {kSwitch, "CCameraNetCheckWBDlg", true, kAutoBox},
      {kAlwaysAuto, "CCameraNetCheckWBDlg", false, kAutoBox},
      {kSwitch, "CCameraNetCheckWBDlg", true, kAutoBox},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Attach(c.id, c.className), nullptr);
    EXPECT_EQ(dlg_->Adjustable(), c.adjustable);
    // The four controls go together: on a camera that is not adjustable the balance control is
    // disabled along with both sliders and Defaults.
    for (int id : {kTempSlider, kTintSlider, kDefaults, c.balanceControl}) EXPECT_EQ(Enabled(id), c.adjustable) << id;
    // The camera's values are shown either way.
    EXPECT_EQ(Slider(kTempSlider)->value(), Para(kVarnixTemperature));
    EXPECT_EQ(Text(kTintValue), QString::number(Para(kVarnixTint)));
  }
}

TEST_F(VarnixWhiteBalance, DefaultsSendTheBlocksDefaultsOnlyWhereAdjustable) {
  ASSERT_NE(Attach(kOneShot, "CCameraNetOnceWBDlg"), nullptr);
  // Moves both values off their defaults first, so that 6503 and 1000 below can only come from the
  // click.
  Put(kVarnixTemperature, 3000);
  Put(kVarnixTint, 500);
  Button(kDefaults)->click();
  EXPECT_EQ(Para(kVarnixTemperature), 6503);
  EXPECT_EQ(Para(kVarnixTint), 1000);
  EXPECT_EQ(Slider(kTempSlider)->value(), 6503);
  EXPECT_EQ(Text(kTintValue), QStringLiteral("1000"));

  ASSERT_NE(Attach(kFixedTemp, "CCameraNetOnceWBDlg"), nullptr);
  Put(kVarnixTint, 500);
  // Called directly because click() does nothing on a disabled button; this way the method's own
  // refusal is tested. The tint stays at the 500 just put, although Defaults would otherwise have
  // reset it.
  dlg_->Defaults();  // refused: the camera's temperature cannot change
  EXPECT_EQ(Para(kVarnixTint), 500);
  EXPECT_EQ(Para(kVarnixTemperature), 5000);
}

TEST_F(VarnixWhiteBalance, WhiteBalanceRunsTheCamerasOneShotBalance) {
  ASSERT_NE(Attach(kOneShot, "CCameraNetOnceWBDlg"), nullptr);
  // The starting 0 matters: without it the 1 read after the click would prove nothing.
  ASSERT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  Button(kOnce)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
}

TEST_F(VarnixWhiteBalance, TheAutomaticSwitchShowsAndSetsTheCamerasState) {
  ASSERT_NE(Attach(kSwitch, "CCameraNetCheckWBDlg"), nullptr);
  EXPECT_FALSE(Button(kAutoBox)->isChecked());
  Button(kAutoBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
  // Both sliders change state with the click itself; no refresh runs in between.
  EXPECT_FALSE(Enabled(kTempSlider));
  EXPECT_FALSE(Enabled(kTintSlider));
  Button(kAutoBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  EXPECT_TRUE(Enabled(kTempSlider));
  // The camera switched by itself: the next refresh shows it.
  Put(kVarnixAutoWhiteBalance, 1);
  // The parameter was changed behind the form's back, and this refresh is what carries it to the
  // box.
  dlg_->UpdateFromCamera();
  EXPECT_TRUE(Button(kAutoBox)->isChecked());
}

TEST_F(VarnixWhiteBalance, ADraggedSliderIgnoresTheCamerasEventsAndReadsTheCameraOnRelease) {
  ASSERT_NE(Attach(kOneShot, "CCameraNetOnceWBDlg"), nullptr);
  // setSliderDown stands in for the mouse button: true starts the drag, and false further down
  // emits sliderReleased, which ends it.
  Slider(kTempSlider)->setSliderDown(true);
  Slider(kTempSlider)->setValue(4000);  // the user's hand, not let go yet
  EXPECT_EQ(Para(kVarnixTemperature), 4000);
  EXPECT_EQ(Text(kTempValue), QStringLiteral("4000"));
  // The event carries 7000 while the camera still holds 4000, so a slider that followed the event
  // would show at once.
  dlg_->OnParamEvent(kVarnixTemperature, 7000);
  EXPECT_EQ(Slider(kTempSlider)->value(), 4000) << "an event while dragging";
  dlg_->OnParamEvent(kVarnixTint, 1500);
  EXPECT_EQ(Slider(kTintSlider)->value(), 1500) << "the other slider is not held";
  // 7200 differs from the dragged 4000 and from the ignored 7000, so the value shown after release
  // tells that it was read from the camera and not kept or replayed.
  Put(kVarnixTemperature, 7200);
  Slider(kTempSlider)->setSliderDown(false);  // released
  EXPECT_EQ(Slider(kTempSlider)->value(), 7200);
  EXPECT_EQ(Text(kTempValue), QStringLiteral("7200"));
  // The hold must end with the release; otherwise this later event would be dropped too.
  dlg_->OnParamEvent(kVarnixTemperature, 8000);
  EXPECT_EQ(Slider(kTempSlider)->value(), 8000);
}

// Slider and Text here take a quantity index into kHsbQuantities and hide the fixture's functions
// of the same names, which the tests above call with control ids.
class VarnixColourAdjust : public VarnixWhiteBalance {
 protected:
  // hsb_ becomes null when the pane built another class. Slider and Text dereference it without a
  // test, so each test has to assert the result first.
  CCameraHSBDlg* AttachHsb(const char* id, bool grey = false) {
    hsb_ = dynamic_cast<CCameraHSBDlg*>(AttachFor(id, "CCameraHSBDlg", grey));
    return hsb_;
  }
  QSlider* Slider(int quantity) const { return Control<QSlider>(*hsb_, kHsbQuantities[size_t(quantity)].slider); }
  QString Text(int quantity) const { return Control<QLabel>(*hsb_, kHsbQuantities[size_t(quantity)].text)->text(); }
  CCameraHSBDlg* hsb_ = nullptr;
};

TEST_F(VarnixColourAdjust, RangesAndDefaultsComeFromTheDeviceBlock) {
  ASSERT_NE(AttachHsb(kOneShot), nullptr);
  EXPECT_EQ(Slider(kHsbBrightness)->minimum(), -64) << "the simulated camera's brightness range";
  EXPECT_EQ(Slider(kHsbContrast)->maximum(), 100);
  // Gives all five parameters a value chosen by the test before Defaults is clicked, counted from
  // the table's minimum for each quantity.
  for (int q = 0; q < 5; ++q) Put(kHsbQuantities[size_t(q)].varnixParam, kHsbQuantities[size_t(q)].minimum + 30);
  Control<QAbstractButton>(*hsb_, kHsbDefaults)->click();
  for (int q = 0; q < 5; ++q) {
    const int32_t param = kHsbQuantities[size_t(q)].varnixParam;
    // Compared with the attached camera's own block, not with literals, so the check holds for
    // whatever defaults the simulated model reports.
    EXPECT_EQ(Para(param), pane_->State().varnixInfo.params[param].def) << param;
  }
  // Gamma is kept in hundredths and shown with two decimals: a default of 100 reads "1.00".
  EXPECT_EQ(Text(kHsbGamma), QStringLiteral("1.00"));
}

TEST_F(VarnixColourAdjust, ACameraWithEveryQuantityFixedOffersNothing) {
  ASSERT_NE(AttachHsb(kFixedColour), nullptr);
  for (const HsbQuantity& q : kHsbQuantities) EXPECT_FALSE(Control<QWidget>(*hsb_, q.slider)->isEnabled()) << q.slider;
  // With no quantity left to change, Defaults has nothing to send and is disabled as well.
  EXPECT_FALSE(Control<QWidget>(*hsb_, kHsbDefaults)->isEnabled());
  // An adjustable camera afterwards gets them back.
  ASSERT_NE(AttachHsb(kOneShot), nullptr);
  EXPECT_TRUE(Control<QWidget>(*hsb_, kHsbDefaults)->isEnabled());
  EXPECT_TRUE(Slider(kHsbHue)->isEnabled());
}

TEST_F(VarnixColourAdjust, AMonochromeCameraShowsTheBlocksDefaultsForTheColourQuantities) {
  ASSERT_NE(AttachHsb(kMono, true), nullptr);
  // Brightness is grouped with hue and saturation here, while contrast stays in use on a
  // monochrome camera.
  for (int q : {kHsbHue, kHsbSaturation, kHsbBrightness}) {
    EXPECT_FALSE(Slider(q)->isEnabled()) << q;
    EXPECT_EQ(Slider(q)->value(), pane_->State().varnixInfo.params[kHsbQuantities[size_t(q)].varnixParam].def);
  }
  EXPECT_TRUE(Slider(kHsbContrast)->isEnabled());
  // Shows that the enabled slider is also connected: -20 has to arrive at the camera.
  Slider(kHsbContrast)->setValue(-20);
  EXPECT_EQ(Para(kVarnixContrast), -20);
}

TEST_F(VarnixColourAdjust, AGammaEventWhileItsSliderIsDraggedIsNotShownAndTheValueIsReadOnRelease) {
  ASSERT_NE(AttachHsb(kOneShot), nullptr);
  Slider(kHsbGamma)->setSliderDown(true);
  Slider(kHsbGamma)->setValue(150);
  EXPECT_EQ(Para(kVarnixGamma), 150);
  // Three different gammas keep the sources apart: 150 from the drag, 60 from the event and 90 put
  // in the camera. Seeing 150 before the release and 90 after it rules out the event's value both
  // times.
  hsb_->OnParamEvent(kVarnixGamma, 60);
  EXPECT_EQ(Slider(kHsbGamma)->value(), 150);
  EXPECT_EQ(Text(kHsbGamma), QStringLiteral("1.50"));
  Put(kVarnixGamma, 90);
  Slider(kHsbGamma)->setSliderDown(false);
  EXPECT_EQ(Slider(kHsbGamma)->value(), 90);
  EXPECT_EQ(Text(kHsbGamma), QStringLiteral("0.90"));
  // Events for another quantity move their slider as usual once the drag is over.
  hsb_->OnParamEvent(kVarnixHue, 33);
  EXPECT_EQ(Slider(kHsbHue)->value(), 33);
}

// The temperature-only camera's colour group: the device block's ranges and
// defaults, gamma as an integer, and the dragged-slider rule.
TEST_F(VarnixColourAdjust, ATemperatureOnlyCameraUsesTheDeviceGroupWithGammaAsAnInteger) {
  auto* dlg = dynamic_cast<CCameraHSBUvcDlg*>(AttachFor(kTemperatureOnly, "CCameraHSBUvcDlg"));
  ASSERT_NE(dlg, nullptr);
  const VarnixDeviceInfo& info = pane_->State().varnixInfo;
  auto slider = [dlg](int q) { return Control<QSlider>(*dlg, kHsbDeviceQuantities[size_t(q)].slider); };
  auto text = [dlg](int q) { return Control<QLabel>(*dlg, kHsbDeviceQuantities[size_t(q)].text)->text(); };
  for (int q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    const VarnixParamInfo p = VarnixParamOf(info, kHsbDeviceQuantities[size_t(q)].varnixParam);
    EXPECT_EQ(dlg->Available(q), p.fixed == 0);
    // A fixed quantity is only checked for being unavailable; its range, default and value are not
    // compared.
    if (p.fixed != 0) continue;
    EXPECT_TRUE(slider(q)->isEnabled());
    EXPECT_EQ(slider(q)->minimum(), p.minimum);
    EXPECT_EQ(slider(q)->maximum(), p.maximum);
    EXPECT_EQ(dlg->StoredDefault(q), p.def);
    EXPECT_EQ(slider(q)->value(), Para(kHsbDeviceQuantities[size_t(q)].varnixParam));
  }
  // The loop skips fixed quantities without failing, so gamma's availability is asserted before
  // the drag relies on it.
  ASSERT_TRUE(dlg->Available(kHsbGamma));
  slider(kHsbGamma)->setSliderDown(true);
  slider(kHsbGamma)->setValue(150);
  EXPECT_EQ(Para(kVarnixGamma), 150);
  // The same 150 reads "1.50" on the other colour form; this one shows the raw number.
  EXPECT_EQ(text(kHsbGamma), QStringLiteral("150"));
  dlg->OnParamEvent(kVarnixGamma, 60);
  EXPECT_EQ(slider(kHsbGamma)->value(), 150);
  Put(kVarnixGamma, 90);
  slider(kHsbGamma)->setSliderDown(false);
  EXPECT_EQ(text(kHsbGamma), QStringLiteral("90"));
  // The click has to bring gamma back from the 90 just put to the stored default.
  Control<QAbstractButton>(*dlg, 1024)->click();
  EXPECT_EQ(Para(kVarnixGamma), dlg->StoredDefault(kHsbGamma));
}

TEST_F(VarnixWhiteBalance, ThePowerLineChoiceIsParameter14AndDcTellsTheExposureDialogLikeTheOthers) {
  auto* ls = dynamic_cast<CCameraLsUvcDlg*>(AttachFor(kFlickerNotice, "CCameraLsUvcDlg"));
  ASSERT_NE(ls, nullptr);
  testing::ExposureNotices notices;
  CCameraBaseDlg* exposure = pane_->Dialog("CCameraExposureVarnixDlg");
  ASSERT_TRUE(exposure != nullptr && exposure->HasWindow());
  // The filter sits on the exposure dialog, the receiver of the notices, so it records what
  // arrives there and not what the power-line form meant to send.
  exposure->installEventFilter(&notices);
  const struct {
    int radio;
    int32_t code;
  } clicks[] = {{ls_group::kDc, 2}, {ls_group::k60Hz, 0}, {ls_group::k50Hz, 1}};
  // The codes do not follow the order of the radios: DC writes 2, 60 Hz writes 0 and 50 Hz writes
  // 1.
  for (const auto& c : clicks) {
    Control<QAbstractButton>(*ls, c.radio)->click();
    EXPECT_EQ(Para(kVarnixPowerFrequency), c.code) << c.radio;
  }
  // Delivers events still waiting in the queue; compared any earlier, the recorded list could be
  // short.
  QCoreApplication::processEvents();
  // Each click sends the same notice value 2, whatever code went to the camera: the codes were 2,
  // 0 and 1.
  EXPECT_EQ(notices.lparams, (std::vector<int64_t>{2, 2, 2}));
  // The last click left 50 Hz chosen, so a checked DC radio here can only come from the event.
  ls->OnParamEvent(kVarnixPowerFrequency, 2);
  EXPECT_TRUE(Control<QAbstractButton>(*ls, ls_group::kDc)->isChecked());
}

TEST_F(VarnixWhiteBalance, AFixedPowerLineShowsTheRadiosDisabledAndIgnoresClicks) {
  auto* ls = dynamic_cast<CCameraLsUvcDlg*>(AttachFor(kFixedPower, "CCameraLsUvcDlg"));
  ASSERT_NE(ls, nullptr);
  for (int id : {ls_group::k50Hz, ls_group::k60Hz, ls_group::kDc})
    EXPECT_FALSE(Control<QWidget>(*ls, id)->isEnabled()) << id;
  // The radios are disabled and cannot be clicked, so the method is called directly; the camera
  // must keep its 1, the code for 50 Hz.
  ls->Choose(ls_group::kCodeDc);
  EXPECT_EQ(Para(kVarnixPowerFrequency), 1);
}

TEST_F(VarnixWhiteBalance, ATemperatureOnlyCameraFollowsTheDraggedSliderRule) {
  auto* wb = dynamic_cast<CCameraWBUvcDlg*>(AttachFor(kTemperatureOnly, "CCameraWBUvcDlg"));
  ASSERT_NE(wb, nullptr);
  auto* slider = Control<QSlider>(*wb, kTempSlider);
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_TRUE(Control<QWidget>(*wb, kAutoBox)->isEnabled());
  slider->setSliderDown(true);
  // setSliderPosition emits actionTriggered, the signal this form listens to for the user's moves.
  // setValue would change the slider without it, and nothing would reach the camera.
  slider->setSliderPosition(4000);  // the user's hand, not let go yet
  EXPECT_EQ(Para(kVarnixTemperature), 4000);
  // The drag is marked by the first move, not by pressing the slider, so this holds only after the
  // position has changed.
  EXPECT_TRUE(wb->UserChanging());
  pane_->OnCameraParamEvent(kVarnixTemperature, 9000);  // the camera's event, routed by the pane
  EXPECT_EQ(slider->value(), 4000);
  // 7000 is neither the dragged 4000 nor the event's 9000, so the release can only have taken it
  // from the camera.
  Put(kVarnixTemperature, 7000);
  slider->setSliderDown(false);
  EXPECT_FALSE(wb->UserChanging());
  EXPECT_EQ(slider->value(), 7000) << "read back on release";
  pane_->OnCameraParamEvent(kVarnixTemperature, 8000);
  EXPECT_EQ(slider->value(), 8000);
  // Moving the slider to 8000 emits valueChanged, whose handler updates the label and no more, so
  // the parameter keeps the 7000 put before the release.
  EXPECT_EQ(Para(kVarnixTemperature), 7000) << "the pane's move of the slider is not sent back";

  // On this camera the switch writes its own parameter and leaves the temperature alone; the
  // slider is disabled by the click, without a refresh.
  Control<QAbstractButton>(*wb, kAutoBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
  EXPECT_FALSE(slider->isEnabled());
}

}  // namespace
}  // namespace kestrix::camera
