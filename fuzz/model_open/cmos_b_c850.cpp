// Cameras C850's and 3850's start, frame reads and settings against simulated cameras
// whose answers come from the input (model_open_fuzz.h gives the header's layout; [0]
// picks one of the four records below, USB 3 and USB 2): every read at random when [1]
// bit 1 is set; a start at index [5] (one past the two offered), bin or skip by [6]; two
// whole frames read while the camera runs free (the stream's faults from [11], [12] and
// the bytes after the header: short, long and garbled frames, the USB 2 rows after the
// picture and the byte after each frame), so no read waits without a time limit;
// exposure [7-10], gain [4], the speed levels and one past them, bin or skip again, the
// still switch and back, stop. Nothing may crash, hang or write past a buffer.
#include "bin_skip_round.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_c850 {

constexpr fuzz_models::CameraRecord kRecordsC850[] = {
    {1106, "SIM-MC850"}, {1107, "SIM-MC850-USB2"}, {1163, "SIM-M3850"}, {1164, "SIM-M3850-USB2"}};
constexpr const char* kNameC850 = "cmos_b_c850_open_fuzz";
// The most a frame carries beyond width x height: four rows and the byte.
constexpr size_t kRowsMoreC850 = 4;

void RunC850(const uint8_t* data, size_t size) {
  const auto none = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  const auto& r = kRecordsC850[data[0] % std::size(kRecordsC850)];
  fuzz_models::OnOpenedCamera(
      r, kNameC850, data, none,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.indexes = 2;
        round.gain_step = 8;
        round.frame_size = fuzz_models::RecordFrameSize(r.index, 2);
        round.extra = kRowsMoreC850 * round.frame_size(uint8_t(data[5] % 3)).first + 1;
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunC850(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_c850
