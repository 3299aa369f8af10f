// The open, start and frame reads of cameras 148F, 1402, 148D and 1404 (all eight
// records) against simulated cameras whose chip id, version word, register answers and
// trailers come from the input (model_open_fuzz.h gives the input's layout; [0] picks one
// of the records below, [6] the depth); then, on the opened camera, the depth, a region,
// the bandwidth, the exposure, strobe delay and duration, sharpening and denoise, a
// trigger mode and a count, the still switch and the thermometer, flags bit 1 answering
// every read at random.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_148f {

constexpr fuzz_models::CameraRecord kRecords148F[] = {
    {546, "SIM-M148F", 0xFF00, 0x432A},
    {547, "SIM-M148F-USB2", 0xFF00, 0x432A},
    {548, "SIM-M1402", 0xFF00, 0x432A},
    {549, "SIM-M1402-USB2", 0xFF00, 0x432A},
    {550, "SIM-M148D", 0xFF00, 0x432A},
    {551, "SIM-M148D-USB2", 0xFF00, 0x432A},
    {544, "SIM-M1404", 0xFF00, 0x432A},
    {545, "SIM-M1404-USB2", 0xFF00, 0x432A}};
constexpr const char* kName148F = "uncooled_d_148f_open_fuzz";

// [4] the bandwidth, strobe, trigger mode and count, sharpening and denoise; [12] the
// exposure in milliseconds; [13-14] the region's right and bottom edges / 8.
void SettingsOnTheOpenedCamera148F(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords148F[data[0] % 8], kName148F, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(0))) return;
    (void)d.StartSensor();
    d.SetHighBitDepth((data[6] & 1) != 0);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    (void)d.SetStrobeDelayTime(int32_t(data[4]) * 1000);
    (void)d.SetStrobeDuration(int32_t(data[12]) * 100000);
    (void)d.SetSharpen(data[4]);
    (void)d.SetDenoise(data[4]);
    const uint8_t previous = d.m_trigger_mode;
    d.m_trigger_mode = uint8_t(1 + data[4] % 2);
    d.SetTriggerMode(previous);
    (void)d.SoftwareTrigger(data[4]);
    (void)d.SwitchStill(0, 1, 0);
    (void)d.SwitchStill(0, 0, 0);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords148F), kName148F);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  SettingsOnTheOpenedCamera148F(data);
  return 0;
}

}  // namespace open_fuzz_uncooled_d_148f
