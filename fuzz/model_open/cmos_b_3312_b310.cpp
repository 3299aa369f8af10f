// Cameras 3312's and B310's start, frame reads and settings against simulated cameras
// whose answers come from the input (model_open_fuzz.h gives the header's layout; [0]
// picks 3312 on USB 3, on USB 2, or B310): every read at random when [1] bit 1 is set; a
// start at index [5] (one past the two included); two whole frames read while the
// camera runs free, the second as a still (3312's rows after the picture sent where its
// window reads them; the stream's faults from [11], [12] and the bytes after the header:
// short, long and garbled frames), so no read waits without a time limit; exposure
// [7-10], gain, the speed levels and one past them, 3312's still switch and back, B310's
// black level [6], stop. Nothing may crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_3312_b310 {

constexpr fuzz_models::CameraRecord kRecords3312[] = {{1153, "SIM-M3312"},
                                                      {1154, "SIM-M3312-USB2"}};
constexpr fuzz_models::CameraRecord kRecordB310 = {1088, "SIM-MB310"};
// 3312's rows after the picture on USB 3 (its driver's kRowsMore3312).
constexpr uint32_t kRowsMore3312 = 4;
constexpr const char* kName3312B310 = "cmos_b_3312_b310_open_fuzz";

// Start, two frames of the resolution (rows after the picture as the camera sends them),
// exposure, gain and every speed level; false when the start failed.
template <class Driver>
bool StartAndRead3312B310(Driver& d, size_t record, camsim::SimCamera& cam,
                          const camsim::Profile& profile, const uint8_t* data, size_t size,
                          uint32_t rows_after_usb2) {
  const std::span<const uint8_t> patch(
      data + fuzz_models::kOpenHeader,
      std::min(fuzz_models::kOpenTrailer, size - fuzz_models::kOpenHeader));
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  const uint8_t index = uint8_t(data[5] % 3);
  if (FAILED(d.StartCamera(index))) return false;
  const auto& res = ostrel::Models().at(record)->info.res;
  const uint32_t width = res[index % 2].width, height = res[index % 2].height;
  camsim::FrameStream::Settings settings;
  settings.frame = *profile.frame;
  settings.frame.geometry.width = width;
  settings.frame.geometry.height = height;
  settings.frame.rows_after = (width == 1280 || !profile.usb3) ? rows_after_usb2 : 0;
  camsim::FrameStream stream(cam, settings);
  stream.SetFaults(
      fuzz_models::StreamFaultsOf(data[11], data[12], data[1], patch, fuzz_models::kOpenTrailer));
  stream.Start();
  std::vector<uint8_t> buffer(size_t(width) * (height + rows_after_usb2) +
                              fuzz_models::kOpenTrailer);
  for (int i = 0; i < 2; ++i) {
    ostrel::PlbFrame frame;
    frame.data = buffer.data();
    frame.still = uint8_t(i);
    (void)d.ReadFrame(frame, width, height, nullptr);
  }
  stream.Stop();
  (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
  (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
  for (uint16_t level = 0; level < 4; ++level) (void)d.SetSpeed(level, true);
  return true;
}

void Run3312B310(const uint8_t* data, size_t size) {
  const auto none = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  if (data[0] % 3 == 2) {
    fuzz_models::OnOpenedCamera(
        kRecordB310, kName3312B310, data, none,
        [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
          if (!StartAndRead3312B310(d, kRecordB310.index, cam, profile, data, size, 0)) return;
          (void)d.SetBlackLevel(int32_t(data[6]));
          (void)d.StopCamera();
        });
    return;
  }
  const auto& r = kRecords3312[data[0] % 3];
  fuzz_models::OnOpenedCamera(
      r, kName3312B310, data, none,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        if (!StartAndRead3312B310(d, r.index, cam, profile, data, size, kRowsMore3312)) return;
        (void)d.SwitchStill(0, 1, 0);
        (void)d.SwitchStill(uint8_t(data[5] % 3), 0, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run3312B310(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_3312_b310
