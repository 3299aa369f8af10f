// The open, start and frame reads of cameras 1223 and 1221 (both records of each and each
// on the FPGA's earlier map) against simulated cameras whose chip id, register answers and
// trailers come from the input (model_open_fuzz.h gives the input's layout; [0] picks one
// of the records below); then, on a camera that opened (at the version word [19-20] when
// the input has it), a start at the readout [5] and depth [6], a bandwidth of [4] and a
// frame rate of [11] (0 included), a strobe delay of [15-16] and duration of [17-18], an
// exposure of [7-10] microseconds, a gain, a region of [13-14] x 8 pixels, the black level,
// realtime, a burst count and a trigger count of [12] in video, both trigger modes and an
// unknown one with the mixed flag of [1] bit 3, a sequencer step, and the depth switch.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_1223 {

constexpr fuzz_models::CameraRecord kRecords1223[] = {
    {926, "SIM-M1223", 0xFFFF, 0x178B},
    {927, "SIM-M1223-USB2", 0xFFFF, 0x178B},
    {926, "SIM-M1223-V06FF", 0xFFFF, 0x178B},
    {928, "SIM-M1221", 0xFFFF, 0x178B},
    {929, "SIM-M1221-USB2", 0xFFFF, 0x178B},
    {928, "SIM-M1221-V06FF", 0xFFFF, 0x178B}};
constexpr const char* kName1223 = "uncooled_f_1223_open_fuzz";
constexpr size_t kStrobeWords1223 = fuzz_models::kOpenHeader;
constexpr size_t kVersionWord1223 = fuzz_models::kOpenHeader + 4;

void Settings1223(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size) {
  fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
  d.m_mixed_trigger = (data[1] & 8) != 0;
  constexpr uint8_t kModes[] = {0, 1, 2, 3};  // 3: a mode the camera does not know
  fuzz_models::TriggerModeRounds(d, data, size, kStrobeWords1223, fuzz_models::ExposureOf(data), kModes,
                                 [&](fuzz_models::OpenedCamera& c) { (void)c.SetBlackLevel(int32_t(data[11]) << 4); });
  d.m_pixel_format = d.m_pixel_format != 0 ? 0 : 2;
  d.SetHighBitDepth(d.m_pixel_format != 0);
  (void)d.StopCamera();
}

void RunSettings1223(const uint8_t* data, size_t size) {
  const auto version = [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    if (kVersionWord1223 + 1 >= size) return;
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kRegister && a.address == 0xFEFF) {
        a.value = fuzz_models::BigWordAt(data, size, kVersionWord1223);
      }
    }
  };
  fuzz_models::OnOpenedCamera(kRecords1223[data[0] % std::size(kRecords1223)], kName1223, data, version,
                                            [&](fuzz_models::OpenedCamera& d) { Settings1223(d, data, size); });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1223), kName1223);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1223(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1223
