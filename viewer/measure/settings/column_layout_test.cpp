/*
 * Checks loading, refusing, clamping and saving of column layouts against an in-memory profile
 * store. The fixture starts each test from the factory layout at 96 dpi, so pixel widths equal the
 * unscaled constants. Tests put raw values into the "layerdll" section, load them and compare
 * slots; the last one makes the full trip from save to load and title lookup.
 */
#include "column_layout.h"

#include <gtest/gtest.h>

#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Builds the low-byte-first form separately from the code under test, so a change in its byte
// order shows up.
std::vector<uint8_t> Stored(std::vector<uint32_t> entries) {
  std::vector<uint8_t> out;
  for (const uint32_t v : entries) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  return out;
}

// The default gives a full 128-entry value; a list passed to Put without this keeps its shorter
// size.
std::vector<uint32_t> Padded(std::vector<uint32_t> entries, size_t n = 128) {
  entries.resize(n, 0);
  return entries;
}

class ColumnLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMeasureListLayout(layout_, 96); }
  bool Load(const CustomColumnList& columns = std::nullopt) { return LoadMeasureListLayout(store_, layout_, columns, 96); }
  void Put(const char* name, const std::vector<uint32_t>& entries) {
    store_.WriteProfileBinary("layerdll", name, Stored(entries));
  }
  MemoryProfileStore store_;
  MeasureListLayout layout_;
};

TEST_F(ColumnLayoutTest, AnEmptySectionGivesTheFactoryLayout) {
  // Kept because Load overwrites layout_, and the loaded visible flags differ from the factory
  // ones in slots 7 and 8.
  MeasureListLayout factory = layout_;
  ASSERT_TRUE(Load());
  for (size_t i = 0; i < 128; ++i) {
    SCOPED_TRACE(i);
    const bool used = i <= 26;
    EXPECT_EQ(layout_.ids[i], ColumnKey::BuiltIn(used ? int32_t(i) : 0));
    EXPECT_EQ(layout_.widths[i], used ? 96u : 0u);
    EXPECT_EQ(layout_.visible[i], (i <= 6 || (i >= 9 && i <= 12)) ? 1u : 0u);
  }
  EXPECT_EQ(layout_.ColumnCount(), 27);
  // The factory reset itself shows 0..12.
  EXPECT_EQ(factory.visible[7], 1u);
  EXPECT_EQ(factory.visible[13], 0u);
  // Widths scale with the screen.
  ResetMeasureListLayout(factory, 144);
  EXPECT_EQ(factory.widths[3], 144u);
}

TEST_F(ColumnLayoutTest, StoredLayoutsThatBreakARuleLeaveTheLayoutAlone) {
  struct Case {
    const char* what;
    std::vector<uint32_t> order;
    CustomColumnList columns;
  };
  const CustomColumnList one = std::vector<CustomColumnType>{{"c-1", QStringLiteral("One"), false}};
  // Each order breaks a rule after the zero entries in slots 1..26 are filled. In the first, slot
  // 5 becomes 5 while slot 2 already holds 5; in the fourth, the one custom column has no slot.
  const Case cases[] = {
      {"a 52-byte order repeating 5", {0, 1, 5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"a custom column without custom columns", Padded({0, 1, 0x80000000}), std::nullopt},
      {"a custom column past the list", Padded({0, 1, 0x80000001}), one},
      {"an existing custom column missing", Padded({0, 1, 2, 3}), one},
      {"the name column not first", Padded({0, 2, 1}), std::nullopt},
      {"an unknown built-in column", Padded({0, 1, 27}), std::nullopt},
      {"a column after the end", [] {
         auto order = Padded({0, 1});
         order[28] = 0x80000000;  // slot 27 ends the columns (1..26 fill themselves)
         return order;
       }(), one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMeasureListLayout(layout_, 96);
    layout_.widths[4] = 77;  // a mark the refused layout must leave
    const MeasureListLayout before = layout_;
    Put("MeasureListOrder", c.order);
    EXPECT_FALSE(Load(c.columns));
    EXPECT_TRUE(layout_ == before);
  }
}

TEST_F(ColumnLayoutTest, WidthsAreKeptWithinTheirLimitsAndOlderSizesRead) {
  Put("MeasureListOrder", {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // 80 bytes
  // 2000 is cut to 512, 3 is raised to 16, 0 takes the default 96 and 200 passes.
  Put("MeasureListWidth", Padded({2000, 3, 0, 200}));
  Put("MeasureListVisible", Padded({1, 0, 1, 1}));
  ASSERT_TRUE(Load());
  EXPECT_EQ(layout_.ColumnCount(), 27);  // the zero entries were filled with their own types
  EXPECT_EQ(layout_.widths[0], 512u);
  EXPECT_EQ(layout_.widths[1], 16u);
  EXPECT_EQ(layout_.widths[2], 96u);
  EXPECT_EQ(layout_.widths[3], 200u);
  EXPECT_EQ(layout_.visible[1], 0u);
  // A value of another size counts as absent.
  store_.WriteProfileBinary("layerdll", "MeasureListWidth", std::vector<uint8_t>(12, 0xFF));
  ASSERT_TRUE(Load());
  // 12 bytes make 3 entries, which is no accepted count, so the width returns from 512 to the
  // default.
  EXPECT_EQ(layout_.widths[0], 96u);
}

TEST_F(ColumnLayoutTest, CustomColumnsSurviveASaveAndALoad) {
  CustomColumnList columns = std::vector<CustomColumnType>{{"c-1", QStringLiteral("One"), true},
                                                           {"c-2", QStringLiteral("Two"), true}};
  // The factory layout uses slots 0..26, so c-1 takes 27 and c-2 takes 28.
  AppendShownCustomColumns(layout_, columns, 96);
  ASSERT_EQ(layout_.ColumnCount(), 29);
  EXPECT_EQ(layout_.ids[27], ColumnKey::Custom("c-1"));
  layout_.visible[28] = 0;
  layout_.widths[27] = 150;
  ASSERT_TRUE(SaveMeasureListLayout(store_, layout_, columns));
  const auto order = store_.GetProfileBinary("layerdll", "MeasureListOrder");
  ASSERT_TRUE(order && order->size() == 512u);
  // Entries 27 and 28 are positions 0 and 1 in `columns` with the high bit set, low byte first.
  EXPECT_EQ(std::vector<uint8_t>(order->begin() + 27 * 4, order->begin() + 29 * 4),
            (std::vector<uint8_t>{0, 0, 0, 0x80, 1, 0, 0, 0x80}));

  // A later start: the columns come back in their slots, named and with their flags.
  for (CustomColumnType& c : *columns) c.shown = false;
  MeasureListLayout later;
  ResetMeasureListLayout(later, 96);
  ASSERT_TRUE(LoadMeasureListLayout(store_, later, columns, 96));
  // Sets `shown` from the loaded visible flags: slot 27 is on, and slot 28 was hidden before the
  // save.
  ResolveMeasureListTitles(later, columns);
  EXPECT_EQ(later.ids[28], ColumnKey::Custom("c-2"));
  EXPECT_EQ(later.widths[27], 150u);
  EXPECT_EQ(later.titles[27], QStringLiteral("One"));
  EXPECT_EQ(later.titles[5], xlate_qstring("ids_sheet5"));
  EXPECT_TRUE(columns->at(0).shown);
  EXPECT_FALSE(columns->at(1).shown);
}

}  // namespace
}  // namespace kestrix
