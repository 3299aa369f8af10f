// The open, start and frame reads of cameras 13CA and 13CC (all four records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the readout [5] and depth [6], a bandwidth of [4]
// and a frame rate of [11] (0 included), strobe times of [15-16] and [17-18] kept across
// an exposure of [7-10] microseconds, a region of [13-14] x 8 pixels and a trigger count
// of [12], in video and trigger mode, and the still switch.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_13ca {

constexpr fuzz_models::CameraRecord kRecords13ca[] = {
    {572, "SIM-M13CA", 0xFF00, 0x428A},
    {573, "SIM-M13CA-USB2", 0xFF00, 0x428A},
    {574, "SIM-M13CC", 0xFF00, 0x428A},
    {575, "SIM-M13CC-USB2", 0xFF00, 0x428A}};
constexpr const char* kName13ca = "uncooled_e_13ca_open_fuzz";
constexpr size_t kStrobeWords13ca = fuzz_models::kOpenHeader;

void RunSettings13ca(const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords13ca[data[0] % 4], kName13ca, data, keep, [&](fuzz_models::OpenedCamera& d) {
    fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
      d.m_trigger_mode = mode;
      fuzz_models::StrobeExposureAndGain(d, data, size, kStrobeWords13ca, fuzz_models::ExposureOf(data));
      fuzz_models::WriteInputRegion(d, data);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.SwitchStill(0, 1, 0);
    (void)d.SwitchStill(0, 0, 0);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords13ca), kName13ca);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings13ca(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13ca
