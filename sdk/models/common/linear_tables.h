// The 8-bit linear look-up tables the CMOS cameras of group B (and the CCD cameras) hand the pipeline at
// construction, as the camera interface's put_Linear would (no 16-bit table): 256
// raw-to-output bytes each.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {
class PlBase;
}

namespace ostrel::models::cmos_b {

// The 3.1 MP and 2 MP cameras' (the 16-bit-register sensor's C310, 3310, 3312 and B310,
// the 8-bit-address sensor's 1186, A310, F310, A312 and F200): low values pressed down a
// little, 174 and up unchanged.
std::span<const uint8_t, 256> LinearTable3m();

// The 14 MP 0x2Exx sensor's cameras' (C014, 3014, 3BB4 on USB 3, A014, F014, FC15 on
// USB 2): the first ten values black, 224 and up unchanged.
std::span<const uint8_t, 256> LinearTable14m();

// Sets `table` (256 bytes, kept by the caller) as `base`'s 8-bit linear table and gives it
// to an 8-bit pipeline that exists already; a pipeline made later takes it from the base.
void InstallLinearTable(PlBase& base, const uint8_t* table);
void InstallLinearTable3m(PlBase& base);
void InstallLinearTable14m(PlBase& base);

}  // namespace ostrel::models::cmos_b
