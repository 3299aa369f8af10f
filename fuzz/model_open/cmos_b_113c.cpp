// Cameras 113C's and 3016's open, start, frame reads and settings against simulated
// cameras whose answers come from the input (model_open_fuzz.h gives the header's
// layout; [0] picks one of the records below, USB 3 or USB 2): the identity at 0xFFFF
// with the bits of [2-3] flipped unless [1] bit 0 keeps it; the FPGA version word [4] <<
// 8 | [12], on both sides of the new FPGA's range; every read at random when [1] bit 1 is
// set; a start at index [5] (one past the three) in 8 or 16 bits by [6]; two small whole
// frames read while the camera runs free (the stream's faults from [11], [12] and the
// bytes after the header), so no read waits without a time limit; exposure [7-10],
// gain, the speed levels and one past them, the still switch and back, stop. Nothing
// may crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "sixteen_mp_round_107d_113c_1189.h"

namespace open_fuzz_cmos_b_113c {

constexpr fuzz_models::CameraRecord kRecords113C[] = {
    {1041, "SIM-M113C"}, {1042, "SIM-M113C-USB2"}, {1171, "SIM-M3016"}, {1172, "SIM-M3016-USB2"}};
constexpr const char* kName113C = "cmos_b_113c_open_fuzz";

void Run113C(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto answers = [&](camsim::Profile&, std::vector<camsim::Responder>& list) {
    for (camsim::Responder& a : list) {
      if (a.space != camsim::Space::kRegister) continue;
      if (a.address == 0xFFFF) a.value ^= flip;
      if (a.address == 0xFEFF) a.value = uint16_t(data[4] << 8 | data[12]);
    }
  };
  const auto& r = kRecords113C[data[0] % std::size(kRecords113C)];
  fuzz_models::OnOpenedCamera(
      r, kName113C, data, answers,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_pixel_format = uint8_t(data[6] & 1 ? 2 : 0);
        const uint8_t index = uint8_t(data[5] % 4);
        if (FAILED(d.StartCamera(index))) return;
        const uint32_t width = 8u * (1 + data[13] % 16), height = 8u * (1 + data[14] % 16);
        fuzz_models::ReadTwoFreeFrames(d, cam, profile, data, size, width, height, 52);
        d.SetHighBitDepth((data[6] & 2) != 0);
        fuzz_models::SixteenMpSettingsRound(d, data, index);
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run113C(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_113c
