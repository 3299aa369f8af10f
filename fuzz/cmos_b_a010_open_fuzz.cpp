// Cameras A010's, F010's, F800's, F900's and 1188's start, frame reads and settings against
// simulated cameras whose answers come from the input (model_open_fuzz.h gives the header's
// layout; [0] picks one of the records below): the sensor's presence word with the bits of
// [2-3] flipped (unless [1] bit 0 keeps it), every read at random when [1] bit 1 is set; a
// start at index [5] (one past the three included), bin or skip by [6]; two whole frames
// read while the camera runs free (the stream's faults from [11], [12] and the bytes after
// the header), so no read waits without a time limit; exposure [7-10], gain, the speed
// levels and one past them with the region written again, bin or skip again, the region of
// [13] x [14], the still switch and back, stop. Nothing may crash, hang or write past a
// buffer.
#include "camsim/frame_stream.h"
#include "model_open_fuzz.h"
#include "models/cmos_b/model_a010.h"

namespace {

namespace cb = ostrel::models::cmos_b;

const fuzz_models::FuzzRecord<cb::RowA010> kRecordsA010[] = {{1095, "SIM-MA010", &cb::RowCModelA010()},
                                                             {1120, "SIM-MF010", &cb::RowCModelF010()},
                                                             {1118, "SIM-MF800", &cb::RowCModelF800()},
                                                             {1119, "SIM-MF900", &cb::RowCModelF900()},
                                                             {1047, "SIM-M1188", &cb::RowCModel1188()}};
constexpr const char* kNameA010 = "cmos_b_a010_open_fuzz";

void RunA010(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto presence = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) {
      if (r.space == camsim::Space::kSensor) r.value ^= flip;
    }
  };
  const auto& r = kRecordsA010[data[0] % std::size(kRecordsA010)];
  fuzz_models::OnOpenedDriver<cb::CModelA010>(
      r, kNameA010, data, presence, [&](cb::CModelA010& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_skip = data[6] & 1;
        const uint8_t index = uint8_t(data[5] % 4);
        if (FAILED(d.StartCamera(index))) return;
        (void)d.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false);
        const auto& res = ostrel::Models().at(r.index)->info.res;
        const uint32_t width = res[index % 3].width, height = res[index % 3].height;
        fuzz_models::ReadTwoFreeFrames(d, cam, profile, data, size, width, height, 0);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        for (uint16_t level = 0; level < 7; ++level) {
          (void)d.SetSpeed(level, true);
          d.WriteRoiRegisters({0, 0, 0, 0});
        }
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
  RunA010(data, size);
  return 0;
}
