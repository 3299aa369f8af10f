// The open, start and frame reads of cameras 1351 and 1353 (all four records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the index [5] in the depth [6], a bandwidth of [4]
// and a frame rate of [11] (0 included), strobe times of [15-16] and [17-18], an exposure
// of [7-10] microseconds (below the offset and past the frame register included) for the
// frame and for a sequencer step, gains, a region of [13-14] x 8 pixels, bin or skip, the
// still switch, the thermometer (its word at random with flags bit 1), realtime and a
// trigger count of [12], in video, software and external trigger mode.
#include "model_open_fuzz.h"
#include "models/uncooled_f/model_1351.h"

namespace {

namespace uf = ostrel::models::uncooled_f;

const fuzz_models::FuzzRecord<uf::Row1351> kRecords1351[] = {{795, "SIM-M1351", &uf::RowCPid1351()},
                                                             {796, "SIM-M1351-USB2", &uf::RowCPid1351()},
                                                             {799, "SIM-M1353", &uf::RowCPid1353()},
                                                             {800, "SIM-M1353-USB2", &uf::RowCPid1353()}};
constexpr const char* kName1351 = "uncooled_f_1351_open_fuzz";
constexpr size_t kStrobeWords1351 = fuzz_models::kOpenHeader;

void RunSettings1351(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedDriver<uf::CPid1351>(kRecords1351[data[0] % 4], kName1351, data, keep, [&](uf::CPid1351& d) {
    fuzz_models::StartAtInputSettings(d, data, uint8_t(data[5] % 3));
    const uint32_t t = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      d.m_trigger_mode = mode;
      d.m_mixed_trigger = data[1] >> 3 & 1;
      d.SetTriggerMode(0);
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords1351, t);
      (void)d.SetSequencerExpoTime(mode, t);
      (void)d.SetSequencerGain(mode, uint32_t(data[4]) * 40);
      fuzz_models::WriteInputRegion(d, data);
      d.m_skip = mode & 1;
      (void)d.SetBinSkipMode(d.m_skip);
      (void)d.SwitchStill(uint8_t((data[5] + mode) % 3), 1, 0);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetRealtime(mode & 1);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelOpen<uf::CPid1351, uf::Row1351>(data, size, kRecords1351, kName1351);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1351(data, size);
  return 0;
}
