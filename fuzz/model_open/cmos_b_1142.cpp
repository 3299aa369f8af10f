// Camera 1142's open, start, frame reads and settings against simulated cameras whose
// answers come from the input (model_open_fuzz.h gives the header's layout; [0] picks the
// USB 3 record or its USB 2 twin): [2] bit 0 changes the camera identity by [3], bit 1
// the sensor's chip id by [3], bit 2 sets the FPGA version to [13] [14] (both sides of
// the new generation's range), bit 3 clears the mode bit in 0x3064; every read at random
// when [1] bit 1 is set; a start at index [5] (one past the three offered), bin or skip
// by [6]; two whole frames read while the camera runs free (the stream's faults from
// [11], [12] and the bytes after the header: short, long and garbled frames and
// trailers), so no read waits without a time limit; exposure [7-10], gain [4], the speed
// levels and one past them, bin or skip again, the region of [13] x [14], black level,
// temperature, the still switch and back, stop. Nothing may crash, hang or write past a
// buffer.
#include "bin_skip_round.h"
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1142 {

constexpr fuzz_models::CameraRecord kRecords1142[] = {{1045, "SIM-M1142"},
                                                      {1046, "SIM-M1142-USB2"}};
constexpr const char* kName1142 = "cmos_b_1142_open_fuzz";
// The 52-byte trailer after every frame.
constexpr size_t kTrailer1142 = 52;

void Answer1142(const uint8_t* data, std::vector<camsim::Responder>& answers) {
  for (camsim::Responder& a : answers) {
    const bool reg = a.space == camsim::Space::kRegister,
               sensor = a.space == camsim::Space::kSensor;
    if ((data[2] & 1) && reg && a.address == 0xFFFF) a.value ^= data[3];
    if ((data[2] & 2) && sensor && a.address == 0x0000) a.value ^= data[3];
    if ((data[2] & 4) && reg && a.address == 0xFEFF) a.value = uint32_t(data[13] << 8 | data[14]);
    if ((data[2] & 8) && sensor && a.address == 0x3064) a.value = 0;
  }
}

void Run1142(const uint8_t* data, size_t size) {
  const auto edit = [data](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    Answer1142(data, answers);
  };
  const auto& r = kRecords1142[data[0] % std::size(kRecords1142)];
  fuzz_models::OnOpenedCamera(
      r, kName1142, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.gain_step = 8;
        round.extra = kTrailer1142;
        round.frame_size = fuzz_models::RecordFrameSize(r.index, 3);
        round.before_still = [data](auto& dv) {
          fuzz_models::WriteInputRegion(dv, data);
          (void)dv.SetBlackLevel(data[4]);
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
  Run1142(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1142
