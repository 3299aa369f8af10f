// The open, start and frame reads of cameras 14DD and 14DB (all four records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below, [5]
// the row, [6] the depth); then, on the opened camera, a start at the row, the depth, a
// region, the bandwidth, an exposure up to a stretched line, the gain, strobe delay and
// duration, a trigger mode and a count, the sequencer's step, the still switch to the
// other row and back, the FPGA version read on demand, flags bit 1 answering every read
// at random.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_14dd {

constexpr fuzz_models::CameraRecord kRecords14DD[] = {
    {552, "SIM-M14DD", 0xFF00, 0x2210}, {553, "SIM-M14DD-USB2", 0xFF00, 0x2210},
    {554, "SIM-M14DB", 0xFF00, 0x2210}, {555, "SIM-M14DB-USB2", 0xFF00, 0x2210}};
constexpr const char* kName14DD = "uncooled_d_14dd_open_fuzz";

// [4] the bandwidth, gain, strobe, trigger mode and count; [12] the exposure in 50 ms
// steps; [13-14] the region's right and bottom edges / 8.
void SettingsOnTheOpenedCamera14DD(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(kRecords14DD[data[0] % 4], kName14DD, data, keep, [&](fuzz_models::OpenedCamera& d) {
    const uint8_t row = data[5] % 2;
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(row))) return;
    (void)d.StartSensor();
    d.SetHighBitDepth((data[6] & 1) != 0);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetPrecise(data[4]);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 50000);
    (void)d.SetExpoGainInternal(uint16_t(data[4]) * 60);
    (void)d.SetStrobeDelayTime(int32_t(data[4]) * 1000);
    (void)d.SetStrobeDuration(int32_t(data[12]) * 100000);
    const uint8_t previous = d.m_trigger_mode;
    d.m_trigger_mode = uint8_t(1 + data[4] % 2);
    d.SetTriggerMode(previous);
    (void)d.SoftwareTrigger(data[4]);
    (void)d.SetSequencerExpoTime(1, uint32_t(data[12]) * 50000);
    (void)d.SetSequencerGain(1, uint32_t(data[4]) * 60);
    (void)d.SwitchStill(uint8_t(1 - row), 1, 0);
    (void)d.SwitchStill(row, 0, 0);
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    (void)d.GetMaxFrameRate();
    (void)d.GetMinFrameRate();
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords14DD), kName14DD);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  SettingsOnTheOpenedCamera14DD(data);
  return 0;
}

}  // namespace open_fuzz_uncooled_d_14dd
