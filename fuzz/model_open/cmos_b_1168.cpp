// Cameras 1168's and 11C8's open, start, frame reads and settings against simulated
// cameras whose answers come from the input (model_open_fuzz.h gives the header's layout;
// [0] picks one of the records below, USB 3 or USB 2): the camera identity at 0xFFFF with
// the bits of [2-3] flipped unless [1] bit 0 keeps it, every read at random when [1] bit 1
// is set; a start at index [5] (past the five modes included) in the depth [6] picks, two
// frames of a small region (the second as a still, read twice) with the stream's faults;
// exposure [7-10], gain, every speed level and past them, the depth change, the still
// switch and back, stop. The cameras have no trigger input, so every read has its time
// limit. Nothing may crash, hang or write past a buffer.
#include "cmos_b_1168_113e_fuzz.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1168 {

constexpr fuzz_models::CameraRecord kRecords1168[] = {
    {1037, "SIM-M1168"}, {1038, "SIM-M1168-USB2"}, {1039, "SIM-M11C8"}, {1040, "SIM-M11C8-USB2"}};
constexpr const char* kName1168 = "cmos_b_1168_open_fuzz";

void Run1168(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto identity = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kRegister && a.address == 0xFFFF) a.value ^= flip;
    }
  };
  const auto& r = kRecords1168[data[0] % std::size(kRecords1168)];
  fuzz_models::OnOpenedCamera(
      r, kName1168, data, identity,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        Sweep1168(d, cam, profile, data, size, r.index, 5);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1168(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1168
