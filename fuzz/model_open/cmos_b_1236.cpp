// Camera 1236's start, frame reads, region and settings against a simulated camera whose
// answers come from the input (model_open_fuzz.h gives the header's layout): the sensor
// identity the start and the region wait for with the bits of [2-3] flipped (unless [1]
// bit 0 keeps it), every read at random when [1] bit 1 is set; a start at index [5] (one
// past the three included), bin or skip by [6]; two whole frames read while the camera
// runs free (the stream's faults from [11], [12] and the bytes after the header: short,
// long and garbled packets), so no read waits without a time limit; exposure [7-10],
// gain, the speed levels and one past them, the region of [13] x [14], the still switch
// and back, stop. Nothing may crash, hang or write past a buffer.
#include "bin_skip_round.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1236 {

constexpr fuzz_models::CameraRecord kRecord1236 = {1055, "SIM-M1236"};
constexpr const char* kName1236 = "cmos_b_1236_open_fuzz";

void Run1236(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto identity = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) {
      if (r.space == camsim::Space::kSensor) r.value ^= flip;
    }
  };
  fuzz_models::OnOpenedCamera(
      kRecord1236, kName1236, data, identity,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.levels = 8;
        round.frame_size = fuzz_models::RecordFrameSize(kRecord1236.index, round.indexes);
        round.before_still = [data](auto& dv) { fuzz_models::WriteInputRegion(dv, data); };
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1236(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1236
