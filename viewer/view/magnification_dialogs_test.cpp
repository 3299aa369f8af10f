// The magnification list and entry editor: name rules, resolution checks, list
// buttons, deleting and reordering, import and export through real files.
#include "view/magnification_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "test_message_sink.h"
#include "units_table.h"

namespace kestrix {
namespace {

// The fixture's names differ in more than case and its units are not all the same, so the tests
// can tell a changed entry from its neighbours.
MagnificationTable ThreeMagnifications() {
  MagnificationTable t;
  t.Set(0, u"4X", 1e5, u"um");
  t.Set(1, u"10X", 2.5e5, u"um");
  t.Set(2, u"20X", 5e5, u"mm");
  return t;
}

std::vector<std::u16string> MagNames(const MagnificationTable& t) {
  std::vector<std::u16string> out;
  for (int i = 0; i < t.Count(); ++i) out.push_back(t.Name(i));
  return out;
}

TEST(MagnificationNames, NumbersGetAnX) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // "Oil x" and "x" end in a small x but have no number before it, so they stay as typed. The
  // blanks around " 40 " go before the number test.
  for (const Case& c : {Case{"20", "20X"}, Case{"20x", "20X"}, Case{" 40 ", "40X"}, Case{"2.5", "2.5X"},
                        Case{"20X", "20X"}, Case{"Oil x", "Oil x"}, Case{"x", "x"}, Case{"", ""}})
    EXPECT_EQ(GetMagnificationName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

TEST(MagnificationNames, ChecksOfTheEntryEditor) {
  const MagnificationTable t = ThreeMagnifications();
  EXPECT_STREQ(CheckMagnificationName(t, 0, QStringLiteral("10x")), "ids_calibratedlgmagnificationexists")
      << "another entry's name in other letter case";
  EXPECT_EQ(CheckMagnificationName(t, 1, QStringLiteral("10X")), nullptr) << "its own name";
  EXPECT_STREQ(CheckMagnificationName(t, 0, QString()), "ids_calibratedlgmagnification");
  // 32 characters are one more than a name may have; an empty name gets the same message.
  EXPECT_STREQ(CheckMagnificationName(t, 0, QString(32, u'a')), "ids_calibratedlgmagnification");
  double r = 0;
  EXPECT_EQ(CheckMagnificationResolution(QStringLiteral("123.5"), r), nullptr);
  EXPECT_EQ(r, 123.5);
  EXPECT_STREQ(CheckMagnificationResolution(QStringLiteral("0"), r), "ids_outofrange");
  // 1e39 fits a double but not a float, so it parses and then fails the range check. "12px"
  // already fails to parse and gets the other key.
  EXPECT_STREQ(CheckMagnificationResolution(QStringLiteral("1e39"), r), "ids_outofrange");
  EXPECT_STREQ(CheckMagnificationResolution(QStringLiteral("12px"), r), "ids_inputv");
}

TEST(MagnificationEdit, StoresNameUnitAndResolution) {
  // The sink collects the texts of the message boxes and answers their questions, so no box waits
  // for a user.
  RecordingMessageSink boxes;
  UnitSettings units;
  // Table entries 3 and 4 appear as combo rows 2 and 3, because the editor leaves out entry 0.
  units.table[3].abbreviation = QStringLiteral("mm");
  units.table[4].abbreviation = QStringLiteral("um");
  MagnificationTable t = ThreeMagnifications();
  CMagEditDlg dialog(t, 1, &units, 2, nullptr);
  EXPECT_EQ(dialog.Name()->currentText(), QStringLiteral("10X"));
  EXPECT_EQ(dialog.Resolution()->text(), QStringLiteral("250000.00"));
  EXPECT_EQ(dialog.Unit()->currentIndex(), 3) << "units from 1 on: um is the fourth";
  // "20" is completed to "20X", which entry 2 already has. The editor shows one box and stays
  // open, so its result is still 0.
  dialog.Name()->setEditText(QStringLiteral("20"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), 0);
  ASSERT_EQ(boxes.texts.size(), 1);
  dialog.Name()->setEditText(QStringLiteral("60"));
  // An exponent is accepted in the resolution, and row 2 below picks "mm" in place of the entry's
  // "um".
  dialog.Resolution()->setText(QStringLiteral("7e5"));
  dialog.Unit()->setCurrentIndex(2);
  dialog.accept();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(t.Name(1), u"60X");
  EXPECT_EQ(t.Unit(1), u"mm");
  EXPECT_EQ(t.records[1].resolution, 7e5);
}

TEST(MagnificationList, ButtonsDeleteAndReorder) {
  RecordingMessageSink boxes;
  boxes.answerYes = true;
  // Null units will do here, since they are used only by the entry editor, which this test doesn't
  // open.
  CMagDlg dialog(ThreeMagnifications(), nullptr, 0);
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 3);
  EXPECT_EQ(dialog.List()->topLevelItem(1)->text(1), QStringLiteral("250000"));
  EXPECT_FALSE(dialog.Button(1063)->isEnabled());
  dialog.Select(0);
  EXPECT_FALSE(dialog.Button(1097)->isEnabled()) << "Up on the first row";
  EXPECT_TRUE(dialog.Button(1111)->isEnabled());
  dialog.Select(2);
  EXPECT_FALSE(dialog.Button(1111)->isEnabled()) << "Down on the last row";
  // Row 2 is still selected, so 20X changes places with 10X and the selection moves with it to row
  // 1.
  dialog.OnUp();
  EXPECT_EQ(MagNames(dialog.Table()), (std::vector<std::u16string>{u"4X", u"20X", u"10X"}));
  EXPECT_EQ(dialog.Selected(), 1);
  dialog.Select(0);
  dialog.OnDelete();
  EXPECT_EQ(MagNames(dialog.Table()), (std::vector<std::u16string>{u"20X", u"10X"})) << "the others move up";
  // The deletion cleared the selection, so a row must be selected again; OnDelete does nothing
  // without one.
  dialog.Select(1);
  dialog.OnDelete();
  EXPECT_EQ(MagNames(dialog.Table()), std::vector<std::u16string>{u"20X"}) << "the last one is cleared";
  // This answer holds for each later question until it is changed.
  boxes.answerYes = false;
  dialog.OnClearAll();
  EXPECT_EQ(dialog.Table().Count(), 1) << "No keeps the table";
  boxes.answerYes = true;
  dialog.OnClearAll();
  EXPECT_EQ(dialog.Table().Count(), 0);
  EXPECT_FALSE(dialog.Button(1092)->isEnabled());
  EXPECT_FALSE(dialog.Button(1115)->isEnabled());
}

TEST(MagnificationList, ExportAndImportAskingFirst) {
  RecordingMessageSink boxes;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.magn"));
  CMagDlg source(ThreeMagnifications(), nullptr, 0);
  // Both dialogs get the same path whatever the save flag says, so the import reads the file that
  // the export wrote.
  source.chooseFile = [&](bool) { return path; };
  source.OnExport();
  // The target needs an entry of its own, as an empty table is imported into without a question.
  MagnificationTable other;
  other.Set(0, u"100X", 1e6, u"um");
  CMagDlg target(other, nullptr, 0);
  target.chooseFile = [&](bool) { return path; };
  boxes.answerYes = false;
  target.OnImport();
  EXPECT_EQ(MagNames(target.Table()), std::vector<std::u16string>{u"100X"}) << "No leaves the table";
  // The one box is the import's question: the export before it succeeded without a message.
  ASSERT_EQ(boxes.texts.size(), 1);
  boxes.answerYes = true;
  target.OnImport();
  // The import replaces the table: 100X is gone and not kept beside the three names read from the
  // file.
  EXPECT_EQ(MagNames(target.Table()), MagNames(ThreeMagnifications()));
  EXPECT_EQ(target.List()->topLevelItemCount(), 3);
}

}  // namespace
}  // namespace kestrix
