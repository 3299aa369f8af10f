// The open, start and frame reads of cameras 1351 and 1353 (all four records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the index [5] in the depth [6], a bandwidth of [4]
// and a frame rate of [11] (0 included), strobe times of [15-16] and [17-18], an exposure
// of [7-10] microseconds (below the offset and past the frame register included) for the
// frame and for a sequencer step, gains, a region of [13-14] x 8 pixels, bin or skip, the
// still switch, the thermometer (its word at random with flags bit 1), realtime and a
// trigger count of [12], in video, software and external trigger mode.
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "uncooled_f_4496_settings.h"

namespace open_fuzz_uncooled_f_1351 {

constexpr fuzz_models::CameraRecord kRecords1351[] = {
    {795, "SIM-M1351", 0xFFFF, 0x541A}, {796, "SIM-M1351-USB2", 0xFFFF, 0x541A},
    {799, "SIM-M1353", 0xFFFF, 0x541A}, {800, "SIM-M1353-USB2", 0xFFFF, 0x541A}};
constexpr const char* kName1351 = "uncooled_f_1351_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1351), kName1351);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  fuzz_models::RunSettings4496(kRecords1351, kName1351, data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1351
