/*
 * Drives the name dialog through its real widgets and checks when OK is enabled, which name comes
 * back and how the dialog closes. Some tests call OnInitDialog and work on the edit without an
 * event loop. Others queue a zero timer before DoModal, so that the lambda runs once the modal
 * loop has started. A small subclass records the cut name and refuses names that are taken, and
 * the last test counts pixels to see how the button is drawn.
 */
#include "name_dlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "qt_test_print.h"

#include "test_language.h"

namespace {

// A subclass checking on OK as the program's name dialogs do.
class UniqueNameDlg : public CNameDlg {
 public:
  using CNameDlg::CNameDlg;
  QStringList taken;
  QString cutName;

 protected:
  // Staying open takes no action of its own: accept leaves the closing to OnOK, so skipping
  // CloseWithOk is enough.
  void OnOK() override {
    ReadTrimmedName();
    cutName = name;
    if (!taken.contains(name)) CloseWithOk();
  }
};

TEST(CNameDlg, OkFollowsTheRequiredFlagAndTheValidator) {
  struct Case {
    const char* text;
    int required;
    bool validatorAccepts;  // with a validator that accepts only "good"
    bool useValidator;
    bool okEnabled;
  };
  // The rows with an empty, optional name show that the validator still has its say: without one
  // OK is enabled, with one that wants "good" it is disabled. The padded " good " passes because
  // the validator sees the trimmed name.
  const Case cases[] = {
      {"", 1, false, false, false},     {"   ", 1, false, false, false}, {"x", 1, false, false, true},
      {"", 0, false, false, true},      {"", 0, false, true, false},     {"bad", 1, false, true, false},
      {" good ", 1, true, true, true},  {"good", 0, true, true, true},
  };
  for (const Case& c : cases) {
    CNameDlg dlg(QString(), 64, c.required);
    if (c.useValidator) dlg.validator = [](const QString& n) { return n == QLatin1String("good"); };
    // Has to come before setText, since it puts the initial name into the edit and would replace
    // the text under test.
    dlg.OnInitDialog();
    dlg.Edit()->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(dlg.OkButton()->isEnabled(), c.okEnabled) << '"' << c.text << "\" required " << c.required;
  }
}

TEST(CNameDlg, ARefusedTextKeepsOkDisabledUntilItIsAcceptable) {
  CNameDlg dlg(QStringLiteral("ab"), 64, 1);
  dlg.validator = [](const QString& n) { return n.size() >= 4; };
  dlg.OnInitDialog();
  EXPECT_FALSE(dlg.OkButton()->isEnabled());  // the initial name is refused
  // The cursor goes to the end with nothing selected, so the keys append: "abc" has three
  // characters and is refused, "abcd" has four and passes.
  dlg.Edit()->end(false);
  QTest::keyClick(dlg.Edit(), Qt::Key_C);
  EXPECT_FALSE(dlg.OkButton()->isEnabled());
  QTest::keyClick(dlg.Edit(), Qt::Key_D);
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
  QTest::keyClick(dlg.Edit(), Qt::Key_Backspace);
  EXPECT_FALSE(dlg.OkButton()->isEnabled());
}

TEST(CNameDlg, ReturnsTheNameTrimmed) {
  CNameDlg dlg(QString(), 64, 1);
  // DoModal blocks, so the typing is queued first and happens inside its event loop.
  QTimer::singleShot(0, &dlg, [&] {
    dlg.Edit()->setText(QStringLiteral(" abc "));
    QTest::keyClick(dlg.Edit(), Qt::Key_Return);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.name, QStringLiteral("abc"));
}

TEST(CNameDlg, CancelAnswersIdCancel) {
  CNameDlg dlg(QStringLiteral("keep"), 64, 1);
  QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(dlg.Edit(), Qt::Key_Escape); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(CNameDlg, EnterDoesNothingWhileOkIsDisabled) {
  CNameDlg dlg(QString(), 64, 1);
  bool stillOpen = false;
  QTimer::singleShot(0, &dlg, [&] {
    QTest::keyClick(dlg.Edit(), Qt::Key_Return);
    // Read before reject, which hides the dialog. Without that reject DoModal would not return, as
    // Enter has closed nothing.
    stillOpen = dlg.isVisible();
    dlg.reject();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillOpen);
}

TEST(CNameDlg, SubclassesCutTheNameToMaximumLengthLessOne) {
  UniqueNameDlg dlg(QString(), 64, 1);
  dlg.taken << QStringLiteral("used");
  dlg.OnInitDialog();
  dlg.Edit()->setText(QString(70, QLatin1Char('n')));
  // Called without a running event loop, so the outcome is read from result() and not from
  // DoModal.
  dlg.accept();
  EXPECT_EQ(dlg.cutName.size(), 63);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  UniqueNameDlg busy(QString(), 64, 1);
  busy.taken << QStringLiteral("used");
  busy.OnInitDialog();
  busy.Edit()->setText(QStringLiteral("  used "));
  // Starts from a known result, so that Accepted could only come from CloseWithOk.
  busy.setResult(QDialog::Rejected);
  busy.accept();  // the subclass keeps the dialog open
  EXPECT_EQ(busy.cutName, QStringLiteral("used"));
  EXPECT_EQ(busy.result(), QDialog::Rejected);
}

TEST(CNameDlg, TextsComeFromTheLanguageTableButTheNameStays) {
  ScopedLanguage test("tt");
  CNameDlg dlg(QStringLiteral("Preset 1"), 64, 1);
  // Title and button text are replaced by the table's, while the edit gets the name that was saved
  // before translating.
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("T-Name"));
  EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("T-OK"));
  EXPECT_EQ(dlg.Edit()->text(), QStringLiteral("Preset 1"));
}

// Pixels of exactly `colour` in the grabbed widget.
int CountColour(QWidget* w, const QColor& colour) {
  const QImage image = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour;
  // Only exact matches count, so pixels blended at the edges of the letters are left out. The test
  // below therefore asks for more than 5 and not for an exact number.
  return n;
}

TEST(CNameDlg, DisabledOkIsDrawnInTheDisabledTextColour) {
  CNameDlg dlg(QString(), 64, 1);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const QPalette pal = dlg.OkButton()->palette();
  const QColor disabled = pal.color(QPalette::Disabled, QPalette::ButtonText);
  const QColor normal = pal.color(QPalette::Active, QPalette::ButtonText);
  // If both colours were the same, the counts below would prove nothing.
  ASSERT_NE(disabled, normal);
  EXPECT_GT(CountColour(dlg.OkButton(), disabled), 5);
  EXPECT_EQ(CountColour(dlg.OkButton(), normal), 0);
  // One letter satisfies the required name, so OK is enabled and the two colours change places.
  QTest::keyClick(dlg.Edit(), Qt::Key_A);
  EXPECT_GT(CountColour(dlg.OkButton(), normal), 5);
  EXPECT_EQ(CountColour(dlg.OkButton(), disabled), 0);
}

}  // namespace
