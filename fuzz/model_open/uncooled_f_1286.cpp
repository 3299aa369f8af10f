// The open, start and frame reads of cameras 1286, 148B and 1489 (their records) against
// simulated cameras whose chip id, version and register answers and trailers come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks one of the records below);
// then, on a camera that opened with the version word 0x0100 + [12] x 8 (both sides of the
// frame-slot and byte-ring thresholds), a start at readout [5] and depth [6] with the
// stream-start priming, a bandwidth of [4] and a frame rate of [11] (0 included), a strobe
// of [15-16] in either strobe mode kept across an exposure of [7-10] microseconds, gain, a
// region of [13-14] x 8 pixels, the thermometer, realtime, the still form, the sequencer
// and a trigger count of [12], in video, trigger and an unknown mode.
#include <iterator>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_1286 {

constexpr fuzz_models::CameraRecord kRecords1286[] = {
    {930, "SIM-M1286", 0xFFFF, 0x428A}, {931, "SIM-M1286-USB2", 0xFFFF, 0x428A},
    {932, "SIM-M148B", 0xFF00, 0x428A}, {933, "SIM-M148B-USB2", 0xFF00, 0x428A},
    {936, "SIM-M1489", 0xFF00, 0x428A}, {937, "SIM-M1489-USB2", 0xFF00, 0x428A}};
// The version word's register: 1286's FPGA of register pairs keeps it at 0xFEFF, the
// later FPGA of triples (148B, 1489) at 0xFE00.
constexpr uint16_t kVersionRegister1286[] = {0xFEFF, 0xFEFF, 0xFE00, 0xFE00, 0xFE00, 0xFE00};
static_assert(std::size(kVersionRegister1286) == std::size(kRecords1286));
constexpr const char* kName1286 = "uncooled_f_1286_open_fuzz";
constexpr size_t kStrobeWords1286 = fuzz_models::kOpenHeader;

void RunSettings1286(const uint8_t* data, size_t size) {
  const size_t pick = data[0] % std::size(kRecords1286);
  const uint16_t version_reg = kVersionRegister1286[pick];
  const auto version = [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kRegister && a.address == version_reg)
        a.value = 0x0100u + data[12] * 8u;
    }
  };
  fuzz_models::OnOpenedCamera(kRecords1286[pick], kName1286, data, version, [&](fuzz_models::OpenedCamera& d) {
    d.m_trigger_mode = data[12] % 3;
    fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
    const uint32_t exposure = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(3)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(1 - mode));
      d.m_strobe_mode = (data[6] & 2) != 0;
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords1286, exposure);
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetRealtime(data[12] & 1);
      (void)d.SwitchStill(0, data[12] & 1, 0);
      (void)d.GetIspState();
      (void)d.SetSequencerExpoTime(data[12] & 3, exposure);
      (void)d.SetSequencerGain(data[12] & 3, uint32_t(data[4]) * 40);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1286), kName1286);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1286(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1286
