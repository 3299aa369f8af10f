// The sharpness and denoise groups on the engine's simulated FBS, HIS and plain
// devices (virtual clock) and on simulated Varnix cameras: what a move writes, what
// Defaults restores, the dragged slider deaf to the camera's events and read back on
// release, and which camera offers the negative picture.
#include "camera_misc_device_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_test_engine.h"
#include "camera_varnix_fixture.h"
#include "dialog_template.h"
#include "vgrab/camera_control.h"
#include "video_amp.h"

namespace kestrix::camera {
namespace misc_device_tests {

namespace mdg = misc_device_group;

QSlider* SliderOf(const QWidget& dlg, int id) { return Control<QSlider>(dlg, id); }
QString LabelOf(const QWidget& dlg, int id) { return Control<QLabel>(dlg, id)->text(); }

class MiscDevices : public testing::EnginePaneTest {
 protected:
  // Registers the forms with the pane as it starts, so that Group can look them up by class name.
  void SetUp() override { StartPane(RegisterMiscDeviceDialogs); }
  // The group of `className` on the device, made whether or not the pane shows it.
  template <class D>
  D* Group(const char* id, uint32_t subkind, uint32_t family, const char* className, int templateId) {
    EXPECT_TRUE(testing::AttachEngineDevice(*pane_, handle_, id, subkind, family)) << id;
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    // A form the pane has not shown has no window and so no controls to test. The parent widget
    // made here belongs to the pane and is deleted with it.
    if (dlg != nullptr && !dlg->HasWindow()) {
      EXPECT_TRUE(dlg->CreateFromTemplate(templateId, new QWidget(pane_.get())));
    }
    // Read explicitly, so the test does not depend on the pane having refreshed this form.
    if (dlg != nullptr) dlg->UpdateFromCamera();
    // Null if the name is not registered or the form is of another type; callers assert on it
    // before use.
    return dlg;
  }
};

TEST_F(MiscDevices, AnFbsDeviceKeepsSharpnessAndDenoiseInItsProperties) {
  auto* dlg = Group<CCameraMiscFbsDlg>("simulated:fbs:64x48", 1, kFamilyFbs, "CCameraMiscFbsDlg", kTemplateCameraMiscFbs);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(SliderOf(*dlg, mdg::kSharpness)->isEnabled());
  EXPECT_EQ(SliderOf(*dlg, mdg::kSharpness)->maximum(), 7);
  // 3 and 5 are both the device's initial values and the form's defaults, so the test moves the
  // sliders away before it tries Defaults.
  EXPECT_EQ(SliderOf(*dlg, mdg::kSharpness)->value(), 3);
  EXPECT_EQ(LabelOf(*dlg, mdg::kDenoiseText), "5");
  // setValue from outside the form is not blocked, so it emits valueChanged and runs the same
  // write as a user's move.
  SliderOf(*dlg, mdg::kSharpness)->setValue(6);
  SliderOf(*dlg, mdg::kDenoise)->setValue(1);
  EXPECT_EQ(Engine().GetFbs(mdg::kFbsSharpness), 6);
  EXPECT_EQ(Engine().GetFbs(mdg::kFbsDenoise), 1);
  EXPECT_EQ(LabelOf(*dlg, mdg::kSharpnessText), "6");
  Control<QAbstractButton>(*dlg, mdg::kDefaults)->click();
  EXPECT_EQ(Engine().GetFbs(mdg::kFbsSharpness), 3);
  EXPECT_EQ(Engine().GetFbs(mdg::kFbsDenoise), 5);
  // The device alone would not prove this: Defaults places the slider separately from writing the
  // property.
  EXPECT_EQ(SliderOf(*dlg, mdg::kDenoise)->value(), 5);
}

TEST_F(MiscDevices, TheOtherFormOnAnFbsDeviceOffersNothingAndNeverTouchesTheNegative) {
  // The family flag is FBS, which makes both Varnix() and EngineDevice() false in this form.
  auto* dlg = Group<CCameraMiscUvcNetDlg>("simulated:fbs:64x48", 1, kFamilyFbs, "CCameraMiscUvcNetDlg",
                                          kTemplateCameraMiscUvcNet);
  ASSERT_NE(dlg, nullptr);
  for (int id : {mdg::kSharpness, mdg::kDenoise, mdg::kDefaults, mdg::kNegative})
    EXPECT_FALSE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
  Control<QAbstractButton>(*dlg, mdg::kNegative)->click();  // disabled: no effect
  Control<QAbstractButton>(*dlg, mdg::kDefaults)->click();
  // Had OnDefaults or OnNegative run, they would still have found no device to write to.
  EXPECT_FALSE(Engine().GetNegative());
}

TEST_F(MiscDevices, AnExtendedHisDeviceWritesItsPropertiesAndDenoiseAgainOnRelease) {
  // With both flags set, sharpness and denoise go through HIS properties and the amplifier is not
  // used.
  auto* dlg = Group<CCameraMiscUvcNetDlg>("simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended,
                                          "CCameraMiscUvcNetDlg", kTemplateCameraMiscUvcNet);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->SharpnessAvailable());
  ASSERT_TRUE(dlg->DenoiseAvailable());
  // The maxima 255 and 3 come from the ranges the simulated device reports, not from constants in
  // the form.
  EXPECT_EQ(SliderOf(*dlg, mdg::kSharpness)->maximum(), 255);
  EXPECT_EQ(SliderOf(*dlg, mdg::kDenoise)->maximum(), 3);
  SliderOf(*dlg, mdg::kSharpness)->setValue(100);
  EXPECT_EQ(Engine().GetHis(mdg::kHisSharpness), 100);
  SliderOf(*dlg, mdg::kDenoise)->setValue(3);
  EXPECT_EQ(Engine().GetHis(mdg::kHisDenoise), 3);
  // The device lost the value meanwhile: the release writes the kept one again.
  Engine().PutHis(mdg::kHisDenoise, 0);
  // Emitted by hand, because setValue does not press the handle and so no release would follow.
  // The form still holds 3 from the last write and sends it over the 0.
  SliderOf(*dlg, mdg::kDenoise)->sliderReleased();
  EXPECT_EQ(Engine().GetHis(mdg::kHisDenoise), 3);
  ASSERT_TRUE(Control<QWidget>(*dlg, mdg::kNegative)->isEnabled());
  Control<QAbstractButton>(*dlg, mdg::kNegative)->click();
  EXPECT_TRUE(Engine().GetNegative());
  Control<QAbstractButton>(*dlg, mdg::kDefaults)->click();
  // 64 and 1 are the defaults that came with the device's ranges, kept by UpdateFromCamera.
  EXPECT_EQ(Engine().GetHis(mdg::kHisSharpness), 64);
  EXPECT_EQ(Engine().GetHis(mdg::kHisDenoise), 1);
  // Defaults also clears the negative set by the click above.
  EXPECT_FALSE(Engine().GetNegative());
}

TEST_F(MiscDevices, APlainDeviceSetsSharpnessThroughItsAmplifierAndHasNoDenoise) {
  // With no family flags the device falls through to the amplifier for sharpness, and no branch
  // offers denoise.
  auto* dlg = Group<CCameraMiscUvcNetDlg>("simulated:uvc:colour:64x48", 0, 0, "CCameraMiscUvcNetDlg",
                                          kTemplateCameraMiscUvcNet);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(SliderOf(*dlg, mdg::kSharpness)->isEnabled()) << "a sharpness set by hand only";
  EXPECT_FALSE(SliderOf(*dlg, mdg::kDenoise)->isEnabled());
  // An unavailable slider is given the range 0 to 0, so it cannot hold a value from elsewhere.
  EXPECT_EQ(SliderOf(*dlg, mdg::kDenoise)->maximum(), 0);
  EXPECT_EQ(LabelOf(*dlg, mdg::kDenoiseText), "0");
  EXPECT_EQ(SliderOf(*dlg, mdg::kSharpness)->maximum(), 7);
  SliderOf(*dlg, mdg::kSharpness)->setValue(5);
  {
    const VideoAmp amp(Engine());
    ASSERT_TRUE(amp);
    const auto value = amp.Get(vgrab::kProcAmpSharpness);
    ASSERT_TRUE(value.has_value());
    // Read through an amplifier of the test's own, so the 5 comes from the device and not from the
    // form.
    EXPECT_EQ(value->value, 5);
  }
  Control<QAbstractButton>(*dlg, mdg::kDefaults)->click();
  const VideoAmp amp(Engine());
  // The default of 2 is the one in the amplifier's range.
  EXPECT_EQ(amp.Get(vgrab::kProcAmpSharpness)->value, 2);
}

// ---- Varnix cameras ----

class MiscVarnixSliders : public VarnixWhiteBalance {
 protected:
  void Prepare() override { RegisterMiscDeviceDialogs(registry_); }
  CCameraMiscUvcNetDlg* Open(const char* id) {
    // Null when the form found is of another type, hence the ASSERT_NE in each test.
    return dynamic_cast<CCameraMiscUvcNetDlg*>(AttachFor(id, "CCameraMiscUvcNetDlg"));
  }
};

TEST_F(MiscVarnixSliders, AFixedDenoiseIsShownDisabledAtZeroAndDefaultsLeaveIt) {
  CCameraMiscUvcNetDlg* dlg = Open("sim2-vnrfix");
  ASSERT_NE(dlg, nullptr);
  // The parameter is marked fixed, so the form neither reads nor writes it.
  EXPECT_FALSE(dlg->DenoiseAvailable());
  EXPECT_FALSE(SliderOf(*dlg, mdg::kDenoise)->isEnabled());
  EXPECT_EQ(SliderOf(*dlg, mdg::kDenoise)->value(), 0);
  EXPECT_EQ(LabelOf(*dlg, mdg::kDenoiseText), "0");
  ASSERT_TRUE(SliderOf(*dlg, mdg::kSharpness)->isEnabled());
  // 500 is the camera's own maximum for sharpness, taken from its parameter info.
  EXPECT_EQ(SliderOf(*dlg, mdg::kSharpness)->maximum(), 500);
  SliderOf(*dlg, mdg::kSharpness)->setValue(250);
  EXPECT_EQ(Para(mdg::kVarnixSharpness), 250);
  // Remembered before Defaults: the slider shows 0 for a fixed parameter, so the camera's real
  // value has to be read from the camera.
  const int32_t denoise = Para(mdg::kVarnixDenoise);
  Control<QAbstractButton>(*dlg, mdg::kDefaults)->click();
  // Sharpness goes from 250 to the camera's default of 0, while the unavailable denoise row is
  // skipped.
  EXPECT_EQ(Para(mdg::kVarnixSharpness), 0);
  EXPECT_EQ(Para(mdg::kVarnixDenoise), denoise);
}

TEST_F(MiscVarnixSliders, AnEventDuringADragIsNotShownAndTheValueIsReadOnRelease) {
  CCameraMiscUvcNetDlg* dlg = Open("sim0-vtt");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->DenoiseAvailable());
  // Both sliders run the same steps, since each has a drag flag of its own and OnReleased picks it
  // by slider.
  for (const auto& [slider, text, id] : {std::tuple{mdg::kSharpness, mdg::kSharpnessText, mdg::kVarnixSharpness},
                                         std::tuple{mdg::kDenoise, mdg::kDenoiseText, mdg::kVarnixDenoise}}) {
    SCOPED_TRACE(id);
    // The write itself begins the drag in the form; no press of the handle is needed.
    SliderOf(*dlg, slider)->setValue(40);  // the user drags
    EXPECT_EQ(Para(id), 40);
    dlg->OnParamEvent(id, 77);
    EXPECT_EQ(SliderOf(*dlg, slider)->value(), 40) << "an event during the drag";
    // Changes the camera behind the form's back: the slider still says 40 until the release reads
    // 60.
    Put(id, 60);  // the camera's own value by the time the user lets go
    SliderOf(*dlg, slider)->sliderReleased();
    EXPECT_EQ(SliderOf(*dlg, slider)->value(), 60);
    EXPECT_EQ(LabelOf(*dlg, text), "60");
    // The release ended the drag, so the same kind of event that was dropped at 77 now moves the
    // slider to 12.
    dlg->OnParamEvent(id, 12);  // not dragging: shown
    EXPECT_EQ(SliderOf(*dlg, slider)->value(), 12);
  }
}

}  // namespace misc_device_tests
}  // namespace kestrix::camera
