// The 1280 x 960 cameras 11FC, 1207, 1238 (line-count exposure sensor, 1238 behind the
// C2630 chip's packets) and F132, 6122, 6121 (the 0x2402 sensor, table-driven start)
// against simulated cameras whose answers come from the input (model_open_fuzz.h gives
// the header's layout; [0] picks one of the records below): every answer flipped by
// [2-3] (kept when [1] bit 0 is set: F132 and 6122 check the chip id at 0x3000), a start
// at index [5] of the record's resolutions, two frames read while the camera runs free (the
// stream's faults from [11], [12] and the bytes after the header: short, long and garbled
// frames), so no read waits without a time limit; exposure [7-10], gain, the speed levels
// and one past them, the still switch and back (F132, 6122), stop. Nothing may crash,
// hang or write past a buffer.
#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_b_11fc {

constexpr fuzz_models::CameraRecord kRecords11FC[] = {{1058, "SIM-M11FC"}, {954, "SIM-M1207"}};
constexpr fuzz_models::CameraRecord kRecordsF132[] = {{1112, "SIM-MF132"}, {1179, "SIM-M6122"}};
constexpr fuzz_models::CameraRecord kRecords1238[] = {{1049, "SIM-M1238"}};
constexpr fuzz_models::CameraRecord kRecords6121[] = {{1178, "SIM-M6121"}};
constexpr const char* kName11FC = "cmos_b_11fc_open_fuzz";

// `still_switch`: F132's boards switch to a still and back at the end.
void Run11FC(const fuzz_models::CameraRecord& r, bool still_switch, const uint8_t* data,
             size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto hostile = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) a.value ^= flip;
  };
  fuzz_models::OnOpenedCamera(
      r, kName11FC, data, hostile,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        const ostrel::ModelRecord* m = ostrel::Models().at(r.index);
        const uint8_t index = uint8_t(data[5] % std::max<uint32_t>(m->info.preview, 1));
        if (FAILED(d.StartCamera(index))) return;
        const uint32_t width = m->restab[index].width, height = m->restab[index].height;
        fuzz_models::ReadTwoStreamedFrames(d, cam, profile, data, size, width, height,
                                           fuzz_models::RecordFrameBytes(r.index, width, height, 1),
                                           ostrel::PlbFrame{}.pixel_format);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        for (uint16_t level = 0; level < 7; ++level) (void)d.SetSpeedInternal(level, true);
        if (still_switch) {
          (void)d.SwitchStill(index, 1, 0);
          (void)d.SwitchStill(index, 0, 0);
        }
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  // The first four keep their picks of the seeds made before 1238 and 6121 joined.
  size_t pick = data[0] % (std::size(kRecords11FC) + std::size(kRecordsF132) +
                           std::size(kRecords1238) + std::size(kRecords6121));
  if (pick < std::size(kRecords11FC)) return Run11FC(kRecords11FC[pick], false, data, size), 0;
  pick -= std::size(kRecords11FC);
  if (pick < std::size(kRecordsF132)) return Run11FC(kRecordsF132[pick], true, data, size), 0;
  pick -= std::size(kRecordsF132);
  if (pick < std::size(kRecords1238)) return Run11FC(kRecords1238[pick], false, data, size), 0;
  Run11FC(kRecords6121[pick - std::size(kRecords1238)], false, data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_11fc
