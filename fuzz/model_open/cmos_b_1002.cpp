// The 0x2402 cameras' start, frame reads and settings against simulated cameras whose
// answers come from the input (model_open_fuzz.h gives the header's layout; [0] picks one
// of the records below): the chip id at sensor register 0x3000 flipped by [2-3] (kept when
// [1] bit 0 is set), every read at random when [1] bit 1 is set; a start at index [5],
// deep samples when [6] is odd; two frames of a region of [13] x [14] read while the camera
// runs free (the stream's faults from [11], [12] and the bytes after the header: short,
// long and garbled frames), so no read waits without a time limit; exposure [7-10], gain,
// black level, the speed levels and one past them, the trigger with the count [12] (after
// the reads), stop. Nothing may crash, hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_1002 {

constexpr fuzz_models::CameraRecord kRecords1002[] = {
    {770, "SIM-M1002"},  {1089, "SIM-M1004"}, {1090, "SIM-M1003"}, {1087, "SIM-MB133"},
    {1084, "SIM-MB134"}, {1082, "SIM-MB135"}, {1081, "SIM-MB121"}, {1083, "SIM-MB124"},
    {1086, "SIM-MB123"}, {1085, "SIM-MB122"}};
constexpr const char* kName1002 = "cmos_b_1002_open_fuzz";

void Run1002(const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto hostile = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) r.value ^= flip;
  };
  const auto& r = kRecords1002[data[0] % std::size(kRecords1002)];
  fuzz_models::OnOpenedCamera(
      r, kName1002, data, hostile,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;  // RAW12 or RAW8
        if (FAILED(d.StartCamera(uint8_t(data[5] % 2)))) return;
        const uint32_t width = 8 * (1 + data[13] % 32), height = 8 * (1 + data[14] % 32);
        const ostrel::RoiRect region{0, 0, int32_t(width), int32_t(height)};
        d.SetRoi(region);
        d.WriteRoiRegisters(region);
        (void)d.StartSensor();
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
          frame.pixel_format = d.m_pixel_format;
          (void)d.ReadFrame(frame, width, height, nullptr);
        }
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        (void)d.SetBlackLevel(data[4]);
        for (uint16_t level = 0; level < 6; ++level) {
          (void)d.SetSpeed(level, true);
          d.WriteRoiRegisters(region);
        }
        (void)d.SoftwareTrigger(uint16_t(data[12]));
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run1002(data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_1002
