// The sensor start, region write, settings and frame reads of cameras 149B, 1499, 1475,
// 14E3, 12AD, 1476 and 1524 (ten records) against simulated cameras whose sensor id, firmware
// revision and register answers come from the input (model_open_fuzz.h gives the
// layout; [0] picks the record, flags bit 0 keeps the true id, else [2-3] flip its bits,
// [4] is the firmware revision): a start at the resolution of [5], a small region of
// [13-14] x 8 pixels and two frames under the stream fault of [11-12], then an exposure
// of [7-10] microseconds, a gain of [6] x 40, the speed and conversion gain of [6], a
// black level, the still switch and a stop. Nothing may crash or hang.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_149b {

// Each camera with the sensor register its start reads for the identity.
struct Record149B {
  uint16_t pid;
  const char* profile;
  uint16_t chip_reg;
};
const Record149B kRecords149B[] = {
    {0x149B, "SIM-M149B", 0x3429}, {0x149C, "SIM-M149B-USB2", 0x3429},
    {0x1499, "SIM-M1499", 0x3429}, {0x149A, "SIM-M1499-USB2", 0x3429},
    {0x1475, "SIM-M1475", 0x3429}, {0x14E3, "SIM-M14E3", 0x3CBC},
    {0x12AD, "SIM-M12AD", 0x302E}, {0x12AE, "SIM-M12AD-USB2", 0x302E},
    {0x1476, "SIM-M1476", 0x3429}, {0x1524, "SIM-M1524", 0x3CBC},
};
constexpr const char* kName149B = "cmos_a_149b_open_fuzz";

void Run149B(const Record149B& r, const uint8_t* data, size_t size) {
  const fuzz_models::CameraRecord record{fuzz_models::RecordOfProduct(r.pid), r.profile, r.chip_reg,
                                         0, camsim::Space::kSensor};
  camsim::Profile profile = *camsim::FindProfile(r.profile);
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& a : responders) {
    if (a.space == camsim::Space::kSensor && a.address == r.chip_reg) a.value ^= flip;
  }
  profile.responders = responders;
  profile.bcd_device =
      data[4] < 0x80 ? data[4] : uint16_t(0x0100 + data[4]);  // legacy below 0x0100
  // The open meets the random answers too, as the driver's own open did.
  fuzz_models::OnCameraPlugged(
      record, kName149B, profile, flags, data + 7,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& plugged) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        fuzz_models::InputStream stream(cam, plugged, data, size);
        fuzz_models::StartAndReadRegion(d, record.index, data[5], data[13], data[14],
                                        fuzz_models::kOpenTrailer);
        const uint8_t resolutions = fuzz_models::ResolutionsOf(record);
        (void)d.StartCamera(uint8_t(data[5] % resolutions));
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[6] * 40));
        (void)d.SetSpeed(uint16_t(data[6] % 4), true);
        (void)d.SetConversionGain(data[6] & 1);
        (void)d.SetBlackLevel(int32_t(data[12]) * 4);
        (void)d.SwitchStill(uint8_t(data[5] / 4 % resolutions), 1, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run149B(kRecords149B[data[0] % std::size(kRecords149B)], data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_a_149b
