// Cameras 134D (RowCPid134D, monochrome, bins or skips at the reduced readouts) and 134F
// (RowCPid134F, colour, the camera-side image processor), product ids 0x134D / 0x134F and
// their USB 2 twins 0x134E / 0x1350: the 5312 x 4592 member of the I/O-line cameras on
// the 0x541A sensor family, at full size and reduced by 2 and by 4.
//
// The sensor programming is the 4496 x 4496 board's (uncooled_a's Ua26: the exposure
// with the 2.46 us trigger offset and the 10 / 14 line margins, the line-length timing
// value, the start tables A, C and D, the trigger switch, the still switch with the
// exposure carried by the readout factors); this file gives what the 5312 x 4592 sensor
// changes as rows of that design: line lengths, frame-length minima, windows, the
// readout lines counted from the window height, its own set-up table B and readout mode
// lists (index 1 and index 2 differ here). The colour camera is the design's processor
// variant (onboard_isp's COcIoLine) over the same rows: always skipping, columns counted
// from the left, the frame rate limited in the exposure, one timing table.
//
// Both are rows of camera 1359's driver CPid1359 (the strobe slots keep their times, every
// exposure rewrites both strobe pairs from them); the monochrome row gives index 2 its own
// sensor mode rows.
//
// Threads: as the design's driver (not locked; relaxed atomics where the pipeline
// thread's exposure meets the caller's bandwidth and window).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/io_line_isp.h"
#include "models/common/io_line_541a.h"
#include "models/common/model_1359.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kWidth134D = 5312;
inline constexpr uint32_t kHeight134D = 4592;

// The rows of the two cameras (records 564-567) and the colour camera's processor row: the
// colour camera's processor after the start's closing table, always skipping, the frame
// rate limited in the exposure.
const Row1359& RowCPid134D();
const Row1359& RowCPid134F();
const onboard_isp::RowIoLineIsp& IspRowCPid134F();

// The sensor maker's register set-up (329 rows) the start writes after table A.
std::span<const HwTriple> StartTableB134D();

}  // namespace ostrel::models::uncooled_d
