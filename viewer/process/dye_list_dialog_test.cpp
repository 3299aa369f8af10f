// The dye list dialog over real files: reading, editing, the questions it asks and what
// it writes back, and the new dye's name dialog.
#include "dye_list_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <sstream>

#include "foundation/test_message_sink.h"

namespace {

// Each line has emission, excitation, red, green, blue and name. Cy5 (red) stands before Alexa 488
// (green) so that sorting by name visibly changes the order.
constexpr char kTwoDyes[] =
    "Lab dyes\r\n670\t649\t255\t0\t0\tCy5\r\n519\t495\t0\t255\t0\tAlexa 488\r\n-1\t-1\t-1\t-1\t-1";

// Gives each test its own pair of list files in a temporary directory. Neither is created here, so
// a test picks the user copy, the installed one or none by what it writes. boxes_ collects message
// texts and answers the yes/no questions from answerYes.
class DyeListDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    user_ = dir_.filePath("user.dye").toStdString();
    installed_ = dir_.filePath("installed.dye").toStdString();
    SetDyeListFiles(user_, installed_);
  }
  // The paths are set for the whole program, while the directory disappears with the fixture, so
  // they must not stay behind.
  void TearDown() override { SetDyeListFiles("", ""); }

  // Binary mode keeps the \r\n bytes exactly as given on every platform, as the tests compare
  // whole files.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string UserFile() const {
    std::ifstream in(user_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Answers the new dye's name dialog with the given names in turn (empty: Cancel),
  // recording the proposals.
  void ScriptNames(CDialogDyeList& d, std::deque<QString> names) {
    // The queue is captured by value in a mutable lambda, so it shrinks from call to call. When it
    // runs out the answer is Cancel, which ends the retry loop in NewDye.
    d.askNewName = [this, names](QString& name) mutable {
      proposals_ << name;
      if (names.empty() || names.front().isEmpty()) return false;
      name = names.front();
      names.pop_front();
      return true;
    };
  }
  // Sends the event straight to the field, so the dialog's event filter runs at once and no
  // visible window or real focus is needed.
  static void Leave(QLineEdit* field) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
  }

  QTemporaryDir dir_;
  std::string user_, installed_;
  RecordingMessageSink boxes_;
  QStringList proposals_;
};

TEST_F(DyeListDialog, AnEmptyListShowsTheDefaults) {
  // Only the installed file exists, so this also goes through the fallback from the user copy.
  Write(installed_, "Header only\r\n-1\t-1\t-1\t-1\t-1");
  CDialogDyeList d;
  EXPECT_TRUE(d.Records().empty());
  EXPECT_EQ(d.NameBox()->count(), 0);
  EXPECT_EQ(d.Field(1005)->text(), "546");
  EXPECT_EQ(d.Field(1011)->text(), "647");
  EXPECT_EQ(d.ShownColour(), 0x0000FFu);
  EXPECT_FALSE(d.Button(1028)->isEnabled());
}

TEST_F(DyeListDialog, ReadsSortedByNameAndWritesInThatOrder) {
  Write(user_, kTwoDyes);
  CDialogDyeList d;
  ASSERT_EQ(d.NameBox()->count(), 2);
  EXPECT_EQ(d.NameBox()->currentText(), "Alexa 488");
  EXPECT_EQ(d.Field(1005)->text(), "495") << "excitation is the second number of a line";
  EXPECT_EQ(d.Field(1011)->text(), "519");
  EXPECT_EQ(d.Field(1272)->text(), "Red: 000, Green: 255, Blue: 000");
  // Writes without any edit, so the changed line order comes from the sorted box alone.
  d.WriteDyeList();
  EXPECT_EQ(UserFile(), "Lab dyes\r\n519\t495\t0\t255\t0\tAlexa 488\r\n670\t649\t255\t0\t0\tCy5\r\n-1\t-1\t-1\t-1\t-1");
}

TEST_F(DyeListDialog, SwitchingAChangedDyeAsksAndDoesWhatTheAnswerSays) {
  struct Case {
    CDialogDyeList::Answer answer;
    int selectionAfter;
    // The colour expected in the file afterwards, in contrast to the one shown: it becomes blue
    // only on Yes.
    uint32_t storedColourOfAlexa;
  };
  for (const Case c : {Case{CDialogDyeList::Answer::kCancel, 0, 0x00FF00}, Case{CDialogDyeList::Answer::kNo, 1, 0x00FF00},
                       Case{CDialogDyeList::Answer::kYes, 1, 0xFF0000}}) {
    // Written anew for each case, because the Yes case changes the file.
    Write(user_, kTwoDyes);
    CDialogDyeList d;
    int asked = 0;
    d.askSaveSwitch = [&](const QString&) {
      ++asked;
      return c.answer;
    };
    d.Slider()->setValue(240);  // blue
    EXPECT_TRUE(d.Modified());
    EXPECT_TRUE(d.Button(1028)->isEnabled());
    // Changes the box as a user's choice would: the signal reaches SelectionChanged, which asks
    // the scripted question.
    d.NameBox()->setCurrentIndex(1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.Selection(), c.selectionAfter);
    EXPECT_EQ(d.NameBox()->currentIndex(), c.selectionAfter);
    // Reads the file back rather than the dialog's records, so a change that stayed in memory
    // would not pass.
    const DyeFile written = ReadDyeListFile(user_, DyeStopRule::kWavelengthRange);
    const auto alexa = std::find_if(written.entries.begin(), written.entries.end(),
                                    [](const DyeEntry& e) { return e.name == "Alexa 488"; });
    ASSERT_NE(alexa, written.entries.end());
    EXPECT_EQ(alexa->record.colour, c.storedColourOfAlexa);
    if (c.answer == CDialogDyeList::Answer::kCancel) {
      EXPECT_TRUE(d.Modified());
      EXPECT_EQ(d.ShownColour(), 0xFF0000u) << "the unsaved values stay shown";
    } else {
      EXPECT_EQ(d.ShownColour(), 0x0000FFu) << "Cy5's colour";
    }
  }
}

TEST_F(DyeListDialog, LeavingAWavelengthFieldRefusesValuesOutOfRange) {
  Write(user_, kTwoDyes);
  CDialogDyeList d;
  // setText goes past the digit validator and sends no textEdited, so nothing is checked until
  // Leave delivers the focus-out.
  d.Field(1005)->setText("850");
  Leave(d.Field(1005));
  EXPECT_EQ(boxes_.texts, QStringList{"Please enter an integer between 300 and 800."});
  // The refused 850 is replaced by the value from before, and since that equals the old one, the
  // dye does not count as changed.
  EXPECT_EQ(d.Field(1005)->text(), "495");
  EXPECT_FALSE(d.Modified());
  d.Field(1011)->setText("600");
  Leave(d.Field(1011));
  EXPECT_TRUE(d.Modified());
  EXPECT_EQ(d.ShownEmission(), 600);
  // Mended: leaving a field unchanged keeps an earlier change marked.
  d.Field(1011)->setText("519");
  Leave(d.Field(1011));
  d.Slider()->setValue(120);
  Leave(d.Field(1005));
  EXPECT_TRUE(d.Modified());
  d.StepWavelength(1008, 1);
  EXPECT_EQ(d.Field(1005)->text(), "496");
}

TEST_F(DyeListDialog, NewDyesAreProposedWithARunningNumberAndWrittenAtOnce) {
  // Mended: nothing was read, so the first write starts with a header of its own.
  {
    CDialogDyeList d;
    EXPECT_EQ(boxes_.texts, QStringList{"The dye list file cannot be opened."});
    ScriptNames(d, {QStringLiteral("Cy3")});
    d.Button(1022)->click();
  }
  EXPECT_EQ(UserFile(), "Dye list\r\n647\t546\t255\t0\t0\tCy3\r\n-1\t-1\t-1\t-1\t-1");
  CDialogDyeList again;
  EXPECT_EQ(again.NameBox()->currentText(), "Cy3");
  ASSERT_EQ(proposals_.size(), 1);
  // Skips the eight characters of "New Dye ". The start is read rather than assumed to be 1,
  // because the counter runs on through the tests of one process.
  const int firstOpening = proposals_[0].mid(8).toInt();
  proposals_.clear();
  boxes_.texts.clear();
  // Mended: a name longer than a line can hold is refused; a name in the box (in any
  // case) too; each try proposes the next number, also across openings.
  ScriptNames(again, {QString(250, QLatin1Char('x')), QStringLiteral("cy3"), QStringLiteral("DAPI")});
  again.Button(1022)->click();
  EXPECT_EQ(boxes_.texts, (QStringList{"The name is too long.", "A dye of this name exists already."}));
  ASSERT_EQ(proposals_.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(proposals_[i], QStringLiteral("New Dye %1").arg(firstOpening + 1 + i));
  EXPECT_EQ(again.NameBox()->currentText(), "DAPI");
  EXPECT_EQ(again.Records().size(), 2u);
  EXPECT_EQ(ReadDyeListFile(user_, DyeStopRule::kWavelengthRange).entries.size(), 2u);
}

TEST_F(DyeListDialog, DeletingTheLastDyeKeepsItsValuesShown) {
  Write(user_, "Mine\r\n670\t649\t255\t0\t0\tCy5\r\n-1\t-1\t-1\t-1\t-1");
  CDialogDyeList d;
  boxes_.answerYes = false;
  d.Button(1025)->click();
  EXPECT_EQ(d.NameBox()->count(), 1) << "No keeps it";
  boxes_.answerYes = true;
  d.Button(1025)->click();
  EXPECT_EQ(d.NameBox()->count(), 0);
  // With no record left to show, the fields keep what the deleted Cy5 had.
  EXPECT_EQ(d.Field(1005)->text(), "649");
  EXPECT_EQ(d.ShownColour(), 0x0000FFu);
  EXPECT_EQ(UserFile(), "Mine\r\n-1\t-1\t-1\t-1\t-1");
}

TEST_F(DyeListDialog, DeletingRenumbersTheRemainingRecords) {
  // The colours 1, 2 and 3 identify the records. Sorted, the box holds A (record 1), B (record 0)
  // and C (record 2), so positions and record numbers differ.
  Write(user_, "h\r\n400\t350\t1\t0\t0\tB\r\n410\t360\t2\t0\t0\tA\r\n420\t370\t3\t0\t0\tC\r\n-1\t-1\t-1\t-1\t-1");
  CDialogDyeList d;
  boxes_.answerYes = true;
  d.NameBox()->setCurrentIndex(1);  // B, record 0
  d.Button(1025)->click();
  ASSERT_EQ(d.NameBox()->count(), 2);
  EXPECT_EQ(d.NameBox()->currentText(), "C") << "min(old selection, count - 1)";
  // C was record 2 and must now be found as record 1; an index left alone would point past the
  // end.
  EXPECT_EQ(d.ShownColour(), 3u);
  d.NameBox()->setCurrentIndex(0);
  EXPECT_EQ(d.ShownColour(), 2u) << "A's record moved down by one";
}

TEST_F(DyeListDialog, SaveResetAndReload) {
  Write(user_, kTwoDyes);
  Write(installed_, "Shipped\r\n461\t358\t0\t0\t255\tDAPI\r\n-1\t-1\t-1\t-1\t-1");
  CDialogDyeList d;
  d.Slider()->setValue(240);
  // Reset asks nothing, so answerYes plays no part until the Save below.
  d.Button(1032)->click();
  EXPECT_EQ(d.ShownColour(), 0x00FF00u);
  EXPECT_FALSE(d.Modified());
  d.Slider()->setValue(240);
  boxes_.answerYes = true;
  d.Button(1028)->click();
  EXPECT_FALSE(d.Modified());
  EXPECT_NE(UserFile().find("519\t495\t0\t0\t255\tAlexa 488"), std::string::npos);
  d.Button(1037)->click();
  EXPECT_EQ(d.NameBox()->count(), 1);
  // The user file now equals the installed one byte for byte, so the colour saved just before is
  // gone.
  EXPECT_EQ(UserFile(), "Shipped\r\n461\t358\t0\t0\t255\tDAPI\r\n-1\t-1\t-1\t-1\t-1");
}

TEST_F(DyeListDialog, CloseOffersToSaveAChangedDye) {
  Write(user_, kTwoDyes);
  CDialogDyeList d;
  d.Slider()->setValue(240);
  boxes_.answerYes = true;
  d.Button(1)->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_NE(UserFile().find("0\t0\t255\tAlexa 488"), std::string::npos);
}

TEST_F(DyeListDialog, CloseStaysOpenWhileAWavelengthIsOutOfRange) {
  Write(user_, kTwoDyes);
  CDialogDyeList d;
  // No focus-out is sent, so modified_ stays false and Close goes past the save question straight
  // to the range check.
  d.Field(1011)->setText("9999");
  d.Button(1)->click();
  // Rejected is also the result of a dialog that has not ended, so the message below is what shows
  // that the check ran.
  EXPECT_EQ(d.result(), QDialog::Rejected) << "not ended";
  EXPECT_EQ(boxes_.texts, QStringList{"Please enter an integer between 300 and 800."});
  d.Field(1011)->setText("520");
  d.Button(1)->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Needs no fixture, as this dialog reads and writes no files.
TEST(NewDyeName, OkNeedsAName) {
  CDialogNewDye d(QStringLiteral("New Dye 1"));
  EXPECT_TRUE(d.OkButton()->isEnabled());
  d.Edit()->setText(QStringLiteral("   "));
  EXPECT_FALSE(d.OkButton()->isEnabled());
  d.Edit()->setText(QStringLiteral(" Cy7 "));
  EXPECT_EQ(d.Name(), "Cy7");
}

}  // namespace
