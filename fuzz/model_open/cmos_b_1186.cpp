// The 8-bit-address sensor's cameras (1186, A310, F310, A312, F200): open, start, frame
// reads and settings against simulated cameras whose answers come from the input
// (model_open_fuzz.h gives the header's layout; [0] picks one of the records below).
// These cameras check no identity, so there is nothing to flip; every read answers at
// random when [1] bit 1 is set. A start at index [5]; two frames of a region of [13] x
// [14] (F200: the whole frame) read while the camera runs free (the stream's faults from
// [11], [12] and the bytes after the header: short, long and garbled frames), so no read
// waits without a time limit; exposure [7-10], gain, the speed levels and one past them,
// the still switch and its end, A312's trigger with the count [12] (after the reads), stop.
// Nothing may crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1186 {

constexpr fuzz_models::CameraRecord kRecords1186[] = {
    {1051, "SIM-M1186"}, {1093, "SIM-MA310"}, {1115, "SIM-MF310"}, {1094, "SIM-MA312"}};
constexpr fuzz_models::CameraRecord kRecordF200{1114, "SIM-MF200"};
constexpr const char* kName1186 = "cmos_b_1186_open_fuzz";

const auto kKeepAnswers1186 = [](camsim::Profile&, std::vector<camsim::Responder>&) {};

template <class D>
void Frames1186(D& d, camsim::SimCamera& cam, const camsim::Profile& profile, size_t record,
                const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
  const std::span<const uint8_t> patch(
      data + fuzz_models::kOpenHeader,
      std::min(fuzz_models::kOpenTrailer, size - fuzz_models::kOpenHeader));
  camsim::FrameStream::Settings settings;
  settings.frame = *profile.frame;
  settings.frame.geometry.width = width;
  settings.frame.geometry.height = height;
  camsim::FrameStream stream(cam, settings);
  stream.SetFaults(
      fuzz_models::StreamFaultsOf(data[11], data[12], data[1], patch, fuzz_models::kOpenTrailer));
  stream.Start();
  const std::span<uint8_t> buffer = fuzz_models::FrameBuffer(
      std::max<size_t>(size_t(width) * height * 3 + fuzz_models::kOpenTrailer,
                       size_t(ostrel::Models().at(record)->framesize)));
  for (int i = 0; i < 2; ++i) {
    ostrel::PlbFrame frame;
    frame.data = buffer.data();
    frame.pixel_format = d.m_pixel_format;
    (void)d.ReadFrame(frame, width, height, nullptr);
  }
}

void Run1186(const uint8_t* data, size_t size) {
  const auto& r = kRecords1186[data[0] % std::size(kRecords1186)];
  fuzz_models::OnOpenedCamera(
      r, kName1186, data, kKeepAnswers1186,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        if (FAILED(d.StartCamera(uint8_t(data[5] % 4)))) return;
        const uint32_t width = 8 * (1 + data[13] % 32), height = 8 * (1 + data[14] % 32);
        const ostrel::RoiRect region = d.AlignRoi({0, 0, int32_t(width), int32_t(height)});
        d.SetRoi(region);
        d.WriteRoiRegisters(region);
        Frames1186(d, cam, profile, r.index, data, size, uint32_t(region.right - region.left),
                   uint32_t(region.bottom - region.top));
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        for (uint16_t level = 0; level < 7; ++level) {
          (void)d.SetSpeed(level, true);
          d.WriteRoiRegisters(region);
        }
        (void)d.SwitchStill(uint8_t(data[5] % 4), 1, 0);
        (void)d.SwitchStill(uint8_t(data[5] % 4), 0, 0);
        d.m_trigger_mode.store(uint8_t(data[6] % 3));
        (void)d.SoftwareTrigger(uint16_t(data[12]));
        (void)d.StopCamera();
      });
}

void RunF200(const uint8_t* data, size_t size) {
  fuzz_models::OnOpenedCamera(
      kRecordF200, kName1186, data, kKeepAnswers1186,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        const uint8_t index = uint8_t(data[5] % 3);
        if (FAILED(d.StartCamera(index))) return;
        Frames1186(d, cam, profile, kRecordF200.index, data, size, index == 1 ? 800 : 1600,
                   index == 1 ? 600 : 1200);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        for (uint16_t level = 0; level < 7; ++level) (void)d.SetSpeedInternal(level, true);
        (void)d.SwitchStill(index, 1, 0);
        (void)d.SwitchStill(index, 0, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  if (data[0] % 5 == 4) {
    RunF200(data, size);
  } else {
    Run1186(data, size);
  }
  return 0;
}

}  // namespace open_fuzz_cmos_b_1186
