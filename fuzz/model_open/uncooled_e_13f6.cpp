// The open, start and frame reads of camera 13F6 and its row 12D8 (both records each) against simulated cameras
// whose chip id, register answers and trailers come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below); then, on a camera that opened,
// a start in video or trigger mode ([12] odd) at the depth [6], a bandwidth of [4] and a
// frame rate of [11] (0 included), an exposure of [7-10] microseconds, a gain of [4] x 40 %,
// the sequencer's step at that exposure, strobe times of [15-16] and [17-18], a region of
// [13-14] x 8 pixels, a trigger count of [12] (the cancel and continuous included), video
// mode again, the thermometer and the stop.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_13f6 {

constexpr fuzz_models::CameraRecord kRecords13f6[] = {
    {580, "SIM-M13F6", 0xFF00, 0x464A},
    {581, "SIM-M13F6-USB2", 0xFF00, 0x464A},
    {809, "SIM-M12D8", 0xFFFF, 0x464A},
    {810, "SIM-M12D8-USB2", 0xFFFF, 0x464A}};
constexpr const char* kName13f6 = "uncooled_e_13f6_open_fuzz";
constexpr size_t kStrobeWords13f6 = fuzz_models::kOpenHeader;

void RunSettings13f6(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords13f6[data[0] % std::size(kRecords13f6)], kName13f6, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    d.m_trigger_mode = data[12] & 1;
    (void)d.StartCamera(0);
    (void)d.SetBandwidth(uint8_t(data[4] % 101), true);  // 0 included
    (void)d.SetPrecise(data[11]);                        // 0 included
    const uint32_t t = fuzz_models::ExposureOf(data);
    (void)d.SetExpoTimeInternal(t);
    (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, t);
    (void)d.SetSequencerGain(1, uint32_t(data[4]) * 40);
    (void)d.SetSequencerMode(0);
    (void)d.SetStrobeDelayTime(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13f6)) * 64);
    (void)d.SetStrobeDuration(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13f6 + 2)) * 64);
    fuzz_models::WriteInputRegion(d, data);
    for (const uint16_t count : {uint16_t(data[12]), uint16_t(0), uint16_t(0xFFFF)}) (void)d.SoftwareTrigger(count);
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords13f6), kName13f6);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings13f6(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13f6
