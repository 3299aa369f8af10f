/*
 * Starts, stops and adjusts four camera models around one sensor, turning speed level, depth and
 * exposure time into register writes to the sensor or the FPGA. A start runs one of two step
 * lists, and the runner calls back into Body for the table writes and into Source for the depth
 * value. Speed has to be set before exposure, because SetSpeedInternal stores the line length that
 * ApplyExposure later divides by. The resolution index and the high-depth state steer both
 * calculations, so they must be current before either is called.
 */
#include "models/common/chip_3037.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_230b_i2c.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

// The top bit is set, so FAILED() holds for this code. The identification step is marked kReturn,
// and the start therefore ends with it.
constexpr HRESULT kSensorIdTimeout = int32_t(0x8007001Fu);

// Bodies of the step lists.
constexpr uint16_t kBodyReset3037 = 1;       // the hardware reset (request 0x25)
constexpr uint16_t kBodyAwaitId3037 = 2;     // 0x3037 = 7
constexpr uint16_t kBodyStandby3037 = 3;     // the standby table
constexpr uint16_t kBodyStartTable3037 = 4;  // the 48-pair start table
constexpr uint16_t kBodyReadout3037 = 5;     // the readout mode of the index (sensor members)
constexpr uint16_t kBodyModeLists3037 = 6;   // the member's mode lists
constexpr uint16_t kBodySpeed3037 = 7;       // the pipeline's speed again, with force
constexpr uint16_t kBodyRunList3037 = 8;     // the member's run list
constexpr uint16_t kBodyExposure3037 = 9;    // 10000 us by the exposure rule

constexpr Step I2cStep(uint16_t reg, uint16_t value, OnFail fail) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = fail};
}
// The value is not fixed in the list: it comes from Source() when the step runs, 1 in high depth
// and 0 otherwise. This lets one constexpr list serve both depths.
constexpr Step DepthStep() {
  return {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};
}

// Sensor tables: (register, value) pairs, 0xFFFF pausing value ms.
constexpr uint16_t kStandby3037[] = {
    0x3009, 0x01, 0xFFFF, 20,   0x3011, 0x00, 0x301B, 0x00, 0x3037, 0x08, 0x3038, 0x00, 0x3039, 0x00,
    0x30AD, 0x49, 0x30AF, 0x54, 0x30B0, 0x33, 0x30B3, 0x0A, 0x30C4, 0x30, 0x3103, 0x03, 0x3104, 0x08,
    0x3107, 0x10, 0x310F, 0x01, 0x32E5, 0x06, 0x32E6, 0x00, 0x32E7, 0x1F, 0x32E8, 0x00, 0x32E9, 0x00,
    0x32EA, 0x00, 0x32EB, 0x00, 0x32EC, 0x00, 0x32EE, 0x00, 0x32F2, 0x02, 0x32F4, 0x00, 0x32F5, 0x00,
    0x32F6, 0x00, 0x32F7, 0x00, 0x32F8, 0x00, 0x32FC, 0x02, 0x3310, 0x11, 0x3338, 0x81, 0x333D, 0x00,
    0x3362, 0x00, 0x336B, 0x02, 0x336E, 0x11, 0x33B4, 0xFE, 0x33B5, 0x06, 0x33B9, 0x00, 0xFFFF, 5};
// The count includes the 0xFFFF pauses, which take a pair like a register does. A value dropped or
// added by mistake would shift every later register/value pair, and this check stops the build
// instead.
static_assert(std::size(kStandby3037) == 2 * 42);

constexpr uint16_t kStartTable3037[] = {
    0x310C, 0x01, 0x33BE, 0x21, 0x33BF, 0x21, 0x33C0, 0x2C, 0x33C1, 0x2C, 0x33C2, 0x21, 0x33C3, 0x2C,
    0x33C4, 0x20, 0x33C5, 0x00, 0x311C, 0x1E, 0x311D, 0x15, 0x311E, 0x72, 0x311F, 0x00, 0x3120, 0x5C,
    0x3121, 0x00, 0x3122, 0x72, 0x3123, 0x00, 0x3124, 0xC7, 0x3125, 0x01, 0x312D, 0x00, 0x312E, 0x01,
    0x312F, 0x15, 0x3131, 0x10, 0x3132, 0x00, 0x3133, 0x72, 0x3134, 0x00, 0x3137, 0x38, 0x3138, 0x00,
    0x3139, 0x00, 0x313A, 0x00, 0x313D, 0x00, 0x3140, 0x00, 0x3220, 0x89, 0x3221, 0x00, 0x3222, 0x54,
    0x3223, 0x00, 0x3226, 0x8D, 0x3227, 0x00, 0x32A9, 0x14, 0x32AA, 0x00, 0x32B3, 0x0A, 0x32B4, 0x00,
    0x33D6, 0x10, 0x33D7, 0x0F, 0x33D8, 0x0E, 0x33D9, 0x0C, 0x33DA, 0x06, 0xFFFF, 5};
static_assert(std::size(kStartTable3037) == 2 * 48);

// The readout modes of the sensor members: the frame length of the mode after 10 ms.
constexpr uint16_t kReadoutFull3037[] = {0xFFFF, 10, 0x302C, 0x61, 0x302D, 0x08, 0x302E, 0x00};
// The bytes spell 0x0009D8 = 2520 lines, and the full mode's 0x000861 = 2145. Exposure3037 counts
// back from the same two numbers, so a change here has to be made there too.
constexpr uint16_t kReadoutBinned3037[] = {0xFFFF, 10, 0x302C, 0xD8, 0x302D, 0x09, 0x302E, 0x00};

// The mode list M: eight pairs, four of them by the binned mode.
constexpr std::array<uint16_t, 16> ModeList3037(bool binned) {
  // The order matters: 0x3066 and 0x3101 must stay the last two pairs, because Ua34 sends only the
  // first 12 elements and writes those two registers from its own tail.
  return {0x3004, 0x01, 0x300D, uint16_t(binned ? 5 : 2), 0x3059, 0x12, 0x300E, uint16_t(binned ? 0x23 : 0x00),
          0x300F, 0x02, 0x3010, uint16_t(binned ? 1 : 0),  0x3066, 0x06, 0x3101, uint16_t(binned ? 0x31 : 0x30)};
}
// Its tail T, and T with the hold released (the still switch).
constexpr uint16_t kModeTail3037[] = {0x305C, 0x30, 0x305B, 0x30, 0x301B, 0x1E, 0x3015, 0x00, 0x3016, 0x00};
// The closing 0x3007 = 0 ends the hold that SwitchStill sets before its first mode write. That is
// why kRunStill3037 can skip the same pair at the head of the sensor run list.
constexpr uint16_t kModeTailRelease3037[] = {0x305C, 0x30, 0x305B, 0x30, 0x301B, 0x1E,
                                             0x3015, 0x00, 0x3016, 0x00, 0x3007, 0x00};
// Ua34's second list: 0x3101 stays 0x30 in both modes.
constexpr uint16_t kModeTailUa34[] = {0x3066, 0x06, 0x3101, 0x30, 0x301B, 0x1E, 0x3015, 0x00, 0x3016, 0x00};
// T without the 0x305C / 0x305B pairs (Ua35).
constexpr std::span<const uint16_t> kModeTailShort3037{kModeTail3037 + 4, 6};

constexpr uint16_t kRunSensor3037[] = {0x3007, 0x00, 0x305E, 0x0A, 0x3000, 0x06, 0xFFFF, 3,
                                       0x3000, 0x00, 0xFFFF, 25,   0x3008, 0x00};
// Unlike the sensor members' list, 0x305E gets 0 instead of 0x0A and 0x3008 is not written.
constexpr uint16_t kRunFpga3037[] = {0x3007, 0x00, 0x305E, 0x00, 0x3000, 0x06, 0xFFFF, 3, 0x3000, 0x00, 0xFFFF, 25};
// The still switch's run list: the sensor members' without the hold release.
constexpr std::span<const uint16_t> kRunStill3037{kRunSensor3037 + 2, std::size(kRunSensor3037) - 2};

// The start of the sensor members: reset, identification, standby (its failure ends
// it quietly), start table, readout mode and depth, mode lists, speed, run list.
constexpr Step kStartSensor3037[] = {step::Body(kBodyReset3037, OnFail::kReturn),
                                     step::Wait(30),
                                     step::Body(kBodyAwaitId3037, OnFail::kReturn),
                                     step::Body(kBodyStandby3037, OnFail::kIgnore),
                                     step::Body(kBodyStartTable3037, OnFail::kReturn),
                                     I2cStep(0x3007, 1, OnFail::kIgnore),
                                     step::Body(kBodyReadout3037, OnFail::kIgnore),
                                     DepthStep(),
                                     step::Body(kBodyModeLists3037, OnFail::kReturn),
                                     step::Body(kBodySpeed3037, OnFail::kIgnore),
                                     step::Body(kBodyRunList3037, OnFail::kReturn),
                                     step::Result0()};

// The FPGA members': the same to the start table (the standby's failure answered),
// the readout mode in 0x2000 at index 0 or 1, then after the run list an exposure of
// 10 ms, 600 ms of streaming, and the stream left running in video mode only.
constexpr Step kStartFpga3037[] = {step::Body(kBodyReset3037, OnFail::kReturn),
                                   step::Wait(30),
                                   step::Body(kBodyAwaitId3037, OnFail::kReturn),
                                   step::Body(kBodyStandby3037, OnFail::kReturn),
                                   step::Body(kBodyStartTable3037, OnFail::kReturn),
                                   I2cStep(0x3007, 1, OnFail::kIgnore),
                                   step::When(step_src::kResolution, Cond::kEqual, 0, 2),
                                   step::Write(0x2000, 0, OnFail::kIgnore),
                                   step::Wait(10),
                                   step::When(step_src::kResolution, Cond::kEqual, 1, 2),
                                   step::Write(0x2000, 1, OnFail::kIgnore),
                                   step::Wait(10),
                                   DepthStep(),
                                   step::Body(kBodyModeLists3037, OnFail::kReturn),
                                   step::Body(kBodySpeed3037, OnFail::kIgnore),
                                   step::Body(kBodyRunList3037, OnFail::kReturn),
                                   step::Body(kBodyExposure3037, OnFail::kIgnore),
                                   {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
                                   step::Wait(600),
                                   {.kind = StepKind::kTrigger, .value = 0, .fail = OnFail::kIgnore},
                                   step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                                   {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
                                   step::Result0()};

// The inner order of `lines` is a contract with LineLength3037, which picks a column by number: 0
// to 2 for USB 3, 3 and 4 for USB 2. The frame row receives two ids, pid and pid + 1, for example
// 0x10F8 and 0x10F9 for Ua17.
constexpr Row3037 Row3037Of(std::string_view label, uint16_t pid, Model3037 model,
                            std::array<std::array<uint16_t, 5>, 3> lines, uint16_t other, double binned_clock) {
  return {.frame = UncooledFrameRow(label, pid, uint16_t(pid + 1), 0, &kOpenUsbNoId, kTrailerPlus4),
          .model = model,
          .lines = lines,
          .other_level = other,
          .binned_clock = binned_clock};
}

// The length handed over counts elements, not pairs: 84 for the 42 pairs of the standby table.
HRESULT WriteTable(CUsb* usb, std::span<const uint16_t> table) {
  return WriteSonyI2CList(usb, table.data(), uint32_t(table.size()));
}

}  // namespace

// The driver keeps a reference to its row, not a copy, so a row must outlive every driver built on
// it, as these namespace-scope constants do. The closing 0 is the binned clock, which the sensor
// members' formula does not read.
const Row3037 kUa17 = Row3037Of("Ua17", 0x10F8, Model3037::kUa17,
                                {{{2044, 1680, 840, 11760, 3360}, {1400, 1106, 560, 8820, 2520},
                                  {1022, 840, 420, 5880, 1680}}},
                                3750, 0);
const Row3037 kUa19 = Row3037Of("Ua19", 0x4000, Model3037::kUa19,
                                {{{4200, 3360, 1680, 11760, 3360}, {3360, 2520, 1260, 8820, 2520},
                                  {2520, 1680, 840, 5880, 1680}}},
                                3750, 0);
// The binned clock is half of the 31.169 used at index 0. Exposure3037 doubles the line count at
// index 1, so the two factors cancel apart from rounding.
const Row3037 kUa34 = Row3037Of("Ua34", 0x1150, Model3037::kUa34,
                                {{{1200, 900, 480, 6000, 960}, {900, 600, 320, 4000, 640}, {700, 480, 240, 3000, 480}}},
                                900, 15.5845);
const Row3037 kUa35 = Row3037Of("Ua35", 0x1100, Model3037::kUa35,
                                {{{2400, 1800, 480, 6000, 960}, {1800, 1200, 320, 4000, 640}, {1400, 940, 240, 3000, 480}}},
                                900, 7.792);

// ---- Identification -----------------------------------------------------------------------

HRESULT AwaitSensorId(CUsb& usb, const SensorIdPoll& poll) {
  // Starting from zero keeps a failed first read from passing for the expected 7. The array has
  // room for two values, so at most two ids are compared, and an empty list succeeds on the first
  // round.
  std::array<uint8_t, 2> last{};
  const size_t n = std::min(poll.ids.size(), last.size());
  const uint64_t start = win::SteadyMs();
  for (;;) {
    bool all = true;
    for (size_t i = 0; i < n; ++i) {
      (void)bReadSonyI2C(&usb, poll.ids[i].reg, &last[i]);
      all = all && last[i] == poll.ids[i].value;
    }
    if (all) return S_OK;
    // The clock is checked after the reads, so a match in the last round still wins over the
    // time-out. With the default 2000 ms and 30 ms, and reads taking no time, rounds fall at 0, 30
    // and so on to 1980, and the one at 2010 gives up.
    if (win::SteadyMs() - start > poll.limit_ms) {
      if (n == 1) {
        OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx", "InitSensor", uint16_t(last[0]));
      } else {
        OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = [0x%04hx, 0x%04x]", "InitSensor", uint16_t(last[0]),
                           unsigned(last[1]));
      }
      return kSensorIdTimeout;
    }
    win::SleepMs(poll.pause_ms);
  }
}

HRESULT ReadVersionWordFeff(CUsb& usb, uint16_t* version) {
  // Refused before any request goes to the camera.
  if (version == nullptr) return E_POINTER;
  return ReadRegister(&usb, 0xFEFF, version);
}

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming Exposure3037(Model3037 model, uint32_t time_us, uint32_t line_length, uint8_t index,
                           double binned_clock) {
  const bool fpga = FpgaTiming3037(model);
  uint64_t x = 0;
  // A zero line length skips the division and leaves x at 0. CountBackLines then answers 1 line,
  // for example a frame of 2145 with shutter 2144 at index 0.
  if (line_length != 0) {
    if (fpga) {
      // Adding 0.5 before truncating rounds to the nearest line. Ua35 at index 1 with 10000 us and
      // line length 480: 10000 x 7.792 / 480 = 162.3, so x is 162, doubled below to 324, and the
      // shutter becomes 2520 - 324 = 2196.
      const double q = double(time_us) * (index == 0 ? kFpgaClock3037 : binned_clock) / double(line_length) + 0.5;
      // A quotient of 2^32 or more counts as 0 lines rather than the maximum, so it ends as the
      // shortest exposure. The doubled value below is capped instead.
      x = q >= 4294967296.0 ? 0 : uint64_t(q);
    } else {
      // This branch truncates without rounding. Ua17 with 10000 us at line length 1680 gives
      // exactly 325 at index 0; at index 1 the 162.5 becomes 162, doubled to 324. At 420, the
      // shortest line length in these members' rows, the longest time gives about 558 million
      // lines, so the 32-bit cast loses nothing.
      x = uint32_t(uint64_t(double(time_us) * kSensorClock3037 / (double(index + 1) * double(line_length))));
    }
  }
  // Doubling happens in 64 bits so that it cannot wrap before the cap. Ua34 at index 1 with 140 s
  // and line length 1 has x = 2181830000; twice that exceeds 32 bits and becomes 0xFFFFFFFF.
  const uint64_t lines = std::min<uint64_t>(index == 1 ? 2 * x : x, 0xFFFFFFFFu);
  // Up to 2137 lines fit the 2145-line frame, with shutter = 2145 - lines. From 2138 on the frame
  // grows to lines + 8 and the shutter stays at 8.
  ShutterTiming out = CountBackLines(uint32_t(lines), index == 1 ? 2520 : 2145, 8);
  // The sensor takes the frame length in 17 bits: two full bytes and one bit in 0x302E. Without
  // the cap, SensorTimingList3037 would cut off higher bits and send a much shorter frame.
  if (!fpga) out.frame = std::min<uint32_t>(out.frame, 0x1FFFF);
  return out;
}

HwList SensorTimingList3037(const ShutterTiming& t) {
  HwList l;
  // The hold is set first and released last, so the new frame length and shutter belong to one
  // update. Values go out low byte first: 2145 = 0x0861 is sent as 0x61, 0x08, 0.
  l.Fpga(0x3007, 1).Fpga(0x302C, t.frame & 0xFF).Fpga(0x302D, (t.frame >> 8) & 0xFF).Fpga(0x302E, (t.frame >> 16) & 1);
  l.Fpga(0x3034, t.shutter & 0xFF).Fpga(0x3035, (t.shutter >> 8) & 0xFF).Fpga(0x3036, (t.shutter >> 16) & 1);
  return l.Fpga(0x3007, 0);
}

// Releases the hold without setting it, so the caller must write 0x3007 = 1 first, as
// ApplyExposure does. A shutter of 0x12345 is sent as 0x45, 0x23, 1.
HwList ShutterList3037(uint32_t shutter) {
  HwList l;
  l.Fpga(0x3034, shutter & 0xFF).Fpga(0x3035, (shutter >> 8) & 0xFF).Fpga(0x3036, (shutter >> 16) & 1);
  return l.Fpga(0x3007, 0);
}

uint32_t LineLength3037(const Row3037& row, uint16_t level, bool usb3, uint8_t index, bool deep) {
  uint32_t l = row.other_level;
  if (level <= 2) {
    // Depth selects a column only for the USB 3 full frame; the USB 3 binned frame has one length
    // for both depths.
    const size_t column = usb3 ? (index != 0 ? 2 : deep ? 0 : 1) : (index != 0 ? 4 : 3);
    l = row.lines[level][column];
  }
  // The doubling covers other_level as well. Ua17 at level 1, USB 2, index 1, deep: 2 x 2520 =
  // 5040. Ua34 at level 7, USB 2, deep: 2 x 900 = 1800.
  return !usb3 && deep ? 2 * l : l;
}

// ---- Driver -------------------------------------------------------------------------------

CUa3037::CUa3037(const Row3037& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa3037>(row.frame, model, config, path), m_row(row) {}

CUa3037::~CUa3037() = default;

uint32_t CUa3037::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CUa3037::Body(const Step& step) {
  switch (step.id) {
    case kBodyReset3037: return ResetHW();
    case kBodyAwaitId3037: {
      const HRESULT hr = AwaitSensorId(*this, kSensorPoll3037);
      // Assigned on failure too, so a restart whose identification times out clears the flag left
      // by an earlier start, and the stop then leaves the sensor alone.
      m_identified = SUCCEEDED(hr);
      return hr;
    }
    case kBodyStandby3037: return WriteTable(this, kStandby3037);
    case kBodyStartTable3037: return WriteTable(this, kStartTable3037);
    case kBodyReadout3037: WriteReadoutMode(); return S_OK;
    case kBodyModeLists3037: return WriteModeLists(false);
    // The level itself may be unchanged, but the line length also depends on index and depth, so
    // it has to be written again at each start.
    case kBodySpeed3037: return SetSpeed(m_speed, true);
    case kBodyRunList3037: return Fpga() ? WriteTable(this, kRunFpga3037) : WriteTable(this, kRunSensor3037);
    // Relies on the speed step earlier in the list having stored the line length for this mode.
    case kBodyExposure3037: return ApplyExposure(10000);
    default: return E_NOTIMPL;
  }
}

HRESULT CUa3037::InitSensor() {
  return RunSteps(*this, *this, Fpga() ? std::span<const Step>(kStartFpga3037) : kStartSensor3037);
}

// Nothing is left to do here: the step list of InitSensor already ends with the sensor running.
HRESULT CUa3037::StartSensor() { return S_OK; }

void CUa3037::ShutdownCamera() {
  // The frame counter lives in the FPGA, so it is stopped whether or not the sensor was
  // identified, and before the sensor goes to standby.
  if (Fpga()) (void)TriggerFrames(0);
  if (m_identified) (void)WriteTable(this, kStandby3037);
  m_identified = false;
}

// Ua19 writes the full mode at index 0, the binned one at index 1 and nothing at other
// indexes; Ua17 the binned one at any index but 0. Nothing answered.
void CUa3037::WriteReadoutMode() {
  if (m_row.model == Model3037::kUa19 && index() > 1) return;
  const bool binned = Binned();
  (void)SetSensorMode(this, 0, binned ? 1 : 0);
  (void)WriteTable(this, binned ? std::span<const uint16_t>(kReadoutBinned3037) : kReadoutFull3037);
}

// At start each member's form, its first failure answered; in the still switch M and
// then T with the hold's release, nothing answered.
HRESULT CUa3037::WriteModeLists(bool still) {
  const auto m = ModeList3037(Binned());
  if (still) {
    (void)WriteTable(this, m);
    (void)WriteTable(this, kModeTailRelease3037);
    return S_OK;
  }
  switch (m_row.model) {
    case Model3037::kUa17: {
      // 16 elements of the mode list plus 10 of the tail, sent as one table. Ua19 sends the same
      // content as two tables and stops if the first fails.
      std::array<uint16_t, 26> mt{};
      std::copy(m.begin(), m.end(), mt.begin());
      std::copy(std::begin(kModeTail3037), std::end(kModeTail3037), mt.begin() + 16);
      return WriteTable(this, mt);
    }
    case Model3037::kUa19: {
      const HRESULT hr = WriteTable(this, m);
      return FAILED(hr) ? hr : WriteTable(this, kModeTail3037);
    }
    case Model3037::kUa34: {
      // Leaves out the last two pairs, 0x3066 and 0x3101. kModeTailUa34 supplies both, with 0x3101
      // fixed at 0x30 even when binned.
      const HRESULT hr = WriteTable(this, std::span<const uint16_t>(m).first(12));
      return FAILED(hr) ? hr : WriteTable(this, kModeTailUa34);
    }
    case Model3037::kUa35: {
      std::array<uint16_t, 22> mt{};
      std::copy(m.begin(), m.end(), mt.begin());
      std::copy(kModeTailShort3037.begin(), kModeTailShort3037.end(), mt.begin() + 16);
      return WriteTable(this, mt);
    }
  }
  return E_NOTIMPL;
}

// The FPGA members keep one mode until the next start: their switch does nothing.
HRESULT CUa3037::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  if (Fpga()) return S_OK;
  this->m_resolution = resolution;
  // index() reads this field, and the readout mode, mode lists, line length and exposure below all
  // depend on index(). It must therefore change before the first of them.
  m_resolution_link = resolution;
  (void)WriteSonyI2C(this, 0x3007, 1);
  WriteReadoutMode();
  (void)SetSampleDepth(this, 0, PlbIsHighDepth() ? 1 : 0);
  (void)WriteModeLists(true);
  // Speed precedes exposure because the exposure is computed from the line length that
  // SetSpeedInternal has just stored. Level 0 goes straight to SetSpeedInternal, while the way
  // back to video uses m_speed.
  if (still != 0) {
    // A still at speed level 0 with the video exposure.
    (void)SetSpeedInternal(0, false);
    win::SleepMs(5);
    (void)ApplyExposure(PlbGetExpoTime());
  } else {
    (void)SetSpeed(m_speed, true);
  }
  (void)WriteTable(this, kRunStill3037);
  return S_OK;
}

// ---- Trigger ----------------------------------------------------------------------------

HRESULT CUa3037::TriggerFrames(uint16_t count) {
  // A new count is written only after the counter has accepted 0. If that write fails, its error
  // is returned and no count follows. A count of 0 simply writes 0 twice.
  const HRESULT hr = WriteRegister(this, kFrames3037, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  return WriteRegister(this, kFrames3037, count);
}

HRESULT CUa3037::SoftwareTrigger(uint16_t count) {
  if (!Fpga()) return CSonyCmos::SoftwareTrigger(count);
  return TriggerFrames(count);
}

void CUa3037::SetTriggerMode(uint8_t previous) {
  if (!Fpga()) return CSonyCmos::SetTriggerMode(previous);
  (void)RunSteps(*this, *this, kTriggerModeSwitch);
}

// ---- Version, speed, depth ----------------------------------------------------------------

HRESULT CUa3037::ReadFpgaVersion(uint16_t* version) { return ReadVersionWordFeff(*this, version); }

HRESULT CUa3037::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength3037(m_row, level, Usb3(), index(), PlbIsHighDepth());
  // Stored before any register write, so later exposures use the new line length even when a write
  // below fails.
  m_line_length.store(l, std::memory_order_relaxed);
  switch (m_row.model) {
    case Model3037::kUa17: {
      // Four single writes, each sent; the last one answered.
      (void)WriteSonyI2C(this, 0x3007, 1);
      (void)WriteSonyI2C(this, 0x302F, l & 0xFF);
      (void)WriteSonyI2C(this, 0x3030, (l >> 8) & 0xFF);
      return WriteSonyI2C(this, 0x3007, 0);
    }
    case Model3037::kUa19: {
      // Same four writes as Ua17, but as one table. A line length of 3360 = 0x0D20 is sent as
      // 0x20, then 0x0D.
      const uint16_t pairs[] = {0x3007, 1, 0x302F, uint16_t(l & 0xFF), 0x3030, uint16_t((l >> 8) & 0xFF), 0x3007, 0};
      return WriteTable(this, pairs);
    }
    case Model3037::kUa34:
    // The longest line length of these two rows is 2 x 6000 = 12000, so the 16-bit cast loses
    // nothing.
    case Model3037::kUa35: return WriteRegister(this, 0x8000, uint16_t(l));
  }
  return E_NOTIMPL;
}

void CUa3037::SetHighBitDepth(bool deep) {
  // `deep` sets only the depth switch; the line length written afterwards follows
  // PlbIsHighDepth(). The pixel format must already be the new one when this is called, or the two
  // would disagree.
  if (Fpga()) {
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  } else {
    (void)SetSampleDepth(this, 0, deep ? 1 : 0);
  }
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CUa3037::ApplyExposure(uint32_t time) {
  const ShutterTiming x = Exposure3037(m_row.model, time, line_length(), index(), m_row.binned_clock);
  // The sensor members send frame length and shutter in one list with its own hold. The FPGA
  // members split the frame length instead, high word to 0x4000 and low word to 0x5000, after
  // setting the hold that ShutterList3037 releases. Only the result of the final sensor writes is
  // returned.
  if (!Fpga()) return SendSensorPairs(SensorTimingList3037(x));
  (void)WriteSonyI2C(this, 0x3007, 1);
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  (void)WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
  return SendSensorPairs(ShutterList3037(x.shutter));
}

HRESULT CUa3037::SetExpoTimeInternal(uint32_t time) { return ApplyExposure(time); }

// The 0x230B I2C board's law and registers: the same sensor family.
HRESULT CUa3037::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList230bI2c(gain)); }

}  // namespace ostrel::models::uncooled_a
