// The open, start and frame reads of cameras 1491 and 1493 (the 4496 x 4496 sensor on the
// second FPGA map, all four records) against simulated cameras whose chip id, register
// answers and trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below); then, on a camera that opened, the settings round of
// uncooled_f_4496_settings.h, raw and processed stills among them.
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "uncooled_f_4496_settings.h"

namespace open_fuzz_uncooled_f_1491 {

constexpr fuzz_models::CameraRecord kRecords1491[] = {
    {797, "SIM-M1491", 0xFF00, 0x541A}, {798, "SIM-M1491-USB2", 0xFF00, 0x541A},
    {801, "SIM-M1493", 0xFF00, 0x541A}, {802, "SIM-M1493-USB2", 0xFF00, 0x541A}};
constexpr const char* kName1491 = "uncooled_f_1491_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1491), kName1491);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  fuzz_models::RunSettings4496(kRecords1491, kName1491, data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1491
