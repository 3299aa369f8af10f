// A group-F mechanism first used by cameras 1227 and 1225 and shared with 1288: the
// camera-side denoise block's weights. The FPGA takes 22 of the 64 range weights (R0-R10,
// then every third to R31 and every fifth to R51) and the spatial weights at squared
// distances 0, 1, 2, 4, 5 and 8 (S0, S1, S6, S10, S11, S12), each at a register of the
// model's; only the registers differ between the models.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/isp_denoise.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_f {

inline constexpr std::array<uint8_t, 22> kDenoiseRangeIndexF = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                                13, 16, 19, 22, 25, 28, 31, 36, 41, 46, 51};
inline constexpr std::array<uint8_t, 6> kDenoiseSpatialIndexF = {0, 1, 6, 10, 11, 12};

struct DenoiseRegistersF {
  std::array<uint16_t, 22> range{};
  std::array<uint16_t, 6> spatial{};
};

struct DenoiseWeightsF {
  DenoiseRangeTable range{};
  DenoiseSpatialTable spatial{};
  uint16_t mode = 0;  // what the coefficient routine answers: 8 for level 0, else 0
};
DenoiseWeightsF DenoiseWeightsOfF(uint8_t strength);

// The 22 range and then the 6 spatial weights at `regs`, in that order.
HwList DenoiseWeightListF(const DenoiseWeightsF& w, const DenoiseRegistersF& regs);

}  // namespace ostrel::models::uncooled_f
