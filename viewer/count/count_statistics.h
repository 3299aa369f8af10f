#pragma once
// What the count result table shows: the per-class statistics of a segmentation
// result, the sort orders of the three views, and the cells of every row, given as
// typed values so that the table, the CSV file and the spreadsheet format them with
// one number formatter. Also the stored column-width ratios of the table.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pixwork/pixwork.h"

namespace kestrix {

// One class's statistics; lengths and areas in pixels, deviations over n (population).
struct SegmClassStats {
  int32_t classIndex = 0;
  int32_t count = 0;
  double meanPerimeter = 0, sdPerimeter = 0;
  double meanIntensity = 0, sdIntensity = 0;
  double meanArea = 0, sdArea = 0;
};

// Leaves out the records whose class index is not one of the view's `classCount`
// classes: they would name, count and export a class that does not exist.
void DropUnknownClasses(std::vector<SegmObject>& objects, size_t classCount);
// One record per class in class order; records of unknown classes are not counted.
std::vector<SegmClassStats> ComputeClassStats(std::span<const SegmObject> objects, size_t classCount);

enum class CountTableView { kArea, kObject, kCategory };
// Scenario 2 shows the area view whatever the mode; otherwise the pane's mode.
CountTableView ChosenTableView(int scene, bool objectMode);
int ColumnCount(CountTableView view);

// The header of a column: one text key, or two joined as "%s (%s)".
struct CountHeaderKey {
  const char* first;
  const char* second;  // null: the first alone
};
// The table's headers of a view (the object view's first column is the id).
std::span<const CountHeaderKey> CountHeaderKeys(CountTableView view);

// Sorts ascending by the column's key; columns without a key keep the library's order.
void SortDisplayObjects(std::vector<SegmObject>& display, CountTableView view, int column);
void SortDisplayClasses(std::vector<SegmClassStats>& display, int column);

// A cell: empty, a class name (by index), a row label, an integer, a real number, a
// coordinate pair, or a fixed-decimal text that is shown as it stands.
enum class CountLabel : int32_t { kTotal, kAverage, kOther };
struct CountCell {
  enum class Kind : uint8_t { kEmpty, kClassName, kLabel, kInteger, kReal, kPoint, kFixed };
  Kind kind = Kind::kEmpty;
  uint8_t fixedSize = 0;
  std::array<char, 22> fixed{};
  int32_t integer = 0;  // class index, label, or the integer value
  double x = 0, y = 0;

  std::string_view FixedText() const { return {fixed.data(), fixedSize}; }
};
struct CountRow {
  std::array<CountCell, 10> cells{};
  int columns = 0;
  int64_t itemData = 0;  // object id, -1 total, -2 average, regions + 1 for the rest
};

struct CountTableInput {
  CountTableView view = CountTableView::kObject;
  std::span<const SegmObject> objects;       // display objects
  std::span<const SegmClassStats> classes;   // display classes
  bool descending = false;
  double totalArea = 0;  // pixels
  double scale = 1;  // lengths times scale, areas times its square
  int decimals = 2;
};
// The table's rows carry the object id and the total and average rows; the exports'
// rows do neither, and their object view leaves an unknown share empty in place.
enum class CountRowsFor { kTable, kExport };
void ForEachCountRow(const CountTableInput& input, CountRowsFor target, const std::function<void(const CountRow&)>& row);

// The stored column widths, per column one little-endian double: width / client width.
std::vector<uint8_t> ColumnRatioBytes(std::span<const double> ratios);
// The ratios of a stored value: equal shares unless it is exactly `columns` doubles,
// all finite with a positive sum; a ratio below 0.001 takes an equal share.
std::vector<double> ReadColumnRatios(const std::optional<std::vector<uint8_t>>& stored, int columns);
// Widths of `available` pixels by the ratios, rounded, at least `minimum` each.
std::vector<int> ColumnWidthsFromRatios(std::span<const double> ratios, int available, int minimum);

}  // namespace kestrix
