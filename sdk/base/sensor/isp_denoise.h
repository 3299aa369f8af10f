// Denoise coefficient tables of the camera-side denoise block: a range (intensity)
// table and a 5 x 5 spatial table of Gaussian weights scaled to 15.
#pragma once

#include <array>
#include <cstdint>

#include "win/hresult.h"

namespace ostrel {

using DenoiseRangeTable = std::array<int16_t, 64>;
using DenoiseSpatialTable = std::array<int16_t, 25>;  // row j first, then column k

// Strength 0 (off): both tables hold only 15 in their first entry; answers 8.
// Otherwise the range and spatial spreads of the strength band; answers 0.
HRESULT CalcDenoiseCoef(uint8_t strength, DenoiseRangeTable& range, DenoiseSpatialTable& spatial);

}  // namespace ostrel
