/*
 * Drives the dialogs without a modal loop: the tests call OnInitDialog themselves, act through the
 * public handlers and then call accept or reject. Dialogs that would open in turn are answered by
 * lambdas in pickType, askName or addType, and where a RecordingMessageSink is declared it
 * collects the messages that refusals raise. The last two tests share a fixture whose state saves
 * into a temporary directory, so that saving, or its absence, shows in which files exist.
 */
#include "measure_type_dialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "measure_types.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

TEST(TypeDialogs, TheTypePickerOffersTheTypesInTableOrderWithTheLineSelected) {
  CLuaobjDlg dlg;
  dlg.OnInitDialog();
  ASSERT_EQ(dlg.List()->count(), 38);
  const std::span<const int32_t> offered = OfferedMeasureTypes();
  for (int i = 0; i < 38; ++i) {
    EXPECT_EQ(dlg.List()->item(i)->text(), GetMeasureTypeName(offered[size_t(i)]));
    EXPECT_EQ(dlg.List()->item(i)->data(Qt::UserRole).toInt(), offered[size_t(i)]);
  }
  // Row 3 is place 4 of the offered list, which holds type 5, so accepting without touching the
  // list has to yield 5.
  EXPECT_EQ(dlg.List()->currentRow(), 3);
  EXPECT_EQ(dlg.windowTitle(), "Object Type") << "translated by its template";
  dlg.accept();
  EXPECT_EQ(dlg.type, 5);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(TypeDialogs, ANewUserTypeNeedsTwoTypesAndAFreeName) {
  RecordingMessageSink sink;
  // The dialog class keeps its list as a reference member, so the list is a named local declared
  // before the dialog.
  UserMeasureTypeList existing = std::vector<UserMeasureType>{{"k", "Mine", {2, 2}, {}, true}};
  CAddMeatypeDlg dlg(existing);
  std::vector<int32_t> picks = {5, 2, 13};
  // Hands out 5, 2 and 13 on successive calls. A fourth call would take front() of an empty
  // vector, so OnAdd may run at most three times here.
  dlg.pickType = [&](QWidget*) -> std::optional<int32_t> {
    const int32_t t = picks.front();
    picks.erase(picks.begin());
    return t;
  };
  dlg.OnInitDialog();
  EXPECT_FALSE(dlg.OkButton()->isEnabled());
  EXPECT_FALSE(dlg.DeleteButton()->isEnabled());
  dlg.NameEdit()->setText("  Pair  ");
  dlg.OnAdd();
  // The name is already filled in, so only the count of types, one instead of two, keeps OK
  // disabled.
  EXPECT_FALSE(dlg.OkButton()->isEnabled()) << "one type";
  dlg.OnAdd();
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
  dlg.OnAdd();
  // Row 2 is the third pick, type 13. Deleting it leaves 5 and 2 in the order they were added.
  dlg.List()->setCurrentRow(2);
  EXPECT_TRUE(dlg.DeleteButton()->isEnabled());
  dlg.OnDelete();
  EXPECT_EQ(dlg.types, (std::vector<int32_t>{5, 2}));
  EXPECT_FALSE(dlg.DeleteButton()->isEnabled());

  // The first name clashes with a built-in type's display name, the second with the entry in the
  // existing list. The dialog is not executed, so result() stays at its initial Rejected as long
  // as accept refuses.
  for (const QString& taken : {GetMeasureTypeName(5), QString("Mine")}) {
    dlg.NameEdit()->setText(taken);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted) << taken.toStdString();
  }
  ASSERT_EQ(sink.texts.size(), 2);
  // Rules out that the next comparison passes merely because both texts are empty.
  EXPECT_FALSE(sink.texts[0].isEmpty());
  EXPECT_EQ(sink.texts[0], xlate_qstring("ids_errsamename"));
  EXPECT_EQ(sink.icons[0], MessageIcon::Information);
  // The same dialog must still accept after two refusals, and the stored name loses the spaces
  // around it.
  dlg.NameEdit()->setText("  Pair  ");
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.name, "Pair");
}

TEST(TypeDialogs, ColumnAndRowNamesAreCutBeforeTheCheck) {
  RecordingMessageSink sink;
  const QString longName(200, QLatin1Char('n'));
  {
    // The taken name is exactly what the 200 characters become after the cut to 127. Comparing
    // before the cut would find no clash and let a duplicate through.
    CRowNameDlg dlg({QString(127, QLatin1Char('n'))});
    dlg.OnInitDialog();
    dlg.Edit()->setText(longName);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(sink.texts.size(), 1);
  }
  {
    CColumnNameDlg dlg({});
    dlg.OnInitDialog();
    dlg.Edit()->setText(xlate_qstring("ids_sheet4"));
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted) << "a built-in column's caption";
    // With no names taken, the long name passes and comes back as its first 127 characters.
    dlg.Edit()->setText(longName);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.name, QString(127, QLatin1Char('n')));
  }
}

TEST(TypeDialogs, RowTypesGetTheEnabledStatisticRowsInFrontAndNewKeys) {
  // The first row carries the guid of statistic row 0, so the dialog must not list it, and since
  // options[0] stays off it must be missing from the result as well.
  CustomRowList rows = std::vector<CustomRowType>{{std::string(kStatisticRows[0].guid), "Count"}, {"r1", "Total"}};
  StatisticOptions options{};
  options[1] = true;
  options[5] = true;
  CRowtypeDlg dlg(rows, options);
  dlg.askName = [](QWidget*, const std::vector<QString>& taken) -> std::optional<QString> {
    EXPECT_EQ(taken, std::vector<QString>{"Total"}) << "statistic rows are not listed";
    return QString("Extra");
  };
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.List()->count(), 1);
  dlg.OnAdd();
  dlg.accept();
  const CustomRowList result = dlg.Result();
  ASSERT_TRUE(result);
  // Statistic rows 1 and 5 come first in index order, then the kept row "Total", then the added
  // "Extra": 2 + 1 + 1 = 4.
  ASSERT_EQ(result->size(), 4u);
  EXPECT_EQ((*result)[0].guid, kStatisticRows[1].guid);
  EXPECT_EQ((*result)[1].guid, kStatisticRows[5].guid);
  EXPECT_EQ((*result)[2].name, "Total");
  EXPECT_EQ((*result)[3].name, "Extra");
  const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  EXPECT_TRUE(uuid.match(QString::fromStdString((*result)[3].guid)).hasMatch()) << (*result)[3].guid;
  EXPECT_NE(NewRecordKey(), NewRecordKey());

  CColtypeDlg columns(std::nullopt);
  columns.askName = [](QWidget*, const std::vector<QString>&) -> std::optional<QString> { return QString("Gap"); };
  columns.OnInitDialog();
  columns.OnAdd();
  columns.List()->setCurrentRow(0);
  EXPECT_TRUE(columns.DeleteButton()->isEnabled());
  columns.OnDelete();
  // Adding and then deleting the only entry has to lead back to an absent list, not to a present
  // but empty one.
  EXPECT_FALSE(columns.Result());
}

// Sets up two user types with one script each, s1 for u1 and s2 for u2, plus s3, which belongs to
// object type 2 and to no user type. Deleting u1 may therefore touch s1 only.
class UserTypeListTest : public ::testing::Test {
 protected:
  UserTypeListTest() {
    // PathOf builds its paths from this place, so it has to be set before a dialog saves or Exists
    // is asked.
    f_.state.files.place = {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
    f_.state.presets.UserMeasureTypeList =
        std::vector<UserMeasureType>{{"u1", "Pair", {2, 2}, {}, true}, {"u2", "Trio", {5, 5, 5}, {}, true}};
    CustomCalculation a;
    a.guid = "s1";
    a.objectType = kUserTypeObject;
    a.userType = "u1";
    a.code = "return 1";
    CustomCalculation b = a;
    b.guid = "s2";
    b.userType = "u2";
    // The copy brings along the user type of s1, so both the object type and the user type are
    // reset below.
    CustomCalculation c = a;
    c.guid = "s3";
    c.objectType = 2;
    c.userType.clear();
    f_.state.presets.CustomCalculationList = std::vector<CustomCalculation>{a, b, c};
  }
  bool Exists(const char* extension) const { return QFile::exists(f_.state.files.PathOf(extension)); }
  QTemporaryDir dir_;
  MeasureFixture f_;
};

TEST_F(UserTypeListTest, DeletingATypeAndConfirmingRemovesItsScriptsAndSaves) {
  CMeatypeDlg dlg(f_.state);
  dlg.OnInitDialog();
  ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
  // The second column joins the names of the member types with "; " and repeats duplicates: Trio
  // is {5, 5, 5} and shows the same name three times.
  EXPECT_EQ(dlg.List()->topLevelItem(1)->text(1),
            QString("%1; %1; %1").arg(GetMeasureTypeName(5)));
  dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
  dlg.OnDelete();
  dlg.accept();
  ASSERT_TRUE(f_.state.presets.UserMeasureTypeList);
  ASSERT_EQ(f_.state.presets.UserMeasureTypeList->size(), 1u);
  EXPECT_EQ(f_.state.presets.UserMeasureTypeList->front().guid, "u2");
  ASSERT_TRUE(f_.state.presets.CustomCalculationList);
  std::vector<std::string> left;
  for (const CustomCalculation& c : *f_.state.presets.CustomCalculationList) left.push_back(c.guid);
  // s2 stays because its type u2 stays, and s3 because it refers to no user type. Their order is
  // kept.
  EXPECT_EQ(left, (std::vector<std::string>{"s2", "s3"}));
  EXPECT_TRUE(Exists("joj"));
  EXPECT_TRUE(Exists("jlu"));
}

TEST_F(UserTypeListTest, CancellingKeepsListsAndFiles) {
  const UserMeasureTypeList before = f_.state.presets.UserMeasureTypeList;
  CMeatypeDlg dlg(f_.state);
  dlg.addType = [](QWidget*, const UserMeasureTypeList&) -> std::optional<std::pair<QString, std::vector<int32_t>>> {
    return std::make_pair(QString("New"), std::vector<int32_t>{2, 5});
  };
  dlg.OnInitDialog();
  dlg.OnAdd();
  EXPECT_EQ(dlg.List()->topLevelItemCount(), 3);
  // Item 0 is the stored type u1, so both an added and a removed entry are pending when the dialog
  // is cancelled.
  dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
  dlg.OnDelete();
  dlg.reject();
  EXPECT_EQ(f_.state.presets.UserMeasureTypeList, before);
  EXPECT_EQ(f_.state.presets.CustomCalculationList->size(), 3u);
  // The temporary directory starts empty, so a missing file shows that neither OnAdd, OnDelete nor
  // reject has saved.
  EXPECT_FALSE(Exists("joj"));
  EXPECT_FALSE(Exists("jlu"));
}

}  // namespace
}  // namespace kestrix
