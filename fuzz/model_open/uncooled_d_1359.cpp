// The open, start and frame reads of the 4096 x 3000 sensor-port cameras (1359,
// monochrome, and 135B, colour: the chip id 0x541A polled for 2 s at 0xFF00, the
// version word at 0xFE00, three resolutions, the 68-byte trailer with its frame counter
// 20 and its time stamp 12 bytes before the end) against simulated cameras whose chip id,
// version word and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
// A second pass (io_line_1359_fuzz.h) opens the camera with the input's version word (the
// colour model's line blocks and crop rows follow it) and thermometer word, starts,
// switches the resolution while streaming and reads.
#include "io_line_1359_fuzz.h"

namespace open_fuzz_uncooled_d_1359 {

constexpr fuzz_models::CameraRecord kRecords1359[] = {
    {526, "SIM-M1359", 0xFF00, 0x541A}, {527, "SIM-M1359-USB2", 0xFF00, 0x541A},
    {530, "SIM-M135B", 0xFF00, 0x541A}, {531, "SIM-M135B-USB2", 0xFF00, 0x541A}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzIoLine1359(data, size, "uncooled_d_1359_open_fuzz", kRecords1359);
}

}  // namespace open_fuzz_uncooled_d_1359
