// The open, start and frame reads of cameras 134D and 134F (the 5312 x 4592 sensor on
// camera 1359's design: the chip id 0x541A polled for 2 s at 0xFF00, the version word at
// 0xFE00, three resolutions, the 68-byte trailer with its frame counter and time stamp)
// against simulated cameras whose chip id, version word and other register answers and
// trailer bytes come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below). The second pass is io_line_1359_fuzz.h's: start,
// resolution switch while streaming, thermometer, a small region.
#include "io_line_1359_fuzz.h"

namespace open_fuzz_uncooled_d_134d {

// [0] % 4 picks 0, 1 the monochrome camera, 2, 3 the colour one.
constexpr fuzz_models::CameraRecord kRecords134D[] = {
    {564, "SIM-M134D", 0xFF00, 0x541A}, {565, "SIM-M134D-USB2", 0xFF00, 0x541A},
    {566, "SIM-M134F", 0xFF00, 0x541A}, {567, "SIM-M134F-USB2", 0xFF00, 0x541A}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzIoLine1359(data, size, "uncooled_d_134d_open_fuzz", kRecords134D);
}

}  // namespace open_fuzz_uncooled_d_134d
