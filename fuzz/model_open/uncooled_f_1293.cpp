// The open, start and frame reads of cameras 1293 (register pairs) and 154C (register
// triples), both records each, against simulated cameras whose chip id, capability byte,
// register answers and trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the four records); then, on a camera that opened, the settings
// pass of settings_6224.h.
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "settings_6224.h"

namespace open_fuzz_uncooled_f_1293 {

// 1293's two records, then 154C's.
constexpr fuzz_models::CameraRecord kRecords1293[] = {
    {942, "SIM-M1293", 0xFFFF, 0x1291}, {943, "SIM-M1293-USB2", 0xFFFF, 0x1291},
    {944, "SIM-M154C", 0xFF00, 0x1291}, {945, "SIM-M154C-USB2", 0xFF00, 0x1291}};
constexpr const char* kName1293 = "uncooled_f_1293_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1293), kName1293);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  fuzz_models::RunSettings6224(kRecords1293[data[0] % 4], kName1293, data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1293
