// The 3840 x 2160 frame-memory camera 14C8 (chip id 0x715C), binned 2 x 2 to 1920 x 1080
// at index 1, without a conversion-gain switch. One line of the exposure counts
// L / 24.0079 microseconds; the frame counts back from H + 90 at index 0 and from 2250
// lines binned, with a margin of 4 lines and the shutter at 8 for long exposures. The
// window is the sensor's own (that of its sibling on the I/O-line board: 2y and 2h + 64
// at the full readout, the FPGA's offsets alone binned); the start is its own step
// list. Everything else is the frame-memory family's: CFrameMemory runs this row
// (common/frame_memory_family.h).
#pragma once

#include <cstdint>

#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b {

extern const FrameMemoryRow kCModel14C8;

inline constexpr double kLineClock14C8 = 24.0079;  // line-length units per microsecond
inline constexpr uint32_t kBinnedFrame14C8 = 2250;  // the binned readout's frame, whatever the window

// Lines round(t x 24.0079 / L) (0 for L 0 or past 32 bits, then at least 1), counted
// back from c = H + 90 (index 0) or 2250 (index 1); from c - 4 lines on the frame is
// lines + 4 (0xFFFFFFFF from 0xFFFFFFF7 lines) with the shutter at 8.
ShutterTiming Exposure14C8(const FmExposureInputs& in);
// The shutter between the sensor's hold (0x3001), then the frame length halves.
HwList ExposureList14C8(const ShutterTiming& timing);
// trunc(log10(g / 100) x 200 / 3) at 0x3090 / 0x3091 (one bit), the gain floored at 100 %.
HwList GainList14C8(uint32_t gain_percent);
uint32_t LineLength14C8(const FmLineInputs& in);
// 0x30E2 / 0x30E3 (one bit): v deep, v x 4 at 8 bits.
HwList BlackLevelList14C8(int32_t level, bool deep);
HwList WindowList14C8(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The 11-row readout table of an index.
HwList ReadoutList14C8(uint8_t index, bool deep);

}  // namespace ostrel::models::uncooled_b
