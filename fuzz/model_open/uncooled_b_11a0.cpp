// The open, start and frame reads of the 5440 x 3648 window-register cameras on the first
// board (11A0, 11A2, 1112: the chip id polled for 2 s, four readouts
// (1112 three), four bytes after each frame) against simulated cameras whose chip id and
// other register answers and trailer bytes come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below); then the version word and the
// board thermometer read from a camera whose temperature ([15-16], signed eighths of a
// degree) comes from the input, flags bit 1 answering every read at random, short answers
// included. A refused reading must leave the caller's value as it was.
#include <cstdint>
#include <iterator>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_b_11a0 {

constexpr fuzz_models::CameraRecord k11a0Records[] = {
    {734, "SIM-M11A0", 0xFFFF, 0x183A}, {735, "SIM-M11A0-USB2", 0xFFFF, 0x183A},
    {742, "SIM-M11A2", 0xFFFF, 0x183A}, {743, "SIM-M11A2-USB2", 0xFFFF, 0x183A},
    {740, "SIM-M1112", 0xFFFF, 0x183A}, {741, "SIM-M1112-USB2", 0xFFFF, 0x183A}};

constexpr const char* kName = "uncooled_b_11a0_open_fuzz";

void ReadVersionAndThermometer(const uint8_t* data, size_t size) {
  const int16_t eighths = int16_t(fuzz_models::BigWordAt(data, size, fuzz_models::kOpenHeader));
  const auto edit = [&](camsim::Profile& profile, std::vector<camsim::Responder>&) {
    profile.temperature_eighths = eighths;
  };
  const auto& record = k11a0Records[data[0] % std::size(k11a0Records)];
  fuzz_models::OnOpenedCamera(record, kName, data, edit, [](fuzz_models::OpenedCamera& d) {
    uint16_t version = 0x5A5A;
    if (FAILED(d.ReadFpgaVersion(&version)) && version != 0x5A5A) __builtin_trap();
    int16_t tenths = 0x1234;
    if (FAILED(d.GetTemperature(&tenths)) && tenths != 0x1234) __builtin_trap();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(k11a0Records), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  ReadVersionAndThermometer(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_b_11a0
