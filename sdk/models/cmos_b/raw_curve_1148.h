// The 8-bit raw curve of the 10 MP 16-bit-register sensor's cameras (1148, C010, 3010 on
// CCmos, 1237 on C2630): 256 raw-to-output bytes rising from 0 to 255 that the
// constructor hands to the pipeline as its 8-bit linear table. The darkest samples are
// pressed down (0-3 to 0, 4-6 to 1, 7 to 2); mid-grey 128 maps to 127; the curve then
// climbs straight to 255.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {
class PlBase;
}

namespace ostrel::models::cmos_b {

std::span<const uint8_t, 256> RawCurve1148();

// Sets the curve as `base`'s 8-bit linear table and gives it to an 8-bit pipeline that
// exists already; a pipeline made later takes it from the base.
void InstallRawCurve1148(PlBase& base);

}  // namespace ostrel::models::cmos_b
