// Cameras 1286 (USB 2 twin 0x1287), 148B (0x148C) and 1489 (colour, 0x148A): one 3200 x 2200
// sensor (chip id 0x428A) in two readouts, the full array and 1584 x 1100 binned 2 x 2 in
// the sensor, behind the group's FPGA (write ports 0x1002-0x1019, hold 0x3401 / 0x3400,
// standby 0x0001 / 0x0000, master stop and start 0x0C01 / 0x0C00) at 50 ticks a microsecond.
//
// Rows of CPortSensorModel (port_sensor_model.h) on two FPGA generations:
// - 1286 writes single registers and lists of them, its exposure and gain as pair requests
//   (0xDA), halts the stream with the legacy steps 0 and 3 and grows by FPGA version: frame
//   slots from 0x0206 (in 16-bit words below 0x0700), the binning flag 0x2000 from 0x0700.
//   Its sensor clock is 74.25 MHz.
// - 148B and 1489 send every list as triples (request 0x22, waits inside the list), halt with
//   the stream pause, keep the window at 0x0800-0x0B00, the packing at 0x5A00 / 0x5C00, the
//   binning flag at 0x0400 and the sequencer's step at 0xEC44 / 0xEC46 / 0xEC43; their clock
//   is 74.0371 MHz and their exposure burst carries the strobe counted against the frame
//   timing. 1489 differs from 148B in its start-up end, stream start, cancel, video-mode
//   entry, the still (processor off, flush) and the processor state it answers.
// - 1284 (colour, USB 2 twin 0x1285) is 1286's row on the first generation's exact form: its
//   start-up ends otherwise (the master start not looked at, the colour processor's set-up
//   answering) and its stream start answers a failed restore of the trigger source and does
//   not look at 0xEE00.
//
// Arithmetic as free functions over the values they read (the shared group-F lists of
// model_128a.h where the rows are the same); the driver sends their lists. Every exposure,
// loop-period and bound formula takes a precise value or line length of 0 by the frame's
// rule, and every sequence that halts the stream starts it again on every exit.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/uncooled_f/group_f_shared_128a.h"
#include "models/uncooled_f/model_128a.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kTicks1286 = 50.0;
inline constexpr uint32_t kWidth1286 = 3200;
inline constexpr uint32_t kHeight1286 = 2200;
inline constexpr uint32_t kSetUpRows1286 = 152;
inline constexpr uint16_t kSlotsFrom1286 = 0x0206;  // frame slots and the flush after a window
inline constexpr uint16_t kBytesFrom1286 = 0x0700;  // the ring in bytes, the binning flag

// Where the two generations keep their window, packing and binning flag.
struct FpgaMap1286 {
  uint16_t width = 0xA200, height = 0xA400, x = 0xA600, y = 0xA800;
  uint16_t packing_word = 0x5C00, packing_rows = 0x5E00;
  uint16_t binning = 0x2000;
};

// How the stream start ends after the trigger priming: 0xEE00 = 1 answered (1286), not
// written (148B) or not looked at (1489); then the flush.
enum class StreamEnable1286 : uint8_t { kChecked, kNone, kUnchecked };

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs1286 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // H
  uint32_t precise = 0;      // P; 0: the shortest frame, no loop period
  uint32_t min_frame = 0;    // Vmin
  uint32_t window_height = 0;
  bool binned = false;       // resolution index 1: margin 14, 19 lines of wait
  double pixel_mhz = 74.25;  // C
  uint32_t numerator = 742500000;
};
// V = C x 10,000,000 / (H x P), at least Vmin; a divisor of 0 answers Vmin.
uint32_t FrameLength1286(const ExposureInputs1286& in);
// L' = max(trunc((t - 5) x C / H + 0.5), 1) (t below 5 counts as 5); from V - 12 lines on
// the frame stretches to lines + 12 (0xFFFFFF from 0xFFFFF3 lines) with the shutter at the
// margin (14 binned, else 12). Counts: T5 = trunc((t - 5) x 50), Tread = trunc((h + 60) x H
// x 50 / C), Tmin = trunc(H x (19 binned, else 17) x 50 / C), W = Tread - trunc(t x 50)
// when that leaves more than Tmin, else Tmin; Tloop = trunc((10,000,000 / P) x 50): 128A's
// rule (ExposureOf128A) with this sensor's constants.
Exposure128A ExposureOf1286(const ExposureInputs1286& in);
// The burst: 1286's 13 pairs (shutter and frame under the hold, exposure, offset 250,
// wait), the later FPGA's 21 with loop period, shutter line and both strobe counts.
HwList ExposureList1286(const Exposure128A& e, bool strobe, uint32_t pre_delay_ticks,
                        uint32_t delay_ticks);

// ---- Window, frame memory, bandwidth --------------------------------------------------------

// Index 0: the sensor window at (x, y), 16 columns and 8 rows larger, the output w / 4 x h at
// offset (2, 0x14). Index 1 (the sensor reads its binned array, the FPGA crops): the output
// at (x / 4 + 2, y + 16).
HwList WindowList1286(const FpgaMap1286& map, bool binned, uint32_t w, uint32_t h, uint32_t x,
                      uint32_t y);

// Frame slots: in 16-bit words (w x h halved for 8-bit samples, + 2056, of 256,000,000)
// or in bytes (w x h, doubled deep, + 4096, of 512,000,000).
FrameSlots128A FrameSlotsOf1286(uint32_t w, uint32_t h, bool deep, bool words);

// The line length at 100 %: USB 3 640 (1280 deep) full and 480 (632 deep) binned; USB 2
// 6580 full and 3568 binned, doubled deep.
uint32_t LineLengthBase1286(bool usb3, bool binned, bool deep);
// 1286's readout wait 0xEC28: 40 / 1000 deep on USB 3, 2000 / 4000 on USB 2.
uint16_t ReadoutWait1286(bool usb3, bool deep);
// The shortest frame: the window height + 56, 1156 binned whatever the window.
uint32_t MinFrame1286(bool binned, uint32_t window_height);

// The sensor's trigger mode: 1286's ten single writes (the seven of the group, 10 ms,
// master start, 0xEC00) or the later FPGA's eleven triples (10 ms, the seven, 0xEC00,
// 10 ms, master start).
HwList SensorTriggerList1286(bool on, bool triples);

struct FrameBounds1286 {
  bool trigger = false;  // a trigger mode on the later FPGA (its loop-trigger bit is fixed)
  uint32_t window_height = 0;
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t base = 0;
  uint32_t numerator = 742500000;
  double pixel_mhz = 74.25;
};
uint32_t PreciseMax1286(const FrameBounds1286& b);
uint32_t PreciseMin1286(const FrameBounds1286& b);

std::span<const ListTriple> SetUpTable1286();
// The line length under the hold, of the full or the binned readout.
std::span<const ListTriple> LineLengthTable1286(bool binned);


}  // namespace ostrel::models::uncooled_f
