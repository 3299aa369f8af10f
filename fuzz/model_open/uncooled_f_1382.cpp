// The open, start and frame reads of camera 1382 (both records at revision 0x200, and the
// USB 3 record at revision 0x1FF, the full sensor clock) against simulated cameras whose
// chip id, register answers and trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below); then, on a camera that opened, a
// start at depth [6], a bandwidth of [4] and a frame rate of [11] (0 included), a strobe
// delay of [15-16] and duration of [17-18] kept across an exposure of [7-10]
// microseconds, gain, a region of [13-14] x 8 pixels, the thermometer, the sequencer and a
// trigger count of [12], in video and both trigger modes, with the mode changes and the
// cancel between.
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "settings_13c6_1382.h"

namespace open_fuzz_uncooled_f_1382 {

constexpr fuzz_models::CameraRecord kRecords1382[] = {
    {819, "SIM-M1382", 0xFFFF, 0x426A},
    {820, "SIM-M1382-USB2", 0xFFFF, 0x426A},
    {819, "SIM-M1382-V01FF", 0xFFFF, 0x426A}};
constexpr const char* kName1382 = "uncooled_f_1382_open_fuzz";
constexpr size_t kStrobeWords1382 = fuzz_models::kOpenHeader;

void RunSettings1382(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(
      kRecords1382[data[0] % std::size(kRecords1382)], kName1382, data, keep, [&](fuzz_models::OpenedCamera& d) {
        fuzz_models::StartAtInputSettings(d, data, 0);
        fuzz_models::TriggerModeRounds800x620(d, data, size, kStrobeWords1382);
      });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1382), kName1382);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1382(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1382
