// The open, start and frame reads of cameras 10FF, 10FE and 1219 under both product ids against
// simulated cameras whose sensor chip id, FPGA identity, identity status byte and version
// word come from the input (an identity that never comes must end the open with the
// time-out, nothing written; the version decides the FPGA generation), then, on a camera
// that opened, a start in the depth of [6] and a frame of a small region whose packets the
// input cuts short, stalls or silences (model_open_fuzz.h; deep frames are turned back on
// the new generation), a second start in trigger mode with a count of [12], then
// free-running (0xFFFF) with whole frames for a read without a time limit, exposure, gain,
// black level, a guide pulse of the input's direction and duration, and the stop.
//
// Input: [0] record and product id, [1] flags (bit 0 keeps the identities), [2-3] identity
// bits flipped, [4] the FPGA identity's status byte (bit 7 set keeps 8), [5] the version
// word / 16, [6] deep samples when odd, [7-10] exposure in microseconds and the random
// seed, [11] stream fault, [12] its size and the trigger count, [13-14] region width and
// height / 8, [15-18] guide duration, [19] guide direction.
#include "ccmos_counted_trigger_fuzz.h"

namespace open_fuzz_cmos_a_10ff {

constexpr fuzz_models::CameraRecord kRecords10FF[] = {{774, "SIM-M10FF"}, {774, "SIM-M10FF-USB2"},
                                                      {775, "SIM-M10FE"}, {775, "SIM-M10FE-USB2"},
                                                      {776, "SIM-M1219"}, {777, "SIM-M1219-USB2"}};
constexpr const char* kName10FF = "cmos_a_10ff_open_fuzz";

void Run10FF(const fuzz_models::CameraRecord& r, const uint8_t* data, size_t size) {
  const auto edit = [&](camsim::Profile& profile, std::vector<camsim::Responder>& answers) {
    const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kFpga && a.address == 0xFFFF) a.value ^= flip;
      if (a.space == camsim::Space::kSensor && a.address == 0x301E) a.value ^= flip;
      if (a.space == camsim::Space::kFpga && (a.address == 0xFEFF || a.address == 0xFCFF)) {
        a.value = uint16_t(data[5]) << 4;
      }
    }
    profile.fpga_status = (data[4] & 0x80) != 0 ? 8 : data[4];
  };
  fuzz_models::OnOpenedCamera(
      r, kName10FF, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::RunCountedTriggerCamera(d, cam, profile, r.index, data, size);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run10FF(kRecords10FF[data[0] % std::size(kRecords10FF)], data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_a_10ff
