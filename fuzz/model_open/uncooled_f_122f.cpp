// The open, start and frame reads of cameras 122F and 1231, 12A5 and 1284 (two records
// each) against simulated cameras whose chip id, version word (which moves 12A5's clocks,
// line lengths and ring) and register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the eight records below);
// then, on a camera that opened, a start at the readout of [5] (122F, 1231, 1284) and the depth
// of [6], a bandwidth of [4] and a frame rate of [11] (0 included), a strobe of [15-18] and
// an exposure of [7-10] microseconds, gain, a region of [13-14] x 8 pixels, the
// thermometer, realtime, depth both ways, the sequencer and a trigger count of [12], in
// video, trigger and an unknown mode.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_122f {

// 122F and 1231, then 12A5, then 1284.
constexpr fuzz_models::CameraRecord kRecords122F[] = {
    {946, "SIM-M122F", 0xFFFF, 0x342A}, {947, "SIM-M122F-USB2", 0xFFFF, 0x342A},
    {948, "SIM-M1231", 0xFFFF, 0x342A}, {949, "SIM-M1231-USB2", 0xFFFF, 0x342A},
    {924, "SIM-M12A5", 0xFFFF, 0x249B}, {925, "SIM-M12A5-USB2", 0xFFFF, 0x249B},
    {934, "SIM-M1284", 0xFFFF, 0x428A}, {935, "SIM-M1284-USB2", 0xFFFF, 0x428A}};
constexpr const char* kName122F = "uncooled_f_122f_open_fuzz";

void RunSettings122F(const fuzz_models::CameraRecord& record, const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(record, kName122F, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_trigger_mode = data[12] % 3;
    fuzz_models::StartAtInputSettings(d, data, uint8_t(data[5] % fuzz_models::ResolutionsOf(record)));
    const uint32_t exposure = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(3)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(1 - mode));
      d.m_strobe_mode = (data[6] & 2) != 0;
      fuzz_models::StrobeExposureAndGain(d, data, size, fuzz_models::kOpenHeader, exposure);
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetRealtime(data[12] & 1);
      d.m_pixel_format = (data[6] & 4) != 0 ? 2 : 0;
      d.SetHighBitDepth(d.m_pixel_format != 0);
      (void)d.SetSequencerExpoTime(data[12] & 3, exposure);
      (void)d.SetSequencerGain(data[12] & 3, uint32_t(data[4]) * 40);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords122F), kName122F);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings122F(kRecords122F[data[0] % 8], data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_122f
