// The open, start and frame reads of camera 1162 (both records) against simulated
// cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below, [5]
// the full frame or the half mode, [6] the depth); then the bin/skip switch and the
// board thermometer on the opened camera, flags bit 1 answering every read at random.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_b_1162 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {756, "SIM-M1162", 0xFFFF, 0x224A},
    {757, "SIM-M1162-USB2", 0xFFFF, 0x224A}};
constexpr const char* kName = "uncooled_b_1162_open_fuzz";

// [4] bit 0 the setting the switch goes to.
void SwitchBinSkipAndReadThermometer(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 2], kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(data[5] % 2))) return;
    d.m_skip.store(data[4] & 1);
    (void)d.SetBinSkipMode(data[4] & 1);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  SwitchBinSkipAndReadThermometer(data);
  return 0;
}

}  // namespace open_fuzz_uncooled_b_1162
