// Exposure, gain, trigger switch and sequencer of the sensor-port cameras (120B, 10C8,
// 125C, 10CA, 125E, 1266): rolling-shutter sensors written through the FPGA's page ports
// (register 0x1000 + page, value address << 8 | data), while the FPGA times exposure,
// readout, trigger and sequencer in ticks of its I/O clock. The cameras differ only in
// the constants and sensor addresses of a Timing120B row, never in code.
//
// Rules every function here keeps: an exposure at or below the offset is 0 ticks and one
// line (never t - offset wrapped); no formula divides by a precise value or a line length
// of 0 (the frame length is then the minimum frame); tick counts are computed in 64 bits
// and saturate at the 32 bits their registers carry; a gain below 100 % counts as 100 %.
#pragma once

#include <array>
#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint32_t kFrameMargin120B = 15;  // lines between the shutter and the frame end

// Where the three bytes of a sensor line count go: page, address of bits 0-7 (the next
// two addresses take bits 8-15 and the rest, masked by `top_mask`).
struct SensorBytes120B {
  uint8_t page = 2;
  uint8_t first = 0;
  uint8_t top_mask = 0x0F;
};

// How the sensor is switched between free running and triggered readout.
enum class SyncForm120B : uint8_t {
  kStandbyPair,  // readout stop, standby, page 2 0x0B / 0xAE = on, run, 5 ms, readout start
  kHold34,       // standby, inside the 0x34 hold page 6 0x00 = on and page 4 0x30, 30 ms
};

struct Timing120B {
  uint32_t offset_us = 14;   // what the exposure loses; also 0xEC26 and the sequencer's steps
  uint32_t shs_long = 15;    // the shutter line when the exposure sets the frame length
  uint32_t shs_long_binned = 0;  // not 0: that shutter line at index 1
  // The sensor's frame-length register holds 20 bits (24 on 1266): a longer exposure is
  // capped there, from cap - 15 lines on.
  uint32_t vmax_cap = 0xFFFFF;
  std::array<uint32_t, 2> readout_lines{1582, 810};  // lines of one readout at index 0 / 1
  uint32_t readout_over_height = 0;  // not 0: index 0 reads the window height + this many lines
  uint8_t hold = 0x08;               // page 2 hold address: data 1 opens the group, 0 closes it
  SensorBytes120B shs{2, 0x8D, 0x0F};
  SensorBytes120B vmax{2, 0x10, 0x0F};
  uint8_t gain_page = 4, gain_first = 0x04;  // bits 0-7, then bit 8 at the next address
  SyncForm120B sync = SyncForm120B::kStandbyPair;
};

extern const Timing120B kTiming120B;  // 1440 x 1080: readout 1142 / 598 lines
extern const Timing120B kTiming10C8;  // 2048 x 1536 on the 0x250A sensor: 1582 / 810
extern const Timing120B kTiming125C;  // 2048 x 1536 on the 0x264A sensor: shutter 10, 1596 / 824
extern const Timing120B kTiming10CA;  // 2448 x 2048 on the 0x250A sensor: 2110 / 1082
extern const Timing120B kTiming125E;  // 2448 x 2048 on the 0x264A sensor: shutter 10, height + 60 / 1080
extern const Timing120B kTiming1266;  // 800 x 620: offset 5, 24-bit frame, its own bytes and switch

struct ExposureIn120B {
  uint32_t time_us = 0;
  uint32_t line_length = 0;
  uint32_t precise = 0;  // frames per second x 10; 0 before the first frame-rate set
  uint32_t min_frame = 0;
  uint8_t index = 0;     // resolution: 0 full, 1 binned
  uint32_t window_height = 0;
  double io_clock = 50.0;
};

// What an exposure sets: the sensor's line counts and the FPGA's tick counts.
struct Exposure120B {
  uint32_t lines = 0;  // exposure lines, at least 1
  uint32_t vmax = 0;   // the frame length, at most the row's cap
  uint32_t shs = 0;    // the shutter line
  uint64_t exposure_ticks = 0;  // saturated at 32 bits, as the registers carry them
  uint64_t frame_ticks = 0;
  uint32_t offset_ticks = 0;
};

// lines = trunc((t - offset) x 74.25 / L + 0.5) (0 past 32 bits and at L 0; at least 1);
// floor = max(min frame, 742,500,000 / (L x P)); below floor - 15 lines the frame is the
// floor and the shutter floor - lines, otherwise the frame is lines + 15 (the cap from cap
// - 15 lines) and the shutter the row's `shs_long` (`shs_long_binned` at index 1 where named).
Exposure120B ExposureOf120B(const Timing120B& row, const ExposureIn120B& in);
// The 13 pairs in one group: hold, shutter and frame length (three bytes each), release,
// exposure ticks, offset ticks (offset x clock), readout ticks; counts high half first.
HwList ExposureList120B(const Timing120B& row, const Exposure120B& e);

// 0.1 dB steps (trunc(200 x log10(g / 100))) at the row's gain bytes inside the hold.
HwList GainList120B(const Timing120B& row, uint32_t gain_percent);

// The sensor's switch to triggered (on) or free-running readout, ending with 0xEC00 = on.
HwList TriggerSyncList120B(const Timing120B& row, bool on);

// A sequencer step's exposure: (t - offset) x clock, 0 at or below the offset.
uint64_t SequencerTicks120B(const Timing120B& row, uint32_t time_us, double io_clock);

}  // namespace ostrel::models::uncooled_c
