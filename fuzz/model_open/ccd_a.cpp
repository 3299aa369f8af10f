// The CcdA cameras' open, start, frame reads and settings against simulated cameras whose
// answers come from the input (model_open_fuzz.h gives the header's layout): [0] picks
// a family (its first record), [4] is the camera's answer to the front-end form request
// (1 packed, anything else the legacy form), every read at random when [1] bit 1 is set;
// the speed level [6] % 5 and a start at index [5] (one past those offered); two whole
// frames read while the camera runs free (the stream's faults from [11], [12] and the
// bytes after the header: short, long and garbled frames and blocks of the interlaced
// cameras' fields), so no read waits without a time limit; exposure [7-10], gain [4] x 8,
// the speed levels and one past them, the depth change, software trigger mode with [12]
// frames and back, the still switch to the last index and back, stop. Nothing may crash,
// hang or write past a buffer.
#include <algorithm>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_ccd_a {

// The first record of every CcdA family, with its simulated camera (the case flips no
// chip id: [2-3] are unread).
constexpr fuzz_models::CameraRecord kCcdARecords[] = {
    {434, "SIM-M8306"}, {435, "SIM-M8307"}, {436, "SIM-M8309"},
    {437, "SIM-M830A"}, {438, "SIM-M804D"}, {439, "SIM-M804C"},
    {440, "SIM-M804B"}, {441, "SIM-M804A"}, {442, "SIM-M805A"},
    {443, "SIM-M814D"}, {1062, "SIM-M8031"}, {1063, "SIM-M8045"},
    {1064, "SIM-M8047"}, {1065, "SIM-M8044"}, {1066, "SIM-M8046"},
    {1067, "SIM-M8142"}, {1068, "SIM-M814F"}, {1069, "SIM-M8141"},
    {1070, "SIM-M814E"}, {1134, "SIM-M9142"}, {1135, "SIM-M9143"},
    {1136, "SIM-M9141"}, {1137, "SIM-M9146"}, {1138, "SIM-M9520"},
    {1196, "SIM-M8080"}, {1197, "SIM-M7140"}, {1198, "SIM-M7141"},
    {1199, "SIM-M8149"}, {1200, "SIM-M8140"}, {1201, "SIM-M8146"},
    {1202, "SIM-M8148"}, {1203, "SIM-M8200"}, {1204, "SIM-M8206"},
    {1205, "SIM-M8311"}, {1206, "SIM-M8316"}, {1207, "SIM-M8500"},
    {1208, "SIM-M8506"}, {1209, "SIM-M8510"}, {1210, "SIM-M8516"},
    {1211, "SIM-M8527"}, {1212, "SIM-M8520"}, {1213, "SIM-M8526"}};

constexpr const char* kNameCcdA = "ccd_a_open_fuzz";

void RunCcdA(const uint8_t* data, size_t size) {
  const fuzz_models::CameraRecord& r = kCcdARecords[data[0] % std::size(kCcdARecords)];
  const auto form = [data](camsim::Profile& p, std::vector<camsim::Responder>&) { p.feature_level = data[4]; };
  fuzz_models::OnOpenedCamera(
      r, kNameCcdA, data, form,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_speed = uint16_t(data[6] % 5);
        const ::ModelInfo& info = ostrel::Models().at(r.index)->info;
        const uint32_t resolutions = std::max<uint32_t>(1, info.preview);
        const uint8_t index = uint8_t(data[5] % (resolutions + 1));
        if (FAILED(d.StartCamera(index))) return;
        const auto& res = info.res[index % resolutions];
        // The frame buffer of the record's frame size, as the pipeline base gives it: the
        // 816-wide mode and the interlaced fields read more than width x height.
        fuzz_models::ReadTwoFreeFrames(d, cam, profile, data, size, res.width, res.height,
                                       ostrel::Models().at(r.index)->framesize);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 8));
        for (uint16_t level = 0; level < 5; ++level) (void)d.SetSpeed(level, true);
        d.SetHighBitDepth((data[6] & 1) != 0);
        d.m_trigger_mode = 1;
        d.SetTriggerMode(0);
        (void)d.SoftwareTrigger(data[12]);
        d.m_trigger_mode = 0;
        d.SetTriggerMode(1);
        (void)d.SwitchStill(uint8_t(resolutions - 1), 1, 0);
        (void)d.SwitchStill(index, 0, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunCcdA(data, size);
  return 0;
}

}  // namespace open_fuzz_ccd_a
