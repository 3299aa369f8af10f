// The open, start and frame reads of camera 14D9 (both records) against simulated
// cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below);
// then, on a camera that opened, a start at the readout [5] and depth [6], a bandwidth
// of [4], an exposure of [7-10] microseconds, strobe times of [15-16] and [17-18] and a
// region of [13-14] x 8 pixels, in video and in trigger mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_14d9 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {470, "SIM-M14D9", 0xFF00, 0x428A},
    {471, "SIM-M14D9-USB2", 0xFF00, 0x428A}};
constexpr const char* kName = "uncooled_c_14d9_open_fuzz";
constexpr size_t kStrobeWords = fuzz_models::kOpenHeader;

void RunSettingsFromTheInput(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 2], kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    (void)d.StartCamera(data[5] % 2);
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetPrecise(100);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      (void)d.SetStrobeDelayTime(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords)) * 64);
      (void)d.SetStrobeDuration(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords + 2)) * 64);
      (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | uint32_t(data[10]) << 24));
      const int32_t w = 8 * data[13], h = 8 * data[14];
      d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettingsFromTheInput(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_c_14d9
