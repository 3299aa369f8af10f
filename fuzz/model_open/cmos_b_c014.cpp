// Cameras C014's, 3014's and 3BB4's start, frame reads and settings against simulated cameras
// whose answers come from the input (model_open_fuzz.h gives the header's layout; [0]
// picks one of the records and boards below): the sensor's chip id 0x2E01 flipped by
// [2-3] unless [1] bit 0 keeps it; with [1] bit 2, the FPGA version word [13-14] (both
// sides of the window's range); every read at random when [1] bit 1 is set; a start at
// index [5] (one past the three included), bin or skip by [6]; two whole frames read
// while the camera runs free (short, long and garbled frames from [11], [12] and the
// bytes after the header), so no read waits without a time limit; exposure [7-10], gain,
// the speed levels and past them, bin/skip, the still switch and back, stop. Nothing may
// crash, hang or write past a buffer.
#include <string_view>

#include "bin_skip_round.h"
#include "camsim/model_facts.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_c014 {

struct BoardC014 {
  fuzz_models::CameraRecord record;
  uint16_t pid;
};
const BoardC014 kBoardsC014[] = {
    {{1110, "SIM-MC014"}, 0xC014},      {{1110, "SIM-MC014"}, 0xCB14},
    {{1111, "SIM-MC014-USB2"}, 0xD014}, {{1111, "SIM-MC014-USB2"}, 0xDB14},
    {{1167, "SIM-M3014"}, 0x3014},      {{1167, "SIM-M3014"}, 0x3B14},
    {{1168, "SIM-M3014-USB2"}, 0x4014}, {{1168, "SIM-M3014-USB2"}, 0x4B14},
    {{1169, "SIM-M3BB4"}, 0x3BB4},      {{1170, "SIM-M3BB4-USB2"}, 0x4BB4},
};
constexpr const char* kNameC014 = "cmos_b_c014_open_fuzz";

// The board's own profile (same name, its product id) with the input's answers.
void EditC014(const uint8_t* data, const BoardC014& b, camsim::Profile& profile,
              std::vector<camsim::Responder>& answers) {
  for (const camsim::FactsFolder& folder : camsim::FactsFolders()) {
    for (const camsim::Profile& p : folder.profiles) {
      if (camsim::NameWithoutOwnId(p.model) == std::string_view(b.record.profile) &&
          p.product_id == b.pid)
        profile = p;
    }
  }
  answers.assign(profile.responders.begin(), profile.responders.end());
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  bool version = false;
  for (camsim::Responder& r : answers) {
    if (r.space == camsim::Space::kSensor && r.address == 0x0000) r.value ^= flip;
    if (r.space == camsim::Space::kFpga && r.address == 0xFEFF && (data[1] & 4) != 0) {
      r.value = fuzz_models::Word(data + 13);
      version = true;
    }
  }
  if (!version && (data[1] & 4) != 0) {
    answers.push_back({camsim::Space::kFpga, 0xFEFF, camsim::ResponderKind::kConstant,
                       fuzz_models::Word(data + 13)});
  }
}

void RunC014(const uint8_t* data, size_t size) {
  const BoardC014& b = kBoardsC014[data[0] % std::size(kBoardsC014)];
  const auto edit = [data, &b](camsim::Profile& p, std::vector<camsim::Responder>& a) {
    EditC014(data, b, p, a);
  };
  fuzz_models::OnOpenedCamera(
      b.record, kNameC014, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::BinSkipRound<fuzz_models::OpenedCamera> round;
        round.levels = 6;
        round.extra = 52;
        round.frame_size = fuzz_models::RecordFrameSize(b.record.index, 3);
        fuzz_models::RunBinSkipRound(d, cam, profile, data, size, round);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunC014(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_c014
