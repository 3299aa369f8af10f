// Camera 113E's open, start, frame reads and settings against simulated cameras whose
// answers come from the input (model_open_fuzz.h gives the header's layout; [0] picks the
// USB 3 or USB 2 record): the camera identity at 0xFFFF with the bits of [2-3] flipped
// unless [1] bit 0 keeps it, the FPGA version from [11-12] (both generations and their
// edges), every read at random when [1] bit 1 is set; a start at index [5] (past the four
// modes included) in the depth [6] picks, two frames of a small region (the second as a
// still, read twice) with the stream's faults; exposure [7-10], gain, every speed level
// and past them, the depth change, the still switch and back, stop. The camera has no
// trigger input, so every read has its time limit. Nothing may crash, hang or write past
// a buffer.
#include "cmos_b_1168_113e_fuzz.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_113e {

constexpr fuzz_models::CameraRecord kRecords113E[] = {{1043, "SIM-M113E"},
                                                      {1044, "SIM-M113E-USB2"}};
constexpr const char* kName113E = "cmos_b_113e_open_fuzz";

void Run113E(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const uint16_t version = fuzz_models::Word(data + 11);
  const auto answers = [flip, version](camsim::Profile&, std::vector<camsim::Responder>& list) {
    for (camsim::Responder& a : list) {
      if (a.space != camsim::Space::kRegister) continue;
      if (a.address == 0xFFFF) a.value ^= flip;
      if (a.address == 0xFEFF) a.value = version;
    }
  };
  const auto& r = kRecords113E[data[0] % std::size(kRecords113E)];
  fuzz_models::OnOpenedCamera(
      r, kName113E, data, answers,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        Sweep1168(d, cam, profile, data, size, r.index, 4);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run113E(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_113e
