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
#include <vector>

#include "camsim/frame_stream.h"
#include "catalogue/family_drivers.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "record_frame_reads.h"

namespace open_fuzz_ccd_b {

using ostrel::IoMixin;

constexpr const char* kNameCcdB = "ccd_b_open_fuzz";
constexpr uint16_t kCcdBLevelsTried = 5;

// A record of a CcdB family on the simulated camera of its product id, with the I/O part
// its family's camera has.
struct CcdBRecord {
  fuzz_models::CameraRecord record;
  IoMixin io;
};
// Every record of the CcdB families, in the order the family table gives them.
constexpr CcdBRecord kCcdBRecords[] = {
    {{147, "SIM-M103A"}, IoMixin::kNone}, {{148, "SIM-M103A-USB2"}, IoMixin::kNone},
    {{149, "SIM-M1039"}, IoMixin::kNone}, {{150, "SIM-M1039-USB2"}, IoMixin::kNone},
    {{666, "SIM-M13B7"}, IoMixin::kIoUsb}, {{667, "SIM-M13B7-USB2"}, IoMixin::kIoUsb},
    {{959, "SIM-M11D4"}, IoMixin::kNone}, {{960, "SIM-M11D4-USB2"}, IoMixin::kNone},
    {{961, "SIM-M101D"}, IoMixin::kNone}, {{962, "SIM-M101D-USB2"}, IoMixin::kNone},
    {{963, "SIM-M1022"}, IoMixin::kNone}, {{964, "SIM-M1022-USB2"}, IoMixin::kNone},
    {{965, "SIM-M1021"}, IoMixin::kNone}, {{966, "SIM-M1021-USB2"}, IoMixin::kNone},
    {{1025, "SIM-M1083"}, IoMixin::kNone}, {{1026, "SIM-M1083-USB2"}, IoMixin::kNone},
    {{1027, "SIM-M1082"}, IoMixin::kNone}, {{1028, "SIM-M1082-USB2"}, IoMixin::kNone},
    {{1029, "SIM-M108C"}, IoMixin::kNone}, {{1030, "SIM-M108C-USB2"}, IoMixin::kNone},
    {{1031, "SIM-M1090"}, IoMixin::kNone}, {{1032, "SIM-M1090-USB2"}, IoMixin::kNone},
    {{1122, "SIM-M101A"}, IoMixin::kNone}, {{1123, "SIM-M101A-USB2"}, IoMixin::kNone},
    {{1124, "SIM-M101C"}, IoMixin::kIo}, {{1125, "SIM-M101C-USB2"}, IoMixin::kIo},
    {{1126, "SIM-M101B"}, IoMixin::kNone}, {{1127, "SIM-M101B-USB2"}, IoMixin::kNone},
    {{1128, "SIM-M1016"}, IoMixin::kNone}, {{1129, "SIM-M1016-USB2"}, IoMixin::kNone},
    {{1130, "SIM-M1015"}, IoMixin::kNone}, {{1131, "SIM-M1015-USB2"}, IoMixin::kNone},
    {{1132, "SIM-M1012"}, IoMixin::kNone}, {{1133, "SIM-M1012-USB2"}, IoMixin::kNone},
    {{1139, "SIM-M4020"}, IoMixin::kNone}, {{1140, "SIM-M4020-USB2"}, IoMixin::kNone},
    {{1141, "SIM-M400A"}, IoMixin::kNone}, {{1142, "SIM-M400A-USB2"}, IoMixin::kNone},
    {{1143, "SIM-M1085"}, IoMixin::kNone}, {{1144, "SIM-M1085-USB2"}, IoMixin::kNone},
    {{1145, "SIM-M4004"}, IoMixin::kNone}, {{1146, "SIM-M4004-USB2"}, IoMixin::kNone},
    {{1147, "SIM-M1089"}, IoMixin::kNone}, {{1148, "SIM-M1089-USB2"}, IoMixin::kNone},
    {{1149, "SIM-M2106"}, IoMixin::kNone}, {{1150, "SIM-M2106-USB2"}, IoMixin::kNone}};

// CcdB03, on the board of its own protocol: the FPGA's registers and the I/O part over USB.
bool OwnProtocol(const CcdBRecord& r) { return r.io == IoMixin::kIoUsb; }

// A constant answer of (space, address) ahead of the profile's own.
void AnswerFirst(std::vector<camsim::Responder>& answers, camsim::Space space, uint32_t address,
                 uint32_t value) {
  answers.insert(answers.begin(), {space, address, camsim::ResponderKind::kConstant, value});
}

// The identities, version, temperature, status byte and EEPROM of the input.
struct CcdBCameraEdit {
  const uint8_t* data;
  size_t size;
  const CcdBRecord& record;
  std::vector<uint8_t>& eeprom;
  std::vector<camsim::WriteRule>& rules;

  void operator()(camsim::Profile& p, std::vector<camsim::Responder>& answers) const {
    const uint8_t flags = data[1];
    const uint16_t word = fuzz_models::Word(data + 13);
    const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
    const bool own = OwnProtocol(record);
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

void CcdBSettingsRound(fuzz_models::OpenedCamera& d, const uint8_t* data) {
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

// The I/O part of the record's camera: CcdB03's cooler and fan, CcdB13's PWM lines.
void CcdBOwnParts(fuzz_models::OpenedCamera& d, IoMixin io, const uint8_t* data) {
  const int32_t value = int16_t(fuzz_models::Word(data + 13));
  if (io == IoMixin::kIoUsb) {
    (void)d.SetTecEnable(1);
    (void)d.SetTECTarget(int16_t(value));
    (void)d.SetFanSpeed(value);
    (void)d.GetTecVoltage();
    (void)d.SetTecEnable(0);
  } else if (io == IoMixin::kIo) {
    int32_t out = 0;
    for (uint32_t type = 25; type <= 28; ++type) (void)d.IoControl(data[12] % 3, type, value, &out);
  }
}

void RunCcdB(const uint8_t* data, size_t size) {
  const CcdBRecord& r = kCcdBRecords[data[0] % std::size(kCcdBRecords)];
  std::vector<uint8_t> eeprom;
  std::vector<camsim::WriteRule> rules;
  const CcdBCameraEdit edit{data, size, r, eeprom, rules};
  fuzz_models::OnOpenedCamera(
      r.record, kNameCcdB, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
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
        CcdBOwnParts(d, r.io, data);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunCcdB(data, size);
  return 0;
}

}  // namespace open_fuzz_ccd_b
