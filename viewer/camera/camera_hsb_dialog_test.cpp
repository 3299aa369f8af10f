// The colour-adjustment group on the simulated colour and monochrome Ostrel models:
// what it enables, shows and sends (read back from the camera).
#include "camera_hsb_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_colour_fixture.h"
#include "camera_exposure_dialog.h"
#include "camera_ls_dialogs.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

TEST(GammaText, ShowsTheValueInHundredths) {
  // 20 and 180 are the ends of the gamma range and 100 its default; 155 checks that both decimals
  // are kept.
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{100, "1.00"}, {20, "0.20"}, {180, "1.80"}, {155, "1.55"}, {0, "0.00"}};
  for (const auto& c : cases) EXPECT_EQ(GammaText(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Runs each test on a freshly started fixture with the colour-adjustment dialog fetched by its
// registered name. Tests act on the controls and compare with the camera's own values, so both
// directions are covered.
class ColourAdjustGroup : public testing::ColourGroups {
 protected:
  void SetUp() override {
    registerMore_ = RegisterColourAdjustDialogs;
    Start(false);
    dlg_ = Dialog<CCameraHSBDlg>("CCameraHSBDlg");
    ASSERT_NE(dlg_, nullptr);
  }
  QSlider* Slider(int quantity) const { return Control<QSlider>(*dlg_, kHsbQuantities[size_t(quantity)].slider); }
  QString Text(int quantity) const { return Control<QLabel>(*dlg_, kHsbQuantities[size_t(quantity)].text)->text(); }
  // The camera's five values, in the table's order.
  std::vector<int32_t> Values() {
    // -999 lies outside every range in the table, so a getter that fills in nothing cannot pass
    // for a real value.
    std::vector<int32_t> v(5, -999);
    Camera().get_Hue(&v[kHsbHue]);
    Camera().get_Saturation(&v[kHsbSaturation]);
    Camera().get_Brightness(&v[kHsbBrightness]);
    Camera().get_Contrast(&v[kHsbContrast]);
    Camera().get_Gamma(&v[kHsbGamma]);
    return v;
  }
  CCameraHSBDlg* dlg_ = nullptr;
};

TEST_F(ColourAdjustGroup, DefaultsSendTheNeutralValuesInOrder) {
  // Each of the five values differs from its default, so the click further down has to change all
  // of them.
  ASSERT_GE(Camera().put_Hue(40), 0);
  ASSERT_GE(Camera().put_Saturation(200), 0);
  ASSERT_GE(Camera().put_Brightness(-30), 0);
  ASSERT_GE(Camera().put_Contrast(50), 0);
  ASSERT_GE(Camera().put_Gamma(150), 0);
  // The values went straight to the camera, so the dialog learns of them only through this
  // refresh.
  dlg_->UpdateFromCamera();
  EXPECT_EQ(Slider(kHsbSaturation)->value(), 200);
  EXPECT_EQ(Text(kHsbGamma), QStringLiteral("1.50"));
  EXPECT_EQ(Text(kHsbBrightness), QStringLiteral("-30"));
  for (const HsbQuantity& q : kHsbQuantities) EXPECT_TRUE(Control<QWidget>(*dlg_, q.slider)->isEnabled()) << q.slider;

  // Emptied so that the list compared below holds only what the click sends.
  noting_->writes.clear();
  Control<QAbstractButton>(*dlg_, kHsbDefaults)->click();
  // The order is that of kHsbQuantities, which Defaults walks from first to last.
  EXPECT_EQ(noting_->writes,
            (std::vector<std::string>{"hue 0", "saturation 128", "brightness 0", "contrast 0", "gamma 100"}));
  EXPECT_EQ(Values(), (std::vector<int32_t>{0, 128, 0, 0, 100}));
  EXPECT_EQ(Text(kHsbGamma), QStringLiteral("1.00"));
  EXPECT_EQ(Slider(kHsbSaturation)->value(), 128);
}

// Brightness 255, contrast -255 and gamma 20 are ends of their ranges, so the limits are shown to
// pass unclamped. The values also differ from the defaults, which matters because setValue emits
// valueChanged only on a change.
TEST_F(ColourAdjustGroup, EachSliderSendsItsValue) {
  const struct {
    int quantity;
    int32_t value;
    const char* text;
  } moves[] = {{kHsbHue, -50, "-50"},    {kHsbSaturation, 10, "10"}, {kHsbBrightness, 255, "255"},
               {kHsbContrast, -255, "-255"}, {kHsbGamma, 20, "0.20"}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.quantity);
    Slider(m.quantity)->setValue(m.value);  // as the user moves it
    EXPECT_EQ(Values()[size_t(m.quantity)], m.value);
    EXPECT_EQ(Text(m.quantity), QString::fromLatin1(m.text));
  }
}

TEST_F(ColourAdjustGroup, AMonochromeCameraKeepsContrastAndGammaOnly) {
  ASSERT_TRUE(OpenModel(true)) << "no simulated monochrome camera";
  // The dialog must be attached to the newly opened camera before the refresh, or it would not
  // show that camera's state.
  Attach();
  dlg_->UpdateFromCamera();
  for (int q : {kHsbHue, kHsbSaturation, kHsbBrightness}) EXPECT_FALSE(Slider(q)->isEnabled()) << q;
  for (int q : {kHsbContrast, kHsbGamma}) EXPECT_TRUE(Slider(q)->isEnabled()) << q;
  // These are the table's defaults: on a monochrome camera ReloadValues shows them without a read.
  EXPECT_EQ(Text(kHsbHue), QStringLiteral("0"));
  EXPECT_EQ(Text(kHsbSaturation), QStringLiteral("128"));
  EXPECT_EQ(Text(kHsbBrightness), QStringLiteral("0"));

  // Gamma is not colour-only, so the move passes the colour check in OnSliderMoved and reaches the
  // camera.
  Slider(kHsbGamma)->setValue(70);
  int32_t gamma = 0;
  ASSERT_GE(Camera().get_Gamma(&gamma), 0);
  EXPECT_EQ(gamma, 70);
  noting_->writes.clear();
  Control<QAbstractButton>(*dlg_, kHsbDefaults)->click();
  EXPECT_EQ(noting_->writes, (std::vector<std::string>{"contrast 0", "gamma 100"}))
      << "hue, saturation and brightness are never sent to a monochrome camera";
  // Called directly to reach the handler's own colour check, which must hold without relying on
  // the slider being disabled. The count stays at the two writes of the defaults.
  dlg_->OnSliderMoved(kHsbHue);
  EXPECT_EQ(noting_->writes.size(), 2u);
}

// Same arrangement as the group above, for the light-source dialog and its three radios.
class OstrelLightSource : public testing::ColourGroups {
 protected:
  void SetUp() override {
    registerMore_ = RegisterPowerFrequencyDialogs;
    Start(false);
    dlg_ = Dialog<CCameraLsDlg>("CCameraLsDlg");
    ASSERT_NE(dlg_, nullptr);
  }
  CCameraLsDlg* dlg_ = nullptr;
};

// The camera's codes do not follow the order of the radios: 60 Hz is 0, 50 Hz is 1 and DC is 2.
// Each click must also send one notice to the exposure dialog, which the event filter collects.
TEST_F(OstrelLightSource, EachChoiceIsTheCamerasCodeAndTheExposureDialogReReads) {
  testing::ExposureNotices notices;
  CCameraBaseDlg* exposure = pane_->Dialog("CCameraExposureDlg");
  ASSERT_TRUE(exposure != nullptr && exposure->HasWindow());
  exposure->installEventFilter(&notices);
  for (int id : {ls_group::k50Hz, ls_group::k60Hz, ls_group::kDc})
    EXPECT_TRUE(Control<QWidget>(*dlg_, id)->isEnabled()) << id;
  const struct {
    int radio;
    int32_t code;
  } clicks[] = {{ls_group::k60Hz, 0}, {ls_group::kDc, 2}, {ls_group::k50Hz, 1}};
  for (const auto& c : clicks) {
    Control<QAbstractButton>(*dlg_, c.radio)->click();
    // -1 is none of the three codes, so a stale value cannot match.
    int32_t hz = -1;
    ASSERT_GE(Camera().get_HZ(&hz), 0);
    EXPECT_EQ(hz, c.code) << c.radio;
  }
  // Posted events are delivered here, before the notices are counted: three clicks, three entries.
  QCoreApplication::processEvents();
  EXPECT_EQ(notices.lparams, (std::vector<int64_t>{1, 1, 1}));
  EXPECT_FALSE(Control<QLabel>(*dlg_, ls_group::kText)->text().isEmpty());
}

// An answer of 1 is not negative, so a check of the sign alone would take it for a successful
// read. The dialog must still disable the radios.
TEST_F(OstrelLightSource, AnUnchangedAnswerOfTheReadDisablesTheRadios) {
  noting_->hzAnswer = 1;
  dlg_->UpdateFromCamera();
  for (int id : {ls_group::k50Hz, ls_group::k60Hz, ls_group::kDc})
    EXPECT_FALSE(Control<QWidget>(*dlg_, id)->isEnabled()) << id;
  // Without the forced answer the read goes through again, and the same dialog must recover at the
  // next refresh.
  noting_->hzAnswer.reset();
  dlg_->UpdateFromCamera();
  EXPECT_TRUE(Control<QWidget>(*dlg_, ls_group::kDc)->isEnabled());
}

}  // namespace
}  // namespace kestrix::camera
