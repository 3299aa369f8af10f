// Edge-directed demosaic (kind 2).
#pragma once

#include <cstdint>

#include "kernels/demosaic_args.h"

namespace ostrel {

// Border fill; then three passes over the inner pixels, each complete before the next:
// green at red and blue cells along the one of up, right, left, down with the smallest
// gradient (ties to the earlier); red and blue at green cells, horizontally and
// vertically, by green-guided interpolation; the missing one of red and blue at red and
// blue cells along the better diagonal (ties to the anti-diagonal). Passes 2 and 3 read
// the output back where it was written, so both row orders give the same image.
void DemosaicEdge(const DemosaicArgs8& args);
void DemosaicEdge16(const DemosaicArgs16& args);

// Green-guided interpolation of a colour between two opposite neighbours: v is the green
// at the pixel, g1 and g2 the greens and a1 and a2 the colour at the neighbours. Where
// green is strictly monotonic across the pixel the colour follows it proportionally,
// otherwise it is the neighbours' mean shifted by the green curvature / 4. The product is
// formed in 64 bits (16-bit samples overflow 32 bits).
int32_t EdgeInterp(int32_t v, int32_t g1, int32_t g2, int32_t a1, int32_t a2);

}  // namespace ostrel
