// The colour-channel gain of the 3.1 MP sensor with 8-bit register addresses: one code
// for the four channel registers 0x2B-0x2E, each written 0x100 + code.
#pragma once

#include <array>
#include <cstdint>

namespace ostrel::models::cmos_b {

// v = g x 15 / 100 of the floored gain (below 100 % counts as 100 %): v for 1 to 63,
// 64 + v / 2 for 64 to 127, 15 (unity) beyond.
uint16_t ChannelGainCode1235(uint16_t gain_percent);

// The four {register, value} pairs of one gain.
std::array<uint16_t, 8> ChannelGainRows1235(uint16_t gain_percent);

}  // namespace ostrel::models::cmos_b
