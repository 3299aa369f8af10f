// The open, start and frame reads of camera 12A3 (both records) against simulated cameras
// whose chip id, register answers and trailers come from the input (model_open_fuzz.h
// gives the input's layout; [0] picks one of the records below, [6] the depth); then, on
// the opened camera, the depth, a region, the bandwidth, the exposure, the black level,
// the trigger modes with a count and the version word, flags bit 1 answering every read
// at random.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_12a3 {

constexpr fuzz_models::CameraRecord kRecords[] = {{556, "SIM-M12A3", 0xFFFF, 0x174A},
                                                  {557, "SIM-M12A3-USB2", 0xFFFF, 0x174A}};
constexpr const char* kName = "uncooled_d_12a3_open_fuzz";

// [4] the trigger count, the black level and the bandwidth; [12] the exposure in
// milliseconds; [13-14] the region's right and bottom edges / 8.
void SettingsOnTheOpenedCamera(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 2], kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(0))) return;
    (void)d.StartSensor();
    d.SetHighBitDepth((data[6] & 1) != 0);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    (void)d.SetBlackLevel(data[4]);
    d.m_trigger_mode = 1 + (data[4] & 1);
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(data[4]);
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
  SettingsOnTheOpenedCamera(data);
  return 0;
}

}  // namespace open_fuzz_uncooled_d_12a3
