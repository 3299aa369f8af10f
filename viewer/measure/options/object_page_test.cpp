/*
 * Drives the object page and its row helpers through real grid rows and compares the stored
 * defaults, label records, prefixes and preset files afterwards. Most tests set row values as a
 * user would, call OnApply or OnDefaults, and then look at the measurement state. A temporary
 * directory takes the preset files, while recording objects collect pane calls, events and message
 * texts. Two tests at the end need no page: one checks the group table against the label flags,
 * the other the page caption.
 */
#include "object_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "color_bar_ex.h"
#include "color_popup_menu_ex.h"
#include "def_option_sheet.h"
#include "label_items.h"
#include "measure_list_page.h"
#include "object_page_rows.h"
#include "options_test_support.h"
#include "property_grid_font_property.h"
#include "property_grid_types.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using options_test::RecordingPanes;

// Positions in the grid, which match the indexes of ObjectPageGroups().
constexpr int kRectGroup = 12;
constexpr int kScaleBarGroup = 22;
// An object type as calculations carry it, not a grid position: the rectangle group is 12, its
// calculations use 6.
constexpr int kRectType = 6;

// Gives each test its own state and directory. The state is declared last and so destroyed first,
// while the recorders it reports to still exist.
class ObjectPageTest : public ::testing::Test {
 protected:
  ObjectPageTest() {
    m_.state.files.place = {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    m_.state.containers = &m_.services;
    // The list has to exist before the groups are bound; GroupRecord later dereferences the
    // records without a null check.
    m_.state.presets.TypeLabelDefaultsList.emplace();
    BindTypeLabelGroups(m_.state.presets);
    options_test::RecordInto(m_.state, panes_, events_);
  }
  QString FileOf(const PresetKind& kind) const { return m_.state.files.PathOf(kind.extension); }
  // Returns the first row with that caption, or null when the group has none; several loops below
  // use the null to skip groups.
  static PropertyGridProperty* RowNamed(PropertyGridProperty* group, const QString& caption) {
    for (int i = 0; i < group->GetSubItemsCount(); ++i)
      if (group->GetSubItem(i)->GetName() == caption) return group->GetSubItem(i);
    return nullptr;
  }
  // Takes the last row of the group, so it is meant only for groups that have a name-prefix row.
  static PropertyGridProperty* Prefix(CPropPage& page, int group) {
    PropertyGridProperty* g = page.Grid()->GetProperty(group);
    return g->GetSubItem(g->GetSubItemsCount() - 1);
  }
  static CMFCPropertyGridPropertyLabel* LabelRow(CPropPage& page, int group) {
    return dynamic_cast<CMFCPropertyGridPropertyLabel*>(page.Grid()->GetProperty(group)->GetSubItem(0));
  }
  // Goes through each item's option index, so the texts come back in item order.
  static QStringList ItemTexts(const CMFCPropertyGridPropertyLabel& row) {
    QStringList texts;
    for (const auto& item : row.Items()) texts << row.GetOption(item.optionIndex);
    return texts;
  }
  TypeLabelDefaults& GroupRecord(const char* name) { return *FindTypeLabelGroup(m_.state.presets, name); }
  // Creates the list on first use. Pages built earlier do not show the new calculation until their
  // grid is built again.
  void AddCalculation(const std::string& guid, int32_t object_type, int32_t column, const std::string& custom_column = {},
                      const std::string& user_type = {}) {
    auto& list = m_.state.presets.CustomCalculationList;
    if (!list) list.emplace();
    CustomCalculation c;
    c.guid = guid;
    c.objectType = object_type;
    c.column = column;
    c.customColumn = custom_column;
    c.userType = user_type;
    list->push_back(c);
  }

  QTemporaryDir dir_;
  RecordingPanes panes_;
  std::vector<int> events_;
  RecordingMessageSink sink_;
  measure_test::MeasureFixture m_;
};

TEST_F(ObjectPageTest, EveryTypeHasItsGroupInTableOrderAllCollapsedAndUserTypesFollow) {
  m_.state.presets.UserMeasureTypeList.emplace();
  m_.state.presets.UserMeasureTypeList->push_back({"u1", QStringLiteral("Cell"), {6}, {}, false});
  CPropPage page(m_.state);
  // One row group per type key plus one for the single user type, which therefore lands at index
  // 30.
  ASSERT_EQ(page.Grid()->GetPropertyCount(), int(kTypeKeyCount) + 1);
  EXPECT_EQ(page.Grid()->GetProperty(0)->GetName(), xlate_qstring("ids_point"));
  // This caption is a format filled with two translated texts, the second in brackets.
  EXPECT_EQ(page.Grid()->GetProperty(3)->GetName(),
            xlate_qstring("ids_line") + QStringLiteral(" (") + xlate_qstring("ids_multicon") + QStringLiteral(")"));
  EXPECT_EQ(page.Grid()->GetProperty(30)->GetName(), QStringLiteral("Cell"));
  for (int i = 0; i < page.Grid()->GetPropertyCount(); ++i) EXPECT_FALSE(page.Grid()->GetProperty(i)->IsExpanded()) << i;
  // The scale bar's percentages and the line's numbered arrows fill their formats.
  PropertyGridProperty* bar = page.Grid()->GetProperty(kScaleBarGroup);
  EXPECT_NE(RowNamed(bar, xlate_qstring("ids_linewidth") + QStringLiteral("(%)")), nullptr);
  EXPECT_NE(RowNamed(page.Grid()->GetProperty(1), xlate_qstring("ids_arrow") + QStringLiteral("2")), nullptr);
  // The user type's switch shows the stored value.
  EXPECT_FALSE(page.Grid()->GetProperty(30)->GetSubItem(1)->GetValue().toBool());
}

TEST_F(ObjectPageTest, TheNameColumnTakesHalfOfTheGridAtAnySize) {
  CPropPage page(m_.state);
  for (const int width : {500, 800}) {
    page.resize(width, 400);
    page.show();
    // Lets the pending show and resize events run, so that the column width is measured after
    // layout.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.Grid()->columnWidth(0), page.Grid()->viewport()->width() / 2) << width;
    // Equality alone would also hold for a grid collapsed to nothing; at width 500 the column must
    // be wider than 125.
    EXPECT_GT(page.Grid()->columnWidth(0), width / 4) << width;
  }
}

TEST_F(ObjectPageTest, TypedNumbersAreHeldToTheirRangeAndTheRowShowsWhatWasStored) {
  CPropPage page(m_.state);
  PropertyGridProperty* size = RowNamed(page.Grid()->GetProperty(0), xlate_qstring("ids_lsize"));
  ASSERT_TRUE(size);
  // The point size runs from 2 to 16: 1 is raised to 2, 40 is lowered to 16 and 9 passes
  // unchanged.
  for (const auto& [typed, stored] : std::vector<std::pair<int, uint32_t>>{{1, 2}, {40, 16}, {9, 9}}) {
    size->SetValue(QVariant(typed));
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(m_.state.defaults[TypeKey::POINT].len, stored) << typed;
    // Apply writes the held value back into the row, so the grid never keeps showing a number that
    // was not stored.
    EXPECT_EQ(size->GetValue().toInt(), int(stored)) << typed;
  }
  // Every width row, the second lines' included, and the unsigned font percentage.
  std::vector<PropertyGridProperty*> widths;
  // Rows are collected by caption, so a group with a second line adds two entries. Typing 12
  // everywhere must give 8, the upper end of the width range.
  for (int g = 0; g < int(kTypeKeyCount); ++g)
    for (const char* key : {"ids_linewidth", "ids_mlinewidth"})
      if (PropertyGridProperty* row = RowNamed(page.Grid()->GetProperty(g), xlate_qstring(key))) {
        row->SetValue(QVariant(12));
        widths.push_back(row);
      }
  PropertyGridProperty* bar = page.Grid()->GetProperty(kScaleBarGroup);
  PropertyGridProperty* font_percent = RowNamed(bar, xlate_qstring("ids_fontsize") + QStringLiteral("(%)"));
  PropertyGridProperty* width_percent = RowNamed(bar, xlate_qstring("ids_linewidth") + QStringLiteral("(%)"));
  // This range is unsigned, so -5 counts as too large and ends at 400, not at the low end. The
  // width percentage of 10 is merely too small and is raised to 25.
  font_percent->SetValue(QVariant(-5));
  width_percent->SetValue(QVariant(10));
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(widths.size(), 33u);  // 28 pen widths (not the point's or the scale bar's) and 5 second lines
  for (PropertyGridProperty* row : widths) EXPECT_EQ(row->GetValue().toInt(), 8) << row->GetParent()->GetName().toStdString();
  for (const ObjectGroupSpec& g : ObjectPageGroups()) {
    // The point has no pen width row and the scale bar's width is a percentage, so neither was set
    // to 12 above.
    if (g.key == TypeKey::POINT || g.key == TypeKey::SCALEBAR) continue;
    EXPECT_EQ(m_.state.defaults[g.key].penWidth, 8u) << TypeKeyName(g.key);
  }
  for (const TypeKey k : {TypeKey::PARALLEL, TypeKey::PARALLEL4, TypeKey::PARALLELANY, TypeKey::VERTICAL,
                          TypeKey::VERTICALANY})
    EXPECT_EQ(m_.state.defaults[k].auxPenWidth, 8u) << TypeKeyName(k);
  EXPECT_EQ(m_.state.defaults[TypeKey::SCALEBAR].fontsizePercent, 400u);
  EXPECT_EQ(m_.state.defaults[TypeKey::SCALEBAR].widthPercent, 25u);
}

TEST_F(ObjectPageTest, TheAutomaticButtonOfAColourRowStoresTheRowsAutomaticColour) {
  CPropPage page(m_.state);
  page.resize(600, 500);
  page.show();
  // Names a colour row by group and caption, with the colour its automatic button should give and
  // the field that should receive it.
  struct Case {
    int group;
    const char* caption;
    uint32_t automatic;
    uint32_t TypeDefaults::*field;
  };
  for (const Case& c : {Case{5, "ids_mlinecolor", 0xC000FF, &TypeDefaults::auxPenColor},
                        Case{kRectGroup, "ids_fillcolor", 0xC0C0C0, &TypeDefaults::brushColor},
                        Case{kScaleBarGroup, "ids_lbkclr", 0xFFFFFF, &TypeDefaults::bkcolor}}) {
    PropertyGridProperty* group = page.Grid()->GetProperty(c.group);
    group->Expand(true);
    auto* row = dynamic_cast<CMFCPropertyGridColorProperty2*>(RowNamed(group, xlate_qstring(c.caption)));
    ASSERT_TRUE(row) << c.caption;
    // Starts from a colour that differs from every expected one, so the check passes only if the
    // click really changed the row.
    row->SetColor(0x123456);
    row->OnClickButton({});
    ASSERT_TRUE(row->Popup()) << c.caption;
    CMFCColorBarEx* bar = row->Popup()->GetMenuBar();
    // Clicks the automatic area inside the opened popup, so the whole path from mouse to stored
    // colour is covered.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->AutomaticRect().center());
    ASSERT_TRUE(page.OnApply());
    // The grid position is turned into a type key through the group table before the field is
    // read.
    EXPECT_EQ(m_.state.defaults.types[size_t(ObjectPageGroups()[size_t(c.group)].key)].*c.field, c.automatic)
        << c.caption;
  }
}

TEST_F(ObjectPageTest, ChoiceRowsStoreTheIndexOfTheChosenOption) {
  CPropPage page(m_.state);
  PropertyGridProperty* bar = page.Grid()->GetProperty(kScaleBarGroup);
  PropertyGridProperty* rotate = RowNamed(bar, xlate_qstring("ids_rotate"));
  PropertyGridProperty* style = RowNamed(bar, xlate_qstring("ids_hsty"));
  ASSERT_TRUE(rotate && style);
  EXPECT_EQ(rotate->GetOption(3), QStringLiteral("270") + xlate_qstring("ids_anglesym1"));
  // The choice is set by its text, as picking from the list would do; Apply has to turn it back
  // into index 3.
  rotate->SetValue(QVariant(rotate->GetOption(3)));
  style->SetValue(QVariant(xlate_qstring("ids_half")));
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(m_.state.defaults[TypeKey::SCALEBAR].rotate, 3u);
  EXPECT_EQ(m_.state.defaults[TypeKey::SCALEBAR].hstyle, 2u);
}

TEST_F(ObjectPageTest, AStoredChoiceWithoutItsOptionIsShownAsANumberAndHeldOnApply) {
  // Neither 7 nor 9 has an option. The weight choices end at 2 and the rotations at 3, so Apply
  // stores those upper ends.
  m_.state.defaults[TypeKey::SCALEBAR].fnWeight = 7;
  m_.state.defaults[TypeKey::SCALEBAR].rotate = 9;
  CPropPage page(m_.state);
  PropertyGridProperty* bar = page.Grid()->GetProperty(kScaleBarGroup);
  // Building the page must not alter the stored value: the row shows the plain number until Apply
  // holds it to the range.
  EXPECT_EQ(RowNamed(bar, xlate_qstring("ids_fontweight"))->GetValue().toString(), QStringLiteral("7"));
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(m_.state.defaults[TypeKey::SCALEBAR].fnWeight, 2u);
  EXPECT_EQ(m_.state.defaults[TypeKey::SCALEBAR].rotate, 3u);
}

TEST_F(ObjectPageTest, UnchangedPrefixesStoreThePresetFilesAndRedrawNothing) {
  AddCalculation("calc-rect", kRectType, 3);
  GroupRecord("rect").label = {{"calc-rect", true}};
  m_.state.presets.UserMeasureTypeList.emplace();
  m_.state.presets.UserMeasureTypeList->push_back({"u1", QStringLiteral("Cell"), {6}, {{"name", true}}, true});
  CPropPage page(m_.state);
  // Cleared after the page is built, so that a set flag could only come from OnApply.
  m_.container->modified = false;
  ASSERT_TRUE(page.OnApply());
  EXPECT_TRUE(QFile::exists(FileOf(kLabelDefaultsFile)));
  EXPECT_TRUE(QFile::exists(FileOf(kUserTypesFile)));
  // Each prefix row still holds its stored text, so ApplyNamePrefixRow answers -1 for it and no
  // view needs redrawing. The preset files are written all the same.
  EXPECT_TRUE(panes_.calls.empty());
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(m_.container->modified);
}

TEST_F(ObjectPageTest, AChangedPrefixRedrawsEveryViewAndTheLaterGroupsAreStillStored) {
  panes_.property_pane_visible = true;
  CPropPage page(m_.state);
  // Group 1 edits prefix slot 3, while the width below belongs to group 29, the last type group.
  // Both must be stored, which shows that a changed prefix does not end the loop early.
  Prefix(page, 1)->SetValue(QVariant(QStringLiteral("Ln")));
  RowNamed(page.Grid()->GetProperty(29), xlate_qstring("ids_linewidth"))->SetValue(QVariant(5));
  m_.container->modified = false;
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(m_.state.prefixes->GetNamePrefix(3), QStringLiteral("Ln"));
  EXPECT_EQ(m_.state.defaults[TypeKey::POLYHOLLOWNESS].penWidth, 5u);
  // One redraw and one attributes call are expected for the whole Apply, in this order.
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"redraw", "attributes"}));
  EXPECT_EQ(events_, std::vector<int>{kNamePrefixChangedEvent});
  EXPECT_TRUE(m_.container->modified);
}

TEST_F(ObjectPageTest, ARefusedPrefixStopsApplyAtItsGroupAndWritesNoPresetFile) {
  AddCalculation("calc-rect", kRectType, 3);
  GroupRecord("rect").label = {{"calc-rect", true}};
  CPropPage page(m_.state);
  for (int g = 0; g < int(kTypeKeyCount); ++g)
    if (PropertyGridProperty* w = RowNamed(page.Grid()->GetProperty(g), xlate_qstring("ids_linewidth")))
      w->SetValue(QVariant(6));
  // Nine letters, one more than a prefix may have.
  Prefix(page, kRectGroup)->SetValue(QVariant(QStringLiteral("Rectangle")));
  EXPECT_FALSE(page.OnApply());
  EXPECT_EQ(sink_.texts, QStringList{xlate_qstring("ids_nametolong")});
  const auto groups = ObjectPageGroups();
  // Starts at 1 because the point has no pen width row.
  for (int g = 1; g < int(kTypeKeyCount); ++g) {
    const TypeKey key = groups[size_t(g)].key;
    if (key == TypeKey::SCALEBAR) continue;  // its width is a percentage
    // A group's value rows are stored before its prefix is checked, so group 12 itself already has
    // the new width of 6. Groups 13 and up keep the 0 they started with.
    EXPECT_EQ(m_.state.defaults[key].penWidth, g <= kRectGroup ? 6u : 0u) << g;
  }
  // The refused text never reaches the prefix table.
  EXPECT_EQ(m_.state.prefixes->GetNamePrefix(4), QStringLiteral("R"));
  EXPECT_FALSE(QFile::exists(FileOf(kLabelDefaultsFile)));
}

// The cases run in order on one slot, each starting from what the last one left. "Ln" gives -1
// only because the padded "  Ln  " was stored as "Ln" just before, and the two refusals must both
// leave "ABCDEFGH" in place.
TEST_F(ObjectPageTest, PrefixesAreTrimmedAndRefusedWhenEmptyOrLongerThanEight) {
  struct Case {
    const char* typed;
    int result;
    const char* stored;
    const char* message;
  };
  const Case cases[] = {
      {"  Ln  ", 1, "Ln", nullptr},      {"Ln", -1, "Ln", nullptr},
      {"ABCDEFGH", 1, "ABCDEFGH", nullptr}, {"ABCDEFGHI", 0, "ABCDEFGH", "ids_nametolong"},
      {"   ", 0, "ABCDEFGH", "ids_errnullname"},
  };
  PropertyGridProperty group(QStringLiteral("line"));
  AddNamePrefixRow(*m_.state.prefixes, group, 3);
  EXPECT_EQ(group.GetSubItem(0)->GetValue().toString(), QStringLiteral("L"));
  for (const Case& c : cases) {
    // Emptied for each case, so that a message from an earlier refusal is not counted again.
    sink_.texts.clear();
    group.GetSubItem(0)->SetValue(QVariant(QString::fromLatin1(c.typed)));
    EXPECT_EQ(ApplyNamePrefixRow(*m_.state.prefixes, group, 0, 3, nullptr), c.result) << c.typed;
    EXPECT_EQ(m_.state.prefixes->GetNamePrefix(3), QString::fromLatin1(c.stored)) << c.typed;
    EXPECT_EQ(sink_.texts, c.message ? QStringList{xlate_qstring(c.message)} : QStringList{}) << c.typed;
  }
}

TEST_F(ObjectPageTest, DefaultsFillTheRowsAndStoreNothingUntilApply) {
  // These values are chosen to differ from the page's defaults, so an untouched field would show
  // up in the checks after Apply.
  m_.state.defaults[TypeKey::POINT].len = 12;
  m_.state.defaults[TypeKey::PARALLEL].blogpenx = 0;
  m_.state.defaults[TypeKey::LINE].penColor = 0x112233;
  m_.state.defaults[TypeKey::SCALEBAR].hstyle = 0;
  m_.state.defaults[TypeKey::ELLIPSE].labelMix = 0;
  m_.state.prefixes->SetNamePrefix(4, QStringLiteral("Box"));
  // A full copy taken before any page exists; comparing against it catches a write to any field,
  // not only to those set above.
  const MeasureTypeDefaults before = m_.state.defaults;
  {
    CPropPage page(m_.state);
    page.OnDefaults();
    EXPECT_EQ(m_.state.defaults, before);  // Cancel: the rows go with the page
    EXPECT_EQ(m_.state.prefixes->GetNamePrefix(4), QStringLiteral("Box"));
  }
  // A second page starts from the stored values again; its defaults are applied this time.
  CPropPage page(m_.state);
  page.OnDefaults();
  ASSERT_TRUE(page.OnApply());
  const MeasureTypeDefaults& d = m_.state.defaults;
  EXPECT_EQ(d[TypeKey::POINT].len, 8u);
  // Label flags are compared as whole words, so an extra checked item fails as surely as a missing
  // one.
  EXPECT_EQ(d[TypeKey::POINT].labelMix, uint64_t(1) << 1);
  EXPECT_EQ(d[TypeKey::PARALLEL].blogpenx, 1u);
  EXPECT_EQ(d[TypeKey::PARALLEL].auxPenStyle, 2u);
  EXPECT_EQ(d[TypeKey::PARALLEL].auxPenColor, 0xC000FFu);
  EXPECT_EQ(d[TypeKey::LINE].penColor, 0x0000FFu);
  EXPECT_EQ(d[TypeKey::ELLIPSE].labelMix, uint64_t(1) << 9);
  EXPECT_EQ(d[TypeKey::PARALLELANY].labelMix, (uint64_t(1) << 20) | (uint64_t(1) << 21));
  EXPECT_EQ(d[TypeKey::SCALEBAR].hstyle, 1u);
  EXPECT_EQ(d[TypeKey::SCALEBAR].bkmode, 1u);
  EXPECT_EQ(d[TypeKey::CIRCLE].bDiameter, 1u);
  EXPECT_EQ(d[TypeKey::TEXT].format, 1u);
  EXPECT_EQ(d[TypeKey::TEXT].logfont.lfWeight, 400);
  // Defaults also put the prefix text back: "Box" was stored above and "R" returns with Apply.
  EXPECT_EQ(m_.state.prefixes->GetNamePrefix(4), QStringLiteral("R"));
}

TEST_F(ObjectPageTest, TheColumnsChangedEventRebuildsFromTheStoredValuesAllCollapsed) {
  CDefOptionSheet sheet(m_.state, kObjectOptions);
  CPropPage& page = *sheet.Objects();
  PropertyGridProperty* size = RowNamed(page.Grid()->GetProperty(0), xlate_qstring("ids_lsize"));
  // Typed but not applied, so the rebuild has to throw the 3 away.
  size->SetValue(QVariant(3));
  page.Grid()->GetProperty(0)->Expand(true);
  AddCalculation("calc-rect", kRectType, 3);
  QEvent changed(SheetColumnsChangedEvent());
  // Sent directly to the page, so the rebuild is finished when the call returns.
  QCoreApplication::sendEvent(&page, &changed);
  // The row is looked up anew because the rebuild replaces the groups, and the earlier pointer
  // belongs to the old one.
  EXPECT_EQ(RowNamed(page.Grid()->GetProperty(0), xlate_qstring("ids_lsize"))->GetValue().toInt(),
            int(m_.state.defaults[TypeKey::POINT].len));
  for (int i = 0; i < page.Grid()->GetPropertyCount(); ++i) EXPECT_FALSE(page.Grid()->GetProperty(i)->IsExpanded());
  EXPECT_TRUE(LabelRow(page, kRectGroup)->HasItem("calc-rect"));
}

TEST_F(ObjectPageTest, ALabelRowListsTheKindsItemsAndReadsBackTheirFlags) {
  PropertyGridProperty group(QStringLiteral("rect"));
  // 0x200 is bit 9, and flag 9 is the second item of kind 3, so only the second check starts set.
  AddTypeLabelRow(m_.state.presets, group, 3, "rect", 0x200);
  auto* row = dynamic_cast<CMFCPropertyGridPropertyLabel*>(group.GetSubItem(0));
  ASSERT_TRUE(row);
  QStringList expected;
  for (const int flag : {11, 9, 3, 10, 19}) expected << LabelFlagCaption(flag);
  EXPECT_EQ(ItemTexts(*row), expected);
  std::vector<bool> checks;
  for (const auto& item : row->Items()) checks.push_back(item.checked);
  EXPECT_EQ(checks, (std::vector<bool>{false, true, false, false, false}));
  row->SetItemCheckAt(0, true);
  // Checking the first item adds flag 11: 0x200 | 0x800 = 0xA00.
  EXPECT_EQ(ReadTypeLabelRow(m_.state.presets, group, 3, "rect"), 0xA00u);
  // The reset must clear the two checks made so far as well as set flag 19.
  ResetTypeLabelRow(group, 3, uint64_t(1) << 19);
  EXPECT_EQ(ReadTypeLabelRow(m_.state.presets, group, 3, "rect"), uint64_t(1) << 19);
  // A group whose first row is not a label row reads as nothing.
  PropertyGridProperty other(QStringLiteral("text"));
  other.AddSubItem(new PropertyGridProperty(QStringLiteral("x"), QVariant(1)));
  EXPECT_EQ(ReadTypeLabelRow(m_.state.presets, other, 3, "rect"), 0u);
}

TEST_F(ObjectPageTest, CalculationItemsFollowTheGroupAndItsRecord) {
  // The built-in area column's title is the area item's text.
  int area_column = -1;
  for (const int32_t c : CalculationColumns())
    if (xlate_qstring(BuiltInColumnTitleKey(c)) == LabelFlagCaption(9)) area_column = c;
  ASSERT_GE(area_column, 0);
  m_.state.presets.CustomColumnList.emplace();
  m_.state.presets.CustomColumnList->push_back({"col-a", QStringLiteral("Roundness"), false});
  AddCalculation("calc-area", kRectType, area_column);
  AddCalculation("calc-round", kRectType, 0, "col-a");
  AddCalculation("calc-round2", 33, 0, "col-a");  // the same column for the group's other type
  AddCalculation("calc-line", 1, 3);               // another group's
  AddCalculation("calc-row", 0, 0, "col-a");        // a custom row's
  // Covers three entries that must vanish on Apply: one whose text a built-in item holds, one with
  // no calculation behind it, and one whose column an earlier calculation already lists.
  GroupRecord("rect").label = {{"calc-area", true}, {"calc-gone", true}, {"calc-round2", true}};
  CPropPage page(m_.state);
  CMFCPropertyGridPropertyLabel* row = LabelRow(page, kRectGroup);
  EXPECT_FALSE(row->HasItem("calc-area"));
  EXPECT_FALSE(row->HasItem("calc-round2"));
  EXPECT_FALSE(row->HasItem("calc-line"));
  ASSERT_TRUE(row->HasItem("calc-round"));
  // Checks go by guid, not by text: the stored check of "calc-round2" does not carry over to
  // "calc-round", although both fill the same column.
  EXPECT_EQ(row->GetItemCheck("calc-round"), 0);
  EXPECT_EQ(ItemTexts(*row).back(), QStringLiteral("Roundness"));
  row->SetItemCheck("calc-round", true);
  ASSERT_TRUE(page.OnApply());
  // The record is rebuilt from the row's own calculation items, so just the one listed calculation
  // is left.
  EXPECT_EQ(GroupRecord("rect").label, (std::vector<LabelItem>{{"calc-round", true}}));
}

TEST_F(ObjectPageTest, AUserTypesLabelRowHasItsNameItemFirst) {
  AddCalculation("calc-u", kUserTypeObject, 3, {}, "u1");
  // Belongs to another user type, so it must not appear in the row of "u1".
  AddCalculation("calc-other", kUserTypeObject, 3, {}, "u2");
  m_.state.presets.UserMeasureTypeList.emplace();
  m_.state.presets.UserMeasureTypeList->push_back({"u1", QStringLiteral("Cell"), {6}, {{"calc-u", false}}, true});
  CPropPage page(m_.state);
  CMFCPropertyGridPropertyLabel* row = LabelRow(page, int(kTypeKeyCount));
  ASSERT_TRUE(row);
  EXPECT_EQ(ItemTexts(*row), (QStringList{LabelFlagCaption(11), xlate_qstring(BuiltInColumnTitleKey(3))}));
  // The stored list has no name entry, which shows as unchecked.
  EXPECT_EQ(row->GetItemCheck("name"), 0);
  EXPECT_EQ(row->GetItemCheck("calc-u"), 0);
  page.Grid()->GetProperty(int(kTypeKeyCount))->GetSubItem(1)->SetValue(QVariant(false));
  ASSERT_TRUE(page.OnApply());
  // Refers to the stored type itself, so the checks after the second Apply see the new values.
  const UserMeasureType& type = m_.state.presets.UserMeasureTypeList->front();
  // Apply adds the name entry that was not stored before, ahead of the calculation.
  EXPECT_EQ(type.label, (std::vector<LabelItem>{{"name", false}, {"calc-u", false}}));
  EXPECT_FALSE(type.showsublabel);
  page.OnDefaults();
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(type.label, (std::vector<LabelItem>{{"name", true}, {"calc-u", true}}));
  EXPECT_TRUE(type.showsublabel);
}

TEST_F(ObjectPageTest, TheLabelPositionRowReadsItsTwoOptionsAndNothingElse) {
  for (const auto& [stored, read] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 1}, {5, 0}}) {
    PropertyGridProperty group(QStringLiteral("line"));
    // The label row goes in first because the position reader looks only at the group's second
    // row.
    AddTypeLabelRow(m_.state.presets, group, 2, "line", 0);
    AddLabelPositionRow(group, stored);
    EXPECT_EQ(ReadLabelPositionRow(group), read) << stored;
  }
}

TEST(ObjectPageGroups, EachGroupsLabelKindListsExactlyTheFlagsItsTypeAllows) {
  for (const ObjectGroupSpec& g : ObjectPageGroups()) {
    if (g.label_kind < 0) {
      // A group without a label row must belong to a type that allows no label flags.
      EXPECT_EQ(AllowedLabelFlags(g.key), 0u) << TypeKeyName(g.key);
      continue;
    }
    uint64_t listed = 0;
    for (const uint8_t flag : GetLabelItemsForKind(g.label_kind)) {
      // Two items with the same flag would share one bit, and reading the row could no longer tell
      // which of them was checked.
      EXPECT_EQ(listed & (uint64_t(1) << flag), 0u) << "repeated flag " << int(flag);
      listed |= uint64_t(1) << flag;
    }
    EXPECT_EQ(listed, AllowedLabelFlags(g.key)) << TypeKeyName(g.key);
    // A default flag outside the kind's list has no item to check, so Defaults would silently lose
    // it.
    EXPECT_EQ(g.default_flags & ~listed, 0u) << TypeKeyName(g.key);
  }
}

TEST(ObjectPageCaption, ALongObjectTextGivesTheShortOne) {
  EXPECT_EQ(ObjectPageCaption(), xlate_qstring("ids_cobject"));
  QTemporaryDir dir;
  QFile language(dir.filePath(QStringLiteral("en.json")));
  ASSERT_TRUE(language.open(QIODevice::WriteOnly));
  // "Measurement objects" is longer than both "Length" and "Angle", so the short text has to be
  // chosen.
  language.write(R"({"code": "en", "name": "English", "native": "English",
      "strings": {"ids_cobject": "Measurement objects", "ids_object": "Objects", "ids_lengthunit": "Length",
                  "ids_angleunit": "Angle"},
      "dialogs": {}, "menus": {}})");
  // Closing writes out buffered text before the language file is read.
  language.close();
  ASSERT_TRUE(xlate_init(dir.path().toLocal8Bit().constData(), "en"));
  const QString caption = ObjectPageCaption();
  // The language is shared by the whole process, so it is put back before the result is checked;
  // later tests compare against its texts.
  xlate_init(KX_XLATE_TEST_DIR, "en");
  EXPECT_EQ(caption, QStringLiteral("Objects"));
}

}  // namespace
}  // namespace kestrix
