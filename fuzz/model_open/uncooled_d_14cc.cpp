// The open, start and frame reads of the second-generation 4096 x 3000 cameras on chip id
// 0x304B (14CC monochrome on camera 1522's driver, with RAW12PACK frames padded to 16
// bytes; 14CE colour: the chip id polled for 2 s at 0xFF00, the version word at
// 0xFE00, three resolutions, the 68-byte trailer with its frame counter 20 and its time
// stamp 12 bytes before the end) against simulated cameras whose chip id, version word and
// other register answers and trailer bytes come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below).
// A second pass opens the camera with the input's version word ([7-8], big end first) and
// thermometer bytes ([9] at 0x111E, [10] at 0x111F), starts it in the format [6] picks
// (bit 0 deep, bit 1 RAW12PACK, bit 2 a raw still), switches to the resolution [5] picks
// while streaming, sets the strobe from [13-14], reads the thermometer and a small region
// ([13-14]) with the input's stream fault and trailer patch.
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_14cc {

// 14CC's records, then 14CE's.
constexpr fuzz_models::CameraRecord kRecords[] = {
    {528, "SIM-M14CC", 0xFF00, 0x304B}, {529, "SIM-M14CC-USB2", 0xFF00, 0x304B},
    {532, "SIM-M14CE", 0xFF00, 0x304B}, {533, "SIM-M14CE-USB2", 0xFF00, 0x304B}};
constexpr const char* kName = "uncooled_d_14cc_open_fuzz";

void SwitchAndRead14cc(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size,
                       const camsim::Profile& profile, camsim::SimCamera& cam) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  fuzz_models::InputStream stream(cam, profile, data, size);
  d.m_pixel_format = (data[6] & 2) != 0 ? ostrel::kFormatRaw12Pack : (data[6] & 1) != 0 ? 2 : 0;
  if (FAILED(d.StartCamera(0))) return;
  (void)d.StartSensor();
  (void)d.SwitchStill(uint8_t(data[5] % 3), 1, data[6] >> 2 & 1);
  (void)d.SetExpoTimeInternal(uint32_t(data[13]) << 12 | data[14]);
  (void)d.SetStrobeDelayTime(int32_t(data[13]) << 10);
  (void)d.SetStrobeDuration(int32_t(data[14]) << 14);
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  fuzz_models::ReadInputRegion(d, data);
  (void)d.StopCamera();
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  fuzz_models::OnOpenedCamera(
      kRecords[data[0] % 4], kName, data,
      [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
        fuzz_models::AnswerFromInput(answers, 0xFE00, 0xFE00, data, size, 7);
        for (camsim::Responder& a : answers) {
          if (a.space == camsim::Space::kRegister && (a.address == 0x111E || a.address == 0x111F)) {
            a.kind = camsim::ResponderKind::kConstant;
            a.value = data[a.address == 0x111E ? 9 : 10];
          }
        }
      },
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        SwitchAndRead14cc(d, data, size, profile, cam);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_d_14cc
