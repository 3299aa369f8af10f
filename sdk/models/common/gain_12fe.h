// Camera 12FE's gain, which uncooled_d's drivers send under their own names too: the
// 64-code table of the sibling camera whose controller takes the same codes (code 10
// up to 136 %) and the two sensor pairs a code makes.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_b {

// The gain code of the 64-row table (the first row whose bound is not below the gain;
// code 10 up to 136 %, 54 above 2218 %).
uint8_t GainToCodeTable(uint16_t gain_percent);
// 0x1008 = (code + 64) x 16 + code / 4, 0x1007 = code x 0x4000 + 0x263A (16 bits); the
// HDR conversion gain's fixed pair 0x0763 / 0x663A whatever the gain.
HwList GainList12FE(uint16_t gain_percent, bool hdr);

}  // namespace ostrel::models::uncooled_b
