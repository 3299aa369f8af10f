/*
 * Drives one camera model by turning settings into ordered lists of FPGA register writes. The free
 * functions only calculate: they take numbers and return counts or write lists, so they can be
 * checked without a camera, and the class sends their results. A start runs the sensor table,
 * trains the link, then sets the window. SetSensorWindow stores the window size before it triggers
 * the speed path, because the frame ring and the exposure are both worked out from the stored
 * size. The trigger code shares the control word at 0x10C0 with the exposure code, and both finish
 * by writing the word plus one.
 */
#include "models/group2/cm2818_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cm2804_driver.h"
#include "models/common/cm2809_driver.h"
#include "models/common/cm28_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

// File-local names of this driver (a named namespace: unity builds join the folder's files).
namespace cm2818 {

// Trigger mode 1 selects this source, and SoftwareTrigger compares the current source with it to
// decide whether to send a pulse.
constexpr uint8_t kSoftwareSource = 5;

// Driver sources and members of the start-up list.
constexpr uint8_t kSrcDeepC800 = 1;  // 0x8400 when deep: 0x4400 becomes 0xC800
constexpr uint8_t kSrcModeList = 2;  // 1 or 2 for those modes, else 0
constexpr uint8_t kSrcTraining = 3;  // the training state read last
constexpr uint16_t kMemberTraining = 1;
constexpr uint16_t kBodyWindow = 1;

// A nonzero src names a value that Steps::Source supplies while the list runs, which is how one
// constant table serves both depths: 0x4400 + 0x8400 = 0xC800.
constexpr ListTriple F(uint16_t reg, uint16_t value, uint8_t src = 0) { return {kTargetFpga, reg, value, src}; }

// The sensor start table: 108 rows over sensor registers 0x1002 to 0x11C0, of which the
// first six and the last three are the camera's. The 99 between them are placeholder
// writes into 0x1120-0x1182, a range no setting of this driver touches; the simulator
// takes any value. Replace them with the sensor maker's values when a real camera is at hand.
constexpr auto kStartTable = [] {
  constexpr ListTriple head[] = {F(0x1002, 0x0000), F(0x1014, 0x0001), F(0x1022, 0x0001),
                                 F(0x1020, 0x3021), F(0x1028, 0x0003), F(0x1029, 0x0B5A)};
  constexpr ListTriple tail[] = {F(0x11BE, 0x10B6), F(0x11BF, 0x00B1), F(0x11C0, 0x0030)};
  std::array<ListTriple, 108> table{};
  size_t n = 0;
  for (const ListTriple& t : head) table[n++] = t;
  // The fill stops where the tail must begin, so it covers indices 6 to 104. With i running from 0
  // to 98, the last row is register 0x1182 with value 0x6262.
  for (uint16_t i = 0; n < table.size() - std::size(tail); ++i) table[n++] = F(uint16_t(0x1120 + i), uint16_t(i * 0x0101));
  for (const ListTriple& t : tail) table[n++] = t;
  return table;
}();
// Pins the three joints of the table: the last head row, the last filler row and the last tail
// row. Changing the table size or either end without the other breaks the build here.
static_assert(kStartTable[5].reg == 0x1029 && kStartTable[104].reg == 0x1182 && kStartTable[107].reg == 0x11C0);

// The depth-dependent row comes first and the write of 1 to 0x1F11 last before the wait, so
// training begins with the link already configured. InitSensor writes 0 to 0x1F11 once the state
// has become 1.
constexpr ListTriple kTrainingStart[] = {F(0x10C1, 0x4400, kSrcDeepC800), F(0x1030, 1), F(0x1040, 1),
                                         F(0x1070, 7), F(0x1F11, 1), {kTargetWait, kTargetWait, 25}};

constexpr ListTriple kMode0[] = {step::Pair(0x1F31, 0), step::Pair(0x10C0, 0x088C), step::Pair(0x10C0, 0x088D), step::Pair(0x0E00, 0),
                                 step::Pair(0x0D00, 0)};
// Unlike the other two mode tables, this one writes 0x10C1 again, between the control word and its
// plus-one write. Mode 1 therefore ends with 0x4400 at either depth, replacing the 0xC800 that a
// deep start wrote before training.
constexpr ListTriple kMode1[] = {step::Pair(0x1F31, 1),      step::Pair(0x10C0, 0x088C), step::Pair(0x10C1, 0x4400),
                                 step::Pair(0x10C0, 0x088D), step::Pair(0x0E00, 0),      step::Pair(0x0D00, 0)};
constexpr ListTriple kMode2[] = {step::Pair(0x1F31, 0), step::Pair(0x10C0, 0x088C), step::Pair(0x10C0, 0x088D), step::Pair(0x0E00, 1),
                                 step::Pair(0x0D00, 1)};
constexpr ListTriple kDepth8[] = {step::Pair(0x10C0, 0x080C), step::Pair(0x10C1, 0x4400), step::Pair(0x0200, 0), step::Pair(0x10C0, 0x080D)};

// Loading, training (the first state read without a pause, then up to nine more 2 ms
// apart), trained, windowed, running.
constexpr Step kInitSensor[] = {
    step::Triples(kStartTable),
    step::Triples(kTrainingStart),
    step::Read(0x1F12, kMemberTraining, OnFail::kIgnore),
    step::When(kSrcTraining, Cond::kNotEqual, 1, 1),
    step::Poll(0x1F12, 1, 9, 2, "InitSensor", kMemberTraining),
    step::Wait(2),
    step::Write(0x1F11, 0, OnFail::kIgnore),
    step::Wait(2),
    step::Write(0x1060, 1, OnFail::kIgnore),
    step::Body(kBodyWindow, OnFail::kIgnore),
    step::When(kSrcModeList, Cond::kEqual, 0, 1),
    step::Table(kMode0, OnFail::kIgnore),
    step::When(kSrcModeList, Cond::kEqual, 1, 1),
    step::Table(kMode1, OnFail::kIgnore),
    step::When(kSrcModeList, Cond::kEqual, 2, 1),
    step::Table(kMode2, OnFail::kIgnore),
    step::Write(0x107B, 54, OnFail::kIgnore),
    step::Write(0x1F13, 1, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0x0200, .value = 0, .src = step_src::kDepth},
};

constexpr UsbConstants kUsb = UsbConstantsOf(SensorBase::kSonyCmos);
constexpr OpenTailStep kRevisionVersionTail[] = {{.op = OpenTailOp::kRevisionByte},
                                                 {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
// The chip id is read before the tail, and a wrong id ends the open with no register written.
constexpr OpenForm kOpen{.chip_reg = 0xFF00, .tail = kRevisionVersionTail};
constexpr VersionedTrailer kFooter68[] = {
    {0, {.length = 68, .from = FieldFrom::kTrailerStart, .counter_at = 48, .stamp_at = 56, .divisor = 100.0}}};

// These ids share one switch in Steps::Body with kBodyWindow, so the three values must stay
// distinct.
constexpr uint16_t kBodyTriggerOff = 2;
constexpr uint16_t kBodyTriggerOn = 3;

// A step built here ends its list on failure and hands the error back, where most start-up steps
// carry on.
constexpr Step Held(StepKind kind, uint16_t value = 0) { return {.kind = kind, .value = value, .fail = OnFail::kReturn}; }

// The trigger stop: the stream paused around the trigger word's off and on, resumed on
// every way out (a failure is still the answer).
constexpr Step kTriggerStopSteps[] = {Held(StepKind::kPause, 1),  step::Wait(10), step::Body(kBodyTriggerOff, OnFail::kReturn),
                                      step::Wait(1), step::Body(kBodyTriggerOn, OnFail::kReturn), step::Wait(1),
                                      Held(StepKind::kDdrFlush)};
constexpr Step kTriggerStopRelease[] = {Held(StepKind::kPause, 0), step::Wait(10)};
constexpr StepList kTriggerStop{.steps = kTriggerStopSteps, .close = kTriggerStopRelease, .close_from = 0};

// Signed 64-bit on purpose: F is often a total minus E and can drop below zero. Deep, speed 0,
// 300000 us gives E = 60000 and F = 40000 - 60000 = -20000, which Cm2818ExposureOf clamps to 0.
struct Choice {
  int64_t e, u, f;
};

// E, U and F of a microseconds at the settings' mode, speed and depth.
Choice ChooseUnits(const Cm2818Settings& s, int64_t a) {
  // Except in the final fallback, E x U comes to about 18 a, less rounding, as the sensor counts
  // 1/18 us. Larger units lose resolution but keep E within 16 bits, so the branches run from
  // short times to long ones and their order matters.
  const bool mode1 = s.mode == 1;
  const uint16_t spd = s.speed;
  // Where F is a total minus E, the two add up to a fixed frame length. At speed 0, 40000 units of
  // 90 make 200 ms; at speed 1, 50000 units of 36 make 100 ms. A longer exposure therefore
  // shortens F by the same count.
  if (a <= 0xFFFF) {
    if (mode1) {
      if (spd == 0) return {a / 5, 90, 40000 - a / 5};
      if (spd == 1) return {a / 2, 36, 50000 - a / 2};
      // At 8 bits the unit is halved to 9 for finer steps, so the count doubles: 1000 us gives E =
      // 2000, U = 9, F = 63535.
      if (a <= 0x8000) return s.deep ? Choice{a, 18, 0xFFFF - a} : Choice{2 * a, 9, 0xFFFF - 2 * a};
      return {a, 18, s.deep ? 0xFFFF - a : 800};
    }
    if (s.deep) return {a / 5, 90, (spd == 0 ? 40000 : 28570) - a / 5};
    if (spd == 0) return {a / 5, 90, 40000 - a / 5};
    if (spd == 1) return {a / 2, 36, 50000 - a / 2};
    // Unit 19 does not divide 18 a evenly, so the product is divided instead: 10000 us gives
    // 180000 / 19 = 9473 and F = 56062.
    return {18 * a / 19, 19, 0xFFFF - 18 * a / 19};
  }
  // 0x1FFFF is the largest time whose half still fits 16 bits.
  if (a <= 0x1FFFF) {
    if (s.deep && !mode1) return {a / 5, 90, (spd == 0 ? 40000 : 28570) - a / 5};
    if (spd == 0) return {a / 5, 90, 40000 - a / 5};
    // Past 100000 us the remainder 50000 - a / 2 would reach zero or less, so a fixed 100 takes
    // over.
    if (spd == 1) return {a / 2, 36, a > 100000 ? 100 : 50000 - a / 2};
    return {a / 2, 36, a <= 67568 ? 800 : 200};
  }
  if (a <= 0x4FFFF) {
    const int64_t e = a / 5;
    if (s.deep) return {e, 90, spd == 0 ? 40000 - e : (a <= 142857 ? 28570 - e : 600)};
    return {e, 90, spd == 0 ? (a <= 200000 ? 40000 - e : 100) : 100};
  }
  // Each limit from here down is the largest time whose quotient still fits 16 bits: 0x9FFFF / 10
  // and 65535999 / 1000 both give 65535. When changing a divisor, change its limit and its unit
  // too, since the unit is 18 times the divisor.
  if (a <= 0x9FFFF) return {a / 10, 180, 100};
  if (a <= 0x13FFFF) return {a / 20, 360, 10};
  if (a <= 0x31FFFF) return {a / 50, 900, 10};
  if (a <= 0x63FFFF) return {a / 100, 1800, 10};
  if (a <= 65535999) return {a / 1000, 18000, 10};
  // From 65536000 us on, no divisor above fits, and the same triple is returned whatever the time.
  return {0xFFFF, 19, 0xFFFF};
}

}  // namespace cm2818

// ---- Arithmetic ------------------------------------------------------------------------------------

uint16_t Cm2818ControlWord(uint8_t mode, bool trigger) {
  // Bit 4 carries the trigger and bit 7 mode 1, so mode 1 with the trigger gives 0x089C. Bit 0
  // stays clear, which lets callers form the closing write by adding 1.
  return uint16_t(0x080C | (trigger ? 0x10 : 0) | (mode == 1 ? 0x80 : 0));
}

// Sends nothing: the caller sends x.list, and the other fields expose the intermediate numbers.
Cm2818Exposure Cm2818ExposureOf(const Cm2818Settings& s, uint32_t time_us) {
  static constexpr std::array<uint32_t, 3> kColumns = {80, 40, 26};
  static constexpr std::array<uint32_t, 3> kRows = {5120, 2560, 1664};
  const cm2818::Choice c = cm2818::ChooseUnits(s, time_us);
  Cm2818Exposure x;
  // A few edges of the table (a deep 0.2-0.33 s exposure at speed 0, 2a at a = 0x8000)
  // leave the 16-bit ranges: the counts stay inside them.
  x.e = uint32_t(std::clamp<int64_t>(c.e, 0, 0xFFFF));
  // Needs no clamp, because the largest unit is 18000.
  x.u = uint32_t(c.u);
  x.f = uint32_t(std::clamp<int64_t>(c.f, 0, 0xFFFF));
  // 64-bit products: F x U x 139 passes 32 bits from U = 900 on (about 1.3 s).
  x.t = uint64_t(x.f) * x.u * 139 / 50;
  // Units of 1/18 us times 139 / 50 give about 50 ticks per microsecond: 2000 x 90 x 139 / 50 =
  // 500400 for 10 ms. The largest product, 65535 x 18000, gives 3279371400, which still fits the
  // two 16-bit halves written below.
  x.v = uint64_t(x.e) * x.u * 139 / 50;
  // Equals the frame ticks plus 2500: 9507600 becomes 9510100.
  x.p = (uint64_t(x.f) * x.u * 139 / 10 + 12500) / 5;
  // Keeps a mode above 2 from reading past the ends of the two tables.
  const size_t m = std::min<size_t>(s.mode, 2);
  // The share of the full area that the window covers, applied to F. The width is cut to whole
  // blocks of 64 columns before the floating-point part starts.
  const double r = double(s.window_width / 64) * x.f / kColumns[m] * s.window_height / kRows[m];
  // Only nine tenths of the reduction is applied. A 2560 x 2560 window in mode 0 with F = 38000
  // has r = 9500, so s = 38000 - 28500 x 0.9 = 12350; a full window leaves s equal to F.
  x.s = uint32_t(std::clamp(double(x.f) - (double(x.f) - r) * 0.9, 0.0, 65535.0));
  const TickWords t = SplitTicks(x.t), v = SplitTicks(x.v), p = SplitTicks(x.p);
  const uint16_t word = Cm2818ControlWord(s.mode, s.trigger);
  x.list.Fpga(0x1F20, t.high).Fpga(0x1F21, t.low).Fpga(0xEC05, 0).Fpga(0xEC06, v.high).Fpga(0xEC10, v.low);
  x.list.Fpga(0xEC24, 0).Fpga(0xEC0C, p.high).Fpga(0xEC25, p.low).Fpga(0xEC30, p.high).Fpga(0xEC31, p.low);
  // The sensor counts must stay between the control word and its plus-one write, which latches
  // them. Unit, scaled frame count and exposure count each go to a pair of registers that must
  // receive the same value.
  x.list.Fpga(0x10C0, word).Fpga(0x10C7, x.u).Fpga(0x10E6, x.u).Fpga(0x10C8, x.s).Fpga(0x10E7, x.s);
  x.list.Fpga(0x10C9, x.e).Fpga(0x10E8, x.e).Fpga(0x10C0, word + 1);
  return x;
}

// Not a code of a law: the gain as a 5.7 fixed-point factor, its fraction bit by bit.
uint16_t Cm2818GainValue(uint32_t gain_percent) {
  uint32_t fraction = 0;
  double rest = double(gain_percent % 100) / 100.0;
  // Doubling moves the next binary digit above the point. For 150 %, 0.5 becomes 1.0 at once, so
  // bit 6 is set and nothing remains; with the whole part that makes 0xC0. Digits past the seventh
  // are dropped, not rounded.
  for (int bit = 6; bit >= 0; --bit) {
    rest *= 2;
    if (rest >= 1.0) {
      fraction |= 1u << bit;
      rest -= 1.0;
    }
  }
  // The mask leaves five bits for the whole factor, so 31 is the largest it holds. At 3200 % the
  // whole part wraps to 0, and 3299 % yields only its fraction, 0x07E.
  return uint16_t((((gain_percent / 100) << 7) & 0xF80) | fraction);
}

// Turns a window in output pixels into sensor coordinates, which are two or three times larger in
// modes 1 and 2. The block arithmetic expects x and width on the 64-column grid that AlignRoi
// produces.
HwList Cm2818WindowList(uint8_t mode, uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint16_t& first_row) {
  uint32_t columns = 0, last = 0;
  switch (mode) {
    case 1:
      // The high byte is the last block of 64 sensor columns and the low byte the first: the full
      // 2560 columns double to 5120, giving blocks 0 to 79.
      columns = (2 * (x + width) / 64 - 1) * 256 + (2 * x / 64 & 0xFF);
      last = 2 * (y + height) - 1;
      first_row = uint16_t(2 * y);
      break;
    case 2:
      // Three times 1664 is 4992, 128 short of 5120. The +1 here and the +127 below make up the
      // difference, so the full mode 2 window also ends at block 79 and row 5119.
      columns = (3 * (x + width) / 64 + 1) * 256 + (3 * x / 64 & 0xFF);
      last = 3 * (y + height) + 127;
      first_row = uint16_t(3 * y);
      break;
    default:
      columns = ((x + width) / 64 - 1) * 256 + (x / 64 & 0xFF);
      last = y + height - 1;
      first_row = uint16_t(y);
      break;
  }
  HwList list;
  // Width and x are sent in units of four pixels, height and y in rows. These four keep output
  // coordinates; only 0x1100 and 0x1102 are scaled.
  return list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, x / 4).Fpga(0x0B00, y).Fpga(0x1100, columns).Fpga(0x1102, last);
}

Cm2818Ring Cm2818RingOf(uint32_t width, uint32_t height, bool deep, bool realtime) {
  Cm2818Ring r;
  const uint64_t pixels = uint64_t(width) * height;
  r.ring = FrameRing(pixels * (deep ? 2 : 1), kRingMargin);
  // Realtime writes a depth of 0 but leaves r.ring.depth intact, so the driver can still remember
  // the real number of frames.
  r.ring_list.Fpga(0xB600, realtime ? 0 : r.ring.depth)
      .Fpga(0xB800, r.ring.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, r.ring.slot_bytes >> 16)
      .Fpga(0xBC00, r.ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, r.ring.ring_bytes >> 16);
  // Counts the frame in units of 16 bytes, plus 4; deep samples take two bytes, hence the divisor
  // of 8. A 128 x 32 frame at 8 bits gives 260, written as remainder 4 in the high byte of 0x5A00
  // and quotient 4 in 0x5C00.
  const uint64_t q = pixels / (deep ? 8 : 16) + 4;
  r.packing_list.Fpga(0x5A00, uint32_t(q % 64) << 8).Fpga(0x5C00, uint32_t(q / 64));
  return r;
}

int16_t Cm2818TemperatureTenths(uint16_t raw) {
  // Device data: a code past the sensor's range must not wrap into a plausible reading.
  const double degrees = std::trunc((double(raw) - 80) * 0.625 + 30);
  // Clamping comes before the cast because converting an out-of-range double to int16_t is
  // undefined. Code 65535 works out at 409390 tenths and is returned as 32767.
  return int16_t(std::clamp(degrees * 10, double(std::numeric_limits<int16_t>::min()),
                            double(std::numeric_limits<int16_t>::max())));
}

// ---- The model ----------------------------------------------------------------------------------------

// clang-format off
const Cm2818Row kCm2818{
    .frame = {.label = "CM2818", .subsystem = 28, .pids = {0x151C, 0x151D}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 50.0, .usb = cm2818::kUsb, .chip_id = 0x426A,
              .open = &cm2818::kOpen, .trailer = cm2818::kFooter68, .start_form = kStartSensor,
              .stop_form = kOwnForm, .caps = kCapsBodyA, .ring_bytes = kFrameMemoryBytes, .ring_margin = kRingMargin},
    .start_window = 5120,
    .area_divisor_columns = {80, 40, 26},
    .area_divisor_rows = {5120, 2560, 1664},
};
// clang-format on

class Cm2818Driver::Steps final : public StepHooks {
 public:
  // Holds a reference only, so an instance must not outlive the driver; both users create one on
  // the stack around RunSteps.
  explicit Steps(Cm2818Driver& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.Deep() ? 1 : 0;
      case cm2818::kSrcDeepC800: return d_.Deep() ? 0x8400 : 0;
      // Any resolution other than 1 or 2 counts as 0, so exactly one of the three mode tables runs
      // in a start.
      case cm2818::kSrcModeList: return d_.m_resolution == 1 || d_.m_resolution == 2 ? d_.m_resolution : 0;
      case cm2818::kSrcTraining: return d_.m_training_state;
      default: return 0;
    }
  }
  // Lets the read and poll steps store into the driver's training state, which Source then returns
  // to the condition deciding whether to poll at all.
  uint16_t* Member(uint16_t id) override { return id == cm2818::kMemberTraining ? &d_.m_training_state : nullptr; }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      // A start goes back to the full window of the chosen mode, discarding an earlier region.
      case cm2818::kBodyWindow: return d_.SetSensorWindow(d_.FullWidth(), d_.FullHeight(), 0, 0);
      case cm2818::kBodyTriggerOff: return d_.ApplyTriggerMode(false);
      case cm2818::kBodyTriggerOn: return d_.ApplyTriggerMode(true);
      default: return E_NOTIMPL;
    }
  }

 private:
  Cm2818Driver& d_;
};

Cm2818Driver::Cm2818Driver(const Cm2818Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SonyUsbDriver<Cm2818Driver>(row.frame, model, config, path, cm2818::kSoftwareSource),
      PlUsb<Cm2818Driver>(model, config),
      m_window_width(row.start_window),
      m_window_height(row.start_window) {
  PlBase::m_sensor = this;
}

Cm2818Driver::~Cm2818Driver() = default;

uint32_t Cm2818Driver::FullWidth() const {
  // At least 1, so that count - 1 below cannot wrap when the record lists no modes. A resolution
  // past the end uses the last entry.
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)].width;
}
uint32_t Cm2818Driver::FullHeight() const {
  // Must clamp exactly as FullWidth does, or width and height could come from different modes.
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)].height;
}

Cm2818Settings Cm2818Driver::Snapshot() const {
  return {.mode = m_resolution,
          .speed = m_speed,
          .deep = Deep(),
          .trigger = Trigger(),
          .window_width = m_window_width,
          .window_height = m_window_height};
}

// ---- Start and stop -------------------------------------------------------------------------------

HRESULT Cm2818Driver::StartCamera(uint8_t resolution) {
  // Must come first: it receives the requested resolution, and the steps after it read
  // m_resolution.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2818Driver::InitSensor() {
  m_training_state = 0;  // a failed first read counts as untrained
  Steps hooks(*this);
  // The list loads the table, starts training and reads the state once. Only if that is not 1 does
  // it poll up to nine more times, and a poll that never sees 1 ends the start with 0x1F11 still
  // at 1. After training, most steps ignore failures.
  return RunSteps(*this, hooks, std::span<const Step>(cm2818::kInitSensor));
}

HRESULT Cm2818Driver::StopCamera() {
  // No register is written here; the call just waits.
  win::SleepMs(10);
  return S_OK;
}

HRESULT Cm2818Driver::StartSensor() {
  if (Trigger()) {
    (void)SetExpoTimeInternal(10);
    win::SleepMs(10);
    // The short exposure of 10 goes in before the trigger word, and CallExpoProcTime runs again
    // after the source is set. A failure here returns before 0xEE00 is written, so the stream is
    // not enabled.
    const HRESULT hr = ApplyTriggerMode(true);
    if (FAILED(hr)) return hr;
    (void)SetTriggerSource(m_trigger_source);
    (void)CallExpoProcTime();
  }
  (void)WriteRegister(this, 0xEE00, 1);
  return DdrFlush();
}

// ---- Window and frame memory ----------------------------------------------------------------------

HRESULT Cm2818Driver::SetSensorWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  // Stored before SetSpeed is called, as the ring and the scaled frame count are computed from
  // these members.
  m_window_width = width & 0xFFFF;
  m_window_height = height & 0xFFFF;
  uint16_t first_row = 0;
  const HwList list = Cm2818WindowList(m_resolution, width & 0xFFFF, height & 0xFFFF, x & 0xFFFF, y & 0xFFFF, first_row);
  (void)WriteRegister(this, 0x1101, first_row);
  (void)Send(list);
  (void)SetSpeed(m_speed, true);
  // The flush comes after all the window, ring and exposure writes, and its result alone is
  // returned.
  return DdrFlush();
}

HRESULT Cm2818Driver::ConfigDdrFrames(uint32_t width, uint32_t height) {
  const Cm2818Ring r = Cm2818RingOf(width, height, Deep(), m_realtime_mode != 0);
  // Kept for SetRealtime, which passes it on; it is 0 until this method has run once.
  m_ring_frames = r.ring.depth;
  (void)Send(r.ring_list);
  return Send(r.packing_list);
}

// The level is ignored because the exposure takes m_speed from Snapshot. The ring is sized first,
// then the exposure is applied again.
HRESULT Cm2818Driver::SetSpeedInternal(uint16_t /*level*/, bool /*force*/) {
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  return CallExpoProcTime();
}

RoiRect Cm2818Driver::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, kCm2818Grid, int32_t(FullWidth()), int32_t(FullHeight()));
}

void Cm2818Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // An all-zero rectangle stands for the full frame of the current mode.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(FullWidth()), int32_t(FullHeight())};
  (void)SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

HRESULT Cm2818Driver::SetRealtime(uint8_t mode) {
  // Storing the mode matters beyond this call: the next ConfigDdrFrames uses it to choose between
  // depth 0 and the real depth.
  m_realtime_mode = mode;
  return SetRealtimeFrameSize(Port(), mode, m_ring_frames);
}

void Cm2818Driver::SetPixelFormat(uint8_t /*previous*/) {
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)Port().StreamReset();
  win::SleepMs(1);
  const bool mode1 = m_resolution == 1;
  // Built at run time because mode 1 needs its own control word and keeps 0x4400 where the others
  // take 0xC800. The first and last pairs bracket the change, as in the start-up tables.
  const ListTriple deep[] = {step::Pair(0x10C0, mode1 ? 0x088C : 0x080C), step::Pair(0x10C1, mode1 ? 0x4400 : 0xC800),
                             step::Pair(0x0200, m_pixel_format == 1 ? 1 : 3),
                             step::Pair(0x10C0, mode1 ? 0x088D : 0x080D)};
  NoStepHooks none;
  (void)SendHostPairs(*this, none, m_pixel_format != 0 ? std::span<const ListTriple>(deep) : cm2818::kDepth8);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 0);
}

// ---- Exposure, gain, temperature, sequencer -------------------------------------------------------

HRESULT Cm2818Driver::SetExpoTimeInternal(uint32_t time) { return Send(Cm2818ExposureOf(Snapshot(), time).list); }

HRESULT Cm2818Driver::SetExpoGainInternal(uint16_t gain) {
  // One value goes to both gain registers. Only the second write's result is returned.
  const uint16_t value = Cm2818GainValue(gain);
  (void)WriteRegister(this, 0x10CD, value);
  return WriteRegister(this, 0x10EC, value);
}

HRESULT Cm2818Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  uint16_t raw = 0;
  // A failed read is the answer; the caller's value stays as it was.
  const HRESULT hr = ReadRegister(this, 0x1261, &raw);
  if (FAILED(hr)) return hr;
  *temperature = Cm2818TemperatureTenths(raw);
  return S_OK;
}

HRESULT Cm2818Driver::SetSequencerMode(uint8_t mode) { return SetSequencerEnableEC50(*this, *this, mode); }

HRESULT Cm2818Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // The camera takes the entry's time in microseconds as given, unconverted.
  HwList list;
  // 0xEC52 selects the entry, so it must precede the two halves of the time.
  list.Fpga(0xEC52, step).Fpga(0xEC44, time >> 16).Fpga(0xEC46, time & 0xFFFF);
  return Send(list);
}

HRESULT Cm2818Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  HwList list;
  list.Fpga(0xEC52, step).Fpga(0xEC43, Cm2818GainValue(gain));
  const HRESULT hr = Send(list);
  return FAILED(hr) ? hr : S_OK;
}

// ---- Trigger ------------------------------------------------------------------------------------------

HRESULT Cm2818Driver::ApplyTriggerMode(bool on) {
  // Uses the requested state, not the stored trigger mode, so SoftwareTrigger can switch the word
  // off and on without changing the setting.
  const uint16_t word = Cm2818ControlWord(m_resolution, on);
  HwList list;
  list.Fpga(0x10C0, word).Wait(80).Fpga(0x10C2, on ? 704 : 736).Fpga(0xEC00, on ? 1 : 0).Wait(10).Fpga(0x10C0, word + 1);
  return Send(list);
}

HRESULT Cm2818Driver::Pulse() {
  HwList list;
  // Starting from 0 guarantees a rising edge whatever level was left before.
  list.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0);
  return Send(list);
}

void Cm2818Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    case 0:
      (void)ApplyTriggerMode(false);
      (void)WriteRegister(this, 0xEC29, 0);
      // Exposure and gain are both applied again only if the sequencer register was cleared.
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();
      break;
    case 1:
      (void)SetExpoTimeInternal(10);
      win::SleepMs(10);
      (void)ApplyTriggerMode(true);
      (void)SetTriggerSource(cm2818::kSoftwareSource);
      break;
    case 2:
      (void)SetExpoTimeInternal(10);
      win::SleepMs(10);
      (void)ApplyTriggerMode(true);
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
      break;
    default: break;
  }
  (void)DdrFlush();
  (void)CallExpoProcTime();
  (void)Pause(0);
}

HRESULT Cm2818Driver::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // 0xFFFF switches the trigger word off, 0 runs the stop list, and any other count is a burst.
  if (count == 0xFFFF) {
    hr = ApplyTriggerMode(false);
    return FAILED(hr) ? hr : S_OK;
  }
  if (count == 0) {
    Steps hooks(*this);
    hr = RunSteps(*this, hooks, cm2818::kTriggerStop);
    return FAILED(hr) ? hr : S_OK;
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  // With another source and no mixed triggering, the count is set and the pulse is left to that
  // source.
  if (m_trigger_source == cm2818::kSoftwareSource || m_mixed_trigger.load(std::memory_order_relaxed) != 0) {
    if (FAILED(hr = Pulse())) return hr;
  }
  return S_OK;
}

}  // namespace ostrel::models::group2
