// Cameras 1361 (RowCPid1361, monochrome, bins or skips at its reduced readout) and 1363
// (RowCPid1363, colour, the camera-side image processor), product ids 0x1361 / 0x1363 and
// their USB 2 twins 0x1362 / 0x1364: a 2448 x 2048 sensor of the 0x541A family read in
// full or reduced by 2 (1216 x 1024), behind the FPGA's sensor ports in triple lists, a
// timing engine at 50 ticks a microsecond, a 512,000,000-byte frame memory, the I/O
// block's trigger, strobe and sequencer, and a 68-byte trailer stamped at 100 MHz.
//
// The sensor programming is the 2448 x 2048 board's of the 0x541A design (uncooled_a's
// Ua16: start tables A-D, read-out rows, the exposure's 3 us and L x 4 (8) / 74.25 + 2.53
// us offsets with 28 / 48 line margins, base line lengths, the trigger switch, counts,
// cancel, sequencer, thermometer, still switch); the colour camera is that design's
// processor variant (onboard_isp's Oc08: always skipping, the FPGA cropping the columns,
// its own read-out lists, minima and line lengths). Camera 1359's driver carries both
// as rows of its class (uncooled_d::CPid1359): its strobe slots keep the times asked for
// and every exposure rewrites both strobe pairs from them. What these two cameras change
// is data of those rows:
// - one readout is the window's height + 120 lines (1190 reduced), not its width;
// - binning at the reduced readout: sensor window height (H + 87) & ~7, crop column 1,
//   frame minimum H + 220; the reduction word 0x0400 = 3 there;
// - the monochrome camera's frame memory packs whole frames from FPGA revision 1280;
// - the colour camera's reduced crop row is y + 36;
// - capability word 0x30080043.
//
// Threads: as the design's driver (not locked; relaxed atomics where the pipeline
// thread's exposure meets the caller's bandwidth, window and strobe).
#pragma once

#include "models/common/io_line_isp.h"
#include "models/common/model_1359.h"

namespace ostrel::models::uncooled_e {

inline constexpr uint32_t kCaps1361 = 0x30080043;

// The rows of the two cameras (records 602-605) and the colour camera's processor row; the
// colour row starts the processor after the start's closing table, has no bin/skip choice
// and re-applies (not rescales) exposure and gain around a still.
const uncooled_d::Row1359& RowCPid1361();
const uncooled_d::Row1359& RowCPid1363();
const onboard_isp::RowIoLineIsp& IspRowCPid1363();

}  // namespace ostrel::models::uncooled_e
