// The cooling and heater groups on simulated cooled cameras opened by the capture
// engine through the real camera library and attached to the pane: what they show
// and what they write (read back from the camera).
#include "camera_cool_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "shell/pane_sizes.h"
#include "test_message_sink.h"

namespace kestrix::camera {
namespace {

// Each test attaches its own camera, because the tests need models with different flags. SetUp
// only starts the engine and fills the registry.
class Thermal : public ::testing::Test {
 protected:
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    RegisterThermalDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
  }
  // The pane holds the camera's handle and object, so it goes before the camera closes. The engine
  // shuts down last.
  void TearDown() override {
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  // Opens the first listed model whose flags satisfy `wanted` and attaches it.
  bool Attach(const std::function<bool(uint64_t)>& wanted) {
    // A camera that reports no model is passed over, since there are no flags to test. When no
    // model matches, the false return lets the caller's ASSERT_TRUE stop the test before it
    // touches a null pane.
    if (!camera_.Open(ids_, [&wanted](IcamCameraCalls& c) {
          const ModelInfo* m = c.query_Model();
          return m != nullptr && wanted(m->flag);
        }))
      return false;
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    IcamCameraCalls& c = *camera_.calls;
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())), camera_.object,
                                      kOstrelCamera, 0, c.query_Model()};
    // The probe's answers are collected before the attach, and the callback only copies them into
    // the pane's state.
    const OstrelAnswers answers = GatherOstrelAnswers(c, false);
    pane_->AttachCamera(in, [&answers](CameraPaneState& s) {
      ApplyOstrelProbe(answers, s);
      s.panelVariant = 0;
    });
    return true;
  }
  // Null when the pane has no such dialog, so a test that cannot count on the group checks the
  // pointer first.
  CCameraCoolDlg* Cool() const { return dynamic_cast<CCameraCoolDlg*>(pane_->Dialog("CCameraCoolDlg")); }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  QLineEdit* Target() const { return Control<QLineEdit>(*Cool(), 1039); }
  // Reads the target from the camera itself, not from the dialog, in tenths of a degree Celsius:
  // -50 stands for -5.0.
  int32_t TecTarget() {
    int32_t tenths = 0;
    EXPECT_GE(Camera().get_TECTarget(&tenths), 0);
    return tenths;
  }

  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
};

// All three bits must be set together. The tests share one predicate although only the switch and
// fan test uses the fan.
constexpr auto kSwitchable = [](uint64_t f) {
  return (f & kModelTec) && (f & kModelTecSwitchable) && (f & kModelFan);
};

TEST_F(Thermal, TheTargetIsTypedInTheChosenUnitAndSentInTenthsOfCelsius) {
  ASSERT_TRUE(Attach(kSwitchable)) << "no switchable cooled model among " << ids_.size();
  ASSERT_NE(Cool(), nullptr);
  ASSERT_TRUE(Cool()->HasWindow());
  // The cooler is switched on behind the dialog's back, so UpdateFromCamera has to follow before
  // the dialog knows of it.
  ASSERT_GE(Camera().put_Tec(1), 0);
  Cool()->UpdateFromCamera();
  // Zero selects Fahrenheit. The dialog takes up the stored value when UpdateTargetLabel runs.
  profile_.WriteProfileInt("Settings", "Centigrade", 0);
  Cool()->UpdateTargetLabel();
  EXPECT_EQ(Control<QLabel>(*Cool(), 1182)->text(), QStringLiteral("Target Temperature (\u00b0F):"));
  RecordingMessageSink messages;
  Target()->setText(QStringLiteral("20"));
  Cool()->Apply();
  EXPECT_EQ(TecTarget(), -66);  // (20 - 32) / 1.8 = -6.67 degrees, truncated
  EXPECT_TRUE(messages.texts.isEmpty());
  Cool()->UpdateTargetLabel();
  // The field now shows what the camera holds, not what was typed: -6.6 * 1.8 + 32 = 20.12, shown
  // with one decimal.
  EXPECT_EQ(Target()->text(), QStringLiteral("20.1"));  // -6.6 degrees Celsius shown in Fahrenheit

  profile_.WriteProfileInt("Settings", "Centigrade", 1);
  pane_->OnTemperatureUnitChanged();  // as the preferences tell it
  EXPECT_EQ(Control<QLabel>(*Cool(), 1182)->text(), QStringLiteral("Target Temperature (\u00b0C):"));
  EXPECT_EQ(Target()->text(), QStringLiteral("-6.6"));
  // Return in the field applies it as Apply does.
  Target()->setText(QStringLiteral("-5"));
  // The signal is emitted directly, so the test needs neither focus nor a key event.
  emit Target()->returnPressed();
  EXPECT_EQ(TecTarget(), -50);
}

// The target's caption, its unit included, shows whole and clear of the controls
// around it in the pane at the width the program gives it, its narrowest.
TEST_F(Thermal, TheTargetCaptionShowsWholeInEitherUnitAtThePanesWidth) {
  ASSERT_TRUE(Attach(kSwitchable));
  pane_->resize(kPaneDefaultSize);
  pane_->show();
  pane_->CollapseGroup(pane_->Tracked().cooling, false);
  // Pending layout and resize events must run first, or the geometry read below would be out of
  // date.
  QCoreApplication::processEvents();
  const QWidget& cool = *Cool();
  // Guards the test's premise: at the template's full width the checks below would pass without
  // proving anything about the narrow pane.
  ASSERT_LT(cool.width(), FindDialogTemplate(kTemplateCameraCool)->width);  // narrower than designed
  auto* caption = Control<QLabel>(cool, 1182);
  for (int centigrade : {0, 1}) {
    profile_.WriteProfileInt("Settings", "Centigrade", centigrade);
    pane_->OnTemperatureUnitChanged();
    SCOPED_TRACE(caption->text().toStdString());
    // The text's width in pixels has to fit inside the label, otherwise its end, where the unit
    // stands, would be cut off.
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->contentsRect().width());
    EXPECT_LE(caption->geometry().right(), TemplateControlOf(cool, 1141)->geometry().right());
    for (int id : {1215, 1140, 1039, 1092, 1190, 1184})
      EXPECT_FALSE(caption->geometry().intersects(TemplateControlOf(cool, id)->geometry())) << id;
  }
}

TEST_F(Thermal, RefusedTargetsSendNothing) {
  ASSERT_TRUE(Attach(kSwitchable));
  ASSERT_GE(Camera().put_Tec(1), 0);
  // A known target of -10.0 degrees, so that reading -100 back after each refusal shows that
  // nothing was sent.
  ASSERT_GE(Camera().put_TECTarget(-100), 0);
  Cool()->UpdateFromCamera();
  int32_t range = 0;
  const bool ranged = Camera().get_Option(kOptionTecRange, &range) >= 0;
  // The option packs two signed 16-bit limits in tenths, the minimum in the low half and the
  // maximum in the high half. 0x0190FE0C gives 0xFE0C = -500, so -50.0, and 0x0190 = 400, so 40.0.
  // The int16_t cast restores the sign. A camera that does not answer is expected to use -50 to
  // 40.
  const double lo = ranged ? int16_t(uint32_t(range) & 0xFFFF) / 10.0 : -50.0;
  const double hi = ranged ? int16_t(uint32_t(range) >> 16) / 10.0 : 40.0;
  const QString outside = QString::asprintf("The target temperature must lie between %.1f and %.1f.", lo, hi);
  struct Case {
    const char* text;
    QString message;
  };
  // The two messages separate text that is not accepted as a number from a number out of range.
  // "nan" and "1e99" belong to the first group, while the twenty-digit value counts as a number
  // and fails on the range.
  const Case cases[] = {{"nan", QStringLiteral("Please enter a number.")},
                        {"1e99", QStringLiteral("Please enter a number.")},
                        {"12x", QStringLiteral("Please enter a number.")},
                        {"99999999999999999999", outside},
                        {"-1000", outside}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh sink for each case, so the comparison below also proves that exactly one message
    // appeared.
    RecordingMessageSink messages;
    Target()->setText(QString::fromLatin1(c.text));
    Cool()->Apply();
    EXPECT_EQ(messages.texts, QStringList{c.message});
    EXPECT_EQ(TecTarget(), -100);
  }
}

TEST_F(Thermal, TheCoolerSwitchAndTheFan) {
  ASSERT_TRUE(Attach(kSwitchable));
  auto* on = Control<QAbstractButton>(*Cool(), 1215);
  auto* off = Control<QAbstractButton>(*Cool(), 1140);
  EXPECT_TRUE(on->isEnabled());
  Cool()->SwitchTec(false);
  // Starts at -1 so that a read which stored nothing could not pass for "off".
  int32_t tec = -1;
  ASSERT_GE(Camera().get_Tec(&tec), 0);
  EXPECT_EQ(tec, 0);
  EXPECT_FALSE(Target()->isEnabled());
  EXPECT_EQ(Control<QLabel>(*Cool(), 1184)->text(), QStringLiteral("0%"));
  Cool()->SwitchTec(true);
  ASSERT_GE(Camera().get_Tec(&tec), 0);
  EXPECT_EQ(tec, 1);
  EXPECT_TRUE(Target()->isEnabled());
  auto* fan = Control<QSlider>(*Cool(), 1409);
  EXPECT_TRUE(fan->isEnabled());
  EXPECT_EQ(fan->maximum(), Camera().get_FanMaxSpeed());
  fan->setValue(0);  // as the user's move
  int16_t speed = -1;
  ASSERT_GE(Camera().get_Fan(&speed), 0);
  EXPECT_EQ(speed, 0);
  // Read again because stopping the fan may have changed the cooler. Either outcome passes, as
  // long as the two buttons agree with the camera.
  ASSERT_GE(Camera().get_Tec(&tec), 0);
  EXPECT_EQ(on->isChecked(), tec != 0);  // the switch follows what the camera did
  EXPECT_EQ(off->isChecked(), tec == 0);

  // Collapsed, the timer reads nothing.
  const int group = pane_->Tracked().cooling;
  // A negative index would mean that the pane tracks no cooling group, and the collapse below
  // would have no target.
  ASSERT_GE(group, 0);
  // A marker that no power reading can produce: if it survives, the timer wrote nothing to the
  // label.
  Control<QLabel>(*Cool(), 1184)->setText(QStringLiteral("stale"));
  pane_->CollapseGroup(group, true);
  Cool()->OnTimer();
  EXPECT_EQ(Control<QLabel>(*Cool(), 1184)->text(), QStringLiteral("stale"));
  pane_->CollapseGroup(group, false);
  // Called directly, so the test does not wait for the timer's interval.
  Cool()->OnTimer();
  EXPECT_NE(Control<QLabel>(*Cool(), 1184)->text(), QStringLiteral("stale"));
}

TEST_F(Thermal, TheHeaterSliderSpansTheLevelsAndSetsTheLevel) {
  ASSERT_TRUE(Attach([](uint64_t f) { return (f & kModelHeater) != 0; })) << "no heated model";
  auto* heat = dynamic_cast<CCameraHeatDlg*>(pane_->Dialog("CCameraHeatDlg"));
  ASSERT_NE(heat, nullptr);
  // The same id as the fan slider of the cooling group. Both dialogs use one template, and the
  // lookup stays within the dialog it is given.
  auto* slider = Control<QSlider>(*heat, 1409);
  int32_t highest = 0;
  ASSERT_GE(Camera().get_Option(kOptionHeaterMax, &highest), 0);
  // With a highest level of 0 the slider would have a single position and nothing to move to.
  ASSERT_GT(highest, 0);
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), highest);
  // QSlider signals only a change of value, so the test picks a level the slider is not at. With a
  // highest level of 5, a slider at 5 goes to 0 and a slider at 2 goes to 5.
  const int wanted = slider->value() == highest ? 0 : highest;
  slider->setValue(wanted);
  int32_t level = -1;
  ASSERT_GE(Camera().get_Option(kOptionHeater, &level), 0);
  EXPECT_EQ(level, wanted);
}

}  // namespace
}  // namespace kestrix::camera
