// The open, start and frame reads of cameras 1430, 1345 and 10B9 against simulated cameras
// whose answers come from the input (model_open_fuzz.h gives the input's layout; [0] picks
// one of the records below); then, on a camera that opened, with the sensor identity and
// the FPGA version flipped by [2-3]: a start at the index [5], an exposure of [7-10]
// microseconds, gain, each speed level and one past them, the region of [13] x [14] x 8
// pixels, black level, trigger counts (10B9 in its software mode), the still switch there
// and back, and stop. An identity that never comes ends the start; nothing may crash, hang
// or write past a buffer.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_1430 {

// The sensor's identification each reads at its start.
constexpr fuzz_models::CameraRecord kRecords1430[] = {
    {699, "SIM-M1430", 0x3016, 0x0900, camsim::Space::kSensor},
    {1053, "SIM-M1345", 0x3016, 0x0900, camsim::Space::kSensor},
    {784, "SIM-M10B9", 0x123B, 0x0900, camsim::Space::kSensor}};
constexpr const char* kName1430 = "cmos_a_1430_open_fuzz";

void RunSettings1430(const uint8_t* data) {
  const uint16_t flip = fuzz_models::Word(data + 2);
  const auto hostile = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) r.value ^= flip;
  };
  const auto& r = kRecords1430[data[0] % std::size(kRecords1430)];
  fuzz_models::OnOpenedCamera(r, kName1430, data, hostile, [&](fuzz_models::OpenedCamera& d) {
    const uint8_t resolutions = fuzz_models::ResolutionsOf(r);
    (void)d.StartCamera(uint8_t(data[5] % resolutions));
    (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
    (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
    for (uint16_t level = 0; level < 4; ++level) (void)d.SetSpeedInternal(level, true);
    fuzz_models::WriteInputRegion(d, data);
    (void)d.SetBlackLevel(data[6]);
    // Counted frames only outside the frame read: a trigger-mode read has no time limit.
    d.m_trigger_mode.store(1);
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(uint16_t(data[13] | data[14] << 8));
    (void)d.SoftwareTrigger(0);
    d.m_trigger_mode.store(0);
    d.SetTriggerMode(1);
    (void)d.SwitchStill(uint8_t((data[5] + 1) % resolutions), 1, 0);
    (void)d.SwitchStill(uint8_t(data[5] % resolutions), 0, 0);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1430), kName1430);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1430(data);
  return 0;
}

}  // namespace open_fuzz_cmos_a_1430
