// Cameras 107D's and 107C's open, start, frame reads and settings against simulated
// cameras whose answers come from the input (model_open_fuzz.h gives the header's
// layout; [0] picks one of the records below, USB 3 or USB 2): the identity at 0xFFFF
// with the bits of [2-3] flipped unless [1] bit 0 keeps it (a wrong one must end the open
// after its 2 s); every read at random when [1] bit 1 is set; the version word; a start
// at index [5] (one past the three); two small whole frames read while the camera runs
// free (the stream's faults from [11], [12] and the bytes after the header), so no read
// waits without a time limit; deep samples by [6]; exposure [7-10], gain, the speed
// levels and one past them, the still switch and back, stop. Nothing may crash, hang or
// write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "sixteen_mp_round_107d_113c_1189.h"

namespace open_fuzz_cmos_b_107d {

constexpr fuzz_models::CameraRecord kRecords107D[] = {
    {1035, "SIM-M107D"}, {1036, "SIM-M107D-USB2"}, {1173, "SIM-M107C"}, {1174, "SIM-M107C-USB2"}};
// The register its open polls for the chip id (the driver's kChipReg107D).
constexpr uint16_t kChipReg107D = 0xFFFF;
constexpr const char* kName107D = "cmos_b_107d_open_fuzz";

void Run107D(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto identity = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kRegister && a.address == kChipReg107D) a.value ^= flip;
    }
  };
  const auto& r = kRecords107D[data[0] % std::size(kRecords107D)];
  fuzz_models::OnOpenedCamera(
      r, kName107D, data, identity,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        uint16_t version = 0;
        (void)d.ReadFpgaVersion(&version);
        d.m_pixel_format = uint8_t(data[6] & 1 ? 2 : 0);
        const uint8_t index = uint8_t(data[5] % 4);
        if (FAILED(d.StartCamera(index))) return;
        const uint32_t width = 8u * (1 + data[13] % 16), height = 8u * (1 + data[14] % 16);
        fuzz_models::ReadTwoFreeFrames(d, cam, profile, data, size, width, height, 4);
        d.SetHighBitDepth((data[6] & 2) != 0);
        fuzz_models::SixteenMpSettingsRound(d, data, index);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run107D(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_107d
