// The column preset dialogs through the list's Save... and Management... commands:
// names trimmed, cut and refused when taken, renames, removal and the preset file.
#include "column_preset_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "measure_list.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// Runs a name dialog with a typed text for the length of a scope; each run is counted.
template <typename Dialog>
struct TypedName {
  // The installed function captures `this`, so the object must stay where it is until the
  // destructor puts the saved runner back.
  explicit TypedName(std::vector<QString> answers) : saved(Dialog::Runner()), texts(std::move(answers)) {
    Dialog::Runner() = [this](Dialog& d) {
      d.OnInitDialog();
      // Recorded before the answer overwrites it, so a test can check what the dialog offered.
      opened.push_back(d.Edit()->text());
      // Runs beyond the last answer repeat it: with two answers the third run takes index min(2,
      // 1) = 1. At least one answer is needed, since at() throws on an empty vector.
      d.Edit()->setText(texts.at(std::min(runs++, texts.size() - 1)));
      d.accept();
      // A refused name leaves the dialog unaccepted, which is passed on as IDCANCEL instead of
      // asking again in a loop.
      return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
  }
  ~TypedName() { Dialog::Runner() = saved; }
  std::function<int(Dialog&)> saved;
  std::vector<QString> texts;
  std::vector<QString> opened;  // the edit's text when the dialog opened
  size_t runs = 0;
};

// Adds a list and a private folder for the preset file to the common fixture; the temporary
// directory is deleted with the fixture, so tests do not see each other's files.
struct PresetFixture : MeasureFixture {
  PresetFixture() : list(services) {
    state.files.place = {home.path(), QStringLiteral("Co"), QStringLiteral("Pr")};
    state.presets.CustomColumnList = std::vector<CustomColumnType>{
        {"c0c0c0c0-0000-4000-8000-00000000000a", QStringLiteral("Ratio"), true}};
    // The custom column is marked as shown and so gets a table slot. This happens before
    // CreateColumns, which builds the view's columns from the finished layout.
    AppendShownCustomColumns(state.layout, state.presets.CustomColumnList, 96);
    list.CreateColumns();
  }
  QString File() const { return state.files.PathOf(kColumnPresetsFile.extension); }
  // An absent list gives no names, the same as an empty one.
  std::vector<QString> Names() const {
    std::vector<QString> out;
    if (state.presets.ColumnPresetList)
      for (const ColumnPreset& p : *state.presets.ColumnPresetList) out.push_back(p.name);
    return out;
  }
  QTemporaryDir home;
  CMeasureList list;
};

TEST(ColumnPresetDialogs, SavingTrimsCutsAndRefusesATakenName) {
  PresetFixture f;
  RecordingMessageSink sink;
  {
    // The braces around each answer end its life, and so restore the runner, before the next one
    // is installed.
    TypedName<CColumnPresetNameDlg> typed({QStringLiteral("  name  ")});
    ASSERT_TRUE(SaveColumnPresetCommand(f.state, f.list, nullptr));
  }
  EXPECT_EQ(f.Names(), std::vector<QString>{QStringLiteral("name")});
  ASSERT_EQ((*f.state.presets.ColumnPresetList)[0].vec.size(), 27u + 1u) << "every built-in column and the custom one";
  EXPECT_TRUE(QFile::exists(f.File()));
  EXPECT_TRUE(sink.texts.isEmpty());
  {
    TypedName<CColumnPresetNameDlg> typed({QStringLiteral(" name ")});
    // Trimming turns this into the name already saved, so it is refused and the command reports
    // false with the list unchanged.
    EXPECT_FALSE(SaveColumnPresetCommand(f.state, f.list, nullptr));
  }
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_errsamename")});
  EXPECT_EQ(f.Names().size(), 1u);
  {
    TypedName<CColumnPresetNameDlg> typed({QString(300, QLatin1Char('x'))});
    ASSERT_TRUE(SaveColumnPresetCommand(f.state, f.list, nullptr));
  }
  // Of the 300 characters typed, 255 are left.
  EXPECT_EQ(f.Names().back(), QString(255, QLatin1Char('x')));
}

TEST(ColumnPresetDialogs, RenamingInTheManagementDialog) {
  PresetFixture f;
  f.state.presets.ColumnPresetList = std::vector<ColumnPreset>{{QStringLiteral("one"), {}}, {QStringLiteral("two"), {}}};
  RecordingMessageSink sink;
  // Three outcomes are covered: the preset's own name is accepted without a message, another
  // preset's name is refused even with blanks around it, and a free name is taken.
  struct Case {
    const char* typed;
    bool renamed;
    bool refused;
  } cases[] = {{"one", false, false}, {" two ", false, true}, {"three", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The sink outlives the loop, so the messages of the previous case are removed before
    // counting.
    sink.texts.clear();
    // Each case starts from a new copy of the state's list, so an earlier rename cannot leak into
    // it.
    CColpresetManDlg dialog(*f.state.presets.ColumnPresetList);
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.RenameButton()->isEnabled()) << "no row selected";
    dialog.List()->selectRow(0);
    ASSERT_TRUE(dialog.RenameButton()->isEnabled());
    TypedName<CColpresetRenameDlg> typed({QString::fromLatin1(c.typed)});
    dialog.OnRename();
    EXPECT_EQ(typed.opened, std::vector<QString>{QStringLiteral("one")}) << "opened with the preset's name";
    EXPECT_EQ(dialog.presets[0].name, c.renamed ? QStringLiteral("three") : QStringLiteral("one"));
    // The table cell and the dialog's copy must agree whether or not the rename went through.
    EXPECT_EQ(dialog.List()->item(0, 1)->text(), dialog.presets[0].name);
    EXPECT_EQ(sink.texts.size(), c.refused ? 1 : 0);
  }
  EXPECT_EQ(f.Names(), (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")})) << "only a copy changed";
}

TEST(ColumnPresetDialogs, RemovingTheOnlyPresetDeletesTheListAndItsFile) {
  PresetFixture f;
  {
    TypedName<CColumnPresetNameDlg> typed({QStringLiteral("only")});
    ASSERT_TRUE(SaveColumnPresetCommand(f.state, f.list, nullptr));
  }
  // The file must exist first, or its absence at the end would prove nothing.
  ASSERT_TRUE(QFile::exists(f.File()));
  // The management dialog has no edit field for TypedName to fill, so its runner is saved and
  // restored by hand.
  const auto saved = CColpresetManDlg::Runner();
  CColpresetManDlg::Runner() = [](CColpresetManDlg& d) {
    d.OnInitDialog();
    EXPECT_EQ(d.List()->rowCount(), 1);
    EXPECT_EQ(d.List()->item(0, 0)->text(), QStringLiteral("1"));
    d.List()->selectRow(0);
    d.OnRemove();
    EXPECT_EQ(d.List()->rowCount(), 0);
    // Once the only row is gone nothing can be selected, and the button has to follow.
    EXPECT_FALSE(d.RemoveButton()->isEnabled());
    return IDOK;
  };
  // Deleting the file of an emptied list counts as a successful write.
  EXPECT_TRUE(ManageColumnPresetsCommand(f.state, nullptr));
  CColpresetManDlg::Runner() = saved;
  EXPECT_FALSE(f.state.presets.ColumnPresetList.has_value());
  EXPECT_FALSE(QFile::exists(f.File()));
  QMenu* menu = f.list.BuildHeaderMenu(-1);
  // The fourth entry of the header menu opens the presets submenu. With no preset left, its last
  // entry is a disabled placeholder.
  QMenu* presets = menu->actions()[3]->menu();
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(presets->actions().back()->text(), xlate_qstring("ids_none"));
  EXPECT_FALSE(presets->actions().back()->isEnabled());
}

TEST(ColumnPresetDialogs, CancellingTheManagementDialogKeepsTheList) {
  PresetFixture f;
  f.state.presets.ColumnPresetList = std::vector<ColumnPreset>{{QStringLiteral("kept"), {}}};
  const auto saved = CColpresetManDlg::Runner();
  CColpresetManDlg::Runner() = [](CColpresetManDlg& d) {
    d.OnInitDialog();
    d.List()->selectRow(0);
    // This empties only the dialog's copy; IDCANCEL then makes the command return before it
    // touches the state or the file.
    d.OnRemove();
    return IDCANCEL;
  };
  EXPECT_FALSE(ManageColumnPresetsCommand(f.state, nullptr));
  CColpresetManDlg::Runner() = saved;
  EXPECT_EQ(f.Names(), std::vector<QString>{QStringLiteral("kept")});
}

}  // namespace
}  // namespace kestrix
