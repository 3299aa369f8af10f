// The open, start and frame reads of cameras 14EB and 13B9 (all four records) through the
// camera object the catalogue's binding makes, against simulated cameras whose chip id,
// register answers and trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below, [6] the depth); then, on the opened camera,
// the bandwidth, the exposure, a region, the depth switch, a trigger count and the version
// word, flags bit 1 answering every read at random.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_14eb {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {482, "SIM-M14EB", 0xFF00, 0x174A},
    {483, "SIM-M14EB-USB2", 0xFF00, 0x174A},
    {484, "SIM-M13B9", 0xFFFF, 0x249B},
    {485, "SIM-M13B9-USB2", 0xFFFF, 0x249B}};
constexpr const char* kName = "uncooled_c_14eb_open_fuzz";

// [4] the bandwidth and the trigger count, [12] the exposure in milliseconds, [13-14]
// the region's width and height / 8.
void SettingsOnTheOpenedCamera(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 4], kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    const bool deep = (data[6] & 1) != 0;
    d.m_pixel_format = deep ? 2 : 0;
    if (FAILED(d.StartCamera(data[5]))) return;
    (void)d.SetBandwidth(uint8_t(data[4] % 101), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    d.m_pixel_format = deep ? 0 : 2;
    d.SetHighBitDepth(!deep);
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

}  // namespace open_fuzz_uncooled_c_14eb
