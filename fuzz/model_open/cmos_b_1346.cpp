// The open, sensor start, region write and frame reads of cameras 1346, 137B, 1392, 1399
// and 14C6 (eight records) against simulated cameras whose sensor id, register answers
// and frame delivery come from the input: the id the start and the region write wait for
// (flipped by [2-3] unless [1] bit 0 keeps it), short, silent, stalled or cut frames by
// [11] and [12]. On a camera that opened: a start at index [5], a small region of
// [13-14] x 8 pixels read twice, another start, an exposure of [7-10] microseconds, gain [4] x 8,
// speed [6] % 5, the input's region written, the still switch there and back, a bin/skip change,
// stop and close. Nothing may crash or hang.
#include "c2630_sensor_fuzz_run.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1346 {

constexpr const char* kName1346 = "cmos_b_1346_open_fuzz";

constexpr fuzz_models::CameraRecord kRecords1346[] = {
    {1056, "SIM-M1346"}, {1059, "SIM-M137B"},      {1104, "SIM-M1392"}, {1105, "SIM-M1392-USB2"},
    {1159, "SIM-M1399"}, {1160, "SIM-M1399-USB2"}, {1161, "SIM-M14C6"}, {1162, "SIM-M14C6-USB2"}};

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  fuzz_models::RunC2630Sensor(kRecords1346[data[0] % std::size(kRecords1346)], kName1346, 0x0000,
                              data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1346
