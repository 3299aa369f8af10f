// The open, start and frame reads of cameras 129E and 1005 (the 1.2 MP sensor behind the FPGA's
// page registers, frames timed by the FPGA) against a simulated camera whose FPGA identity answer
// comes from the input: the identity's bits flipped by [2-3] unless flags bit 0 keeps it, the
// answer's status byte [4] when flags bit 3 is set (8 is the only valid one); flags bit 1
// answers every later read at random; [0] % 3 picks 129E on the newer FPGA (0x0300), 129E on
// the older (0x0102) or 1005 (the identity then is the sensor's, read at start). On a camera that
// opened: a start at the readout of [5] with frames of a small region whose blocks come short,
// long, silent or stalled as [11-12] choose, then exposure [7-10] us, gain [4] x 40, speed [6], the
// bin/skip switch, black level [6], the input's region, a trigger count [6], a guide pulse of
// [7-10] ms in direction [13] % 6, and a stop. Frames are read only while the camera runs free.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_129e {

constexpr fuzz_models::CameraRecord kRecord129E{771, "SIM-M129E"};
constexpr fuzz_models::CameraRecord kRecord1005{1091, "SIM-M1005"};
constexpr const char* kName129E = "cmos_a_129e_open_fuzz";

// The FPGA identity and version word as the input answers them.
void AnswersFromInput129E(const uint8_t* data, camsim::Profile& profile,
                          std::vector<camsim::Responder>& answers) {
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  for (camsim::Responder& r : answers) {
    if (r.space == camsim::Space::kSensor && r.address == 0x3382)
      r.value ^= flip;  // 1005's identity at start
    if (r.space != camsim::Space::kFpga) continue;
    if (r.address == 0xFFFF) r.value ^= flip;
    if (r.address == 0xFEFF && data[0] % 3 == 1) r.value = 0x0102;
  }
  if ((flags & 8) != 0) profile.fpga_status = data[4];
}

// One run of `record`'s driver over the input.
void Run129E(const fuzz_models::CameraRecord& record, const uint8_t* data, size_t size) {
  const auto edit = [&](camsim::Profile& p, std::vector<camsim::Responder>& a) {
    AnswersFromInput129E(data, p, a);
  };
  fuzz_models::OnOpenedCamera(
      record, kName129E, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        fuzz_models::InputStream stream(cam, profile, data, size);
        d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;  // RAW12 (129E: turned nibbles) or RAW8
        fuzz_models::StartAndReadRegion(d, record.index, data[5], data[13], data[14],
                                        fuzz_models::kOpenTrailer);
        (void)d.StartCamera(uint8_t(data[5] % 2));
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        (void)d.SetSpeedInternal(data[6], true);
        (void)d.SetBinSkipMode(data[6] & 1);
        (void)d.SetBlackLevel(data[6]);
        fuzz_models::WriteInputRegion(d, data);
        (void)d.SoftwareTrigger(data[6]);
        (void)d.SoftwareTrigger(0xFFFF);
        (void)d.St4PlusGuide(data[13] % 6, fuzz_models::ExposureOf(data));
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  if (data[0] % 3 == 2) {
    Run129E(kRecord1005, data, size);
  } else {
    Run129E(kRecord129E, data, size);
  }
  return 0;
}

}  // namespace open_fuzz_cmos_a_129e
