// The open, start and frame reads of cameras 134D and 134F (the 5312 x 4592 sensor on
// camera 1359's design: the chip id 0x541A polled for 2 s at 0xFF00, the version word at
// 0xFE00, three resolutions, the 68-byte trailer with its frame counter and time stamp)
// against simulated cameras whose chip id, version word and other register answers and
// trailer bytes come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks the class and one of its records below). The second pass is io_line_1359_fuzz.h's: start,
// resolution switch while streaming, thermometer, a small region.
#include "io_line_1359_fuzz.h"
#include "models/uncooled_d/model_134d.h"

namespace open_fuzz_uncooled_d_134d {

namespace ud = ostrel::models::uncooled_d;

const fuzz_models::FuzzRecord<ud::Row1359> (&Records134D())[2] {
  static const fuzz_models::FuzzRecord<ud::Row1359> records[] = {{564, "SIM-M134D", &ud::RowCPid134D()},
                                                                 {565, "SIM-M134D-USB2", &ud::RowCPid134D()}};
  return records;
}
const fuzz_models::FuzzRecord<ud::Row1359> (&Records134F())[2] {
  static const fuzz_models::FuzzRecord<ud::Row1359> records[] = {{566, "SIM-M134F", &ud::RowCPid134F()},
                                                                 {567, "SIM-M134F-USB2", &ud::RowCPid134F()}};
  return records;
}

int Run(const uint8_t* data, size_t size) {
  // [0] picks the class and its record: 0, 1 the monochrome camera, 2, 3 the colour one.
  if (size > 0 && data[0] % 4 >= 2)
    return fuzz_models::FuzzIoLine1359<ud::CPid134F>(data, size, "uncooled_d_134d_open_fuzz", Records134F());
  return fuzz_models::FuzzIoLine1359<ud::CPid134D>(data, size, "uncooled_d_134d_open_fuzz", Records134D());
}

}  // namespace open_fuzz_uncooled_d_134d
