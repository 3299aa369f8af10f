// The open, start and frame reads of cameras 1519, 14C4, 1431 and 1373 (all eight records)
// against simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the readout [5] and depth [6], a bandwidth of [4] and
// a frame rate of [11] (0 included), a strobe delay of [15-16] and duration of [17-18] kept
// across an exposure of [7-10] microseconds, gain, a region of [13-14] x 8 pixels, the
// thermometer, black level, conversion gain, the still switch and a trigger count of [12],
// in video and trigger mode.
#include <iterator>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_1519 {

constexpr fuzz_models::CameraRecord kRecords1519[] = {
    {612, "SIM-M1519", 0xFF00, 0x678E},
    {613, "SIM-M1519-USB2", 0xFF00, 0x678E},
    {614, "SIM-M1431", 0xFF00, 0x585A},
    {615, "SIM-M1431-USB2", 0xFF00, 0x585A},
    {616, "SIM-M14C4", 0xFF00, 0x678E},
    {617, "SIM-M14C4-USB2", 0xFF00, 0x678E},
    {821, "SIM-M1373", 0xFFFF, 0x485A},
    {822, "SIM-M1373-USB2", 0xFFFF, 0x485A}};
constexpr const char* kName1519 = "uncooled_e_1519_open_fuzz";
constexpr size_t kStrobeWords1519 = fuzz_models::kOpenHeader;

void RunSettings1519(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords1519[data[0] % std::size(kRecords1519)], kName1519, data, keep, [&](fuzz_models::OpenedCamera& d) {
    fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords1519, fuzz_models::ExposureOf(data));
      fuzz_models::WriteInputRegion(d, data);
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetBlackLevel(data[12]);
      (void)d.SetConversionGain(data[12] & 1);
      (void)d.SwitchStill(data[5] % 2 == 0 ? 1 : 0, 1, data[12] & 1);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1519), kName1519);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1519(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_e_1519
