// The open, start and frame reads of camera 1316 (both records) against simulated cameras
// whose chip id, capability byte, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the index [5] in the depth [6], a bandwidth of [4]
// and a frame rate of [11] (0 included), strobe times of [15-16] and [17-18], an exposure
// of [7-10] microseconds, gain, conversion gain, a region of [13-14] x 8 pixels, the still
// switch there and back, reload and a trigger count of [12] (0, the cancel, and 0xFFFF
// among them), in video, software and external trigger mode.
#include "model_open_fuzz.h"
#include "models/uncooled_f/model_1316.h"

namespace {

namespace uf = ostrel::models::uncooled_f;
namespace g2 = ostrel::models::group2;

const fuzz_models::FuzzRecord<g2::Cm2811Row> kRecords1316[] = {{823, "SIM-M1316", &uf::RowCPid1316()},
                                                               {824, "SIM-M1316-USB2", &uf::RowCPid1316()}};
constexpr const char* kName1316 = "uncooled_f_1316_open_fuzz";
constexpr size_t kStrobeWords1316 = fuzz_models::kOpenHeader;

void RunSettings1316(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedDriver<uf::CPid1316>(kRecords1316[data[0] % 2], kName1316, data, keep, [&](uf::CPid1316& d) {
    fuzz_models::StartAtInputSettings(d, data, uint8_t(data[5] % 3));
    const uint32_t t = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(0);
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords1316, t);
      (void)d.SetConversionGain(data[12] & 1);
      fuzz_models::WriteInputRegion(d, data);
      (void)d.SwitchStill(uint8_t((data[5] + mode) % 3), 1, 0);
      (void)d.SwitchStill(uint8_t(data[5] % 3), 0, 0);
      (void)d.ReloadSensor();
      const uint16_t count = data[12] == 0xFF ? 0xFFFF : uint16_t(data[12]);
      (void)d.SoftwareTrigger(count);
    }
    (void)d.StopCamera();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelOpen<uf::CPid1316, g2::Cm2811Row>(data, size, kRecords1316, kName1316);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1316(data, size);
  return 0;
}
