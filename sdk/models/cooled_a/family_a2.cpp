/*
 * Turns readout, conversion gain, depth, speed and exposure into register lists for the sensor and
 * the FPGA, and sends them for the CTecA2 camera driver. Free functions do the arithmetic and pick
 * the tables without touching the camera; the driver methods feed them its state and send the
 * result. Longer sequences are step lists, run by RunSteps, which call back into the driver
 * through the Steps hooks. A window write stores the window size and then forces the speed, which
 * sizes the frame memory, sets the line length and rewrites the exposure in that order, since each
 * builds on the one before.
 */
#include "models/cooled_a/family_a2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/composed_table.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/family_a_timing.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

struct Geometry {
  uint32_t width, height;
};
constexpr Geometry kModesA2[] = {{1920, 1200}, {960, 600}};
// Any index other than 1 falls back to the full frame, and A2SensorTable picks its tables by the
// same rule, so window and table stay matched.
Geometry ModeOfA2(uint8_t index) { return kModesA2[index == 1 ? 1 : 0]; }

// Line lengths are counted in these ticks: a line of 2108 lasts 2108 / 324 = 6.5 us.
constexpr double kSensorTicksPerUs = 324.0;  // the 324 MHz sensor clock
// Halved in integers this gives 0xFFFF, the most that the two 8-bit halves of the HTS register can
// take.
constexpr uint32_t kMaxSensorLine = 0x1FFFF;  // the sensor's HTS register holds half of it

// ---- Sensor tables ---------------------------------------------------------------------

constexpr HwTriple S(uint16_t reg, uint16_t value) { return {kTargetSensorA2, reg, value}; }
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
// A wait is an ordinary row with the wait marker as both target and register and the milliseconds
// as its value, so it keeps its place among the writes.
constexpr HwTriple W(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// The rows the tables open with: the normal tables select the readout mode on the FPGA
// and give the sensor 5 ms between reset and standby; the conversion-gain tables do
// neither. Byte 0x301F selects the sensor's readout.
constexpr std::array<HwTriple, 9> NormalHead(uint16_t index, uint16_t mode) {
  return {F(0x0400, index), S(0x0103, 1),    W(5),           S(0x0100, 0),   S(0x36E9, 0x80),
          S(0x36F9, 0x80),  S(0x301F, mode), S(0x3031, 0x0C), S(0x3038, 0x22)};
}
constexpr std::array<HwTriple, 7> CgHead(uint16_t mode) {
  return {S(0x0103, 1), S(0x0100, 0), S(0x36E9, 0x80), S(0x36F9, 0x80), S(0x301F, mode), S(0x3031, 0x0C),
          S(0x3038, 0x22)};
}
// The normal tables end with the black level and streaming; the others only stream.
constexpr HwTriple kNormalTail[] = {S(0x36E9, 0x44), S(0x36F9, 0x40), S(0x3907, 0x00), S(0x3908, 0x11),
                                    S(0x0100, 1)};
constexpr HwTriple kCgTail[] = {S(0x36E9, 0x44), S(0x36F9, 0x40), S(0x0100, 1)};

// The rows particular to each table. The exposure rows of the normal tables (which
// the low-conversion-gain tables drop) and the offsets 0x3210-0x3213 carry values
// chosen here.
constexpr HwTriple kNormalExposure0[] = {S(0x3E00, 0x00), S(0x3E01, 0x4F), S(0x3E02, 0xA0)};
// Read with the packing in A2ExposureOf, 0x27 and 0xA0 stand for 39 * 32 + 10 * 2 = 1268 lines.
constexpr HwTriple kNormalExposure1[] = {S(0x3E00, 0x00), S(0x3E01, 0x27), S(0x3E02, 0xA0)};
constexpr HwTriple kLowCg0[] = {S(0x3200, 0x00), S(0x3201, 0x00), S(0x3202, 0x00), S(0x3203, 0x00),
                                S(0x3204, 0x07), S(0x3205, 0xCF), S(0x3206, 0x04), S(0x3207, 0xBF),
                                S(0x3209, 0x90), S(0x320B, 0xB8), S(0x3210, 0x00), S(0x3211, 0x04),
                                S(0x3212, 0x00), S(0x3213, 0x04), S(0x3227, 0x43), S(0x3907, 0x00)};
// These agree with the computed values for this readout: 0x041E is 1054, half a line of 2108, and
// 0x0280 is 640, the shortest frame of 636 plus 4.
constexpr HwTriple kLowCg1[] = {S(0x320C, 0x04), S(0x320D, 0x1E), S(0x320E, 0x02), S(0x320F, 0x80)};
// Only the high byte of the frame length varies, as the low byte is 0. 0x0A gives 2560 and 0x05
// gives 1280, which are the shortest high-gain frames of 2556 and 1276 in A2ExposureOf plus 4.
constexpr std::array<HwTriple, 11> HighCgRows(uint16_t frame_high, uint16_t r3220, uint16_t r3e01) {
  return {S(0x320C, 0x06), S(0x320D, 0x2E), S(0x320E, frame_high), S(0x320F, 0x00),
          S(0x3220, r3220), S(0x3620, 0x08), S(0x363F, 0xF0),      S(0x3E13, 0x40),
          S(0x3E00, 0x00), S(0x3E01, r3e01), S(0x3E02, 0xA0)};
}
constexpr auto kHighCg0 = HighCgRows(0x0A, 0xA3, 0x4F);
constexpr auto kHighCg1 = HighCgRows(0x05, 0xA7, 0x27);

// The value for 0x301F has to fit both the readout and the gain: normal and low-gain tables share
// 0x52 and 0x54, and the high-gain tables use the next value up, 0x53 and 0x55.
constexpr auto kNormalHead0 = NormalHead(0, 0x52);
constexpr auto kNormalHead1 = NormalHead(1, 0x54);
constexpr auto kLowHead0 = CgHead(0x52);
constexpr auto kLowHead1 = CgHead(0x54);
constexpr auto kHighHead0 = CgHead(0x53);
constexpr auto kHighHead1 = CgHead(0x55);

// The rows between the known ones are placeholders (composed_table.h).
constexpr auto kTableNormal0 = ComposeTable<81>(kNormalHead0, kNormalExposure0, kNormalTail, kTargetSensorA2, 29);
constexpr auto kTableNormal1 = ComposeTable<76>(kNormalHead1, kNormalExposure1, kNormalTail, kTargetSensorA2, 31);
constexpr auto kTableLowCg0 = ComposeTable<87>(kLowHead0, kLowCg0, kCgTail, kTargetSensorA2, 37);
constexpr auto kTableLowCg1 = ComposeTable<78>(kLowHead1, kLowCg1, kCgTail, kTargetSensorA2, 41);
constexpr auto kTableHighCg0 = ComposeTable<70>(kHighHead0, kHighCg0, kCgTail, kTargetSensorA2, 43);
constexpr auto kTableHighCg1 = ComposeTable<80>(kHighHead1, kHighCg1, kCgTail, kTargetSensorA2, 47);

// Every table resets the sensor, puts it to standby and ends streaming.
constexpr bool Framed(std::span<const HwTriple> t, size_t reset_at) {
  return t[reset_at] == S(0x0103, 1) && t.back() == S(0x0100, 1);
}
// The normal tables carry the reset in row 1 because row 0 is the FPGA's mode row; the others
// start with it. A change to a head or tail that breaks this fails the build.
static_assert(Framed(kTableNormal0, 1) && Framed(kTableNormal1, 1) && Framed(kTableLowCg0, 0) &&
              Framed(kTableLowCg1, 0) && Framed(kTableHighCg0, 0) && Framed(kTableHighCg1, 0));
// Pins the total length too: in 81 rows the five-row tail fills 76 to 80, which puts 0x3908 at 79;
// in 76 rows it lands at 74.
static_assert(kTableNormal0[79] == S(0x3908, 0x11) && kTableNormal1[74] == S(0x3908, 0x11));

// ---- Step lists --------------------------------------------------------------------------

constexpr uint8_t kSrcHighCg = 1;
constexpr uint16_t kBodyModeTableA2 = 1;    // the high-conversion-gain table with high CG, else the normal one
constexpr uint16_t kBodyNormalTable = 2;
constexpr uint16_t kBodyFullWindowA2 = 3;
constexpr uint16_t kBodySpeedA2 = 4;        // SetSpeed(current level, force)
constexpr uint16_t kBodyTriggerSource = 5;
constexpr uint16_t kBodyTriggerMode = 6;

// 0xB200 pulses the stream hold; the release runs on every way out.
constexpr Step kFlushHold[] = {step::Guarded(0xB200, 1, OnFail::kReturn), step::Wait(30)};
constexpr Step kFlushRelease[] = {step::Write(0xB200, 0), step::Wait(1)};
constexpr StepList kFlush{.steps = kFlushHold, .close = kFlushRelease, .close_from = 0};

// Unlike the writes around it in the trigger-source list, whose failures are ignored, a failed
// flush ends that list.
constexpr Step FlushEnding() { return {.kind = StepKind::kDdrFlush, .fail = OnFail::kEnd}; }

// The trigger-source writer (on: trigger mode). Its failures end it unreported.
constexpr Step kTriggerSource[] = {
    step::Guarded(0x0100, 0, OnFail::kEnd),
    step::Body(kBodyModeTableA2, OnFail::kEnd),
    step::Body(kBodySpeedA2, OnFail::kIgnore),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 3),
    step::Write(0xEE00, 1, OnFail::kIgnore),
    FlushEnding(),
    step::Write(0xEC00, 1, OnFail::kIgnore),
    step::When(step_src::kTrigger, Cond::kZero, 0, 7),
    step::Write(0xEC00, 0, OnFail::kIgnore),
    FlushEnding(),
    step::Write(0x0100, 0, OnFail::kIgnore),
    {.kind = StepKind::kSonyI2c, .reg = 0x0100, .value = 0, .fail = OnFail::kIgnore},
    step::Wait(30),
    {.kind = StepKind::kSonyI2c, .reg = 0x0100, .value = 1, .fail = OnFail::kIgnore},
    step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
};

// The trigger-mode switch, also the middle of the start-up: the stream is paused
// around it and resumed whatever the writer did.
constexpr Step kTriggerMode[] = {
    step::Pause(1),
    step::Write(0x0100, 0, OnFail::kIgnore),
    step::Wait(10),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Body(kBodyTriggerSource, OnFail::kIgnore),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
    step::Wait(50),
    step::Pause(0),
    step::Wait(10),
};

constexpr ListTriple kStartupList[] = {{kTargetFpga, 0x1F0C, 9}, {kTargetFpga, 0x1F0D, 0}, {kTargetFpga, 0x1F0E, 0}};

// The start-up reports only its last bulk request and the stream enable.
constexpr Step kInitSensor[] = {
    step::Wait(50),
    step::Body(kBodyNormalTable, OnFail::kIgnore),
    step::Body(kBodyFullWindowA2, OnFail::kIgnore),
    step::Wait(30),
    step::Body(kBodyTriggerMode, OnFail::kIgnore),
    step::Triples(kStartupList, OnFail::kReturn),
    step::Write(0xEE00, 1, OnFail::kKeep),
};

// Between the guarded stop and the arm: the sensor restarts.
constexpr Step kSensorRestart[] = {step::I2c(0x0100, 0), step::Wait(5), step::I2c(0x0100, 1), step::Result0()};

// ---- Frame values ----------------------------------------------------------------------

constexpr OpenTailStep kOpenTail[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpenA2{.chip_reg = 0xFF00, .tail = kOpenTail};
constexpr VersionedTrailer kTrailerA2[] = {{0, {.length = 68, .divisor = 180.0}}};
constexpr UsbConstants kUsbA2 = UsbConstantsOf(SensorBase::kSonyCmos);
constexpr uint32_t kCapsReload = 0x1;
constexpr uint32_t kCapsTailLight = 0x10;
// First version word that counts as having the tail light; GetCaps compares with >=, so 0x0420
// itself is included.
constexpr uint16_t kTailLightFrom = 0x0420;

// Builds the frame row shared by the mono and colour classes. Each class answers to two
// consecutive product ids: 0x1509 also covers 0x150A.
constexpr FrameRow FrameOfA2(std::string_view label, uint16_t pid) {
  return {.label = label,
          .subsystem = 30,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kNone,
          .usb = kUsbA2,
          .chip_id = 0x2110,
          .open = &kOpenA2,
          .trailer = kTrailerA2,
          .stop_form = kOwnForm,
          .caps = kCapsReload,
          .ring_bytes = 512000000};
}

}  // namespace

const A2Row kCTecA2Mono = {.frame = FrameOfA2("CTecA2Mono", 0x1509)};
const A2Row kCTecA2Color = {.frame = FrameOfA2("CTecA2Color", 0x1485)};

// ---- Arithmetic ----------------------------------------------------------------------

A2Exposure A2ExposureOf(const A2ExposureInputs& in, uint32_t time_us) {
  A2Exposure r;
  // Shortest frame in lines for the readout; high conversion gain roughly doubles it. An index
  // above 1 takes the value of readout 1 without high gain.
  switch (in.resolution) {
    case 0: r.min_frame = in.high_cg ? 2556 : 1256; break;
    case 1: r.min_frame = in.high_cg ? 1276 : 636; break;
    default: r.min_frame = 636; break;
  }
  // Lines left between the shortest frame and 65531, so that adding 4 to the frame length stays
  // within 16 bits. For a shortest frame of 1256 this is 64275.
  const uint16_t k = uint16_t(65531 - r.min_frame);
  // Microseconds gained over those k lines when the line grows by one tick: 64275 / 324 rounds to
  // 198.
  const int64_t step = int64_t(std::trunc(double(k) * 1000000.0 / 324000000.0 + 0.5));
  // Exposure reachable without stretching the line: 2108 * 64275 / 324 gives 418184 us. A result
  // outside 32 bits counts as 0 in the next statement.
  const double longest = std::trunc(double(in.line_length) * k * 1000000.0 / 324000000.0 + 0.5);
  const int64_t m = longest >= 0 && longest < 4294967296.0 ? int64_t(longest) : 0;
  int64_t stretched = in.line_length;
  // Past that limit the line is lengthened instead of the frame. For 1000000 us on a line of 2108,
  // 581816 us are missing; 581816 / 198 + 1 = 2939 more ticks make 5047.
  if (int64_t(time_us) - m >= 1) stretched += (int64_t(time_us) - m) / step + 1;
  // The sensor takes half the line, so an odd length could not be represented; 5047 becomes 5048.
  stretched += stretched & 1;
  r.stretched = uint32_t(std::max<int64_t>(stretched, 0));
  // The sensor holds half the line; the lines and the frame period follow the line it
  // really runs, or above ~26 s the exposure and the period would disagree.
  const uint32_t hts = std::min(r.stretched, kMaxSensorLine) / 2;
  r.sensor_line = hts * 2;
  // Guards the division below: the line length can still be 0 when no speed has been set.
  if (r.sensor_line == 0) {
    r.lines = 1;  // no line length yet: one line
  } else {
    // Exposure in lines of the length the sensor really runs: 1000000 us at 5048 ticks gives
    // 64183, with the fraction dropped.
    const double u = double(time_us) / (double(r.sensor_line) / kSensorTicksPerUs);
    // An exposure past the longest line the sensor can run tops out at its longest frame.
    r.lines = u <= 0 ? 0 : u >= 65535.0 ? 0xFFFFu : uint32_t(u);
  }
  // A short exposure leaves the frame at its minimum; only the exposure rows get the smaller line
  // count.
  r.vts = std::clamp<uint32_t>(r.lines, r.min_frame, 0xFFFF);
  // The frame period is handed to the FPGA in ticks of 27 MHz, a twelfth of the sensor clock. In
  // the example 5048 * 64187 / 12 gives 27001331, just over one second. The product is formed in
  // 64 bits because it can pass 32, and the result is capped at 48 because three 16-bit registers
  // hold it.
  const uint64_t product = uint64_t(r.sensor_line) * (r.vts + 4);
  r.period = std::min<uint64_t>(uint64_t(double(product) * 27000000.0 / 324000000.0), 0xFFFFFFFFFFFFull);
  // Tells the caller to put the sensor to standby before sending the list: in trigger mode, or
  // from 10 s upward.
  r.standby_first = in.trigger || time_us > 9999999;
  const uint32_t u = r.lines;
  // The list ends by setting 0x0100 to 1, which also ends the standby the caller may have written,
  // so that row has to stay last. The line count is split over three registers and loses its
  // lowest bit: 64183 goes out as 0x07, 0xD5 and 0xB0. The example's period goes out as 0, 0x019C
  // and 0x01F3.
  r.list.Sensor(0x320C, hts >> 8)
      .Sensor(0x320D, hts & 0xFF)
      .Sensor(0x322E, r.vts >> 8)
      .Sensor(0x322F, r.vts & 0xFF)
      .Sensor(0x3230, 0x00)
      .Sensor(0x3231, 0x04)
      .Sensor(0x320E, (r.vts + 4) >> 8)
      .Sensor(0x320F, (r.vts + 4) & 0xFF)
      .Sensor(0x3E00, (u >> 13) & 0x0F)
      .Sensor(0x3E01, (u >> 5) & 0xFF)
      .Sensor(0x3E02, ((u >> 1) & 0x0F) << 4)
      .Fpga(0x0700, uint32_t(r.period >> 32))
      .Fpga(0x0500, uint32_t(r.period >> 16) & 0xFFFF)
      .Fpga(0x0600, uint32_t(r.period) & 0xFFFF)
      .Sensor(0x0100, 1);
  return r;
}


uint32_t A2LineBase(uint8_t resolution, bool high_cg, bool deep, uint8_t conversion_gain) {
  // Checked before the gain, so an index above 1 keeps 2108 even with high conversion gain.
  if (resolution > 1) return 2108;
  if (high_cg) return 3162;
  if (resolution == 0 && (deep || conversion_gain != 0)) return 3000;
  return 2108;
}

int32_t A2LineLength(uint8_t resolution, uint8_t conversion_gain, bool deep, uint16_t level, bool usb3) {
  const bool high_cg = conversion_gain == 1 || conversion_gain == 2;
  const uint32_t base = A2LineBase(resolution, high_cg, deep, conversion_gain);
  // Level 0 is the slowest, with four times the base line; any level from 2 up runs the base line
  // itself.
  const uint32_t factor = level == 0 ? 4 : level == 1 ? 2 : 1;
  const uint32_t line = std::min<uint32_t>(base * factor, 0xFFFE);
  // USB 2 stretches the line tenfold after the cap. The longest case, 3162 * 4 * 10 = 126480,
  // still fits the sensor's limit of 0x1FFFF, so no clamping is needed at the default exposure
  // stretch of none.
  return int32_t(usb3 ? line : line * 10);
}

HwList A2WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  // Width and left edge are sent in units of four columns: 1920 goes out as 480. The two lowest
  // bits are dropped, so callers need aligned columns; the 16-column step in A2AlignRoi provides
  // them.
  return l.Fpga(0x0800, (w & 0xFFFF) >> 2).Fpga(0x0900, h & 0xFFFF).Fpga(0x0A00, (x & 0xFFFF) >> 2).Fpga(0x0B00, y & 0xFFFF);
}

A2BlackLevel A2BlackLevelOf(uint16_t level, bool deep) {
  // An 8-bit level is scaled by 16 to the deep scale and then split over two registers: level 20
  // becomes 320, which is 0x40 low and 1 high. Ten bits are kept.
  const uint16_t v = deep ? level : uint16_t(level << 4);
  return {uint16_t(v & 0xFF), uint16_t((v >> 8) & 3)};
}

RoiRect A2AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, width, height);
}

std::span<const HwTriple> A2SensorTable(A2Table kind, uint8_t index) {
  const bool one = index == 1;
  switch (kind) {
    case A2Table::kNormal: return one ? std::span<const HwTriple>(kTableNormal1) : kTableNormal0;
    case A2Table::kLowCg: return one ? std::span<const HwTriple>(kTableLowCg1) : kTableLowCg0;
    case A2Table::kHighCg: return one ? std::span<const HwTriple>(kTableHighCg1) : kTableHighCg0;
  }
  // Reached only by a value outside the enum; the empty span adds no rows.
  return {};
}

// ---- Driver --------------------------------------------------------------------------

class CTecA2::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA2& d) : d_(d) {}

  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.Deep() ? 1 : 0;
      case kSrcHighCg: return d_.HighCg() ? 1 : 0;
      default: return 0;
    }
  }
  // Turns a step's id into a driver call. Calls can nest: the start-up list runs the trigger-mode
  // list, which runs the trigger-source list, each with its own Steps object.
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyModeTableA2: return d_.HighCg() ? d_.WriteCgTable(A2Table::kHighCg) : d_.WriteNormalTable();
      case kBodyNormalTable: return d_.WriteNormalTable();
      case kBodyFullWindowA2: return d_.WriteFullWindow();
      case kBodySpeedA2: return d_.SetSpeed(d_.m_speed, true);
      case kBodyTriggerSource: return d_.WriteTriggerSource();
      case kBodyTriggerMode: return d_.RunTriggerMode();
      // An id without a case fails its step with E_NOTIMPL, so a new body constant needs a case
      // here.
      default: return E_NOTIMPL;
    }
  }

 private:
  CTecA2& d_;
};

CTecA2::CTecA2(const A2Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA2>(row.frame, model, config, path) {}

CTecA2::~CTecA2() = default;

// Gains 1 and 2 use the same sensor table and line base; register 0x0C00, written by
// SetConversionGain, is what tells them apart.
bool CTecA2::HighCg() const {
  const uint8_t cg = PlbGetCG();
  return cg == 1 || cg == 2;
}

// The bases add the defect-table bit (model flag 56).
uint32_t CTecA2::GetCaps() {
  // The tail-light bit depends on the version word kept at open, so a later ReadFpgaVersion does
  // not change it.
  return CUsb::GetCaps() | m_frame.caps | (m_version >= kTailLightFrom ? kCapsTailLight : 0);
}

// Read from the camera at every query (the open keeps the word of 0xFE00).
HRESULT CTecA2::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  uint16_t word = 0;
  const HRESULT hr = ReadRegister(this, 0xFEFF, &word);
  // The caller's value is left as it was when the read fails.
  if (SUCCEEDED(hr)) *version = word;
  return hr;
}

// ---- Start, stop ---------------------------------------------------------------------

HRESULT CTecA2::InitSensor() {
  Steps hooks(*this);
  // The order matters: the table resets the sensor, so the window, line length and exposure have
  // to be written after it, and the stream is enabled last.
  return RunSteps(*this, hooks, std::span<const Step>(kInitSensor));
}

void CTecA2::ShutdownCamera() {
  (void)WriteRegister(this, 0x0100, 0);
}

HRESULT CTecA2::DdrFlush() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, kFlush);
}

HRESULT CTecA2::SetRealtime(uint8_t mode) {
  // The flag is stored before the write because WriteFrameMemory passes it to the ring list at
  // each later window or speed change. It stays set even when the write fails.
  m_realtime_on = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_depth);
}

// ---- Tables, window, frame memory ------------------------------------------------------

HRESULT CTecA2::WriteTable(A2Table kind) {
  return Send(HwList(kTargetSensorA2).Append(A2SensorTable(kind, m_resolution)));
}

HRESULT CTecA2::WriteNormalTable() {
  const HRESULT hr = WriteTable(A2Table::kNormal);
  if (FAILED(hr)) return hr;
  // Comes after the table, whose reset would otherwise come later than this write. It is skipped
  // if the table could not be sent.
  return WriteSonyI2C(this, 0x3222, 0x02);
}

HRESULT CTecA2::WriteCgTable(A2Table kind) {
  const HRESULT hr = WriteTable(kind);
  // The table resets the sensor, so the window is written again, always the full one: a region set
  // before does not survive this call. Only a failed table is reported.
  if (FAILED(hr)) return hr;
  (void)WriteFullWindow();
  return S_OK;
}

HRESULT CTecA2::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored first because the forced speed below sizes the frame memory from these two fields,
  // which WriteFrameMemory receives as its arguments.
  m_window_width = w & 0xFFFF;
  m_window_height = h & 0xFFFF;
  (void)Send(A2WindowList(w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT CTecA2::WriteFullWindow() {
  const Geometry g = ModeOfA2(m_resolution);
  return WriteWindow(g.width, g.height, 0, 0);
}

void CTecA2::WriteFrameMemory(uint32_t w, uint32_t h) {
  const bool deep = Deep();
  // Kept for SetRealtime, which writes this depth back when realtime is switched off.
  m_ring_depth = RingOf(w, h, deep).depth;
  (void)Send(RingList(w, h, deep, m_realtime_on != 0));
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CTecA2::SetExpoTimeInternal(uint32_t time) {
  const A2Exposure r = A2ExposureOf(
      {.line_length = line_length(), .resolution = m_resolution, .high_cg = HighCg(), .trigger = Trigger()}, time);
  // Standby comes before the list, and the list's last row starts streaming again.
  if (r.standby_first) (void)WriteSonyI2C(this, 0x0100, 0);
  return Send(r.list);
}

HRESULT CTecA2::SetExpoGainInternal(uint16_t gain) {
  const A2Gain g = GainCodeOf(kCoarseFine40, gain);
  (void)WriteSonyI2C(this, 0x3E08, g.coarse);
  // Only the fine half's result is returned; a failed coarse write goes unreported.
  return WriteSonyI2C(this, 0x3E09, g.fine);
}

HRESULT CTecA2::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t exposure = PlbGetExpoTime();
  // Frame memory is set up first for the stored window and the present depth, and the line length
  // is stored before the exposure is computed, since SetExpoTimeInternal reads it back through
  // line_length().
  WriteFrameMemory(m_window_width, m_window_height);
  const uint8_t cg = PlbGetCG();
  // Keeps the line without the speed factor or the USB 2 stretch; m_line_length below holds the
  // full value. At full readout, 8-bit, gain 0, level 1 on USB 3 these are 2108 and 4216.
  m_line_base = uint16_t(A2LineBase(m_resolution, cg == 1 || cg == 2, Deep(), cg));
  // Relaxed order makes this one value readable from another thread without tearing, but says
  // nothing about the fields written around it.
  m_line_length.store(A2LineLength(m_resolution, cg, Deep(), level, Usb3()), std::memory_order_relaxed);
  return SetExpoTimeInternal(exposure);
}

void CTecA2::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0100, 0);
  // The argument sets only the FPGA's depth register below, while line length and frame memory
  // follow Deep(). The driver's own pixel format therefore has to be changed before this call, or
  // the two disagree.
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)(HighCg() ? WriteCgTable(A2Table::kHighCg) : WriteNormalTable());
  (void)SetSpeed(m_speed, true);
  (void)DdrFlush();
  (void)WriteRegister(this, 0x0100, Trigger() ? 0 : 0xFFFF);
  // By now the stream register is back at 0xFFFF for free running, or left at 0 in trigger mode,
  // where SoftwareTrigger starts the frame.
  win::SleepMs(1);
}

// ---- Region ----------------------------------------------------------------------------

RoiRect CTecA2::AlignRoi(const RoiRect& rect) {
  const Geometry g = ModeOfA2(m_resolution);
  return A2AlignRoi(rect, int32_t(g.width), int32_t(g.height));
}

void CTecA2::WriteRoiRegisters(const RoiRect& rect) {
  // An all-zero rectangle stands for the full frame; as a window it would have no width or height.
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
    (void)WriteFullWindow();
    return;
  }
  (void)WriteWindow(uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top), uint32_t(rect.left),
                    uint32_t(rect.top));
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT CTecA2::WriteTriggerSource() {
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, std::span<const Step>(kTriggerSource));
  // Failures inside the list stay here, so the trigger-mode list carries on and resumes the
  // stream.
  return S_OK;
}

HRESULT CTecA2::RunTriggerMode() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, std::span<const Step>(kTriggerMode));
}

// The previous mode is not needed: the steps work from the driver's present state.
void CTecA2::SetTriggerMode(uint8_t /*previous*/) {
  (void)RunTriggerMode();
}

// The board arms one frame per call: whatever the count, the sensor restarts and the
// trigger register gets 2.
HRESULT CTecA2::SoftwareTrigger(uint16_t /*count*/) {
  NoStepHooks hooks;
  return TriggerFrames(*this, hooks, 0x0100, 2, kSensorRestart);
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT CTecA2::SetConversionGain(int32_t gain) {
  (void)DdrFlush();
  uint16_t mode = 0;
  // Only the low byte counts, so 256 is treated as gain 0.
  if ((gain & 0xFF) != 0) {
    (void)CallExpoProcTime();
    (void)WriteCgTable(A2Table::kHighCg);
    // Any non-zero gain other than 1 is written as 2.
    mode = (gain & 0xFF) == 1 ? 1 : 2;
  } else {
    (void)WriteCgTable(A2Table::kLowCg);
    (void)CallExpoProcTime();
  }
  // The only result reported; failures of the flush, the table and the exposure before it are
  // dropped.
  return WriteRegister(this, 0x0C00, mode);
}

HRESULT CTecA2::SetBlackLevel(int32_t level) {
  const A2BlackLevel b = A2BlackLevelOf(uint16_t(level), Deep());
  (void)WriteSonyI2C(this, 0x3908, b.low);
  // The result covers the high bits only; a failed write of the low byte goes unreported.
  return WriteSonyI2C(this, 0x3907, b.high);
}

// Level 0 answers the heater-off write's result.
HRESULT CTecA2::SetHeat(int32_t level) {
  // The namespace has to be spelled out: a plain SetHeat would look up this member first and hide
  // the shared function.
  return ostrel::SetHeat(Port(), level);
}

int32_t CTecA2::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::cooled_a
