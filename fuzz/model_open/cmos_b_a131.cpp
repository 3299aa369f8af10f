// The 8-bit-address 1.3 MP and VGA cameras' start, frame reads and settings against
// simulated cameras whose answers come from the input (model_open_fuzz.h gives the
// header's layout; [0] picks one of the records below): 6035's chip id at sensor register
// 0x00 flipped by [2-3] (kept when [1] bit 0 is set), every read at random when [1] bit 1
// is set; a start at index [5]; two frames of [13] x [14] read (the stream's faults from
// [11], [12] and the bytes after the header: short, long and garbled frames); exposure
// [7-10], gain, the speed levels and one past them, stop. The cameras have no trigger, so
// every read has its time limit. Nothing may crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_a131 {

constexpr fuzz_models::CameraRecord kRecordsA131[] = {
    {1092, "SIM-MA131"}, {1180, "SIM-M6131"}, {1113, "SIM-MF130"}, {1177, "SIM-M6035"}};
constexpr const char* kNameA131 = "cmos_b_a131_open_fuzz";

void RunA131(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto hostile = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) r.value ^= flip;
  };
  const auto& r = kRecordsA131[data[0] % std::size(kRecordsA131)];
  fuzz_models::OnOpenedCamera(
      r, kNameA131, data, hostile,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        if (FAILED(d.StartCamera(uint8_t(data[5] % 3)))) return;
        const uint32_t width = 8 * (1 + data[13] % 32), height = 8 * (1 + data[14] % 32);
        // The stream runs on through the settings below.
        const std::span<const uint8_t> patch(
            data + fuzz_models::kOpenHeader,
            std::min(fuzz_models::kOpenTrailer, size - fuzz_models::kOpenHeader));
        camsim::FrameStream::Settings settings;
        settings.frame = *profile.frame;
        settings.frame.geometry.width = width;
        settings.frame.geometry.height = height;
        camsim::FrameStream stream(cam, settings);
        stream.SetFaults(fuzz_models::StreamFaultsOf(data[11], data[12], data[1], patch,
                                                     fuzz_models::kOpenTrailer));
        stream.Start();
        const std::span<uint8_t> buffer =
            fuzz_models::FrameBuffer(fuzz_models::RecordFrameBytes(r.index, width, height));
        for (int i = 0; i < 2; ++i) {
          ostrel::PlbFrame frame;
          frame.data = buffer.data();
          (void)d.ReadFrame(frame, width, height, nullptr);
        }
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        for (uint16_t level = 0; level < 4; ++level) (void)d.SetSpeed(level, true);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunA131(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_a131
