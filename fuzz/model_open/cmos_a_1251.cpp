// The open, start and frame reads of camera 1251 against simulated cameras whose sensor
// chip id comes from the input (an id that never comes must end the open with the
// time-out, no sensor register written), then, on a camera that opened, a start and
// plain frames whose packets the input cuts short, stalls or silences
// (model_open_fuzz.h), exposure, gain and speed from the input, and the stop.
//
// Input: [0] unused, [1] flags (bit 0 keeps the id, bit 1 answers every read at random),
// [2-3] id bits flipped, [4] gain / 40, [5] speed level, [7-10] exposure in microseconds
// and the random seed, [11] stream fault, [12] its size, [13-14] region width and height / 8.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_1251 {

constexpr fuzz_models::CameraRecord kRecord1251{855, "SIM-M1251"};
constexpr const char* kName1251 = "cmos_a_1251_open_fuzz";

void Run1251(const uint8_t* data, size_t size) {
  const auto edit = [&](camsim::Profile& /*profile*/, std::vector<camsim::Responder>& answers) {
    const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kSensor && a.address == 0x301E) a.value ^= flip;
    }
  };
  fuzz_models::OnOpenedCamera(
      kRecord1251, kName1251, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        fuzz_models::InputStream stream(cam, profile, data, size);
        (void)d.SetSpeed(data[5], true);
        fuzz_models::StartAndReadRegion(d, kRecord1251.index, 0, data[13], data[14],
                                        fuzz_models::kOpenTrailer);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4]) * 40);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1251(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_a_1251
