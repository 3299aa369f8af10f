// The filter wheel's slot count and names: which item and rows the dialog shows for
// a count, that names come from the profile and go back only on OK, and when
// "Rename..." can be used.
#include "fw_slot_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "name_dlg.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

// The two mappings are inverse only for 5, 7 and 8: a count of 6 gives index 1, which gives 7.
// Index -1 is what a combo box reports when no item is current.
TEST(FwSlotCount, ComboIndexAndCount) {
  const std::pair<int, int> indexToCount[] = {{0, 5}, {1, 7}, {2, 8}, {-1, 7}, {3, 7}};
  for (const auto& [index, count] : indexToCount) EXPECT_EQ(FwSlotCountOfIndex(index), count) << index;
  const std::pair<int, int> countToIndex[] = {{5, 0}, {7, 1}, {8, 2}, {6, 1}, {0, 1}, {9, 1}, {-5, 1}};
  for (const auto& [count, index] : countToIndex) EXPECT_EQ(FwIndexOfSlotCount(count), index) << count;
}

// Each test gets a new fixture and so an empty store. The dialogs are locals of the tests and are
// gone before profile_, which they point to.
class FwSlotDialog : public ::testing::Test {
 protected:
  // The name dialog as a user would answer it: types `typed` and presses OK.
  std::function<bool(QDialog&)> Typing(QString typed) {
    // Stands in for the modal loop, so no event loop is needed. The text found in the edit is
    // recorded before it is replaced, which lets a test check the name a row offered. The cast
    // relies on OnRename passing a CNameDlg.
    return [this, typed](QDialog& d) {
      auto& n = static_cast<CNameDlg&>(d);
      offered_.push_back(n.Edit()->text());
      n.Edit()->setText(typed);
      n.accept();
      return n.result() == IDOK;
    };
  }
  static QStringList Names(const CFwDlg& dlg) {
    QStringList names;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i) names << dlg.List()->topLevelItem(i)->text(1);
    return names;
  }
  static QStringList Indexes(const CFwDlg& dlg) {
    QStringList shown;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i) shown << dlg.List()->topLevelItem(i)->text(0);
    return shown;
  }
  // Values are numbered from Name0 in list order; slots past the end of the list stay absent.
  void StoreNames(std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* n : names) profile_.WriteProfileString("Fw", FwSlotNameValue(i++), n);
  }
  // The default tells a slot that was never written from one stored with an empty name.
  std::string Stored(int i) { return profile_.GetProfileString("Fw", FwSlotNameValue(i), "<absent>"); }
  // Clearing first makes `rows` the whole selection. Each row must exist, as topLevelItem answers
  // null for one out of range.
  static void SelectRows(CFwDlg& dlg, std::initializer_list<int> rows) {
    dlg.List()->clearSelection();
    for (int r : rows) dlg.List()->topLevelItem(r)->setSelected(true);
  }

  MemoryProfileStore profile_;
  QStringList offered_;
};

TEST_F(FwSlotDialog, ACountOtherThanTheThreeOffersSevenRows) {
  for (const auto& [count, item, rows] : {std::tuple{6, "7", 7}, std::tuple{5, "5", 5}, std::tuple{8, "8", 8},
                                          std::tuple{0, "7", 7}}) {
    CFwDlg dlg(count, &profile_);
    SCOPED_TRACE(count);
    EXPECT_EQ(dlg.Combo()->currentText(), QString::fromLatin1(item));
    // The public slotCount is already normalised when the constructor returns: 6 and 0 both read
    // 7.
    EXPECT_EQ(dlg.slotCount, rows);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), rows);
    EXPECT_FALSE(dlg.RenameButton()->isEnabled());
  }
  CFwDlg dlg(8, &profile_);
  EXPECT_EQ(Indexes(dlg), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Filter Wheel"));
  EXPECT_EQ(dlg.RenameButton()->text(), QStringLiteral("Rename..."));
}

TEST_F(FwSlotDialog, ASmallerCountAndBackShowsTheStoredNamesNotTheTypedOnes) {
  StoreNames({"L", "R", "G", "B", "Ha", "OIII", "SII", "Dark"});
  CFwDlg dlg(8, &profile_, Typing(QStringLiteral("typed")));
  EXPECT_EQ(Names(dlg), (QStringList{"L", "R", "G", "B", "Ha", "OIII", "SII", "Dark"}));
  // Row 6 exists with eight slots but not with five, so the smaller count deletes it together with
  // its typed name.
  SelectRows(dlg, {6});
  dlg.OnRename();
  EXPECT_EQ(offered_, QStringList{"SII"});
  EXPECT_EQ(dlg.List()->topLevelItem(6)->text(1), QStringLiteral("typed"));
  // Changing the combo runs OnSelChange through the connected signal, as a user's choice would.
  dlg.Combo()->setCurrentIndex(0);
  EXPECT_EQ(Names(dlg), (QStringList{"L", "R", "G", "B", "Ha"}));
  dlg.Combo()->setCurrentIndex(2);
  // The typed name was never written, so the row made anew reads "SII" from the store.
  EXPECT_EQ(Names(dlg), (QStringList{"L", "R", "G", "B", "Ha", "OIII", "SII", "Dark"}));
  EXPECT_EQ(dlg.slotCount, 8);
}

TEST_F(FwSlotDialog, OkStoresTheRowsNamesAndCancelStoresNothing) {
  {
    CFwDlg dlg(7, &profile_, Typing(QStringLiteral("Red")));
    EXPECT_EQ(Names(dlg), QStringList(7, QString()));
    SelectRows(dlg, {1});
    dlg.OnRename();
    dlg.reject();
    // Two more slots than the wheel's seven are checked, so a write past the last row would show
    // as well.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Stored(i), "<absent>") << i;
  }
  {
    CFwDlg dlg(7, &profile_, Typing(QStringLiteral("Red")));
    SelectRows(dlg, {1});
    dlg.OnRename();
    // Row 1 survives the change from seven to five rows, so its unsaved name is still there for
    // accept to write.
    dlg.Combo()->setCurrentIndex(0);
    dlg.accept();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.slotCount, 5);
    // Empty names are stored as empty; only the rows the count keeps are written.
    const std::string expected[] = {"", "Red", "", "", "", "<absent>", "<absent>", "<absent>"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Stored(i), expected[i]) << i;
  }
}

TEST_F(FwSlotDialog, RenameTakesExactlyOneSelectedRow) {
  StoreNames({"L", "R"});
  CFwDlg dlg(5, &profile_, Typing(QStringLiteral("New")));
  SelectRows(dlg, {0});
  EXPECT_TRUE(dlg.RenameButton()->isEnabled());
  SelectRows(dlg, {0, 1});
  EXPECT_FALSE(dlg.RenameButton()->isEnabled());
  // The direct call goes round the disabled button; offered_ staying empty shows that OnRename
  // itself refuses two rows before any dialog runs.
  dlg.OnRename();
  EXPECT_TRUE(offered_.isEmpty());
  EXPECT_EQ(Names(dlg), (QStringList{"L", "R", "", "", ""}));
  SelectRows(dlg, {});
  EXPECT_FALSE(dlg.RenameButton()->isEnabled());
  // A name the user cancels changes nothing.
  CFwDlg other(5, &profile_, [](QDialog& d) {
    // The edit is changed but the runner answers false, so OnRename must leave the row's text
    // alone.
    static_cast<CNameDlg&>(d).Edit()->setText(QStringLiteral("x"));
    return false;
  });
  SelectRows(other, {1});
  other.OnRename();
  EXPECT_EQ(Names(other), (QStringList{"L", "R", "", "", ""}));
  // The name dialog keeps at most 31 characters.
  CFwDlg longName(5, &profile_, Typing(QString(40, QLatin1Char('a'))));
  SelectRows(longName, {2});
  longName.OnRename();
  // Forty characters were typed; the row ends up with the first 31.
  EXPECT_EQ(longName.List()->topLevelItem(2)->text(1), QString(31, QLatin1Char('a')));
}

}  // namespace
}  // namespace kestrix::camera
