// The open, start and frame reads of cameras 1598, 1371 and 14D7 (all eight records)
// through the camera object the catalogue's binding makes, against simulated cameras whose
// chip id, register answers and trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below, [6] the depth); then, on the opened
// camera, the pixel format, a region, the bandwidth, the exposure, a trigger count,
// sharpening and denoise and the version word, flags bit 1 answering every read at random.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_1598 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {486, "SIM-M1598", 0xFFFF, 0x249B},      {487, "SIM-M1598-USB2", 0xFFFF, 0x249B},
    {778, "SIM-M1371", 0xFFFF, 0x249B},      {779, "SIM-M1371", 0xFFFF, 0x249B},
    {780, "SIM-M1371-USB2", 0xFFFF, 0x249B}, {781, "SIM-M1371-USB2", 0xFFFF, 0x249B},
    {782, "SIM-M14D7", 0xFFFF, 0x174A},      {783, "SIM-M14D7-USB2", 0xFFFF, 0x174A}};
constexpr const char* kName = "uncooled_c_1598_open_fuzz";

// [4] the pixel format (0, 2 or 8), the trigger count, sharpening and denoise; [12] the
// exposure in milliseconds; [13-14] the region's right and bottom edges / 8.
void SettingsOnTheOpenedCamera(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 8], kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    constexpr uint8_t kFormats[] = {0, 2, 8};
    d.m_pixel_format = kFormats[data[4] % 3];
    if (FAILED(d.StartCamera(0))) return;
    d.SetPixelFormat(d.m_pixel_format);
    d.SetHighBitDepth((data[6] & 1) != 0);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    (void)d.SetSharpen(data[4]);
    (void)d.SetDenoise(data[4]);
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

}  // namespace open_fuzz_uncooled_c_1598
