// The device colour-adjustment groups on the engine's simulated devices: a plain
// colour camera's video amplifier, a plain device without picture controls, HIS
// devices with and without separate properties and the FBS family; what the probe
// enables and shows and what sliders and Defaults write, read back from the device.
#include "camera_hsb_device_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_pane.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "video_amp.h"
#include "vgrab/camera_control.h"

namespace kestrix::camera {
namespace {

constexpr int kHue = 0, kSaturation = 1, kBrightness = 2, kContrast = 3, kGamma = 4;
constexpr int kDefaultsButton = 1024;

class DeviceColourAdjust : public testing::EnginePaneTest {
 protected:
  void SetUp() override { StartPane(RegisterDeviceColourAdjustDialogs); }
  CCameraHSBUvcDlg* Attach(const char* id, uint32_t subkind, uint32_t flags) {
    dlg_ = AttachDevice<CCameraHSBUvcDlg>(id, subkind, flags, "CCameraHSBUvcDlg");
    return dlg_;
  }
  QSlider* Slider(int q) const { return Control<QSlider>(*dlg_, kHsbDeviceQuantities[size_t(q)].slider); }
  QString Text(int q) const { return Control<QLabel>(*dlg_, kHsbDeviceQuantities[size_t(q)].text)->text(); }
  bool DefaultsEnabled() const { return Control<QWidget>(*dlg_, kDefaultsButton)->isEnabled(); }
  void ClickDefaults() const { Control<QAbstractButton>(*dlg_, kDefaultsButton)->click(); }
  int32_t Amp(int q) const {
    return VideoAmp(Engine()).Get(kHsbDeviceQuantities[size_t(q)].procAmp).value_or(EngineControl::Value{-999, 0}).value;
  }
  int32_t His(int q) const { return Engine().GetHis(kHsbDeviceQuantities[size_t(q)].his).value_or(-999); }

  CCameraHSBUvcDlg* dlg_ = nullptr;
};

TEST_F(DeviceColourAdjust, TheAmplifierOfAColourDeviceGivesRangesValuesAndDefaults) {
  ASSERT_NE(Attach("simulated:uvc:colour:64x48", 0, 0), nullptr);
  const VideoAmp amp(Engine());
  for (int q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    const std::optional<EngineControl::Range> r = amp.GetRange(kHsbDeviceQuantities[size_t(q)].procAmp);
    ASSERT_TRUE(r);
    EXPECT_TRUE(dlg_->Available(q));
    EXPECT_TRUE(Slider(q)->isEnabled());
    EXPECT_EQ(Slider(q)->minimum(), r->minimum);
    EXPECT_EQ(Slider(q)->maximum(), r->maximum);
    EXPECT_EQ(dlg_->StoredDefault(q), r->def);
    EXPECT_EQ(Slider(q)->value(), Amp(q));
    EXPECT_EQ(Text(q), QString::number(Amp(q)));
  }
  EXPECT_TRUE(DefaultsEnabled());
  EXPECT_EQ(Text(kGamma), "100");  // an integer here, not hundredths

  // A user's move is written by hand; Defaults writes each device default back.
  Slider(kHue)->setValue(250);
  Slider(kGamma)->setValue(180);
  EXPECT_EQ(Amp(kHue), 250);
  EXPECT_EQ(Amp(kGamma), 180);
  EXPECT_EQ(Text(kGamma), "180");
  ClickDefaults();
  for (int q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(Amp(q), dlg_->StoredDefault(q));
    EXPECT_EQ(Slider(q)->value(), dlg_->StoredDefault(q));
  }
}

TEST_F(DeviceColourAdjust, ADeviceWithoutPictureControlsKeepsTheFixedRangesAndWritesNothing) {
  ASSERT_NE(Attach("simulated:uvc:64x48", 0, 0), nullptr);
  for (int q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    const HsbDeviceQuantity& t = kHsbDeviceQuantities[size_t(q)];
    EXPECT_FALSE(dlg_->Available(q));
    EXPECT_FALSE(Slider(q)->isEnabled());
    EXPECT_EQ(Slider(q)->minimum(), t.minimum);
    EXPECT_EQ(Slider(q)->maximum(), t.maximum);
    EXPECT_EQ(Slider(q)->value(), t.def);
    EXPECT_EQ(Text(q), QString::number(t.def));
  }
  EXPECT_FALSE(DefaultsEnabled());
}

TEST_F(DeviceColourAdjust, AHisDeviceNeverOffersHueOrBrightnessThroughTheAmplifier) {
  ASSERT_NE(Attach("simulated:his:200:64x48", 2, kFamilyHis), nullptr);
  for (int q : {kHue, kBrightness}) {
    SCOPED_TRACE(q);
    EXPECT_FALSE(dlg_->Available(q));
    EXPECT_FALSE(Slider(q)->isEnabled());
    EXPECT_EQ(Slider(q)->value(), kHsbDeviceQuantities[size_t(q)].def);
  }
}

TEST_F(DeviceColourAdjust, ASeparatePropertyHisDeviceUsesItsOwnProperties) {
  ASSERT_NE(Attach("simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended), nullptr);
  for (int q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    const std::optional<PropertyRange> r = Engine().RangeHis(kHsbDeviceQuantities[size_t(q)].his);
    ASSERT_TRUE(r);
    EXPECT_TRUE(dlg_->Available(q));
    EXPECT_TRUE(Slider(q)->isEnabled());
    EXPECT_EQ(Slider(q)->minimum(), r->minimum);
    EXPECT_EQ(Slider(q)->maximum(), r->maximum);
    EXPECT_EQ(Slider(q)->value(), His(q));
  }
  Slider(kSaturation)->setValue(200);
  Slider(kContrast)->setValue(-20);
  EXPECT_EQ(His(kSaturation), 200);
  EXPECT_EQ(His(kContrast), -20);
  ClickDefaults();
  for (int q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(His(q), dlg_->StoredDefault(q));
    EXPECT_EQ(Text(q), QString::number(dlg_->StoredDefault(q)));
  }
  // Values the device changed on its own come back with the settings.
  Engine().PutHis(kHsbDeviceQuantities[kGamma].his, 150);
  dlg_->OnSettingsLoaded(true);
  EXPECT_EQ(Text(kGamma), "150");
}

TEST_F(DeviceColourAdjust, NoDeviceDisablesEverything) {
  ASSERT_NE(Attach("simulated:uvc:colour:64x48", 0, 0), nullptr);
  pane_->AttachCamera(LiveCameraInfo{});
  ASSERT_TRUE(dlg_->HasWindow());
  for (int q = 0; q < 5; ++q) EXPECT_FALSE(Slider(q)->isEnabled()) << q;
  EXPECT_FALSE(DefaultsEnabled());
}

class FbsColourAdjust : public testing::EnginePaneTest {
 protected:
  void SetUp() override { StartPane(RegisterDeviceColourAdjustDialogs); }
  QSlider* Slider(int q) const { return Control<QSlider>(*dlg_, kHsbFbsQuantities[size_t(q)].slider); }
  int32_t Fbs(int q) const { return Engine().GetFbs(kHsbFbsQuantities[size_t(q)].property).value_or(-1); }

  CCameraHSBFbsDlg* dlg_ = nullptr;
};

TEST_F(FbsColourAdjust, SlidersWriteTheFamilyPropertiesAndDefaultsRestoresThem) {
  dlg_ = AttachDevice<CCameraHSBFbsDlg>("simulated:fbs:64x48", 1, kFamilyFbs, "CCameraHSBFbsDlg");
  ASSERT_NE(dlg_, nullptr);
  const int32_t maxima[] = {15, 15, 63};
  for (int q = 0; q < 3; ++q) {
    SCOPED_TRACE(q);
    EXPECT_TRUE(Slider(q)->isEnabled());
    EXPECT_EQ(Slider(q)->minimum(), 0);
    EXPECT_EQ(Slider(q)->maximum(), maxima[q]);
    EXPECT_EQ(Slider(q)->value(), Fbs(q));
  }
  EXPECT_TRUE(Control<QWidget>(*dlg_, kDefaultsButton)->isEnabled());
  Slider(0)->setValue(3);
  Slider(1)->setValue(12);
  Slider(2)->setValue(50);
  EXPECT_EQ(Fbs(0), 3);
  EXPECT_EQ(Fbs(1), 12);
  EXPECT_EQ(Fbs(2), 50);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1203)->text(), "50");
  Control<QAbstractButton>(*dlg_, kDefaultsButton)->click();
  EXPECT_EQ(Fbs(0), 8);
  EXPECT_EQ(Fbs(1), 8);
  EXPECT_EQ(Fbs(2), 32);
  EXPECT_EQ(Control<QLabel>(*dlg_, 1203)->text(), "32");
}

}  // namespace
}  // namespace kestrix::camera
