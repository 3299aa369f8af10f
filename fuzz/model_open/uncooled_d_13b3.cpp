// The open, start and frame reads of the 1440 x 1080 family 13B3, 14C0, 13B1 and 14BE (each
// record and its USB 2 twin) against simulated cameras whose chip id, register answers and
// trailers come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of
// the records below); then a camera whose version word ([15-16], big-endian) and
// thermometer answers ([17-18] for 0x301E, [19-20] for 0x301F) come from the input, started
// at the readout [5] in the depth [6] and trigger mode [11] with a bandwidth, a precise
// value, an exposure, a region of [13-14] x 8 pixels and a trigger count ([12]), the
// sequencer, the thermometer read and the stop.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_13b3 {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {536, "SIM-M13B3", 0xFFFF, 0x273A}, {537, "SIM-M13B3-USB2", 0xFFFF, 0x273A},
    {538, "SIM-M14C0", 0xFFFF, 0x273A}, {539, "SIM-M14C0-USB2", 0xFFFF, 0x273A},
    {540, "SIM-M13B1", 0xFFFF, 0x273A}, {541, "SIM-M13B1-USB2", 0xFFFF, 0x273A},
    {542, "SIM-M14BE", 0xFFFF, 0x273A}, {543, "SIM-M14BE-USB2", 0xFFFF, 0x273A}};
constexpr size_t kRecordCount = std::size(kRecords);
constexpr const char* kName = "uncooled_d_13b3_open_fuzz";
constexpr size_t kVersionWord = fuzz_models::kOpenHeader;
constexpr size_t kThermometerWords = kVersionWord + 2;

void RunOnTheInputsAnswers(const uint8_t* data, size_t size) {
  const fuzz_models::CameraRecord& record = kRecords[data[0] % kRecordCount];
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    for (camsim::Responder& r : responders) {
      if (r.address == 0xFEFF) r.value = fuzz_models::BigWordAt(data, size, kVersionWord);
    }
    for (const uint16_t reg : {uint16_t(0x301E), uint16_t(0x301F)}) {
      const uint16_t word = fuzz_models::BigWordAt(data, size, kThermometerWords + 2 * (reg - 0x301E));
      responders.push_back({camsim::Space::kRegister, reg, camsim::ResponderKind::kConstant, word});
    }
  };
  fuzz_models::OnOpenedCamera(record, kName, data, edit, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    d.m_trigger_mode = data[11] % 3;
    (void)d.StartCamera(data[5] % 2);
    (void)d.StartSensor();
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetPrecise(uint32_t(data[12]) * 4);
    (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | data[10] << 24));
    const int32_t w = 8 * data[13], h = 8 * data[14];
    d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
    if (d.m_trigger_mode != 0) (void)d.SoftwareTrigger(uint16_t(data[12] % 4 == 3 ? 0xFFFF : data[12] % 4));
    (void)d.SetSequencerMode(data[12] % 3);
    (void)d.SetSequencerExpoTime(1, uint32_t(data[7] | data[8] << 8));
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
  RunOnTheInputsAnswers(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_d_13b3
