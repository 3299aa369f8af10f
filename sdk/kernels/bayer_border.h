// Border fill shared by every demosaic: the two outermost rows and columns of the
// output, each missing colour the mean of the 3 x 3 neighbours of that colour.
#pragma once

#include "kernels/demosaic_args.h"

namespace ostrel {

// Fills the band of pixels with x < 2, x >= width - 2, y < 2 or y >= height - 2.
// A pixel's own colour is its raw sample; each other colour is the mean (double
// precision, truncated, limited to 2^bit_depth - 1) of the neighbours of that colour
// that lie inside the frame. Frames narrower or lower than 4 pixels are left untouched.
void FillBayerBorder(const DemosaicArgs8& args);
void FillBayerBorder16(const DemosaicArgs16& args);

// The border pixels of image row y alone (all of it in the two outer rows, else its
// two outer columns at each end), written to `out` (that row of the output), reading
// raw rows y - 1, y and y + 1 from rows[0..2] (entries outside the frame are not
// read). The frame form is these rows in order. Callers check DemosaicArgsUsable.
void FillBayerBorderRow(const DemosaicArgs8& args, int32_t y, const uint8_t* const* rows, uint8_t* out);
void FillBayerBorderRow16(const DemosaicArgs16& args, int32_t y, const uint16_t* const* rows, uint16_t* out);

}  // namespace ostrel
