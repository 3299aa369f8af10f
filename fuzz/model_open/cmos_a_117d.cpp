// The open, start and frame reads of cameras 117D, 117C and 132A (the sensor behind the
// FPGA's bridge registers) against simulated cameras whose FPGA identity answer comes from
// the input: the identity's bits flipped by [2-3] unless flags bit 0 keeps it, the answer's
// status byte [4] when flags bit 3 is set (8 is the only valid one); flags bit 1 answers every
// later read at random. On a camera that opened: a start at the readout of [5] with frames of
// a small region whose blocks come short, long, silent or stalled as [11-12] choose
// (model_open_fuzz.h), then exposure [7-10] us, gain [4] x 40, speed [6], the input's region,
// the still switch there and back, and a stop.
#include "model_open_fuzz.h"
#include "models/cmos_a/model_117d.h"
#include "models/cmos_a/model_132a.h"

namespace open_fuzz_cmos_a_117d {

namespace ca = ostrel::models::cmos_a;

const fuzz_models::FuzzRecord<ca::Row117D> kRecords117D[] = {{416, "SIM-M117D", &ca::RowCModel117D()},
                                                             {417, "SIM-M117C", &ca::RowCModel117C()}};
const fuzz_models::FuzzRecord<ca::Row132A> kRecords132A[] = {{408, "SIM-M132A", &ca::RowCModel132A()}};
constexpr const char* kName117D = "cmos_a_117d_open_fuzz";

// The FPGA identity as the input answers it.
void IdentityFromInput(const uint8_t* data, const ostrel::FrameRow& frame, camsim::Profile& profile,
                       std::vector<camsim::Responder>& answers) {
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  for (camsim::Responder& r : answers) {
    if (r.space == camsim::Space::kFpga && r.address == frame.open->chip_reg) r.value ^= flip;
  }
  if ((flags & 8) != 0) profile.fpga_status = data[4];
}

template <class D, class Row>
void Run117D(const fuzz_models::FuzzRecord<Row>& record, uint8_t resolutions, const uint8_t* data, size_t size) {
  const ostrel::FrameRow& frame = ca::FrameRowOf(*record.row);
  const auto edit = [&](camsim::Profile& p, std::vector<camsim::Responder>& a) { IdentityFromInput(data, frame, p, a); };
  fuzz_models::OnOpenedDriver<D>(record, kName117D, data, edit,
                                 [&](D& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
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
    Run117D<ca::CModel117D>(kRecords117D[pick], kRecords117D[pick].row->resolutions, data, size);
  } else {
    Run117D<ca::CModel132A>(kRecords132A[0], 1, data, size);
  }
  return 0;
}

}  // namespace open_fuzz_cmos_a_117d
