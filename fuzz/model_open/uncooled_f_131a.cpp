// The open, start and frame reads of camera 131A (both records) against simulated cameras
// whose chip id, register answers and trailers come from the input (model_open_fuzz.h
// gives the input's layout; [0] picks one of the records below); then, on a camera that
// opened, a start at the readout [5] and depth [6], a bandwidth of [4] and a frame rate of
// [11] (0 included), a strobe pre-delay of [15-16] and delay of [17-18] kept across an
// exposure of [7-10] microseconds, gain, a region of [13-14] x 8 pixels, the thermometer,
// sharpening and denoise of [12], a sequencer step of [12] and a trigger count of [12], in
// video and trigger mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_131a {

constexpr fuzz_models::CameraRecord kRecords131a[] = {
    {817, "SIM-M131A", 0xFFFF, 0x264A},
    {818, "SIM-M131A-USB2", 0xFFFF, 0x264A}};
constexpr const char* kName131a = "uncooled_f_131a_open_fuzz";
constexpr size_t kStrobeWords131a = fuzz_models::kOpenHeader;

void RunSettings131a(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords131a[data[0] % 2], kName131a, data, keep, [&](fuzz_models::OpenedCamera& d) {
    fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords131a, fuzz_models::ExposureOf(data));
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetSharpen(data[12] * 8);
      (void)d.SetDenoise(data[12]);
      (void)d.SetSequencerExpoTime(data[12], fuzz_models::ExposureOf(data));
      (void)d.SetSequencerGain(data[12], uint32_t(data[12]) * 10);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords131a), kName131a);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings131a(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_131a
