// The open, start and frame reads of cameras 14E5 and 13BD (all four records) through the
// camera object the catalogue's binding makes, against simulated cameras whose chip id,
// register answers and trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below, [5] the readout, [6] the depth); then, on
// the opened camera, the bin/skip switch, the black level, a trigger count, the exposure
// and the version word, flags bit 1 answering every read at random.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_14e5 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {466, "SIM-M14E5", 0xFFFF, 0x174A},
    {467, "SIM-M14E5-USB2", 0xFFFF, 0x174A},
    {468, "SIM-M13BD", 0xFFFF, 0x249B},
    {469, "SIM-M13BD-USB2", 0xFFFF, 0x249B}};
constexpr const char* kName = "uncooled_c_14e5_open_fuzz";

// [4] bit 0 the bin/skip choice, the whole byte the black level and the trigger count,
// [12] the exposure in milliseconds.
void SettingsOnTheOpenedCamera(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 4], kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(uint8_t(data[5] % 9)))) return;
    d.m_skip.store(data[4] & 1);
    (void)d.SetBinSkipMode(data[4] & 1);
    (void)d.SetBlackLevel(data[4]);
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(data[4]);
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  SettingsOnTheOpenedCamera(data);
  return 0;
}

}  // namespace open_fuzz_uncooled_c_14e5
