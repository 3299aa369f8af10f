// The CcdB cameras' open, start, frame reads and settings against simulated cameras whose
// answers come from the input (model_open_fuzz.h gives the header's layout): [0] picks a
// record of any CcdB row (on the simulated camera of its product id); the chip identity
// (0xFFFF, CcdB03 0xFF00) flipped by [2-3] unless [1] bit 0 keeps it, every read at
// random after the open when [1] bit 1 is set, a garbled trailer on [1] bit 2; CcdB03's
// status byte [4]; on [1] bit 3 the FPGA version word [13-14], on bit 4 the
// identification answer's low word flipped by [13-14], on bit 5 the temperature of the
// signed word [13-14] (tenths; CcdB03's cooler register as well), on bit 6 CcdB03's EEPROM
// from 64 on the bytes after the header (its AD offset record at 72); a start at index
// [5] (one past those offered) with the speed [6] % 5 and the depth [6] bit 3; two frames
// (at the full resolution only on [6] bit 4) read while the camera runs free into a buffer of
// exactly the record's frame size, the stream's faults from [11], [12] and the bytes after the
// header (trailer patch: CcdB03's 68 bytes), the frames [1] bit 7 long by [14] % 16 + 1 rows; then
// exposure [7-10], gain [4] x 8, every speed and one past, the depth change, black level [13],
// temperature and version reads, software trigger mode with [12] frames and back, CcdB03's cooler,
// CcdB13's PWM lines by [13-14], stop. Nothing may crash, hang or write past a buffer.
#include <algorithm>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "family_fuzz_records.h"
#include "model_open_fuzz.h"
#include "models/ccd/ccd_b_driver.h"
#include "record_frame_reads.h"

namespace open_fuzz_ccd_b {

namespace ccd = ostrel::models::ccd;

constexpr const char* kNameCcdB = "ccd_b_open_fuzz";
constexpr uint16_t kCcdBLevelsTried = 5;

using CcdBFuzzRecord = fuzz_models::FamilyFuzzRecord<ccd::CcdBRow>;

// The simulated camera of a record: "SIM-<key>" or its twin, by the record's product id.
std::string CcdBProfileOf(std::string_view key, const ostrel::ModelRecord& m) {
  const std::string first = "SIM-" + std::string(key);
  for (const std::string& name : {first, first + "-USB2"}) {
    const camsim::Profile* p = camsim::FindProfile(name);
    if (p != nullptr && p->product_id == m.pid0) return name;
  }
  return first;
}

// Every catalogue record of a CcdB family key, with its simulated camera.
const std::vector<CcdBFuzzRecord>& CcdBRecords() {
  static const std::vector<CcdBFuzzRecord> records =
      fuzz_models::FamilyRecords<ccd::CcdBRow>(ccd::CcdBRowByLabel, false, CcdBProfileOf);
  return records;
}

bool OwnProtocolRow(const ccd::CcdBRow& row) {
  return row.io == ostrel::IoMixin::kIoUsb;
}

// A constant answer of (space, address) ahead of the profile's own.
void AnswerFirst(std::vector<camsim::Responder>& answers, camsim::Space space, uint32_t address,
                 uint32_t value) {
  answers.insert(answers.begin(), {space, address, camsim::ResponderKind::kConstant, value});
}

// The identities, version, temperature, status byte and EEPROM of the input.
struct CcdBCameraEdit {
  const uint8_t* data;
  size_t size;
  const ccd::CcdBRow& row;
  std::vector<uint8_t>& eeprom;
  std::vector<camsim::WriteRule>& rules;

  void operator()(camsim::Profile& p, std::vector<camsim::Responder>& answers) const {
    const uint8_t flags = data[1];
    const uint16_t word = fuzz_models::Word(data + 13);
    const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
    const bool own = OwnProtocolRow(row);
    const camsim::Space chip_space = own ? camsim::Space::kRegister : camsim::Space::kCcd32;
    const uint32_t chip_reg = own ? 0xFF00 : 0xFFFF;
    const uint32_t version_reg = own ? 0xFE00 : 0xFFF0;
    for (camsim::Responder& r : answers) {
      if (r.space == chip_space && r.address == chip_reg) r.value ^= flip;
      if ((flags & 8) != 0 && r.address == version_reg) r.value = word;
      if ((flags & 8) != 0 && r.space == camsim::Space::kRegister && r.address == 0xFEFF)
        r.value = word;
    }
    if ((flags & 0x20) != 0) {
      p.temperature_eighths = int32_t(int16_t(word)) * 8 / 10;
      if (own) AnswerFirst(answers, camsim::Space::kRegister, 0x4000, word);
    }
    rules.assign(p.rules.begin(), p.rules.end());
    if ((flags & 0x10) != 0) {
      for (camsim::WriteRule& rule : rules) rule.target_value ^= word;
    }
    p.rules = rules;
    if (own) {
      p.feature_level = data[4];
      if ((flags & 0x40) != 0) fuzz_models::EepromFromInput(p, eeprom, data, size, 64, 92);
    }
  }
};

template <class Driver>
void CcdBSettingsRound(Driver& d, const uint8_t* data) {
  (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
  (void)d.SetExpoGainInternal(uint16_t(data[4] * 8));
  for (uint16_t level = 0; level <= kCcdBLevelsTried; ++level) (void)d.SetSpeed(level, true);
  d.SetHighBitDepth((data[6] & 8) == 0);
  (void)d.SetBlackLevel(data[13]);
  int16_t temperature = 0;
  (void)d.GetTemperature(&temperature);
  uint16_t version = 0;
  (void)d.ReadFpgaVersion(&version);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  (void)d.SoftwareTrigger(data[12]);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
}

template <ostrel::IoMixin kIo>
void CcdBOwnParts(ccd::CcdBDriver<kIo>& d, const uint8_t* data) {
  const int32_t value = int16_t(fuzz_models::Word(data + 13));
  if constexpr (kIo == ostrel::IoMixin::kIoUsb) {
    (void)d.SetTecEnable(1);
    (void)d.SetTECTarget(int16_t(value));
    (void)d.SetFanSpeed(value);
    (void)d.GetTecVoltage();
    (void)d.SetTecEnable(0);
  } else if constexpr (kIo == ostrel::IoMixin::kIo) {
    int32_t out = 0;
    for (uint32_t type = 25; type <= 28; ++type) (void)d.IoControl(data[12] % 3, type, value, &out);
  }
}

template <ostrel::IoMixin kIo>
void RunCcdBRecord(const CcdBFuzzRecord& r, const uint8_t* data, size_t size) {
  using Driver = ccd::CcdBDriver<kIo>;
  std::vector<uint8_t> eeprom;
  std::vector<camsim::WriteRule> rules;
  const CcdBCameraEdit edit{data, size, *r.record.row, eeprom, rules};
  fuzz_models::OnOpenedDriver<Driver>(
      r.record, kNameCcdB, data, edit,
      [&](Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_speed = uint16_t(data[6] % kCcdBLevelsTried);
        d.SetHighBitDepth((data[6] & 8) != 0);
        const ::ModelInfo& info = ostrel::Models().at(r.record.index)->info;
        const uint32_t resolutions = std::max<uint32_t>(1, info.preview);
        const uint8_t index = uint8_t(data[5] % (resolutions + 1));
        // The full resolution's frames (millions of pixels to build) only on [6] bit 4: the
        // other inputs stay quick and the binned resolutions read theirs always.
        const bool frames = index % resolutions != 0 || (data[6] & 0x10) != 0;
        if (SUCCEEDED(d.StartCamera(index)) && frames) {
          // The record's resolution, long by the input's rows on [1] bit 7.
          const auto& res = info.res[index % resolutions];
          camsim::FrameStream::Settings settings;
          settings.frame = *profile.frame;
          settings.frame.geometry.width = res.width;
          settings.frame.geometry.height =
              res.height + ((data[1] & 0x80) != 0 ? 1u + data[14] % 16 : 0u);
          if (d.PlbIsHighDepth()) settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
          fuzz_models::ReadFramesIntoRecordBuffer(d, cam, settings, data, size, r.record.index,
                                                  res.width, res.height);
        }
        CcdBSettingsRound(d, data);
        CcdBOwnParts(d, data);
        (void)d.StopCamera();
      });
}

void RunCcdB(const uint8_t* data, size_t size) {
  const auto& records = CcdBRecords();
  if (records.empty()) return;
  const CcdBFuzzRecord& r = records[data[0] % records.size()];
  switch (r.record.row->io) {
    case ostrel::IoMixin::kIoUsb:
      RunCcdBRecord<ostrel::IoMixin::kIoUsb>(r, data, size);
      break;
    case ostrel::IoMixin::kIo:
      RunCcdBRecord<ostrel::IoMixin::kIo>(r, data, size);
      break;
    default:
      RunCcdBRecord<ostrel::IoMixin::kNone>(r, data, size);
      break;
  }
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunCcdB(data, size);
  return 0;
}

}  // namespace open_fuzz_ccd_b
