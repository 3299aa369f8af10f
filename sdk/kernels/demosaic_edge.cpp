#include "kernels/demosaic_edge.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "kernels/bayer_border.h"
#include "kernels/demosaic_column_planes.h"
#include "kernels/demosaic_edge_forms.h"

// The plain form: the cell formulas over one lane.
#define OSTREL_LANES_TARGET
#include "kernels/demosaic_edge_body.h"

namespace ostrel {

namespace edge_detail {

// The vector forms, compiled for their instruction sets in their own files.
extern const EdgeRunForms kEdgeRun128;
extern const EdgeRunForms kEdgeRun256;
constexpr EdgeRunForms kEdgeRunPlain = EdgeRunFormsOf<simd::LanesScalar>(SimdLevel::kPlain);

const EdgeRunForms& EdgeRunFormsFor(SimdLevel level) {
  return FormsOfLevel(level, kEdgeRunPlain, kEdgeRun128, kEdgeRun256);
}

}  // namespace edge_detail

namespace {

using demosaic_detail::ColumnPlanesOf;
using demosaic_detail::InnerCellsEnd;
using edge_detail::EdgeRun;
using edge_detail::EdgeRunForms;
using edge_detail::EdgeSteps;
template <typename S>
using Kernel = size_t (*)(const EdgeRun<S>&, size_t, size_t);

// Cells of a frame of samples T: 16 bits hold everything 8-bit samples need.
template <typename T>
using CellOf = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;

// Runs the form's kernel over cells 1 .. end - 1 and the plain one over what is left.
template <typename S>
void RunCells(Kernel<S> form, Kernel<S> plain, const EdgeRun<S>& run, size_t end) {
  const size_t j = form(run, 1, end);
  if (j < end) plain(run, j, end);
}

// The image after the green estimate, as the cells read it: their own colour, which
// every pixel keeps from the raw frame (the border fill too), and the green of red and
// blue cells, the estimate at inner pixels and the border fill's elsewhere. Raw rows
// are split into column planes once (rows y - 2 .. y + 3 are kept while row y is
// finished, as the estimate of row y + 1 reads two rows beyond it), the greens of red
// and blue cells of rows y - 1 .. y + 1 in planes of their own (no cell reads a green
// two rows away).
template <typename T>
class EstimatedRows {
 public:
  using S = CellOf<T>;
  EstimatedRows(const DemosaicArgs<T>& a, const EdgeSteps<S>& form, const EdgeSteps<S>& plain, SimdLevel level)
      : a_(a), form_(form), plain_(plain), level_(level), raw_(a.width, 6, 1), green_(a.width, 3, 1) {
    // Where each sample of a window comes from depends on the Bayer group only, so on
    // the parities of the row and of the cells: a plane of a row (the raw ones for a
    // pixel's own colour, the green ones for the green of a red or blue pixel) and an
    // offset into it. Listed for the samples the cells read only: green cells read
    // their straight neighbours, red and blue ones their diagonal ones.
    for (int32_t rowParity = 0; rowParity < 2; ++rowParity)
      for (int32_t parity = 0; parity < 2; ++parity) {
        Window& window = windows_[rowParity][parity];
        const bool greenCells = a.Colour(parity, rowParity) == 1;
        for (int32_t dy = -2; dy <= 2; ++dy)
          for (int32_t dx = -2; dx <= 2; ++dx) {
            const int32_t column = parity + dx;
            const uint8_t colour = a.Colour(column, rowParity + dy);
            if (greenCells ? dx * dx + dy * dy > 1 : dx * dx != dy * dy) continue;
            for (int32_t k = 0; k < 3; ++k) {
              const bool own = colour == k, green = !own && k == 1 && dy >= -1 && dy <= 1;
              if (!own && !green) continue;
              window.entries[window.count++] = Source{uint8_t(k), uint8_t(dy + 2), uint8_t(dx + 2),
                                                      uint8_t((green ? 2 : 0) + (column & 1)), int8_t(column >> 1)};
            }
          }
      }
  }

  // The cells' window of row y's cells of `parity` (see EdgeRun::est); the samples
  // they never read keep what they held.
  void SetWindow(int32_t y, int32_t parity, const S* est[3][5][5]) {
    const S* planes[5][4];  // by dy + 2: raw even, raw odd, green even, green odd
    for (int32_t dy = -2; dy <= 2; ++dy) {
      const int32_t row = y + dy;
      planes[dy + 2][0] = raw_.Plane(row, 0, 0);
      planes[dy + 2][1] = raw_.Plane(row, 0, 1);
      planes[dy + 2][2] = green_.Plane(row, 0, 0);
      planes[dy + 2][3] = green_.Plane(row, 0, 1);
    }
    const Window& window = windows_[y & 1][parity];
    for (int32_t i = 0; i < window.count; ++i) {
      const Source& from = window.entries[i];
      est[from.k][from.dy][from.dx] = planes[from.dy][from.plane] + from.offset;
    }
  }

  // Rows this many apart have their samples in the same planes (both rings' sizes are
  // powers of two, of at least 2 rows, the period of the Bayer groups): their windows
  // and runs are the same.
  int32_t Period() const { return int32_t(std::max(raw_.RingRows(), green_.RingRows())); }

  // Row y's planes of its raw samples and of the greens of its red and blue cells, by
  // parity.
  const S* Raw(int32_t y, int32_t parity) { return raw_.Plane(y, 0, parity); }
  const S* Green(int32_t y, int32_t parity) { return green_.Plane(y, 0, parity); }

  // Fills the border pixels of `row` and keeps what the cells read of it.
  void Build(int32_t row) {
    const T* around[3] = {a_.RawRow(row > 0 ? row - 1 : row), a_.RawRow(row),
                          a_.RawRow(row + 1 < a_.height ? row + 1 : row)};
    if constexpr (sizeof(T) == 1) FillBayerBorderRow(a_, row, around, a_.OutRow(row));
    else FillBayerBorderRow16(a_, row, around, a_.OutRow(row));
    if (row < 2 || row >= a_.height - 2) {
      GreenFromOutput(row, 0, a_.width);
      return;
    }
    while (raw_next_ <= row + 2) {
      raw_.Split(a_.RawRow(raw_next_), a_.width, raw_next_, 0, level_);
      ++raw_next_;
    }
    const int32_t colour_parity = a_.Colour(0, row) == 1 ? 1 : 0;
    // Inner rows come in order from row 2: the first period of them sets the runs up.
    EdgeRun<S>& run = estimates_[size_t(row) % estimates_.size()];
    if (row - 2 < int32_t(estimates_.size())) {
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
          run.raw[dy + 2][dx + 2] = raw_.Shifted(row + dy, 0, colour_parity, dx);
      run.out[1] = green_.Plane(row, 0, colour_parity);
      run.max = SampleMax<T>(a_.bit_depth);
    }
    RunCells(form_.green_estimate, plain_.green_estimate, run, InnerCellsEnd(a_.width, colour_parity));
    GreenFromOutput(row, 0, 2);
    GreenFromOutput(row, a_.width - 2, a_.width);
  }

 private:
  // The greens of the red and blue pixels in [x0, x1) of `row` from the output buffer
  // (the border fill's values).
  void GreenFromOutput(int32_t row, int32_t x0, int32_t x1) {
    const T* out = a_.OutRow(row);
    for (int32_t x = x0; x < x1; ++x)
      if (a_.Colour(x, row) != 1) green_.Plane(row, 0, x & 1)[x >> 1] = S(out[size_t(x) * a_.out_channels + 1]);
  }

  struct Source {
    uint8_t k, dy, dx;  // the entry est[k][dy][dx]
    uint8_t plane;      // raw even, raw odd, green even, green odd
    int8_t offset;
  };
  struct Window {
    Source entries[75];
    int32_t count = 0;
  };

  const DemosaicArgs<T>& a_;
  Window windows_[2][2];  // [row parity][cell parity]
  const EdgeSteps<S>& form_;
  const EdgeSteps<S>& plain_;
  SimdLevel level_;
  ColumnPlanesOf<S> raw_;
  ColumnPlanesOf<S> green_;
  std::vector<EdgeRun<S>> estimates_ = std::vector<EdgeRun<S>>(size_t(Period()));  // by row, over the period
  int32_t raw_next_ = 0;
};

// Asks for the cache lines of third `part` (0..2) of `bytes` bytes at p. A prefetch
// never faults.
inline void PrefetchThird(const char* p, size_t bytes, int part) {
  const size_t lines = (bytes + 63) / 64;
  const size_t end = lines * size_t(part + 1) / 3;
  for (size_t i = lines * size_t(part) / 3; i < end; ++i) __builtin_prefetch(p + 64 * i);
}

template <typename T>
void Edge(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  if (a.width < 5 || a.height < 5) {  // no inner pixels
    if constexpr (sizeof(T) == 1) FillBayerBorder(a); else FillBayerBorder16(a);
    return;
  }
  using S = CellOf<T>;
  const EdgeRunForms& forms = edge_detail::EdgeRunFormsFor(demosaic_detail::DemosaicFormLevel());
  const EdgeSteps<S>& plain = edge_detail::EdgeRunFormsFor(SimdLevel::kPlain).Steps<S>();
  const EdgeSteps<S>& form = forms.Steps<S>();
  EstimatedRows<T> rows(a, form, plain, forms.level);
  ColumnPlanesOf<S> results(a.width, 1, 3);  // the row's computed samples by position
  // The runs of the rows of one period and their output samples by parity and
  // position, set up by the period's first rows.
  struct RowRuns {
    EdgeRun<S> run[2];
    const S* store[2][3];
  };
  std::vector<RowRuns> periodRuns(size_t(rows.Period()));
  for (int32_t r = 0; r < 3; ++r) rows.Build(r);
  for (int32_t y = 2; y < a.height - 2; ++y) {
    // The raw row split next is on its way while this row is computed, a third before
    // each of the row's three steps so the requests do not queue up behind each other.
    const T* rawAhead = y + 5 < a.height ? a.RawRow(y + 5) : nullptr;
    auto prefetch = [&](int part) {
      if (rawAhead != nullptr) PrefetchThird(reinterpret_cast<const char*>(rawAhead), size_t(a.width) * sizeof(T), part);
    };
    prefetch(0);
    if (y + 2 < a.height) {  // the ends of the output row whose border is filled next
      const T* next = a.OutRow(y + 2);
      __builtin_prefetch(next, 1);
      __builtin_prefetch(next + size_t(a.width - 1) * a.out_channels, 1);
    }
    rows.Build(y + 1);
    RowRuns& runs = periodRuns[size_t(y) % periodRuns.size()];
    const bool setUp = y - 2 < int32_t(periodRuns.size());
    for (int32_t parity = 0; parity < 2; ++parity) {
      prefetch(1 + parity);
      EdgeRun<S>& run = runs.run[parity];
      const uint8_t c = a.Colour(parity, y);
      if (setUp) {
        rows.SetWindow(y, parity, run.est);
        for (int32_t k = 0; k < 3; ++k) run.out[k] = results.Plane(0, k, parity);
        run.max = SampleMax<T>(a.bit_depth);
        run.own = c == 1 ? a.Colour(parity + 1, y) : c;
        run.other = c == 1 ? a.Colour(parity, y + 1) : 2 - c;
        // Samples the cells keep are stored from the planes they were read from.
        for (int32_t k = 0; k < 3; ++k) runs.store[parity][k] = run.out[k];
        runs.store[parity][c] = rows.Raw(y, parity);
        if (c != 1) runs.store[parity][1] = rows.Green(y, parity);
      }
      const size_t end = InnerCellsEnd(a.width, parity);
      if (c == 1) RunCells(form.green_cells, plain.green_cells, run, end);
      else RunCells(form.colour_cells, plain.colour_cells, run, end);
    }
    demosaic_detail::StoreInnerPixels(a, a.OutRow(y), runs.store, forms.level);
  }
  rows.Build(a.height - 1);  // the last row's border
}

}  // namespace

int32_t EdgeInterp(int32_t v, int32_t g1, int32_t g2, int32_t a1, int32_t a2) {
  return edge_detail::Interp<edge_detail::CellLanes<simd::LanesScalar, int32_t>>(v, g1, g2, a1, a2);
}

void DemosaicEdge(const DemosaicArgs8& args) { Edge(args); }
void DemosaicEdge16(const DemosaicArgs16& args) { Edge(args); }

}  // namespace ostrel
