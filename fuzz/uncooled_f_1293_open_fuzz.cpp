// The open, start and frame reads of cameras 1293 (register pairs) and 154C (register
// triples), both records each, against simulated cameras whose chip id, capability byte,
// register answers and trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the four records); then, on a camera that opened, a start at
// the index [5] in the depth [6], a bandwidth of [4] and a frame rate of [11] (0
// included), strobe times of [15-16] and [17-18], an exposure of [7-10] microseconds,
// gain, conversion gain, low noise by [6] bit 1, a region of [13-14] x 8 pixels, the
// still switch there and back, the sequencer count and entry 1, reload and a trigger
// count of [12] (0, the cancel, and 0xFFFF among them), in video, software and external
// trigger mode.
#include "model_open_fuzz.h"
#include "models/uncooled_f/model_1293.h"
#include "models/uncooled_f/model_154c.h"

namespace {

namespace uf = ostrel::models::uncooled_f;
namespace g2 = ostrel::models::group2;

const fuzz_models::FuzzRecord<g2::Cm2811Row> kRecords1293[] = {{942, "SIM-M1293", &uf::RowCPid1293()},
                                                               {943, "SIM-M1293-USB2", &uf::RowCPid1293()}};
const fuzz_models::FuzzRecord<g2::Cm2809Row> kRecords154C[] = {{944, "SIM-M154C", &uf::RowCPid154C()},
                                                               {945, "SIM-M154C-USB2", &uf::RowCPid154C()}};
constexpr const char* kName1293 = "uncooled_f_1293_open_fuzz";
constexpr size_t kStrobeWords1293 = fuzz_models::kOpenHeader;

template <class Driver, class Row>
void RunSettings(const fuzz_models::FuzzRecord<Row>& record, const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedDriver<Driver>(record, kName1293, data, keep, [&](Driver& d) {
    fuzz_models::StartAtInputSettings(d, data, uint8_t(data[5] % 3));
    const uint32_t t = fuzz_models::ExposureOf(data);
    (void)d.SetLowNoise((data[6] & 2) != 0);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(0);
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords1293, t);
      (void)d.SetConversionGain(data[12] & 1);
      fuzz_models::WriteInputRegion(d, data);
      (void)d.SwitchStill(uint8_t((data[5] + mode) % 3), 1, 0);
      (void)d.SwitchStill(uint8_t(data[5] % 3), 0, 0);
      (void)d.SetSequencerMode(data[11]);
      (void)d.SetSequencerExpoTime(1, t);
      (void)d.SetSequencerGain(1, data[4]);
      (void)d.ReloadSensor();
      const uint16_t count = data[12] == 0xFF ? 0xFFFF : uint16_t(data[12]);
      (void)d.SoftwareTrigger(count);
    }
    (void)d.StopCamera();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName1293,
                                       fuzz_models::FamilyOf<uf::CPid1293, g2::Cm2811Row>(kRecords1293),
                                       fuzz_models::FamilyOf<uf::CPid154C, g2::Cm2809Row>(kRecords154C));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % 4;
  if (pick < 2) {
    RunSettings<uf::CPid1293>(kRecords1293[pick], data, size);
  } else {
    RunSettings<uf::CPid154C>(kRecords154C[pick - 2], data, size);
  }
  return 0;
}
