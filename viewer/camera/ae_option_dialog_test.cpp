// The automatic-exposure options dialog on a simulated Ostrel camera opened by the
// capture engine through the real camera library: what it shows, what Defaults
// puts in, and what OK writes (read back from the camera and the profile).
#include "ae_option_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "camera_test_engine.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "test_message_sink.h"

namespace kestrix::camera {
namespace {

// Each test gets its own engine run, opened camera and empty profile. The tests set the camera
// values they depend on before they build the dialog.
class AeOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> ids = testing::StartEngine(sink_, OSTREL_LIBRARY);
    // A camera with automatic exposure: its policy and limits can be read.
    ASSERT_TRUE(camera_.Open(ids, [](IcamCameraCalls& c) {
      int32_t policy = 0;
      uint32_t time = 0;
      uint16_t gain = 0;
      // A negative answer means failure. The dialog ignores failed reads and shows its defaults,
      // so a camera without these calls would make the comparisons meaningless.
      return c.get_Option(kOptionAePolicy, &policy) >= 0 && c.get_MaxAutoExpoTimeAGain(&time, &gain) >= 0;
    })) << "no simulated camera with automatic exposure among " << ids.size();
  }
  void TearDown() override {
    // The camera is closed while the engine still runs; the sink given to the engine is a member
    // and outlives both.
    camera_.Close();
    vgrab_fini();
  }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  static QLineEdit* Edit(const QWidget& d, int id) { return Control<QLineEdit>(d, id); }
  static QRadioButton* Radio(const QWidget& d, int id) { return Control<QRadioButton>(d, id); }
  // EXPECT is used because gtest's ASSERT macros need a function returning void. On failure the -1
  // normally stays and matches no value the tests expect.
  int32_t Option(uint32_t option) {
    int32_t value = -1;
    EXPECT_GE(Camera().get_Option(option, &value), 0) << option;
    return value;
  }

  vgrab::testing::RecordingEventSink sink_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
};

TEST_F(AeOptions, ShowsTheCamerasValuesAndWritesWhatOkTakes) {
  ASSERT_GE(Camera().put_Option(kOptionAePolicy, 2), 0);
  // With peak mode off the percentage shown must come from the profile, which makes the 140 below
  // count.
  ASSERT_GE(Camera().put_Option(kOptionAePeakPercent, 0), 0);
  ASSERT_GE(Camera().put_MaxAutoExpoTimeAGain(700'000, 320), 0);
  profile_.WriteProfileInt("Settings", "AePercent", 140);  // kept within 1..99 when shown
  CAeOptionDlg dlg(Camera(), true, 400, &profile_);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Auto Exposure Options"));
  EXPECT_TRUE(Radio(dlg, 1206)->isChecked());
  EXPECT_TRUE(Radio(dlg, 1209)->isChecked());
  EXPECT_EQ(Edit(dlg, 1057)->text(), QStringLiteral("99"));
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("700"));
  EXPECT_EQ(Edit(dlg, 1041)->text(), QStringLiteral("320"));
  EXPECT_EQ(Radio(dlg, 1207)->text(), QStringLiteral("Exposure time first, then gain (Automatic)"));
  // The upper limit is ten times the default gain of 400, well below the 16-bit cap.
  EXPECT_EQ(Control<QLabel>(dlg, 1177)->text(), QStringLiteral("(Range:[100, 4000], Automatic:400)"));

  RecordingMessageSink messages;
  // Policy, peak mode, time and gain all move away from what the camera was given above, so
  // reading them back proves that OK wrote them: policy 2 becomes 3, and peak 0 becomes 25.
  Radio(dlg, 1029)->setChecked(true);
  Radio(dlg, 1221)->setChecked(true);
  Edit(dlg, 1057)->setText(QStringLiteral("25"));
  Edit(dlg, 1039)->setText(QStringLiteral("1200"));
  Edit(dlg, 1041)->setText(QStringLiteral("800"));
  Edit(dlg, 1050)->setText(QStringLiteral("9"));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.texts.isEmpty());
  uint32_t time = 0;
  uint16_t gain = 0;
  ASSERT_GE(Camera().get_MaxAutoExpoTimeAGain(&time, &gain), 0);
  // 1200 ms as typed, in microseconds.
  EXPECT_EQ(time, 1'200'000u);
  EXPECT_EQ(gain, 800u);
  EXPECT_EQ(Option(kOptionAePolicy), 3);
  EXPECT_EQ(Option(kOptionAeThreshold), 9);
  EXPECT_EQ(Option(kOptionAePeakPercent), 25);
  EXPECT_EQ(profile_.GetProfileInt("Settings", "AePercent", 0), 25);
}

TEST_F(AeOptions, DefaultsAndTheFixedPolicyOfTheShortForm) {
  CAeOptionDlg full(Camera(), true, 0, &profile_);  // 0: the library gave no default gain
  // This dialog is never accepted, so its defaults stay in the controls and do not reach the
  // camera.
  full.Defaults();
  EXPECT_TRUE(Radio(full, 1207)->isChecked());
  EXPECT_TRUE(Radio(full, 1209)->isChecked());
  EXPECT_EQ(Edit(full, 1057)->text(), QStringLiteral("10"));
  EXPECT_EQ(Edit(full, 1039)->text(), QStringLiteral("350"));
  EXPECT_EQ(Edit(full, 1041)->text(), QStringLiteral("500"));
  EXPECT_EQ(Edit(full, 1050)->text(), QStringLiteral("5"));

  // Policy 2 and gain 320 differ from what the short form shows or sends, so an unwanted policy
  // write would be seen at the end.
  ASSERT_GE(Camera().put_Option(kOptionAePolicy, 2), 0);
  ASSERT_GE(Camera().put_MaxAutoExpoTimeAGain(700'000, 320), 0);
  CAeOptionDlg shortForm(Camera(), false, 400, &profile_);
  EXPECT_TRUE(Radio(shortForm, 1197)->isChecked());  // not offered: shown as policy 0
  for (int id : {1207, 1206, 1029, 1041, 1167})
    EXPECT_FALSE(Control<QWidget>(shortForm, id)->isEnabled()) << id;
  EXPECT_EQ(Radio(shortForm, 1207)->text(), QStringLiteral("Exposure time first, then gain"));
  Edit(shortForm, 1039)->clear();  // an empty time is 0 ms (the library's default), without a message
  Edit(shortForm, 1050)->setText(QStringLiteral("4"));
  Edit(shortForm, 1057)->setText(QStringLiteral("30"));
  RecordingMessageSink messages;
  shortForm.accept();
  EXPECT_EQ(shortForm.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.texts.isEmpty());
  // Both start at values that are not expected, so a read that filled in nothing could not pass.
  uint32_t time = 1;
  uint16_t gain = 0;
  ASSERT_GE(Camera().get_MaxAutoExpoTimeAGain(&time, &gain), 0);
  EXPECT_EQ(time, 350'000u);  // what the library makes of 0
  // The default handed to the constructor, not the 320 the camera held before.
  EXPECT_EQ(gain, 400u);
  EXPECT_EQ(Option(kOptionAePolicy), 2);  // untouched
}

TEST_F(AeOptions, ARefusedEntryWritesNothing) {
  // Known values to compare with at the end; none of them is a default of the dialog.
  ASSERT_GE(Camera().put_Option(kOptionAeThreshold, 6), 0);
  ASSERT_GE(Camera().put_MaxAutoExpoTimeAGain(500'000, 300), 0);
  struct Case {
    int field;
    const char* text;
    const char* message;
  };
  // Most numbers lie just outside a limit: 5001 and 9 for 10 to 5000 ms, 4001 for ten times the
  // gain of 400, 65 and 0 for the last two fields. Text with a sign or an exponent is no number
  // and gets the other message. The empty gain is refused by the dialog's own check, since an
  // empty field reads as 0.
  const Case cases[] = {
      {1039, "5001", "The value is out of range."}, {1039, "9", "The value is out of range."},
      {1039, "1e3", "Please enter a number."},      {1041, "", "The value is out of range."},
      {1041, "4001", "The value is out of range."}, {1041, "-200", "Please enter a number."},
      {1050, "65", "The value is out of range."},   {1057, "0", "The value is out of range."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.field << " " << c.text);
    // A new dialog for each case loads all fields again, so only the field under test is wrong.
    CAeOptionDlg dlg(Camera(), true, 400, &profile_);
    dlg.show();
    Edit(dlg, c.field)->setText(QString::fromLatin1(c.text));
    RecordingMessageSink messages;
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages.texts, QStringList{QString::fromLatin1(c.message)});
    // The refused field gets the focus, so the user can correct it at once. focusWidget() reports
    // this even if the window is not active.
    EXPECT_EQ(dlg.focusWidget(), Edit(dlg, c.field));
  }
  uint32_t time = 0;
  uint16_t gain = 0;
  // One reading after the loop covers all the cases: a write by any of them that changed these
  // values would show here.
  ASSERT_GE(Camera().get_MaxAutoExpoTimeAGain(&time, &gain), 0);
  EXPECT_EQ(time, 500'000u);
  EXPECT_EQ(gain, 300u);
  EXPECT_EQ(Option(kOptionAeThreshold), 6);
  // The -1 is the fallback passed in: the percentage was never stored in this test's profile.
  EXPECT_EQ(profile_.GetProfileInt("Settings", "AePercent", -1), -1);
}

}  // namespace
}  // namespace kestrix::camera
