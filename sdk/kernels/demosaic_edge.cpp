#include "kernels/demosaic_edge.h"

#include "kernels/bayer_border.h"
#include "kernels/demosaic_column_planes.h"
#include "kernels/demosaic_edge_forms.h"

// The plain form: the cell formulas over one 32-bit lane.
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

using demosaic_detail::ColumnPlanes;
using demosaic_detail::InnerCellsEnd;
using edge_detail::EdgeRun;
using edge_detail::EdgeRunForms;
using Kernel = size_t (*)(const EdgeRun&, size_t, size_t);

// Runs the form's kernel over cells 1 .. end - 1 and the plain one over what is left.
void RunCells(Kernel form, Kernel plain, const EdgeRun& run, size_t end) {
  const size_t j = form(run, 1, end);
  if (j < end) plain(run, j, end);
}

// The image after the green estimate, five rows at a time (rows y - 2 .. y + 2 of the
// row being finished), each row built once: border pixels as the border fill wrote
// them, inner red and blue cells their raw sample and the green estimate, inner green
// cells their raw sample (their other samples are never read).
template <typename T>
class EstimatedRows {
 public:
  EstimatedRows(const DemosaicArgs<T>& a, const EdgeRunForms& form, const EdgeRunForms& plain)
      : a_(a), form_(form), plain_(plain), raw_(a.width, 5, 1), est_(a.width, 5, 3) {}

  ColumnPlanes& Planes() { return est_; }

  void Build(int32_t row) {
    if (row < 2 || row >= a_.height - 2) {
      CopyFromOutput(row, 0, a_.width);
      return;
    }
    while (raw_next_ <= row + 2) {
      raw_.Split(a_.RawRow(raw_next_), a_.width, raw_next_, 0);
      ++raw_next_;
    }
    const uint8_t even = a_.Colour(0, row);
    const int32_t colour_parity = even == 1 ? 1 : 0;
    const uint8_t c = a_.Colour(colour_parity, row);
    // Inner cells keep their raw sample: green cells at position 1, red and blue
    // cells at their own (their position 1 gets the green estimate below; the border
    // cells are copied from the output last).
    est_.CopyPlane(raw_, row, 0, row, 1, 1 - colour_parity);
    est_.CopyPlane(raw_, row, 0, row, c, colour_parity);
    EdgeRun run{};
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = -2; dx <= 2; ++dx)
        run.raw[dy + 2][dx + 2] = raw_.Shifted(row + dy, 0, colour_parity, dx);
    run.out[1] = est_.Plane(row, 1, colour_parity);
    run.max = SampleMax<T>(a_.bit_depth);
    RunCells(form_.green_estimate, plain_.green_estimate, run, InnerCellsEnd(a_.width, colour_parity));
    CopyFromOutput(row, 0, 2);
    CopyFromOutput(row, a_.width - 2, a_.width);
  }

 private:
  // Pixels [x0, x1) of `row` from the output buffer (the border fill's values).
  void CopyFromOutput(int32_t row, int32_t x0, int32_t x1) {
    const T* out = a_.OutRow(row);
    for (int32_t k = 0; k < 3; ++k)
      for (int32_t x = x0; x < x1; ++x) est_.Plane(row, k, x & 1)[x >> 1] = out[size_t(x) * a_.out_channels + size_t(k)];
  }

  const DemosaicArgs<T>& a_;
  const EdgeRunForms& form_;
  const EdgeRunForms& plain_;
  ColumnPlanes raw_;
  ColumnPlanes est_;
  int32_t raw_next_ = 0;
};

template <typename T>
void Edge(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  if constexpr (sizeof(T) == 1) FillBayerBorder(a); else FillBayerBorder16(a);
  if (a.width < 5 || a.height < 5) return;  // no inner pixels
  const EdgeRunForms& plain = edge_detail::EdgeRunFormsFor(SimdLevel::kPlain);
  const EdgeRunForms& form = edge_detail::EdgeRunFormsFor(demosaic_detail::DemosaicFormLevel());
  EstimatedRows<T> rows(a, form, plain);
  ColumnPlanes& est = rows.Planes();
  ColumnPlanes results(a.width, 1, 3);  // the row's output samples by position
  for (int32_t r = 0; r < 4; ++r) rows.Build(r);
  for (int32_t y = 2; y < a.height - 2; ++y) {
    rows.Build(y + 2);
    for (int32_t parity = 0; parity < 2; ++parity) {
      EdgeRun run{};
      for (int32_t k = 0; k < 3; ++k)
        for (int32_t dy = -2; dy <= 2; ++dy)
          for (int32_t dx = -2; dx <= 2; ++dx)
            run.est[k][dy + 2][dx + 2] = est.Shifted(y + dy, k, parity, dx);
      for (int32_t k = 0; k < 3; ++k) run.out[k] = results.Plane(0, k, parity);
      run.max = SampleMax<T>(a.bit_depth);
      run.wide = sizeof(T) == 2;
      const uint8_t c = a.Colour(parity, y);
      const size_t end = InnerCellsEnd(a.width, parity);
      if (c == 1) {
        run.own = a.Colour(parity + 1, y);
        run.other = a.Colour(parity, y + 1);
        RunCells(form.green_cells, plain.green_cells, run, end);
      } else {
        run.own = c;
        run.other = 2 - c;
        RunCells(form.colour_cells, plain.colour_cells, run, end);
      }
    }
    demosaic_detail::StoreInnerPixels(a, a.OutRow(y), results, 0, form.level);
  }
}

}  // namespace

int32_t EdgeInterp(int32_t v, int32_t g1, int32_t g2, int32_t a1, int32_t a2) {
  return edge_detail::Interp<simd::LanesScalar>(v, g1, g2, a1, a2);
}

void DemosaicEdge(const DemosaicArgs8& args) { Edge(args); }
void DemosaicEdge16(const DemosaicArgs16& args) { Edge(args); }

}  // namespace ostrel
