// The colour-temperature white balance on the engine's simulated plain cameras: with
// both controls, only the manual temperature or only the automatic switch; what the
// switch, Defaults and the slider write (read back from the device's amplifier) and
// the poll that follows a device balancing by itself.
#include "camera_wb_uvc_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "vgrab/camera_control.h"
#include "video_amp.h"
#include "win/virtual_clock.h"

namespace kestrix::camera {
namespace {

constexpr int kAutoBox = 1347, kSlider = 1170, kValue = 1180, kDefaults = 1164;

class DeviceColourTemperature : public testing::EnginePaneTest {
 protected:
  void SetUp() override { StartPane(RegisterUvcWhiteBalanceDialog); }
  CCameraWBUvcDlg* Attach(const char* id) {
    dlg_ = AttachDevice<CCameraWBUvcDlg>(id, 0, 0, "CCameraWBUvcDlg");
    return dlg_;
  }
  EngineControl::Value Device() const {
    return VideoAmp(Engine()).Get(vgrab::kProcAmpWhiteBalance).value_or(EngineControl::Value{-1, -1});
  }
  void SetDevice(int32_t value, int32_t flags) const {
    VideoAmp(Engine()).Set(vgrab::kProcAmpWhiteBalance, value, flags);
  }
  bool Enabled(int id) const { return Control<QWidget>(*dlg_, id)->isEnabled(); }
  QAbstractButton* Box() const { return Control<QAbstractButton>(*dlg_, kAutoBox); }

  CCameraWBUvcDlg* dlg_ = nullptr;
};

TEST_F(DeviceColourTemperature, TheControlsFollowWhatTheDeviceOffers) {
  const struct {
    const char* id;
    int32_t caps;
    bool box, boxChecked, slider, defaults;
  } cases[] = {
      {"simulated:uvc:colour:64x48", 3, true, true, false, true},    // automatic at start
      {"simulated:uvc:wbmanual:64x48", 2, false, false, true, true},
      {"simulated:uvc:wbauto:64x48", 1, false, true, false, false},
      {"simulated:uvc:64x48", 0, false, false, false, false},        // no white balance at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Attach(c.id), nullptr);
    EXPECT_EQ(dlg_->Capabilities(), c.caps);
    EXPECT_EQ(Enabled(kAutoBox), c.box);
    EXPECT_EQ(Box()->isChecked(), c.boxChecked);
    EXPECT_EQ(Enabled(kSlider), c.slider);
    EXPECT_EQ(Enabled(kDefaults), c.defaults);
  }
}

TEST_F(DeviceColourTemperature, TheSwitchTheSliderAndDefaultsWriteTheDevice) {
  ASSERT_NE(Attach("simulated:uvc:colour:64x48"), nullptr);
  auto* slider = Control<QSlider>(*dlg_, kSlider);
  EXPECT_EQ(slider->minimum(), 2800) << "the device's own range";
  EXPECT_EQ(slider->maximum(), 6500);

  // Unchecking: the device's default temperature, set by hand.
  Box()->click();
  EXPECT_EQ(Device().flags, vgrab::kControlManual);
  EXPECT_EQ(Device().value, 4600);
  EXPECT_TRUE(Enabled(kSlider));

  slider->setSliderPosition(5200);  // the user's move
  EXPECT_EQ(Device().value, 5200);
  EXPECT_EQ(Control<QLabel>(*dlg_, kValue)->text(), QStringLiteral("5200"));

  // Defaults: the default temperature with the automatic balance on.
  Control<QAbstractButton>(*dlg_, kDefaults)->click();
  EXPECT_EQ(Device().flags, vgrab::kControlAuto);
  EXPECT_TRUE(Box()->isChecked());
  EXPECT_FALSE(Enabled(kSlider));
  EXPECT_EQ(slider->value(), 4600);
}

TEST_F(DeviceColourTemperature, ADeviceThatSwitchesItselfIsShownWithinOneTick) {
  ASSERT_NE(Attach("simulated:uvc:colour:64x48"), nullptr);
  ASSERT_NE(dlg_->Timer(), nullptr);
  EXPECT_EQ(dlg_->Timer()->interval(), 1000);
  Box()->click();  // manual
  ASSERT_FALSE(Box()->isChecked());
  SetDevice(4600, vgrab::kControlAuto);  // the device's own doing
  dlg_->OnTimer();                       // the next second's tick
  EXPECT_TRUE(Box()->isChecked());
  EXPECT_FALSE(Enabled(kSlider));
  SetDevice(3100, vgrab::kControlManual);
  dlg_->OnActivityChanged(true, 0x20);  // the engine's property dialog closed
  EXPECT_FALSE(Box()->isChecked());
  EXPECT_TRUE(Enabled(kSlider));
  EXPECT_EQ(Control<QSlider>(*dlg_, kSlider)->value(), 3100);
}

}  // namespace
}  // namespace kestrix::camera
