// Variable-number-of-gradients demosaic (kind 1).
#pragma once

#include "kernels/demosaic_args.h"

namespace ostrel {

// Border fill, then for every inner pixel eight gradients N, E, W, S, NE, SE, NW, SW over
// its 5 x 5 window; the directions whose gradient is at most min + max / 2 are selected
// and each missing colour becomes the pixel's own sample plus the mean colour difference
// over them (truncated, clamped to 0..2^bit_depth - 1). Only raw samples are read, so
// the visiting order does not matter. The output order comes from the arrangement table.
void DemosaicVng(const DemosaicArgs8& args);
void DemosaicVng16(const DemosaicArgs16& args);

}  // namespace ostrel
