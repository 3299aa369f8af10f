// The built-in kernels and structuring elements, transcribed from their grids.
// Grids are written top row first with the anchor in the centre; kNo marks a
// position without an entry. Records are built at compile time.

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "filter_kernel.h"

namespace kestrix {
namespace {

// Turns compile-time grids into the constant kernel and element records that the four lookup
// functions at the end hand out. The grid builders fill a fixed-size cell array, Make gathers its
// occupied cells into a Table of offsets and weights, and Record wraps each Table in a
// FilterKernel that points into it. The records own nothing and rest on constant tables that live
// as long as the program, so callers may keep the pointers. kNo differs from a weight of 0: a 0
// cell still becomes an entry, a kNo cell does not.
constexpr int32_t kNo = INT32_MIN;
// The widest grid, "Circle 11x11", sets this. Every builder and Make use it as the row step
// whatever the grid's size, so they must agree on it.
constexpr int kMaxSide = 11;
constexpr int kMaxCells = kMaxSide * kMaxSide;
using Cells = std::array<int32_t, kMaxCells>;

// Cells of a size x size grid given row by row.
constexpr Cells Grid(int size, std::initializer_list<int32_t> values) {
  // The eighth value of a 5 x 5 grid has i = 7, so it goes to row 1, column 2, which is cell 1 *
  // 11 + 2 = 13. Cells beyond the given values stay kNo.
  Cells cells{};
  cells.fill(kNo);
  int i = 0;
  for (int32_t v : values) {
    cells[size_t((i / size) * kMaxSide + i % size)] = v;
    ++i;
  }
  return cells;
}

// Rows of the given widths, each centred, holding `around`, with `centre` at the
// centre (kNo for none).
constexpr Cells CentredRows(int size, std::initializer_list<int> widths, int32_t around, int32_t centre) {
  Cells cells{};
  cells.fill(kNo);
  int r = 0;
  for (int w : widths) {
    // A width of 3 in a grid of 5 fills columns 1 to 3. Widths need the parity of `size`: a width
    // of 2 would fill columns 1 and 2, off centre.
    for (int c = (size - w) / 2; c < (size + w) / 2; ++c) cells[size_t(r * kMaxSide + c)] = around;
    ++r;
  }
  // Written last, so that it replaces the value the middle row has just put there; kNo punches a
  // hole instead.
  cells[size_t((size / 2) * kMaxSide + size / 2)] = centre;
  return cells;
}

// A full square whose centre is overwritten at the end. Square(3, -1, 9) holds eight times -1 and
// one 9, so its weights sum to 1.
constexpr Cells Square(int size, int32_t around, int32_t centre) {
  Cells cells{};
  cells.fill(kNo);
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) cells[size_t(r * kMaxSide + c)] = around;
  cells[size_t((size / 2) * kMaxSide + size / 2)] = centre;
  return cells;
}

// `first` on one side of the anchor line, `second` on the other, nothing on it:
// rows above and below for `rows`, columns left and right otherwise.
constexpr Cells Halves(int size, bool rows, int32_t first, int32_t second) {
  Cells cells{};
  cells.fill(kNo);
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) {
      const int k = rows ? r : c;
      if (k != size / 2) cells[size_t(r * kMaxSide + c)] = k < size / 2 ? first : second;
    }
  return cells;
}

constexpr Cells Negated(Cells cells) {
  for (int32_t& v : cells)
    if (v != kNo) v = -v;
  return cells;
}

// The storage behind one record. Only the first `count` slots of `points` and `weights` are in
// use, and the same index in both belongs to the same entry.
struct Table {
  const char* name;
  int width, height, anchorX, anchorY;
  int32_t offset;
  int32_t count;
  std::array<KernelPoint, kMaxCells> points;
  std::array<int32_t, kMaxCells> weights;
};

// Gathers entries row by row from the top; `count` starts at 0 and serves as the next free slot.
// The box is size x size with the anchor in the middle, which needs an odd size.
constexpr Table Make(const char* name, int size, Cells cells, int32_t offset = 0) {
  Table t{name, size, size, size / 2, size / 2, offset, 0, {}, {}};
  const int anchor = size / 2;
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) {
      const int32_t v = cells[size_t(r * kMaxSide + c)];
      if (v == kNo) continue;
      // dy grows upwards while r grows downwards: the top left cell of a 3 x 3 grid becomes (-1,
      // 1). The convolution multiplies dy by the stride, so a positive dy reads a later row in
      // memory.
      t.points[size_t(t.count)] = {c - anchor, anchor - r};
      t.weights[size_t(t.count)] = v;
      ++t.count;
    }
  return t;
}

// A record drawn on a centred grid whose box is smaller: the points stay where they
// are relative to the anchor, which the box places as given.
constexpr Table InBox(Table t, int width, int height, int anchorX, int anchorY) {
  t.width = width;
  t.height = height;
  t.anchorX = anchorX;
  t.anchorY = anchorY;
  return t;
}

// Sixteen cells of -1 balance four 3s and one 4, so the sum is 0 and a flat area gives 0 at full
// strength. Negated keeps that balance for the well kernels.
constexpr Cells kTopHat5 = Grid(5, {kNo, -1, -1, -1, kNo, -1, -1, 3, -1, -1, -1, 3, 4, 3, -1,  //
                                    -1, -1, 3, -1, -1, kNo, -1, -1, -1, kNo});
constexpr Cells kTopHat7 = Grid(7, {kNo, kNo, -1, -1, -1, kNo, kNo,  //
                                    kNo, -1, -1, -1, -1, -1, kNo,    //
                                    -1, -1, 3, 3, 3, -1, -1,         //
                                    -1, -1, 3, 4, 3, -1, -1,         //
                                    -1, -1, 3, 3, 3, -1, -1,         //
                                    kNo, -1, -1, -1, -1, -1, kNo,    //
                                    kNo, kNo, -1, -1, -1, kNo, kNo});

// The names are lookup keys that the filter code spells out exactly, including the trailing space
// of "sculpt ". A renamed entry is no longer found and its filter returns 0.
constexpr Table kKernelTables[] = {
    Make("lopass 3x3", 3, Square(3, 1, kNo)),
    Make("lopass 5x5", 5, Square(5, 1, 1)),
    Make("lopass 7x7", 7, Square(7, 1, 1)),
    Make("hipass 3x3", 3, Square(3, -1, 9)),
    Make("hipass 5x5", 5, CentredRows(5, {3, 5, 5, 5, 3}, -1, 21)),
    Make("hipass 7x7", 7, CentredRows(7, {3, 5, 7, 7, 7, 5, 3}, -1, 37)),
    Make("gauss 3x3", 3, Grid(3, {1, 2, 1, 2, 4, 2, 1, 2, 1})),
    Make("gauss 5x5", 5, Grid(5, {1, 1, 2, 1, 1, 1, 2, 4, 2, 1, 2, 4, 8, 4, 2, 1, 2, 4, 2, 1, 1, 1, 2, 1, 1})),
    Make("gauss 7x7", 7,
         Grid(7, {1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 4, 2, 2, 1, 2, 2, 4, 8, 4, 2, 2, 2, 4, 8, 16, 8, 4, 2,  //
                  2, 2, 4, 8, 4, 2, 2, 1, 2, 2, 4, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1})),
    Make("higauss 5x5", 5,
         Grid(5, {kNo, -1, -1, -1, kNo, -1, kNo, 2, kNo, -1, -1, 2, 5, 2, -1, -1, kNo, 2, kNo, -1, kNo, -1, -1, -1, kNo})),
    Make("higauss 7x7", 7,
         Grid(7, {kNo, kNo, -1, -1, -1, kNo, kNo,  //
                  kNo, -1, -1, kNo, -1, -1, kNo,   //
                  -1, -1, 2, 4, 2, -1, -1,         //
                  -1, kNo, 4, 10, 4, kNo, -1,      //
                  -1, -1, 2, 4, 2, -1, -1,         //
                  kNo, -1, -1, kNo, -1, -1, kNo,   //
                  kNo, kNo, -1, -1, -1, kNo, kNo})),
    Make("higauss 9x9", 9,
         Grid(9, {-1, kNo, -1, -3, -4, -3, -1, kNo, -1,  //
                  kNo, -2, -7, -8, -7, -8, -7, -2, kNo,  //
                  -1, -7, -5, 3, 7, 3, -5, -7, -1,       //
                  -3, -8, 3, 19, 27, 19, 3, -8, -3,      //
                  -4, -7, 7, 27, 42, 27, 7, -7, -4,      //
                  -3, -8, 3, 19, 27, 19, 3, -8, -3,      //
                  -1, -7, -5, 3, 7, 3, -5, -7, -1,       //
                  kNo, -2, -7, -8, -7, -8, -7, -2, kNo,  //
                  -1, kNo, -1, -3, -4, -3, -1, kNo, -1})),
    Make("unsharp 3x3", 3, Square(3, -1, 17)),
    Make("unsharp 5x5", 5, Square(5, -1, 49)),
    Make("unsharp 7x7", 7, Square(7, -1, 97)),
    Make("laplace 3x3", 3, Square(3, -1, 8)),
    Make("laplace 5x5", 5,
         Grid(5, {kNo, -1, -1, -1, kNo, -1, kNo, 1, kNo, -1, -1, 1, 8, 1, -1, -1, kNo, 1, kNo, -1, kNo, -1, -1, -1, kNo})),
    Make("laplace 7x7", 7, Square(7, -1, 48)),
    Make("horzedge 3x3", 3, Grid(3, {-1, -2, -1, kNo, kNo, kNo, 1, 2, 1})),
    Make("horzedge 5x5", 5, Halves(5, true, -1, 1)),
    Make("horzedge 7x7", 7, Halves(7, true, -1, 1)),
    Make("vertedge 3x3", 3, Grid(3, {-1, kNo, 1, -2, kNo, 2, -1, kNo, 1})),
    Make("vertedge 5x5", 5, Halves(5, false, -1, 1)),
    Make("vertedge 7x7", 7, Halves(7, false, -1, 1)),
    Make("sculpt ", 3, Grid(3, {-1, kNo, kNo, kNo, kNo, kNo, kNo, kNo, 1}), 128),
    Make("tophat 3x3", 3, Square(3, -1, 8)),
    Make("tophat 5x5", 5, kTopHat5),
    Make("tophat 7x7", 7, kTopHat7),
    Make("well 3x3", 3, Negated(Square(3, -1, 8))),
    Make("well 5x5", 5, Negated(kTopHat5)),
    Make("well 7x7", 7, Negated(kTopHat7)),
};

// Elements: only their points matter (and, for the gradient, their zero weights).
constexpr Table kElementTables[] = {
    InBox(Make("Square 2x2", 3, Grid(3, {kNo, kNo, kNo, kNo, 0, 0, kNo, 0, 0})), 2, 2, 0, 0),
    InBox(Make("Row 3x1", 3, Grid(3, {kNo, kNo, kNo, 0, 0, 0, kNo, kNo, kNo})), 3, 1, 1, 0),
    InBox(Make("Colomn 1x3", 3, Grid(3, {kNo, 0, kNo, kNo, 0, kNo, kNo, 0, kNo})), 1, 3, 0, 1),
    Make("Cross 3x3", 3, Grid(3, {kNo, 0, kNo, 0, 0, 0, kNo, 0, kNo})),
    Make("Circle 5x5", 5, CentredRows(5, {3, 5, 5, 5, 3}, 0, 0)),
    Make("Circle 7x7", 7, CentredRows(7, {3, 5, 7, 7, 7, 5, 3}, 0, 0)),
    Make("Circle 11x11", 11, CentredRows(11, {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5}, 0, 0)),
    Make("Square 3x3", 3, Square(3, 0, 0)),
    Make("Square 5x5", 5, Square(5, 0, 0)),
    Make("Square 7x7", 7, Square(7, 0, 0)),
    // Only the kernel page's starting list uses the rings.
    Make("Ring 3x3", 3, Square(3, 0, kNo)),
    Make("Ring 5x5", 5, Grid(5, {kNo, 0, 0, 0, kNo, 0, 0, kNo, 0, 0, 0, kNo, kNo, kNo, 0,  //
                                 0, 0, kNo, 0, 0, kNo, 0, 0, 0, kNo})),
    Make("Ring 7x7", 7,
         Grid(7, {kNo, kNo, 0, 0, 0, kNo, kNo,  //
                  kNo, 0, 0, 0, 0, 0, kNo,      //
                  0, 0, kNo, kNo, kNo, 0, 0,    //
                  0, 0, kNo, kNo, kNo, 0, 0,    //
                  0, 0, kNo, kNo, kNo, 0, 0,    //
                  kNo, 0, 0, 0, 0, 0, kNo,      //
                  kNo, kNo, 0, 0, 0, kNo, kNo})),
};

// The one weight table of zeros every built-in element points to.
constexpr std::array<int32_t, kMaxCells> kZeroWeights{};

// FilterKernel takes the count before the offset, the reverse of their order in Table. Both are
// plain integers, so a swap would still compile.
constexpr FilterKernel Record(const Table& t, const int32_t* weights) {
  return {t.width, t.height, t.anchorX, t.anchorY, t.count, t.offset, t.points.data(), t.name, weights};
}

// Expands to one Record call per index, so the records keep the order of the tables.
template <size_t... I>
constexpr std::array<FilterKernel, sizeof...(I)> KernelRecords(std::index_sequence<I...>) {
  return {Record(kKernelTables[I], kKernelTables[I].weights.data())...};
}
template <size_t... I>
constexpr std::array<FilterKernel, sizeof...(I)> ElementRecords(std::index_sequence<I...>) {
  // All elements share one array of zeros, which is long enough because no grid has more than
  // kMaxCells entries.
  return {Record(kElementTables[I], kZeroWeights.data())...};
}

// The length comes from the table itself, so an added row gets its record without further change.
constexpr auto kKernels = KernelRecords(std::make_index_sequence<std::size(kKernelTables)>());
constexpr auto kElements = ElementRecords(std::make_index_sequence<std::size(kElementTables)>());

// Index of "Square 3x3" in kElementTables. The lookups below go by position, so inserting or
// moving an element before the rings shifts what they return.
constexpr int kFirstGradientElement = 7;

}  // namespace

std::span<const FilterKernel> BuiltInKernels() noexcept { return kKernels; }
std::span<const FilterKernel> BuiltInElements() noexcept { return kElements; }

// Exact, case-sensitive search, kernels before elements; the first match wins and an unknown name
// gives null.
const FilterKernel* FindBuiltInKernel(std::string_view name) noexcept {
  for (const auto* list : {&kKernels[0], &kElements[0]}) {
    // The loop variable is a bare pointer without a length, so the list is recognised by its
    // address.
    const size_t n = list == &kKernels[0] ? kKernels.size() : kElements.size();
    for (size_t i = 0; i < n; ++i)
      if (name == list[i].name) return &list[i];
  }
  return nullptr;
}

// Indices 0 to 6 run from "Square 2x2" to "Circle 11x11"; any other index gives null.
const FilterKernel* MorphologyElement(int index) noexcept {
  return index >= 0 && index < kFirstGradientElement ? &kElements[size_t(index)] : nullptr;
}

// Size indices 0, 1 and 2 give the 3 x 3, 5 x 5 and 7 x 7 squares at positions 7 to 9. The upper
// limit keeps index 3 from reaching "Ring 3x3".
const FilterKernel* GradientElement(int sizeIndex) noexcept {
  return sizeIndex >= 0 && sizeIndex < 3 ? &kElements[size_t(kFirstGradientElement + sizeIndex)] : nullptr;
}

}  // namespace kestrix
