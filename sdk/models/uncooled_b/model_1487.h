// The 1920 x 1080 frame-memory camera 1487 (chip id 0x662C), binned 2 x 2 to 960 x 540 at
// index 1. One line of the exposure counts L / 24 microseconds; the line length comes
// from the speed, the readout and the depth, with its own column on a USB 2 record. The
// start table is sent again after every readout's window; the conversion-gain lists
// follow the depth. Everything else is the frame-memory family's: CFrameMemory runs
// this row (common/frame_memory_family.h).
#pragma once

#include <cstdint>

#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b {

extern const FrameMemoryRow kCModel1487;

inline constexpr uint32_t kLineClock1487 = 24;  // line-length units per microsecond

// Lines (24 t + L / 2) / L in 64 bits (0 for L 0 or past 32 bits, then at least 2),
// counted back from c = H + 90 at index 0 and 2H + 180 at index 1 (HDR: 2H + 180 and 4H +
// 360); from c - 8 lines on the frame is lines + 8 with the shutter at 16, and from
// 0xFFFFFFF7 lines the frame stays c with the default shutter (4, HDR 8).
ShutterTiming Exposure1487(const FmExposureInputs& in);
uint32_t LineLength1487(const FmLineInputs& in);
HwList WindowList1487(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The readout table of an index: 13 rows at index 0, 11 at index 1.
HwList ReadoutList1487(uint8_t index, bool deep);
// The 21-row HDR list (cg 2) or the 18-row normal list.
HwList ConversionGainList1487(int32_t cg, uint8_t index, bool deep);

}  // namespace ostrel::models::uncooled_b
