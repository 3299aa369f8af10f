// The open, start and frame reads of cameras 12A7, 12A1, 14E1 and 1335 (both records each) against
// simulated cameras whose chip id, register answers (the version word that moves 12A7's
// clocks, line lengths and ring among them) and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below, [6] the
// depth); then, on the opened camera, the depth, a region, the bandwidth, the exposure,
// the realtime switch, the trigger modes with a count, a depth switch in a trigger mode
// and the version word, flags bit 1 answering every read at random.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_12a7 {

// 12A7, 12A1, 14E1 and 1335 (12A7's design over its row-by-row row), both records each.
constexpr fuzz_models::CameraRecord kRecords[] = {
    {558, "SIM-M12A7", 0xFFFF, 0x249B}, {559, "SIM-M12A7-USB2", 0xFFFF, 0x249B},
    {560, "SIM-M12A1", 0xFFFF, 0x174A}, {561, "SIM-M12A1-USB2", 0xFFFF, 0x174A},
    {562, "SIM-M14E1", 0xFF00, 0x174A}, {563, "SIM-M14E1-USB2", 0xFF00, 0x174A},
    {805, "SIM-M1335", 0xFFFF, 0x249B}, {806, "SIM-M1335-USB2", 0xFFFF, 0x249B}};
constexpr const char* kName = "uncooled_d_12a7_open_fuzz";

// [4] the trigger count, the realtime switch and the bandwidth; [12] the exposure in
// milliseconds; [13-14] the region's right and bottom edges / 8.
void SettingsOn(const fuzz_models::CameraRecord& record, const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(record, kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(0))) return;
    (void)d.StartSensor();
    d.SetHighBitDepth((data[6] & 1) != 0);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    (void)d.SetRealtime(data[4] & 1);
    d.m_trigger_mode = 1 + (data[4] & 1);
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(data[4]);
    d.m_pixel_format = (data[6] & 1) != 0 ? 0 : 2;
    d.SetHighBitDepth((data[6] & 1) == 0);
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  SettingsOn(kRecords[data[0] % 8], data);
  return 0;
}

}  // namespace open_fuzz_uncooled_d_12a7
