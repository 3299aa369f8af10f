// The focus distance, focus step and zoom entry dialogs: what they accept and hand
// back, what they refuse (dialog open, focus on the field, one message).
#include "focus_entry_dialogs.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include "dialog_template.h"
#include "test_message_sink.h"
#include "up_down_control.h"

namespace kestrix::camera {
namespace {

QLineEdit* Edit(const QWidget& dialog) { return Control<QLineEdit>(dialog, 1039); }

// The texts shown for the refusals are compared word for word, so a changed translation fails
// these tests too.
const QString kNumber = QStringLiteral("Please enter a number.");
const QString kOutOfRange = QStringLiteral("The value is out of range.");
const QString kInteger = QStringLiteral("Please enter a whole number between 0 and 2147483647.");

struct Typed {
  const char* text;
  bool accepted;
  // Not looked at for a refused entry, where the value must equal the one before OK.
  int32_t value;  // accepted: the value handed back
  QString message = {};  // refused: the one message shown
  const char* resultText = "";  // the distance dialog's result text
};

// Runs one entry through a dialog's OK and checks everything it leaves behind. It needs only a
// public value, an accept and the edit with id 1039, so the three dialogs share it.
template <class Dialog>
void ExpectOk(Dialog& dlg, const Typed& c) {
  SCOPED_TRACE(c.text);
  // Has to exist before accept runs, so that it receives the messages.
  RecordingMessageSink messages;
  const int32_t before = dlg.value;
  // Starts from Rejected, so Accepted can come only from the accept call below.
  dlg.setResult(QDialog::Rejected);
  // The dialog is shown without exec, so accept can be called directly and isVisible tells
  // afterwards whether a refusal kept it open.
  dlg.show();
  Edit(dlg)->setText(QString::fromUtf8(c.text));
  dlg.accept();
  EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
  if (c.accepted) {
    EXPECT_EQ(dlg.value, c.value);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
  } else {
    EXPECT_EQ(dlg.value, before);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages.texts, QStringList{c.message});
    EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::Information});
    EXPECT_EQ(dlg.focusWidget(), Edit(dlg));
  }
}

TEST(FocusDistanceDialog, MillimetresWithinTheBounds) {
  // The bounds used below are 0 to 12000 micrometres, so 12 is the highest entry. 0.0009 scales to
  // 0.9 and truncates to 0, while -0.001 scales to -1 and falls below the lower bound.
  const Typed cases[] = {
      {" 3.5 ", true, 3500, {}, "3.50mm"},
      {"3.5mm", false, 0, kNumber},
      {"12.0001", true, 12000, {}, "12.00mm"},  // truncated to whole micrometres
      {"12.002", false, 0, kOutOfRange},
      {"12", true, 12000, {}, "12.00mm"},
      {"0.0009", true, 0, {}, "0.00mm"},
      {"", true, 0, {}, "0.00mm"},  // empty is 0, then bounds-checked
      {"-0.001", false, 0, kOutOfRange},
      {"nan", false, 0, kNumber},
      {"inf", false, 0, kNumber},
      {"1e99", false, 0, kNumber},
      {"99999999999999999999", false, 0, kOutOfRange},  // beyond 32 bits: checked before converting
  };
  for (const Typed& c : cases) {
    // A new dialog for each case, because an accepted entry changes both value and text.
    CAf1Dlg dlg(12000, 0, 700, QStringLiteral("0.70"));
    EXPECT_EQ(Edit(dlg)->text(), QStringLiteral("0.70"));
    ExpectOk(dlg, c);
    if (c.accepted) EXPECT_EQ(dlg.text, QString::fromLatin1(c.resultText)) << c.text;
    else EXPECT_EQ(dlg.text, QStringLiteral("0.70")) << c.text;
  }
}

TEST(FocusDistanceDialog, AnEmptyEntryStillMeetsTheLowerBound) {
  // The empty entry reads as 0, which is below the 1000 given here, so it is refused by range and
  // not as a missing number.
  CAf1Dlg dlg(12000, 1000, 1500, QString());
  ExpectOk(dlg, {"", false, 0, kOutOfRange});
}

TEST(FocusStepDialog, WholeStepsWithinTheBounds) {
  // "-3" parses as a whole number and fails only at the bounds, whereas "1.5", "12a" and the empty
  // text do not parse, hence the two messages.
  const Typed cases[] = {
      {"500", true, 500},     {"1000", true, 1000}, {" 99 ", true, 99}, {"0", true, 0},
      {"-3", false, 0, kOutOfRange}, {"1001", false, 0, kOutOfRange},
      {"1.5", false, 0, kInteger},   {"", false, 0, kInteger}, {"12a", false, 0, kInteger},
  };
  for (const Typed& c : cases) {
    CAf2Dlg dlg(1000, 0, 250);
    ExpectOk(dlg, c);
  }
  // With a lower bound of -10 the same "-3" is accepted, so the sign itself is no ground for
  // refusal.
  CAf2Dlg negative(1000, -10, 0);
  ExpectOk(negative, {"-3", true, -3});
}

TEST(FocusStepDialog, ShowsTheValueOnItsArrowsAndTakesFourCharacters) {
  CAf2Dlg dlg(5000, 0, 250);
  EXPECT_EQ(Edit(dlg)->text(), QStringLiteral("250"));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Position"));
  auto* spin = Control<CUpDownCtrl>(dlg, 1149);
  EXPECT_EQ(spin->Pos(), 250);
  Edit(dlg)->clear();
  // Inserted as typing would be, so the field's length limit cuts it after four characters.
  Edit(dlg)->insert(QStringLiteral("123456"));
  EXPECT_EQ(Edit(dlg)->text(), QStringLiteral("1234"));
}

TEST(ZoomDialog, TenthsOfTheFactor) {
  // The bounds are 10 to 50 tenths: 5.1 becomes 51 and 0.9 becomes 9, each one step outside, while
  // 2.55 loses its last digit and gives 25.
  const Typed cases[] = {
      {"2.55", true, 25}, {"5", true, 50}, {"1.0", true, 10},
      {"5.1", false, 0, kOutOfRange}, {"0.9", false, 0, kOutOfRange},
      {"", false, 0, kOutOfRange},  // empty is 0, below the lowest zoom
      {"2.5X", false, 0, kNumber}, {"nan", false, 0, kNumber}, {"-inf", false, 0, kNumber},
  };
  for (const Typed& c : cases) {
    CZoomDlg dlg(50, 10, 25);
    EXPECT_EQ(Edit(dlg)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zoom"));
    ExpectOk(dlg, c);
  }
}

TEST(FocusEntryDialogs, CancelHandsNothingBack) {
  CZoomDlg dlg(50, 10, 25);
  dlg.show();
  Edit(dlg)->setText(QStringLiteral("4"));
  // reject does not read the field, so the typed 4, which would be 40 tenths, is dropped.
  dlg.reject();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.value, 25);
}

}  // namespace
}  // namespace kestrix::camera
