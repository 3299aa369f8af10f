/*
 * Checks the nosepiece rules first as plain functions and then through the real window. Both
 * fixtures replace the process-wide port lister in their constructor and restore the system's in
 * their destructor, so the expected port lists do not depend on the machine. The window tests open
 * CNoseDlg on a MeasurementState whose hooks append to calls_, while sink_ collects the message
 * texts. They compare the rows, the dialog's working table and the live table, which shows when an
 * edit crosses from one to the other.
 */
#include "nose_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "measurement_module.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

class NosePortBoxTest : public ::testing::Test {
 protected:
  NosePortBoxTest() {
    // The lambda reads ports_ on each call, so a test can change the list between two fills.
    SetSerialPortLister([this] { return ports_; });
    box_.setEditable(true);
  }
  // The lister captures `this`; left in place it would point to a destroyed fixture when the next
  // test asks for ports.
  ~NosePortBoxTest() override { SetSerialPortLister({}); }
  QStringList ports_{QStringLiteral("ttyUSB0"), QStringLiteral("ttyS10"), QStringLiteral("ttyACM0")};
  QComboBox box_;
};

// The scripted names are out of order on purpose, so the expected items also prove the sorting.
// The cases share one box, and each fill has to remove what the last one appended.
TEST_F(NosePortBoxTest, PortsInNameOrderWithTheStoredOneSelectedOrKeptAsTyped) {
  const struct {
    const char* com;
    QStringList items;
    int selected;
  } cases[] = {
      {"", {"ttyACM0", "ttyS10", "ttyUSB0"}, -1},
      {"ttyUSB0", {"ttyACM0", "ttyS10", "ttyUSB0"}, 2},
      {"TTYusb0", {"ttyACM0", "ttyS10", "ttyUSB0"}, 2},  // letter case aside
      // Absent: appended last and selected, never another port that begins with it.
      {"ttyS1", {"ttyACM0", "ttyS10", "ttyUSB0", "ttyS1"}, 3},
      {"COM12", {"ttyACM0", "ttyS10", "ttyUSB0", "COM12"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.com);
    FillNosePortBox(box_, QString::fromUtf8(c.com));
    EXPECT_EQ(Items(box_), c.items);
    EXPECT_EQ(box_.currentIndex(), c.selected);
    // The text is that of the selected item, so "TTYusb0" yields "ttyUSB0"; with an index of -1 it
    // must be empty.
    EXPECT_EQ(NosePortText(box_), QString::fromUtf8(c.com).isEmpty() ? QString() : c.items.value(c.selected));
  }
  // Filled again, the box holds no items of the last fill.
  FillNosePortBox(box_, QStringLiteral("ttyACM0"));
  // The last case had appended COM12 as a fourth item; a count of 3 proves that it is gone.
  EXPECT_EQ(box_.count(), 3);
  EXPECT_EQ(NosePortText(box_), QStringLiteral("ttyACM0"));
}

TEST_F(NosePortBoxTest, ATypedPortIsStoredAsTyped) {
  FillNosePortBox(box_, QString());
  // Changes the edit line alone, without adding or selecting an item, as a user's typing does.
  box_.lineEdit()->setText(QStringLiteral("ttyS7"));
  EXPECT_EQ(NosePortText(box_), QStringLiteral("ttyS7"));
  ports_.clear();  // a machine without serial ports still keeps the stored one
  FillNosePortBox(box_, QStringLiteral("ttyS7"));
  EXPECT_EQ(Items(box_), QStringList{QStringLiteral("ttyS7")});
  EXPECT_EQ(NosePortText(box_), QStringLiteral("ttyS7"));
}

// Runs without a fixture, so it asks the real system. The ports there are unknown, and only the
// order and the absence of repeats can be checked.
TEST(SerialPortNames, TheSystemsListIsSortedAndHasNoRepeats) {
  const QStringList names = SerialPortNames();
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end());
  sorted.removeDuplicates();
  EXPECT_EQ(names, sorted);
}

QStringList Names(const NosepieceTable& table) {
  QStringList names;
  for (const Objective& o : table.vec) names << o.name;
  return names;
}

// "-3" and "0" are whole numbers and get the range message, while "", "x" and "2.5" fail the
// conversion and get the other one. A refused text must also report a count of 0.
TEST(NoseObjectives, TheSlotFieldTakesTwoToNine) {
  const QString range = xlate_qformat("ids_intminmax", 2, 9);
  const QString invalid = xlate_qstring("ids_integerinvalid");
  // If the texts were missing, both refusals would be empty and the cases below could not tell a
  // refusal from an accepted count.
  ASSERT_FALSE(range.isEmpty());
  ASSERT_FALSE(invalid.isEmpty());
  const struct {
    const char* typed;
    int count;
    QString refusal;
  } cases[] = {{"2", 2, {}}, {"9", 9, {}}, {"5", 5, {}}, {"1", 0, range}, {"0", 0, range},
               {"-3", 0, range}, {"", 0, invalid}, {"x", 0, invalid}, {"2.5", 0, invalid}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const SlotCount read = ReadSlotCount(QString::fromUtf8(c.typed));
    EXPECT_EQ(read.count, c.count);
    EXPECT_EQ(read.refusal, c.refusal);
  }
}

TEST(NoseObjectives, TheCountShortensOrAppendsAndNamesTheUnnamed) {
  NosepieceTable table;
  ResizeObjectives(table, 5);
  EXPECT_EQ(Names(table), (QStringList{"#1", "#2", "#3", "#4", "#5"}));
  // A value of 0 in xy marks an objective without calibration.
  for (const Objective& o : table.vec) EXPECT_EQ(o.xy, 0);
  table.vec[1] = {4e6, QStringLiteral("10x"), QStringLiteral("mm")};
  // The emptied name has to survive the resize to the same number and turn into #3 at the next
  // real change, from 5 to 7.
  table.vec[2].name.clear();
  ResizeObjectives(table, 5);  // the same number: nothing is renamed
  EXPECT_EQ(Names(table), (QStringList{"#1", "10x", "", "#4", "#5"}));
  ResizeObjectives(table, 7);
  EXPECT_EQ(Names(table), (QStringList{"#1", "10x", "#3", "#4", "#5", "#6", "#7"}));
  ResizeObjectives(table, 2);
  EXPECT_EQ(Names(table), (QStringList{"#1", "10x"}));
  EXPECT_EQ(table.vec[1].xy, 4e6);  // a kept objective keeps its calibration
  EXPECT_EQ(table.vec[1].unit, QStringLiteral("mm"));
}

TEST(NoseObjectives, ANameInUseIsRefused) {
  NosepieceTable table;
  table.vec = {{0, QStringLiteral("4x"), {}}, {0, QStringLiteral("10x"), {}}, {0, QStringLiteral("#3"), {}}};
  // Ignores letter case, unlike the comparison between objectives, so the cases can show which of
  // the two checks refused a name.
  const auto magnification = [](const QString& name) { return name.compare(QStringLiteral("40X"), Qt::CaseInsensitive) == 0; };
  const struct {
    size_t index;
    const char* typed;
    std::optional<QString> accepted;
  } cases[] = {
      {0, "10x", std::nullopt},  // another objective's
      {1, "10x", QStringLiteral("10x")},  // its own
      {0, "10X", QStringLiteral("10X")},  // objectives compare exactly
      {2, "40x", std::nullopt},  // a magnification entry, letter case aside
      {2, "", QString()},
      {2, "   ", QString()},
      {2, "20x \t ", QStringLiteral("20x")},
      {2, "4x ", std::nullopt},  // trailing space removed before the check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(AcceptObjectiveName(table, c.index, QString::fromUtf8(c.typed), magnification), c.accepted);
  }
  // The 200 letters contain no white space, so the cut to 127 is the only change made to them.
  const std::optional<QString> long_name = AcceptObjectiveName(table, 0, QString(200, u'a'), magnification);
  ASSERT_TRUE(long_name);
  EXPECT_EQ(long_name->size(), 127);
}


// The window over a real measurement state in a temporary folder, with the camera
// panel's and the calibration's hooks recording, and a scripted port list.
class NoseDialogTest : public ::testing::Test {
 protected:
  NoseDialogTest() {
    SetSerialPortLister([] { return QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")}; });
    state_.files.place = {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
    // The settings folder has to exist before OK writes the nosepiece file into it.
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    state_.nosepiece.table.emplace();
    // The hooks only record their names, so comparing calls_ checks both which of them ran and in
    // what order.
    state_.rebuild_camera_pages = [this] { calls_.push_back("pages"); };
    state_.post_calibration_changed = [this](int, int) { calls_.push_back("calibration"); };
    state_.open_calibrate_dialog = [this](int objective, NosepieceTable& table) {
      calls_.push_back("calibrate " + std::to_string(objective));
      // Keeps the address of the table handed over, which lets a test tell the dialog's copy from
      // the live table. It is valid only as long as that dialog exists.
      calibrated_table_ = &table;
    };
  }
  ~NoseDialogTest() override { SetSerialPortLister({}); }
  // The magnification check knows a single name, 20x in any letter case. live_view_active is set
  // after construction, which is early enough because no row is selected yet and the calibrate
  // button is disabled either way.
  std::unique_ptr<CNoseDlg> Open() {
    auto dialog = std::make_unique<CNoseDlg>(state_, std::vector<std::pair<std::string, QString>>{{"frame", "Frame Optics"}},
                                             [](const QString& name) { return name.compare("20x", Qt::CaseInsensitive) == 0; });
    dialog->live_view_active = [this] { return live_; };
    return dialog;
  }
  static QStringList Names(const CNoseDlg& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.Objectives()->topLevelItemCount(); ++i) names << dialog.Objectives()->topLevelItem(i)->text(0);
    return names;
  }
  static void TypeSlots(CNoseDlg& dialog, const QString& text) {
    dialog.Slots()->setText(text);
    // setText does not emit textEdited, so the handler is called by hand.
    dialog.OnSlotCountChanged();
  }

  QTemporaryDir dir_;
  MeasurementState state_;
  RecordingMessageSink sink_;
  std::vector<std::string> calls_;
  NosepieceTable* calibrated_table_ = nullptr;
  bool live_ = true;
};

// With no stored objectives the slot field starts at 5, and the constructor's own
// OnSlotCountChanged call creates and names the rows. No message may appear while the window
// opens.
TEST_F(NoseDialogTest, AnEmptyTableOpensWithFiveUnnamedSlotsAndNoVendor) {
  auto dialog = Open();
  EXPECT_EQ(Names(*dialog), (QStringList{"#1", "#2", "#3", "#4", "#5"}));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(dialog->Objectives()->topLevelItem(i)->text(1).isEmpty());
  EXPECT_EQ(dialog->Vendors()->currentIndex(), 0);
  EXPECT_EQ(dialog->Vendors()->itemText(0), QStringLiteral("%1 (%2)").arg(xlate_qstring("ids_na"), xlate_qstring("ids_dis")));
  EXPECT_EQ(dialog->Types()->currentIndex(), 1);
  EXPECT_FALSE(dialog->RenameButton()->isEnabled());
  EXPECT_FALSE(dialog->CalibrateButton()->isEnabled());
  EXPECT_TRUE(sink_.texts.isEmpty());
}

TEST_F(NoseDialogTest, TheSlotFieldAddsRowsAndRefusesWhatIsNotTwoToNine) {
  auto dialog = Open();
  TypeSlots(*dialog, "9");
  EXPECT_EQ(Names(*dialog), (QStringList{"#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9"}));
  for (const auto& [typed, message] : std::vector<std::pair<QString, QString>>{
           {"1", xlate_qformat("ids_intminmax", 2, 9)}, {"", xlate_qstring("ids_integerinvalid")}}) {
    sink_.texts.clear();
    TypeSlots(*dialog, typed);
    EXPECT_EQ(sink_.texts, QStringList{message}) << typed.toStdString();
    // A refused text must leave both the rows and the working table at the 9 accepted before.
    EXPECT_EQ(dialog->Objectives()->topLevelItemCount(), 9);
    EXPECT_EQ(dialog->WorkingTable().vec.size(), 9u);
  }
  TypeSlots(*dialog, "3");
  EXPECT_EQ(Names(*dialog), (QStringList{"#1", "#2", "#3"}));
}

TEST_F(NoseDialogTest, AStoredTableShowsItsVendorPortAndCalibrations) {
  state_.nosepiece.table->vendor = "frame";
  // Not in the scripted list, so the port is appended and ends up as the last item, selected.
  state_.nosepiece.table->com = "ttyUSB7";
  state_.nosepiece.table->electric = true;
  state_.nosepiece.table->vec = {{2e6, "10X", "mm"}, {0, "40X", ""}};
  auto dialog = Open();
  EXPECT_EQ(dialog->Vendors()->currentIndex(), 1);
  EXPECT_EQ(dialog->Types()->currentIndex(), 0);
  EXPECT_EQ(dialog->Ports()->currentIndex(), dialog->Ports()->count() - 1);
  EXPECT_EQ(dialog->Ports()->currentText(), QStringLiteral("ttyUSB7"));
  EXPECT_EQ(Names(*dialog), (QStringList{"10X", "40X"}));
  // The expected text is built with 2 decimals and a point, which must agree with the defaults of
  // the fresh state that the dialog formats with.
  EXPECT_EQ(dialog->Objectives()->topLevelItem(0)->text(1), FormatObjectiveResolution(*state_.nosepiece.table, 0, 2, '.'));
  EXPECT_FALSE(dialog->Objectives()->topLevelItem(0)->text(1).isEmpty());
  EXPECT_TRUE(dialog->Objectives()->topLevelItem(1)->text(1).isEmpty());
}

TEST_F(NoseDialogTest, ARenameToANameInUseIsRefusedAndAnEmptyNameAccepted) {
  state_.nosepiece.table->vec = {{0, "10X", ""}, {0, "40X", ""}};
  auto dialog = Open();
  dialog->Objectives()->topLevelItem(1)->setSelected(true);
  ASSERT_TRUE(dialog->RenameButton()->isEnabled());
  struct Case {
    QString typed;
    bool accepted;
    QString shown;
  };
  // The cases build on each other, because row 1 keeps its name from one to the next: two refusals
  // leave 40X, the empty name replaces it, and "63X oil" then replaces the empty one. "10X" is
  // refused by the other objective, "20X" by the magnification check.
  for (const Case& c : {Case{"10X", false, "40X"}, Case{"20X  ", false, "40X"}, Case{"", true, ""},
                        Case{"63X oil  ", true, "63X oil"}}) {
    const QString& typed = c.typed;
    const bool accepted = c.accepted;
    const QString& shown = c.shown;
    sink_.texts.clear();
    // Stands in for the modal run: it prepares the dialog, types and accepts, then returns the
    // result that OnRename compares with 1.
    dialog->run_name_dialog = [&typed](CNoseNameDlg& d) {
      d.OnInitDialog();
      d.Edit()->setText(typed);
      d.accept();
      return d.result();
    };
    dialog->OnRename();
    EXPECT_EQ(dialog->Objectives()->topLevelItem(1)->text(0), shown) << typed.toStdString();
    EXPECT_EQ(dialog->WorkingTable().vec[1].name, shown) << typed.toStdString();
    if (accepted)
      EXPECT_TRUE(sink_.texts.isEmpty());
    else
      EXPECT_EQ(sink_.texts, QStringList{xlate_qformat("ids_calibratedlgmagnificationexists", typed.trimmed())});
  }
  // Several rows selected: nothing to rename.
  dialog->Objectives()->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(dialog->RenameButton()->isEnabled());
}

TEST_F(NoseDialogTest, CalibrateNeedsOneRowAndALiveViewAndCalibratesTheDialogsCopy) {
  auto dialog = Open();
  live_ = false;
  // Selecting the row runs UpdateButtons through the list's signal, so the button already reflects
  // the missing live view.
  dialog->Objectives()->topLevelItem(2)->setSelected(true);
  EXPECT_FALSE(dialog->CalibrateButton()->isEnabled());
  live_ = true;
  // The return of the live view sends no signal to the dialog; the button changes only when
  // UpdateButtons runs again.
  dialog->UpdateButtons();
  ASSERT_TRUE(dialog->CalibrateButton()->isEnabled());
  dialog->CalibrateButton()->click();
  EXPECT_EQ(calls_, std::vector<std::string>{"calibrate 2"});
  ASSERT_EQ(calibrated_table_, &dialog->WorkingTable());
  // Plays the part of the calibration: it writes into the dialog's copy and then reports the
  // index, so that the row is formatted again.
  calibrated_table_->vec[2].xy = 5e5;
  dialog->ObjectiveCalibrated(2);
  EXPECT_EQ(dialog->Objectives()->topLevelItem(2)->text(1), FormatObjectiveResolution(dialog->WorkingTable(), 2, 2, '.'));
  EXPECT_TRUE(state_.nosepiece.table->vec.empty()) << "the live table waits for OK";
  // Row 2 is still selected, so this makes two selected rows and SelectedRow returns -1.
  dialog->Objectives()->topLevelItem(3)->setSelected(true);
  EXPECT_FALSE(dialog->CalibrateButton()->isEnabled());
}

TEST_F(NoseDialogTest, OkMakesTheCopyLiveAndCancelDropsIt) {
  state_.nosepiece.table->vendor = "frame";
  state_.nosepiece.table->com = "ttyS0";
  state_.nosepiece.table->vec = {{2e6, "10X", "mm"}, {0, "40X", ""}};
  {
    auto dialog = Open();
    // Enlarges the dialog's copy to 4 objectives; after the reject the live table must still have
    // its 2 and no hook may have run.
    TypeSlots(*dialog, "4");
    dialog->reject();
  }
  EXPECT_EQ(state_.nosepiece.table->vec.size(), 2u);
  EXPECT_TRUE(calls_.empty());
  {
    auto dialog = Open();
    // A port outside the scripted list, typed and not selected, has to reach the live table as it
    // stands.
    dialog->Ports()->setEditText(QStringLiteral("ttyACM3"));
    dialog->Types()->setCurrentIndex(0);
    TypeSlots(*dialog, "3");
    dialog->accept();
  }
  EXPECT_EQ(state_.nosepiece.table->com, QStringLiteral("ttyACM3"));
  EXPECT_TRUE(state_.nosepiece.table->electric);
  EXPECT_EQ(state_.nosepiece.table->vec.size(), 3u);
  // The vendor is still set, so the camera pages are not rebuilt. Removing the vendor below adds
  // "pages", and it comes before "calibration".
  EXPECT_EQ(calls_, std::vector<std::string>{"calibration"});
  EXPECT_TRUE(QFile::exists(state_.files.PathOf(kNosepieceFile.extension)));
  // No vendor: the table is no longer active, the camera panel drops its page.
  calls_.clear();
  {
    auto dialog = Open();
    dialog->Vendors()->setCurrentIndex(0);
    dialog->accept();
  }
  EXPECT_FALSE(state_.nosepiece.table->IsActive());
  EXPECT_TRUE(state_.nosepiece.table->vendor.empty());
  EXPECT_EQ(calls_, (std::vector<std::string>{"pages", "calibration"}));
}

}  // namespace
}  // namespace kestrix
