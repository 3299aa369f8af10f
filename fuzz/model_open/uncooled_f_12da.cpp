// The open, start and frame reads of camera 12DA (both records) against simulated cameras
// whose chip id, register answers and trailers come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below); then, on a camera that opened, a
// start at depth [6], a bandwidth of [4] and a frame rate of [11] (0 included), a strobe
// delay of [15-16] and duration of [17-18] kept across an exposure of [7-10] microseconds,
// gain, a region of [13-14] x 8 pixels, the thermometer, conversion gain, the sequencer and
// a trigger count of [12], in video and trigger mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_12da {

constexpr fuzz_models::CameraRecord kRecords12DA[] = {
    {803, "SIM-M12DA", 0xFFFF, 0x462A},
    {804, "SIM-M12DA-USB2", 0xFFFF, 0x462A}};
constexpr const char* kName12DA = "uncooled_f_12da_open_fuzz";
constexpr size_t kStrobeWords12DA = fuzz_models::kOpenHeader;

void RunSettings12DA(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords12DA[data[0] % 2], kName12DA, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    (void)d.StartCamera(0);
    (void)d.SetBandwidth(uint8_t(data[4] % 101), true);  // 0 included
    (void)d.SetPrecise(data[11]);                        // 0 included
    const uint32_t exposure = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(1 - mode));
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords12DA, exposure);
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetConversionGain(data[12] & 1);
      (void)d.SetSequencerExpoTime(data[12] & 3, exposure);
      (void)d.SetSequencerGain(data[12] & 3, uint32_t(data[4]) * 40);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords12DA), kName12DA);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings12DA(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_12da
