// The open, start and frame reads of camera 13C8 and its row 1384 (both records each) against simulated cameras
// whose chip id, register answers and trailers come from the input (model_open_fuzz.h
// gives the input's layout; [0] picks one of the records below); then, on a camera that
// opened, a start in the depth [6], a bandwidth of [4] and a frame rate of [11] (0
// included), strobe times of [15-16] and [17-18], an exposure of [7-10] microseconds
// (below the sensor's offset and past the frame register included) for the frame and for
// a sequencer step, gains, a region of [13-14] x 8 pixels, realtime and a trigger count
// of [12], in video, software and external trigger mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_13c8 {

constexpr fuzz_models::CameraRecord kRecords13c8[] = {
    {576, "SIM-M13C8", 0xFF00, 0x287A},
    {577, "SIM-M13C8-USB2", 0xFF00, 0x287A},
    {807, "SIM-M1384", 0xFFFF, 0x287A},
    {808, "SIM-M1384-USB2", 0xFFFF, 0x287A}};
constexpr const char* kName13c8 = "uncooled_e_13c8_open_fuzz";
constexpr size_t kStrobeWords13c8 = fuzz_models::kOpenHeader;

void RunSettings13c8(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords13c8[data[0] % std::size(kRecords13c8)], kName13c8, data, keep, [&](fuzz_models::OpenedCamera& d) {
    fuzz_models::StartAtInputSettings(d, data, 0);
    const uint32_t t = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      d.m_trigger_mode = mode;
      d.m_mixed_trigger = data[1] >> 3 & 1;
      d.SetTriggerMode(0);
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords13c8, t);
      (void)d.SetSequencerExpoTime(mode, t);
      (void)d.SetSequencerGain(mode, uint32_t(data[4]) * 40);
      fuzz_models::WriteInputRegion(d, data);
      (void)d.SetRealtime(mode & 1);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords13c8), kName13c8);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings13c8(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13c8
