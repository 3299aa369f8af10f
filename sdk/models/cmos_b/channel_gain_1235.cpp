/*
 * Turns a gain percentage into one sensor code and repeats it as register and value pairs, flat in
 * one array.
 */
#include "models/cmos_b/channel_gain_1235.h"

#include "models/frame/frame_math.h"

namespace ostrel::models::cmos_b {

namespace {
constexpr uint16_t kUnityCode1235 = 15;
}  // namespace

uint16_t ChannelGainCode1235(uint16_t gain_percent) {
  const uint32_t v = uint32_t(GainFloor(gain_percent)) * 15 / 100;
  if (v >= 1 && v <= 63) return uint16_t(v);
  // The halving drops the lowest bit, so neighbours share a code: 427 % gives v = 64 and 430 %
  // also 64, both code 96, and 853 % gives v = 127 and code 127. Codes 64 to 95 never come out.
  if (v >= 64 && v <= 127) return uint16_t(64 + v / 2);
  return kUnityCode1235;
}

std::array<uint16_t, 8> ChannelGainRows1235(uint16_t gain_percent) {
  const uint16_t value = uint16_t(0x100 + ChannelGainCode1235(gain_percent));
  return {0x2B, value, 0x2C, value, 0x2D, value, 0x2E, value};
}

}  // namespace ostrel::models::cmos_b
