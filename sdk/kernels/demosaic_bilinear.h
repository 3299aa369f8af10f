// Bilinear demosaic: the default method (kind 0, kind 4 and any kind above 4).
#pragma once

#include "kernels/cpu_dispatch.h"
#include "kernels/demosaic_args.h"

namespace ostrel {

// Border fill, then 2 x 2 blocks from (2, 2) covering the inner area (for an odd size
// the last block column / row ends on the border band at width - 2 / height - 2 and
// overwrites it). Green cell: green = (own + upper-left) >> 1, the other two colours the
// means of the left/right and upper/lower pairs. Red or blue cell: own sample, green the
// mean of the 4 direct neighbours, the other colour the mean of the 4 diagonal ones.
// Only raw samples are read and nothing is clamped. The output order (B, G, R or
// R, G, B) comes from the arrangement table alone, so one kernel serves both orders.
void DemosaicBilinear(const DemosaicArgs8& args);
void DemosaicBilinear16(const DemosaicArgs16& args);

// Image row y alone, written to `out` (that row of the output), from raw rows y - 1, y
// and y + 1 in rows[0..2] (those outside the frame are not read): the frame form is
// these rows in order, so a frame may be demosaiced band by band. Callers check
// DemosaicArgsUsable.
void DemosaicBilinearRow(const DemosaicArgs8& args, int32_t y, const uint8_t* const* rows, uint8_t* out);
void DemosaicBilinearRow16(const DemosaicArgs16& args, int32_t y, const uint16_t* const* rows, uint16_t* out);

// The inner formulas over one image row y, in the form of one level:
// output pixels [xBegin, xEnd) of `out` (the output row of image row y) from raw rows
// y - 1, y and y + 1. xBegin is even and at least 2, xEnd at most width - 1.
// firstGreen: the cell at even x is green; own: the output position (0 or 2) of the
// row's red or blue cells; channels: 3 or 4 (the fourth sample is kept). All forms
// write identical bytes; DemosaicBilinear and DemosaicBilinear16 run the form of
// ActiveSimdLevel(). (16-bit samples have no 128-bit form of their own: it is the
// plain one.)
struct BilinearRowForms {
  SimdLevel level;
  void (*row8)(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out,
               int32_t xBegin, int32_t xEnd, bool firstGreen, int32_t own, int32_t channels);
  void (*row16)(const uint16_t* up, const uint16_t* mid, const uint16_t* down, uint16_t* out,
                int32_t xBegin, int32_t xEnd, bool firstGreen, int32_t own, int32_t channels);
};

// Not guarded: callers check CpuSupportsSimdLevel.
const BilinearRowForms& BilinearRowFormsFor(SimdLevel level);

}  // namespace ostrel
