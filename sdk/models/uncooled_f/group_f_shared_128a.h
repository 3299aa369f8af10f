// What the group-F cameras on the Sony CMOS base with the I/O block share, first used by
// cameras 128A and 1288 and meant for every later group-F class: the sensor write ports,
// the region grid, the strobe
// counted against the sensor's frame timing, the sequencer's step lists, the capability
// bits granted by FPGA version, and the I/O block's register row (the 0.1 dB gain code
// GainTenthsDb and the bandwidth's LineLengthFor are the earlier groups'). Free functions over the
// values they read (no register traffic), so each class is rows and a few bodies.
//
// Rules every function keeps: counts in 64 bits, saturated at their registers' width; no
// division by a line length or a precise value of 0.
#pragma once

#include <cstdint>
#include <span>

#include "base/sensor/cam.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/io_line_design.h"

namespace ostrel::models::uncooled_f {

// The I/O block of the group: register pairs by request 0xDA, the pulse as one list, the
// sequencer step's exposure at 0xEC41 / 0xEC42 and its gain at 0xEC40. A continuous count
// follows the loop-trigger bit (GroupFIoRow).
inline constexpr uncooled_a::IoLineRow kGroupFIo{.ticks_per_us = 50.0,
                                                 .form = uncooled_a::IoListForm::kPairs,
                                                 .continuous = uncooled_a::ContinuousRule::kCountRegister,
                                                 .count_pulse = uncooled_a::PulseForm::kOneList,
                                                 .step_exposure = {{0xEC41, 0xEC42, 0}},
                                                 .step_gain = 0xEC40};
inline constexpr uint32_t kCapLoopTrigger = 0x40;

// The row at `ticks_per_us` whose continuous count (0xFFFF) is the count register with the
// pulse when the camera grants the loop trigger, else leaves the sensor's trigger mode.
uncooled_a::IoLineRow GroupFIoRow(double ticks_per_us, uint32_t caps);

// Sensor register `offset` of port `port` (0x1002 ... 0x1019) = `data`: the offset in the
// high byte, the data byte low.
inline HwList& SensorPort(HwList& l, uint16_t port, uint8_t offset, uint32_t data) {
  return l.Fpga(port, uint16_t(offset << 8 | (data & 0xFF)));
}

// The group's region grid: edges on 16 columns and 4 rows, at least 256 x 32, all zero the
// whole sensor; a window too narrow grows on the side where there is room.
inline constexpr RoiGrid kRoiGridF{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32};
RoiRect AlignRoiF(const RoiRect& rect, uint32_t width, uint32_t height);

// ---- Strobe counted against the frame timing -------------------------------------------

struct StrobeTimingF {
  bool trigger = false;       // a trigger mode: the times as they stand
  uint32_t shutter = 0;       // shutter line, lines from the frame start
  uint32_t frame = 0;         // frame length, lines
  uint32_t line_length = 0;   // pixel clocks per line
  double pixel_mhz = 74.25;   // pixel clocks per microsecond
  double ticks_per_us = 50.0;
  uint32_t shutter_extra = 4; // lines the exposure start lies past the shutter line
};
// The pre-delay: trunc(t x K) in a trigger mode; in video mode counted back from the
// exposure start E = (shutter + 4) x H / clock, one tick at or past it.
uint32_t StrobePreDelayTicksF(uint32_t pre_delay_us, const StrobeTimingF& t);
// The delay: trunc(t x K), in video mode at most one frame period F = frame x H / clock
// (32-bit product) less 1 us; a period of 0 caps nothing.
uint32_t StrobeDelayTicksF(uint32_t delay_us, const StrobeTimingF& t);
// A count's two pairs (high, low).
HwList& AppendPairF(HwList& l, uint16_t high, uint16_t low, uint32_t count);

// ---- Sequencer ---------------------------------------------------------------------------

// The step selected (0xEC52), then trunc((t - 5) x K) at 0xEC41 / 0xEC42; below 5 us the
// count is 0 (the 32-bit difference would wrap). The gain's step list is the I/O-line design's
// SequencerGainList (code of GainTenthsDb + 1).
HwList SequencerExposureListF(const uncooled_a::IoLineRow& row, uint32_t step, uint32_t time_us);

// ---- Capability bits by FPGA version ------------------------------------------------------

struct CapsFromVersion {
  uint16_t from = 0;  // the version word from which the bits hold
  uint32_t bits = 0;
};
// The bits every row reached by `version` grants, ORed.
uint32_t CapsOfVersion(std::span<const CapsFromVersion> rows, uint16_t version);

}  // namespace ostrel::models::uncooled_f
