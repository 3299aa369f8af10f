// The open, start and frame reads of the 1280 x 1024 register-mapped camera (1337: the
// chip id 0x9701 polled every 10 ms for 2 s at 0xFF00, the revision byte and the version
// word at 0xFE00, then the EEPROM's marked records, two resolutions, the 68-byte trailer
// with its frame counter 20 and its time stamp 12 bytes before the end) against simulated
// cameras whose chip id and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
// A second pass opens the camera with the input's EEPROM bytes ([15...] from address 72:
// the records' marks and words) and thermometer words ([7-10], big end first), starts it
// in the format [6] picks, sets the speed level [5] picks, switches low noise on when [6]
// bit 1 is set, reads the thermometer and a small region ([13-14]) with the input's
// stream fault.
#include <iterator>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_1337 {

constexpr fuzz_models::CameraRecord kRecords1337[] = {{534, "SIM-M1337", 0xFF00, 0x9701},
                                                      {535, "SIM-M1337-USB2", 0xFF00, 0x9701}};
constexpr const char* kName = "uncooled_d_1337_open_fuzz";

void SpeedLowNoiseAndRead(fuzz_models::OpenedCamera& d, const uint8_t* data, const camsim::Profile& profile,
                          camsim::SimCamera& cam) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  camsim::FrameStream stream(cam, fuzz_models::LenientStreamSettings(profile));
  stream.SetFaults(fuzz_models::StreamFaultsOf(data[11], data[12], data[1], {}, fuzz_models::kOpenTrailer));
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  if (FAILED(d.StartCamera(uint8_t(data[5] & 1)))) return;
  (void)d.StartSensor();
  (void)d.SetSpeed(uint16_t(data[5] >> 1), true);
  if ((data[6] & 2) != 0) {
    d.m_device_open = 1;
    (void)d.SetLowNoise(true);
  }
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  fuzz_models::ReadSmallRegion(d, data[13], data[14], fuzz_models::kOpenTrailer);
  (void)d.StopCamera();
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1337), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  const auto& r = kRecords1337[data[0] % std::size(kRecords1337)];
  std::vector<uint8_t> eeprom;
  fuzz_models::OnOpenedCamera(
      r, kName, data,
      [&](camsim::Profile& profile, std::vector<camsim::Responder>& answers) {
        fuzz_models::EepromFromInput(profile, eeprom, data, size, 72, 96);
        for (camsim::Responder& a : answers) {
          if (a.space == camsim::Space::kRegister && (a.address == 0x1389 || a.address == 0x1388)) {
            a.kind = camsim::ResponderKind::kConstant;
            a.value = fuzz_models::BigWordAt(data, size, a.address == 0x1389 ? 7 : 9);
          }
        }
      },
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        SpeedLowNoiseAndRead(d, data, profile, cam);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_d_1337
