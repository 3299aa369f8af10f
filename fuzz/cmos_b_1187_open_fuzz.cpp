// Cameras 1187's and F510's start, frame reads and settings against simulated cameras
// whose answers come from the input (model_open_fuzz.h gives the header's layout; [0]
// picks one of the records below): every read at random when [1] bit 1 is set; a start
// at index [5] (one past the three included), bin or skip by [6]; two whole frames read
// while the camera runs free (the stream's faults from [11], [12] and the bytes after the
// header: short, long and garbled frames, the byte after each frame), so no read waits
// without a time limit; exposure [7-10], gain, the speed levels and one past them, bin or
// skip again, the region of [13] x [14], the still switch and back, stop. Nothing may
// crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_fuzz.h"
#include "models/cmos_b/model_1187.h"

namespace {

namespace cb = ostrel::models::cmos_b;

const fuzz_models::FuzzRecord<cb::Row1187> kRecords1187[] = {{1054, "SIM-M1187", &cb::RowCModel1187()},
                                                              {1117, "SIM-MF510", &cb::RowCModelF510()}};
constexpr const char* kName1187 = "cmos_b_1187_open_fuzz";

void Run1187(const uint8_t* data, size_t size) {
  const auto none = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  const auto& r = kRecords1187[data[0] % std::size(kRecords1187)];
  fuzz_models::OnOpenedDriver<cb::CModel1187>(
      r, kName1187, data, none, [&](cb::CModel1187& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_skip = data[6] & 1;
        const uint8_t index = uint8_t(data[5] % 4);
        if (FAILED(d.StartCamera(index))) return;
        (void)d.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false);
        const auto& res = ostrel::Models().at(r.index)->info.res;
        const uint32_t width = res[index % 3].width, height = res[index % 3].height;
        fuzz_models::ReadTwoFreeFrames(d, cam, profile, data, size, width, height, 1);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        for (uint16_t level = 0; level < 8; ++level) (void)d.SetSpeed(level, true);
        d.m_skip = (data[6] >> 1) & 1;
        (void)d.SetBinSkipMode(int32_t(d.m_skip));
        fuzz_models::WriteInputRegion(d, data);
        (void)d.SwitchStill(0, 1, 0);
        (void)d.SwitchStill(index, 0, 0);
        (void)d.StopCamera();
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1187(data, size);
  return 0;
}
