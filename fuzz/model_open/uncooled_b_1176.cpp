// The open, start and frame reads of cameras 1176 and 1178 (all four records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below);
// then the sensor's own thermometer read from a camera whose two answers of request
// 0x27 ([15-16] for 0x301E, [17-18] for 0x301F: status byte, then value) come from the
// input, flags bit 1 answering every read at random, short answers included.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_b_1176 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {758, "SIM-M1176", 0xFFFF, 0x287A},
    {759, "SIM-M1176-USB2", 0xFFFF, 0x287A},
    {760, "SIM-M1178", 0xFFFF, 0x287A},
    {761, "SIM-M1178-USB2", 0xFFFF, 0x287A}};
constexpr const char* kName = "uncooled_b_1176_open_fuzz";
constexpr size_t kThermometerWords = fuzz_models::kOpenHeader;

void ReadSensorThermometer(const uint8_t* data, size_t size) {
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    std::erase_if(responders, [](const camsim::Responder& r) { return r.address == 0x301E || r.address == 0x301F; });
    for (const uint16_t reg : {uint16_t(0x301E), uint16_t(0x301F)}) {
      const uint16_t word = fuzz_models::BigWordAt(data, size, kThermometerWords + 2 * (reg - 0x301E));
      responders.push_back({camsim::Space::kSonyI2c, reg, camsim::ResponderKind::kConstant, word});
    }
  };
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 4], kName, data, edit, [](fuzz_models::OpenedCamera& d) {
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  ReadSensorThermometer(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_b_1176
