// The open, start and frame reads of camera 1264 (both records) against simulated
// cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below);
// then a camera whose version word ([15-16], big-endian) and thermometer answers
// ([17-18] for 0x428A, [19-20] for 0x428B) come from the input: the start in the depth
// [6] and trigger mode [5] % 3, a bandwidth, an exposure, a region of [13-14] x 8
// pixels, a count of [12] frames, the thermometer read (readings below absolute zero
// among them) and the stop follow.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_1264 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {856, "SIM-M1264", 0xFFFF, 0x433A},
    {857, "SIM-M1264-USB2", 0xFFFF, 0x433A}};
constexpr const char* kName = "uncooled_c_1264_open_fuzz";
constexpr size_t kVersionWord = fuzz_models::kOpenHeader;
constexpr size_t kThermometerWords = kVersionWord + 2;

void RunOnTheInputsVersionWord(const uint8_t* data, size_t size) {
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    for (camsim::Responder& r : responders) {
      if (r.address == 0xFEFF) r.value = fuzz_models::BigWordAt(data, size, kVersionWord);
    }
    for (const uint16_t reg : {uint16_t(0x428A), uint16_t(0x428B)}) {
      const uint16_t word = fuzz_models::BigWordAt(data, size, kThermometerWords + 2 * (reg - 0x428A));
      responders.push_back({camsim::Space::kRegister, reg, camsim::ResponderKind::kConstant, word});
    }
  };
  fuzz_models::OnOpenedCamera(kRecords[data[0] % 2], kName, data, edit, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    d.m_trigger_mode = uint8_t(data[5] % 3);
    (void)d.StartCamera(0);
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetPrecise(100);
    (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | data[10] << 24));
    const int32_t w = 8 * data[13], h = 8 * data[14];
    d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
    if (d.m_trigger_mode != 0) (void)d.SoftwareTrigger(data[12]);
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

}  // namespace open_fuzz_uncooled_c_1264
