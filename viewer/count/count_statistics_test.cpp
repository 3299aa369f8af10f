/*
 * Checks the count table's statistics, rows, sort orders and column widths against results worked
 * out by hand. The row tests build a CountTableInput and pass it to RowsOf, which runs
 * ForEachCountRow and turns each cell into text through CellText, so one expected Line checks
 * column order, cell kinds, scaling and rounding together. The input holds spans, so the vectors
 * behind it must outlive the RowsOf call. The category tests feed the output of ComputeClassStats
 * into the rows and so depend on both steps.
 */
#include "count_statistics.h"

#include <gtest/gtest.h>

#include "count_test_objects.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kestrix {
namespace {

// The rows as plain texts: numbers with two decimals, names "C<index>", labels.
std::string CellText(const CountCell& c) {
  char buffer[64];
  switch (c.kind) {
    case CountCell::Kind::kEmpty: return "";
    case CountCell::Kind::kClassName: return "C" + std::to_string(c.integer);
    // The numbers follow the order of CountLabel, so reordering that enum changes the texts here:
    // 0 is kTotal, 1 is kAverage, and everything else reads as the rest row.
    case CountCell::Kind::kLabel: return c.integer == 0 ? "Total" : c.integer == 1 ? "Avg" : "Other";
    case CountCell::Kind::kInteger: return std::to_string(c.integer);
    case CountCell::Kind::kReal: std::snprintf(buffer, sizeof buffer, "%.2f", c.x); return buffer;
    case CountCell::Kind::kPoint: std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", c.x, c.y); return buffer;
    // Taken over without formatting, so the digits the input's `decimals` asked for stay visible,
    // while real numbers get two decimals here whatever that setting is.
    case CountCell::Kind::kFixed: return std::string(c.FixedText());
  }
  return "?";
}

// The two vectors run in parallel: items[i] is the itemData of the row whose texts are cells[i].
struct Rows {
  std::vector<std::vector<std::string>> cells;
  std::vector<int64_t> items;
};

// The callback copies each row into strings before it returns, so the result does not depend on
// how long the row passed in lives.
Rows RowsOf(const CountTableInput& in, CountRowsFor target) {
  Rows r;
  ForEachCountRow(in, target, [&r](const CountRow& row) {
    std::vector<std::string> texts;
    // Only the first `columns` of the ten cells are read. An expected Line of a different length
    // therefore fails, which makes the comparisons check the column count too.
    for (int i = 0; i < row.columns; ++i) texts.push_back(CellText(row.cells[size_t(i)]));
    r.cells.push_back(texts);
    r.items.push_back(row.itemData);
  });
  return r;
}

using Line = std::vector<std::string>;

// Class 0 owns records 1, 3 and 4, with another class between them, so grouping has to go by class
// index and not by neighbouring records. Its areas 10, 30 and 20 tell the two kinds of deviation
// apart: dividing by n gives a variance of 66.67, dividing by n - 1 would give 100.
TEST(CountClassStats, MeansAndPopulationDeviationsPerClass) {
  const std::vector<SegmObject> objects = {
      TestObject(1, 0, 10, 12, 100), TestObject(2, 1, 7, 9, 50), TestObject(3, 0, 30, 20, 60),
      TestObject(4, 0, 20, 4, 200),  TestObject(5, 2, 5, 5, 5),
  };
  const std::vector<SegmClassStats> s = ComputeClassStats(objects, 4);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].count, 3);
  EXPECT_DOUBLE_EQ(s[0].meanArea, 20);
  EXPECT_DOUBLE_EQ(s[0].sdArea, std::sqrt(200.0 / 3));  // (100 + 100 + 0) / 3
  EXPECT_DOUBLE_EQ(s[0].meanPerimeter, 12);
  EXPECT_DOUBLE_EQ(s[0].sdPerimeter, std::sqrt(128.0 / 3));  // (0 + 64 + 64) / 3
  EXPECT_DOUBLE_EQ(s[0].meanIntensity, 120);
  EXPECT_DOUBLE_EQ(s[0].sdIntensity, std::sqrt(10400.0 / 3));  // 400 + 3600 + 6400
  // One object: its values and no spread.
  EXPECT_EQ(s[1].count, 1);
  EXPECT_DOUBLE_EQ(s[1].meanArea, 7);
  EXPECT_EQ(s[1].sdArea, 0);
  EXPECT_EQ(s[1].sdPerimeter, 0);
  EXPECT_EQ(s[1].sdIntensity, 0);
  // No objects: all zero, its index kept.
  EXPECT_EQ(s[3].classIndex, 3);
  EXPECT_EQ(s[3].count, 0);
  EXPECT_EQ(s[3].meanArea, 0);
  // Equal areas spread by nothing.
  const std::vector<SegmObject> equal = {TestObject(1, 0, 12, 1), TestObject(2, 0, 12, 9)};
  // The perimeters 1 and 9 differ on purpose; the area's deviation must come out as exactly 0, not
  // merely close to it.
  EXPECT_EQ(ComputeClassStats(equal, 1)[0].sdArea, 0);
}

// With three classes the valid indexes are 0 to 2. Index 9 lies above them and -1 below, so both
// ends of the range are covered, and 2 is the last index that still counts.
TEST(CountClassStats, RecordsOfClassesOutsideTheListAreLeftOut) {
  std::vector<SegmObject> objects = {TestObject(1, 0, 10), TestObject(2, 9, 30), TestObject(3, -1, 5), TestObject(4, 2, 8)};
  // Runs on the full list before anything is dropped, which shows that the statistics skip unknown
  // classes without help from DropUnknownClasses.
  const std::vector<SegmClassStats> s = ComputeClassStats(objects, 3);
  EXPECT_EQ(s[0].count + s[1].count + s[2].count, 2);
  DropUnknownClasses(objects, 3);
  ASSERT_EQ(objects.size(), 2u);
  // The survivors keep their order, with ids 1 and 4.
  EXPECT_EQ(objects[0].id, 1);
  EXPECT_EQ(objects[1].id, 4);
}

TEST(CountTableRows, ObjectViewWithTotalAndAverageRows) {
  const std::vector<SegmObject> objects = {TestObject(1, 0, 10, 8, 90, 12, 34), TestObject(2, 1, 30, 16, 30, 5, 6)};
  const CountTableInput in{.view = CountTableView::kObject, .objects = objects, .classes = {}, .totalArea = 400};
  const Rows r = RowsOf(in, CountRowsFor::kTable);
  ASSERT_EQ(r.cells.size(), 4u);
  // The columns are id, class, centre, perimeter, area, area share and mean intensity. The share
  // is taken of the total area, not of the objects' sum: 10 / 400 is 2.50 percent, while 10 / 40
  // would be 25.
  EXPECT_EQ(r.cells[0], (Line{"1", "C0", "(12.00, 34.00)", "8.00", "10.00", "2.50", "90.00"}));
  EXPECT_EQ(r.cells[1], (Line{"2", "C1", "(5.00, 6.00)", "16.00", "30.00", "7.50", "30.00"}));
  // Sums per column: perimeters 8 + 16, areas 10 + 30, shares 2.5 + 7.5, intensities 90 + 30. The
  // class and centre cells have no sum and stay empty but keep their places. The next row divides
  // each sum by the two objects.
  EXPECT_EQ(r.cells[2], (Line{"Total", "", "", "24.00", "40.00", "10.00", "120.00"}));
  EXPECT_EQ(r.cells[3], (Line{"Avg", "", "", "12.00", "20.00", "5.00", "60.00"}));
  EXPECT_EQ(r.items, (std::vector<int64_t>{1, 2, -1, -2}));

  // Descending shows the last element first; the summary rows stay last.
  CountTableInput down = in;
  down.descending = true;
  // Only the object rows turn round; a plain reversal of all rows would have put -2 and -1 first.
  EXPECT_EQ(RowsOf(down, CountRowsFor::kTable).items, (std::vector<int64_t>{2, 1, -1, -2}));

  // A single object has its row only.
  const CountTableInput one{.view = CountTableView::kObject, .objects = std::span(objects).first(1), .classes = {}, .totalArea = 400};
  EXPECT_EQ(RowsOf(one, CountRowsFor::kTable).cells.size(), 1u);

  // The exports write no id and no summary rows.
  const Rows e = RowsOf(in, CountRowsFor::kExport);
  ASSERT_EQ(e.cells.size(), 2u);
  EXPECT_EQ(e.cells[0], (Line{"C0", "(12.00, 34.00)", "8.00", "10.00", "2.50", "90.00"}));
}

TEST(CountTableRows, ObjectViewWithoutAPositiveTotalAreaMovesTheIntensityLeft) {
  const std::vector<SegmObject> objects = {TestObject(1, 0, 10, 8, 90), TestObject(2, 0, 30, 16, 30)};
  // Zero and a negative total must behave alike, because the share depends on the total being
  // positive and not just on it being nonzero.
  for (double total : {0.0, -5.0}) {
    const CountTableInput in{.view = CountTableView::kObject, .objects = objects, .classes = {}, .totalArea = total};
    const Rows r = RowsOf(in, CountRowsFor::kTable);
    // The row still has seven cells: the intensity takes the share's place and the last cell is
    // left empty. The total and average rows shift in the same way, so their values stay under the
    // same headers as the object rows.
    EXPECT_EQ(r.cells[0], (Line{"1", "C0", "(0.00, 0.00)", "8.00", "10.00", "90.00", ""}));
    EXPECT_EQ(r.cells[2], (Line{"Total", "", "", "24.00", "40.00", "120.00", ""}));
    EXPECT_EQ(r.cells[3], (Line{"Avg", "", "", "12.00", "20.00", "60.00", ""}));
    // The sheet keeps the share's column, empty.
    EXPECT_EQ(RowsOf(in, CountRowsFor::kExport).cells[0], (Line{"C0", "(0.00, 0.00)", "8.00", "10.00", "", "90.00"}));
  }
}

TEST(CountTableRows, CategoryViewShowsEveryClassAndFillsOnlyCountedOnes) {
  const std::vector<SegmObject> objects = {TestObject(1, 0, 10, 8, 90), TestObject(2, 0, 30, 16, 30), TestObject(3, 2, 40, 4, 7)};
  const std::vector<SegmClassStats> classes = ComputeClassStats(objects, 3);
  const CountTableInput in{.view = CountTableView::kCategory, .objects = {}, .classes = classes, .totalArea = 400};
  const Rows r = RowsOf(in, CountRowsFor::kTable);
  ASSERT_EQ(r.cells.size(), 3u);
  // The cells are class, count, count share, then mean and deviation of intensity, mean and
  // deviation of area, area share, and mean and deviation of perimeter. Two of three objects give
  // 66.67. The area share uses the class's whole area, 2 * 20 = 40 of 400, hence 10.00.
  EXPECT_EQ(r.cells[0], (Line{"C0", "2", "66.67", "60.00", "30.00", "20.00", "10.00", "10.00", "12.00", "4.00"}));
  // A class without objects still shows its count and a count share of 0.00, since the other
  // classes make the share's divisor positive. The measurements stay empty rather than showing
  // zeros that look measured.
  EXPECT_EQ(r.cells[1], (Line{"C1", "0", "0.00", "", "", "", "", "", "", ""}));
  EXPECT_EQ(r.cells[2], (Line{"C2", "1", "33.33", "7.00", "0.00", "40.00", "0.00", "10.00", "4.00", "0.00"}));
  // Without a positive total the area share stays empty; without counts the count share.
  const CountTableInput noTotal{.view = CountTableView::kCategory, .objects = {}, .classes = classes, .totalArea = 0};
  // Cell 7 is the area share.
  EXPECT_EQ(RowsOf(noTotal, CountRowsFor::kExport).cells[0][7], "");
  const std::vector<SegmClassStats> none = ComputeClassStats({}, 2);
  const CountTableInput empty{.view = CountTableView::kCategory, .objects = {}, .classes = none, .totalArea = 400};
  // With no objects at all the count share has nothing to divide by, so it is empty here, unlike
  // the 0.00 of an uncounted class beside counted ones.
  EXPECT_EQ(RowsOf(empty, CountRowsFor::kExport).cells[1], (Line{"C1", "0", "", "", "", "", "", "", "", ""}));
}

TEST(CountTableRows, AreaViewSharesAddUpWithTheRestRow) {
  struct Case {
    int decimals;
    std::vector<double> areas;
    double total;
    Line shares;  // the regions' shares and the rest's
    const char* restArea;
  };
  // At 0 digits each third rounds to 33, and the rest row shows 100 - 99 = 1 although its area is
  // 0. At 1 digit 33.35 rounds up twice, the shares reach 100.1 and the rest becomes -0.1. The
  // rest's share is what the rounded shares leave over, not its own area divided by the total.
  const Case cases[] = {
      {0, {100, 100, 100}, 300, {"33", "33", "33", "1"}, "0.00"},
      {1, {3335, 3335, 3330}, 10000, {"33.4", "33.4", "33.3", "-0.1"}, "0.00"},
      {2, {100, 50}, 400, {"25.00", "12.50", "62.50"}, "250.00"},
      // More region area than the total (never from the library) leaves no negative rest.
      {2, {300, 200}, 400, {"75.00", "50.00", "-25.00"}, "0.00"},
  };
  for (const Case& c : cases) {
    std::vector<SegmObject> regions;
    for (size_t i = 0; i < c.areas.size(); ++i) regions.push_back(TestObject(int32_t(i + 1), int32_t(i), c.areas[i]));
    const CountTableInput in{
        .view = CountTableView::kArea, .objects = regions, .classes = {}, .totalArea = c.total, .decimals = c.decimals};
    const Rows r = RowsOf(in, CountRowsFor::kTable);
    ASSERT_EQ(r.cells.size(), c.areas.size() + 1);
    Line shares;
    // Cell 2 is the share, after the name and the area.
    for (const auto& row : r.cells) shares.push_back(row[2]);
    EXPECT_EQ(shares, c.shares) << c.decimals << " digits";
    EXPECT_EQ(r.cells.back()[0], "Other");
    // The rest's area is held at 0 or more while its share may go negative: in the last case 400 -
    // 500 shows as 0.00 beside -25.00.
    EXPECT_EQ(r.cells.back()[1], c.restArea);
    // The rest row's item data is one above the number of regions, so with ids 1 to n it collides
    // with none of them.
    EXPECT_EQ(r.items.back(), int64_t(c.areas.size()) + 1);
    EXPECT_EQ(r.items.front(), 1);
  }
}

TEST(CountTableRows, AreaViewWithoutAPositiveTotalLeavesTheSharesEmpty) {
  const std::vector<SegmObject> regions = {TestObject(1, 0, 10), TestObject(2, 1, 20)};
  const CountTableInput in{.view = CountTableView::kArea, .objects = regions, .classes = {}, .totalArea = 0};
  const Rows r = RowsOf(in, CountRowsFor::kExport);
  // Two regions and the rest row, which appears even when no share can be worked out.
  ASSERT_EQ(r.cells.size(), 3u);
  for (const auto& row : r.cells) EXPECT_EQ(row[2], "");
  EXPECT_EQ(r.cells[0][1], "10.00");
  // 0 - 30 would be negative, so the rest's area is shown as 0.
  EXPECT_EQ(r.cells[2][1], "0.00");
}

TEST(CountTableRows, CalibrationScalesLengthsAndAreasButNotShares) {
  const std::vector<SegmObject> objects = {TestObject(1, 0, 40, 10, 3, 8, 6)};
  const CountTableInput in{.view = CountTableView::kObject, .objects = objects, .classes = {}, .totalArea = 400, .scale = 0.5};
  // At scale 0.5 the centre (8, 6) becomes (4, 3) and the perimeter 10 becomes 5, while the area
  // 40 is multiplied by 0.25. The share compares unscaled pixels, 40 / 400, and the intensity is
  // no length, so neither changes.
  EXPECT_EQ(RowsOf(in, CountRowsFor::kTable).cells[0], (Line{"1", "C0", "(4.00, 3.00)", "5.00", "10.00", "10.00", "3.00"}));
  const std::vector<SegmClassStats> classes = ComputeClassStats(objects, 1);
  const CountTableInput cat{.view = CountTableView::kCategory, .objects = {}, .classes = classes, .totalArea = 400, .scale = 0.5};
  EXPECT_EQ(RowsOf(cat, CountRowsFor::kTable).cells[0],
            (Line{"C0", "1", "100.00", "3.00", "0.00", "10.00", "0.00", "10.00", "5.00", "0.00"}));
}

TEST(CountSort, ColumnsSortByTheirKeysAndIdAndClassKeepTheLibrarysOrder) {
  const std::vector<SegmObject> result = {TestObject(1, 1, 30, 5, 9, 4, 2), TestObject(2, 0, 10, 7, 1, 1, 9),
                                          TestObject(3, 0, 20, 6, 5, 4, 1)};
  auto ids = [](const std::vector<SegmObject>& v) {
    std::vector<int32_t> out;
    for (const SegmObject& o : v) out.push_back(o.id);
    return out;
  };
  struct Case {
    CountTableView view;
    int column;
    std::vector<int32_t> order;
  };
  // Objects 1 and 3 share x = 4, so column 2 also shows that y breaks the tie: 3 has y = 1 and
  // comes before 1 with y = 2. Column 1 must not sort, since ordering by class would give 2, 3, 1.
  const Case cases[] = {
      {CountTableView::kObject, -1, {1, 2, 3}}, {CountTableView::kObject, 0, {1, 2, 3}},
      {CountTableView::kObject, 1, {1, 2, 3}},  {CountTableView::kObject, 2, {2, 3, 1}},
      {CountTableView::kObject, 3, {1, 3, 2}},  {CountTableView::kObject, 4, {2, 3, 1}},
      {CountTableView::kObject, 5, {2, 3, 1}},  {CountTableView::kObject, 6, {2, 3, 1}},
      {CountTableView::kArea, 0, {1, 2, 3}},    {CountTableView::kArea, 2, {2, 3, 1}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, as the sort works in place and an earlier order would otherwise
    // leak into the next one.
    std::vector<SegmObject> display = result;
    SortDisplayObjects(display, c.view, c.column);
    EXPECT_EQ(ids(display), c.order) << "column " << c.column;
  }

  std::vector<SegmClassStats> classes(3);
  for (int i = 0; i < 3; ++i) classes[size_t(i)].classIndex = i;
  // Counts and mean areas rank the classes differently, so a column that sorts by the wrong one of
  // the two gives another order.
  classes[0].count = 5, classes[1].count = 1, classes[2].count = 3;
  classes[0].meanArea = 1, classes[1].meanArea = 20, classes[2].meanArea = 3;
  auto order = [&](int column) {
    std::vector<SegmClassStats> d = classes;
    SortDisplayClasses(d, column);
    std::vector<int32_t> out;
    for (const auto& c : d) out.push_back(c.classIndex);
    return out;
  };
  EXPECT_EQ(order(0), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(order(1), (std::vector<int32_t>{1, 2, 0}));  // the count column sorts by count
  EXPECT_EQ(order(2), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(order(5), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(order(7), (std::vector<int32_t>{0, 2, 1}));  // total areas 5, 20, 9
}

TEST(CountColumnWidths, StoredRatiosRoundTripAndBadValuesGiveEqualShares) {
  const std::vector<double> stored = {0.1, 0.5, 0.25};
  // Compared without tolerance: the bytes must carry each double unchanged. The ratios add up to
  // 0.85, so a sum other than 1 is accepted and not normalised.
  EXPECT_EQ(ReadColumnRatios(ColumnRatioBytes(stored), 3), stored);
  const std::vector<double> equal(3, 1.0 / 3);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::optional<std::vector<uint8_t>> bad[] = {
      std::nullopt,
      ColumnRatioBytes(std::vector<double>{0.5, 0.5}),          // another column count
      std::vector<uint8_t>(23, 0),                              // not whole doubles
      ColumnRatioBytes(std::vector<double>{0.5, nan, 0.5}),     // not a number
      ColumnRatioBytes(std::vector<double>{0.5, inf, 0.5}),     // infinite
      ColumnRatioBytes(std::vector<double>{-0.5, -0.1, 0.2}),   // a negative sum
      ColumnRatioBytes(std::vector<double>{0, 0, 0}),           // nothing at all
      ColumnRatioBytes(std::vector<double>{1e308, 1e308, 1e308}),  // a sum beyond doubles
  };
  for (const auto& value : bad) EXPECT_EQ(ReadColumnRatios(value, 3), equal);
  // A tiny or negative ratio in a positive sum takes an equal share; the others stay.
  EXPECT_EQ(ReadColumnRatios(ColumnRatioBytes(std::vector<double>{0.0005, 0.5, -1, 0.9}), 4),
            (std::vector<double>{0.25, 0.5, 0.25, 0.9}));

  // 0.25 * 402 is 100.5 and rounds up to 101; 0.0125 * 402 is about 5 and is raised to the minimum
  // of 8. The widths need not fill the available 402 pixels.
  EXPECT_EQ(ColumnWidthsFromRatios(std::vector<double>{0.25, 0.5, 0.0125}, 402, 8), (std::vector<int>{101, 201, 8}));
  // 1e12 * 400 does not fit an int, so the width stops at a fixed ceiling of 1 << 20.
  EXPECT_EQ(ColumnWidthsFromRatios(std::vector<double>{1e12}, 400, 8), (std::vector<int>{1 << 20}));
}

}  // namespace
}  // namespace kestrix
