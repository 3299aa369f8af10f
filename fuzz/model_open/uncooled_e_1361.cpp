// The open, start and frame reads of cameras 1361 and 1363 (the 2448 x 2048 sensor with
// its 1216 x 1024 readout on camera 1359's design: the chip id 0x541A polled for 2 s at
// 0xFF00, the version word at 0xFE00 choosing the frame memory's packing, two readouts,
// the 68-byte trailer with its frame counter and time stamp) against simulated cameras
// whose chip id, version word and other register answers and trailer bytes come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below). The second pass is io_line_1359_fuzz.h's: start, still switch
// while streaming (an index past the two readouts included), thermometer, a small region.
#include "io_line_1359_fuzz.h"

namespace open_fuzz_uncooled_e_1361 {

// [0] % 4 picks 0, 1 the monochrome camera, 2, 3 the colour one.
constexpr fuzz_models::CameraRecord kRecords1361[] = {
    {602, "SIM-M1361", 0xFF00, 0x541A}, {603, "SIM-M1361-USB2", 0xFF00, 0x541A},
    {604, "SIM-M1363", 0xFF00, 0x541A}, {605, "SIM-M1363-USB2", 0xFF00, 0x541A}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzIoLine1359(data, size, "uncooled_e_1361_open_fuzz", kRecords1361);
}

}  // namespace open_fuzz_uncooled_e_1361
