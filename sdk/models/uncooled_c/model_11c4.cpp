/*
 * Turns resolution index, speed level, depth, exposure and gain into register writes, mostly
 * expressed as constant step lists that RunSteps plays. Pure functions compute timings, codes and
 * rows; the class feeds them its current state and sends the result. Steps that need more than one
 * plain write come back through OwnBody and Source, which is how the start-up reaches the readout
 * mode, the sensor tables and the processor. The index and the stored line length are the shared
 * state: the index must be set before the start-up runs, and the line length before an exposure is
 * converted into lines.
 */
#include "models/uncooled_c/model_11c4.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

namespace {

using step::Pair;
using step::Sleep;

// Driver sources and bodies of the start-up and the still switch.
constexpr uint8_t kSrcIndex1Of11C4 = 1;  // 1 at resolution 1
// These ids share OwnBody's switch with the step_body ids handled there, so a new one must differ
// from all of them.
constexpr uint16_t kBodyReadout11C4 = 1;
constexpr uint16_t kBodyTable11C4 = 2;  // the step's value names the table (1 to 4)
constexpr uint16_t kBodyIsp11C4 = 3;
constexpr onboard_isp::IspCodes kIspCodes11C4{4, 4};

// The register's low byte and the value travel in one word: 0xB6 with 0x47 goes out as 0xB647 to
// 0x1000, and a register such as 0x352 moves the address to 0x1003. The value must therefore fit
// in 8 bits.
constexpr Step S11C4(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kWindow16x8, .reg = reg, .value = value, .fail = OnFail::kReturn};
}
constexpr Step F11C4(uint16_t reg, uint16_t value) { return step::Write(reg, value, OnFail::kReturn); }

// Readout modes by index: the sensor's four mode rows, then the crop's six words as the
// camera takes them for the index.
constexpr Step kReadout0Of11C4[] = {S11C4(0x03, 0x00), S11C4(0x04, 0x00), S11C4(0x05, 0x07), S11C4(0xB6, 0x47),
                                    F11C4(0xA200, 400), F11C4(0xA400, 3000), F11C4(0xA600, 12),
                                    F11C4(0xA800, 22),  F11C4(0xAA00, 0),    F11C4(0xAC00, 0)};
// Index 1 alone has its own sensor mode values; indices 0, 2 and 3 share one set and differ in the
// crop words. The word at 0xA400 equals the resolution's height in lines.
constexpr Step kReadout1Of11C4[] = {S11C4(0x03, 0x33), S11C4(0x04, 0x89), S11C4(0x05, 0x4D), S11C4(0xB6, 0x67),
                                    F11C4(0xA200, 512), F11C4(0xA400, 1080), F11C4(0xA600, 15),
                                    F11C4(0xA800, 10),  F11C4(0xAA00, 0),    F11C4(0xAC00, 0)};
constexpr Step kReadout2Of11C4[] = {S11C4(0x03, 0x00), S11C4(0x04, 0x00), S11C4(0x05, 0x07), S11C4(0xB6, 0x47),
                                    F11C4(0xA200, 200), F11C4(0xA400, 1500), F11C4(0xA600, 6),
                                    F11C4(0xA800, 11),  F11C4(0xAA00, 1),    F11C4(0xAC00, 0)};
constexpr Step kReadout3Of11C4[] = {S11C4(0x03, 0x00), S11C4(0x04, 0x00), S11C4(0x05, 0x07), S11C4(0xB6, 0x47),
                                    F11C4(0xA200, 128), F11C4(0xA400, 1000), F11C4(0xA600, 8),
                                    F11C4(0xA800, 8),   F11C4(0xAA00, 1),    F11C4(0xAC00, 2)};
// The position in this array is the resolution index, so the order must follow the model's
// resolution list.
constexpr std::span<const Step> kReadouts11C4[kResolutions11C4] = {kReadout0Of11C4, kReadout1Of11C4,
                                                                   kReadout2Of11C4, kReadout3Of11C4};

constexpr ListTriple kTable1Of11C4[] = {Pair(0x12, 0x00),  Pair(0x45, 0x04),  Pair(0x352, 0x3C),
                                        Pair(0x353, 0x00), Pair(0x356, 0x3B), Pair(0x357, 0x00)};

// Table 2: the sensor's fixed settings. Its first four and last two register rows are the
// camera's as known; the 26 rows between are placeholders of 0 at addresses 0x3F0-0x3FF
// and 0x4F0-0x4F9, which no operation of this driver writes (the sensor maker's values
// for them come with its register documentation). The 5 ms pause ends it.
constexpr auto kTable2Of11C4 = [] {
  constexpr ListTriple kHead[] = {Pair(0x4D, 0x10), Pair(0x54, 0x04), Pair(0x57, 0x24), Pair(0x210, 0x0A)};
  constexpr ListTriple kTail[] = {Pair(0x700, 0x19), Pair(0x701, 0x19), Sleep(5)};
  // 33 is 4 head rows, 26 generated ones and 3 tail rows; the fill loop stops where the tail has
  // to begin, so the size decides how many rows are generated.
  std::array<ListTriple, 33> t{};
  size_t n = 0;
  for (const ListTriple& r : kHead) t[n++] = r;
  // i keeps counting across the two ranges, which is why the second base is 0x4E0: i = 15 gives
  // 0x3FF, i = 16 gives 0x4F0 and the last, i = 25, gives 0x4F9.
  for (uint16_t i = 0; n < t.size() - std::size(kTail); ++i) t[n++] = Pair(uint16_t((i < 16 ? 0x3F0 : 0x4E0) + i), 0);
  for (const ListTriple& r : kTail) t[n++] = r;
  return t;
}();

// Table 3: eight rows, zeroes into 0x80-0x87, 0x95-0x9C and 0xB7-0xCC, 0xCE and 5 ms.
constexpr auto kTable3Of11C4 = [] {
  constexpr ListTriple kHead[] = {Pair(0x06, 0x00), Pair(0x07, 0x00), Pair(0x1A, 0x00), Pair(0x26, 0x74),
                                  Pair(0x27, 0x74), Pair(0x28, 0x74), Pair(0x7E, 0x20), Pair(0x7F, 0x01)};
  constexpr std::pair<uint16_t, uint16_t> kZeroes[] = {{0x80, 0x87}, {0x95, 0x9C}, {0xB7, 0xCC}};
  // 8 head rows, 8 + 8 + 22 zeroed registers, 0xCE and the pause make 48. A longer range without a
  // larger array fails at compile time, and a larger array would leave default rows after the
  // pause.
  std::array<ListTriple, 48> t{};
  size_t n = 0;
  for (const ListTriple& r : kHead) t[n++] = r;
  for (const auto& [first, last] : kZeroes) {
    for (uint16_t reg = first; reg <= last; ++reg) t[n++] = Pair(reg, 0);
  }
  t[n++] = Pair(0xCE, 0x0E);
  t[n++] = Sleep(5);
  return t;
}();

// Register 0x1A is cleared by table 3 and set here, so this table has to come after it. The pauses
// separate the two values written to 0x00 and the final write to 0x01.
constexpr ListTriple kTable4Of11C4[] = {Pair(0x1A, 0x01), Pair(0x00, 0x06), Sleep(10),
                                        Pair(0x00, 0x04), Sleep(30),        Pair(0x01, 0x11)};

// The table number rides in the step's value, so one body id serves all four tables.
constexpr Step Table11C4(uint16_t table) {
  return {.kind = StepKind::kBody, .value = table, .fail = OnFail::kReturn, .id = kBodyTable11C4};
}

// The start-up: sensor mode, readout mode and depth (none answered), the four tables, the
// frame count in video mode (not answered), the processor.
constexpr Step kStartUp11C4[] = {step::Wait(50),
                                 {.kind = StepKind::kWrite, .reg = 0x2000, .src = kSrcIndex1Of11C4,
                                  .fail = OnFail::kIgnore},
                                 step::Wait(10),
                                 step::Body(kBodyReadout11C4, OnFail::kIgnore),
                                 step::Wait(10),
                                 {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                  .fail = OnFail::kIgnore},
                                 Table11C4(1),
                                 Table11C4(2),
                                 Table11C4(3),
                                 Table11C4(4),
                                 step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                                 {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
                                 step::Body(kBodyIsp11C4, OnFail::kReturn)};

// The still switch: the index stored, the legacy stop, the start-up; from the stop on,
// every exit runs the gain again, the stream reset, 100 ms and the legacy start.
constexpr Step kStillSteps11C4[] = {step::Body(step_body::kSetResolution, OnFail::kIgnore),
                                    {.kind = StepKind::kLegacyInit, .value = 0, .fail = OnFail::kIgnore},
                                    step::Body(step_body::kStartup, OnFail::kReturn)};
// The start-up has just reprogrammed the sensor, so the gain is sent again before the stream
// restarts. Failures of the gain and the reset are ignored so that the legacy start is still
// reached.
constexpr Step kStillClose11C4[] = {step::Body(step_body::kExpoGain, OnFail::kIgnore),
                                    {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore}, step::Wait(100),
                                    step::LegacyInit(3)};
// Step 0 only stores the index; the stream is held from step 1 on. A step inserted before the
// legacy stop would have to move close_from with it.
constexpr StepList kStill11C4{.steps = kStillSteps11C4, .close = kStillClose11C4, .close_from = 1};

}  // namespace

const Row11C4 kCModel11C4{.frame = RequireFrameRow("CModel11C4")};

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t MinFrame11C4(uint8_t index) { return index == 1 ? 2275 : 3120; }

// The shutter is counted back from the frame's end, so a longer exposure gives a smaller value. At
// line length 530 and index 0, 1000 us is 42265 / 530 = 79 lines, shutter 3041 in a frame of 3120;
// 39245 us is 3110 lines and reaches the margin, shutter 10. Beyond that the frame grows instead.
uncooled_a::ShutterTiming Exposure11C4(uint32_t time_us, uint32_t line_length, uint8_t index) {
  return uncooled_a::ShutterCountBack(time_us, kLineClock11C4, line_length, MinFrame11C4(index), kMargin11C4);
}

// Two shutter bytes are enough: with at least one line exposed the shutter never exceeds 3119.
// 3041 is 0x0BE1, so sensor 11 takes 0xE1 and sensor 12 takes 0x0B. The frame length needs both
// 16-bit halves.
std::array<Step, 4> ExposureSteps11C4(const uncooled_a::ShutterTiming& timing) {
  return {S11C4(11, uint16_t(timing.shutter & 0xFF)), S11C4(12, uint16_t((timing.shutter >> 8) & 0xFF)),
          F11C4(0x4000, uint16_t(timing.frame >> 16)), F11C4(0x5000, uint16_t(timing.frame & 0xFFFF))};
}

// 400 % gives code 1536 (0x600), sent as 0x00 and 0x06; anything below 100 % gives code 0.
std::array<Step, 2> GainSteps11C4(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kInverse11BitGain, gain_percent);
  return {S11C4(9, code & 0xFF), S11C4(10, code >> 8)};
}

uint32_t LineLength11C4(uint16_t level, uint8_t index, bool usb3, bool deep) {
  constexpr uint32_t kFast = 880;  // level 4 and more
  constexpr uint32_t kUsb3Index1[] = {720, 560, 460, 300};
  constexpr uint32_t kUsb3[][2] = {{1260, 2520}, {860, 1720}, {660, 1320}, {540, 1080}};  // {8 bits, deep}
  constexpr uint32_t kUsb3Level1Index0[2] = {2520, 1720};
  constexpr uint32_t kUsb2Index1[] = {2400, 2000, 1600, 1200};
  constexpr uint32_t kUsb2[] = {10800, 8800, 6600, 5400};
  if (usb3) {
    // This check guards the table lookups below, which have four levels each. On USB 3 the fast
    // value is the same at both depths.
    if (level >= std::size(kUsb3)) return kFast;
    // Depth plays no part here: level 1 is 560 at 8 bits and deep alike.
    if (index == 1) return kUsb3Index1[level];
    return (level == 1 && index == 0 ? kUsb3Level1Index0 : kUsb3[level])[deep ? 1 : 0];
  }
  // Level 1 at index 2 in high depth is 8800 x 2 = 17600; level 4 becomes 1760.
  const uint32_t v = level >= std::size(kUsb2) ? kFast : (index == 1 ? kUsb2Index1 : kUsb2)[level];
  return deep ? v * 2 : v;
}

std::span<const Step> ReadoutSteps11C4(uint8_t index) {
  return index < kResolutions11C4 ? kReadouts11C4[index] : std::span<const Step>{};
}

std::span<const ListTriple> SensorTable11C4(uint8_t table) {
  switch (table) {
    case 1: return kTable1Of11C4;
    case 2: return kTable2Of11C4;
    case 3: return kTable3Of11C4;
    case 4: return kTable4Of11C4;
    default: return {};
  }
}

// ---- Driver ------------------------------------------------------------------------------------

CModel11C4::CModel11C4(const Row11C4& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FrameCountCamera<CModel11C4>(row.frame, model, config, path) {}

CModel11C4::~CModel11C4() = default;

// The driver's own source number is tested first, so it hides a base source of the same number.
uint32_t CModel11C4::Source(uint8_t src) {
  if (src == kSrcIndex1Of11C4) return index() == 1 ? 1 : 0;
  return FrameCountCamera<CModel11C4>::Source(src);
}

HRESULT CModel11C4::OwnBody(const Step& step) {
  switch (step.id) {
    case kBodyReadout11C4: WriteReadoutMode(); return S_OK;
    case kBodyTable11C4: {
      // Flat register, value, register, value: table 1's 6 rows become 12 words, and the size
      // passed on counts words, not rows. Pause rows stay in the list as register 0xFFFF.
      std::vector<uint16_t> pairs;
      for (const ListTriple& t : SensorTable11C4(uint8_t(step.value))) pairs.insert(pairs.end(), {t.reg, t.value});
      return WriteSensorReg8List(this, pairs.data(), uint32_t(pairs.size()));
    }
    case kBodyIsp11C4: return onboard_isp::IspInitByRule(Port(), Cam::m_config, kIspCodes11C4);
    case step_body::kSetResolution:
      // Both fields change together, before the start-up step: index() reads the link field, and
      // the readout rows, line length and exposure floor all follow from it.
      m_resolution = m_still_target;
      m_resolution_link = m_still_target;
      return S_OK;
    case step_body::kStartup: return InitSensor();
    case step_body::kExpoGain: return CallExpoProcGain();
    // A step id without a case here is reported as an error, which ends the list if the step's
    // policy is kReturn.
    default: return E_NOTIMPL;
  }
}

// The object serves both as the device written to and as the hooks that resolve bodies and
// sources. Refused mode, readout and depth writes are passed over; a refused table row is not.
HRESULT CModel11C4::InitSensor() { return RunSteps(*this, *this, kStartUp11C4); }

void CModel11C4::WriteReadoutMode() {
  const std::span<const Step> rows = ReadoutSteps11C4(index());
  // An index without rows leaves the speed untouched as well.
  if (rows.empty()) return;
  (void)RunSteps(*this, *this, rows);
  // The line length depends on the index, so the unchanged level is applied again: at level 0, 8
  // bits on USB 3, going from index 0 to 1 turns 1260 into 720.
  win::SleepMs(10);
  (void)SetSpeed(m_speed, true);
}

HRESULT CModel11C4::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // The step list is constant and cannot carry the target, so it is parked here for the
  // set-resolution step.
  m_still_target = resolution;
  return RunSteps(*this, *this, kStill11C4);
}

// ---- Speed, depth, region ------------------------------------------------------------------------

HRESULT CModel11C4::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength11C4(level, index(), Usb3(), PlbIsHighDepth());
  // Later exposures are converted with this value. The shutter and frame registers are not
  // recomputed in this method.
  m_line_length.store(l, std::memory_order_relaxed);
  // The longest line is 10800 x 2 = 21600, so the 16-bit cast loses nothing.
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The depth is the record's and the current format's, the one the speed reads.
void CModel11C4::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

RoiRect CModel11C4::AlignRoi(const RoiRect& /*rect*/) {
  const auto& res = Cam::m_model->info.res;
  // An index beyond the resolution array falls back to the first entry rather than reading past
  // its end.
  const OstrelResolution& r = res[index() < std::size(res) ? index() : 0];
  return {0, 0, int32_t(r.width), int32_t(r.height)};
}

// ---- Exposure, gain ------------------------------------------------------------------------------

HRESULT CModel11C4::SetExpoTimeInternal(uint32_t time) {
  // The exposure list holds plain writes with their values already filled in, so no body or source
  // has to be resolved.
  NoStepHooks none;
  return RunSteps(*this, none, ExposureSteps11C4(Exposure11C4(time, line_length(), index())));
}

HRESULT CModel11C4::SetExpoGainInternal(uint16_t gain) {
  NoStepHooks none;
  return RunSteps(*this, none, GainSteps11C4(gain));
}

}  // namespace ostrel::models::uncooled_c
