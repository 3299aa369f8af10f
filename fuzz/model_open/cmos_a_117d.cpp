// The open, start and frame reads of cameras 117D, 117C and 132A (the sensor behind the
// FPGA's bridge registers) against simulated cameras whose FPGA identity answer comes from
// the input: the identity's bits flipped by [2-3] unless flags bit 0 keeps it, the answer's
// status byte [4] when flags bit 3 is set (8 is the only valid one); flags bit 1 answers every
// later read at random. On a camera that opened: a start at the readout of [5] with frames of
// a small region whose blocks come short, long, silent or stalled as [11-12] choose
// (model_open_fuzz.h), then exposure [7-10] us, gain [4] x 40, speed [6], the input's region,
// the still switch there and back, and a stop.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_117d {

constexpr fuzz_models::CameraRecord kRecords117D[] = {
    {416, "SIM-M117D", 0xFFFF, 0, camsim::Space::kFpga},
    {417, "SIM-M117C", 0xFFFF, 0, camsim::Space::kFpga}};
constexpr fuzz_models::CameraRecord kRecords132A[] = {
    {408, "SIM-M132A", 0xFF00, 0, camsim::Space::kFpga}};
constexpr const char* kName117D = "cmos_a_117d_open_fuzz";

// The FPGA identity as the input answers it.
void IdentityFromInput(const uint8_t* data, const fuzz_models::CameraRecord& record,
                       camsim::Profile& profile, std::vector<camsim::Responder>& answers) {
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  for (camsim::Responder& r : answers) {
    if (r.space == camsim::Space::kFpga && r.address == record.chip_address) r.value ^= flip;
  }
  if ((flags & 8) != 0) profile.fpga_status = data[4];
}

void Run117D(const fuzz_models::CameraRecord& record, uint8_t resolutions, const uint8_t* data,
             size_t size) {
  const auto edit = [&](camsim::Profile& p, std::vector<camsim::Responder>& a) {
    IdentityFromInput(data, record, p, a);
  };
  fuzz_models::OnOpenedCamera(
      record, kName117D, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        fuzz_models::InputStream stream(cam, profile, data, size);
        fuzz_models::StartAndReadRegion(d, record.index, data[5], data[13], data[14],
                                        fuzz_models::kOpenTrailer);
        (void)d.StartCamera(uint8_t(data[5] % resolutions));
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        (void)d.SetSpeedInternal(data[6], true);
        fuzz_models::WriteInputRegion(d, data);
        (void)d.SwitchStill(uint8_t(data[5] % resolutions), 1, 0);
        (void)d.SwitchStill(0, 0, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % 3;
  if (pick < 2) {
    Run117D(kRecords117D[pick], fuzz_models::ResolutionsOf(kRecords117D[pick]), data, size);
  } else {
    Run117D(kRecords132A[0], 1, data, size);
  }
  return 0;
}

}  // namespace open_fuzz_cmos_a_117d
