// The 1920 x 1080 frame-memory camera 14C2 (chip id 0x462C): one resolution, a
// single-register gain and a two-state conversion gain. One line of the exposure
// counts L / 37.125 microseconds; the frame counts back from H + 90 with the shutter one
// line short, long exposures at lines + 8 with the shutter at 7. The depth switch sends
// the sensor's depth rows and pushes gain and exposure; the start is its own step list.
// Everything else is the frame-memory family's: CFrameMemory runs this row
// (common/frame_memory_family.h).
#pragma once

#include <cstdint>

#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b {

extern const FrameMemoryRow kCModel14C2;

inline constexpr double kLineClock14C2 = 37.125;  // line-length units per microsecond
inline constexpr uint16_t kGainCap14C2 = 238;      // the sensor's highest gain code

// Lines round(t x 37.125 / L) (0 for L 0 or past 32 bits, then at least 1), counted
// back from c = H + 90 with the shutter at c - lines - 1; from c - 7 lines on the frame
// is lines + 8 (0xFFFFFFFF from 0xFFFFFFF7 lines) with the shutter at 7.
ShutterTiming Exposure14C2(const FmExposureInputs& in);
// The shutter's 20 bits at 0x3020-0x3022 between the sensor's hold (0x3001), then the
// frame length halves.
HwList ExposureList14C2(const ShutterTiming& timing);
// trunc(log10(g / 100) x 200 / 3), the gain floored at 100 % and the code capped at
// 238, at 0x3014.
HwList GainList14C2(uint32_t gain_percent);
uint32_t LineLength14C2(const FmLineInputs& in);
// 0x300A / 0x300B (one bit) between the hold: v deep, v x 4 at 8 bits.
HwList BlackLevelList14C2(int32_t level, bool deep);
HwList WindowList14C2(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The 19-row readout table.
HwList ReadoutList14C2(uint8_t index, bool deep);
// The readout table's rows that follow the depth, as the depth switch sends them.
HwList DepthList14C2(bool deep);
// 0x3009 = 0x10 for high conversion gain and HDR, 0 for low.
HwList ConversionGainList14C2(int32_t cg, uint8_t index, bool deep);

}  // namespace ostrel::models::uncooled_b
