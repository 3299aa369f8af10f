// The open, start and frame reads of cameras 1227 and 1225 (four records) against simulated
// cameras whose chip id, version and register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then, on
// a camera that opened, a start in readout mode [5] % 3 at depth [6], a bandwidth of [4] and
// a frame rate of [11] (0 included), a strobe of [15-18] around an exposure of [7-10]
// microseconds, gain, a region of [13-14] x 8 pixels, realtime, sharpen and denoise, the
// sequencer, the still switch and a trigger count of [12], in video, trigger and an unknown
// mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_1227 {

constexpr fuzz_models::CameraRecord kRecords1227[] = {
    {920, "SIM-M1227", 0xFFFF, 0x183A},
    {921, "SIM-M1227-USB2", 0xFFFF, 0x183A},
    {922, "SIM-M1225", 0xFFFF, 0x183A},
    {923, "SIM-M1225-USB2", 0xFFFF, 0x183A}};
constexpr const char* kName1227 = "uncooled_f_1227_open_fuzz";
constexpr size_t kStrobeWords1227 = fuzz_models::kOpenHeader;

void RunSettings1227(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords1227[data[0] % 4], kName1227, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_trigger_mode = data[12] % 3;
    fuzz_models::StartAtInputSettings(d, data, uint8_t(data[5] % 3));
    const uint32_t exposure = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(3)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(1 - mode));
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords1227, exposure);
      fuzz_models::WriteInputRegion(d, data);
      (void)d.SetRealtime(data[12] & 1);
      (void)d.SetSharpen(int32_t(data[4]) * 2);
      (void)d.SetDenoise(data[12]);
      (void)d.SetSequencerExpoTime(data[12] & 3, exposure);
      (void)d.SetSequencerGain(data[12] & 3, uint32_t(data[4]) * 40);
      (void)d.SwitchStill(uint8_t(data[12] % 4), 1, 0);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1227), kName1227);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1227(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1227
