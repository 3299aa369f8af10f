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

}  // namespace ostrel
