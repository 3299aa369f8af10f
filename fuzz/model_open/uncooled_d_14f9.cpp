// The open, start and frame reads of the 3536 x 3536 direct-sensor camera (CPid14F9: the
// chip id 0x676C polled at 0xFF00, the firmware byte and the version word at 0xFE00, two
// resolutions, the 68-byte trailer with its frame counter 20 and its time stamp 12 bytes
// before the end) against simulated cameras whose chip id, version word and other
// register answers and trailer bytes come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
// A second pass opens the camera with the input's version word ([7-8], big end first),
// starts it in the format [6] picks (bit 0 deep, bit 1 in trigger mode, left for video
// before the read), switches to the resolution [5] picks while streaming, sets a
// bandwidth, precise value and exposure from [9-10], a trigger count from [13] and reads
// a small region ([13-14]) with the input's stream fault and trailer patch.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_d_14f9 {

constexpr fuzz_models::CameraRecord kRecords14f9[] = {
    {524, "SIM-M14F9", 0xFF00, 0x676C},
    {525, "SIM-M14F9-USB2", 0xFF00, 0x676C}};

void SwitchAndRead14f9(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size, const camsim::Profile& profile,
                       camsim::SimCamera& cam) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  fuzz_models::InputStream stream(cam, profile, data, size);
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  d.m_trigger_mode = (data[6] >> 1) & 1;
  if (FAILED(d.StartCamera(0))) return;
  (void)d.StartSensor();
  (void)d.SwitchStill(uint8_t(data[5] % 2), 1, 0);
  (void)d.SetBandwidth(uint8_t(data[9] % 101), true);
  (void)d.SetPrecise(data[10]);
  (void)d.SetExpoTimeInternal(uint32_t(data[9]) << 16 | uint32_t(data[10]) << 4);
  (void)d.SoftwareTrigger(uint16_t(data[13]));
  // Back to video for the read: a triggered camera sends nothing until a trigger comes.
  if (d.m_trigger_mode != 0) {
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
  }
  fuzz_models::ReadInputRegion(d, data);
  (void)d.StopCamera();
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords14f9), "uncooled_d_14f9_open_fuzz");
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  const auto& r = kRecords14f9[data[0] % std::size(kRecords14f9)];
  fuzz_models::OnOpenedCamera(
      r, "uncooled_d_14f9_open_fuzz", data,
      [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
        fuzz_models::AnswerFromInput(answers, 0xFE00, 0xFE00, data, size, 7);
      },
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        SwitchAndRead14f9(d, data, size, profile, cam);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_d_14f9
