// The open, start and frame reads of cameras 128A and 1288 (four records) against simulated
// cameras whose chip id, version and register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then, on
// a camera that opened, a start at depth [6] with the stream-start priming, a bandwidth of
// [4] and a frame rate of [11] (0 included), a strobe delay of [15-16] in either strobe mode
// kept across an exposure of [7-10] microseconds, gain, a region of [13-14] x 8 pixels, the
// thermometer, realtime, sharpen and denoise, the sequencer and a trigger count of [12], in
// video, trigger and an unknown mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_128a {

constexpr fuzz_models::CameraRecord kRecords128A[] = {
    {916, "SIM-M128A", 0xFFFF, 0x432A},
    {917, "SIM-M128A-USB2", 0xFFFF, 0x432A},
    {918, "SIM-M1288", 0xFFFF, 0x432A},
    {919, "SIM-M1288-USB2", 0xFFFF, 0x432A}};
constexpr const char* kName128A = "uncooled_f_128a_open_fuzz";
constexpr size_t kStrobeWords128A = fuzz_models::kOpenHeader;

void RunSettings128A(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords128A[data[0] % 4], kName128A, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_trigger_mode = data[12] % 3;
    fuzz_models::StartAtInputSettings(d, data, 0);
    const uint32_t exposure = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(3)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(1 - mode));
      d.m_strobe_mode = (data[6] & 2) != 0;
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords128A, exposure);
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetRealtime(data[12] & 1);
      (void)d.SetSharpen(int32_t(data[4]) * 2);
      (void)d.SetDenoise(data[12]);
      (void)d.SetSequencerExpoTime(data[12] & 3, exposure);
      (void)d.SetSequencerGain(data[12] & 3, uint32_t(data[4]) * 40);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords128A), kName128A);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings128A(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_128a
