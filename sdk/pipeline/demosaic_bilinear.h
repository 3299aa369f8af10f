// Bilinear demosaic: the default method (kind 0, kind 4 and any kind above 4).
#pragma once

#include "pipeline/demosaic_args.h"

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

}  // namespace ostrel
