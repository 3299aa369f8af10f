// The open, start and frame reads of the 4096 x 3000 sensor-port cameras (CPid1359 over
// 1359, monochrome, and 135B, colour: the chip id 0x541A polled for 2 s at 0xFF00, the
// version word at 0xFE00, three resolutions, the 68-byte trailer with its frame counter
// 20 and its time stamp 12 bytes before the end) against simulated cameras whose chip id,
// version word and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
// A second pass opens the camera with the input's version word ([7-8], big end first:
// the colour model's line blocks and crop rows follow it) and thermometer word ([9-10]),
// starts it in the format [6] picks (bit 0 deep, bit 1 skipping, bit 2 a raw still),
// switches to the resolution [5] picks while streaming, reads the thermometer and a small
// region ([13-14]) with the input's stream fault and trailer patch.
#include "model_open_fuzz.h"
#include "models/uncooled_d/model_1359.h"

namespace {

namespace ud = ostrel::models::uncooled_d;

// Built on first use, as the rows are.
const fuzz_models::FuzzRecord<ud::Row1359> (&Records1359())[4] {
  static const fuzz_models::FuzzRecord<ud::Row1359> records[] = {{526, "SIM-M1359", &ud::RowCPid1359()},
                                                                 {527, "SIM-M1359-USB2", &ud::RowCPid1359()},
                                                                 {530, "SIM-M135B", &ud::RowCPid135B()},
                                                                 {531, "SIM-M135B-USB2", &ud::RowCPid135B()}};
  return records;
}

void SwitchAndRead(ud::CPid1359& d, const uint8_t* data, size_t size, const camsim::Profile& profile,
                   camsim::SimCamera& cam) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  camsim::FrameStream::Settings settings;
  settings.frame = *profile.frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(cam, settings);
  const std::span<const uint8_t> patch(data + fuzz_models::kOpenHeader,
                                       std::min(fuzz_models::kOpenTrailer, size - fuzz_models::kOpenHeader));
  stream.SetFaults(fuzz_models::StreamFaultsOf(data[11], data[12], data[1], patch, fuzz_models::kOpenTrailer));
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  d.m_skip = (data[6] >> 1) & 1;
  if (FAILED(d.StartCamera(0))) return;
  (void)d.StartSensor();
  (void)d.SwitchStill(uint8_t(data[5] % 3), 1, data[6] >> 2 & 1);
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  fuzz_models::ReadSmallRegion(d, data[13], data[14], fuzz_models::kOpenTrailer);
  (void)d.StopCamera();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, "uncooled_d_1359_open_fuzz",
                                       fuzz_models::FamilyOf<ud::CPid1359>(Records1359()));
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  const auto& r = Records1359()[data[0] % std::size(Records1359())];
  fuzz_models::OnOpenedDriver<ud::CPid1359>(
      r, "uncooled_d_1359_open_fuzz", data,
      [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
        // The version word, and the thermometer's reading, from the input.
        fuzz_models::AnswerFromInput(answers, 0xFE00, 0xFE00, data, size, 7);
        for (camsim::Responder& a : answers) {
          if (a.space == camsim::Space::kRegister && a.address == 0x1294) {
            a.kind = camsim::ResponderKind::kConstant;
            a.value = fuzz_models::BigWordAt(data, size, 9);
          }
        }
      },
      [&](ud::CPid1359& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        SwitchAndRead(d, data, size, profile, cam);
      });
  return 0;
}
