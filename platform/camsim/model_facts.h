// Facts rows of the simulated model cameras: what one model family shows on the wire,
// one constexpr row per family key, and the generator that turns a folder's rows into
// profiles. Rows are written from what the camera does (ids, registers, trailer,
// answers), never from the host code that drives it: camsim neither includes nor
// links the drivers.
//
// A row gives these profiles, in this order (a row that repeats an earlier row's key
// has "<key>-<product id in hex>" for "<key>", e.g. "SIM-M1209-127A-USB2"):
//   "SIM-<key>"       the first product id, USB 3 when the row says so;
//   "SIM-<key>-USB2"  with a twin id: the same camera on a USB 2 port;
//   "SIM-<key>-GPS"   with a GPS receiver column: the receiver fitted (its enable
//                     register answers 1, the trailer grows by its block);
//   "SIM-<key>-GPS-USB2"  with a twin id of the receiver variant: it on a USB 2 port.
//
// A driver folder keeps its rows in camsim/profiles_<folder>.cpp, ends it with
// CAMSIM_FACTS_FOLDER(<Folder>, rows), and adds X(<Folder>) to CAMSIM_FACTS_FOLDERS
// below: FindProfile then finds its cameras. Rows written before their driver wait in
// CAMSIM_PENDING_FACTS_FOLDERS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "camsim/frame_stream.h"
#include "camsim/profile.h"
#include "camsim/sensor_personality.h"

namespace camsim {

// Where the open reads the chip id.
enum class ChipIdSource : uint8_t {
  kNone,          // the open checks no id
  kRegister,      // request 0x0A of `chip_register` (0xFF00 or 0xFFFF)
  kFpgaIdentity,  // request 0x0C at `chip_register`: {high, low, `identity_status`, 0}
  kSensor,        // the sensor's own registers: `chip_register` in `sensor_space`
  kCcd32,         // request 0x0C at `chip_register`: the CCD's 32-bit word, most significant first
};

// What the GPS enable register answers on a camera without a receiver.
inline constexpr uint16_t kNoGpsReceiver = 0x9999;
inline constexpr uint32_t kNoBoardVariant = 0xFFFFFFFFu;

// The stream switches: a non-zero write of `enable` starts the frames; the gate (where
// the board has one) also starts them and holds frames while 0 in video mode; the run
// register (where the board has one) holds the readout while 0 and starts nothing.
struct StreamFacts {
  Space space = Space::kRegister;
  uint32_t enable = 0xEE00;
  uint32_t gate = kNoRegister;
  bool start_command = false;  // the start command 0x8A starts the frames as well
  bool gate_counts = false;    // a gate value other than 0 and 0xFFFF is a frame count
  uint8_t flow_request = 0;    // its value 0 holds the frames, any other lets them flow
  uint32_t run = kNoRegister;
};

// Where the host programs the window and the sample form (all in `space`).
struct WindowFacts {
  Space space = Space::kRegister;
  uint32_t width = 0x0800;  // in units of `unit` pixels
  uint32_t height = 0x0900;
  uint32_t unit = 4;
  uint32_t extra_units = 0;  // the width register's units beyond the width sent
  uint32_t extra_rows = 0;   // the height register's rows beyond the rows sent
  uint32_t depth = 0x0200;  // non-zero: two-byte samples
  uint8_t depth_bits = 16;  // their significant bits
  bool depth_alone = false;  // the depth register counts without width and height registers
  uint32_t rgb = kNoRegister;     // non-zero: RGB888
  uint32_t packed = kNoRegister;  // `packed_value`: 12-bit pairs in three bytes
  uint32_t packed_value = 1;
  uint32_t double_height = kNoRegister;  // `double_height_value`: two lines per window line
  uint32_t double_height_value = 0;
  uint32_t half_height = kNoRegister;  // `half_height_value`: one line sent per two programmed
  uint32_t half_height_value = 1;
  bool half_width_too = false;  // the half-height register halves the width as well
  bool half_in_pairs = false;   // ... sending two of every four lines and columns
  uint32_t reduction_switch = kNoRegister;  // non-zero: `reduction`'s code shrinks the window
  uint32_t reduction = kNoRegister;         // bits 0-1 / 2-3: log2 of the column / row reduction
  uint32_t rows_after = 0;  // rows sent after the picture, counted in the height register
  // The width and height registers hold the size less one, divided by the skip
  // registers' low three bits plus one (FrameProfile says how).
  bool size_minus_one = false;
  uint32_t column_skip = kNoRegister;
  uint32_t row_skip = kNoRegister;
  uint32_t binning = kNoRegister;  // n: the size divided by n + 1 both ways
  // The first column and row: `width` and `height` then hold the last ones (inclusive).
  uint32_t x_start = kNoRegister;
  uint32_t y_start = kNoRegister;
  uint32_t column_increment = kNoRegister;  // the odd increments: two of every n + 1 sent
  uint32_t row_increment = kNoRegister;
  uint32_t width_high = kNoRegister;  // the size's high byte: `width` and `height` hold the low one
  uint32_t height_high = kNoRegister;
  uint32_t unit_mode = kNoRegister;  // its value 0..3 picks the width unit of `units_by_mode`
  std::array<uint8_t, 4> units_by_mode{};
  uint32_t size_mode = kNoRegister;  // its value 0..3 picks the frame size of `mode_sizes`
  std::array<ModeSize, 4> mode_sizes{};
  uint32_t divisor_mode = kNoRegister;  // its values in `mode_divisors` divide the window both ways
  std::array<ModeDivisor, 2> mode_divisors{};
  std::array<ControllerOutput, 2> controller_outputs{};  // the controller's output size by its state
  uint32_t depth_value = 0;  // the `depth` value of two-byte samples (0: any but 0)
  uint32_t depth_mask = 0xFFFFFFFFu;  // the `depth` bits that hold it, the rest a mode code
};
inline constexpr WindowFacts kWindow0800{};
inline constexpr WindowFacts kWindowA200{.width = 0xA200, .height = 0xA400};

// The trigger indicator and the registers that release frames in trigger mode
// (FrameProfile names the rules); none: a camera without a trigger input.
struct TriggerFacts {
  uint32_t indicator = kNoRegister;  // trigger mode while it holds `indicator_value`
  uint32_t indicator_value = 1;
  uint32_t pulse = kNoRegister;
  uint32_t burst = kNoRegister;
  uint32_t line_mode = kNoRegister;
  uint32_t combined = kNoRegister;
  uint32_t flush = kNoRegister;
  uint32_t port = kNoRegister;  // a sensor board's port register and its trigger register
  uint32_t port_trigger_address = 0;
};
// The I/O block's trigger registers.
inline constexpr TriggerFacts kIoBlockTrigger{.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03,
                                              .line_mode = 0xEC01, .combined = 0xEC29, .flush = 0xB200};

// Frame pacing by the frame length (lines) times the line period at `line_clock_hz`;
// 0: the fixed period.
struct PacingFacts {
  uint32_t line_clock_hz = 0;
  uint32_t frame_length_high = 0x0500;
  uint32_t frame_length_low = 0x0600;
  uint32_t line_period = 0x0700;
};

// Exposure and gain of the sensors that count their exposure back from the frame's end
// (FrameProfile's ExposureForm): frame length and line period in `timing_space`, the
// shutter line in the sensor's three bytes from `shutter_low` (the third's low four
// bits), the gain code's low byte at `gain_low` and its high bits (`gain_high_mask`)
// in the register after it, `db_step` dB a code.
constexpr ExposureForm ShutterLineExposure(Space timing_space, uint32_t frame_length_high, uint32_t frame_length_low,
                                           uint32_t line_period, Space sensor_space, uint32_t shutter_low,
                                           uint32_t shutter_bytes, uint32_t gain_low, uint32_t gain_high_mask,
                                           float db_step) {
  uint8_t high_bits = 0;
  while ((gain_high_mask >> high_bits) & 1) ++high_bits;
  ExposureForm e;
  e.length = {timing_space, {{{frame_length_high, 16, 16}, {frame_length_low, 0, 16}}}};
  e.shutter = {sensor_space,
               {{{shutter_low, 0, 8},
                 {shutter_low + 1, 8, 8},
                 {shutter_bytes > 2 ? shutter_low + 2 : kNoRegister, 16, 4}}}};
  e.line_period = {timing_space, {{{line_period, 0, 16}}}};
  e.gain = {sensor_space, {{{gain_low, 0, 8}, {high_bits != 0 ? gain_low + 1 : kNoRegister, 8, high_bits}}}};
  e.gain_rule = GainRule::kDecibels;
  e.gain_parameter = db_step;
  return e;
}
// The family-A boards: frame length 0x0500/0x0600 and line period 0x0700 in the board's
// registers, the sensor on I2C with its shutter line at 0x3050-0x3052 and gain in
// 0.3 dB codes at `gain_low`.
constexpr ExposureForm FamilyAExposure(uint32_t gain_low, uint32_t gain_high_mask) {
  return ShutterLineExposure(Space::kRegister, 0x0500, 0x0600, 0x0700, Space::kSonyI2c, 0x3050, 3, gain_low,
                             gain_high_mask, 0.3f);
}

// The gain code of 100 % at the high conversion gain (1.67 times) that the 0.3 dB
// sensors' drivers start at.
inline constexpr uint32_t kHighConversionGain100 = 14;

// The generic CMOS boards: frame length at FPGA 0x4000/0x5000 and line length at 0x8000,
// the sensor behind the FPGA's port 0x1000 with its shutter line at `shutter_low`
// (`shutter_bytes` bytes) and gain in 0.1 dB codes at 0x0404/0x0405 (one high bit).
constexpr ExposureForm GenericCmosExposure(uint32_t shutter_low, uint32_t shutter_bytes) {
  ExposureForm e = ShutterLineExposure(Space::kFpga, 0x4000, 0x5000, 0x8000, Space::kSensor, shutter_low,
                                       shutter_bytes, 0x0404, 1, 0.1f);
  e.shutter.behind_port = true;
  e.gain.behind_port = true;
  e.port_space = Space::kFpga;
  e.sensor_port = 0x1000;
  return e;
}

// A trailer the firmware sends from a version word on (the last form whose version is
// reached holds; below the first, the row's own trailer).
struct VersionTrailer {
  uint16_t from_version = 0;
  TrailerLayout layout{};
};

// A GPS receiver: the register that tells whether one is fitted and the trailer with
// its block.
struct GpsFacts {
  uint32_t enable_register = kNoRegister;  // answers kNoGpsReceiver without, 1 with one
  uint32_t trailer_length = 0;             // the trailer with the block
  TrailerField block{};                      // bytes 0: a receiver without a fix (the block stays 0)
  uint16_t pid = 0;                        // the variant's product id; 0: the first one's
  uint16_t twin_pid = 0;                   // the variant's USB 2 twin; 0: none
};

// ---- CCD chip identification ----
// A CCD chip's identification register (32-bit, request 0x0C): once the host writes
// `written` to `reg`, it answers `answer`; before that, and after any other value, it
// holds what was written, as a plain register does.
struct CcdIdentification {
  uint32_t reg = kNoRegister;
  uint32_t written = 0;
  uint32_t answer = 0;
};
// ---- end CCD chip identification ----

struct ModelFacts {
  std::string_view key;  // family key, e.g. "M15B4"
  // USB
  uint16_t pid = 0;
  uint16_t twin_pid = 0;  // 0: no USB 2 twin
  bool usb3 = true;
  uint8_t frame_endpoint = 0x81;
  uint8_t event_endpoint = 0x82;
  SensorBase base = SensorBase::kCmos;
  // Sensor access: the FPGA window's coding and the space of the sensor's own registers.
  SensorWindow window = SensorWindow::kNone;
  Space sensor_space = Space::kSonyI2c;
  // Identity
  ChipIdSource chip_source = ChipIdSource::kRegister;
  uint32_t chip_register = 0xFF00;
  uint16_t chip_id = 0;
  uint8_t identity_status = 8;
  Space version_space = Space::kRegister;
  uint32_t version_register = 0xFE00;  // kNoRegister: none
  uint16_t version = 0;
  uint8_t firmware = 0;                     // request 0x10
  uint32_t board_variant = kNoBoardVariant; // 0xF700 the high word, 0xF500 the low
  // Frames
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t period_ms = 33;
  StreamFacts stream{};
  WindowFacts window_registers{};
  TriggerFacts trigger{};
  PacingFacts pacing{};
  // Exposure and gain (none decoded without a reference): the exposure the driver
  // programs at its defaults, in line-clock ticks (lines x line period), and the gain code.
  ExposureForm exposure{};
  uint64_t reference_exposure_ticks = 0;
  uint32_t reference_gain_code = 0;
  FieldReadout fields{};        // a picture sent in interlaced fields
  LineSkipReadout line_skip{};  // a line-skipping readout mode and what selects it
  TapReadout taps{};            // a quadrant sensor's half-lines and taps
  TrailerLayout trailer{};
  std::span<const VersionTrailer> later_trailers = {};
  GpsFacts gps{};
  // Further answers: training and ready sequences, temperature encodings.
  std::span<const Responder> responders = {};
  const SensorProfile* sensor = nullptr;  // thermal model with the cooler's registers
  std::span<const uint8_t> eeprom = {};
  const ChamberSensor* chamber = nullptr;  // the chamber's humidity and temperature sensor
  uint8_t cmos_read_request = 0;   // the sensor read's own request code (0: 0x0A)
  uint8_t cmos_write_request = 0;  // the sensor write's own request code (0: 0x0B)
  bool clock_request = false;      // request 0x0A out selects the clocking
  uint32_t twin_rows_after = 0;    // rows the USB 2 twin sends after the picture besides the window's
  CcdIdentification identification{};  // a CCD chip's identification register (none: kNoRegister)
  // ---- CCmos sensors with their own start-up polls ----
  PixelEncoding encoding = PixelEncoding::kRaw8;  // how the samples travel (kUyvy: two bytes a pixel)
  uint8_t device_flag = 0;                        // answer of request 0x2E
  const SensorController* controller = nullptr;   // the sensor's controller behind a register page
  // The camera has no region window: every frame is the whole readout of the resolution
  // it is programmed to, and a host cuts the region out itself.
  bool whole_readout = false;
  // ---- end of the CCmos start-up polls ----
};

// A row of a generator's making with its exposure form and references (ModelFacts'
// fields of the same names): the rows of one form differ in what their drivers
// program at their defaults.
constexpr ModelFacts WithExposure(ModelFacts f, const ExposureForm& form, uint64_t reference_ticks,
                                  uint32_t reference_gain_code = 0) {
  f.exposure = form;
  f.reference_exposure_ticks = reference_ticks;
  f.reference_gain_code = reference_gain_code;
  return f;
}

// The 68-byte trailer: counter at 48, tick count at 56, from the start.
constexpr TrailerLayout Trailer68(uint64_t tick_hz) {
  TrailerLayout t;
  t.length = 68;
  t.sequence = {48, false, 4};
  t.timestamp = {56, false, 8};
  t.tick_hz = tick_hz;
  return t;
}

// The 20-byte trailer: counter at 0, tick count at 8, from the start.
constexpr TrailerLayout Trailer20(uint64_t tick_hz) {
  TrailerLayout t;
  t.length = 20;
  t.sequence = {0, false, 4};
  t.timestamp = {8, false, 8};
  t.tick_hz = tick_hz;
  return t;
}

// The USB 2 bridge of the CCmos cameras: frames on endpoint 2 (events on 3), the sensor's
// own registers in the sensor space, no identity and no version word (a row adds its own).
constexpr ModelFacts UsbTwoCmosBridge(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kNone;
  f.version_register = kNoRegister;
  return f;
}

// The second cooler generation: temperature in signed tenths at 0x4000, the cooler
// switch 0x4200 and target 0x4300, the fan kept running by 0x4900 and stopped by
// 0x4A00; boards with a drive reading answer it at 0x4600, heaters switch at 0x4D00.
template <bool kDrive, bool kHeater>
struct SecondGenerationCooler {
  static constexpr auto readings = [] {
    std::array<ThermalRegister, kDrive ? 2 : 1> r{{{Space::kRegister, 0x4000, ThermalReading::kTenths}}};
    if constexpr (kDrive) r[1] = {Space::kRegister, 0x4600, ThermalReading::kDriveMillivolts};
    return r;
  }();
  static constexpr auto controls = [] {
    std::array<ThermalControl, kHeater ? 5 : 4> c{{{Space::kRegister, 0x4200, ThermalAction::kCoolerEnable},
                                                   {Space::kRegister, 0x4300, ThermalAction::kTarget},
                                                   {Space::kRegister, 0x4900, ThermalAction::kFanStart},
                                                   {Space::kRegister, 0x4A00, ThermalAction::kFanStop}}};
    if constexpr (kHeater) c[4] = {Space::kRegister, 0x4D00, ThermalAction::kHeater};
    return c;
  }();
  static constexpr SensorProfile profile = {readings, controls};
};

// The first cooler generation, on registers of the model's: cooler switch, target,
// fan, heater enable and temperature (signed tenths); the fixed 0xE000 stops the fan.
template <uint32_t kSwitch, uint32_t kTarget, uint32_t kFan, uint32_t kHeaterEnable, uint32_t kTemperature>
struct FirstGenerationCooler {
  static constexpr std::array<ThermalRegister, 1> readings = {
      {{Space::kRegister, kTemperature, ThermalReading::kTenths}}};
  static constexpr std::array<ThermalControl, 5> controls = {{
      {Space::kRegister, kSwitch, ThermalAction::kCoolerEnable},
      {Space::kRegister, kTarget, ThermalAction::kTarget},
      {Space::kRegister, kFan, ThermalAction::kFanStart},
      {Space::kRegister, 0xE000, ThermalAction::kFanStop},
      {Space::kRegister, kHeaterEnable, ThermalAction::kHeater},
  }};
  static constexpr SensorProfile profile = {readings, controls};
};

// ---- The generator ----

// Answers a profile carries for its row: chip id, version word, board variant, GPS
// enable, then the row's own.
struct ResponderSet {
  static constexpr size_t kCapacity = 24;
  std::array<Responder, kCapacity> items{};
  size_t count = 0;
  constexpr std::span<const Responder> view() const { return {items.data(), count}; }
};

enum class FactsVariant : uint8_t { kFirst, kTwin, kGps, kGpsTwin };

// The trailer of a row at its version word.
constexpr TrailerLayout TrailerOf(const ModelFacts& f) {
  TrailerLayout t = f.trailer;
  for (const VersionTrailer& v : f.later_trailers) {
    if (f.version >= v.from_version) t = v.layout;
  }
  return t;
}

constexpr ResponderSet FactsResponders(const ModelFacts& f, FactsVariant variant = FactsVariant::kFirst) {
  ResponderSet s;
  const auto add = [&s](const Responder& r) {
    if (s.count < ResponderSet::kCapacity) s.items[s.count++] = r;
  };
  switch (f.chip_source) {
    case ChipIdSource::kNone: break;
    case ChipIdSource::kRegister: add({Space::kRegister, f.chip_register, ResponderKind::kConstant, f.chip_id}); break;
    case ChipIdSource::kFpgaIdentity: add({Space::kFpga, f.chip_register, ResponderKind::kConstant, f.chip_id}); break;
    case ChipIdSource::kSensor: add({f.sensor_space, f.chip_register, ResponderKind::kConstant, f.chip_id}); break;
    case ChipIdSource::kCcd32: add({Space::kCcd32, f.chip_register, ResponderKind::kConstant, f.chip_id}); break;
  }
  if (f.version_register != kNoRegister) {
    add({f.version_space, f.version_register, ResponderKind::kConstant, f.version});
  }
  if (f.board_variant != kNoBoardVariant) {
    add({Space::kRegister, 0xF700, ResponderKind::kConstant, f.board_variant >> 16});
    add({Space::kRegister, 0xF500, ResponderKind::kConstant, f.board_variant & 0xFFFF});
  }
  if (f.gps.enable_register != kNoRegister) {
    const bool fitted = variant == FactsVariant::kGps || variant == FactsVariant::kGpsTwin;
    add({Space::kRegister, f.gps.enable_register, ResponderKind::kConstant, fitted ? 1u : kNoGpsReceiver});
  }
  for (const Responder& r : f.responders) add(r);
  return s;
}

// ---- CCD chip identification: the rules a row's writes trigger ----
struct RuleSet {
  static constexpr size_t kCapacity = 2;
  std::array<WriteRule, kCapacity> items{};
  size_t count = 0;
  constexpr std::span<const WriteRule> view() const { return {items.data(), count}; }
};
constexpr RuleSet FactsRules(const ModelFacts& f, FactsVariant = FactsVariant::kFirst) {
  RuleSet s;
  const CcdIdentification& id = f.identification;
  if (id.reg != kNoRegister) s.items[s.count++] = {Space::kCcd32, id.reg, id.written, Space::kCcd32, id.reg, id.answer};
  return s;
}
// ---- end CCD chip identification ----

constexpr FrameProfile FactsFrame(const ModelFacts& f, FactsVariant variant = FactsVariant::kFirst) {
  FrameProfile p;
  p.geometry = {f.width, f.height, f.encoding, 8};
  p.trailer = TrailerOf(f);
  if (variant == FactsVariant::kGps || variant == FactsVariant::kGpsTwin) {
    p.trailer.length = f.gps.trailer_length;
    p.trailer.gps = f.gps.block;
  }
  p.period_ms = f.period_ms;
  p.c2630_framing = f.base == SensorBase::kC2630;
  p.size_by_format_request = f.base == SensorBase::kC2630;
  p.start_space = f.stream.space;
  p.start_register = f.stream.enable;
  p.start_on_command = f.stream.start_command;
  p.gate_space = f.stream.space;
  p.gate_register = f.stream.gate;
  p.gate_counts = f.stream.gate_counts;
  p.flow_request = f.stream.flow_request;
  p.run_register = f.stream.run;
  const WindowFacts& w = f.window_registers;
  p.geometry_space = w.space;
  p.width_register = w.width;
  p.height_register = w.height;
  p.width_unit = w.unit;
  p.width_extra_units = w.extra_units;
  p.height_extra_rows = w.extra_rows;
  p.depth_register = w.depth;
  p.depth_bits = w.depth_bits;
  p.depth_without_window = w.depth_alone;
  p.rgb_register = w.rgb;
  p.packed_register = w.packed;
  p.packed_value = w.packed_value;
  p.double_height_register = w.double_height;
  p.double_height_value = w.double_height_value;
  p.half_height_register = w.half_height;
  p.half_height_value = w.half_height_value;
  p.half_width_too = w.half_width_too;
  p.half_in_pairs = w.half_in_pairs;
  p.reduction_switch_register = w.reduction_switch;
  p.reduction_register = w.reduction;
  p.rows_after = w.rows_after;
  p.size_minus_one = w.size_minus_one;
  p.column_skip_register = w.column_skip;
  p.row_skip_register = w.row_skip;
  p.binning_register = w.binning;
  p.x_start_register = w.x_start;
  p.y_start_register = w.y_start;
  p.column_increment_register = w.column_increment;
  p.row_increment_register = w.row_increment;
  p.width_high_register = w.width_high;
  p.height_high_register = w.height_high;
  p.unit_mode_register = w.unit_mode;
  p.units_by_mode = w.units_by_mode;
  p.size_mode_register = w.size_mode;
  p.sizes_by_mode = w.mode_sizes;
  p.divisor_mode_register = w.divisor_mode;
  p.divisors_by_mode = w.mode_divisors;
  p.controller_outputs = w.controller_outputs;
  p.depth_two_byte_value = w.depth_value;
  p.depth_mask = w.depth_mask;
  if (variant == FactsVariant::kTwin || variant == FactsVariant::kGpsTwin) p.rows_after += f.twin_rows_after;
  const TriggerFacts& t = f.trigger;
  p.hold_register = t.indicator;
  p.hold_value = t.indicator_value;
  p.pulse_register = t.pulse;
  p.burst_register = t.burst;
  p.line_mode_register = t.line_mode;
  p.combined_register = t.combined;
  p.flush_register = t.flush;
  p.port_register = t.port;
  p.port_trigger_address = t.port_trigger_address;
  p.fields = f.fields;
  p.line_skip = f.line_skip;
  p.taps = f.taps;
  p.exposure = f.exposure;
  p.reference_exposure_ticks = f.reference_exposure_ticks;
  p.reference_gain_code = f.reference_gain_code;
  if (f.pacing.line_clock_hz != 0) {
    p.frame_length_high = f.pacing.frame_length_high;
    p.frame_length_low = f.pacing.frame_length_low;
    p.line_period_register = f.pacing.line_period;
    p.line_clock_hz = f.pacing.line_clock_hz;
  }
  return p;
}

constexpr bool HasGpsVariant(const ModelFacts& f) {
  return f.gps.enable_register != kNoRegister && f.gps.trailer_length != 0;
}
constexpr size_t VariantsOf(const ModelFacts& f) {
  return 1 + (f.twin_pid != 0 ? 1 : 0) + (HasGpsVariant(f) ? (f.gps.twin_pid != 0 ? 2 : 1) : 0);
}

// "SIM-<key>" and its suffix, kept in the generated set.
struct ProfileName {
  std::array<char, 32> text{};
  size_t length = 0;
  constexpr std::string_view view() const { return {text.data(), length}; }
};
// `own_pid` (non-zero) joins the key as "-<pid in hex>": the name of a row that repeats
// an earlier row's key.
constexpr ProfileName FactsName(std::string_view key, FactsVariant variant, uint16_t own_pid = 0) {
  ProfileName n;
  const auto append = [&n](std::string_view s) {
    for (char c : s) {
      if (n.length < n.text.size()) n.text[n.length++] = c;
    }
  };
  append("SIM-");
  append(key);
  if (own_pid != 0) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    const char digits[] = {'-', kHex[(own_pid >> 12) & 0xF], kHex[(own_pid >> 8) & 0xF], kHex[(own_pid >> 4) & 0xF],
                           kHex[own_pid & 0xF]};
    append({digits, sizeof digits});
  }
  if (variant == FactsVariant::kTwin) append("-USB2");
  if (variant == FactsVariant::kGps || variant == FactsVariant::kGpsTwin) append("-GPS");
  if (variant == FactsVariant::kGpsTwin) append("-USB2");
  return n;
}

// A profile's name without the product id that a row repeating a key adds
// ("SIM-M1209-127A-USB2" -> "SIM-M1209-USB2"): the name its row's key alone gives.
inline std::string NameWithoutOwnId(std::string_view model) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  const size_t dash = model.find('-', 4);  // after "SIM-"
  if (dash != std::string_view::npos && dash + 5 <= model.size() && hex(model[dash + 1]) && hex(model[dash + 2]) &&
      hex(model[dash + 3]) && hex(model[dash + 4]) && (dash + 5 == model.size() || model[dash + 5] == '-')) {
    return std::string(model.substr(0, dash)) + std::string(model.substr(dash + 5));
  }
  return std::string(model);
}

// A generated profile: its row and which of the row's profiles it is.
struct FactsSlot {
  size_t row;
  FactsVariant variant;
};

// `make`(row, variant) for every slot.
template <class T, size_t N, class Rows, class Make>
constexpr std::array<T, N> PerSlot(const Rows& rows, const std::array<FactsSlot, N>& slots, Make make) {
  std::array<T, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = make(rows[slots[i].row], slots[i].variant);
  return a;
}

// The profiles of a folder's rows (kRows: a constexpr array of ModelFacts), with
// their frames, answers and names kept as static data the profiles point at.
template <const auto& kRows>
struct FactsProfiles {
  static constexpr size_t kCount = [] {
    size_t n = 0;
    for (const ModelFacts& f : kRows) n += VariantsOf(f);
    return n;
  }();
  static constexpr std::array<FactsSlot, kCount> slots = [] {
    std::array<FactsSlot, kCount> s{};
    size_t n = 0;
    for (size_t i = 0; i < std::size(kRows); ++i) {
      const ModelFacts& f = kRows[i];
      s[n++] = {i, FactsVariant::kFirst};
      if (f.twin_pid != 0) s[n++] = {i, FactsVariant::kTwin};
      if (HasGpsVariant(f)) s[n++] = {i, FactsVariant::kGps};
      if (HasGpsVariant(f) && f.gps.twin_pid != 0) s[n++] = {i, FactsVariant::kGpsTwin};
    }
    return s;
  }();
  // A row that repeats an earlier row's key (one camera sold under further product ids)
  // is named for its product id too, so that every row's cameras can be named.
  static constexpr std::array<ProfileName, kCount> names = [] {
    std::array<ProfileName, kCount> a{};
    for (size_t i = 0; i < kCount; ++i) {
      const size_t row = slots[i].row;
      bool repeats = false;
      for (size_t r = 0; r < row; ++r) repeats = repeats || kRows[r].key == kRows[row].key;
      a[i] = FactsName(kRows[row].key, slots[i].variant, repeats ? kRows[row].pid : 0);
    }
    return a;
  }();
  static constexpr std::array<FrameProfile, kCount> frames = PerSlot<FrameProfile>(kRows, slots, FactsFrame);
  static constexpr std::array<ResponderSet, kCount> answers = PerSlot<ResponderSet>(kRows, slots, FactsResponders);
  static constexpr std::array<RuleSet, kCount> rules = PerSlot<RuleSet>(kRows, slots, FactsRules);
  static constexpr std::array<Profile, kCount> profiles = [] {
    std::array<Profile, kCount> a{};
    for (size_t i = 0; i < kCount; ++i) {
      const ModelFacts& f = kRows[slots[i].row];
      const FactsVariant v = slots[i].variant;
      Profile& p = a[i];
      p.model = names[i].view();
      p.product_id = v == FactsVariant::kTwin                 ? f.twin_pid
                     : v == FactsVariant::kGpsTwin              ? f.gps.twin_pid
                     : v == FactsVariant::kGps && f.gps.pid != 0 ? f.gps.pid
                                                                 : f.pid;
      p.usb3 = f.usb3 && v != FactsVariant::kTwin && v != FactsVariant::kGpsTwin;
      p.frame_endpoint = f.frame_endpoint;
      p.event_endpoint = f.event_endpoint;
      p.base = f.base;
      p.window = f.window;
      p.feature_level = f.firmware;
      p.fpga_status = f.identity_status;
      p.eeprom_image = f.eeprom;
      p.responders = answers[i].view();
      p.frame = &frames[i];
      p.sensor = f.sensor;
      p.chamber = f.chamber;
      p.cmos_read_request = f.cmos_read_request;
      p.cmos_write_request = f.cmos_write_request;
      p.clock_request = f.clock_request;
      p.rules = rules[i].view();
      p.device_flag = f.device_flag;
      p.controller = f.controller;
    }
    return a;
  }();
};

// The profiles of a folder's record rows followed by those of its firmware-variant rows.
template <const auto& kRows, const auto& kVariantRows>
struct JoinedFactsProfiles {
  using Records = FactsProfiles<kRows>;
  using Variants = FactsProfiles<kVariantRows>;
  static constexpr std::array<Profile, Records::kCount + Variants::kCount> profiles = [] {
    std::array<Profile, Records::kCount + Variants::kCount> a{};
    for (size_t i = 0; i < Records::kCount; ++i) a[i] = Records::profiles[i];
    for (size_t i = 0; i < Variants::kCount; ++i) a[Records::kCount + i] = Variants::profiles[i];
    return a;
  }();
};

// One folder's rows and the profiles made of them (in generator order, then any
// hand-made variants the folder adds).
struct FactsFolder {
  std::span<const ModelFacts> facts;
  std::span<const Profile> profiles;
};

// The folders with facts rows; a new folder adds one X(<Folder>) here.
#define CAMSIM_FACTS_FOLDERS(X) \
  X(Group1)                     \
  X(IoFamily)                   \
  X(Group2)                     \
  X(Group3)                     \
  X(CooledA)                    \
  X(CooledB)                    \
  X(CooledC)                    \
  X(CooledC8256)                \
  X(CooledC4640)                \
  X(CooledC2992)                \
  X(CooledC1920)                \
  X(CooledC3840)                \
  X(CooledC6224)                \
  X(CooledC3200)                \
  X(CooledC5440)                \
  X(CooledC5280)                \
  X(CooledC4128)                \
  X(CooledCSwir)                \
  X(CooledCSwirFpga)            \
  X(CooledCSwirFirst)           \
  X(CooledD)                    \
  X(CooledDLarge)               \
  X(CooledD6064)                \
  X(CooledD9568)                \
  X(CooledDCd14)                \
  X(UncooledA)                  \
  X(UncooledA264a)              \
  X(UncooledA230b)              \
  X(UncooledA250a)              \
  X(UncooledA183a)              \
  X(UncooledA1200)              \
  X(OnboardIsp)                 \
  X(OnboardIspB)                \
  X(OnboardIspOc20)             \
  X(OnboardIspOc22)             \
  X(OnboardIspOc05)             \
  X(OnboardIspOc13)             \
  X(OnboardIspOc21)             \
  X(OnboardIsp230b)             \
  X(OnboardIsp1252)             \
  X(OnboardIspIoLine)           \
  X(OnboardIsp250a)             \
  X(OnboardIsp264a)             \
  X(OnboardIsp183a)             \
  X(OnboardIspCModel13AD)       \
  X(OnboardIsp334b)             \
  X(OnboardIsp294a)             \
  X(OnboardIspCModel1256)       \
  X(OnboardIspCModel294a)       \
  X(OnboardIspOc02)             \
  X(UncooledBIo)                \
  X(UncooledB12af)              \
  X(UncooledB12fa)              \
  X(UncooledA3037)              \
  X(UncooledA3054)              \
  X(UncooledA294a)              \
  X(UncooledA541a)              \
  X(UncooledAUa08)              \
  X(UncooledB1330)              \
  X(UncooledBFrameMemory)       \
  X(UncooledB132d)              \
  X(UncooledB1205)              \
  X(UncooledBPaged)             \
  X(UncooledBTwoMode)           \
  X(UncooledBDirect)            \
  X(UncooledB1302)              \
  X(UncooledB146f)              \
  X(UncooledB1495)              \
  X(UncooledB1007)              \
  X(UncooledB11c6)              \
  X(UncooledB1184)              \
  X(UncooledB1104)              \
  X(UncooledC14d5)              \
  X(UncooledC1264)              \
  X(UncooledC120d)              \
  X(UncooledC14d9)              \
  X(UncooledC120b)              \
  X(UncooledB115a)              \
  X(UncooledB12cd)              \
  X(UncooledB1162)              \
  X(UncooledB1176)              \
  X(UncooledB1213)              \
  X(UncooledB11a0)              \
  X(UncooledB1156)              \
  X(UncooledB11ec)              \
  X(UncooledB115e)              \
  X(UncooledB12de)              \
  X(UncooledB1215)              \
  X(UncooledC1457)              \
  X(UncooledC1268)              \
  X(UncooledC1209)              \
  X(UncooledC150f)              \
  X(UncooledC1511)              \
  X(UncooledC1513)              \
  X(UncooledC1522)              \
  X(UncooledC14e5)              \
  X(UncooledC14eb)              \
  X(UncooledC1598)              \
  X(UncooledC10c7)              \
  X(UncooledC10c1)              \
  X(UncooledC1455)              \
  X(UncooledD148f)              \
  X(UncooledD1359)              \
  X(UncooledD1337)              \
  X(UncooledD14dd)              \
  X(UncooledD13b3)              \
  X(UncooledD12a3)              \
  X(UncooledD12a7)              \
  X(UncooledD14cc)              \
  X(UncooledD14f9)              \
  X(UncooledD1479)              \
  X(UncooledD134d)              \
  X(UncooledE13ca)              \
  X(UncooledE13c8)              \
  X(UncooledE13f6)              \
  X(UncooledE1339)              \
  X(UncooledE13ce)              \
  X(UncooledE13d4)              \
  X(UncooledE13c6)              \
  X(UncooledE1467)              \
  X(UncooledE1519)              \
  X(UncooledF1335)              \
  X(UncooledF12da)              \
  X(UncooledE1386)              \
  X(UncooledE1408)              \
  X(UncooledE1361)              \
  X(UncooledE13e2)              \
  X(UncooledF1351)              \
  X(UncooledF1373)              \
  X(UncooledF1384)              \
  X(UncooledF12d8)              \
  X(UncooledF1316)              \
  X(UncooledF133b)              \
  X(UncooledF149f)              \
  X(UncooledF131a)              \
  X(UncooledF1382)              \
  X(UncooledF1491)              \
  X(UncooledF128a)              \
  X(UncooledF1286)              \
  X(UncooledF1227)              \
  X(UncooledF1291)              \
  X(UncooledF1293)              \
  X(UncooledF154c)              \
  X(UncooledF1223)              \
  X(UncooledF122f)              \
  X(UncooledF12a5)              \
  X(UncooledF1284)              \
  X(UncooledF122b)              \
  X(UncooledF122d)              \
  X(CmosA1377)                  \
  X(CmosA1501)                  \
  X(CmosA14ff)                  \
  X(CmosA149b)                  \
  X(CmosA1375)                  \
  X(CmosA123B)                  \
  X(CmosA117d)                  \
  X(CmosA132a)                  \
  X(CmosA1381)                  \
  X(CmosA1239)                  \
  X(CmosA1430)                  \
  X(CmosA14a1)                  \
  X(CmosA151b)                  \
  X(CmosB1002)                  \
  X(CmosA10ff)                  \
  X(CmosA129e)                  \
  X(CmosA1005)                  \
  X(CmosB1186)                  \
  X(CmosB1235)                  \
  X(CmosBA131)                  \
  X(CmosB11fc)                  \
  X(CmosBC310)                  \
  X(CmosBC312)                  \
  X(CmosB1346)                  \
  X(CmosBC510)                  \
  X(CmosB1380)                  \
  X(CmosB1187)                  \
  X(CmosBA010)                  \
  X(CmosBA014)                  \
  X(CmosB1148)                  \
  X(CmosBC014)                  \
  X(CmosBC850)                  \
  X(CmosB1142)                  \
  X(CmosB1168)                  \
  X(CmosB113e)                  \
  X(CmosB107D)                  \
  X(CmosB1189)                  \
  X(CmosB113C)                  \
  X(CcdA)                       \
  X(CcdB)                       \
  X(CmosBQ)

// Folders whose cameras are ready before their drivers. Their keys are still on the stub
// list, so they stay out of FactsFolders() (whose every row the catalogue checks hold to
// a driven key) and FindProfile does not find them; tests reach them by <Folder>Facts().
// When a folder's driver lands, its X(<Folder>) line moves up to CAMSIM_FACTS_FOLDERS.
#define CAMSIM_PENDING_FACTS_FOLDERS(X)

#define CAMSIM_DECLARE_FACTS_FOLDER(name) FactsFolder name##Facts();
CAMSIM_FACTS_FOLDERS(CAMSIM_DECLARE_FACTS_FOLDER)
CAMSIM_PENDING_FACTS_FOLDERS(CAMSIM_DECLARE_FACTS_FOLDER)
#undef CAMSIM_DECLARE_FACTS_FOLDER

// Ends a profiles_<folder>.cpp (inside namespace camsim): <Folder>Facts() answers its
// rows and their generated profiles.
#define CAMSIM_FACTS_FOLDER(name, rows) \
  FactsFolder name##Facts() { return {rows, FactsProfiles<rows>::profiles}; }

// Every folder, in the order FindProfile searches them.
std::span<const FactsFolder> FactsFolders();

}  // namespace camsim
