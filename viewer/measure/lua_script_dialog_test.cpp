#include "lua_script_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "edit_browse_ctrl_ex.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

class ScriptDialogTest : public ::testing::Test {
 protected:
  ScriptDialogTest() {
    f_.state.defaults.LuaInstructionBudget = 1'000'000;
    f_.state.presets.CustomColumnList = std::vector<CustomColumnType>{{"col", "Gap", false}};
    f_.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"u1", "Pair", {2, 2}, {}, true}};
    f_.state.presets.CustomRowList =
        std::vector<CustomRowType>{{std::string(kStatisticRows[0].guid), "Count"}, {"r1", "Total"}};
  }
  QString Script(const char* name, const QByteArray& text) {
    const QString path = dir_.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  // Runs OK with the file and the column at `columnRow`, the object at `objectRow`.
  bool Confirm(CLuaDlg& dlg, const QString& file, int columnRow, int objectRow = 3) {
    dlg.OnInitDialog();
    dlg.FileEdit()->setText(file);
    dlg.Columns()->setCurrentIndex(columnRow);
    dlg.Objects()->setCurrentIndex(objectRow);
    dlg.accept();
    return dlg.result() == QDialog::Accepted;
  }
  QTemporaryDir dir_;
  MeasureFixture f_;
  RecordingMessageSink sink_;
};

TEST_F(ScriptDialogTest, ColumnsSuggestTheirKindOfResult) {
  CLuaDlg dlg(f_.state, f_.state.presets.CustomCalculationList);
  dlg.OnInitDialog();
  EXPECT_FALSE(dlg.OkButton()->isEnabled());
  ASSERT_EQ(dlg.Columns()->count(), 18);
  EXPECT_EQ(dlg.Columns()->itemText(17), "Gap");
  const std::vector<std::pair<int, ValueKind>> cases = {{3, ValueKind::kLength}, {4, ValueKind::kArea},
                                                        {6, ValueKind::kAngle},  {17, ValueKind::kPercent},
                                                        {12, ValueKind::kReal},  {13, ValueKind::kAngle}};
  for (const auto& [column, kind] : cases) {
    dlg.Columns()->setCurrentIndex(dlg.Columns()->findData(column));
    EXPECT_EQ(dlg.Kinds()->currentIndex(), int(kind)) << column;
  }
  EXPECT_FALSE(dlg.OkButton()->isEnabled()) << "no file yet";
  dlg.FileEdit()->setText("  a.lua ");
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
  // Objects: the offered types, the user type, the row type but not the statistic row.
  ASSERT_EQ(dlg.Objects()->count(), 38 + 1 + 1);
  EXPECT_EQ(dlg.Objects()->currentIndex(), 3);
  EXPECT_EQ(dlg.Objects()->itemText(38), "Pair");
  EXPECT_EQ(dlg.Objects()->itemText(39), "Total");
}

TEST_F(ScriptDialogTest, TheTestRunRefusesScriptsThatFailToLoadOrRun) {
  const std::vector<std::pair<QByteArray, std::string>> refused = {
      {"undefined_global()", "attempt to call global 'undefined_global'"},
      {"if then", "unexpected symbol"},
      {"local f = io.open('x', 'w')", "attempt to index global 'io'"},
      {"while true do end", "instruction budget exceeded"},
  };
  for (const auto& [text, message] : refused) {
    CLuaDlg dlg(f_.state, f_.state.presets.CustomCalculationList);
    EXPECT_FALSE(Confirm(dlg, Script("bad.lua", text), 0)) << text.toStdString();
    ASSERT_FALSE(sink_.texts.isEmpty());
    EXPECT_NE(sink_.texts.back().toStdString().find(message), std::string::npos) << sink_.texts.back().toStdString();
  }
  EXPECT_FALSE(QFile::exists("x"));
  CLuaDlg good(f_.state, f_.state.presets.CustomCalculationList);
  EXPECT_TRUE(Confirm(good, Script("good.lua", "function main(objects, units) error('later') end"), 0))
      << "main is not run";
  EXPECT_EQ(good.definition.code, "function main(objects, units) error('later') end");
  EXPECT_EQ(good.definition.column, 3);
  EXPECT_EQ(good.definition.objectType, 5);
  EXPECT_EQ(good.definition.kind, ValueKind::kLength);
  const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  EXPECT_TRUE(uuid.match(QString::fromStdString(good.definition.guid)).hasMatch()) << good.definition.guid;
}

TEST(ScriptDialogTexts, TheRefusalsHaveTheirTexts) {
  for (const char* key : {"ids_errfileformat", "ids_erropenfile", "ids_sameluaerr", "ids_errnullname"}) {
    EXPECT_FALSE(xlate_qstring(key).isEmpty()) << key;
  }
}

TEST_F(ScriptDialogTest, FilesThatCannotBeReadAreRefused) {
  CLuaDlg empty(f_.state, f_.state.presets.CustomCalculationList);
  EXPECT_FALSE(Confirm(empty, Script("empty.lua", ""), 0));
  EXPECT_EQ(sink_.texts.back(), xlate_qstring("ids_errfileformat"));
  CLuaDlg missing(f_.state, f_.state.presets.CustomCalculationList);
  EXPECT_FALSE(Confirm(missing, dir_.filePath("absent.lua"), 0));
  EXPECT_EQ(sink_.texts.back(), xlate_qstring("ids_erropenfile"));
}

TEST_F(ScriptDialogTest, OneScriptPerColumnAndObject) {
  const QString file = Script("s.lua", "return 1");
  CLuaDlg first(f_.state, f_.state.presets.CustomCalculationList);
  ASSERT_TRUE(Confirm(first, file, 17, 38));  // the custom column, the user type
  EXPECT_EQ(first.definition.customColumn, "col");
  EXPECT_EQ(first.definition.objectType, kUserTypeObject);
  EXPECT_EQ(first.definition.userType, "u1");
  f_.state.presets.CustomCalculationList = std::vector<CustomCalculation>{first.definition};
  CLuaDlg second(f_.state, f_.state.presets.CustomCalculationList);
  EXPECT_FALSE(Confirm(second, file, 17, 38));
  EXPECT_EQ(sink_.texts.back(), xlate_qstring("ids_sameluaerr"));
  CLuaDlg other(f_.state, f_.state.presets.CustomCalculationList);
  EXPECT_TRUE(Confirm(other, file, 17, 39)) << "another object";
  EXPECT_EQ(other.definition.objectType, kCustomRowObject);
  EXPECT_EQ(other.definition.customRow, "r1");
  EXPECT_NE(other.definition.guid, first.definition.guid);
}

}  // namespace
}  // namespace kestrix
