#include "models/cmos_a/model_10ff.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "base/usb/vendor_request.h"
#include "models/cmos_a/fpga_bridge_sensor.h"
#include "models/cmos_a/model_14ff.h"
#include "models/common/frame_row_named.h"
#include "models/common/held_register_list.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

// Short exposures keep the frame at the window plus 45 lines; the shutter counts from it.
constexpr ShutterMargin kMargin10FF{.test_margin = 7, .long_frame = 8, .long_shutter = 7, .short_less = 1};
constexpr uint32_t kFramePad10FF = 45;
constexpr uint16_t kNewLines10FF[] = {2600, 1950, 1340, 3400};  // level 0, 1, 2, 3 and above
constexpr uint16_t kLegacyLines10FF[] = {6800, 5100, 3400};     // level 0, 1, 2 and above
constexpr uint16_t kNewLines1219[] = {2600, 1950, 1336};
constexpr uint16_t kLegacyLines1219[] = {3720, 2500, 1860};
constexpr uint32_t kNewClock10FF = 27;
constexpr uint16_t kHold10FF = 0x3001;
constexpr uint16_t kOutput10FF = 0x0A00;
constexpr uint16_t kRun10FF = 0xFFFF;
constexpr int32_t kMinWidth10FF = 368;
constexpr int32_t kMinHeight10FF = 304;

// ---- Start-up tables ------------------------------------------------------------------

// Table A in the sensor's form: the clock set-up with its 10 ms wait, four timing rows,
// then placeholder rows of the group-1 kind for the analogue trims whose values the
// sensor maker keeps: each writes a register that no other write of this driver touches
// (its own are 0x3000-0x3003, 0x3005, 0x3007, 0x3009-0x300B, 0x300E, 0x3012-0x3014,
// 0x3020-0x3022, 0x303C-0x3043, 0x3046, 0x3129, 0x317C and 0x31EC), with a value the
// simulator takes. Replace them with the maker's values when a real camera is at hand.
constexpr size_t kRowsA10FF = 49;
constexpr uint16_t kTrimRegs10FF[] = {0x3070, 0x3071, 0x309B, 0x309C, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA,
                                      0x30B0, 0x3119, 0x311E, 0x3130, 0x3140, 0x3150, 0x3160, 0x317E, 0x32B8,
                                      0x32B9, 0x32BA, 0x32BB, 0x32C8, 0x32C9, 0x32CA, 0x32CB, 0x332C, 0x332D,
                                      0x332E, 0x3358, 0x3359, 0x335A, 0x3360, 0x3361, 0x3362, 0x33B0, 0x33B2,
                                      0x33B3};
constexpr auto kTableA10FF = [] {
  std::array<uint16_t, 2 * kRowsA10FF> t{};
  size_t n = 0;
  const auto row = [&](uint16_t reg, uint16_t value) {
    t[n++] = reg;
    t[n++] = value;
  };
  row(0x305C, 0x18), row(0x305D, 0x00), row(0x305E, 0x20), row(0x305F, 0x01);
  row(0x315E, 0x1A), row(0x3164, 0x1A), row(0x3480, 0x49), row(0xFFFF, 10);
  row(0x300F, 0x00), row(0x3010, 0x21), row(0x3012, 0x64), row(0x3016, 0x09);
  for (size_t i = 0; i < std::size(kTrimRegs10FF); ++i) row(kTrimRegs10FF[i], uint16_t((0x11 * (i + 1)) & 0xFF));
  if (n != t.size()) throw "table A miscounted";
  return t;
}();

constexpr uint16_t kTableB10FF[] = {0x3005, 0x01, 0x300E, 0xF0, 0x3129, 0x00, 0x317C, 0x00, 0x31EC, 0x0E,
                                    0x3046, 0xE1, 0x3007, 0x40, 0x3009, 0x12, 0x3012, 0x64, 0x3013, 0x00};
constexpr uint16_t kTableC10FF[] = {0x3005, 0x01, 0x3046, 0x01, 0x3007, 0x40};
constexpr uint16_t kTableD10FF[] = {0x3012, 0x64, 0x3013, 0x00, 0x300A, 0x00, 0x300B, 0x00,
                                    0x300E, 0xF0, 0x3129, 0x00, 0x317C, 0x00, 0x31EC, 0x0E};
static_assert(std::size(kTableB10FF) == 2 * 10 && std::size(kTableC10FF) == 2 * 3 && std::size(kTableD10FF) == 2 * 8);

// Camera 1219: table A's first eight pairs (through its 10 ms wait), then E, and F (new
// FPGA) or G and H (legacy FPGA) around the conversion gain.
constexpr auto kTableAHead1219 = [] {
  std::array<uint16_t, 2 * 8> t{};
  std::copy_n(kTableA10FF.begin(), t.size(), t.begin());
  return t;
}();
constexpr uint16_t kTableE1219[] = {0x3011, 0x02, 0x309E, 0x4A, 0x309F, 0x4A, 0x30D2, 0x19, 0x30D7, 0x03, 0x313B, 0x61};
constexpr uint16_t kTableF1219[] = {0x3005, 0x01, 0x300E, 0xF0, 0x3129, 0x00, 0x317C, 0x00, 0x31EC, 0x0E,
                                    0x3046, 0xE1, 0x3007, 0x40, 0x300A, 0x00, 0x300B, 0x00, 0x3000, 0x00};
constexpr uint16_t kTableG1219[] = {0x3005, 0x01, 0x3129, 0x00, 0x317C, 0x00, 0x31EC, 0x0E, 0x3046, 0xE1, 0x3007, 0x40};
constexpr uint16_t kTableH1219[] = {0x300A, 0x00, 0x300B, 0x00, 0x300E, 0x00};
static_assert(std::size(kTableE1219) == 2 * 6 && std::size(kTableF1219) == 2 * 10 && std::size(kTableG1219) == 2 * 6 &&
              std::size(kTableH1219) == 2 * 3);

// Sensor register 0xHHLL = v through the new FPGA's bridge: register 0x1000 + (0xHH -
// 0x2E), value 0xLL << 8 | v.
constexpr uint16_t BridgeOf10FF(uint16_t reg) { return uint16_t(0x1000 + ((reg >> 8) - 0x2E)); }
constexpr uint16_t BridgeWordOf10FF(uint16_t reg, uint16_t value) { return BridgeWord(uint8_t(reg), uint8_t(value)); }

template <size_t kWords>
constexpr std::array<uint16_t, kWords> BridgeForm10FF(const std::array<uint16_t, kWords>& sensor) {
  std::array<uint16_t, kWords> t{};
  for (size_t i = 0; i < kWords; i += 2) {
    const bool wait = sensor[i] == 0xFFFF;
    t[i] = wait ? sensor[i] : BridgeOf10FF(sensor[i]);
    t[i + 1] = wait ? sensor[i + 1] : BridgeWordOf10FF(sensor[i], sensor[i + 1]);
  }
  return t;
}
constexpr auto kTableANew10FF = BridgeForm10FF(kTableA10FF);
static_assert(kTableANew10FF[0] == 0x1002 && kTableANew10FF[1] == 0x5C18 && kTableANew10FF[12] == 0x1006);

// A sensor table as steps of one generation: each row a CMOS write (legacy) or a bridge
// write (new), the first failing one ending the start-up with its result; 0xFFFF waits.
template <size_t kWords>
constexpr std::array<Step, kWords / 2> SensorSteps10FF(const std::array<uint16_t, kWords>& words, bool new_fpga) {
  std::array<Step, kWords / 2> s{};
  for (size_t i = 0; i < kWords / 2; ++i) {
    const uint16_t reg = words[2 * i], value = words[2 * i + 1];
    s[i] = reg == 0xFFFF ? step::Wait(value) : new_fpga ? step::Fpga(BridgeOf10FF(reg), BridgeWordOf10FF(reg, value)) : step::Cmos(reg, value);
    s[i].fail = OnFail::kReturn;
  }
  return s;
}
// One sensor write of the generation, its result not looked at.
constexpr Step Sensor10FF(uint16_t reg, uint16_t value, bool new_fpga) {
  return new_fpga ? step::Fpga(BridgeOf10FF(reg), BridgeWordOf10FF(reg, value)) : step::Cmos(reg, value);
}

template <size_t... kSizes>
constexpr auto Joined10FF(const std::array<Step, kSizes>&... parts) {
  std::array<Step, (kSizes + ...)> s{};
  size_t n = 0;
  ((std::copy(std::begin(parts), std::end(parts), s.begin() + n), n += std::size(parts)), ...);
  return s;
}

// Bodies and sources the lists call.
constexpr uint16_t kBodyDepth10FF = 1;       // new: request 0x22, value 1, index 1 for deep samples
constexpr uint16_t kBodyDepthReg10FF = 2;    // legacy: FPGA 0x0200 = 1 for deep samples
constexpr uint16_t kBodyFullWindow10FF = 3;  // SetSensorWindow(1920, 1080, 0, 0)
constexpr uint16_t kBodyTenMs10FF = 4;       // a 10 ms exposure
constexpr uint8_t kSrcCount10FF = 1;         // the trigger's frame count

constexpr Step Ignoring10FF(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Returning10FF(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

// The conversion gain of the pipeline, then the shared close: 30 ms, a flush, a 10 ms
// exposure, 600 ms of frames, the frames stopped, and continuous output again in video
// mode only. Apart from the tables' rows nothing decides the start's result, which is 0.
constexpr auto CloseSteps10FF(bool new_fpga) {
  return std::to_array<Step>({Ignoring10FF(step::Body(kBodyFullWindow10FF)), Sensor10FF(0x3000, 0, new_fpga), step::Wait(30),
                              Ignoring10FF(step::DdrFlush()), Ignoring10FF(step::Body(kBodyTenMs10FF)),
                              Ignoring10FF(step::Trigger(kRun10FF)), step::Wait(600), Ignoring10FF(step::Trigger(0)),
                              step::When(step_src::kVideo, Cond::kNonZero, 0, 1), Ignoring10FF(step::Trigger(kRun10FF)),
                              step::Result0()});
}
constexpr auto GainSteps10FF(bool new_fpga) {
  return std::to_array<Step>({step::When(step_src::kConversionGain, Cond::kNonZero, 0, 1), Sensor10FF(0x3009, 0x12, new_fpga),
                              step::When(step_src::kConversionGain, Cond::kZero, 0, 1), Sensor10FF(0x3009, 0x02, new_fpga)});
}

// New FPGA: depth, reset, table A, standby, table B, conversion gain, window, operate.
constexpr auto kStartNew10FF = Joined10FF(
    std::to_array<Step>({Ignoring10FF(step::Body(kBodyDepth10FF)), Sensor10FF(0x3003, 1, true), step::Wait(10)}),
    SensorSteps10FF(kTableA10FF, true), std::to_array<Step>({Sensor10FF(0x3000, 1, true)}),
    SensorSteps10FF(std::to_array(kTableB10FF), true), GainSteps10FF(true), CloseSteps10FF(true));
// Legacy FPGA: reset, table A, table C, conversion gain, table D, depth, window, operate.
constexpr auto kStartLegacy10FF = Joined10FF(
    std::to_array<Step>({Sensor10FF(0x3003, 1, false), step::Wait(10)}), SensorSteps10FF(kTableA10FF, false),
    SensorSteps10FF(std::to_array(kTableC10FF), false), GainSteps10FF(false),
    SensorSteps10FF(std::to_array(kTableD10FF), false), std::to_array<Step>({Ignoring10FF(step::Body(kBodyDepthReg10FF))}),
    CloseSteps10FF(false));
// Camera 1219: depth on both generations, no standby and no FPGA depth register.
constexpr auto kStartNew1219 = Joined10FF(
    std::to_array<Step>({Ignoring10FF(step::Body(kBodyDepth10FF)), Sensor10FF(0x3003, 1, true), step::Wait(10)}),
    SensorSteps10FF(kTableAHead1219, true), SensorSteps10FF(std::to_array(kTableE1219), true),
    SensorSteps10FF(std::to_array(kTableF1219), true), GainSteps10FF(true), CloseSteps10FF(true));
constexpr auto kStartLegacy1219 = Joined10FF(
    std::to_array<Step>({Ignoring10FF(step::Body(kBodyDepth10FF)), Sensor10FF(0x3003, 1, false), step::Wait(10)}),
    SensorSteps10FF(kTableAHead1219, false), SensorSteps10FF(std::to_array(kTableE1219), false),
    SensorSteps10FF(std::to_array(kTableG1219), false), GainSteps10FF(false),
    SensorSteps10FF(std::to_array(kTableH1219), false), CloseSteps10FF(false));

// The trigger's forms; the first failing step ends each with its result.
constexpr Step kTriggerRun10FF[] = {Returning10FF(step::Fpga(kOutput10FF, kRun10FF))};
constexpr Step kTriggerStop10FF[] = {Returning10FF(step::LegacyInit(0)), step::Wait(10),  Returning10FF(step::Fpga(kOutput10FF, 0)),
                                     Returning10FF(step::DdrFlush()),    Returning10FF(step::LegacyInit(3)), step::Wait(10)};
constexpr Step kTriggerCount10FF[] = {Returning10FF(step::Fpga(kOutput10FF, 0)),
                                      {.kind = StepKind::kFpga, .reg = kOutput10FF, .src = kSrcCount10FF,
                                       .fail = OnFail::kReturn}};
// Legacy: output off, then the count; the count's write answers (camera 1219: a failed
// stop answers first).
constexpr Step kTriggerLegacy10FF[] = {step::Fpga(kOutput10FF, 0),
                                       {.kind = StepKind::kFpga, .reg = kOutput10FF, .src = kSrcCount10FF}};
constexpr Step kTriggerLegacy1219[] = {Returning10FF(step::Fpga(kOutput10FF, 0)),
                                       {.kind = StepKind::kFpga, .reg = kOutput10FF, .src = kSrcCount10FF}};

// The trigger-mode switch: output off (a trigger mode) or on (video); the new FPGA wraps
// it in the legacy steps 0 and 3 with a flush. Then a stream reset and 30 ms; nothing is
// reported.
constexpr auto kModeSwitch10FF =
    std::to_array<Step>({step::When(step_src::kTrigger, Cond::kNonZero, 0, 1), Ignoring10FF(step::Trigger(0)),
                         step::When(step_src::kTrigger, Cond::kZero, 0, 1), Ignoring10FF(step::Trigger(kRun10FF))});
constexpr auto kTriggerModeNew10FF =
    Joined10FF(std::to_array<Step>({Ignoring10FF(step::LegacyInit(0)), step::Wait(10)}), kModeSwitch10FF,
               std::to_array<Step>({Ignoring10FF(step::DdrFlush()), Ignoring10FF(step::LegacyInit(3)),
                                    Ignoring10FF(step::StreamReset()), step::Wait(30)}));
constexpr auto kTriggerModeLegacy10FF = Joined10FF(
    kModeSwitch10FF, std::to_array<Step>({step::Wait(20), Ignoring10FF(step::StreamReset()), step::Wait(30)}));

// FPGA rows as one held list: the release goes out on every way.
HRESULT HeldFpgaRows10FF(CUsb& usb, const HwList& rows) {
  std::vector<uint16_t> words;
  words.reserve(rows.triples().size() * 2);
  for (const HwTriple& t : rows.triples()) words.insert(words.end(), {t.reg, uint16_t(t.value)});
  return WriteHeldFpgaList(usb, words);
}

// The stop: frames off, the sensor reset, 10 ms; nothing is looked at.
constexpr Step kStopNew10FF[] = {Ignoring10FF(step::Trigger(0)), Sensor10FF(0x3003, 1, true), step::Wait(10)};
constexpr Step kStopLegacy10FF[] = {Ignoring10FF(step::Trigger(0)), Sensor10FF(0x3003, 1, false), step::Wait(10)};

// The frame count as the count step's value.
class CountHooks10FF final : public StepHooks {
 public:
  explicit CountHooks10FF(uint16_t count) : count_(count) {}
  uint32_t Source(uint8_t src) override { return src == kSrcCount10FF ? count_ : 0; }

 private:
  uint16_t count_;
};

// The standard read with the trailer length the request carries (the pipeline's).
constexpr VersionedTrailer kAsGiven10FF[] = {{0, {.length = 0, .decodes = false, .stored = false, .preset = true}}};

// The USB open alone; the version word and the identity follow it.
constexpr OpenForm kUsbOnly10FF{.legacy_init = false, .source = ChipSource::kNone, .result = OpenResult::kZero};
// The identity: 30 reads 50 ms apart, no time limit, the short time-out line.
constexpr OpenForm IdentityForm10FF(bool new_fpga, const char* tag) {
  return {.legacy_init = false,
          .source = new_fpga ? ChipSource::kFpgaIdentity : ChipSource::kSensorRead,
          .chip_reg = uint16_t(new_fpga ? 0xFFFF : 0x301E),
          .first_wait_ms = 50,
          .interval_ms = 50,
          .limit_ms = 0,
          .max_tries = 30,
          .mismatch_line = false,
          .timeout_line = TimeoutLine::kShort,
          .tag = tag};
}

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

Exposure10FF Exposure10FFOf(uint32_t time_us, uint32_t line_length, uint32_t height, const Forms10FF& forms,
                            bool new_fpga) {
  Exposure10FF e;
  if (!new_fpga) {
    e.lines = LinesByDouble(time_us, forms.legacy_clock, line_length);
  } else if (forms.new_lines_double) {
    e.lines = LinesByDouble(time_us, double(kNewClock10FF), line_length);
  } else {
    e.lines = LinesByInteger(time_us, kNewClock10FF, line_length);
  }
  const ShutterTiming t = ShutterOf(e.lines, height + kFramePad10FF, kMargin10FF);
  e.shutter = t.shutter;
  e.frame = t.frame;
  const uint32_t high = new_fpga ? forms.new_shutter_high : 1;
  const auto sensor = [&e, new_fpga](uint16_t reg, uint32_t v) {
    if (new_fpga) {
      e.rows.Fpga(BridgeOf10FF(reg), BridgeWordOf10FF(reg, uint16_t(v)));
    } else {
      e.rows.Sensor(reg, v);
    }
  };
  sensor(kHold10FF, 1);
  sensor(0x3020, e.shutter & 0xFF);
  sensor(0x3021, (e.shutter >> 8) & 0xFF);
  sensor(0x3022, (e.shutter >> 16) & high);
  e.rows.Fpga(cmos_fpga::kFrameLengthHigh, e.frame >> 16).Fpga(cmos_fpga::kFrameLengthLow, e.frame & 0xFFFF);
  sensor(kHold10FF, 0);
  return e;
}

uint16_t GainCode10FF(uint16_t percent) { return GainSteps(percent, kSteps03dB); }

uint16_t LineLength10FF(uint16_t level, bool deep, bool new_fpga, const Forms10FF& forms) {
  const std::span<const uint16_t> lines = new_fpga ? forms.new_lines : forms.legacy_lines;
  const uint16_t l = lines[std::min<size_t>(level, lines.size() - 1)];
  return deep ? uint16_t(l * 2) : l;
}

uint16_t BlackLevelValue10FF(uint32_t level, bool deep) { return deep ? uint16_t(level) : uint16_t(level << 4); }

HwList LegacyWindow10FF(uint16_t width, uint16_t height, uint16_t x, uint16_t y, const Forms10FF& forms) {
  const uint16_t ys = uint16_t(y + 8), xs = uint16_t(x + 12);
  HwList rows = CmosRows();
  const auto split = [&rows](uint16_t reg, uint16_t v) { rows.Sensor(reg, v & 0xFF).Sensor(uint16_t(reg + 1), (v >> 8) & 7); };
  split(0x303C, ys), split(0x303E, height), split(0x3040, xs), split(0x3042, width);
  if (forms.legacy_window_in_groups) {
    AddWindow(rows, kWindow8200, width / 4u, height, 1, 13);
  } else {
    AddWindow(rows, kWindow8200, width, height, 0, 13);
  }
  return rows;
}

RoiRect AlignRoi10FF(const RoiRect& in, bool new_fpga, const Forms10FF& forms) {
  if (new_fpga) return AlignRoi14FF(in);
  const RoiRect r{std::max(in.left, 0), std::max(in.top, 0), std::max(in.right, 0), std::max(in.bottom, 0)};
  return AlignRegion(r, {.column_step = forms.legacy_column_step, .row_step = 4, .min_width = kMinWidth10FF, .min_height = kMinHeight10FF},
                     int32_t(kWidth10FF), int32_t(kHeight10FF));
}

std::span<const uint16_t> TableA10FF(bool new_fpga) {
  return new_fpga ? std::span<const uint16_t>(kTableANew10FF) : std::span<const uint16_t>(kTableA10FF);
}
std::span<const uint16_t> TableB10FF() { return kTableB10FF; }
std::span<const uint16_t> TableC10FF() { return kTableC10FF; }
std::span<const uint16_t> TableD10FF() { return kTableD10FF; }
std::span<const uint16_t> Tables1219(char name) {
  switch (name) {
    case 'A': return kTableAHead1219;
    case 'E': return kTableE1219;
    case 'F': return kTableF1219;
    case 'G': return kTableG1219;
    case 'H': return kTableH1219;
    default: return {};
  }
}

// ---- Rows ----------------------------------------------------------------------------

namespace {
constexpr Forms10FF kForms10FF{.new_lines = kNewLines10FF, .legacy_lines = kLegacyLines10FF};
constexpr Row10FF kRow10FF{.label = "CModel10FF",
                           .version_pid = 0x1368,
                           .legacy_tag = "CheckChipIdV1",
                           .new_tag = "CheckChipIdV2",
                           .forms = kForms10FF,
                           .start_new = kStartNew10FF,
                           .start_legacy = kStartLegacy10FF};
constexpr Row10FF kRow10FE{.label = "CModel10FE",
                           .version_pid = 0x1367,
                           .forms = kForms10FF,
                           .start_new = kStartNew10FF,
                           .start_legacy = kStartLegacy10FF};
constexpr Row10FF kRow1219{.label = "CModel1219",
                           .version_pid = 0x1219,
                           .version_reg = 0xFCFF,
                           .other_version_reg = 0xFEFF,
                           .legacy_fpga_id = kLegacyFpgaId1219,
                           .forms = {.legacy_clock = 35.7,
                                     .new_lines_double = true,
                                     .new_shutter_high = 3,
                                     .new_lines = kNewLines1219,
                                     .legacy_lines = kLegacyLines1219,
                                     .depth_request_always = true,
                                     .legacy_trigger_checked = true,
                                     .gain_mode_from_argument = true,
                                     .legacy_column_step = 8,
                                     .legacy_window_in_groups = true,
                                     .rotate_always = true,
                                     .version_always = true},
                           .start_new = kStartNew1219,
                           .start_legacy = kStartLegacy1219};
}  // namespace

const Row10FF& RowCModel10FF() { return kRow10FF; }
const Row10FF& RowCModel10FE() { return kRow10FE; }
const Row10FF& RowCModel1219() { return kRow1219; }

// ---- Driver --------------------------------------------------------------------------

CModel10FF::CModel10FF(const Row10FF& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, FrameRowNamed(row.label).usb.endpoint, model, config, path,
            FrameRowNamed(row.label).usb.transfer_blocks, FrameRowNamed(row.label).usb.framing),
      PlUsb<CModel10FF>(model, config),
      m_row(row),
      m_frame(FrameRowNamed(row.label)) {
  PlBase::m_sensor = this;
}

CModel10FF::~CModel10FF() = default;

// The USB open, the version word where the product id reads one, then the identity of
// the generation; the version is kept only when the identity came.
HRESULT CModel10FF::OpenDevice() {
  OpenOutcome out;
  HRESULT hr = RunOpen(*this, kUsbOnly10FF, 0, out);
  if (FAILED(hr)) return hr;
  // The product id is known once the device is open.
  const uint16_t reg = product_id() == m_row.version_pid ? m_row.version_reg : m_row.other_version_reg;
  uint16_t version = 0;
  if (reg != 0 && FAILED(bReadFPGA(this, reg, &version))) version = 0;
  const bool fresh = NewFpga10FF(version);
  const bool by_fpga = fresh || m_row.legacy_fpga_id != 0;
  hr = PollIdentity(*this, IdentityForm10FF(by_fpga, fresh ? m_row.new_tag : m_row.legacy_tag),
                    fresh ? kFpgaId10FF : by_fpga ? m_row.legacy_fpga_id : kChipId10FF);
  if (FAILED(hr)) return hr;
  m_version = version;
  return S_OK;
}

FrameReadPlan CModel10FF::FrameRead() {
  FrameReadPlan plan = TrailerPlan(kAsGiven10FF, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.rotate12 = new_fpga() || m_row.forms.rotate_always;
  return plan;
}

// ---- Start, stop ---------------------------------------------------------------------

HRESULT CModel10FF::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel10FF::StopCamera() {
  if (new_fpga()) {
    (void)RunSteps(*this, *this, kStopNew10FF);
  } else {
    (void)RunSteps(*this, *this, kStopLegacy10FF);
  }
  return S_OK;
}

HRESULT CModel10FF::InitSensor() {
  return RunSteps(*this, *this, new_fpga() ? m_row.start_new : m_row.start_legacy);
}

uint32_t CModel10FF::Source(uint8_t src) {
  if (src == step_src::kConversionGain) return PlbGetCG();
  return 0;
}

HRESULT CModel10FF::Body(const Step& step) {
  switch (step.id) {
    case kBodyDepth10FF: return DepthRequest(1, PlbIsHighDepth() ? 1 : 0);
    case kBodyDepthReg10FF: return bWriteFPGA(this, cmos_fpga::kSampleDepth, PlbIsHighDepth() ? 1 : 0);
    case kBodyFullWindow10FF: SetSensorWindow(uint16_t(kWidth10FF), uint16_t(kHeight10FF), 0, 0); return S_OK;
    case kBodyTenMs10FF: return SetExpoTimeInternal(10000);
    default: return E_NOTIMPL;
  }
}

HRESULT CModel10FF::DepthRequest(uint16_t value, uint16_t index) {
  return VenReq({0, 0x22, value, index}, nullptr, 0, nullptr, true);
}

HRESULT CModel10FF::SensorWrite(uint16_t reg, uint8_t value) {
  if (new_fpga()) return bWriteFPGA(this, BridgeOf10FF(reg), BridgeWordOf10FF(reg, value));
  return CmosRegWrite(reg, value);
}

// ---- Settings ------------------------------------------------------------------------

// Every row goes out, the release included, and the first failure answers: a failed
// shutter write is not reported as a set exposure.
HRESULT CModel10FF::SetExpoTimeInternal(uint32_t time) {
  const bool fresh = new_fpga();
  const Exposure10FF e = Exposure10FFOf(time, line_length(), window_height(), m_row.forms, fresh);
  if (fresh) return HeldFpgaRows10FF(*this, e.rows);
  return WriteCmosRows(*this, e.rows);
}

HRESULT CModel10FF::SetExpoGainInternal(uint16_t gain) {
  if (new_fpga()) return bWriteFPGA(this, 0x1002, GainWord14FF(gain));
  return CmosRegWrite(0x3014, GainCode10FF(gain));
}

HRESULT CModel10FF::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool fresh = new_fpga();
  if (fresh) {
    const FpgaWords<4> size =
        FrameSize14FF(window_width(), window_height(), m_realtime.load(std::memory_order_relaxed) != 0);
    (void)bWriteFPGAList(this, size.data(), uint32_t(size.size()));
  }
  const uint16_t l = LineLength10FF(level, PlbIsHighDepth(), fresh, m_row.forms);
  m_line_length.store(l, std::memory_order_relaxed);
  return bWriteFPGA(this, cmos_fpga::kLineLength, l);
}

void CModel10FF::SetHighBitDepth(bool deep) {
  if (new_fpga() || m_row.forms.depth_request_always) {
    (void)DepthRequest(0, deep ? 0 : 1);
    win::SleepMs(10);
    (void)DepthRequest(1, deep ? 1 : 0);
  } else {
    (void)bWriteFPGA(this, cmos_fpga::kSampleDepth, deep ? 1 : 0);
  }
  (void)SetSpeed(m_speed, true);
}

HRESULT CModel10FF::SoftwareTrigger(uint16_t count) {
  CountHooks10FF hooks(count);
  if (!new_fpga()) {
    return RunSteps(*this, hooks, m_row.forms.legacy_trigger_checked ? std::span<const Step>(kTriggerLegacy1219)
                                                                     : std::span<const Step>(kTriggerLegacy10FF));
  }
  if (count == kRun10FF) return RunSteps(*this, hooks, kTriggerRun10FF);
  if (count == 0) return RunSteps(*this, hooks, kTriggerStop10FF);
  return RunSteps(*this, hooks, kTriggerCount10FF);
}

void CModel10FF::SetTriggerMode(uint8_t /*previous*/) {
  if (new_fpga()) {
    (void)RunSteps(*this, *this, std::span<const Step>(kTriggerModeNew10FF));
  } else {
    (void)RunSteps(*this, *this, std::span<const Step>(kTriggerModeLegacy10FF));
  }
}

// Legacy: the argument chooses; new: the pipeline's conversion gain, set before the call.
HRESULT CModel10FF::SetConversionGain(int32_t mode) {
  const bool high = new_fpga() && !m_row.forms.gain_mode_from_argument ? PlbGetCG() != 0 : mode != 0;
  return SensorWrite(0x3009, high ? 0x12 : 0x02);
}

HRESULT CModel10FF::SetBlackLevel(int32_t level) {
  const uint16_t v = BlackLevelValue10FF(uint32_t(level), PlbIsHighDepth());
  if (new_fpga()) return WriteHeldFpgaList(*this, BlackLevel14FF(uint32_t(level), PlbIsHighDepth()));
  const uint16_t rows[] = {kHold10FF, 1, 0x300A, uint16_t(v & 0xFF), 0x300B, uint16_t((v >> 8) & 1), kHold10FF, 0};
  return WriteHeldList(*this, rows);
}

HRESULT CModel10FF::DdrFlush() { return new_fpga() ? CmosDdrFlush(*this) : S_OK; }

HRESULT CModel10FF::SetRealtime(uint8_t mode) {
  m_realtime.store(mode, std::memory_order_relaxed);
  if (!new_fpga()) return S_OK;
  return bWriteFPGA(this, cmos_fpga::kRealTime, RealTimeValue(mode));
}

// The guide timer counts half milliseconds in 30-unit steps; a pulse whose steps do not
// fit the 16-bit value is refused rather than sent wrapped to a short one.
HRESULT CModel10FF::St4PlusGuide(uint32_t direction, uint32_t duration) {
  GuideRequest14FF g;
  if (!GuideRequest14FFOf(direction, duration, g)) return E_INVALIDARG;
  return VenReq({0, g.request, g.value, g.index}, nullptr, 0, nullptr, true);
}

// The legacy generation of 10FF and 10FE has no version word to give.
HRESULT CModel10FF::ReadFpgaVersion(uint16_t* version) {
  if (!new_fpga() && !m_row.forms.version_always) return E_NOTIMPL;
  if (version != nullptr) *version = m_version;
  return S_OK;
}

RoiRect CModel10FF::AlignRoi(const RoiRect& rect) { return AlignRoi10FF(rect, new_fpga(), m_row.forms); }

void CModel10FF::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(kWidth10FF), int32_t(kHeight10FF)};
  SetSensorWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

void CModel10FF::SetSensorWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y) {
  m_width.store(width, std::memory_order_relaxed);
  m_height.store(height, std::memory_order_relaxed);
  if (new_fpga()) {
    const FpgaWords<12> words = Window14FF(width, height, x, y);
    (void)bWriteFPGAList(this, words.data(), uint32_t(words.size()));
    (void)SetSpeed(m_speed, true);
    (void)DdrFlush();
    return;
  }
  (void)WriteCmosRows(*this, LegacyWindow10FF(width, height, x, y, m_row.forms));
  (void)SetSpeed(m_speed, true);
}

}  // namespace ostrel::models::cmos_a
