/*
 * Runs the calculation manager on three prepared calculations stored in a temporary folder, and
 * compares its table, its private copy, the live presets and the saved file. The add dialog is
 * replaced by a lambda and the delete question is answered by the message sink, so no test waits
 * for a user. The recording panes show whether and in which order accept() refreshed the display.
 */
#include "calculation_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "measure_types.h"
#include "options_test_support.h"
#include "settings_test_support.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using options_test::RecordingPanes;

// Leaves the GUID references empty, so the result points at a built-in column and object type
// until a test fills them in.
CustomCalculation Calculation(const char* guid, ValueKind kind, int32_t column, int32_t object) {
  CustomCalculation c;
  c.guid = guid;
  c.kind = kind;
  c.code = "return 1";
  c.column = column;
  c.objectType = object;
  return c;
}

class CalculationManagerTest : public ::testing::Test {
 protected:
  CalculationManagerTest() {
    state_.files.place = {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
    // Creates the folder named by the place above, so that the save below has somewhere to write.
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    MeasurementPresets& p = state_.presets;
    p.CustomColumnList = std::vector<CustomColumnType>{{"col", QStringLiteral("Gap"), true}};
    p.CustomRowList = std::vector<CustomRowType>{{"row", QStringLiteral("Total")}};
    // Makes the list present with one default record, which the next lines fill in.
    p.UserMeasureTypeList.emplace(1);
    p.UserMeasureTypeList->front().guid = "ut";
    p.UserMeasureTypeList->front().name = QStringLiteral("Pair");
    // The three records cover the three ways to name an object: by user type, by custom row and by
    // built-in type number.
    CustomCalculation custom = Calculation("a", ValueKind::kReal, 0, kUserTypeObject);
    custom.customColumn = "col";
    custom.userType = "ut";
    CustomCalculation row = Calculation("b", ValueKind::kLength, 9, kCustomRowObject);
    row.customRow = "row";
    p.CustomCalculationList = std::vector<CustomCalculation>{custom, row, Calculation("c", ValueKind::kBool, 10, 2)};
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor. The file written here is what later tests expect to vanish or to stay
    // unchanged.
    EXPECT_TRUE(SaveLuaScriptFile(p.CustomCalculationList, Jlu(), nullptr));
    state_.panes = &panes_;
  }
  QString Jlu() const { return state_.files.PathOf("jlu"); }
  static QString Cell(const CLuamanDlg& dlg, int row, int column) {
    return dlg.List()->model()->index(row, column).data().toString();
  }

  QTemporaryDir dir_;
  MeasurementState state_;
  RecordingPanes panes_;
  RecordingMessageSink sink_;
};

TEST_F(CalculationManagerTest, EachRowNamesItsColumnItsObjectAndItsKind) {
  CLuamanDlg dlg(state_);
  ASSERT_EQ(dlg.List()->model()->rowCount(), 3);
  struct Row {
    QString column, object, kind;
  };
  // The first row takes both names from GUIDs, the second mixes built-in column 9 with a custom
  // row, and the third is wholly built in.
  const std::vector<Row> rows = {
      {QStringLiteral("Gap"), QStringLiteral("Pair"), xlate_qstring("ids_real")},
      {xlate_qstring(BuiltInColumnTitleKey(9)), QStringLiteral("Total"), xlate_qstring("ids_sheet5")},
      {xlate_qstring(BuiltInColumnTitleKey(10)), GetMeasureTypeName(2), xlate_qstring("ids_bool")},
  };
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Cell(dlg, r, 0), rows[size_t(r)].column) << r;
    EXPECT_EQ(Cell(dlg, r, 1), rows[size_t(r)].object) << r;
    EXPECT_EQ(Cell(dlg, r, 2), rows[size_t(r)].kind) << r;
  }
  EXPECT_FALSE(dlg.DeleteButton()->isEnabled());
}

TEST_F(CalculationManagerTest, DeletingEveryCalculationAndOkRemovesTheListAndItsFile) {
  CLuamanDlg dlg(state_);
  sink_.answerYes = true;
  while (dlg.List()->model()->rowCount() > 0) {
    // The rows below move up after a deletion, so row 0 is the next one each time.
    dlg.List()->selectRow(0);
    // Also ends the loop if the selection fails: OnDelete would then remove nothing and the row
    // count would never reach 0.
    ASSERT_TRUE(dlg.DeleteButton()->isEnabled());
    dlg.OnDelete();
  }
  // One question for each of the three deletions.
  EXPECT_EQ(sink_.texts.size(), 3);
  EXPECT_TRUE(state_.presets.CustomCalculationList);  // nothing before OK
  dlg.accept();
  // The list must be absent, not merely empty.
  EXPECT_FALSE(state_.presets.CustomCalculationList);
  EXPECT_FALSE(QFile::exists(Jlu()));
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"rows", "selected"}));
}

TEST_F(CalculationManagerTest, CancelAfterAddingAndDeletingLeavesListAndFile) {
  const CustomCalculationList before = state_.presets.CustomCalculationList;
  const std::string file = settings_test::ReadAll(Jlu());
  CLuamanDlg dlg(state_);
  // Stays at -1 if the scripted dialog is never called.
  int offered = -1;
  dlg.run_add_dialog = [&](const CustomCalculationList& copy, QWidget*) {
    offered = int(copy->size());
    return std::optional(Calculation("d", ValueKind::kAngle, 11, 3));
  };
  dlg.OnAdd();
  // The dialog is offered the copy as it was before the new record: three, not four.
  EXPECT_EQ(offered, 3);
  ASSERT_EQ(dlg.List()->model()->rowCount(), 4);
  EXPECT_EQ(Cell(dlg, 3, 2), xlate_qstring("ids_angle"));
  dlg.List()->selectRow(1);
  // Answering no must keep the record, so the copy still holds a, b, c and d.
  sink_.answerYes = false;
  dlg.OnDelete();
  EXPECT_EQ(dlg.Copy()->size(), 4u);
  sink_.answerYes = true;
  // Row 1 is still selected, so this call removes b. That leaves a, c and d, with c now at index
  // 1.
  dlg.OnDelete();
  EXPECT_EQ(dlg.Copy()->size(), 3u);
  EXPECT_EQ((*dlg.Copy())[1].guid, "c");
  dlg.reject();
  EXPECT_EQ(state_.presets.CustomCalculationList, before);
  EXPECT_EQ(settings_test::ReadAll(Jlu()), file);
  EXPECT_TRUE(panes_.calls.empty());
}

TEST_F(CalculationManagerTest, OkWithAnAddedCalculationSavesItAsTheLastOne) {
  CLuamanDlg dlg(state_);
  dlg.run_add_dialog = [](const CustomCalculationList&, QWidget*) {
    return std::optional(Calculation("d", ValueKind::kPercent, 12, 3));
  };
  dlg.OnAdd();
  dlg.accept();
  ASSERT_TRUE(state_.presets.CustomCalculationList);
  ASSERT_EQ(state_.presets.CustomCalculationList->size(), 4u);
  EXPECT_EQ(state_.presets.CustomCalculationList->back().guid, "d");
  // Starts absent and is filled from the file alone, so the comparison tests what was really
  // written.
  CustomCalculationList read;
  LoadLuaScriptFile(read, {state_.presets.UserMeasureTypeList, state_.presets.CustomColumnList, state_.presets.CustomRowList},
                    Jlu(), nullptr);
  EXPECT_EQ(read, state_.presets.CustomCalculationList);
}

}  // namespace
}  // namespace kestrix
