// The open, start and frame reads of cameras 13CE and 1406 (all four records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start in the readout mode [5] at the depth [6], a speed of
// [4], strobe times of [15-16] and [17-18], an exposure of [7-10] microseconds, a gain, a
// region of [13-14] x 8 pixels and a trigger count of [12] in video and trigger mode, a
// sequencer step, the still switch to the next mode and back, and the thermometer.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_13ce {

constexpr fuzz_models::CameraRecord kRecords13ce[] = {
    {584, "SIM-M13CE", 0xFFFF, 0x294A},
    {585, "SIM-M13CE-USB2", 0xFFFF, 0x294A},
    {586, "SIM-M1406", 0xFF00, 0x492A},
    {587, "SIM-M1406-USB2", 0xFF00, 0x492A}};
constexpr const char* kName13ce = "uncooled_e_13ce_open_fuzz";
constexpr size_t kStrobeWords13ce = fuzz_models::kOpenHeader;

void RunSettings13ce(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords13ce[data[0] % 4], kName13ce, data, keep, [&](fuzz_models::OpenedCamera& d) {
    const uint8_t mode = uint8_t(data[5] % 9);  // one past the modes included
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    (void)d.StartCamera(mode);
    (void)d.StartSensor();
    (void)d.SetSpeed(uint16_t(data[4] % 5), true);
    const uint32_t t = fuzz_models::ExposureOf(data);
    for (const uint8_t trigger : {uint8_t(0), uint8_t(1)}) {
      const uint8_t previous = d.m_trigger_mode;
      d.m_trigger_mode = trigger;
      d.SetTriggerMode(previous);
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords13ce, t);
      fuzz_models::WriteInputRegion(d, data);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(data[12], t);
    (void)d.SetSequencerGain(data[12], data[11]);
    (void)d.SetSequencerMode(0);
    (void)d.SwitchStill(uint8_t((mode + 1) % 8), 1, 0);
    (void)d.SwitchStill(mode, 0, 0);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords13ce), kName13ce);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings13ce(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13ce
