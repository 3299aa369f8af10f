// Cameras C510's and 3510's start, frame reads and settings against simulated cameras
// whose answers come from the input (model_open_fuzz.h gives the header's layout; [0]
// picks one of the records below, USB 3 or USB 2): every read at random when [1] bit 1 is
// set; a start at index [5] (one past the three included), bin or skip by [6]; two whole
// frames read while the camera runs free (the stream's faults from [11], [12] and the
// bytes after the header: short, long and garbled frames, the byte after each frame),
// so no read waits without a time limit; exposure [7-10], gain, the speed levels and one
// past them, the still switch and back, stop. Nothing may crash, hang or write past a
// buffer.
#include "bin_skip_round.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_c510 {

constexpr fuzz_models::CameraRecord kRecordsC510[] = {
    {1102, "SIM-MC510"}, {1103, "SIM-MC510-USB2"}, {1157, "SIM-M3510"}, {1158, "SIM-M3510-USB2"}};
constexpr const char* kNameC510 = "cmos_b_c510_open_fuzz";

void RunC510(const uint8_t* data, size_t size) {
  const auto none = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  const auto& r = kRecordsC510[data[0] % std::size(kRecordsC510)];
  fuzz_models::OnOpenedCamera(
      r, kNameC510, data, none,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.levels = 8;
        round.extra = 1;
        round.frame_size = fuzz_models::RecordFrameSize(r.index, 3);
        round.after_start = [](auto& dv) {
          (void)dv.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false);
        };
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunC510(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_c510
