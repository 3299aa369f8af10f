// The open, start and frame reads of cameras 13E2 and 149D (the 2848 x 2848 sensor of
// chip id 0x487A polled for 2 s at 0xFF00, the revision word at 0xFE00 choosing the frame
// memory's packing and the 149D camera's capability word, two modes, the 68-byte trailer
// with its frame counter and 120 MHz time stamp) against simulated cameras whose chip id,
// revision word, thermometer, other register answers and trailer bytes come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks the class and one of its
// records below). The second pass opens with the input's revision word ([7-8]) and
// thermometer word ([9-10]), starts in the format [6] picks (bit 0 deep, bit 1 skipping,
// bit 2 a raw still), switches to the mode [5] picks (one past the two included) while
// streaming, reads the thermometer and a small region; then, in video and trigger mode, a
// strobe delay of [15-16] and duration of [17-18] kept across exposures of 0, of [19-22]
// microseconds and of the longest.
#include "io_line_1359_fuzz.h"
#include "models/uncooled_e/model_13e2.h"

namespace open_fuzz_uncooled_e_13e2 {

namespace ue = ostrel::models::uncooled_e;

const fuzz_models::FuzzRecord<ue::Row13E2> k13E2[] = {{608, "SIM-M13E2", &ue::kRow13E2},
                                                      {609, "SIM-M13E2-USB2", &ue::kRow13E2}};
const fuzz_models::FuzzRecord<ue::Row13E2> k149D[] = {{610, "SIM-M149D", &ue::kRow149D},
                                                      {611, "SIM-M149D-USB2", &ue::kRow149D}};

constexpr size_t kStrobeWords13E2 = fuzz_models::kOpenHeader;

template <class Driver>
void StrobeAcrossExposures13E2(Driver& d, const uint8_t* data, size_t size) {
  const uint32_t t = uint32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13E2 + 4)) << 16 |
                     fuzz_models::BigWordAt(data, size, kStrobeWords13E2 + 6);
  for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    d.m_trigger_mode = mode;
    (void)d.SetStrobeDelayTime(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13E2)) * 64);
    (void)d.SetStrobeDuration(int32_t(fuzz_models::BigWordAt(data, size, kStrobeWords13E2 + 2)) * 64);
    for (const uint32_t time : {0u, t, 0xFFFFFFFFu}) (void)d.SetExpoTimeInternal(time);
  }
}

template <class Driver, size_t N>
int Fuzz13E2(const uint8_t* data, size_t size, const fuzz_models::FuzzRecord<ue::Row13E2> (&records)[N]) {
  constexpr const char* kName = "uncooled_e_13e2_open_fuzz";
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<Driver>(records));
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  const auto& r = records[data[0] % N];
  fuzz_models::OnOpenedDriver<Driver>(
      r, kName, data,
      [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
        fuzz_models::AnswerFromInput(answers, 0xFE00, 0xFE00, data, size, 7);
        for (camsim::Responder& a : answers) {
          if (a.space == camsim::Space::kRegister && a.address == 0x1294) {
            a.kind = camsim::ResponderKind::kConstant;
            a.value = fuzz_models::BigWordAt(data, size, 9);
          }
        }
      },
      [&](Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::SwitchAndRead1359(d, data, size, profile, cam);
        StrobeAcrossExposures13E2(d, data, size);
      });
  return 0;
}

int Run(const uint8_t* data, size_t size) {
  // [0] picks the class and its record: 0, 1 the 13E2 camera, 2, 3 the 149D camera.
  if (size > 0 && data[0] % 4 >= 2) return Fuzz13E2<ue::CPid149D>(data, size, k149D);
  return Fuzz13E2<ue::CPid13E2>(data, size, k13E2);
}

}  // namespace open_fuzz_uncooled_e_13e2
