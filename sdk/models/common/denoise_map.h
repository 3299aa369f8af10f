// The camera-side denoise block's coefficients as the boards' FPGAs take them: 22 of the
// 64 range weights (R0-R10, then every third to R31 and every fifth to R51) and the six
// spatial weights at squared distances 0, 1, 2, 4, 5 and 8 (S0, S1, S6, S10, S11, S12),
// each at a register of the board's, then the block's control register. Boards differ
// only in those registers and in what the control register takes, so a board is a map.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/isp_denoise.h"
#include "models/frame/hw_list.h"

namespace ostrel::models {

// Where in the coefficient tables the board's weights come from.
inline constexpr std::array<uint8_t, 22> kDenoiseRangeEntries = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                                 13, 16, 19, 22, 25, 28, 31, 36, 41, 46, 51};
inline constexpr std::array<uint8_t, 6> kDenoiseSpatialEntries = {0, 1, 6, 10, 11, 12};

// What the control register is given.
enum class DenoiseControl : uint8_t {
  kAnswer,    // what the coefficient routine answers: 8 for strength 0 (off), else 0
  kStrength,  // the strength itself
};

struct DenoiseMap {
  std::array<uint16_t, 22> range{};  // the registers of the weights of kDenoiseRangeEntries
  std::array<uint16_t, 6> spatial{};
  uint16_t control_reg = 0;
  DenoiseControl control = DenoiseControl::kAnswer;
};

// The weights one register apart from 0x8100 and the control at 0x8000: the burst
// block of the cooled boards (group 2 and 3) and of the later SWIR board.
inline constexpr DenoiseMap kDenoiseBurstMap = [] {
  DenoiseMap m{.control_reg = 0x8000};
  for (size_t i = 0; i < m.range.size(); ++i) m.range[i] = uint16_t(0x8100 + 0x100 * i);
  for (size_t i = 0; i < m.spatial.size(); ++i) m.spatial[i] = uint16_t(0x8100 + 0x100 * (m.range.size() + i));
  return m;
}();

// The image block from 0x6000 with the control at 0xF800 (720 x 576, CM2913, SWIR boards).
inline constexpr DenoiseMap kDenoiseImageBlockMap{
    .range = {0x6000, 0x6200, 0x6400, 0x6600, 0x6800, 0x6A00, 0x6C00, 0x6E00, 0x7000, 0xC200, 0xC400,
              0xC600, 0xC800, 0xCA00, 0xCC00, 0xCE00, 0x7200, 0x7400, 0xD400, 0xD600, 0xD800, 0xDA00},
    .spatial = {0xDC00, 0xDE00, 0x7600, 0xF200, 0xF400, 0xF600},
    .control_reg = 0xF800};

// The coefficient tables of a strength (zero-filled first: the routine sets only the
// entries its strength uses, and every weight sent must be a defined value).
struct DenoiseWeights {
  DenoiseRangeTable range{};
  DenoiseSpatialTable spatial{};
  uint16_t answer = 0;  // the routine's answer
};
DenoiseWeights DenoiseWeightsOf(uint8_t strength);

// The 22 range weights, the six spatial ones and the control of `strength` at the map's
// registers, in that order.
HwList DenoiseCoefficientList(const DenoiseMap& map, uint8_t strength);

}  // namespace ostrel::models
