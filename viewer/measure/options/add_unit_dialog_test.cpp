/*
 * Drives the new-unit dialog through its edits, its OK button and direct calls of accept(), and
 * checks the free functions ParseUnitRatio and CheckNewUnit beside it. The fixture owns one unit
 * table that the dialogs hold by reference, and one message sink whose recorded texts show which
 * refusal was raised. Field limits are tested through the state of OK, while clashes with the
 * table show up in accept().
 */
#include "add_unit_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The built-in units with their texts, and one user unit.
UnitTable TableWithLeague() {
  UnitSettings units;
  FillBuiltInUnitTexts(units);
  // The first slot after the built-in units, so that no built-in entry is overwritten.
  UnitEntry& league = units.table[kBuiltInUnitCount];
  // At 2e-4 units to the metre one league is 1 / 2e-4 = 5000 metres.
  league = {0, 1, 2e-4, QStringLiteral("League"), QStringLiteral("lea"), QStringLiteral("lea")};
  return units.table;
}

struct Entry {
  const char* name;
  const char* ratio;
  const char* symbol;
};

class AddUnitTest : public ::testing::Test {
 protected:
  void Type(CAddunitDlg& dlg, const Entry& e) {
    dlg.NameEdit()->setText(QString::fromUtf8(e.name));
    dlg.RatioEdit()->setText(QString::fromUtf8(e.ratio));
    dlg.SymbolEdit()->setText(QString::fromUtf8(e.symbol));
  }
  UnitTable table_ = TableWithLeague();
  RecordingMessageSink sink_;
};

TEST_F(AddUnitTest, FieldsOutsideTheirLimitsKeepOkDisabledAndAreRefusedWithTheirText) {
  // Pairs at the longest stored length and one past it. The edits accept that one extra character,
  // so an overlong text reaches the check instead of being cut to a valid one. The cases keep
  // pointers into these strings, which must outlive them.
  const std::string n63(63, 'n'), n64(64, 'n'), s15(15, 's'), s16(16, 's');
  struct Case {
    Entry entry;
    const char* refusal;  // null: accepted
  };
  // The ratio range excludes its ends: 1e36 and 1e-36 are refused while 9.9e35 passes. Blanks
  // around a ratio are harmless, but a blank inside it is not.
  const std::vector<Case> cases = {
      {{n63.c_str(), "2", "x"}, nullptr},
      {{n64.c_str(), "2", "x"}, "ids_nametolong"},
      {{"", "2", "x"}, "ids_errnullname"},
      {{"   ", "2", "x"}, "ids_errnullname"},
      {{"Span", "2", s15.c_str()}, nullptr},
      {{"Span", "2", s16.c_str()}, "ids_symboltolong"},
      {{"Span", "2", " "}, "ids_unitsymbol"},
      {{"Span", "1e36", "x"}, "ids_invalidratio"},
      {{"Span", "9.9e35", "x"}, nullptr},
      {{"Span", "1e-36", "x"}, "ids_invalidratio"},
      {{"Span", "0", "x"}, "ids_invalidratio"},
      {{"Span", "-1", "x"}, "ids_invalidratio"},
      {{"Span", "12abc", "x"}, "ids_invalidratio"},
      {{"Span", "nan", "x"}, "ids_invalidratio"},
      {{"Span", "inf", "x"}, "ids_invalidratio"},
      {{"Span", "", "x"}, "ids_invalidratio"},
      {{"Span", "1 2", "x"}, "ids_invalidratio"},
      {{"Span", " 2.5 ", "x"}, nullptr},
  };
  for (const Case& c : cases) {
    CAddunitDlg dlg(table_, QLatin1Char('.'));
    // The dialog is not shown here, so the initialisation that the first show would run is called
    // by hand.
    dlg.OnInitDialog();
    Type(dlg, c.entry);
    const std::string what = std::string(c.entry.name).substr(0, 8) + "/" + c.entry.ratio + "/" + c.entry.symbol;
    EXPECT_EQ(dlg.OkButton()->isEnabled(), c.refusal == nullptr) << what;
    // Name and symbol are trimmed first because CheckNewUnit expects that; the ratio goes in raw,
    // since ParseUnitRatio trims it itself.
    const auto problem = CheckNewUnit(dlg.NameEdit()->text().trimmed(), dlg.SymbolEdit()->text().trimmed(),
                                      dlg.RatioEdit()->text(), QLatin1Char('.'), &table_);
    if (c.refusal) {
      ASSERT_TRUE(problem) << what;
      EXPECT_STREQ(problem->key, c.refusal) << what;
    } else {
      EXPECT_FALSE(problem) << what;
    }
  }
}

TEST_F(AddUnitTest, TheDecimalSeparatorOfTheUserIsReadAsWellAsThePoint) {
  EXPECT_EQ(ParseUnitRatio(QStringLiteral("2,54"), QLatin1Char(',')), 2.54);
  EXPECT_EQ(ParseUnitRatio(QStringLiteral("2.54"), QLatin1Char(',')), 2.54);
  // With the point as separator a comma makes the text invalid; it is not skipped as a grouping
  // sign, which would give 254.
  EXPECT_EQ(ParseUnitRatio(QStringLiteral("2,54"), QLatin1Char('.')), std::nullopt);
  EXPECT_EQ(ParseUnitRatio(QStringLiteral("3.5e2"), QLatin1Char('.')), 350.0);
}

TEST_F(AddUnitTest, OkRefusesANameOrSymbolInUseIgnoringCaseAndWritesTheTrimmedTextsBack) {
  struct Case {
    Entry entry;
    const char* refusal;
    const char* focus;
  };
  // Control 1039 is the name edit and 1050 the symbol edit. " MM " clashes with the built-in "mm"
  // once it is trimmed and compared without case.
  const std::vector<Case> cases = {
      {{"  Span  ", "2", " MM "}, "ids_samesymbol", "1050"},
      {{"league", "2", "sp"}, "ids_sameunit", "1039"},
      // Within one entry the name is compared first.
      {{"LEAGUE", "2", "LEA"}, "ids_sameunit", "1039"},
      {{"Span", "2", "Lea"}, "ids_samesymbol", "1050"},
  };
  // Guards the first case, which relies on entry 3 of the table having this symbol.
  const QString millimetre_symbol = table_[3].abbreviation;
  ASSERT_EQ(millimetre_symbol.toLower(), QStringLiteral("mm"));
  for (const Case& c : cases) {
    CAddunitDlg dlg(table_, QLatin1Char('.'));
    dlg.show();
    Type(dlg, c.entry);
    // OK is enabled even for a clashing entry, because the table is consulted in accept() and not
    // while typing.
    ASSERT_TRUE(dlg.OkButton()->isEnabled());
    // The sink is shared by the cases, and the comparison below expects exactly one message.
    sink_.texts.clear();
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible()) << c.entry.name;
    EXPECT_EQ(sink_.texts, QStringList{xlate_qstring(c.refusal)}) << c.entry.name;
    EXPECT_EQ(dlg.NameEdit()->text(), QString::fromUtf8(c.entry.name).trimmed());
    EXPECT_EQ(dlg.SymbolEdit()->text(), QString::fromUtf8(c.entry.symbol).trimmed());
    ASSERT_TRUE(dlg.focusWidget());
    EXPECT_EQ(dlg.focusWidget()->objectName(), QLatin1String(c.focus)) << c.entry.name;
    // Rejected is also the initial result of a QDialog, so this shows that accept() never closed
    // the dialog.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
}

TEST_F(AddUnitTest, OkWithANewUnitGivesTheTrimmedTextsAndTheRatio) {
  CAddunitDlg dlg(table_, QLatin1Char(','));
  dlg.show();
  Type(dlg, {" Span ", " 4,5 ", " sp "});
  dlg.accept();
  EXPECT_TRUE(sink_.texts.isEmpty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.name, QStringLiteral("Span"));
  EXPECT_EQ(dlg.symbol, QStringLiteral("sp"));
  EXPECT_EQ(dlg.ratio, 4.5);
  // Enter while OK is disabled does nothing.
  CAddunitDlg empty(table_, QLatin1Char('.'));
  empty.show();
  empty.accept();
  EXPECT_TRUE(empty.isVisible());
  EXPECT_TRUE(sink_.texts.isEmpty());
}

}  // namespace
}  // namespace kestrix
