// Cameras 1148's, C010's and 3010's start, frame reads and settings against simulated
// cameras whose answers come from the input (model_open_fuzz.h gives the header's layout;
// [0] picks one of the records below, USB 3 and USB 2 twins): every read at random when
// [1] bit 1 is set; a start at index [5] (one past the three included), bin or skip by
// [6]; two whole frames read while the camera runs free (the stream's faults from [11],
// [12] and the bytes after the header: short, long and garbled frames, the byte after
// each frame), so no read waits without a time limit; exposure [7-10], gain, the speed
// levels and one past them, bin or skip again, the still switch and back, stop. Nothing
// may crash, hang or write past a buffer.
// Camera 1237 (the last pick), the same sensor behind the C2630 chip: the chip id its
// start and region wait for flipped by [2-3] unless flags bit 0 keeps it, then the C2630
// sensor drivers' round (c2630_sensor_fuzz_run.h).
#include "bin_skip_round.h"
#include "c2630_sensor_fuzz_run.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1148 {

constexpr fuzz_models::CameraRecord kRecords1148[] = {
    {1033, "SIM-M1148"},      {1034, "SIM-M1148-USB2"}, {1108, "SIM-MC010"},
    {1109, "SIM-MC010-USB2"}, {1165, "SIM-M3010"},      {1166, "SIM-M3010-USB2"}};
constexpr const char* kName1148 = "cmos_b_1148_open_fuzz";
constexpr fuzz_models::CameraRecord kRecord1237 = {1048, "SIM-M1237"};

void Run1148(size_t pick, const uint8_t* data, size_t size) {
  const auto none = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  const auto& r = kRecords1148[pick];
  fuzz_models::OnOpenedCamera(
      r, kName1148, data, none,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.extra = 1;
        round.frame_size = fuzz_models::RecordFrameSize(r.index, 3);
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % (std::size(kRecords1148) + 1);
  if (pick == std::size(kRecords1148)) {
    fuzz_models::RunC2630Sensor(kRecord1237, kName1148, 0x3000, data, size);
  } else {
    Run1148(pick, data, size);
  }
  return 0;
}

}  // namespace open_fuzz_cmos_b_1148
