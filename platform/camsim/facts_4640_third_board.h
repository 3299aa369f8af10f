// The facts the cameras on the third board of the 4640 x 3506 sensor share, cooled or
// not: what the board shows on the wire apart from a cooler.
#pragma once

#include "camsim/model_facts.h"

namespace camsim {

// Chip id 0x1200 at 0xFFFF, version word at 0xFEFF; the sensor's 16-bit registers
// behind the FPGA window as pairs (0x1000 + address low byte, then 0x1100 | high
// byte); window 0xA200 (width / 4) / 0xA400, whose line count carries the 20 rows the
// camera sends after the picture; 0x0A00 gates the stream; frame length 0x4000/0x4100
// lines of 0x4200 ticks at 54 MHz. Below version 0x0300 a 20-byte trailer that holds
// nothing decoded; from it 68 bytes with time stamps at 118.8 MHz. The long-exposure
// footers answer at 0xE200 and 0xE400 (13: the data start stays).
inline constexpr TrailerLayout k4640ThirdTrailer20{.length = 20};
inline constexpr VersionTrailer k4640ThirdLater[] = {{0x0300, Trailer68(118800000)}};
inline constexpr Responder k4640ThirdFooters[] = {{Space::kRegister, 0xE200, ResponderKind::kConstant, 13},
                                                  {Space::kRegister, 0xE400, ResponderKind::kConstant, 13}};
constexpr ModelFacts Board4640Third(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = 0xFEFF;
  f.version = 0x0300;
  f.width = 4640;
  f.height = 3506;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 4;
  f.window_registers.rows_after = 20;
  f.pacing = {.line_clock_hz = 54000000, .frame_length_high = 0x4000, .frame_length_low = 0x4100,
              .line_period = 0x4200};
  f.trailer = k4640ThirdTrailer20;
  f.later_trailers = k4640ThirdLater;
  f.responders = k4640ThirdFooters;
  return f;
}

}  // namespace camsim
