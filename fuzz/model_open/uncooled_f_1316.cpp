// The open, start and frame reads of camera 1316 (both records) against simulated cameras
// whose chip id, capability byte, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, the settings pass of settings_6224.h.
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "settings_6224.h"

namespace open_fuzz_uncooled_f_1316 {

constexpr fuzz_models::CameraRecord kRecords1316[] = {{823, "SIM-M1316", 0xFFFF, 0x1291},
                                                      {824, "SIM-M1316-USB2", 0xFFFF, 0x1291}};
constexpr const char* kName1316 = "uncooled_f_1316_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1316), kName1316);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  fuzz_models::RunSettings6224(kRecords1316[data[0] % 2], kName1316, data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1316
