// The 3840 x 2160 frame-memory cameras 14AE and 14BC (chip id 0x678C): the same code and
// register tables on two records each, binned 2 x 2 to 1920 x 1080 at index 1. One line
// of the exposure counts L / 50.4 microseconds; the line length comes from the speed,
// the readout, the depth and HDR (ten times as long on a USB 2 record). Everything else
// is the frame-memory family's: CFrameMemory runs both rows (common/frame_memory_family.h).
#pragma once

#include <cstdint>

#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b {

extern const FrameMemoryRow kCModel14AE;
extern const FrameMemoryRow kCModel14BC;

inline constexpr double kLineClock14AE = 50.4;  // line-length units per microsecond

// Lines round(t x 50.4 / L) (0 for L 0 or past 32 bits, then at least 1; from
// 0xFFFFFFF7 halved), counted back from c = 2H + 180 in HDR, else H + 28 (H + 100 in a
// trigger mode) at index 0 and 2H + 180 (2H + 200) at index 1; from c - 8 lines on the
// frame is lines + 8 with the shutter at 6.
ShutterTiming Exposure14AE(const FmExposureInputs& in);
uint32_t LineLength14AE(const FmLineInputs& in);
HwList WindowList14AE(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The 50-row readout table of an index.
HwList ReadoutList14AE(uint8_t index, bool deep);
// The 48-row HDR list (cg 2) or the 46-row normal list.
HwList ConversionGainList14AE(int32_t cg, uint8_t index, bool deep);

}  // namespace ostrel::models::uncooled_b
