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
#include "model_open_fuzz.h"
#include "models/cmos_b/model_11fc.h"
#include "models/cmos_b/model_1238.h"
#include "models/cmos_b/model_6121.h"
#include "models/cmos_b/model_f132.h"

namespace open_fuzz_cmos_b_11fc {

namespace cb = ostrel::models::cmos_b;

const fuzz_models::FuzzRecord<cb::Row11FC> kRecords11FC[] = {{1058, "SIM-M11FC", &cb::RowCModel11FC()},
                                                             {954, "SIM-M1207", &cb::RowCModel1207()}};
const fuzz_models::FuzzRecord<cb::RowF132> kRecordsF132[] = {{1112, "SIM-MF132", &cb::RowCModelF132()},
                                                             {1179, "SIM-M6122", &cb::RowCModel6122()}};
const fuzz_models::FuzzRecord<cb::Row11FC> kRecords1238[] = {{1049, "SIM-M1238", &cb::RowCModel1238()}};
const fuzz_models::FuzzRecord<cb::Row6121> kRecords6121[] = {{1178, "SIM-M6121", &cb::RowCModel6121()}};
constexpr const char* kName11FC = "cmos_b_11fc_open_fuzz";

template <class Driver, class Row>
void Run11FC(const fuzz_models::FuzzRecord<Row>& r, const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto hostile = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) a.value ^= flip;
  };
  const std::span<const uint8_t> patch(data + fuzz_models::kOpenHeader,
                                       std::min(fuzz_models::kOpenTrailer, size - fuzz_models::kOpenHeader));
  fuzz_models::OnOpenedDriver<Driver>(r, kName11FC, data, hostile,
                                      [&](Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    const ostrel::ModelRecord* m = ostrel::Models().at(r.index);
    const uint8_t index = uint8_t(data[5] % std::max<uint32_t>(m->info.preview, 1));
    if (FAILED(d.StartCamera(index))) return;
    const uint32_t width = m->restab[index].width, height = m->restab[index].height;
    camsim::FrameStream::Settings settings;
    settings.frame = *profile.frame;
    settings.frame.geometry.width = width;
    settings.frame.geometry.height = height;
    camsim::FrameStream stream(cam, settings);
    stream.SetFaults(fuzz_models::StreamFaultsOf(data[11], data[12], data[1], patch, fuzz_models::kOpenTrailer));
    stream.Start();
    const std::span<uint8_t> buffer = fuzz_models::FrameBuffer(std::max<size_t>(size_t(width) * height + fuzz_models::kOpenTrailer,
                                                 size_t(m->framesize)));
    for (int i = 0; i < 2; ++i) {
      ostrel::PlbFrame frame;
      frame.data = buffer.data();
      (void)d.ReadFrame(frame, width, height, nullptr);
    }
    stream.Stop();
    (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
    (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
    for (uint16_t level = 0; level < 7; ++level) (void)d.SetSpeedInternal(level, true);
    if constexpr (std::is_same_v<Driver, cb::CModelF132>) {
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
  size_t pick = data[0] % (std::size(kRecords11FC) + std::size(kRecordsF132) + std::size(kRecords1238) +
                           std::size(kRecords6121));
  if (pick < std::size(kRecords11FC)) return Run11FC<cb::CModel11FC>(kRecords11FC[pick], data, size), 0;
  pick -= std::size(kRecords11FC);
  if (pick < std::size(kRecordsF132)) return Run11FC<cb::CModelF132>(kRecordsF132[pick], data, size), 0;
  pick -= std::size(kRecordsF132);
  if (pick < std::size(kRecords1238)) return Run11FC<cb::CModel1238>(kRecords1238[pick], data, size), 0;
  Run11FC<cb::CModel6121>(kRecords6121[pick - std::size(kRecords1238)], data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_b_11fc
