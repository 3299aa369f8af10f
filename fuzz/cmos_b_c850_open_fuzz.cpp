// Cameras C850's and 3850's start, frame reads and settings against simulated cameras
// whose answers come from the input (model_open_fuzz.h gives the header's layout; [0]
// picks one of the four records below, USB 3 and USB 2): every read at random when [1]
// bit 1 is set; a start at index [5] (one past the two offered), bin or skip by [6]; two
// whole frames read while the camera runs free (the stream's faults from [11], [12] and
// the bytes after the header: short, long and garbled frames, the USB 2 rows after the
// picture and the byte after each frame), so no read waits without a time limit;
// exposure [7-10], gain [4], the speed levels and one past them, bin or skip again, the
// still switch and back, stop. Nothing may crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_fuzz.h"
#include "models/cmos_b/model_c850.h"

namespace {

namespace cb = ostrel::models::cmos_b;

const fuzz_models::FuzzRecord<cb::RowC850> kRecordsC850[] = {{1106, "SIM-MC850", &cb::RowCModelC850()},
                                                              {1107, "SIM-MC850-USB2", &cb::RowCModelC850()},
                                                              {1163, "SIM-M3850", &cb::RowCModel3850()},
                                                              {1164, "SIM-M3850-USB2", &cb::RowCModel3850()}};
constexpr const char* kNameC850 = "cmos_b_c850_open_fuzz";
// The most a frame carries beyond width x height: four rows and the byte.
constexpr size_t kRowsMoreC850 = 4;

void RunC850(const uint8_t* data, size_t size) {
  const auto none = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  const auto& r = kRecordsC850[data[0] % std::size(kRecordsC850)];
  fuzz_models::OnOpenedDriver<cb::CModelC850>(
      r, kNameC850, data, none, [&](cb::CModelC850& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_skip = data[6] & 1;
        const uint8_t index = uint8_t(data[5] % 3);
        if (FAILED(d.StartCamera(index))) return;
        const auto& res = ostrel::Models().at(r.index)->info.res;
        const uint32_t width = res[index % 2].width, height = res[index % 2].height;
        fuzz_models::ReadTwoFreeFrames(d, cam, profile, data, size, width, height, kRowsMoreC850 * width + 1);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 8));
        for (uint16_t level = 0; level < 5; ++level) (void)d.SetSpeed(level, true);
        d.m_skip = (data[6] >> 1) & 1;
        (void)d.SetBinSkipMode(int32_t(d.m_skip));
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
  RunC850(data, size);
  return 0;
}
