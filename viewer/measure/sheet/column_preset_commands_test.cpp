// Column presets: saving the table, the rules a preset must keep, applying one to the
// list (with custom columns added or gone since), and the names the dialogs accept.
#include "column_preset_commands.h"

#include <gtest/gtest.h>

#include "measure_list.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

constexpr const char* kFirst = "c0c0c0c0-0000-4000-8000-000000000001";
constexpr const char* kSecond = "c0c0c0c0-0000-4000-8000-000000000002";

// Each column is named after the last character of its guid, so kFirst gives "col 1", the title
// the apply test expects. The last field, false, means the column is not shown.
CustomColumnList Columns(std::initializer_list<const char*> guids) {
  std::vector<CustomColumnType> out;
  for (const char* g : guids) out.push_back({g, QStringLiteral("col ") + QLatin1String(g).right(1), false});
  return out;
}

TEST(ColumnPresets, SavingTheDefaultTable) {
  MeasureListLayout table;
  ResetMeasureListLayout(table, 96);
  const CustomColumnList columns = Columns({kFirst, kSecond});
  AppendShownCustomColumns(table, columns, 96);  // neither is shown: no slot
  // These slots are filled by hand behind the 27 built-in columns: two columns that exist and one
  // guid that the list lacks.
  table.ids[27] = ColumnKey::Custom(kFirst);
  table.ids[28] = ColumnKey::Custom(kSecond);
  table.ids[29] = ColumnKey::Custom("deleted");
  // One width lies below and one above the saved range of 16 to 512, so both ends of the clamp are
  // tried.
  table.widths[2] = 4;
  table.widths[3] = 2000;
  const ColumnPreset p = ColumnPresetFromTable(table, columns, QStringLiteral("mine"));
  // The 27 built-in columns and two known custom ones are saved; the unknown guid and the empty
  // slots after it leave no entry.
  ASSERT_EQ(p.vec.size(), 27u + 2u);
  EXPECT_EQ(p.vec[0].mtype, 0);
  EXPECT_EQ(p.vec[13].visible, 0) << "a hidden position is saved hidden";
  EXPECT_EQ(p.vec[12].visible, 1);
  EXPECT_EQ(p.vec[2].width, 16);
  EXPECT_EQ(p.vec[3].width, 512);
  // Both custom entries carry the same 128; only the guid says which column is meant.
  EXPECT_EQ(p.vec[27].mtype, 128);
  EXPECT_EQ(p.vec[28].guid, kSecond);
}

TEST(ColumnPresets, TheRulesOfAPreset) {
  const CustomColumnList columns = Columns({kFirst});
  const auto preset = [](std::vector<ColumnPresetEntry> entries) { return ColumnPreset{QStringLiteral("p"), entries}; };
  struct Case {
    const char* what;
    ColumnPreset preset;
    bool valid;
  };
  // An entry reads as column id, width, visible flag and guid. The two custom entries with ids 128
  // and 130 still count as duplicates, because custom columns are compared by guid. In the last
  // two cases the name column moves up to second place once the entry before it is dropped.
  const std::vector<Case> cases = {
      {"number and name", preset({{0, 50, 1, {}}, {1, 60, 1, {}}}), true},
      {"entry 1 not the name", preset({{0, 50, 1, {}}, {4, 60, 1, {}}, {1, 60, 1, {}}}), false},
      {"the area twice", preset({{0, 50, 1, {}}, {1, 60, 1, {}}, {4, 1, 1, {}}, {4, 1, 1, {}}}), false},
      {"a custom column twice", preset({{0, 5, 1, {}}, {1, 6, 1, {}}, {128, 1, 1, kFirst}, {130, 1, 1, kFirst}}), false},
      {"one entry", preset({{0, 50, 1, {}}}), false},
      {"an unknown id before the name is dropped", preset({{0, 50, 1, {}}, {27, 1, 1, {}}, {1, 6, 1, {}}}), true},
      {"a deleted custom column is dropped", preset({{0, 5, 1, {}}, {128, 1, 1, "gone"}, {1, 6, 1, {}}}), true},
  };
  // Each case is taken by value because validation edits the preset it is given.
  for (Case c : cases) EXPECT_EQ(ValidateColumnPreset(c.preset, columns, 96), c.valid) << c.what;

  // A preset saved before the custom column existed gets it appended, hidden.
  ColumnPreset old = preset({{0, 50, 1, {}}, {1, 60, 1, {}}, {4, 70, 1, {}}});
  ASSERT_TRUE(ValidateColumnPreset(old, columns, 96));
  ASSERT_EQ(old.vec.size(), 4u);
  // The new column goes behind the saved ones, so their order is kept; at 96 dpi its width is 96 *
  // 96 / 96 = 96.
  EXPECT_EQ(old.vec[3], (ColumnPresetEntry{128, 96, 0, kFirst}));
}

TEST(ColumnPresets, ApplyingToTheList) {
  MeasureFixture f;
  f.state.presets.CustomColumnList = Columns({kFirst});
  CMeasureList list(f.services);
  f.services.active = f.container.get();
  // The first preset mixes a custom column with a hidden built-in one at the end; the second has
  // the row number and the name swapped, which breaks the order rule.
  f.state.presets.ColumnPresetList = std::vector<ColumnPreset>{
      {QStringLiteral("good"), {{0, 40, 1, {}}, {1, 80, 1, {}}, {128, 70, 1, kFirst}, {5, 30, 0, {}}}},
      {QStringLiteral("bad"), {{1, 40, 1, {}}, {0, 80, 1, {}}}},
  };
  RecordingMessageSink sink;
  EXPECT_FALSE(list.ApplyPresetAt(1));
  // The preset that fails validation is reported to the user once.
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_inputv")});
  EXPECT_FALSE(list.ApplyPresetAt(2)) << "no such preset";
  list.applyPreset(0);
  // Table positions follow the order of the entries, so the custom column written third lands in
  // slot 2.
  EXPECT_EQ(f.state.layout.ids[2], ColumnKey::Custom(kFirst));
  EXPECT_EQ(f.state.layout.titles[2], QStringLiteral("col 1"));
  EXPECT_EQ(f.state.layout.titles[1], xlate_qstring("ids_name"));
  EXPECT_EQ(f.state.layout.visible[3], 0u);
  EXPECT_TRUE(f.state.layout.ids[4].IsZero()) << "the rest of the table is cleared";
  // Four entries were applied, but the hidden one takes a table slot without becoming a column of
  // the view: 4 - 1 = 3.
  EXPECT_EQ(list.Model().columnCount(), 3);
  EXPECT_EQ(list.columnWidth(1), 80);
  EXPECT_EQ((*f.state.presets.ColumnPresetList)[0].vec.size(), 4u) << "the stored preset is not changed";
}

TEST(ColumnPresets, Names) {
  EXPECT_EQ(CleanPresetName(QStringLiteral("  name \t"), 256), QStringLiteral("name"));
  // The limit is one more than the characters kept: 256 leaves 255 and 260 leaves 259.
  EXPECT_EQ(CleanPresetName(QString(300, QLatin1Char('n')), 256).size(), 255);
  EXPECT_EQ(CleanPresetName(QString(300, QLatin1Char('n')), 260).size(), 259);
  const ColumnPresetList list = std::vector<ColumnPreset>{{QStringLiteral("name"), {}}};
  EXPECT_TRUE(PresetNameTaken(list, CleanPresetName(QStringLiteral(" name "), 256)));
  // Names are compared with case, so "Name" is still free; an absent list has no name taken.
  EXPECT_FALSE(PresetNameTaken(list, QStringLiteral("Name")));
  EXPECT_FALSE(PresetNameTaken(ColumnPresetList{}, QStringLiteral("name")));
}

}  // namespace
}  // namespace kestrix
