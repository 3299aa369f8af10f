// The open, sensor start and frame reads of camera 1235 against a simulated camera whose
// sensor id, register answers and frame delivery come from the input: the id the start
// waits for (flipped by [2-3] unless flags bit 0 keeps it; only its first byte counts),
// every read answered at random on flags bit 1, short, silent, stalled or cut frames by
// [11] and [12]. On a camera that opened: a start at index [5], a small region of
// [13-14] x 8 pixels read twice (the second as a still), an exposure of [7-10]
// microseconds, gain [4] x 8, speed [6] % 7 (one past the highest), the input's region
// written, the still switch there and back, a bin/skip change, stop and close. The
// camera has no trigger input: every read is of a free-running camera. Nothing may
// crash or hang.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1235 {

constexpr const char* kName1235 = "cmos_b_1235_open_fuzz";

constexpr fuzz_models::CameraRecord kRecord1235 = {1052, "SIM-M1235"};

void Run1235(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kSensor && a.address == 0x0000) a.value ^= flip;
    }
  };
  fuzz_models::OnOpenedCamera(
      kRecord1235, kName1235, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::C2630SensorRound(d, cam, profile, kRecord1235.index, data, size, 7);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1235(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1235
