// The open, start and frame reads of the CCmos cameras with directly addressed sensor
// registers against simulated cameras whose answers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, with the sensor's ready word and the FPGA version flipped by
// [2-3]: a start at the index [5], an exposure of [7-10] microseconds (0 and the longest
// among them), gain, each speed level and one past them, the region of [13] x [14] x 8
// pixels, the still switch there and back, and stop. A ready word that never comes ends
// the start; nothing may crash, hang or write past a buffer.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_1381 {

// The sensor's identification each reads at its start (the FPGA's on 1208).
constexpr fuzz_models::CameraRecord kRecords1381[] = {
    {412, "SIM-M1381", 0x3016, 0x0900, camsim::Space::kSensor},
    {624, "SIM-M13C3", 0x3016, 0x0900, camsim::Space::kSensor},
    {411, "SIM-M1107", 0x3016, 0x0900, camsim::Space::kSensor},
    {409, "SIM-M110F", 0x3382, 0x5700, camsim::Space::kSensor},
    {410, "SIM-M1106", 0x301E, 0xB200, camsim::Space::kSensor},
    {413, "SIM-M1208", 0xFFFF, 0x335A, camsim::Space::kFpga},
    {414, "SIM-M128C", 0x3011, 0x1000, camsim::Space::kSensor},
    {415, "SIM-M1108", 0x3011, 0x1000, camsim::Space::kSensor}};
constexpr const char* kName1381 = "cmos_a_1381_open_fuzz";

void RunSettings1381(const uint8_t* data) {
  const uint16_t flip = fuzz_models::Word(data + 2);
  const auto hostile = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) r.value ^= flip;
  };
  const auto& r = kRecords1381[data[0] % std::size(kRecords1381)];
  fuzz_models::OnOpenedCamera(r, kName1381, data, hostile, [&](fuzz_models::OpenedCamera& d) {
    const uint8_t resolutions = fuzz_models::ResolutionsOf(r);
    (void)d.StartCamera(uint8_t(data[5] % resolutions));
    (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
    (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
    for (uint16_t level = 0; level < 4; ++level) (void)d.SetSpeedInternal(level, true);
    fuzz_models::WriteInputRegion(d, data);
    (void)d.SwitchStill(uint8_t((data[5] + 1) % resolutions), 1, 0);
    (void)d.SwitchStill(uint8_t(data[5] % resolutions), 0, 0);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1381), kName1381);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1381(data);
  return 0;
}

}  // namespace open_fuzz_cmos_a_1381
