/*
 * Turns constant rows of register words and clock figures into the start, stop, exposure, gain and
 * speed traffic of four cameras. The free functions work from a row alone and need no camera; the
 * driver's methods send what they return. StartCamera records the resolution index, and later
 * exposures combine it with m_speed to choose a clock. A line count is therefore right only for
 * the index and level it was worked out at, and must be written again when either changes.
 */
#include "models/cmos_b/model_a131.h"

#include <algorithm>

#include "models/common/cmos_fpga_map.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

// Stands in a register's place in the word tables, with the length of the wait as the next word.
// Sensor addresses here have 8 bits, so it cannot clash with a real one.
constexpr uint16_t kSleepA131 = 0xFFFF;
constexpr uint16_t kShutterA131 = 0x09;
constexpr uint16_t kPageA131 = 0xF0;
constexpr uint16_t kGlobalGainA131 = 0x35;
constexpr uint16_t kClockRequestA131 = 0x0A;

// Start tables: reset pulse, window (row start 12, column start 20, 1024 x 1280), blanking
// and read mode.
constexpr uint16_t kStartA131[] = {0x0D, 0x0001, kSleepA131, 300, 0x0D, 0x0000, 0x01, 0x000C, 0x02, 0x0014,
                                   0x03, 0x03FF, 0x04, 0x04FF, 0x05, 0x0323, 0x06, 0x001F, 0x20, 0x1104};
constexpr uint16_t kStart6131[] = {0x0D, 0x0001, kSleepA131, 300, 0x0D, 0x0000, 0x29, 0x0001, 0x3F, 0x0000,
                                   0x40, 0x0006, 0x4A, 0x0060, 0x4E, 0x000C, 0x5F, 0x0000, 0x01, 0x000C,
                                   0x02, 0x0014, 0x03, 0x03FF, 0x04, 0x04FF, 0x05, 0x0030, 0x06, 0x0028,
                                   0x20, 0x9104};
// 0x06 to 0x4D are written while page register 0xF0 holds 1, and it goes back to 0 before 0xC8.
// The read-mode words select no page themselves, so page 0 has to be left in place for them.
constexpr uint16_t kStartF130[] = {0xF0, 0x0000, 0x0D, 0x0009, kSleepA131, 50, 0x0D, 0x0029, kSleepA131, 50,
                                   0x0D, 0x0008, kSleepA131, 100, 0x30, 0x0400, 0x5F, 0x0000, 0xF0, 0x0001,
                                   0x06, 0x0010, 0x3A, 0x0600, 0x9B, 0x1602, 0x4C, 0x0001, 0x4D, 0x0001,
                                   0xF0, 0x0000, 0xC8, 0x9F0B};
constexpr uint16_t kWindowF130[] = {0xF0, 0x0000, 0x01, 0x0008, 0x03, 0x0400, 0x04, 0x0500};
// Blanking 0x05 grows as the picture narrows: 388 + 1280, 1028 + 640 and 1348 + 320 are all 1668.
// The line thus lasts equally long at each index, which is why F130 needs just one set of clocks.
constexpr uint16_t kModeF130Full[] = {0x20, 0, 0x05, 388};
constexpr uint16_t kModeF130Half[] = {0x20, 12, 0x05, 1028};
constexpr uint16_t kModeF130Quarter[] = {0x20, 48, 0x05, 1348};
constexpr uint16_t kStart6035[] = {0x0D, 0x0001, kSleepA131, 100, 0x0D, 0x0000, kSleepA131, 100, 0x07, 0x3002};
constexpr uint16_t kMode6035Full[] = {0x20, 0x1000, 0x20, 0x1000};
constexpr uint16_t kMode6035Half[] = {0x20, 0x1018, 0x20, 0x1018};

constexpr uint16_t kStopA131[] = {0x00, 3};
// Page 0 comes first because 0x0D is written on that page in the start table too.
constexpr uint16_t kStopF130[] = {0xF0, 0, 0x0D, 1};
constexpr uint16_t kStop6035[] = {0x0D, 1};

// Both levels have a 2308-clock line, but level 1 runs 48 clocks a microsecond instead of 24, so
// 10000 us takes 104 lines at level 0 and 208 at level 1. Levels from 2 up fall back to level 0's
// clock.
constexpr RowA131 kRowA131{.label = "CModelA131",
                           .clocks = {{{24, 2308}, {48, 2308}, {24, 2308}}, {}},
                           .start_index = false,
                           .table = kStartA131,
                           .speed_wait_ms = 50,
                           .stop = kStopA131};
constexpr RowA131 kRow6131{.label = "CModel6131",
                           .clocks = {{{24, 2977}, {24, 1553}, {24, 2977}}, {}},
                           .gain = GainFormA131::kGlobal6131,
                           .speed = SpeedFormA131::kRequestBlanking,
                           .start_index = false,
                           .table = kStart6131,
                           .speed_wait_ms = 50,
                           .stop = kStopA131};
constexpr RowA131 kRowF130{.label = "CModelF130",
                           .select_alternate = true,
                           .page = true,
                           .levels = 3,
                           .other_level = 2,
                           .clocks = {{{24, 6704}, {24, 3352}, {24, 1676}}, {}},
                           .gain = GainFormA131::kQuad,
                           .quad = {.mul = 44, .low = 1, .top = 511, .unity = 44, .green2 = 141, .red = 138},
                           .speed = SpeedFormA131::kRequestByLevel,
                           .table = kStartF130,
                           .window = kWindowF130,
                           .modes = {kModeF130Full, kModeF130Half, kModeF130Quarter},
                           .speed_wait_ms = 400,
                           .stop = kStopF130};
// The only row whose line length depends on the index as well as the level. At either index the
// three lines stand as 4 : 3 : 2, in step with 0x0A = 2, 1, 0 from SetSpeedInternal: 3536, 2652
// and 1768 are 884 times 4, 3 and 2.
constexpr RowA131 kRow6035{.label = "CModel6035",
                           .own_requests = false,
                           .select_alternate = true,
                           .clocks_by_index = true,
                           .levels = 3,
                           .other_level = 2,
                           .clocks = {{{24, 3536}, {24, 2652}, {24, 1768}}, {{24, 2256}, {24, 1692}, {24, 1128}}},
                           .gain = GainFormA131::kQuad,
                           .quad = {.mul = 40, .low = 32, .top = 512, .unity = 40, .green2 = 146, .red = 131},
                           .speed = SpeedFormA131::kReadoutRegister,
                           .chip_id = true,
                           .table = kStart6035,
                           .modes = {kMode6035Full, kMode6035Half, kMode6035Half},
                           .stop = kStop6035};

// Gains below unity count as unity: the laws' small quotients would otherwise give codes
// far above it (6131's q = 0 reads 64, more than three times unity).
uint32_t FlooredGainA131(uint16_t gain) { return std::max<uint32_t>(gain, 100); }

}  // namespace

const RowA131& RowCModelA131() { return kRowA131; }
const RowA131& RowCModel6131() { return kRow6131; }
const RowA131& RowCModelF130() { return kRowF130; }
const RowA131& RowCModel6035() { return kRow6035; }

// ---- Arithmetic -------------------------------------------------------------------------

ClockA131 ClockOfA131(const RowA131& row, uint8_t index, uint16_t level) {
  // An index of 2 or more uses the first set, which keeps the access inside the two sets a row
  // has.
  const size_t i = row.clocks_by_index && index < 2 ? index : 0;
  // A row's `levels` and `other_level` must stay within its three clocks. F130 at level 5, for
  // example, takes other_level 2 and its line of 1676.
  const size_t l = level < row.levels ? level : row.other_level;
  return row.clocks[i][l];
}

uint32_t ShutterLinesA131(uint64_t time_us, const ClockA131& clock) {
  if (clock.line == 0) return 0;  // a row without a line length writes no exposure
  // Half a line is added before dividing, to round to the nearest: 10000 us at 24 clocks and a
  // 2308-clock line is 241154 / 2308, so 104. The 64-bit product leaves room for any 32-bit time.
  const uint64_t lines = (time_us * clock.clocks_per_us + clock.line / 2) / clock.line;
  return lines > 0xFFFFFFFFull ? 0 : uint32_t(lines);
}

uint16_t ExposureLinesA131(const RowA131& row, uint8_t index, uint16_t level, uint32_t time_us) {
  // The cast keeps the low 16 bits, so the caller has to stay within 65535 lines, about 3.15 s on
  // A131 at level 1.
  return uint16_t(ShutterLinesA131(time_us, ClockOfA131(row, index, level)));
}

// With F130's mul of 44, gain 100 gives q = 44 and code 44; gain 400 gives q = 176 and code 128 +
// 88 = 216; gain 1400 gives q = 616, past `top`, and so the unity code 44. The law has no floor of
// its own, so callers pass a gain already raised to 100.
uint16_t QuadCodeA131(const QuadGainA131& quad, uint32_t x) {
  // The colour gain kept to 16 bits, then three doubling stages.
  const SegmentGain law{.floor = 0,
                        .scale = quad.mul,
                        .segments = {{{.first = quad.low, .last = 127, .base = 0, .shift = 0},
                                      {.first = 128, .last = 255, .base = 128, .shift = 1},
                                      {.first = 256, .last = quad.top, .base = 384, .shift = 2},
                                      {},
                                      {}}},
                        .count = 3,
                        .beyond = quad.unity};
  return GainCodeOf(law, uint16_t(x));
}

HwList GainListA131(const RowA131& row, uint16_t gain) {
  HwList rows = cmos_a::CmosRows();
  switch (row.gain) {
    case GainFormA131::kGlobal: rows.Sensor(kGlobalGainA131, GainCodeOf(kGlobalGainCodeA131, gain)); break;
    case GainFormA131::kGlobal6131: rows.Sensor(kGlobalGainA131, GainCodeOf(kGlobalGainCode6131, gain)); break;
    case GainFormA131::kQuad: {
      // The floor is applied once, before the colour ratios, so the balance holds at low gain.
      // F130 at 100 or below writes 44, 62, 60 and 44 to 0x2B through 0x2E. The two global laws
      // carry their own floor of 100 and take the gain as it comes.
      const uint32_t g = FlooredGainA131(gain);
      if (row.page) rows.Sensor(kPageA131, 0);
      rows.Sensor(0x2B, QuadCodeA131(row.quad, g));
      rows.Sensor(0x2C, QuadCodeA131(row.quad, g * row.quad.green2 / 100));
      rows.Sensor(0x2D, QuadCodeA131(row.quad, g * row.quad.red / 100));
      rows.Sensor(0x2E, QuadCodeA131(row.quad, g));
      break;
    }
  }
  return rows;
}

// ---- Driver ---------------------------------------------------------------------------

namespace {
constexpr UsbConstants kUsbA131 = UsbConstantsOf(SensorBase::kCmos);
}  // namespace

// The base receives the address of m_resolution_link before that member is initialised, so its
// constructor may keep the pointer but must not read through it. The row is held by reference and
// has to outlive the driver; the four rows here are static constants.
CModelA131::CModelA131(const RowA131& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbA131.endpoint, model, config, path, kUsbA131.transfer_blocks, kUsbA131.framing),
      PlUsb<CModelA131>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModelA131::~CModelA131() = default;

// The USB open alone: the legacy start allowed; F130 and 6035 also select the interface.
HRESULT CModelA131::OpenDevice() {
  // No chip is identified at open. The one row that checks an id, 6035, does so in StartCamera.
  const OpenForm form{.legacy_init = true, .select_alternate = m_row.select_alternate, .source = ChipSource::kNone};
  OpenOutcome out;
  return RunOpen(*this, form, 0, out);
}

FrameReadPlan CModelA131::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  // The wait is derived from the longest exposure allowed, not the current one, so a change of
  // exposure time needs no new plan.
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// Collects the pairs into one list and then sends it. An empty span sends nothing, which is how
// rows without a window or modes skip those steps, and a last word without a partner is ignored.
// When not told to stop at a failure, it sends the whole list and answers the first failure.
HRESULT CModelA131::WriteWords(std::span<const uint16_t> words, bool stop_at_failure) {
  HwList rows = cmos_a::CmosRows();
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] == kSleepA131) {
      rows.Wait(words[i + 1]);
    } else {
      rows.Sensor(words[i], words[i + 1]);
    }
  }
  return cmos_a::WriteCmosRows(*this, rows,
                               stop_at_failure ? cmos_a::RowResults::kStopAtFailure
                                               : cmos_a::RowResults::kFirstFailureAllRun);
}

// One read of register 0x00: another sensor is refused at once, nothing written after.
HRESULT CModelA131::CheckChipId6035() {
  const OpenForm form = {.legacy_init = false,
                         .source = ChipSource::kSensorRead,
                         .chip_reg = 0x00,
                         .read_request = GetReadRequest(),
                         .first_wait_ms = 0,
                         .interval_ms = 0,
                         .limit_ms = 0,
                         .max_tries = 1,
                         .private_flag = false,
                         .mismatch_line = false,
                         .timeout_line = TimeoutLine::kShort,
                         .tag = "InitSensor"};
  return PollIdentity(*this, form, kChipId6035);
}

// Every step whose result counts answers its failure; the legacy step 3 that starts the
// frames answers the start (6131 included: a camera that never streams is not started).
HRESULT CModelA131::StartCamera(uint8_t resolution) {
  // A131 and 6131 start at index 0 whatever resolution is asked for.
  InitPipeLineStep1(m_row.start_index ? resolution : 0);
  // Copied once step 1 has been given the index, because SetExpoTimeInternal picks its clock by
  // this link.
  m_resolution_link = m_resolution;
  if (m_row.chip_id) {
    const HRESULT hr = CheckChipId6035();
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = WriteWords(m_row.table, true);
  if (FAILED(hr)) return hr;
  (void)WriteWords(m_row.window, true);
  // The bound keeps an index of 3 or more from reading past the modes; such an index writes none.
  if (m_resolution < std::size(m_row.modes)) (void)WriteWords(m_row.modes[m_resolution], false);
  (void)SetSpeed(m_speed, true);
  // The wait sits between the change of clock and the step that starts the frames.
  if (m_row.speed_wait_ms != 0) win::SleepMs(m_row.speed_wait_ms);
  return bLegacyInit(3);
}

HRESULT CModelA131::StopCamera() {
  (void)WriteWords(m_row.stop, false);
  // A stop succeeds even if the writes fail, for example on a camera that has been unplugged.
  return S_OK;
}

// ---- Exposure, gain, speed ------------------------------------------------------------------

HRESULT CModelA131::SetExpoTimeInternal(uint32_t time) {
  if (m_row.page) (void)CmosRegWrite(kPageA131, 0);
  // Uses the level stored in m_speed, so a new level must be stored there before the exposure is
  // written again.
  return CmosRegWrite(kShutterA131, ExposureLinesA131(m_row, uint8_t(m_resolution_link), m_speed, time));
}

HRESULT CModelA131::SetExpoGainInternal(uint16_t gain) {
  // The first failed row ends the list, and the gain registers after it keep their earlier values.
  return cmos_a::WriteCmosRows(*this, GainListA131(m_row, gain), cmos_a::RowResults::kStopAtFailure);
}

// 6035 must not come here: it reads its sensor by this same request number.
HRESULT CModelA131::ClockRequest(uint16_t index) { return VenReq({0, kClockRequestA131, 0, index}, nullptr, 0, nullptr, true); }

HRESULT CModelA131::SetSpeedInternal(uint16_t level, bool /*force*/) {
  switch (m_row.speed) {
    case SpeedFormA131::kRequestOnOff: return ClockRequest(level != 0 ? 1 : 0);
    case SpeedFormA131::kRequestBlanking:
      (void)ClockRequest(0);
      // The two blankings differ by 1472 - 48 = 1424 clocks, exactly the gap between the row's
      // lines of 2977 and 1553. Changing either value without the row's clocks would make the
      // exposure times wrong.
      return CmosRegWrite(0x05, level != 0 ? 48 : 1472);
    // Requests 1, 2 and 3 go with the lines of 6704, 3352 and 1676 clocks, each half the one
    // before. Levels above 2 send 3, matching the row's other_level.
    case SpeedFormA131::kRequestByLevel: return ClockRequest(level == 0 ? 1 : level == 1 ? 2 : 3);
    case SpeedFormA131::kReadoutRegister:
      (void)CmosRegWrite(0x0A, level == 0 ? 2 : level == 1 ? 1 : 0);
      return S_OK;
  }
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
