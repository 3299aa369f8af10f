// The network camera's frame-rate arithmetic from its self-description: the line
// time, the largest and smallest frame rate, and the wait percent a start uses. Every
// divisor comes from the camera, so a zero one answers the defaults (largest 0,
// smallest 1) instead of dividing by it; products are taken in 64-bit.
#pragma once

#include <cstdint>

#include "network/discovery_record.h"

namespace ostrel {

struct RateInputs {
  const DescResolution* res = nullptr;  // the current resolution's entry
  uint32_t depth = 0;                   // readout depth index: 0 up to 8 bits, 1 deeper
  int32_t roi[4] = {0, 0, 0, 0};        // left, top, right, bottom; all 0: none
  uint32_t vminmargin = 0, sensorclock = 0, vminmax = 0;
};

uint32_t LineTime(const RateInputs& in);
uint32_t GetMaxFrameRate(const RateInputs& in, uint32_t bandwidth);
uint32_t GetMinFrameRate(const RateInputs& in);

// The wait percent of a start: the override in 0..100, else 100 in trigger mode, else
// 0 in real-time mode, else the library option (kept within 0..100).
uint32_t StartWaitPercent(int32_t override_percent, uint8_t trigger_mode, bool realtime, int32_t option);

}  // namespace ostrel
