// The timing state of the CmosQ cameras: what their exposure, speed and window arithmetic
// reads, and what the window and speed writers leave behind so that an exposure computed
// afterwards matches the programmed sensor timing. The driver keeps one and changes it
// only after the writes that program the new values succeeded.
#pragma once

#include <cstdint>

namespace ostrel::models::cmos_b {

inline constexpr uint8_t kCmosQRows = 18;

struct CmosQState {
  uint8_t row = 1;             // the model row, 1..18
  uint8_t index = 0;           // resolution index
  uint16_t speed = 0;          // speed level
  bool skipping = false;       // bin/skip mode: true skipping, false binning
  bool high_depth = false;     // more than 8 bits per sample on a deep model
  bool device_flag = false;    // row 15: the board's mode flag, read at open
  bool crop_on = false;        // row 3: the moved crop and its offset
  int32_t crop_x = 0;
  int32_t crop_y = 0;
  uint32_t blanking = 0;       // rows 5, 8, 9, 18: horizontal blanking last written (register 5)
  uint32_t width = 0;          // rows 5, 8, 9, 18: window width; row 17: region width
  uint32_t line = 0;           // line length the exposure divides by
  uint32_t line_written = 0;   // row 17: line length last written to the sensor
  bool long_exposure = false;  // row 17: running the long-exposure clock set
};

}  // namespace ostrel::models::cmos_b
