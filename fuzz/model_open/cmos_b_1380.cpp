// Camera 1380's start, frame reads and settings against simulated cameras whose FPGA
// identity, register answers and frames come from the input (model_open_fuzz.h gives the
// header's layout): the identity 0x521A flipped by [2-3] unless [1] bit 0 keeps it, the
// identity's status byte [4] & 0x7F when [4] bit 7 is set (else 8), every read at random
// when [1] bit 1 is set; a start at index [5] (one past the three included), skip by [6];
// on a start that succeeded, a small region of [13-14] x 8 pixels read while the camera
// runs free (the stream's faults from [11], [12] and the bytes after the header); then
// exposure [7-10], gain [4] x 40, the speed levels and one past them, bin/skip, real-time
// on and off, the region of the input, the still switch there and back, stop. Nothing may
// crash, hang or write past a buffer.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1380 {

constexpr const char* kName1380 = "cmos_b_1380_open_fuzz";
constexpr fuzz_models::CameraRecord kRecord1380 = {1057, "SIM-M1380"};

// The input's identity answer and status byte.
void EditIdentity1380(const uint8_t* data, camsim::Profile& profile,
                      std::vector<camsim::Responder>& answers) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  for (camsim::Responder& r : answers) {
    if (r.space == camsim::Space::kFpga && r.address == 0xFFFF) r.value ^= flip;
  }
  if ((data[4] & 0x80) != 0) profile.fpga_status = uint8_t(data[4] & 0x7F);
}

void Run1380(const uint8_t* data, size_t size) {
  const auto edit = [data](camsim::Profile& p, std::vector<camsim::Responder>& a) {
    EditIdentity1380(data, p, a);
  };
  fuzz_models::OnOpenedCamera(
      kRecord1380, kName1380, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_skip = data[6] & 1;
        if (SUCCEEDED(d.StartCamera(uint8_t(data[5] % 4)))) {
          fuzz_models::InputStream stream(cam, profile, data, size);
          fuzz_models::ReadSmallRegion(d, data[13], data[14], fuzz_models::kOpenTrailer);
        }
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        for (uint16_t level = 0; level < 4; ++level) (void)d.SetSpeed(level, true);
        (void)d.SetBinSkipMode(data[6] & 1);
        (void)d.SetRealtime(1);
        (void)d.SetRealtime(0);
        fuzz_models::WriteInputRegion(d, data);
        (void)d.SwitchStill(uint8_t((data[5] + 1) % 3), 1, 0);
        (void)d.SwitchStill(uint8_t(data[5] % 3), 0, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1380(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1380
