// The open, start and frame reads of the frame-count cameras 120D and 11C4 (both records
// each) against simulated cameras whose chip id, register answers and trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the four
// records); then, on the record [0] names, a started camera driven from the input: the
// speed level [15], the exposure [7-10] and gain [16-17] (big-endian), a region of
// [13-14] x 8 pixels, a trigger mode [5] % 2 with a count [12], and on 11C4 a still switch
// to the resolution [18] % 5 and back, then the stop.
#include <cstdint>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_120d {

// 120D's two records, then 11C4's.
constexpr fuzz_models::CameraRecord kRecords[] = {
    {892, "SIM-M120D", 0xFFFF, 0x250A}, {893, "SIM-M120D-USB2", 0xFFFF, 0x250A},
    {914, "SIM-M11C4", 0xFFFF, 0x226A}, {915, "SIM-M11C4-USB2", 0xFFFF, 0x226A}};
constexpr const char* kName = "uncooled_c_120d_open_fuzz";
constexpr size_t kSpeed = fuzz_models::kOpenHeader;

// `still_switch` on 11C4, whose five resolutions the switch walks.
void DriveFromTheInput(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size, bool still_switch) {
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  if (FAILED(d.StartCamera(0))) return;
  (void)d.SetSpeed(kSpeed < size ? data[kSpeed] : 0, true);
  (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | data[10] << 24));
  (void)d.SetExpoGainInternal(fuzz_models::BigWordAt(data, size, kSpeed + 1));
  const int32_t w = 8 * data[13], h = 8 * data[14];
  d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
  d.m_trigger_mode = uint8_t(data[5] % 2);
  d.SetTriggerMode(0);
  (void)d.SoftwareTrigger(data[12]);
  if (still_switch) {
    const size_t at = kSpeed + 3;
    (void)d.SwitchStill(uint8_t(at < size ? data[at] % 5 : 0), 1, 0);
    (void)d.SwitchStill(0, 0, 0);
  }
  (void)d.StopCamera();
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  const size_t pick = data[0] % 4;
  fuzz_models::OnOpenedCamera(kRecords[pick], kName, data, keep, [&](fuzz_models::OpenedCamera& d) {
    DriveFromTheInput(d, data, size, pick >= 2);
  });
  return 0;
}

}  // namespace open_fuzz_uncooled_c_120d
