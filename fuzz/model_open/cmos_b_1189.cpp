// Camera 1189's open, start, frame reads and settings against a simulated camera whose
// answers come from the input (model_open_fuzz.h gives the header's layout): the FPGA
// identity at 0xFFFF with the bits of [2-3] flipped unless [1] bit 0 keeps it, and the
// answer's status byte [12] when [1] bit 3 is set (a wrong one must end the open after
// its 2 s); every read at random when [1] bit 1 is set; the version word; a start at
// index [5] (one past the three); two small whole frames read while the camera runs
// free (the stream's faults from [11], [12] and the bytes after the header), so no read
// waits without a time limit; exposure [7-10], gain, the speed levels and one past
// them, the still switch and back, stop. Nothing may crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "sixteen_mp_round_107d_113c_1189.h"

namespace open_fuzz_cmos_b_1189 {

constexpr fuzz_models::CameraRecord kRecords1189[] = {{1050, "SIM-M1189"}};
constexpr const char* kName1189 = "cmos_b_1189_open_fuzz";

void Run1189(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto identity = [&](camsim::Profile& profile, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kFpga && a.address == 0xFFFF) a.value ^= flip;
    }
    if ((data[1] & 8) != 0) profile.fpga_status = data[12];
  };
  fuzz_models::OnOpenedCamera(
      kRecords1189[0], kName1189, data, identity,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        uint16_t version = 0;
        (void)d.ReadFpgaVersion(&version);
        const uint8_t index = uint8_t(data[5] % 4);
        d.m_speed = uint16_t(data[6] % 4);
        if (FAILED(d.StartCamera(index))) return;
        const uint32_t width = 8u * (1 + data[13] % 16), height = 8u * (1 + data[14] % 16);
        fuzz_models::ReadTwoFreeFrames(d, cam, profile, data, size, width, height, 0);
        fuzz_models::SixteenMpSettingsRound(d, data, index);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1189(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1189
