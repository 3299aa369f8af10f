// The timing state of the CSonyCcd cameras (rows CcdB01-CcdB23): what the start-up's
// window tables and the speed's line padding leave behind, and what the exposure and
// frame read compute from. The driver keeps one and changes it only after the writes
// that program the new values succeeded.
#pragma once

#include <cstdint>

namespace ostrel::models::ccd {

inline constexpr uint8_t kCcdBRows = 23;

struct CcdBState {
  uint8_t row = 1;               // the model row, 1..23
  uint8_t index = 0;             // resolution index
  uint16_t speed = 0;            // speed level
  bool usb3 = false;             // the record's USB 3 flag
  bool high_depth = false;       // more than 8 bits per sample on a deep model
  uint8_t trigger_mode = 0;      // 0 video, 1 software trigger, 2 external trigger
  uint32_t line = 3184;          // pixel clocks per line: base line length + the speed's padding
  uint16_t horizontal_start = 0; // the window table's values
  uint16_t base_line = 0;
  uint32_t vertical = 0;         // register 0x3000's value
  uint32_t frame_length = 0;     // lines per frame (register 0x4000's value)
  uint32_t fpga_version = 0;     // rows 17, 19: register 0xFFF0 as the last start read it
  bool fpga_version_read = false;
  uint16_t chip_variant = 0;     // rows 12, 18: 1 after the answer 0x99281285
};

}  // namespace ostrel::models::ccd
