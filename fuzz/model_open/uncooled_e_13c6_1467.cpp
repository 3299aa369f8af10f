// The open, start and frame reads of cameras 13C6, 13B5, 13D0 (the 800 x 620 sensor on
// both register maps) and 1467 (the 800 x 600 sensor), all eight records, against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the readout [5] and depth [6], a bandwidth of [4]
// and a frame rate of [11] (0 included), a strobe delay of [15-16] and duration of [17-18]
// kept across an exposure of [7-10] microseconds, gain, a region of [13-14] x 8 pixels,
// the thermometer, the sequencer and a trigger count of [12], in video and both trigger
// modes, with the mode changes and the cancel between.
#include <iterator>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "settings_13c6_1382.h"

namespace open_fuzz_uncooled_e_13c6_1467 {

// 13C6, 13B5 and 13D0, then 1467.
constexpr fuzz_models::CameraRecord kRecords13c6[] = {
    {596, "SIM-M13C6", 0xFF00, 0x426A}, {597, "SIM-M13C6-USB2", 0xFF00, 0x426A},
    {598, "SIM-M13B5", 0xFFFF, 0x426A}, {599, "SIM-M13B5-USB2", 0xFFFF, 0x426A},
    {600, "SIM-M13D0", 0xFF00, 0x426A}, {601, "SIM-M13D0-USB2", 0xFF00, 0x426A},
    {594, "SIM-M1467", 0xFF00, 0x1605}, {595, "SIM-M1467-USB2", 0xFF00, 0x1605}};
constexpr const char* kName13c6 = "uncooled_e_13c6_1467_open_fuzz";
constexpr size_t kStrobeWords13c6 = fuzz_models::kOpenHeader;

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords13c6), kName13c6);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords13c6[data[0] % std::size(kRecords13c6)], kName13c6, data, keep,
                              [&](fuzz_models::OpenedCamera& d) {
                                fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
                                fuzz_models::TriggerModeRounds800x620(d, data, size, kStrobeWords13c6);
                              });
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13c6_1467
