// The frame-rate groups on the simulated Ostrel models: speed levels of a camera
// without frame-rate control, the frame rate and bandwidth of one with it (range,
// rate and share read back, message 1130 answered), the overclock step.
#include "camera_framerate_dialogs.h"

#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_model_fixture.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using namespace framerate_group;

QSlider* SliderOf(const QWidget& dlg, int id) { return Control<QSlider>(dlg, id); }
QString TextOf(const QWidget& dlg, int id) { return Control<QLabel>(dlg, id)->text(); }
QString Tenths(int32_t v) { return QString::number(v / 10) + "." + QString::number(v % 10); }

class FrameRates : public testing::OstrelModelPane {
 protected:
  FrameRates() : OstrelModelPane(RegisterFrameRateDialogs) {}
  // A group the pane does not show for this camera, made on its own.
  template <class D>
  D* Build(const char* className, int templateId) {
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    if (dlg != nullptr && !dlg->HasWindow()) {
      EXPECT_TRUE(dlg->CreateFromTemplate(templateId, new QWidget(pane_.get())));
    }
    return dlg;
  }
};

TEST_F(FrameRates, TheSpeedLevelIsWrittenAndReadBackWithinTheCamerasRange) {
  ASSERT_TRUE(Open(0, kFlagFrameRateControl));
  auto* dlg = Dialog<CCameraSpeedDlg>("CCameraSpeedDlg");
  ASSERT_NE(dlg, nullptr);
  QSlider* slider = SliderOf(*dlg, kSlider);
  ASSERT_TRUE(slider->isEnabled());
  const int maximum = int(Camera().get_MaxSpeed());
  ASSERT_GT(maximum, 0);
  EXPECT_EQ(slider->maximum(), maximum);
  slider->setValue(maximum - 1);
  uint16_t level = 99;
  ASSERT_GE(Camera().get_Speed(&level), 0);
  EXPECT_EQ(level, maximum - 1);
  ASSERT_GE(Camera().put_Speed(uint16_t(maximum)), 0);
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(slider->value(), maximum);
}

TEST_F(FrameRates, ASpeedLevelGroupOnAFrameRateControlModelStaysDisabled) {
  ASSERT_TRUE(Open(kFlagFrameRateControl, 0));
  auto* dlg = Build<CCameraSpeedDlg>("CCameraSpeedDlg", kTemplateCameraSpeed);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(SliderOf(*dlg, kSlider)->isEnabled());
  uint16_t before = 0, after = 0;
  Camera().get_Speed(&before);
  SliderOf(*dlg, kSlider)->setValue(SliderOf(*dlg, kSlider)->maximum());
  Camera().get_Speed(&after);
  EXPECT_EQ(after, before);
}

TEST_F(FrameRates, TheFrameRateGroupShowsTheRangeAndRateAndFollowsTheCamera) {
  ASSERT_TRUE(Open(kFlagFrameRateControl, 0));
  const bool precise = pane_->State().caps.SupportBandwidth != 0;
  auto* dlg = Dialog<CCameraRateDlg>(precise ? "CCameraPreciseDlg" : "CCameraFramerateDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(SliderOf(*dlg, kSlider)->isEnabled());
  const int32_t minimum = Option(kOptionMinFrameRate), maximum = Option(kOptionMaxFrameRate);
  ASSERT_LT(minimum, maximum);
  EXPECT_EQ(TextOf(*dlg, kRangeText), QStringLiteral("[%1, %2]").arg(Tenths(minimum), Tenths(maximum)));
  EXPECT_EQ(SliderOf(*dlg, kSlider)->minimum(), minimum);
  EXPECT_EQ(SliderOf(*dlg, kSlider)->maximum(), maximum);
  SliderOf(*dlg, kSlider)->setValue(minimum + 1);
  EXPECT_EQ(Option(kOptionFrameRate), minimum + 1);
  EXPECT_EQ(TextOf(*dlg, kRateText), Tenths(minimum + 1));
  // Message 1130 (here through the pane, as the sampling and trigger groups send it).
  ASSERT_GE(Camera().put_Option(kOptionFrameRate, maximum), 0);
  pane_->RefreshFrameRate();
  EXPECT_EQ(SliderOf(*dlg, kSlider)->value(), maximum);
  EXPECT_EQ(TextOf(*dlg, kRateText), Tenths(maximum));
  if (!precise) return;
  SliderOf(*dlg, kBandwidthSlider)->setValue(50);
  EXPECT_EQ(Option(kOptionBandwidth), 50);
  EXPECT_EQ(TextOf(*dlg, kBandwidthText), QStringLiteral("50%"));
  EXPECT_EQ(SliderOf(*dlg, kSlider)->maximum(), Option(kOptionMaxFrameRate));
  EXPECT_EQ(SliderOf(*dlg, kSlider)->value(), Option(kOptionFrameRate));
}

TEST_F(FrameRates, AGroupOfTheOtherBandwidthFormWritesNothing) {
  ASSERT_TRUE(Open(kFlagFrameRateControl, 0));
  const bool precise = pane_->State().caps.SupportBandwidth != 0;
  auto* other = precise ? Build<CCameraRateDlg>("CCameraFramerateDlg", kTemplateCameraFramerate)
                        : Build<CCameraRateDlg>("CCameraPreciseDlg", kTemplateCameraPrecise);
  ASSERT_NE(other, nullptr);
  // The form follows the model's no-bandwidth flag, which is what the camera's
  // answer to the bandwidth option tells the pane.
  EXPECT_EQ(SliderOf(*other, kSlider)->isEnabled(), false);
  const int32_t rate = Option(kOptionFrameRate);
  SliderOf(*other, kSlider)->setValue(SliderOf(*other, kSlider)->minimum() + 3);
  EXPECT_EQ(Option(kOptionFrameRate), rate);
}

TEST_F(FrameRates, ACameraWithoutOverclockStepsShowsTheSliderDisabled) {
  ASSERT_TRUE(Open(0, 0));
  int32_t v = 0;
  ASSERT_LT(Camera().get_Option(kOptionMaxOverclock, &v), 0) << "no simulated model answers the overclock option";
  auto* dlg = Build<CCameraOverclockDlg>("CCameraOverclockDlg", kTemplateCameraOverclock);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(SliderOf(*dlg, kSlider)->isEnabled());
}

}  // namespace
}  // namespace kestrix::camera
