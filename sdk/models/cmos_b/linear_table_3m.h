// The 8-bit linear look-up table of the 3.1 MP and 2 MP CMOS cameras (the 16-bit-register
// sensor's C310, 3310, 3312 and B310, the 8-bit-address sensor's 1186, A310, F310, A312
// and F200): 256 raw-to-output bytes the constructor hands to the
// pipeline as its 8-bit linear table (no 16-bit table), as the camera interface's
// put_Linear would. Low values are pressed down a little; 174 and up pass unchanged.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {
class PlBase;
}

namespace ostrel::models::cmos_b {

std::span<const uint8_t, 256> LinearTable3m();

// Sets the table as `base`'s 8-bit linear table and gives it to an 8-bit pipeline that
// exists already; a pipeline made later takes it from the base.
void InstallLinearTable3m(PlBase& base);

}  // namespace ostrel::models::cmos_b
