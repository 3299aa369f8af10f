/*
 * Computes per-class statistics from segmented objects, sorts objects or classes by table column,
 * and emits the rows of three table layouts as typed cells; it also converts column shares to and
 * from bytes and pixel widths. Nothing is kept between calls: each function works on its arguments
 * alone. The sorts only ever order ascending, and the row builders read the list backwards for a
 * descending table, so sorting must come before ForEachCountRow. Header arrays, sort cases and
 * cell positions share one column numbering and have to change together.
 */
#include "count_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "fixed_decimal.h"

namespace kestrix {

namespace {

// The sign is tested before the cast, since a negative index turned into size_t would become a
// huge number.
bool KnownClass(const SegmObject& o, size_t classCount) {
  return o.classIndex >= 0 && size_t(o.classIndex) < classCount;
}

}  // namespace

// Erases in place and keeps the order of the remaining objects, which the sorts and the unsorted
// columns build on.
void DropUnknownClasses(std::vector<SegmObject>& objects, size_t classCount) {
  std::erase_if(objects, [classCount](const SegmObject& o) { return !KnownClass(o, classCount); });
}

// Works in passes because deviations need finished means: the mean fields first hold sums, then
// are divided, and the sd fields likewise first hold sums of squares. The result has one entry per
// class, at the class's own index, even for classes without objects. Objects of unknown classes
// are skipped, so the list need not be filtered first.
std::vector<SegmClassStats> ComputeClassStats(std::span<const SegmObject> objects, size_t classCount) {
  std::vector<SegmClassStats> stats(classCount);
  for (size_t i = 0; i < classCount; ++i) stats[i].classIndex = int32_t(i);
  for (const SegmObject& o : objects) {
    if (!KnownClass(o, classCount)) continue;
    SegmClassStats& c = stats[size_t(o.classIndex)];
    ++c.count;
    c.meanIntensity += o.meanIntensity;
    c.meanArea += o.area;
    c.meanPerimeter += o.perimeter;
  }
  for (SegmClassStats& c : stats) {
    // A class without objects would divide zero by zero and put NaN into the table.
    if (c.count == 0) continue;
    c.meanIntensity /= c.count;
    c.meanArea /= c.count;
    c.meanPerimeter /= c.count;
  }
  auto square = [](double v) { return v * v; };
  for (const SegmObject& o : objects) {
    if (!KnownClass(o, classCount)) continue;
    SegmClassStats& c = stats[size_t(o.classIndex)];
    c.sdIntensity += square(c.meanIntensity - o.meanIntensity);
    c.sdArea += square(c.meanArea - o.area);
    c.sdPerimeter += square(c.meanPerimeter - o.perimeter);
  }
  for (SegmClassStats& c : stats) {
    if (c.count == 0) continue;
    // Divides by n, not n - 1, so a class with one object gets deviation 0. Areas 2 and 4 have
    // mean 3, squares 1 + 1, and deviation sqrt(2 / 2) = 1.
    c.sdIntensity = std::sqrt(c.sdIntensity / c.count);
    c.sdArea = std::sqrt(c.sdArea / c.count);
    c.sdPerimeter = std::sqrt(c.sdPerimeter / c.count);
  }
  return stats;
}

// Scene 2 overrides the object mode, which matters again once the scene is another one.
CountTableView ChosenTableView(int scene, bool objectMode) {
  if (scene == 2) return CountTableView::kArea;
  return objectMode ? CountTableView::kObject : CountTableView::kCategory;
}

namespace {

// The position in these arrays is the column number that the sort switches and the row builders
// use.
constexpr CountHeaderKey kAreaHeaders[] = {{"ids_cate", nullptr}, {"ids_sheet4", nullptr}, {"ids_perct", nullptr}};
constexpr CountHeaderKey kObjectHeaders[] = {
    {"ids_index", nullptr},     {"ids_cate", nullptr}, {"ids_sheet2", nullptr},        {"ids_perimeter", nullptr},
    {"ids_sheet4", nullptr},    {"ids_perct", nullptr}, {"ids_meanintensity", nullptr},
};
constexpr CountHeaderKey kCategoryHeaders[] = {
    {"ids_cate", nullptr},          {"ids_count", nullptr},       {"ids_count", "ids_perct"},
    {"ids_intensity", "ids_mean"},  {"ids_intensity", "ids_sstd"}, {"ids_sheet4", "ids_mean"},
    {"ids_sheet4", "ids_sstd"},     {"ids_sheet4", "ids_perct"},  {"ids_perimeter", "ids_mean"},
    {"ids_perimeter", "ids_sstd"},
};

}  // namespace

// The spans point at arrays with static lifetime, so callers may keep them.
std::span<const CountHeaderKey> CountHeaderKeys(CountTableView view) {
  switch (view) {
    case CountTableView::kArea: return kAreaHeaders;
    case CountTableView::kObject: return kObjectHeaders;
    case CountTableView::kCategory: break;
  }
  return kCategoryHeaders;
}

int ColumnCount(CountTableView view) { return int(CountHeaderKeys(view).size()); }

namespace {

// Equal keys keep the library's order (objects come in id order, classes in class
// order), so an unstable sort with that tie-break gives the stable order without
// its buffer.
int64_t Order(const SegmObject& o) { return o.id; }
int64_t Order(const SegmClassStats& c) { return c.classIndex; }

// Compares keys with < alone, so a pair works as a key too. The tie-break needs distinct ids or
// class indices to give one definite order.
template <typename T, typename Key>
void SortBy(std::vector<T>& v, Key key) {
  std::sort(v.begin(), v.end(), [&key](const T& a, const T& b) {
    const auto ka = key(a), kb = key(b);
    return ka < kb || (!(kb < ka) && Order(a) < Order(b));
  });
}

}  // namespace

// Expects the list in the library's order: columns without a case, including -1 for none, leave it
// untouched, so an earlier sort would still show.
void SortDisplayObjects(std::vector<SegmObject>& display, CountTableView view, int column) {
  if (view == CountTableView::kArea) {
    // Area and share differ only by a constant factor, so both columns sort by area.
    if (column > 0) SortBy(display, [](const SegmObject& o) { return o.area; });
    return;
  }
  if (view != CountTableView::kObject) return;
  switch (column) {
    case 2:
      // Orders by x first; y decides only between equal x values.
      SortBy(display, [](const SegmObject& o) { return std::pair(o.centreX, o.centreY); });
      break;
    case 3: SortBy(display, [](const SegmObject& o) { return o.perimeter; }); break;
    case 4:
    case 5: SortBy(display, [](const SegmObject& o) { return o.area; }); break;
    case 6: SortBy(display, [](const SegmObject& o) { return o.meanIntensity; }); break;
    default: break;  // the id and class columns keep the library's order
  }
}

void SortDisplayClasses(std::vector<SegmClassStats>& display, int column) {
  using S = SegmClassStats;
  switch (column) {
    case 1:
    case 2: SortBy(display, [](const S& c) { return c.count; }); break;
    case 3: SortBy(display, [](const S& c) { return c.meanIntensity; }); break;
    case 4: SortBy(display, [](const S& c) { return c.sdIntensity; }); break;
    case 5: SortBy(display, [](const S& c) { return c.meanArea; }); break;
    case 6: SortBy(display, [](const S& c) { return c.sdArea; }); break;
    // Count times mean gives back the class's summed area, which orders like its share; an empty
    // class counts as 0.
    case 7: SortBy(display, [](const S& c) { return c.count * c.meanArea; }); break;
    case 8: SortBy(display, [](const S& c) { return c.meanPerimeter; }); break;
    case 9: SortBy(display, [](const S& c) { return c.sdPerimeter; }); break;
    default: break;  // the class column keeps class order
  }
}

namespace {

CountCell Name(int32_t classIndex) { return {.kind = CountCell::Kind::kClassName, .integer = classIndex}; }
CountCell Label(CountLabel label) { return {.kind = CountCell::Kind::kLabel, .integer = int32_t(label)}; }
CountCell Integer(int32_t v) { return {.kind = CountCell::Kind::kInteger, .integer = v}; }
CountCell Real(double v) { return {.kind = CountCell::Kind::kReal, .x = v}; }
CountCell Point(double x, double y) { return {.kind = CountCell::Kind::kPoint, .x = x, .y = y}; }
// Copies the text into the cell, so the cell doesn't depend on the source buffer. Text longer than
// the array is cut, and fixedSize carries the length because no terminator is written.
CountCell Fixed(std::string_view text) {
  CountCell c{.kind = CountCell::Kind::kFixed};
  c.fixedSize = uint8_t(std::min(text.size(), c.fixed.size()));
  std::memcpy(c.fixed.data(), text.data(), c.fixedSize);
  return c;
}

// Row i shows element i ascending, element n - 1 - i descending.
template <typename T, typename F>
void InDisplayOrder(std::span<const T> items, bool descending, F&& f) {
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i) f(items[descending ? n - 1 - i : i]);
}

// Without `table` the id cell is left out, so every later cell moves one place left; the running
// index k handles both layouts. Lengths are multiplied by the scale and areas by its square: at
// scale 0.5, an area of 400 pixels shows as 100.
void ObjectRows(const CountTableInput& in, bool table, const std::function<void(const CountRow&)>& out) {
  const double s = in.scale, s2 = in.scale * in.scale;
  const bool share = in.totalArea > 0;
  double perimeters = 0, areas = 0, intensities = 0, pixels = 0;
  InDisplayOrder(in.objects, in.descending, [&](const SegmObject& o) {
    CountRow r;
    int k = 0;
    if (table) r.cells[k++] = Integer(o.id);
    r.cells[k++] = Name(o.classIndex);
    r.cells[k++] = Point(double(o.centreX) * s, double(o.centreY) * s);
    r.cells[k++] = Real(o.perimeter * s);
    r.cells[k++] = Real(o.area * s2);
    if (share) {
      // Uses unscaled pixels on both sides, so calibration doesn't alter the share.
      r.cells[k++] = Real(o.area * 100 / in.totalArea);
    } else if (!table) {
      ++k;  // the sheet keeps the column, empty
    }
    r.cells[k++] = Real(o.meanIntensity);
    r.columns = table ? 7 : 6;
    r.itemData = o.id;
    perimeters += o.perimeter * s;
    areas += o.area * s2;
    intensities += o.meanIntensity;
    pixels += o.area;
    out(r);
  });
  const size_t n = in.objects.size();
  // Only the table gets summary rows, and only from two objects on, as a single row would equal
  // its own total.
  if (!table || n < 2) return;
  // The cells for class and centre stay empty. Areas of 300 and 100 in a total of 1000 give a
  // share of 40 in the total row and, with divisor 2, 20 in the average row. The negative item
  // data tells these rows from objects.
  auto summary = [&](CountLabel label, double divisor, int64_t item) {
    CountRow r;
    r.cells[0] = Label(label);
    r.cells[3] = Real(perimeters / divisor);
    r.cells[4] = Real(areas / divisor);
    int k = 5;
    if (share) r.cells[k++] = Real(pixels * 100 / (divisor * in.totalArea));
    r.cells[k] = Real(intensities / divisor);
    r.columns = 7;
    r.itemData = item;
    out(r);
  };
  summary(CountLabel::kTotal, 1, -1);
  summary(CountLabel::kAverage, double(n), -2);
}

void CategoryRows(const CountTableInput& in, const std::function<void(const CountRow&)>& out) {
  const double s = in.scale, s2 = in.scale * in.scale;
  int64_t counted = 0;
  for (const SegmClassStats& c : in.classes) counted += c.count;
  InDisplayOrder(in.classes, in.descending, [&](const SegmClassStats& c) {
    CountRow r;
    r.cells[0] = Name(c.classIndex);
    r.cells[1] = Integer(c.count);
    if (counted > 0) r.cells[2] = Real(double(c.count) * 100 / double(counted));
    // An empty class shows its count of 0 and leaves the statistics cells blank instead of showing
    // zeros as measurements.
    if (c.count > 0) {
      r.cells[3] = Real(c.meanIntensity);
      r.cells[4] = Real(c.sdIntensity);
      r.cells[5] = Real(c.meanArea * s2);
      // A standard deviation scales like the quantity itself, so for areas it takes the squared
      // factor once.
      r.cells[6] = Real(c.sdArea * s2);
      if (in.totalArea > 0) r.cells[7] = Real(c.count * c.meanArea * 100 / in.totalArea);
      r.cells[8] = Real(c.meanPerimeter * s);
      r.cells[9] = Real(c.sdPerimeter * s);
    }
    r.columns = 10;
    out(r);
  });
}

void AreaRows(const CountTableInput& in, const std::function<void(const CountRow&)>& out) {
  const double s2 = in.scale * in.scale;
  // Shares of a total that is not positive would be infinite: those cells stay empty.
  const bool share = in.totalArea > 0;
  // Stateful: Start comes first, then one Take per region in display order, and Rest only after
  // the last region.
  PercentRemainder remainder;
  remainder.Start(100, in.decimals);
  double regions = 0;
  InDisplayOrder(in.objects, in.descending, [&](const SegmObject& o) {
    CountRow r;
    r.cells[0] = Name(o.classIndex);
    r.cells[1] = Real(o.area * s2);
    if (share) r.cells[2] = Fixed(remainder.Take(o.area * 100 / in.totalArea));
    r.columns = 3;
    r.itemData = o.id;
    regions += o.area;
    out(r);
  });
  CountRow rest;
  rest.cells[0] = Label(CountLabel::kOther);
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. Regions
  // of 300 and 200 in a total of 1000 leave 500; regions adding up to 1100 leave 0, not -100.
  rest.cells[1] = Real((in.totalArea - std::clamp(regions, 0.0, std::max(in.totalArea, 0.0))) * s2);
  if (share) rest.cells[2] = Fixed(remainder.Rest());
  rest.columns = 3;
  // One past the number of regions: two regions give 3. This row comes last in either sort
  // direction.
  rest.itemData = int64_t(in.objects.size()) + 1;
  out(rest);
}

}  // namespace

// The target matters only to the object view. Each row is a local of its builder, so a callback
// that needs it later must copy it. The area view emits its closing row even without regions.
void ForEachCountRow(const CountTableInput& input, CountRowsFor target, const std::function<void(const CountRow&)>& row) {
  switch (input.view) {
    case CountTableView::kArea: AreaRows(input, row); break;
    case CountTableView::kObject: ObjectRows(input, target == CountRowsFor::kTable, row); break;
    case CountTableView::kCategory: CategoryRows(input, row); break;
  }
}

// Writes each double's bits lowest byte first by shifting, so the stored form doesn't depend on
// the machine's byte order. 1.0 becomes six zero bytes, then F0 and 3F.
std::vector<uint8_t> ColumnRatioBytes(std::span<const double> ratios) {
  std::vector<uint8_t> bytes(ratios.size() * 8);
  for (size_t i = 0; i < ratios.size(); ++i) {
    uint64_t bits;
    std::memcpy(&bits, &ratios[i], 8);
    for (int b = 0; b < 8; ++b) bytes[i * 8 + size_t(b)] = uint8_t(bits >> (8 * b));
  }
  return bytes;
}

// Falls back to equal shares as a whole when the data is absent, has the wrong length (seven
// columns need 56 bytes), or holds a non-finite value or an unusable sum.
std::vector<double> ReadColumnRatios(const std::optional<std::vector<uint8_t>>& stored, int columns) {
  if (columns <= 0) return {};
  const double equal = 1.0 / columns;
  std::vector<double> ratios(size_t(columns), equal);
  if (!stored || stored->size() != size_t(columns) * 8) return ratios;
  std::vector<double> read(static_cast<size_t>(columns));
  double sum = 0;
  for (size_t i = 0; i < read.size(); ++i) {
    uint64_t bits = 0;
    for (int b = 0; b < 8; ++b) bits |= uint64_t((*stored)[i * 8 + size_t(b)]) << (8 * b);
    std::memcpy(&read[i], &bits, 8);
    if (!std::isfinite(read[i])) return ratios;
    sum += read[i];
  }
  if (!(sum > 0) || !std::isfinite(sum)) return ratios;
  // Replaces only tiny or negative shares and doesn't rescale the others: 0.9 and 0 become 0.9 and
  // 0.5.
  for (double& r : read)
    if (r < 0.001) r = equal;
  return read;
}

// The shares need not add up to 1. With 500 available, 0.2 gives 100 pixels, and 0.01 gives 5
// unless the minimum is larger.
std::vector<int> ColumnWidthsFromRatios(std::span<const double> ratios, int available, int minimum) {
  // Far beyond any screen, and inside int whatever the stored ratio was.
  constexpr double kWidest = 1 << 20;
  std::vector<int> widths;
  widths.reserve(ratios.size());
  for (double r : ratios) {
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    const double w = std::clamp(std::round(double(available) * r), 0.0, kWidest);
    widths.push_back(std::max(int(w), minimum));
  }
  return widths;
}

}  // namespace kestrix
