// The open, start and frame reads of camera 149F (both records) against simulated
// cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened with the EEPROM's bytes from 72 on (the calibration block and
// the thermometer record) and, where [1] bit 3 is set, the link state [2-3] and the
// thermometer word [11-12]: a start in the pixel format [6] (both ADC modes and HDR),
// speed level [4], a format change across or within the ADC modes, a strobe delay of
// [15-16] and duration of [17-18] kept across an exposure of [7-10] microseconds, gain,
// a region of [13-14] x 8 pixels, the thermometer, low noise, global reset, HDR gains,
// the sequencer and a trigger count of [12] in video and trigger mode.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_149f {

constexpr fuzz_models::CameraRecord kRecords149F[] = {{813, "SIM-M149F", 0xFF00, 0x1200},
                                                      {814, "SIM-M149F-USB2", 0xFF00, 0x1200}};
constexpr const char* kName149F = "uncooled_f_149f_open_fuzz";
constexpr size_t kStrobeWords149F = fuzz_models::kOpenHeader;
constexpr size_t kRecordsAt149F = 72;  // calibration marker and block, then the thermometer record
// RAW8 and RAW11 (11-bit mode), RAW12 and RAW16 (12-bit), HDR11HL and HDR12HL.
constexpr uint8_t kFormats149F[] = {0, 13, 2, 4, 16, 17};

void RunSettings149F(const uint8_t* data, size_t size) {
  std::vector<uint8_t> eeprom;
  const auto hostile = [&](camsim::Profile& profile, std::vector<camsim::Responder>& responders) {
    fuzz_models::EepromFromInput(profile, eeprom, data, size, kRecordsAt149F, 100);
    if ((data[1] & 8) == 0) return;
    for (camsim::Responder& r : responders) {
      if (r.space != camsim::Space::kRegister || (r.address != 0x1F01 && r.address != 0x1110)) continue;
      r.kind = camsim::ResponderKind::kConstant;
      r.value = fuzz_models::BigWordAt(data, size, r.address == 0x1F01 ? 2 : 11);
    }
  };
  fuzz_models::OnOpenedCamera(kRecords149F[data[0] % 2], kName149F, data, hostile, [&](fuzz_models::OpenedCamera& d) {
    const uint8_t format = kFormats149F[data[6] % 6];
    d.m_pixel_format = format;
    (void)d.StartCamera(data[5] % 2);
    (void)d.StartSensor();
    (void)d.SetSpeed(uint16_t(data[4] % 5), true);  // one past the last level
    d.m_pixel_format = kFormats149F[data[6] / 6 % 6];
    d.SetPixelFormat(format);
    const uint32_t exposure = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(1 - mode));
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords149F, exposure);
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetLowNoiseInternal(data[12] & 1);
      (void)d.SetGlobalReset(data[12] & 2);
      (void)d.SetHdrGain(uint16_t(data[4] * 40), uint16_t(data[13] * 40));
      (void)d.SetSequencerExpoTime(data[12] & 3, exposure);
      (void)d.SetSequencerGain(data[12] & 3, uint32_t(data[4]) * 40);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords149F), kName149F);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings149F(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_149f
