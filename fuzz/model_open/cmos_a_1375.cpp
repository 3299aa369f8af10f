// The open, sensor start and frame reads of cameras 1375, 1396 and 123B (five records)
// against simulated cameras whose sensor id, register answers and frame delivery come
// from the input: the id the start waits for (flipped by [2-3] unless flags bit 0 keeps
// it), every read answered at random on flags bit 1, short, silent, stalled or cut
// frames by [11] and [12]. On a camera that opened: a start at index [5], a small
// region of [13-14] x 8 pixels read twice (the second as a still), an exposure of
// [7-10] microseconds, gain [4] x 8, speed [6] % 5 (one past the records' highest), the
// input's region written, the still switch there and back, a bin/skip change, stop and
// close. Nothing may crash or hang.
#include "c2630_sensor_fuzz_run.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_1375 {

constexpr const char* kName1375 = "cmos_a_1375_open_fuzz";

constexpr fuzz_models::CameraRecord kRecords0457[] = {
    {247, "SIM-M1375"}, {248, "SIM-M1375-USB2"}, {625, "SIM-M1396"}};
constexpr fuzz_models::CameraRecord kRecords2C01[] = {{251, "SIM-M123B"}, {252, "SIM-M123B-USB2"}};

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % (std::size(kRecords0457) + std::size(kRecords2C01));
  if (pick < std::size(kRecords0457)) {
    fuzz_models::RunC2630Sensor(kRecords0457[pick], kName1375, 0x0000, data, size);
  } else {
    fuzz_models::RunC2630Sensor(kRecords2C01[pick - std::size(kRecords0457)], kName1375, 0x3000,
                                data, size);
  }
  return 0;
}

}  // namespace open_fuzz_cmos_a_1375
