// Simulated CCD cameras on the CSonyCcd base (family labels CcdB01-CcdB23; "SIM-<key>" on
// USB 3 and its twin "SIM-<key>-USB2"), as they show on the wire. Frames leave on bulk
// endpoint 0x81.
//
// Every camera but 13B7 (CcdB03) talks through 32-bit registers (requests 0x0D high half
// and 0x0E low half, read by request 0x0C, most significant byte first):
//   - the chip identity 0x00009928 at 0xFFFF;
//   - an identification register that answers 0x9928xxxx once the host has written the
//     chip's identification value to it (table below), else holds what was written;
//     101A and 4020 answer their chip variant 0x99281285, 1089 and 2106 0x99280694, 1083
//     and 1082 0x99280825; their "-ID<low word>" variants answer the other accepted word;
//   - the FPGA version word: 103A and 1039 by the 16-bit register 0xFEFF, the others at
//     0xFFF0 (1012 answers 0x0500);
//   - the sensor temperature in signed tenths at 0x6000 on the boards that have one;
//   - the frame register 0x1500: 0 holds the frames, 0xFFFF runs them, n lets n go; a
//     non-zero write starts a stopped stream;
//   - the window table's width 0x1300 and height 0x1400 in pixels; 0x5000 = 1 sends two
//     bytes a sample, of 14 significant bits (the depth the library scales them by);
//   - PWM registers (101C's 0x2A01-0x2B02) and every other register: plain registers;
//   - frames of the pixel bytes and 4 bytes after them.
// 13B7 talks through 16-bit registers (requests 0x0A/0x0B, pairs by 0xDA): the chip
// identity 0x695A at 0xFF00, the status byte by request 0x10, the FPGA version word at
// 0xFE00; the stream enable 0xEE00 and the run register 0x0100 (0 holds outside trigger
// mode); window 0x0800 / 0x0900 in pixels, 0x0200 = 1 two bytes a sample; the I/O block's
// trigger registers (0xEC00 trigger mode, 0xEC01 source, 0xEC03 burst, 0xEC0A pulse,
// 0xEC29 combined, 0xB200 flush); its cooler on the thermal model (temperature in signed
// tenths at 0x4000, drive at 0x4600, cooler 0x4200, target 0x4300, fan 0x4900 on and
// 0x4A00 off; 0x4400, 0x4500 and 0x4800 plain); the AD offset -5 in its EEPROM's record at
// 72; frames of the pixel bytes and a 68-byte trailer, the frame counter at 48 and the
// time stamp in ticks of 10 ns at 56.
#include <array>
#include <iterator>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr uint32_t kCcdBIdentity = 0x9928;  // the chip identity's low half; the high half is 0
constexpr uint32_t kCcdBFrameRegister = 0x1500;
constexpr uint32_t kCcdBDepthRegister = 0x5000;

// A chip's identification register, the value the host writes and the low word of the
// answer (the high word is the identity).
struct CcdBChip {
  uint32_t reg;
  uint32_t written;
  uint32_t answer_low;
};
constexpr CcdBChip kChip694{0xFFFB, 0x694, 0x0694};
constexpr CcdBChip kChip674{0xFFFE, 0x674, 0x0674};
constexpr CcdBChip kChip285{0xFFFA, 0x285, 0x1285};
constexpr CcdBChip kChip825{0xFFF9, 0x825, 0x0825};
constexpr CcdBChip kChip814{0xFFFD, 0x814, 0x0814};
constexpr CcdBChip kChip834{0xFFFC, 0x834, 0x0834};

constexpr CcdIdentification IdentificationOf(const CcdBChip& chip) {
  return {chip.reg, chip.written, kCcdBIdentity << 16 | chip.answer_low};
}

// The sensor's full frame and frame rate.
struct CcdBSensor {
  uint32_t width;
  uint32_t height;
  uint32_t fps;
};
constexpr CcdBSensor kSensor2748{2748, 2200, 7};
constexpr CcdBSensor kSensor1938{1938, 1460, 15};
constexpr CcdBSensor kSensor1376{1376, 1040, 15};
constexpr CcdBSensor kSensor1376At25{1376, 1040, 25};
constexpr CcdBSensor kSensor1360{1360, 1024, 15};
constexpr CcdBSensor kSensor3388{3388, 2712, 7};
constexpr CcdBSensor kSensor4248{4248, 2836, 4};

// Where the FPGA version word is read: the 16-bit register 0xFEFF or the 32-bit 0xFFF0.
enum class CcdBVersion : uint8_t { kRegister16, kRegister32 };
constexpr bool kThermometer = true;  // the sensor temperature at 0x6000
constexpr bool kNoThermometer = false;

constexpr Responder kCcdBThermometer[] = {{Space::kCcd32, 0x6000, ResponderKind::kTemperature}};

constexpr ModelFacts CcdBCamera(std::string_view key, uint16_t pid, uint16_t twin_pid, const CcdBChip& chip,
                                const CcdBSensor& sensor, bool thermometer,
                                CcdBVersion version_form = CcdBVersion::kRegister32, uint16_t version = 0x0103) {
  ModelFacts f;
  f.key = key;
  f.pid = pid;
  f.twin_pid = twin_pid;
  f.usb3 = true;
  f.frame_endpoint = 0x81;
  f.base = SensorBase::kCcd;
  f.chip_source = ChipIdSource::kCcd32;
  f.chip_register = 0xFFFF;
  f.chip_id = uint16_t(kCcdBIdentity);
  f.version_space = version_form == CcdBVersion::kRegister16 ? Space::kRegister : Space::kCcd32;
  f.version_register = version_form == CcdBVersion::kRegister16 ? 0xFEFF : 0xFFF0;
  f.version = version;
  f.width = sensor.width;
  f.height = sensor.height;
  f.period_ms = 1000 / sensor.fps;
  f.stream.space = Space::kCcd32;
  f.stream.enable = kNoRegister;
  f.stream.gate = kCcdBFrameRegister;
  f.stream.gate_counts = true;
  f.window_registers.space = Space::kCcd32;
  f.window_registers.width = 0x1300;
  f.window_registers.height = 0x1400;
  f.window_registers.unit = 1;
  f.window_registers.depth = kCcdBDepthRegister;
  f.window_registers.depth_bits = 14;
  f.trailer.length = 4;
  if (thermometer) f.responders = kCcdBThermometer;
  f.identification = IdentificationOf(chip);
  return f;
}

// 13B7's EEPROM: nothing written up to the AD offset record at 72 ("$1A", the offset
// -5 as a little-endian 16-bit word, "#2D").
constexpr std::array<uint8_t, 92> kEeprom13B7 = [] {
  std::array<uint8_t, 92> e{};
  for (size_t i = 0; i < 72; ++i) e[i] = 0xFF;
  const uint8_t record[] = {'$', '1', 'A', 0xFB, 0xFF, '#', '2', 'D'};
  for (size_t i = 0; i < std::size(record); ++i) e[72 + i] = record[i];
  return e;
}();

constexpr ModelFacts Camera13B7() {
  ModelFacts f;
  f.key = "M13B7";
  f.pid = 0x13B7;
  f.twin_pid = 0x13B8;
  f.usb3 = true;
  f.frame_endpoint = 0x81;
  f.base = SensorBase::kCcd;
  f.chip_source = ChipIdSource::kRegister;
  f.chip_register = 0xFF00;
  f.chip_id = 0x695A;
  f.version_register = 0xFE00;
  f.version = 0x0210;
  f.firmware = 0x40;
  f.width = 2688;
  f.height = 2200;
  f.period_ms = 1000;
  f.stream.gate = 0x0100;
  f.window_registers.unit = 1;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, false>::profile;
  f.eeprom = kEeprom13B7;
  return f;
}

// The boards that bin two by two at their second resolution: 0x2800 = 1 sends every
// second line and column of the programmed window.
constexpr ModelFacts BinsBy2800(ModelFacts f) {
  f.window_registers.half_height = 0x2800;
  f.window_registers.half_height_value = 1;
  f.window_registers.half_width_too = true;
  return f;
}

// In the order of the family labels, CcdB01 first.
constexpr ModelFacts kRows[] = {
    CcdBCamera("M103A", 0x103A, 0x104E, kChip694, kSensor2748, kThermometer, CcdBVersion::kRegister16, 0x0102),
    CcdBCamera("M1039", 0x1039, 0x104D, kChip694, kSensor2748, kThermometer, CcdBVersion::kRegister16, 0x0102),
    Camera13B7(),
    BinsBy2800(CcdBCamera("M11D4", 0x11D4, 0x11D5, kChip825, kSensor1376At25, kThermometer)),
    BinsBy2800(CcdBCamera("M101D", 0x101D, 0x1031, kChip814, kSensor3388, kThermometer)),
    BinsBy2800(CcdBCamera("M1022", 0x1022, 0x1036, kChip834, kSensor4248, kThermometer)),
    BinsBy2800(CcdBCamera("M1021", 0x1021, 0x1035, kChip834, kSensor4248, kThermometer)),
    CcdBCamera("M1083", 0x1083, 0x1097, kChip825, kSensor1376, kNoThermometer),
    CcdBCamera("M1082", 0x1082, 0x1096, kChip825, kSensor1376, kNoThermometer),
    BinsBy2800(CcdBCamera("M108C", 0x108C, 0x10A0, kChip814, kSensor3388, kNoThermometer)),
    BinsBy2800(CcdBCamera("M1090", 0x1090, 0x10A4, kChip834, kSensor4248, kNoThermometer)),
    CcdBCamera("M101A", 0x101A, 0x102E, kChip285, kSensor1360, kThermometer),
    CcdBCamera("M101C", 0x101C, 0x1030, kChip825, kSensor1376, kThermometer),
    CcdBCamera("M101B", 0x101B, 0x102F, kChip825, kSensor1376, kThermometer),
    CcdBCamera("M1016", 0x1016, 0x102A, kChip674, kSensor1938, kThermometer),
    CcdBCamera("M1015", 0x1015, 0x1029, kChip674, kSensor1938, kThermometer),
    CcdBCamera("M1012", 0x1012, 0x1026, kChip694, kSensor2748, kThermometer, CcdBVersion::kRegister32, 0x0500),
    CcdBCamera("M4020", 0x4020, 0x4021, kChip285, kSensor1360, kThermometer),
    CcdBCamera("M400A", 0x400A, 0x400B, kChip694, kSensor2748, kThermometer),
    CcdBCamera("M1085", 0x1085, 0x1099, kChip674, kSensor1938, kNoThermometer),
    CcdBCamera("M4004", 0x4004, 0x4005, kChip674, kSensor1938, kNoThermometer),
    CcdBCamera("M1089", 0x1089, 0x109D, kChip694, kSensor2748, kNoThermometer),
    CcdBCamera("M2106", 0x2106, 0x2107, kChip694, kSensor2748, kNoThermometer),
};
static_assert(std::size(kRows) == 23, "one row per CcdB family label");

// The chips that answer either of two words: the same camera with the other one, on
// USB 3 only.
constexpr ModelFacts OtherAnswer(const ModelFacts& row, std::string_view key, uint32_t answer_low) {
  ModelFacts f = row;
  f.key = key;
  f.twin_pid = 0;
  f.identification.answer = kCcdBIdentity << 16 | answer_low;
  return f;
}
constexpr ModelFacts kVariantRows[] = {
    OtherAnswer(kRows[7], "M1083-ID1825", 0x1825),  OtherAnswer(kRows[8], "M1082-ID1825", 0x1825),
    OtherAnswer(kRows[11], "M101A-ID0285", 0x0285), OtherAnswer(kRows[17], "M4020-ID0285", 0x0285),
    OtherAnswer(kRows[21], "M1089-ID0695", 0x0695), OtherAnswer(kRows[22], "M2106-ID0695", 0x0695),
};

constexpr const auto& kCcdBProfiles = JoinedFactsProfiles<kRows, kVariantRows>::profiles;

}  // namespace

FactsFolder CcdBFacts() { return {kRows, kCcdBProfiles}; }

}  // namespace camsim
