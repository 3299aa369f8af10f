// The record list's rules: list columns to column records, renumbering, widths from
// shares (and none from a list with no width), and the checks of typed cell values.
#include <gtest/gtest.h>

#include <limits>

#include "db_list_rules.h"

namespace {

// `order` is the list position and `width` a share in millionths, not pixels.
DbColumn Column(const char* name, int16_t kind, int32_t order, bool visible = true, int32_t width = 0) {
  DbColumn c;
  c.name = QString::fromLatin1(name);
  c.kind = kind;
  c.order = order;
  c.visible = visible;
  c.width = width;
  return c;
}

// The fixed records take indexes 0 to 2, so Weight, Scan and Note sit at 3, 4 and 5. The editing
// test addresses them by these indexes.
std::vector<DbColumn> FixedAndUser() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  columns.push_back(Column("Weight", kDbKindInt32, 3));
  columns.push_back(Column("Scan", kDbKindFile, 4));
  columns.push_back(Column("Note", kDbKindText, 5));
  return columns;
}

TEST(DbListRules, ListColumnsMapToTheFirstVisibleRecordOfThatOrder) {
  // Hidden A shares order 1 with B and D. List column 1 must skip A and stop at B, index 1, while
  // list column 0 finds C, index 2.
  std::vector<DbColumn> columns = {Column("A", kDbKindText, 1, false), Column("B", kDbKindText, 1),
                                   Column("C", kDbKindText, 0), Column("D", kDbKindText, 1)};
  const struct {
    int list_column, expected;
  } cases[] = {{-1, -1}, {0, 2}, {1, 1}, {2, -1}, {std::numeric_limits<int>::min(), -1}};
  for (const auto& c : cases) EXPECT_EQ(ColumnFromListColumn(columns, c.list_column), c.expected) << c.list_column;
}

TEST(DbListRules, RenumberingKeepsEqualOrdersStableForAnyNumberOfColumns) {
  // More columns than a fixed table of 256 could hold, orders repeated and out of line.
  std::vector<DbColumn> columns;
  // Orders fall as the index rises and each is used twice: records 0 and 1 both get 299, records
  // 598 and 599 both get 0. Every seventh record, starting with 3, is hidden.
  for (int i = 0; i < 600; ++i) columns.push_back(Column("C", kDbKindText, (599 - i) / 2, i % 7 != 3));
  columns[3].order = 12345;  // hidden: keeps its number
  const std::vector<int> visible = RenumberVisibleDbColumns(columns);
  // Hidden indexes are 3, 10, and so on up to 598, which makes 86 of the 600.
  ASSERT_EQ(visible.size(), 600u - 86u);
  for (size_t position = 0; position < visible.size(); ++position) {
    EXPECT_EQ(columns[size_t(visible[position])].order, int32_t(position));
    if (position > 0) {
      // Renumbering has overwritten the orders, so the original ones are worked out again from the
      // indexes.
      const int before = visible[position - 1], here = visible[position];
      // Equal stored orders (neighbours in pairs) stay in vector order.
      if ((599 - before) / 2 == (599 - here) / 2) {
        EXPECT_LT(before, here);
      }
    }
  }
  EXPECT_EQ(columns[3].order, 12345);
  // Hidden records still hold orders inside this range, such as 294 for record 10, so the lookup
  // must pass over them to find the renumbered one.
  for (size_t position = 0; position < visible.size(); ++position)
    EXPECT_EQ(ColumnFromListColumn(columns, int(position)), visible[position]);
}

TEST(DbListRules, WidthsComeFromSharesAndNoWidthLeavesEverythingAsItIs) {
  // The shares of A, B and C add up to 1750000. Each width is still computed on its own, without
  // scaling the sum down to the list. D has order 5, which lies beyond the four list columns asked
  // for.
  std::vector<DbColumn> columns = {Column("A", kDbKindText, 0, true, 250000), Column("B", kDbKindText, 1, true, 500000),
                                   Column("C", kDbKindText, 2, true, 1000000), Column("D", kDbKindText, 5, true, 250000)};
  const auto widths = DbListColumnWidths(columns, 4, 1000);
  ASSERT_TRUE(widths);
  ASSERT_EQ(widths->size(), 4u);
  EXPECT_EQ((*widths)[0], 250);
  EXPECT_EQ((*widths)[1], 500);
  EXPECT_EQ((*widths)[2], 1000);
  EXPECT_FALSE((*widths)[3]);  // no record at list column 3: keeps its width
  for (const int usable : {0, -1, -30000, std::numeric_limits<int>::min()})
    EXPECT_FALSE(DbListColumnWidths(columns, 4, usable)) << usable;

  // No overflow on a huge list; the width is taken as a 16-bit one.
  const auto wide = DbListColumnWidths(columns, 3, std::numeric_limits<int>::max());
  // The share is the full 1000000, so the computed width is the whole int maximum before the cap
  // at 32767.
  ASSERT_TRUE(wide);
  EXPECT_EQ((*wide)[2], std::numeric_limits<int16_t>::max());
  // A broken stored share is held to 0..1000000.
  columns[0].width = -5;
  columns[1].width = 7000000;
  // The share -5 counts as 0, and 7000000 as 1000000, which is the full 1000 pixels.
  const auto held = DbListColumnWidths(columns, 2, 1000);
  EXPECT_EQ((*held)[0], 0);
  EXPECT_EQ((*held)[1], 1000);
}

TEST(DbListRules, AWidthBecomesAShareOnlyOfAUsableWidth) {
  // 250 * 1000000 / 1000 is 250000. The next two cases leave the range on either side and are held
  // to its ends.
  EXPECT_EQ(DbColumnWidthShare(250, 1000), 250000);
  EXPECT_EQ(DbColumnWidthShare(3000, 1000), 1000000);
  EXPECT_EQ(DbColumnWidthShare(-4, 1000), 0);
  EXPECT_FALSE(DbColumnWidthShare(250, 0));
  EXPECT_FALSE(DbColumnWidthShare(250, -8));
}

TEST(DbListRules, OnlyUserColumnsOtherThanFilesAreEdited) {
  const std::vector<DbColumn> columns = FixedAndUser();
  // Index 4 is the file column and 6 is one past the end; -1 must be refused before it is used as
  // an index.
  const struct {
    int column;
    bool editable;
  } cases[] = {{-1, false}, {0, false}, {1, false}, {2, false}, {3, true}, {4, false}, {5, true}, {6, false}};
  for (const auto& c : cases) EXPECT_EQ(IsDbCellEditable(columns, c.column), c.editable) << c.column;
  // A user column that carries a fixed column's name (a broken row) is not edited either.
  std::vector<DbColumn> odd = columns;
  // Index 5 passes the position test and its kind is text, so only the comparison by name can
  // refuse it.
  odd[5].name = QStringLiteral("CIMAGE");
  EXPECT_FALSE(IsDbCellEditable(odd, 5));
}

TEST(DbListRules, TypedCellValuesAreCheckedByKind) {
  // `range` tells the two reasons apart: true for a number outside the kind's bounds, false for a
  // value that is no readable number.
  const auto refused = [](int16_t kind, bool range) { return std::optional<DbCellRefusal>(DbCellRefusal{kind, range}); };
  // The 16-bit cases sit on the bounds: -32768 passes and 32768 is refused. 2147483648 still
  // parses as 64-bit, so it is out of range for Int32, while 9223372036854775808 does not parse at
  // all and counts as unreadable. Decimal commas are refused because parsing follows the C locale.
  // The text with a quote passes, since text columns have no check and the value is bound when
  // stored.
  const struct {
    int16_t kind;
    DbCellValue value;
    std::optional<DbCellRefusal> expected;
  } cases[] = {
      {kDbKindSmallInt, QStringLiteral("70000"), refused(kDbKindSmallInt, true)},
      {kDbKindSmallInt, QStringLiteral("-32768"), std::nullopt},
      {kDbKindSmallInt, QStringLiteral("32768"), refused(kDbKindSmallInt, true)},
      {kDbKindInt32, QStringLiteral("12abc"), refused(kDbKindInt32, false)},
      {kDbKindInt32, QStringLiteral("2147483648"), refused(kDbKindInt32, true)},
      {kDbKindInt32, QStringLiteral(" 17 "), std::nullopt},
      {kDbKindInt32, QStringLiteral(""), std::nullopt},  // stored as 0
      {kDbKindInt32, QStringLiteral("1.5"), refused(kDbKindInt32, false)},
      {kDbKindInt64, QStringLiteral("9223372036854775807"), std::nullopt},
      {kDbKindInt64, QStringLiteral("9223372036854775808"), refused(kDbKindInt64, false)},
      {kDbKindFloat, QStringLiteral("1.5e3"), std::nullopt},
      {kDbKindFloat, QStringLiteral("1,5"), refused(kDbKindFloat, false)},
      {kDbKindFixed, QStringLiteral("abc"), refused(kDbKindFixed, false)},
      {kDbKindFixed, QStringLiteral(""), std::nullopt},
      {kDbKindText, QStringLiteral("12abc'; --"), std::nullopt},
      {kDbKindBool, true, std::nullopt},
      {kDbKindDateTime, QDateTime(QDate(2024, 5, 6), QTime(1, 2)), std::nullopt},
      {kDbKindInt32, QDateTime(QDate(2024, 5, 6), QTime(1, 2)), refused(kDbKindInt32, false)},
  };
  for (const auto& c : cases) {
    // Only text can be printed directly; a date or boolean appears as a question mark in the
    // failure message.
    const QString shown = std::holds_alternative<QString>(c.value) ? std::get<QString>(c.value) : QStringLiteral("?");
    EXPECT_EQ(CheckDbCellValue(c.kind, c.value), c.expected) << c.kind << " " << shown.toStdString();
  }
}

TEST(DbListRules, RefusalsGiveTheirWarnings) {
  // Bounds belong only to range refusals and follow from the kind alone. Unreadable input gets one
  // message for the integer kinds and another for floating and fixed-point ones.
  const struct {
    DbCellRefusal refusal;
    DbFilterRefusal expected;
  } cases[] = {
      {{kDbKindSmallInt, true}, {QStringLiteral("ids_intminmax"), -32768, 32767}},
      {{kDbKindInt32, true}, {QStringLiteral("ids_intminmax"), -2147483648LL, 2147483647}},
      {{kDbKindInt32, false}, {QStringLiteral("ids_integerinvalid")}},
      {{kDbKindSmallInt, false}, {QStringLiteral("ids_integerinvalid")}},
      {{kDbKindInt64, false}, {QStringLiteral("ids_integerinvalid")}},
      {{kDbKindFloat, false}, {QStringLiteral("ids_inputv")}},
      {{kDbKindFixed, false}, {QStringLiteral("ids_inputv")}},
  };
  for (const auto& c : cases) EXPECT_EQ(DbCellWarning(c.refusal), c.expected) << c.refusal.kind;
}

}  // namespace
