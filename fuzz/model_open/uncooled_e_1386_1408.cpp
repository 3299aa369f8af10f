// The open, start and frame reads of cameras 1386 and 1408 (the 0x178B cameras, all four
// records and camera 1408 below revision 1792) against simulated cameras whose chip id,
// register answers and trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below); then, on a camera that opened (camera
// 1408 at the revision word [19-20] when the input has it), a start at the readout [5]
// and depth [6], a bandwidth of [4] and a frame rate of [11] (0 included), a strobe delay
// of [15-16] and duration of [17-18], an exposure of [7-10] microseconds, a gain, a region
// of [13-14] x 8 pixels, realtime, a burst count and a trigger count of [12] in video and
// trigger mode with the mixed flag of [1] bit 3, a sequencer step, and the depth switch.
#include <iterator>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_1386_1408 {

// 1386's two records, then 1408's three.
constexpr fuzz_models::CameraRecord kRecords178b[] = {
    {578, "SIM-M1386", 0xFFFF, 0x178B}, {579, "SIM-M1386-USB2", 0xFFFF, 0x178B},
    {606, "SIM-M1408", 0xFFFF, 0x178B}, {607, "SIM-M1408-USB2", 0xFFFF, 0x178B},
    {606, "SIM-M1408-V03E8", 0xFFFF, 0x178B}};
constexpr size_t kFirst1408 = 2;
constexpr const char* kName178b = "uncooled_e_1386_1408_open_fuzz";
constexpr size_t kStrobeWords178b = fuzz_models::kOpenHeader;
constexpr size_t kRevisionWord178b = fuzz_models::kOpenHeader + 4;

void Settings178b(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size) {
  fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
  d.m_mixed_trigger = (data[1] & 8) != 0;
  constexpr uint8_t kModes[] = {0, 1, 2};
  fuzz_models::TriggerModeRounds(d, data, size, kStrobeWords178b, fuzz_models::ExposureOf(data), kModes,
                                 [](fuzz_models::OpenedCamera&) {});
  d.m_pixel_format = d.m_pixel_format != 0 ? 0 : 2;
  d.SetHighBitDepth(d.m_pixel_format != 0);
  (void)d.StopCamera();
}

void RunSettings178b(const uint8_t* data, size_t size) {
  const size_t pick = data[0] % std::size(kRecords178b);
  // Camera 1408 answers the input's revision word.
  const auto revision = [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    if (pick < kFirst1408 || kRevisionWord178b + 1 >= size) return;
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kRegister && a.address == 0xFEFF) {
        a.value = fuzz_models::BigWordAt(data, size, kRevisionWord178b);
      }
    }
  };
  fuzz_models::OnOpenedCamera(kRecords178b[pick], kName178b, data, revision,
                              [&](fuzz_models::OpenedCamera& d) { Settings178b(d, data, size); });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords178b), kName178b);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings178b(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_e_1386_1408
