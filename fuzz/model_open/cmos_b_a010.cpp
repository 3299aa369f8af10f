// Cameras A010's, F010's, F800's, F900's and 1188's start, frame reads and settings against
// simulated cameras whose answers come from the input (model_open_fuzz.h gives the header's
// layout; [0] picks one of the records below): the sensor's presence word with the bits of
// [2-3] flipped (unless [1] bit 0 keeps it), every read at random when [1] bit 1 is set; a
// start at index [5] (one past the three included), bin or skip by [6]; two whole frames
// read while the camera runs free (the stream's faults from [11], [12] and the bytes after
// the header), so no read waits without a time limit; exposure [7-10], gain, the speed
// levels and one past them with the region written again, bin or skip again, the region of
// [13] x [14], the still switch and back, stop. Nothing may crash, hang or write past a
// buffer.
#include "bin_skip_round.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_a010 {

constexpr fuzz_models::CameraRecord kRecordsA010[] = {{1095, "SIM-MA010"},
                                                      {1120, "SIM-MF010"},
                                                      {1118, "SIM-MF800"},
                                                      {1119, "SIM-MF900"},
                                                      {1047, "SIM-M1188"}};
constexpr const char* kNameA010 = "cmos_b_a010_open_fuzz";

void RunA010(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto presence = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) {
      if (r.space == camsim::Space::kSensor) r.value ^= flip;
    }
  };
  const auto& r = kRecordsA010[data[0] % std::size(kRecordsA010)];
  fuzz_models::OnOpenedCamera(
      r, kNameA010, data, presence,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.levels = 7;
        round.frame_size = fuzz_models::RecordFrameSize(r.index, 3);
        round.after_start = [](auto& dv) {
          (void)dv.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false);
        };
        round.each_level = [](auto& dv) { dv.WriteRoiRegisters({0, 0, 0, 0}); };
        round.before_still = [data](auto& dv) { fuzz_models::WriteInputRegion(dv, data); };
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunA010(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_a010
