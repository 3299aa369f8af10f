/*
 * Tests the number edit, the arrow pair that steps it and the edit that announces when its input
 * is done. Number edit tests compare check codes, the printed text and the messages collected by a
 * recording sink. Spin tests send clicks, keys and wheel events to the arrows or to the buddy and
 * read the result from the buddy's text. The focus edit sits in a dialog that counts the events it
 * receives, and posted events have to be flushed before they are counted.
 */
#include "num_edit.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "qt_test_print.h"

#include "focus_edit.h"
#include "num_spin_ctrl.h"
#include "private_events.h"
#include "test_message_sink.h"

namespace {

TEST(CNumEdit, CheckCodes) {
  struct Case {
    const char* text;
    int code;
  };
  // The range is -10 to 10. "1e400" is a proper number too large for a double, so it is out of
  // range and not refused as text; "-1e-400" shrinks to zero and is valid. A point needs a digit
  // on at least one side, so ".5" and "5." pass while "." fails.
  const Case cases[] = {
      {"+", 3},      {"-", 3},      {"", 2},        {"abc", 2},   {"1.2x", 2},   {"1 2", 2},   {"nan", 2},
      {"inf", 2},    {"-inf", 2},   {"0x1p3", 2},   {"1e", 2},    {".", 2},      {"--1", 2},   {"1,5", 2},
      {"10.5", 1},   {"-11", 1},    {"1e400", 1},   {"3", 0},     {"-10", 0},    {"10", 0},    {" 5 ", 0},
      {"1e1", 0},    {".5", 0},     {"5.", 0},      {"+2.25", 0}, {"-1e-400", 0},
  };
  CNumEdit edit;
  edit.SetRange(-10.0f, 10.0f);
  for (const Case& c : cases) EXPECT_EQ(edit.Verify(QString::fromLatin1(c.text)), c.code) << '"' << c.text << '"';
}

TEST(CNumEdit, KeepsTheLargestDecimalsShown) {
  CNumEdit edit;
  ASSERT_TRUE(edit.SetValue(0.25f));
  EXPECT_EQ(edit.text(), QStringLiteral("0.25"));
  ASSERT_TRUE(edit.SetValue(3.0f));
  // 0.25 raised the count to two decimals, and smaller needs do not lower it again.
  EXPECT_EQ(edit.text(), QStringLiteral("3.00"));
  ASSERT_TRUE(edit.SetValue(0.5f));
  EXPECT_EQ(edit.text(), QStringLiteral("0.50"));
  // Building a format also raises the count, here from two to three.
  EXPECT_EQ(edit.ConstructFormat(0.125f), QByteArray("%.3f"));
}

TEST(CNumEdit, SetValueOutsideTheRangeKeepsTheText) {
  CNumEdit edit;
  edit.SetRange(0.0f, 5.0f);
  ASSERT_TRUE(edit.SetValue(2.0f));
  EXPECT_FALSE(edit.SetValue(5.5f));
  EXPECT_FALSE(edit.SetValue(-0.1f));
  // Both refused values lie just outside the range, and the last accepted one is still shown
  // without a point.
  EXPECT_EQ(edit.text(), QStringLiteral("2"));
}

TEST(CNumEdit, GetValueOfInvalidTextIsTheMinimumAndTellsTheUserWhenAsked) {
  RecordingMessageSink sink;
  CNumEdit edit;
  edit.SetRange(1.0f, 5.0f);
  edit.setText(QStringLiteral("abc"));
  // The minimum is set to 1 so that the fallback can be told from a plain zero.
  EXPECT_EQ(edit.GetValue(), 1.0f);
  EXPECT_TRUE(sink.texts.isEmpty());

  edit.SetClearInvalid(1);
  EXPECT_EQ(edit.GetValue(), 1.0f);
  edit.setText(QStringLiteral("9"));
  EXPECT_EQ(edit.GetValue(), 1.0f);
  edit.setText(QStringLiteral("4.5"));
  EXPECT_EQ(edit.GetValue(), 4.5f);
  // One message for "abc" and one for "9", in call order. The first call ran without the flag and
  // 4.5 is valid, so neither adds a message.
  EXPECT_EQ(sink.texts, QStringList({QStringLiteral("Characters must be a number.\n"),
                                     QStringLiteral("Given value is out of range.\n")}));
  EXPECT_EQ(sink.icons, std::vector<MessageIcon>(2, MessageIcon::Error));
}

TEST(CNumEdit, TypingASignIntoAnEmptyControlIsKeptSilently) {
  RecordingMessageSink sink;
  CNumEdit edit;
  edit.SetClearInvalid(1);
  QTest::keyClick(&edit, Qt::Key_Minus, Qt::NoModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("-"));
  // On the way the text is "-2", then "-2.", both valid without decimals; "-2.5" then brings the
  // count to one.
  QTest::keyClicks(&edit, QStringLiteral("2.5"));
  EXPECT_EQ(edit.text(), QStringLiteral("-2.5"));
  EXPECT_EQ(edit.Decimals(), 1);
  EXPECT_TRUE(sink.texts.isEmpty());
}

TEST(CNumEdit, RefusedKeysRestoreTheNumberSelected) {
  struct Case {
    const char* before;
    Qt::Key key;
    const char* message;  // with the clear-invalid flag
  };
  const Case cases[] = {
      {"12", Qt::Key_X, "Characters must be a number.\n"},
      {"12", Qt::Key_5, "Given value is out of range.\n"},  // 125 > 100
  };
  for (const Case& c : cases) {
    for (int flag : {0, 1}) {
      RecordingMessageSink sink;
      CNumEdit edit;
      edit.SetRange(0.0f, 100.0f);
      edit.SetClearInvalid(flag);
      // setText does not pass through the key handler, so only the key pressed below is checked
      // and reported.
      edit.setText(QString::fromLatin1(c.before));
      edit.end(false);
      QTest::keyClick(&edit, c.key);
      EXPECT_EQ(edit.text(), QString::fromLatin1(c.before)) << c.key;
      EXPECT_EQ(edit.selectedText(), QString::fromLatin1(c.before));
      // The text is restored with or without the flag; the flag decides only whether a message
      // appears.
      EXPECT_EQ(sink.texts, flag ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    }
  }
}

TEST(CNumEdit, SpacesAreDropped) {
  CNumEdit edit;
  QTest::keyClicks(&edit, QStringLiteral("1 2"));
  // The blank is swallowed before it reaches the text, so the 2 lands directly after the 1.
  EXPECT_EQ(edit.text(), QStringLiteral("12"));
}

TEST(CNumEdit, RefusedKeyShowsTheRestoredTextHighlighted) {
  CNumEdit edit;
  edit.resize(120, 24);
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setText(QStringLiteral("12"));
  const QColor highlight = edit.palette().color(QPalette::Highlight);
  // Counts pixels of exactly the selection colour in the drawn edit.
  auto highlighted = [&] {
    const QImage image = edit.grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == highlight;
    return n;
  };
  // Zero before the refused key shows that the pixels found afterwards come from the selection.
  EXPECT_EQ(highlighted(), 0);
  QTest::keyClick(&edit, Qt::Key_Q);
  ASSERT_EQ(edit.text(), QStringLiteral("12"));
  EXPECT_GT(highlighted(), 20);
}

TEST(CNumSpinCtrl, StepsItsBuddyWithinTheRange) {
  QWidget host;
  auto* edit = new CNumEdit(&host);
  auto* spin = new CNumSpinCtrl(&host);
  spin->SetBuddy(edit);
  // Taking a number edit as buddy writes 0 into it.
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
  spin->SetRange(0.0f, 0.0999f);
  spin->SetDelta(0.0001f);
  // This value needs four decimals, which is why zero is shown as "0.0000" further down.
  spin->SetPos(0.0999f);
  EXPECT_EQ(edit->text(), QStringLiteral("0.0999"));
  QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
  // The step would give 0.1, and clamping brings it back to the maximum.
  EXPECT_EQ(edit->text(), QStringLiteral("0.0999"));
  QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
  EXPECT_EQ(edit->text(), QStringLiteral("0.0998"));
  QTest::keyClick(edit, Qt::Key_Up);  // arrow keys on the buddy step too
  EXPECT_EQ(edit->text(), QStringLiteral("0.0999"));
  spin->SetPos(0.0f);
  // This key goes to the arrows themselves, so it takes the path through keyPressEvent and not the
  // event filter. The value is already at the minimum and stays there.
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("0.0000"));
  EXPECT_FLOAT_EQ(spin->GetPos(), 0.0f);
  float lo = -1, hi = -1;
  spin->GetRange(lo, hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0999f);
}

TEST(CNumSpinCtrl, TheWheelStepsAndStopsAtTheMinimum) {
  QWidget host;
  auto* edit = new CNumEdit(&host);
  auto* spin = new CNumSpinCtrl(&host);
  spin->SetBuddy(edit);
  spin->SetRange(-1.0f, 1.0f);
  spin->SetDelta(0.5f);
  // Sends a vertical wheel event straight to the target; only the sign of dy matters to the
  // control.
  auto wheel = [&](QWidget* target, int dy) {
    QWheelEvent event(QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
  };
  wheel(spin, 120);
  EXPECT_EQ(edit->text(), QStringLiteral("0.5"));
  // From 0.5 the four turns give 0, -0.5 and -1, and the last one is held at the minimum.
  wheel(edit, -120);  // on the buddy too
  wheel(spin, -120);
  wheel(spin, -120);
  wheel(spin, -120);
  EXPECT_EQ(edit->text(), QStringLiteral("-1.0"));
  EXPECT_FLOAT_EQ(spin->GetPos(), -1.0f);
}

TEST(CNumSpinCtrl, APlainEditBuddyIsLeftAlone) {
  QWidget host;
  auto* edit = new QLineEdit(&host);
  auto* spin = new CNumSpinCtrl(&host);
  edit->setText(QStringLiteral("7"));
  spin->SetBuddy(edit);
  spin->SetRange(0, 10);
  spin->SetDelta(2);
  spin->SetPos(3);
  // Neither the click nor the key finds a number edit to step, so the text stays 7 and the getters
  // answer 0.
  QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("7"));
  EXPECT_EQ(spin->GetPos(), 0.0f);
  EXPECT_EQ(spin->GetDelta(), 0.0f);
  EXPECT_EQ(spin->GetBuddy(), edit);
}

// A dialog that counts the edit's done events and its default button's presses.
class CountingDialog : public QDialog {
 public:
  CountingDialog() {
    auto* layout = new QVBoxLayout(this);
    edit = new CFocusEdit(this);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
  }
  // Counts the done event on arrival and still passes it on to the base class.
  bool event(QEvent* e) override {
    if (e->type() == EventFocusEditDone) ++doneEvents;
    return QDialog::event(e);
  }
  CFocusEdit* edit;
  QPushButton* ok;
  int doneEvents = 0;
  int okPresses = 0;
};

TEST(CFocusEdit, EnterPostsDoneAndDoesNotPressTheDefaultButton) {
  CountingDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.edit->setFocus();
  QTest::keyClick(dialog.edit, Qt::Key_Return);
  EXPECT_EQ(dialog.doneEvents, 0);  // posted, not sent
  // Delivers the waiting event now; until then the count has to be 0, which tells posting from
  // sending.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.doneEvents, 1);
  EXPECT_EQ(dialog.okPresses, 0);
  EXPECT_TRUE(dialog.isVisible());
  // An ordinary key is typed as usual and posts nothing, so the count stays at 1.
  QTest::keyClick(dialog.edit, Qt::Key_A);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.doneEvents, 1);
  EXPECT_EQ(dialog.edit->text(), QStringLiteral("a"));
}

TEST(CFocusEdit, LosingTheFocusPostsDone) {
  CountingDialog dialog;
  // The focus event is made by hand, so the dialog need not be shown or hold the focus.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(dialog.edit, &out);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.doneEvents, 1);
}

}  // namespace
