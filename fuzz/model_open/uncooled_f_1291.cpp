// The open, start and frame reads of cameras 1291 and 128F (four records) against simulated
// cameras whose chip id, capability byte, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then, on
// a camera that opened, a start at the index [5] in the depth [6], a bandwidth of [4] and a
// frame rate of [11] (0 included), strobe times of [15-16] and [17-18], an exposure of [7-10]
// microseconds, gain, a region of [13-14] x 8 pixels, the still switch there and back, reload
// and a trigger count of [12] (0, the cancel, and 0xFFFF among them), in video, software,
// external and an unknown trigger mode.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_1291 {

constexpr fuzz_models::CameraRecord kRecords1291[] = {
    {952, "SIM-M1291", 0xFFFF, 0x1291}, {953, "SIM-M1291-USB2", 0xFFFF, 0x1291},
    {950, "SIM-M128F", 0xFFFF, 0x1291}, {951, "SIM-M128F-USB2", 0xFFFF, 0x1291}};
constexpr const char* kName1291 = "uncooled_f_1291_open_fuzz";
constexpr size_t kStrobeWords1291 = fuzz_models::kOpenHeader;

void RunSettings1291(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords1291[data[0] % 4], kName1291, data, keep, [&](fuzz_models::OpenedCamera& d) {
    fuzz_models::StartAtInputSettings(d, data, uint8_t(data[5] % 4));
    const uint32_t t = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(0);
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords1291, t);
      fuzz_models::WriteInputRegion(d, data);
      (void)d.SwitchStill(uint8_t((data[5] + mode) % 4), 1, 0);
      (void)d.SwitchStill(uint8_t(data[5] % 4), 0, 0);
      (void)d.ReloadSensor();
      const uint16_t count = data[12] == 0xFF ? 0xFFFF : uint16_t(data[12]);
      (void)d.SoftwareTrigger(count);
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1291), kName1291);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1291(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1291
