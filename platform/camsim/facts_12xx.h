// The facts the colour cameras on the 0x12xx sensors with on-camera processing share:
// the sensor behind the FPGA window, the processor's window, the frame pacing and the
// stamped 60-byte trailer.
#pragma once

#include "camsim/model_facts.h"

namespace camsim {

// Every frame ends in 60 bytes whatever the firmware: the sequence number last, the tick
// count of the 98.183 MHz clock in the 8 bytes before it.
inline constexpr TrailerLayout kStamped60{
    .length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = 98183000};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF; the
// sensor behind the window (0x1000 | address >> 8, address << 8 | data); the window at
// 0xA200 (width / 4) / 0xA400; the sample depth at 0x0200; the stream switch 0x0A00
// gates the frames (1 runs, 0 holds); frame length 0x4000 / 0x5000 in lines of the
// 0x8000 line length at the row's line clock; the processor's registers 0xF200-0xFC00
// and 0xEE00 are plain registers.
constexpr ModelFacts Sensor12xxIsp(ModelFacts f, uint16_t chip_id, uint32_t line_clock_hz) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = chip_id;
  f.version_register = 0xFEFF;
  f.version = 0x0600;
  f.firmware = 1;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = line_clock_hz, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kStamped60;
  return f;
}

}  // namespace camsim
