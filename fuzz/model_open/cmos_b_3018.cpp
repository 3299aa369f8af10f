// Camera 3018's open, start, frame reads and settings against simulated cameras whose
// answers come from the input (model_open_fuzz.h gives the header's layout; [0] picks the
// USB 3 record or its USB 2 twin): [2] bit 1 changes the sensor's chip id by [3], bit 2
// sets the FPGA version to [13] [14] (both sides of the new generation's range: 52 or 4
// bytes after each frame), bit 3 clears the mode bit in 0x3064; every read at random
// when [1] bit 1 is set; a start at index [5] (one past the three offered), bin or skip
// by [6]; two whole frames read while the camera runs free (the stream's faults from
// [11], [12] and the bytes after the header: short, long and garbled frames and
// trailers), so no read waits without a time limit; exposure [7-10], gain [4], the speed
// levels and one past them, bin or skip again, temperature, the still switch and back,
// stop. Nothing may crash, hang or write past a buffer.
#include "bin_skip_round.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_3018 {

constexpr fuzz_models::CameraRecord kRecords3018[] = {{1175, "SIM-M3018"},
                                                      {1176, "SIM-M3018-USB2"}};
constexpr const char* kName3018 = "cmos_b_3018_open_fuzz";
// The most after a frame: 52 bytes from the new FPGA.
constexpr size_t kTrailer3018 = 52;

void Answer3018(const uint8_t* data, std::vector<camsim::Responder>& answers) {
  for (camsim::Responder& a : answers) {
    const bool fpga = a.space == camsim::Space::kFpga, sensor = a.space == camsim::Space::kSensor;
    if ((data[2] & 2) && sensor && a.address == 0x0000) a.value ^= data[3];
    if ((data[2] & 4) && fpga && a.address == 0xFEFF) a.value = uint32_t(data[13] << 8 | data[14]);
    if ((data[2] & 8) && sensor && a.address == 0x3064) a.value = 0;
  }
}

void Run3018(const uint8_t* data, size_t size) {
  const auto edit = [data](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    Answer3018(data, answers);
  };
  const auto& r = kRecords3018[data[0] % std::size(kRecords3018)];
  fuzz_models::OnOpenedCamera(
      r, kName3018, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.gain_step = 8;
        round.extra = kTrailer3018;
        round.frame_size = fuzz_models::RecordFrameSize(r.index, 3);
        round.before_still = [](auto& dv) {
          int16_t temperature = 0;
          (void)dv.GetTemperature(&temperature);
        };
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run3018(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_3018
