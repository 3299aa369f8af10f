// The open, start and frame reads of cameras 13E2 and 149D (the 2848 x 2848 sensor of
// chip id 0x487A polled for 2 s at 0xFF00, the revision word at 0xFE00 choosing the frame
// memory's packing and the 149D camera's capability word, two modes, the 68-byte trailer
// with its frame counter and 120 MHz time stamp) against simulated cameras whose chip id,
// revision word, thermometer, other register answers and trailer bytes come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below). The second pass opens with the input's revision word ([7-8]) and
// thermometer word ([9-10]), starts in the format [6] picks (bit 0 deep, bit 1 skipping,
// bit 2 a raw still), switches to the mode [5] picks (one past the two included) while
// streaming, reads the thermometer and a small region; then, in video and trigger mode, a
// strobe delay of [15-16] and duration of [17-18] kept across exposures of 0, of [19-22]
// microseconds and of the longest.
#include "io_line_1359_fuzz.h"

namespace open_fuzz_uncooled_e_13e2 {

// [0] % 4 picks 0, 1 the 13E2 camera, 2, 3 the 149D camera.
constexpr fuzz_models::CameraRecord kRecords13E2[] = {
    {608, "SIM-M13E2", 0xFF00, 0x487A}, {609, "SIM-M13E2-USB2", 0xFF00, 0x487A},
    {610, "SIM-M149D", 0xFF00, 0x487A}, {611, "SIM-M149D-USB2", 0xFF00, 0x487A}};
constexpr const char* kName13E2 = "uncooled_e_13e2_open_fuzz";
constexpr size_t kStrobeWords13E2 = fuzz_models::kOpenHeader;

void StrobeAcrossExposures13E2(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size) {
  const uint32_t t = uint32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13E2 + 4)) << 16 |
                     fuzz_models::BigWordAt(data, size, kStrobeWords13E2 + 6);
  for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    d.m_trigger_mode = mode;
    (void)d.SetStrobeDelayTime(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13E2)) * 64);
    (void)d.SetStrobeDuration(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13E2 + 2)) * 64);
    for (const uint32_t time : {0u, t, 0xFFFFFFFFu}) (void)d.SetExpoTimeInternal(time);
  }
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords13E2), kName13E2);
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  fuzz_models::OnOpenedCamera(
      kRecords13E2[data[0] % 4], kName13E2, data,
      [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
        fuzz_models::AnswerVersionAndThermometer1359(answers, data, size);
      },
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::SwitchAndRead1359(d, data, size, profile, cam);
        StrobeAcrossExposures13E2(d, data, size);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13e2
