#include "models/cmos_b/model_1237.h"

#include "models/cmos_b/raw_curve_1148.h"
#include "models/common/frame_row_named.h"

namespace ostrel::models::cmos_b {

const cmos_a::Row2C01& RowCModel1237() {
  static const cmos_a::Row2C01 row{
      .c2630 = {cmos_a::FrameRowNamed("CModel1237"),
                {{{3664, 2748}, {1832, 1374}, {912, 686}}},
                true,
                {.grid = 8, .min_width = 192, .min_height = 32}},
      // USB 3, USB 3 skipping, USB 2.
      .lines = {{{3900, 3900, 8200}, {2200, 2040, 4200}, {2040, 1200, 2040}}},
      .gain_floor = true,
      .raw8_curve = RawCurve1148().data(),
      .region_closes_without_id = true};
  return row;
}

}  // namespace ostrel::models::cmos_b
