// The open, start and frame reads of cameras 13D4, 140A and 13D2 (all six records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the readout [5] and depth [6], a bandwidth of [4]
// and a frame rate of [11] (0 included), a strobe pre-delay of [15-16] and delay of
// [17-18] kept across an exposure of [7-10] microseconds, gain, a region of [13-14] x 8
// pixels, the thermometer, sharpening and denoise of [12] and a trigger count of [12],
// in video and trigger mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_13d4 {

constexpr fuzz_models::CameraRecord kRecords13d4[] = {
    {588, "SIM-M13D4", 0xFF00, 0x264A},
    {589, "SIM-M13D4-USB2", 0xFF00, 0x264A},
    {590, "SIM-M140A", 0xFF00, 0x264A},
    {591, "SIM-M140A-USB2", 0xFF00, 0x264A},
    {592, "SIM-M13D2", 0xFF00, 0x264A},
    {593, "SIM-M13D2-USB2", 0xFF00, 0x264A}};
constexpr const char* kName13d4 = "uncooled_e_13d4_open_fuzz";
constexpr size_t kStrobeWords13d4 = fuzz_models::kOpenHeader;

void RunSettings13d4(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords13d4[data[0] % 6], kName13d4, data, keep, [&](fuzz_models::OpenedCamera& d) {
    fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords13d4, fuzz_models::ExposureOf(data));
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetSharpen(data[12] * 8);
      (void)d.SetDenoise(data[12]);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords13d4), kName13d4);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings13d4(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13d4
