// The fixed kernel table against the grids the kernel page documents for it: size,
// anchor, boost, and every point with its value (the order of points is free).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/filter_kernel.h"

namespace {

using kestrix::FilterKernel;

// Holds the expected filter grids as readable text and checks the built-in kernel table against
// them. Full, Halves and Disc build the regular grids and Documented keeps the whole list. One
// PointsOf overload parses a text grid and the other reads a FilterKernel; both give sorted (dx,
// dy, value) tuples, so the two vectors compare directly. The second test checks point counts and
// weight sums of a few kernels without going through the grids.
struct Entry {
  const char* name;
  // The anchor is a zero-based cell counted from the top left. Square 2x2 has it at 0, 0, so its
  // points are (0, 0), (1, 0), (0, -1) and (1, -1).
  int width, height, anchorX, anchorY;
  // Rows top to bottom separated by " / ", cells left to right, "." for no point.
  std::string cells;
  int boost = 0;
};

// A size x size grid of `v` everywhere, `centre` at the centre.
std::string Full(int size, const char* v, const char* centre = nullptr) {
  std::string out;
  for (int r = 0; r < size; ++r) {
    if (r) out += " / ";
    for (int c = 0; c < size; ++c) {
      if (c) out += ' ';
      // `centre` may itself be ".", which leaves a hole: Full(3, "0", ".") has eight points. The
      // size has to be odd for size / 2 to be the true middle.
      out += centre && r == size / 2 && c == size / 2 ? centre : v;
    }
  }
  return out;
}

// Rows of "first" above the middle row, of "second" below it, none in it; or, with
// `columns`, the same left and right of the middle column.
std::string Halves(int size, bool columns) {
  std::string out;
  for (int r = 0; r < size; ++r) {
    if (r) out += " / ";
    for (int c = 0; c < size; ++c) {
      if (c) out += ' ';
      const int k = columns ? c : r;
      // For size 5, indexes 0 and 1 give -1, index 2 gives no point, and 3 and 4 give 1, so the
      // weights add up to 0.
      out += k == size / 2 ? "." : k < size / 2 ? "-1" : "1";
    }
  }
  return out;
}

// Rows with the given numbers of centred cells of 0.
std::string Disc(int size, std::initializer_list<int> widths) {
  std::string out;
  int r = 0;
  for (int w : widths) {
    if (r++) out += " / ";
    for (int c = 0; c < size; ++c) {
      if (c) out += ' ';
      // The integer halves centre a row only when size and w are both odd or both even. Size 11
      // with w 5 fills columns 3 to 7.
      out += c >= (size - w) / 2 && c < (size + w) / 2 ? "0" : ".";
    }
  }
  return out;
}

const std::vector<Entry>& Documented() {
  // Built once, on the first call. The names are lookup keys and must stay spelled as in the
  // table, down to the blank that ends "sculpt ".
  static const std::vector<Entry> entries = {
      {"lopass 3x3", 3, 3, 1, 1, "1 1 1 / 1 . 1 / 1 1 1"},
      {"lopass 5x5", 5, 5, 2, 2, Full(5, "1")},
      {"lopass 7x7", 7, 7, 3, 3, Full(7, "1")},
      {"hipass 3x3", 3, 3, 1, 1, "-1 -1 -1 / -1 9 -1 / -1 -1 -1"},
      {"hipass 5x5", 5, 5, 2, 2, ". -1 -1 -1 . / -1 -1 -1 -1 -1 / -1 -1 21 -1 -1 / -1 -1 -1 -1 -1 / . -1 -1 -1 ."},
      {"hipass 7x7", 7, 7, 3, 3,
       ". . -1 -1 -1 . . / . -1 -1 -1 -1 -1 . / -1 -1 -1 -1 -1 -1 -1 / -1 -1 -1 37 -1 -1 -1 / "
       "-1 -1 -1 -1 -1 -1 -1 / . -1 -1 -1 -1 -1 . / . . -1 -1 -1 . ."},
      {"gauss 3x3", 3, 3, 1, 1, "1 2 1 / 2 4 2 / 1 2 1"},
      {"gauss 5x5", 5, 5, 2, 2, "1 1 2 1 1 / 1 2 4 2 1 / 2 4 8 4 2 / 1 2 4 2 1 / 1 1 2 1 1"},
      {"gauss 7x7", 7, 7, 3, 3,
       "1 1 2 2 2 1 1 / 1 2 2 4 2 2 1 / 2 2 4 8 4 2 2 / 2 4 8 16 8 4 2 / 2 2 4 8 4 2 2 / 1 2 2 4 2 2 1 / "
       "1 1 2 2 2 1 1"},
      {"higauss 5x5", 5, 5, 2, 2, ". -1 -1 -1 . / -1 . 2 . -1 / -1 2 5 2 -1 / -1 . 2 . -1 / . -1 -1 -1 ."},
      // The symmetric grid of the toolkit's filters (33 points, sum 10).
      {"higauss 7x7", 7, 7, 3, 3,
       ". . -1 -1 -1 . . / . -1 -1 . -1 -1 . / -1 -1 2 4 2 -1 -1 / -1 . 4 10 4 . -1 / -1 -1 2 4 2 -1 -1 / "
       ". -1 -1 . -1 -1 . / . . -1 -1 -1 . ."},
      {"higauss 9x9", 9, 9, 4, 4,
       "-1 . -1 -3 -4 -3 -1 . -1 / . -2 -7 -8 -7 -8 -7 -2 . / -1 -7 -5 3 7 3 -5 -7 -1 / "
       "-3 -8 3 19 27 19 3 -8 -3 / -4 -7 7 27 42 27 7 -7 -4 / -3 -8 3 19 27 19 3 -8 -3 / "
       "-1 -7 -5 3 7 3 -5 -7 -1 / . -2 -7 -8 -7 -8 -7 -2 . / -1 . -1 -3 -4 -3 -1 . -1"},
      {"unsharp 3x3", 3, 3, 1, 1, "-1 -1 -1 / -1 17 -1 / -1 -1 -1"},
      {"unsharp 5x5", 5, 5, 2, 2, Full(5, "-1", "49")},
      {"unsharp 7x7", 7, 7, 3, 3, Full(7, "-1", "97")},
      {"laplace 3x3", 3, 3, 1, 1, "-1 -1 -1 / -1 8 -1 / -1 -1 -1"},
      {"laplace 5x5", 5, 5, 2, 2, ". -1 -1 -1 . / -1 . 1 . -1 / -1 1 8 1 -1 / -1 . 1 . -1 / . -1 -1 -1 ."},
      {"laplace 7x7", 7, 7, 3, 3, Full(7, "-1", "48")},
      {"horzedge 3x3", 3, 3, 1, 1, "-1 -2 -1 / . . . / 1 2 1"},
      {"horzedge 5x5", 5, 5, 2, 2, Halves(5, false)},
      {"horzedge 7x7", 7, 7, 3, 3, Halves(7, false)},
      {"vertedge 3x3", 3, 3, 1, 1, "-1 . 1 / -2 . 2 / -1 . 1"},
      {"vertedge 5x5", 5, 5, 2, 2, Halves(5, true)},
      {"vertedge 7x7", 7, 7, 3, 3, Halves(7, true)},
      {"sculpt ", 3, 3, 1, 1, "-1 . . / . . . / . . 1", 128},
      {"tophat 3x3", 3, 3, 1, 1, "-1 -1 -1 / -1 8 -1 / -1 -1 -1"},
      {"tophat 5x5", 5, 5, 2, 2, ". -1 -1 -1 . / -1 -1 3 -1 -1 / -1 3 4 3 -1 / -1 -1 3 -1 -1 / . -1 -1 -1 ."},
      {"tophat 7x7", 7, 7, 3, 3,
       ". . -1 -1 -1 . . / . -1 -1 -1 -1 -1 . / -1 -1 3 3 3 -1 -1 / -1 -1 3 4 3 -1 -1 / -1 -1 3 3 3 -1 -1 / "
       ". -1 -1 -1 -1 -1 . / . . -1 -1 -1 . ."},
      {"well 3x3", 3, 3, 1, 1, "1 1 1 / 1 -8 1 / 1 1 1"},
      {"well 5x5", 5, 5, 2, 2, ". 1 1 1 . / 1 1 -3 1 1 / 1 -3 -4 -3 1 / 1 1 -3 1 1 / . 1 1 1 ."},
      {"well 7x7", 7, 7, 3, 3,
       ". . 1 1 1 . . / . 1 1 1 1 1 . / 1 1 -3 -3 -3 1 1 / 1 1 -3 -4 -3 1 1 / 1 1 -3 -3 -3 1 1 / "
       ". 1 1 1 1 1 . / . . 1 1 1 . ."},
      {"Square 2x2", 2, 2, 0, 0, "0 0 / 0 0"},
      {"Row 3x1", 3, 1, 1, 0, "0 0 0"},
      {"Colomn 1x3", 1, 3, 0, 1, "0 / 0 / 0"},
      {"Cross 3x3", 3, 3, 1, 1, ". 0 . / 0 0 0 / . 0 ."},
      {"Circle 5x5", 5, 5, 2, 2, ". 0 0 0 . / 0 0 0 0 0 / 0 0 0 0 0 / 0 0 0 0 0 / . 0 0 0 ."},
      {"Circle 7x7", 7, 7, 3, 3,
       ". . 0 0 0 . . / . 0 0 0 0 0 . / 0 0 0 0 0 0 0 / 0 0 0 0 0 0 0 / 0 0 0 0 0 0 0 / . 0 0 0 0 0 . / "
       ". . 0 0 0 . ."},
      {"Circle 11x11", 11, 11, 5, 5, Disc(11, {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5})},
      {"Ring 3x3", 3, 3, 1, 1, Full(3, "0", ".")},
      {"Ring 5x5", 5, 5, 2, 2, ". 0 0 0 . / 0 0 . 0 0 / 0 . . . 0 / 0 0 . 0 0 / . 0 0 0 ."},
      {"Ring 7x7", 7, 7, 3, 3,
       ". . 0 0 0 . . / . 0 0 0 0 0 . / 0 0 . . . 0 0 / 0 0 . . . 0 0 / 0 0 . . . 0 0 / . 0 0 0 0 0 . / "
       ". . 0 0 0 . ."},
      {"Square 3x3", 3, 3, 1, 1, Full(3, "0")},
      {"Square 5x5", 5, 5, 2, 2, Full(5, "0")},
      {"Square 7x7", 7, 7, 3, 3, Full(7, "0")},
  };
  return entries;
}

using Point = std::tuple<int, int, int>;  // dx, dy, value

// The points of a documented grid, relative to its anchor with y upwards; empty when
// the grid's shape does not match its size.
std::vector<Point> PointsOf(const Entry& e) {
  std::vector<Point> points;
  std::istringstream rows(e.cells);
  std::string token;
  int r = 0, c = 0;
  while (rows >> token) {
    if (token == "/") {
      // A row is checked when its slash arrives, so one that is a cell short or long rejects the
      // whole grid instead of passing as a different set of points.
      if (c != e.width) return {};
      ++r;
      c = 0;
      continue;
    }
    // A "0" is a real point of value 0, while "." only moves the column on. The top row of
    // horzedge 3x3 becomes (-1, 1, -1), (0, 1, -2) and (1, 1, -1).
    if (token != ".") points.emplace_back(c - e.anchorX, e.anchorY - r, std::stoi(token));
    ++c;
  }
  // No slash follows the last row, so its width is checked here, and r must have stopped at height
  // - 1. An empty text fails too, with c still 0.
  if (c != e.width || r != e.height - 1) return {};
  std::sort(points.begin(), points.end());
  return points;
}

std::vector<Point> PointsOf(const FilterKernel& k) {
  std::vector<Point> points;
  for (int i = 0; i < k.count; ++i) points.emplace_back(k.points[i].dx, k.points[i].dy, k.weights[i]);
  // Sorting drops the table's own order but keeps duplicates, so a point stored twice still makes
  // the comparison fail.
  std::sort(points.begin(), points.end());
  return points;
}

// The loop finds what is missing or different in the table; the size comparison after it catches
// an extra entry, which no documented name would ever look up.
TEST(FixedKernelTable, EveryEntryIsTheDocumentedGrid) {
  for (const Entry& e : Documented()) {
    SCOPED_TRACE(e.name);
    const FilterKernel* k = kestrix::FindBuiltInKernel(e.name);
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->name, e.name);
    EXPECT_EQ(std::tie(k->width, k->height, k->anchorX, k->anchorY),
              std::tie(e.width, e.height, e.anchorX, e.anchorY));
    EXPECT_EQ(k->offset, e.boost);
    const std::vector<Point> documented = PointsOf(e);
    // PointsOf answers a malformed grid with an empty list, which would otherwise equal a kernel
    // that has no points.
    ASSERT_FALSE(documented.empty()) << "the grid does not fit its size";
    EXPECT_EQ(PointsOf(*k), documented);
  }
  // Nothing in the table that is not documented.
  EXPECT_EQ(kestrix::BuiltInKernels().size() + kestrix::BuiltInElements().size(), Documented().size());
}

TEST(FixedKernelTable, CountsThatTheFiltersRelyOn) {
  struct Case {
    const char* name;
    int count, sum;
  };
  // Circle 5x5 has rows of 3, 5, 5, 5 and 3 points, 21 in all, each of value 0. The rows of
  // higauss 7x7 add up to -3, -4, 4, 16, 4, -4 and -3, which makes 10.
  const Case cases[] = {{"Circle 5x5", 21, 0}, {"Circle 7x7", 37, 0}, {"Circle 11x11", 97, 0},
                        {"Ring 5x5", 16, 0},   {"Ring 7x7", 28, 0},   {"higauss 7x7", 33, 10}};
  for (const Case& c : cases) {
    const FilterKernel* k = kestrix::FindBuiltInKernel(c.name);
    ASSERT_NE(k, nullptr) << c.name;
    EXPECT_EQ(k->count, c.count) << c.name;
    int sum = 0;
    for (int i = 0; i < k->count; ++i) sum += k->weights[i];
    EXPECT_EQ(sum, c.sum) << c.name;
  }
  EXPECT_EQ(kestrix::FindBuiltInKernel("sculpt"), nullptr) << "the name ends with a blank";
}

}  // namespace
