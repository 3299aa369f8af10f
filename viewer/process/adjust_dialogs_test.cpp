/*
 * Checks the clipping dialog against a profile store in memory and the radio dialogs against a
 * table of presets and clicks. The clipping tests set the stored numbers or the edits' texts, call
 * accept() directly, then compare the store, the collected warnings and the dialog's result. The
 * table test builds each dialog through a factory and looks at its checked button and value before
 * and after the clicks. The preview dialogs are not exercised here.
 */
#include "adjust_dialogs.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "image_settings.h"
#include "num_edit.h"
#include "num_spin_ctrl.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace {

// settings_ keeps working on store_ through the pointer it is given, so store_ has to be declared
// first. messages_ collects the warning texts for the tests to count.
class AutoClipping : public testing::Test {
 protected:
  // The OK button is found by its object name, "1", so these tests depend on that name.
  QPushButton* Ok(QDialog& dialog) { return dialog.findChild<QPushButton*>(QStringLiteral("1")); }
  // The fallback -1 marks a missing value; it cannot be mistaken for a stored fraction, which lies
  // within 0 to 999.
  int Stored(const char* name) { return store_.GetProfileInt("pddll/Adjust", name, -1); }

  MemoryProfileStore store_;
  ImageSettings settings_{&store_};
  RecordingMessageSink messages_;
};

TEST_F(AutoClipping, ShowsTheStoredTenThousandthsAndDefaultsForAnythingElse) {
  store_.WriteProfileInt("pddll/Adjust", "low_level", 120);
  store_.WriteProfileString("pddll/Adjust", "high_level", "120");  // another kind
  store_.WriteProfileInt("pddll/Adjust", "low_contrast", 1000);    // beyond 0.0999
  CAutoClippingDlg dialog(settings_);
  // 120 / 10000 = 0.012, shown without trailing zeros; the other three fall back to 50 / 10000 =
  // 0.005.
  EXPECT_EQ(dialog.Edit(0)->text(), QStringLiteral("0.012"));
  EXPECT_EQ(dialog.Edit(1)->text(), QStringLiteral("0.005"));
  EXPECT_EQ(dialog.Edit(2)->text(), QStringLiteral("0.005"));
  EXPECT_EQ(dialog.Edit(3)->text(), QStringLiteral("0.005")) << "missing";
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(dialog.findChild<CNumEdit*>(QString::number(CAutoClippingDlg::kEditIds[i])), dialog.Edit(int(i)));
  EXPECT_EQ(store_.GetProfileString("pddll/Adjust", "high_level", ""), "120") << "nothing written on reading";
  EXPECT_EQ(Stored("low_contrast"), 1000);
}

TEST_F(AutoClipping, OkStartsDisabledAndATypedChangeEnablesIt) {
  CAutoClippingDlg dialog(settings_);
  ASSERT_NE(Ok(dialog), nullptr);
  EXPECT_FALSE(Ok(dialog)->isEnabled());
  // setText emits textChanged just as typing does, and that is the signal that enables OK.
  dialog.Edit(2)->setText(QStringLiteral("0.006"));
  EXPECT_TRUE(Ok(dialog)->isEnabled());
}

TEST_F(AutoClipping, TheSpinButtonsStepByOneTenThousandthWithinTheRange) {
  // One step below the limit: the first step reaches 0.0999 and the second has to stay there.
  store_.WriteProfileInt("pddll/Adjust", "high_level", 998);
  CAutoClippingDlg dialog(settings_);
  float minimum = -1, maximum = -1;
  dialog.Spin(0)->GetRange(minimum, maximum);
  EXPECT_EQ(minimum, 0.0f);
  EXPECT_EQ(maximum, 0.0999f);
  dialog.Spin(0)->Step(1);
  EXPECT_EQ(dialog.Edit(0)->text(), QStringLiteral("0.0051"));
  dialog.Spin(1)->Step(1);
  dialog.Spin(1)->Step(1);
  EXPECT_EQ(dialog.Edit(1)->text(), QStringLiteral("0.0999")) << "stops at the maximum";
}

// Every value typed is stored as the nearest whole number of ten-thousandths and
// shows as typed the next time; truncating stored 28 for 0.0029.
TEST_F(AutoClipping, TypedValuesStoreRoundedAndReadBackAsTyped) {
  const struct {
    const char* typed;
    int stored;
  } cases[] = {{"0.0003", 3}, {"0.0006", 6},   {"0.0012", 12}, {"0.0024", 24},
               {"0.0029", 29}, {"0.005", 50}, {"0", 0},       {"0.0999", 999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    {
      CAutoClippingDlg dialog(settings_);
      dialog.Edit(0)->setText(QString::fromLatin1(c.typed));
      dialog.show();
      // Called directly, so the outcome does not depend on whether OK is enabled.
      dialog.accept();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Stored("low_level"), c.stored);
    // accept() writes all four values, so the fields left alone appear in the store as the default
    // 50.
    EXPECT_EQ(Stored("high_level"), 50) << "the untouched values are written as they were";
    // A new dialog reads the store afresh, which proves the round trip: 0.0029 is stored as 29 and
    // shown as 0.0029 again.
    CAutoClippingDlg again(settings_);
    EXPECT_EQ(again.Edit(0)->text(), QString::fromLatin1(c.typed));
  }
  EXPECT_TRUE(messages_.texts.isEmpty());
}

TEST_F(AutoClipping, AValueOutOfRangeWarnsTwiceAndKeepsTheDialogOpen) {
  // One step above the maximum, one step below zero, and two texts that are not numbers.
  for (const char* typed : {"0.1", "-0.0001", "", "-"}) {
    SCOPED_TRACE(typed);
    messages_.texts.clear();
    CAutoClippingDlg dialog(settings_);
    dialog.show();
    dialog.Edit(0)->setText(QStringLiteral("0.0042"));
    dialog.Edit(1)->setText(QString::fromLatin1(typed));
    dialog.Edit(2)->setText(QStringLiteral("0.0077"));
    dialog.accept();
    // One warning for each of the two exchanges in accept().
    EXPECT_EQ(messages_.texts, QStringList(2, xlate_qstring("ids_outofrange")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The exchange stopped at the refused field: the ones before it were taken.
    EXPECT_DOUBLE_EQ(dialog.Fractions()[0], 0.0042);
    // The third field was not reached, so it still has the default although its edit says 0.0077.
    EXPECT_DOUBLE_EQ(dialog.Fractions()[2], 0.005);
    EXPECT_EQ(Stored("low_level"), 42);
    EXPECT_EQ(Stored("low_contrast"), 50);
    // With the second field valid, the exchange runs through to the end and 0.0077 is taken at
    // last, stored as 77.
    dialog.Edit(1)->setText(QStringLiteral("0.0099"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("high_level"), 99);
    EXPECT_EQ(Stored("low_contrast"), 77);
    // Assigned in place, so settings_ still points at a live store and the next text starts again
    // from the defaults.
    store_ = MemoryProfileStore();
  }
}

TEST_F(AutoClipping, WithTheKeyClosedOkClosesAndWritesNothing) {
  // Built without a store: reading gives the defaults, and accept() still has to close the dialog.
  ImageSettings closed;
  CAutoClippingDlg dialog(closed);
  EXPECT_EQ(dialog.Edit(0)->text(), QStringLiteral("0.005"));
  dialog.Edit(0)->setText(QStringLiteral("0.002"));
  dialog.show();
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dialog.Fractions()[0], 0.002);
  EXPECT_EQ(Stored("low_level"), -1);
}

// Each option dialog: what a preset checks, what it answers untouched, and what a
// click on each button answers.
TEST(OptionDialogs, PresetsCheckTheirButtonAndClicksSetTheValue) {
  // make is a factory because the dialogs have different types and a fresh one is wanted for each
  // row.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<COptionChoiceDlg>()> make;
    int checked;  // the button checked at start, 0 for none
    int value;    // the answer without a click
    std::vector<std::pair<int, int>> clicks;  // button -> answer
  };
  // 1544 is left out: that button is disabled, and click() does nothing on a disabled button.
  const std::vector<std::pair<int, int>> bits = {{1540, 8}, {1539, 24}};
  const std::vector<std::pair<int, int>> quant = {{1210, 8}, {1231, 1}, {1196, 24}};
  // A preset of 4 shows the difference between the two depth dialogs: colour bits keeps 4 and
  // checks nothing, while quantize turns it into 24.
  const Case cases[] = {
      {"colour bits 24", [] { return std::make_unique<CColorBitsDlg>(24); }, 1539, 24, bits},
      {"colour bits 8", [] { return std::make_unique<CColorBitsDlg>(8); }, 1540, 8, bits},
      {"colour bits 1", [] { return std::make_unique<CColorBitsDlg>(1); }, 1544, 1, bits},
      {"colour bits 4", [] { return std::make_unique<CColorBitsDlg>(4); }, 0, 4, bits},
      {"quantize 1", [] { return std::make_unique<CClrQuantDlg>(1); }, 1231, 1, quant},
      {"quantize 8", [] { return std::make_unique<CClrQuantDlg>(8); }, 1210, 8, quant},
      {"quantize 4", [] { return std::make_unique<CClrQuantDlg>(4); }, 1196, 24, quant},
      {"quantize 48", [] { return std::make_unique<CClrQuantDlg>(48); }, 1196, 24, quant},
      {"channel", [] { return std::make_unique<CColorDlg>(); }, 1091, 1, {{1107, 3}, {1100, 2}, {1091, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dialog = c.make();
    std::vector<int> checked;
    // isCheckable leaves out the OK and Cancel push buttons. Collecting a list, not one id, also
    // catches two buttons checked at once.
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
      if (b->isCheckable() && b->isChecked()) checked.push_back(b->objectName().toInt());
    EXPECT_EQ(checked, c.checked ? std::vector<int>{c.checked} : std::vector<int>{});
    EXPECT_EQ(dialog->Value(), c.value);
    dialog->show();
    for (const auto& [id, answer] : c.clicks) {
      QAbstractButton* button = dialog->Button(id);
      ASSERT_NE(button, nullptr) << id;
      button->click();
      // Value() has to follow the click at once, without the dialog being accepted.
      EXPECT_EQ(dialog->Value(), answer) << id;
      EXPECT_TRUE(button->isChecked()) << id;
    }
  }
}

TEST(OptionDialogs, OneBitIsOfferedDisabledBeforeFiltering) {
  CColorBitsDlg dialog(24);
  // Disabled in the dialog's own table, whatever the preset; here the preset is 24.
  EXPECT_FALSE(dialog.Button(1544)->isEnabled());
  EXPECT_TRUE(dialog.Button(1539)->isEnabled());
  EXPECT_EQ(dialog.BitCount(), 24);
}

}  // namespace
