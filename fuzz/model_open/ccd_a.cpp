// The CcdA cameras' open, start, frame reads and settings against simulated cameras whose
// answers come from the input (model_open_fuzz.h gives the header's layout): [0] picks
// the row (its first record), [4] is the camera's answer to the front-end form request
// (1 packed, anything else the legacy form), every read at random when [1] bit 1 is set;
// the speed level [6] % 5 and a start at index [5] (one past those offered); two whole
// frames read while the camera runs free (the stream's faults from [11], [12] and the
// bytes after the header: short, long and garbled frames and blocks of the interlaced
// cameras' fields), so no read waits without a time limit; exposure [7-10], gain [4] x 8,
// the speed levels and one past them, the depth change, software trigger mode with [12]
// frames and back, the still switch to the last index and back, stop. Nothing may crash,
// hang or write past a buffer.
#include <string>
#include <vector>

#include "catalogue/family_drivers.h"
#include "camsim/frame_stream.h"
#include "model_open_fuzz.h"
#include "models/ccd/ccd_a_driver.h"

namespace open_fuzz_ccd_a {

namespace ccd = ostrel::models::ccd;

struct CcdFuzzRecord {
  std::string profile;
  fuzz_models::FuzzRecord<ccd::CcdARow> record;
};

// The first record of every CcdA family key, with its simulated camera.
const std::vector<CcdFuzzRecord>& CcdRecords() {
  static const std::vector<CcdFuzzRecord> records = [] {
    std::vector<CcdFuzzRecord> out;
    for (const ostrel::FamilyDriver& f : ostrel::FamilyDrivers()) {
      const ccd::CcdARow* row = ccd::CcdARowByLabel(f.label);
      if (f.base != ostrel::SensorBase::kCcd || row == nullptr) continue;
      for (size_t i = 0; i < ostrel::Models().size(); ++i) {
        const ostrel::ModelRecord& m = *ostrel::Models().at(i);
        if (m.family == nullptr || f.key != m.family) continue;
        out.push_back({"SIM-" + std::string(f.key), {i, nullptr, row}});
        break;
      }
    }
    for (CcdFuzzRecord& r : out) r.record.profile = r.profile.c_str();
    return out;
  }();
  return records;
}

constexpr const char* kNameCcdA = "ccd_a_open_fuzz";

void RunCcdA(const uint8_t* data, size_t size) {
  const auto& records = CcdRecords();
  if (records.empty()) return;
  const auto& r = records[data[0] % records.size()].record;
  const auto form = [data](camsim::Profile& p, std::vector<camsim::Responder>&) { p.feature_level = data[4]; };
  fuzz_models::OnOpenedDriver<ccd::CcdADriver>(
      r, kNameCcdA, data, form, [&](ccd::CcdADriver& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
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
