// The white-balance group of Ostrel cameras on simulated cameras opened by the capture
// engine through the real camera library: the temperature-and-tint form (the camera
// in temperature/tint mode) and the gain form (opened with the gain-mode switch).
// Every effect is read back from the camera.
#include "camera_wb_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_colour_fixture.h"
#include "dialog_template.h"
#include "wb_option_dialog.h"

namespace kestrix::camera {
namespace {

using namespace wb_group;

using testing::NotingCalls;
class WhiteBalanceGroup : public testing::ColourGroups {};

QSlider* Slider(const QWidget& dlg, int id) { return Control<QSlider>(dlg, id); }
QAbstractButton* Button(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id); }
QString Text(const QWidget& dlg, int id) { return Control<QLabel>(dlg, id)->text(); }

TEST_F(WhiteBalanceGroup, DefaultsTurnTheContinuousModeOffBeforeTheNeutralTemperature) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_GE(Camera().put_Option(kOptionAwbContinuous, 2000), 0);
  ASSERT_GE(Camera().put_TempTint(4000, 700), 0);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Button(*dlg, kContinuous)->isChecked());
  EXPECT_EQ(Slider(*dlg, kTempSlider)->value(), 4000);
  EXPECT_EQ(Text(*dlg, kTintValue), QStringLiteral("700"));

  noting_->writes.clear();
  Button(*dlg, kDefaults)->click();
  EXPECT_EQ(noting_->writes, (std::vector<std::string>{"108=0", "temptint 6503 1000"}));
  EXPECT_EQ(Option108(), 0);
  EXPECT_EQ(TempTint(), std::make_pair(6503, 1000));
  EXPECT_FALSE(Button(*dlg, kContinuous)->isChecked());
  EXPECT_EQ(Slider(*dlg, kTempSlider)->value(), 6503);
  EXPECT_EQ(Text(*dlg, kTempValue), QStringLiteral("6503"));
  EXPECT_EQ(Slider(*dlg, kTintSlider)->value(), 1000);
  for (int id : {kContinuous, kTempSlider, kTintSlider, kOnce, kDefaults, kOptions})
    EXPECT_TRUE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
}

TEST_F(WhiteBalanceGroup, TheSlidersSendTemperatureAndTintTogether) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  Slider(*dlg, kTempSlider)->setValue(5200);  // as the user moves it
  EXPECT_EQ(TempTint(), std::make_pair(5200, 1000));
  EXPECT_EQ(Text(*dlg, kTempValue), QStringLiteral("5200"));
  Slider(*dlg, kTintSlider)->setValue(1300);
  EXPECT_EQ(TempTint(), std::make_pair(5200, 1300));
  EXPECT_EQ(Text(*dlg, kTintValue), QStringLiteral("1300"));
}

TEST_F(WhiteBalanceGroup, TheContinuousModeSendsTheStoredIntervalWithinItsBounds) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  const struct {
    std::optional<int> stored;
    int32_t sent;
  } cases[] = {{50, 100}, {700000, 600000}, {std::nullopt, 1000}, {2500, 2500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    profile_.DeleteProfileValue("CameraWB", "AwbContinous");
    if (c.stored) profile_.WriteProfileInt("CameraWB", "AwbContinous", *c.stored);
    Button(*dlg, kContinuous)->click();
    ASSERT_TRUE(Button(*dlg, kContinuous)->isChecked());
    EXPECT_EQ(Option108(), c.sent);
    Button(*dlg, kContinuous)->click();
    EXPECT_EQ(Option108(), 0);
  }
}

TEST_F(WhiteBalanceGroup, TheIntervalDialogStartsFromTheCameraOrTheProfileAndStoresWhatWasConfirmed) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  profile_.WriteProfileInt("CameraWB", "AwbContinous", 3000);
  QString shown;
  // The interval dialog: what it offered, then the user's value and OK.
  const auto typing = [this, &shown](const char* typed) {
    answer_ = [&shown, typed](QDialog& d) {
      auto* edit = Control<QLineEdit>(d, 1039);
      shown = edit->text();
      edit->setText(QString::fromLatin1(typed));
      d.accept();
      return d.result() == QDialog::Accepted;
    };
  };
  typing("4500");
  // Continuous mode off (the camera reports 0): the profile's value is offered; OK
  // stores the new one and sends nothing.
  ASSERT_EQ(Option108(), 0);
  noting_->writes.clear();
  Button(*dlg, kOptions)->click();
  EXPECT_EQ(shown, QStringLiteral("3000"));
  EXPECT_EQ(profile_.GetProfileInt("CameraWB", "AwbContinous", 0), 4500);
  EXPECT_TRUE(noting_->writes.empty());
  EXPECT_EQ(Option108(), 0);

  // Continuous mode on: the camera's interval is offered and a new one is sent.
  Button(*dlg, kContinuous)->click();
  ASSERT_EQ(Option108(), 4500);
  typing("800");
  Button(*dlg, kOptions)->click();
  EXPECT_EQ(shown, QStringLiteral("4500"));
  EXPECT_EQ(Option108(), 800);
  EXPECT_EQ(profile_.GetProfileInt("CameraWB", "AwbContinous", 0), 800);

  // Cancel changes nothing.
  answer_ = [](QDialog&) { return false; };
  Button(*dlg, kOptions)->click();
  EXPECT_EQ(Option108(), 800);
  EXPECT_EQ(profile_.GetProfileInt("CameraWB", "AwbContinous", 0), 800);
}

TEST_F(WhiteBalanceGroup, OnceBalancesTheStreamingCameraAndTheCompletionMovesTheSliders) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_GE(Camera().put_TempTint(3000, 400), 0);
  dlg->UpdateFromCamera();
  ASSERT_EQ(Slider(*dlg, kTempSlider)->value(), 3000);
  Button(*dlg, kOnce)->click();
  // The completion carries the camera's result, which the camera then reports too.
  ASSERT_TRUE(testing::ProcessUntil([&] { return TempTint() != std::make_pair(3000, 400); }));
  ASSERT_TRUE(testing::ProcessUntil([&] {
    return Slider(*dlg, kTempSlider)->value() == TempTint().first &&
           Slider(*dlg, kTintSlider)->value() == TempTint().second;
  }));
  EXPECT_EQ(Text(*dlg, kTempValue), QString::number(TempTint().first));
  EXPECT_EQ(Text(*dlg, kTintValue), QString::number(TempTint().second));
}

TEST_F(WhiteBalanceGroup, TheCamerasTemperatureEventMovesTheSliders) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_GE(Camera().put_TempTint(9000, 2000), 0);
  pane_->RefreshTempTint();  // as the live view answers the camera's event 2
  EXPECT_EQ(Slider(*dlg, kTempSlider)->value(), 9000);
  EXPECT_EQ(Text(*dlg, kTintValue), QStringLiteral("2000"));
}

TEST_F(WhiteBalanceGroup, AMonochromeCameraLeavesEveryCameraChangingControlDisabled) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(OpenModel(true)) << "no simulated monochrome camera";
  Attach();
  dlg->UpdateFromCamera();
  for (int id : {kContinuous, kTempSlider, kTintSlider, kOnce, kDefaults, kOptions})
    EXPECT_FALSE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
  noting_->writes.clear();
  Button(*dlg, kDefaults)->click();
  dlg->Once();
  dlg->OnSliderMoved(kTempSlider);
  EXPECT_TRUE(noting_->writes.empty());
}

TEST_F(WhiteBalanceGroup, TheGainFormSendsItsGainsAndDefaultsAndReadsThemBack) {
  Start(true);
  auto* dlg = Dialog<CCameraWBRgbgainDlg>("CCameraWBRgbgainDlg");
  ASSERT_NE(dlg, nullptr);
  const CCameraBaseDlg* temptint = pane_->Dialog("CCameraWBTemptintDlg");
  EXPECT_TRUE(temptint == nullptr || !temptint->HasWindow()) << "the program balances by gains";
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider, kOnce, kDefaults, kOptions, kContinuous})
    EXPECT_TRUE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
  int32_t tt = 0;
  EXPECT_LT(Camera().get_TempTint(&tt, &tt), 0) << "the camera runs in gain mode";

  Slider(*dlg, kRedSlider)->setValue(-40);
  Slider(*dlg, kBlueSlider)->setValue(90);
  int32_t gain[3] = {};
  ASSERT_GE(Camera().get_WhiteBalanceGain(gain), 0);
  EXPECT_EQ((std::vector<int32_t>(gain, gain + 3)), (std::vector<int32_t>{-40, 0, 90}));
  EXPECT_EQ(Text(*dlg, kBlueValue), QStringLiteral("90"));

  // The camera's event 6: the gains are read again.
  const int32_t changed[3] = {5, -6, 7};
  ASSERT_GE(Camera().put_WhiteBalanceGain(changed), 0);
  pane_->RefreshWbGains();
  EXPECT_EQ(Slider(*dlg, kGreenSlider)->value(), -6);
  EXPECT_EQ(Text(*dlg, kRedValue), QStringLiteral("5"));

  ASSERT_GE(Camera().put_Option(kOptionAwbContinuous, 1500), 0);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Button(*dlg, kContinuous)->isChecked());
  noting_->writes.clear();
  Button(*dlg, kDefaults)->click();
  EXPECT_EQ(noting_->writes, (std::vector<std::string>{"108=0", "gains 0 0 0"}));
  ASSERT_GE(Camera().get_WhiteBalanceGain(gain), 0);
  EXPECT_EQ((std::vector<int32_t>(gain, gain + 3)), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(Option108(), 0);
  EXPECT_FALSE(Button(*dlg, kContinuous)->isChecked());
  EXPECT_EQ(Slider(*dlg, kBlueSlider)->value(), 0);
}

TEST_F(WhiteBalanceGroup, TheGainInitialisationCompletesAndTheGainsAreReadAgain) {
  Start(true);
  auto* dlg = Dialog<CCameraWBRgbgainDlg>("CCameraWBRgbgainDlg");
  ASSERT_NE(dlg, nullptr);
  const int32_t start[3] = {-100, 100, -100};
  ASSERT_GE(Camera().put_WhiteBalanceGain(start), 0);
  dlg->ReadGains();
  ASSERT_EQ(Slider(*dlg, kRedSlider)->value(), -100);
  Button(*dlg, kOnce)->click();
  const auto gains = [&] {
    int32_t g[3] = {};
    Camera().get_WhiteBalanceGain(g);
    return std::vector<int32_t>(g, g + 3);
  };
  ASSERT_TRUE(testing::ProcessUntil([&] { return gains() != std::vector<int32_t>{-100, 100, -100}; }));
  ASSERT_TRUE(testing::ProcessUntil([&] {
    const std::vector<int32_t> g = gains();
    return Slider(*dlg, kRedSlider)->value() == g[0] && Slider(*dlg, kGreenSlider)->value() == g[1] &&
           Slider(*dlg, kBlueSlider)->value() == g[2];
  }));
}

}  // namespace
}  // namespace kestrix::camera
