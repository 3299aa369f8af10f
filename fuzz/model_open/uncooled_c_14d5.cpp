// The open, start and frame reads of camera 14D5 (both records) against simulated
// cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below);
// then a camera whose version word ([15-16], big-endian) and thermometer answers
// ([17-18] for 0x121E, [19-20] for 0x121F) come from the input: an old or hostile
// version word chooses the clock, window units and trailer, and the start, an exposure,
// a region of [13-14] x 8 pixels at the readout [5] and the thermometer read follow.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_14d5 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {472, "SIM-M14D5", 0xFFFF, 0x250A},
    {473, "SIM-M14D5-USB2", 0xFFFF, 0x250A}};
constexpr const char* kName = "uncooled_c_14d5_open_fuzz";
constexpr size_t kVersionWord = fuzz_models::kOpenHeader;
constexpr size_t kThermometerWords = kVersionWord + 2;

void RunOnTheInputsVersionWord(const uint8_t* data, size_t size) {
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    for (camsim::Responder& r : responders) {
      if (r.address == 0xFEFF) r.value = fuzz_models::BigWordAt(data, size, kVersionWord);
    }
    for (const uint16_t reg : {uint16_t(0x121E), uint16_t(0x121F)}) {
      const uint16_t word = fuzz_models::BigWordAt(data, size, kThermometerWords + 2 * (reg - 0x121E));
      responders.push_back({camsim::Space::kRegister, reg, camsim::ResponderKind::kConstant, word});
    }
  };
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 2], kName, data, edit, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    (void)d.StartCamera(data[5] % 2);
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetPrecise(100);
    (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | data[10] << 24));
    const int32_t w = 8 * data[13], h = 8 * data[14];
    d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunOnTheInputsVersionWord(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_c_14d5
