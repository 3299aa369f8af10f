/*
 * Fills the frame's border, then works through the inner rows, keeping five raw rows split by
 * column parity. Cells of one parity in a row share a colour, so a single kernel handles the whole
 * run without testing colours per pixel. Results collect in three colour planes and are written
 * out once per row.
 */
#include "kernels/demosaic_vng.h"

#include "kernels/bayer_border.h"
#include "kernels/demosaic_column_planes.h"
#include "kernels/demosaic_vng_forms.h"

// The plain form: the cell formulas over one 32-bit lane.
#define OSTREL_LANES_TARGET
#include "kernels/demosaic_vng_body.h"

namespace ostrel {

namespace vng_detail {

// The vector forms, compiled for their instruction sets in their own files.
extern const VngRunForms kVngRun128;
extern const VngRunForms kVngRun256;
constexpr VngRunForms kVngRunPlain = VngRunFormsOf<simd::LanesScalar>(SimdLevel::kPlain);

const VngRunForms& VngRunFormsFor(SimdLevel level) {
  return FormsOfLevel(level, kVngRunPlain, kVngRun128, kVngRun256);
}

}  // namespace vng_detail

namespace {

using demosaic_detail::ColumnPlanes;
using vng_detail::VngRun;
using vng_detail::VngRunForms;

template <typename T>
void Vng(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  // Comes before the size test so that frames too small for a 5 x 5 window still get their border.
  if constexpr (sizeof(T) == 1) FillBayerBorder(a); else FillBayerBorder16(a);
  if (a.width < 5 || a.height < 5) return;  // no inner pixels
  const VngRunForms& plain = vng_detail::VngRunFormsFor(SimdLevel::kPlain);
  const VngRunForms& form =
      vng_detail::VngRunFormsFor(demosaic_detail::DemosaicFormLevel());
  const int32_t max = SampleMax<T>(a.bit_depth);
  ColumnPlanes raw(a.width, 5, 1);      // raw rows y - 2 .. y + 2
  ColumnPlanes results(a.width, 1, 3);  // the row's output samples by position
  // Rows 0 to 3 go in ahead, so row y + 2 completes the window: at y = 2 it holds rows 0 to 4.
  for (int32_t r = 0; r < 4; ++r) raw.Split(a.RawRow(r), a.width, r, 0);
  for (int32_t y = 2; y < a.height - 2; ++y) {
    raw.Split(a.RawRow(y + 2), a.width, y + 2, 0);
    for (int32_t parity = 0; parity < 2; ++parity) {
      VngRun run;
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) run.p[dy + 2][dx + 2] = raw.Shifted(y + dy, 0, parity, dx);
      run.max = max;
      const uint8_t c = a.Colour(parity, y);
      const bool green = c == 1;
      // At green cells the kernels put the horizontal neighbours' colour in first and the vertical
      // neighbours' in second. Elsewhere first is green and second is 2 - c, so 0 gives 2.
      const uint8_t first = green ? a.Colour(parity + 1, y) : 1;
      const uint8_t second = green ? a.Colour(parity, y + 1) : uint8_t(2 - c);
      run.own = results.Plane(0, c, parity);
      run.first = results.Plane(0, first, parity);
      run.second = results.Plane(0, second, parity);
      const size_t end = demosaic_detail::InnerCellsEnd(a.width, parity);
      const auto kernel = green ? form.green : form.colour;
      const size_t j = kernel(run, 1, end);
      // With eight lanes and end 12, the vector form does cells 1 to 8 and returns 9; the one-lane
      // form finishes 9 to 11.
      if (j < end) (green ? plain.green : plain.colour)(run, j, end);
    }
    demosaic_detail::StoreInnerPixels(a, a.OutRow(y), results, 0, form.level);
  }
}

}  // namespace

void DemosaicVng(const DemosaicArgs8& args) { Vng(args); }
void DemosaicVng16(const DemosaicArgs16& args) { Vng(args); }

}  // namespace ostrel
