// Cameras A014's, F014's and FC15's start, frame reads and settings against simulated
// cameras whose answers come from the input (model_open_fuzz.h gives the header's layout;
// [0] picks one of the records below): the sensor id flipped by [2-3] unless [1] bit 0
// keeps it, the board the camera reports by [6] bit 2, every read at random when [1] bit
// 1 is set; a start at index [5] (one past the records' own included), bin or skip by [6]
// bit 0; two frames of [13] x [14] read while the camera runs free (the stream's faults
// from [11], [12] and the bytes after the header: short, long and garbled frames), so no
// read waits without a time limit; exposure [7-10], gain, the speed levels and one past
// them, bin or skip again, the still switch and back, stop. Nothing may crash, hang or
// write past a buffer.
#include "bin_skip_round.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_a014 {

// The resolutions each board offers: FC15's eight crops, the others' three.
struct BoardA014 {
  fuzz_models::CameraRecord record;
  uint8_t indexes;
};
constexpr BoardA014 kBoardsA014[] = {
    {{1096, "SIM-MA014"}, 3}, {{1121, "SIM-MF014"}, 3}, {{1097, "SIM-MFC15"}, 8}};
constexpr const char* kNameA014 = "cmos_b_a014_open_fuzz";

void RunA014(const uint8_t* data, size_t size) {
  const auto edit = [data](camsim::Profile& profile, std::vector<camsim::Responder>& answers) {
    profile.device_flag = (data[6] >> 2) & 1;
    if ((data[1] & 1) != 0) return;
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kSensor && a.address == 0x0000)
        a.value ^= fuzz_models::Word(data + 2);
    }
  };
  const BoardA014& board = kBoardsA014[data[0] % std::size(kBoardsA014)];
  const fuzz_models::CameraRecord& r = board.record;
  const size_t indexes = board.indexes;
  fuzz_models::OnOpenedCamera(
      r, kNameA014, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.indexes = uint8_t(indexes);
        round.gain_step = 4;
        round.levels = 7;
        round.frame_size = [data](uint8_t) {
          return std::pair<uint32_t, uint32_t>{8u * (1u + data[13] % 32),
                                               8u * (1u + data[14] % 32)};
        };
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunA014(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_a014
