// The open, start and frame reads of cameras 133B and 1341 (both records each) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened with the EEPROM's bytes from 72 on and, where [1] bit 3 is set,
// the link state [2-3] and the thermometer word [11-12]: a start at resolution [5] and
// depth [6], speed level [4], a strobe delay of [15-16] and duration of [17-18] kept
// across an exposure of [7-10] microseconds, gain, a region of [13-14] x 8 pixels, the
// thermometer, conversion gain, global reset, the sequencer, a trigger count of [12] in
// video and trigger mode, the still switch and back.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_133b {

constexpr fuzz_models::CameraRecord kRecords133B[] = {
    {811, "SIM-M133B", 0xFF00, 0x1200},
    {812, "SIM-M133B-USB2", 0xFF00, 0x1200},
    {815, "SIM-M1341", 0xFF00, 0x1200},
    {816, "SIM-M1341-USB2", 0xFF00, 0x1200}};
constexpr const char* kName133B = "uncooled_f_133b_open_fuzz";
constexpr size_t kStrobeWords133B = fuzz_models::kOpenHeader;
constexpr size_t kRecordAt133B = 72;  // the thermometer record: marker, slope, offset

void RunSettings133B(const uint8_t* data, size_t size) {
  std::vector<uint8_t> eeprom;
  const auto hostile = [&](camsim::Profile& profile, std::vector<camsim::Responder>& responders) {
    fuzz_models::EepromFromInput(profile, eeprom, data, size, kRecordAt133B, 96);
    if ((data[1] & 8) == 0) return;
    for (camsim::Responder& r : responders) {
      if (r.space != camsim::Space::kRegister || (r.address != 0x7E00 && r.address != 0x0810)) continue;
      r.kind = camsim::ResponderKind::kConstant;
      r.value = fuzz_models::BigWordAt(data, size, r.address == 0x7E00 ? 2 : 11);
    }
  };
  fuzz_models::OnOpenedCamera(kRecords133B[data[0] % 4], kName133B, data, hostile, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    (void)d.StartCamera(data[5] % 2);
    (void)d.StartSensor();
    (void)d.SetSpeed(uint16_t(data[4] % 5), true);  // one past the last level
    const uint32_t exposure = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(1 - mode));
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords133B, exposure);
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetConversionGain(data[12] % 3);
      (void)d.SetGlobalReset(data[12] & 1);
      (void)d.SetSequencerExpoTime(data[12] & 3, exposure);
      (void)d.SetSequencerGain(data[12] & 3, uint32_t(data[4]) * 40);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.SwitchStill(1, 1, 0);
    (void)d.SwitchStill(0, 0, 0);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords133B), kName133B);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings133B(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_133b
