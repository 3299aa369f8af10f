// The members of the I/O family as data: one constexpr row per member, naming which
// variant of every operation the member takes and its constants. The driver
// (io_family_driver.h) is one class over these rows; a variant letter is one enum
// value here and one function there.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/sensor/cam.h"
#include "base/sensor/register_port.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_family_timing.h"

namespace ostrel {

enum class FormatVariant : uint8_t { kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10 };
enum class StopVariant : uint8_t { kQ1, kQ2, kQ3, kQ4, kQ5, kQ6 };
enum class FirstPushForm : uint8_t { kBase, kGate, kGateExposure, kPulse, kD20 };
enum class TriggerSwitch : uint8_t { kMode1, kD6, kD2, kD3, kD4, kD5, kD12, kD13, kD20 };

// How a member writes its line length (bandwidth).
enum class LineWrite : uint8_t { kNone, kReg0700, kReg8000, kBankHold, kBank0801 };

// Which base line length applies (the deep rule, or the members' format rules).
enum class BaseLineRule : uint8_t { kDeep, kRaw12, kRaw12Rgb, kD12, kD13 };

// Minimum frame length at one resolution index: fixed, or height x mul / div + add;
// `skipping`, when not 0, replaces either while the bin-or-skip mode selects skipping
// (D5 and D8 read out the whole sensor height then).
struct MinFrame {
  uint32_t fixed = 0;
  uint32_t mul = 1, div = 1, add = 0;
  uint32_t skipping = 0;
};

struct BandwidthRow {
  LineWrite write = LineWrite::kNone;
  std::array<MinFrame, 3> min_frame{};
  // Base line lengths on a USB 3 open: index 0 [shallow, deep], other [shallow, deep];
  // on other opens: index 0, other (doubled by the rule when deep).
  std::array<uint32_t, 2> usb3_index0{}, usb3_other{};
  std::array<uint32_t, 2> usb2{};
  BaseLineRule rule = BaseLineRule::kDeep;
  bool timing_pairs = false;  // D5, D19 append the sensor timing pairs
  bool regain = false;        // D16, D21 re-apply the gain after the frame rate
  bool other_is_index2 = false; // D17: the "other" base line length is index 2's only
  bool hdr_min_frame = false;   // D17: HDR12HL or index 0 doubles the height
};

// Window layouts by resolution index.
enum class WindowLayout : uint8_t {
  kNone,       // no window rows
  kSensorD1,   // D1's own sensor registers 0x3040...
  kSensorS,    // sensor 0x303C... with 48 added
  kSensorS2,   // the same, every coordinate doubled
  kSensorSHalf,// x and w halved (D17 index 0)
  kP8,         // board registers 0x20.. through port 0x1003
  kP5,         // board registers 0x10.. through port 0x1005
  kCrop,       // port 0x1003 = 0x0400, then the FPGA rows
  kCrop5,      // port 0x1003 = 0x0400 and 0x0500, then the FPGA rows
  kFpgaOnly,   // the FPGA rows alone
  kD6Pairs,    // D6's pair lists (index 0 sensor and FPGA, index 1 FPGA only)
  kD2Rows,     // D2/D20's seven rows
};

struct WindowForm {
  WindowLayout layout = WindowLayout::kNone;
  uint16_t mw = 0, mh = 0, y_mask = 0x0F;  // P8/P5 additions and high mask
  // FPGA start registers: A = a_add + (a_from_x ? (x + a_xadd) / 4 : 0); B = b_add + (b_from_y ? y : 0).
  bool a_from_x = false;
  uint16_t a_xadd = 0, a_add = 0;
  bool b_from_y = false;
  uint16_t b_add = 0;
  uint8_t scale = 1;             // P8 in sensor coordinates: x, y, w, h taken this many times
  bool x_fixed0 = false;         // P8 with the start column fixed at 0
  uint16_t width_word = 0;       // P8 with a fixed width word (0: from w)
  bool height_round8 = false;    // P8 height word: h rounded up to 8, plus mh
  bool half_height = false;      // P5 with the sensor and FPGA height h / 2
};

// The window rows the members write as plain lists, shared with the later drivers of
// the same sensors: the sensor window at `reg` (x low byte and the bits from `x_high`,
// width at reg + 2, y at 0x3044, height at 0x3046; 5 high bits each) and the FPGA
// window 0x0800-0x0B00 of a form.
HwList SensorWindowRows(uint16_t reg, uint32_t x, uint32_t x_high, uint32_t w, uint32_t y, uint32_t h);
HwList FpgaWindowRows(const WindowForm& f, uint32_t w, uint32_t fpga_h, uint32_t x, uint32_t y);
// The board window through sensor port 0x1003 (kP8) or 0x1005 (kP5), optionally between
// the 0xF801/0xF800 hold.
HwList PortWindowRows(const WindowForm& f, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool hold);
// The trigger switch of D5-like boards: sensor standby and register 0x10 around the
// trigger mode 0x1006 (10 on, 0 off), then the I/O block's indicator 0xEC00 = m.
HwList TriggerSwitchD5Rows(uint8_t m);

// ---- Bodies of the 0x9701 boards (D2, D20), shared with another group's camera -------

// D2's start-up table (512 rows on the camera, its documented first rows here), in the
// low-noise form or the ordinary one.
std::span<const ListTriple> D2StartupTable(bool low_noise);
// The line length of a speed level: USB 3 records and the half-size readout take the
// fast column (D20's own values), the others 8 bits or deep.
uint32_t D2LineLength(uint16_t level, bool usb3, bool binned, bool deep, bool low_noise, bool d20);
// The seven window rows: 0x0B00, 0x0900, 0x0A00, 0x0800 and the sensor's start row and
// height at 0x1016-0x1018; `half` the half-size readout, which reads 2 h lines.
struct D2Window {
  HwList list;
  uint32_t readout_lines = 0;  // lines the sensor reads for the window
};
D2Window D2WindowRows(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool half, bool d20);
// The marked EEPROM records read after the open: the HDR defaults at 72 ('K','K','J'
// then three big-endian words) and the temperature offset at 81 ('X','L','H' then a
// big-endian word). An unmarked or failed read leaves the record out.
struct D2Records {
  bool hdr = false;
  uint16_t hdr_gain = 0, hdr_offset = 0, hdr_threshold = 0;
  bool temperature = false;
  int16_t temperature_offset = 0;
};
D2Records ReadD2Records(Cam& camera);
// The HDR defaults record alone (the first half of ReadD2Records): true with K, B and
// threshold filled when the marker 'K','K','J' at 72 and the six bytes at 75 were read;
// false and the record untouched otherwise.
bool ReadHdrDefaults72(Cam& camera, D2Records& record);
// The board thermometer at 0x1389 (high) / 0x1388 (low) with the EEPROM's offset; a failed
// read is answered and leaves `out` as it was.
HRESULT ReadD2BoardTemperature(RegisterPort& port, int16_t offset, int16_t* out);

// What the window writer does after the rows.
enum class AfterWindow : uint8_t {
  kSpeed,           // D1: the pipeline's speed setter, forced
  kD2,              // speed, flush, 0x1000 = 18, 16
  kRingFlush,       // ring, flush
  kRingBandFlush,   // ring, bandwidth (no apply), flush
  kRingBandApply,   // ring (form E), bandwidth with apply
  kFlush,           // D12, D13: no ring
  kRing,            // D16, D21
  kD20,             // speed, the 15-row restart, flush
};

// ---- Start-up steps -----------------------------------------------------------------
// Where a step's value comes from when it is not a constant.
// Most add their value to the step's; kVideoOnly and kIndex0Only instead skip the
// step when they do not hold.
enum class Src : uint8_t {
  kConst, kDepth, kIndex, kConversionGain, kLowNoise, kFormatRaw12, kFormatRgb888, kFormatNotRaw8,
  kFormatRaw12Pack, kNewFirmware, kHdr12, kHdr12x64, kHdr12x2, kHdr12OrIndex0x2, kVideoOnly, kIndex0Only
};

// A start-up table row: the frame's list triple, whose source is a Src.
using IoTriple = ListTriple;

// The family's own named bodies, run as kBody steps of its start-up lists.
enum class StepOp : uint16_t {
  kRegBulk,     // 0x0D00 = index, 0x0E00 = 0 in one pair request
  kMode,        // readout mode and full window
  kWindow,      // full window only
  kTriggerTail, // wait 20, switch with 1, 0xEC29, line mode
  kTriggerArmD2,// D2: in trigger mode switch with 1, line mode, wait 5, flush
  kIsp,         // IspInit(reg = Bayer code, value = demosaic code; value 0: by the new-firmware flag)
  kStoredHdr,   // HDR K, B and threshold again
  kBlackLevelPorts,  // D10: 0x1007 = 0xB400 | low, 0xB500 | high of the black level
  kBlackLevelSensor, // D15: 0x30DC, 0x30DD of the black level
};

struct IoFamilyRow {
  const char* name;
  // Open.
  uint16_t chip_id;
  uint32_t poll_ms;
  bool feature_byte;
  uint16_t version_reg;
  bool eeprom_hdr;      // D2
  bool d16_word;        // D16: 0xF700 << 16 | 0xF500
  bool new_firmware;    // D12: low byte of the version above 99
  // Identity.
  double tick_factor;
  uint32_t caps;
  bool caps_lut_by_format;  // 0x4 while the format is not RAW8 (D13, D17)
  bool caps_usm_by_version; // 0x8 from version 0x0500 (D13)
  FormatVariant format;
  StopVariant stop;
  double strobe_clock;      // 0: the plain tick writers
  // Exposure, gain, frame rate, bandwidth.
  ExposureRule exposure;
  GainForm gain;
  uint32_t precise_numerator;
  uint64_t largest_frame;   // Vmax of the lower frame-rate bound
  bool loop_trigger_bounds; // the T4/T5 trigger-mode bounds
  BandwidthRow bandwidth;
  // Initial members: line length, window width and height, minimum frame length.
  uint32_t line_length, window_width, window_height, min_frame;
  // Region and window.
  uint16_t row_step, min_width, min_height;
  bool full_default;        // 3840 x 2160 at index 0, rounding only at the others
  std::array<WindowForm, 3> window;
  std::array<WindowForm, 3> window_skip;  // D5, D8 with skipping selected
  AfterWindow after_window;
  RingForm ring;
  uint16_t gate;            // stream gate register (0: none)
  // Readout mode per index (documented rows), written before the full window.
  std::array<std::span<const IoTriple>, 3> mode;
  std::array<std::span<const IoTriple>, 3> mode_skip;  // D5, D8 with skipping selected
  bool mode_as_pairs;       // D6 writes its mode as a host pair list
  // Start-up, FirstPush, trigger.
  std::span<const Step> startup;
  FirstPushForm first_push;
  TriggerSwitch trigger_switch;
};

extern const std::array<IoFamilyRow, 21> kIoRows;  // D1 .. D21
inline const IoFamilyRow& IoRow(int d) { return kIoRows.at(size_t(d - 1)); }

}  // namespace ostrel
