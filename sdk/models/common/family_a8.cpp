#include "models/common/family_a8.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/cooling.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Lists by role -----------------------------------------------------------------------

// A row of a list written once for both boards: the boards differ only in where the
// roles sit, in how a wait is carried out (host sleep, camera wait) and in transport.
enum class A8Role : uint8_t {
  kSensor,     // sensor `reg` = `value`
  kWait,       // `value` ms
  kCount,      // the trigger count: 0x0A00 / 0x0100
  kLongCtl,    // the long-exposure control: 0xB600 / 0x1F03
  kLongArm,    // the long-exposure arm: 0xE600 / 0x1F09
  kHold,       // the stream held: 0xE800 = 0 / 0xB200 = 1
  kRun,        // the stream runs: 0xE800 = 1 / 0xB200 = 0
  kFpga,       // FPGA `reg` = `value` on both boards
};
struct A8ListRow {
  A8Role role;
  uint16_t reg = 0;
  uint16_t value = 0;
};
constexpr A8ListRow SA8(uint16_t reg, uint16_t data) { return {A8Role::kSensor, reg, data}; }
constexpr A8ListRow WA8(uint16_t ms) { return {A8Role::kWait, 0, ms}; }
constexpr A8ListRow Count(uint16_t n) { return {A8Role::kCount, 0, n}; }
constexpr A8ListRow LongCtl(uint16_t v) { return {A8Role::kLongCtl, 0, v}; }
constexpr A8ListRow LongArm(uint16_t v) { return {A8Role::kLongArm, 0, v}; }
constexpr A8ListRow Fpga(uint16_t reg, uint16_t value) { return {A8Role::kFpga, reg, value}; }
constexpr A8ListRow kHold{A8Role::kHold};
constexpr A8ListRow kRun{A8Role::kRun};

// As the board writes it: host pairs on the first board (waits sleep on the host), or
// triples of one bulk request on the fourth revision (waits done by the camera).
constexpr ListTriple Encode(const A8ListRow& r, A8Board board, bool bulk) {
  const bool rev4 = board == A8Board::kRev4;
  const uint16_t target = bulk ? kTargetFpga : 0;
  switch (r.role) {
    case A8Role::kSensor:
      return {target, uint16_t(0x1000 + (r.reg >> 8)), uint16_t((r.reg & 0xFF) << 8 | (r.value & 0xFF))};
    case A8Role::kWait:
      return bulk ? ListTriple{kTargetWait, kTargetWait, r.value} : step::Sleep(r.value);
    case A8Role::kCount:
      return {target, uint16_t(rev4 ? 0x0100 : 0x0A00), r.value};
    case A8Role::kLongCtl:
      return {target, uint16_t(rev4 ? 0x1F03 : 0xB600), r.value};
    case A8Role::kLongArm:
      return {target, uint16_t(rev4 ? 0x1F09 : 0xE600), r.value};
    case A8Role::kHold:
      return rev4 ? ListTriple{target, 0xB200, 1} : ListTriple{target, 0xE800, 0};
    case A8Role::kRun:
      return rev4 ? ListTriple{target, 0xB200, 0} : ListTriple{target, 0xE800, 1};
    case A8Role::kFpga:
      break;
  }
  return {target, r.reg, r.value};
}
template <size_t N>
constexpr std::array<ListTriple, N> Encoded(const A8ListRow (&rows)[N], A8Board board, bool bulk) {
  std::array<ListTriple, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = Encode(rows[i], board, bulk);
  return t;
}

// ---- Trigger lists -----------------------------------------------------------------------

constexpr A8ListRow kStop[] = {LongCtl(0), SA8(0x0008, 0x00), SA8(0x0000, 0x00), Count(0), WA8(1)};
constexpr A8ListRow kRestart[] = {WA8(1), kHold, WA8(1), kRun, WA8(1)};
constexpr A8ListRow kLongExitA8[] = {LongCtl(0), SA8(0x0008, 0x00), SA8(0x0000, 0x00)};
constexpr A8ListRow kLongArmRows[] = {SA8(0x0008, 0x00), LongArm(0), Count(0), Count(1), WA8(10), Count(0), WA8(1),
                                      LongArm(1)};
constexpr A8ListRow kLongStart[] = {WA8(1), SA8(0x0008, 0x01), LongCtl(1), kHold, WA8(1), kRun, WA8(1), Count(1), WA8(10),
                                    SA8(0x0000, 0x10), LongCtl(1)};

// First board: every list host-side. Fourth revision: stop, arm and start in one bulk
// request each, restart and exit host-side.
constexpr auto kStopFirst = Encoded(kStop, A8Board::kFirst, false);
constexpr auto kRestartFirst = Encoded(kRestart, A8Board::kFirst, false);
constexpr auto kExitFirst = Encoded(kLongExitA8, A8Board::kFirst, false);
constexpr auto kArmFirst = Encoded(kLongArmRows, A8Board::kFirst, false);
constexpr auto kStartLongFirst = Encoded(kLongStart, A8Board::kFirst, false);
constexpr auto kStopRev4 = Encoded(kStop, A8Board::kRev4, true);
constexpr auto kRestartRev4 = Encoded(kRestart, A8Board::kRev4, false);
constexpr auto kExitRev4 = Encoded(kLongExitA8, A8Board::kRev4, false);
constexpr auto kArmRev4 = Encoded(kLongArmRows, A8Board::kRev4, true);
constexpr auto kStartLongRev4 = Encoded(kLongStart, A8Board::kRev4, true);
static_assert(kArmRev4[4].target == kTargetWait && kStartLongRev4.size() == 11);

// ---- Start-up ----------------------------------------------------------------------------

// The sensor's operating set-up, the rows both boards' start-ups share (27).
constexpr A8ListRow kSetup[] = {
    SA8(0x0058, 0x37), SA8(0x005A, 0x2B), SA8(0x0312, 0x11), SA8(0x0355, 0x00), SA8(0x0381, 0x00), SA8(0x052E, 0x02),
    SA8(0x0530, 0x0B), SA8(0x0531, 0x0B), SA8(0x0532, 0x0B), SA8(0x0533, 0x0B), SA8(0x0534, 0x0B), SA8(0x0535, 0x0B),
    SA8(0x053F, 0x1D), SA8(0x0541, 0x1D), SA8(0x0545, 0x00), SA8(0x0549, 0x02), SA8(0x054B, 0x00), SA8(0x0555, 0x02),
    SA8(0x0563, 0x05), SA8(0x05A4, 0x00), SA8(0x05A5, 0x07), SA8(0x05AA, 0x00), SA8(0x05D1, 0x16), SA8(0x05D2, 0x15),
    SA8(0x05D3, 0x14), SA8(0x065C, 0x01), SA8(0x065E, 0x01)};
static_assert(std::size(kSetup) == 27);

template <size_t N, size_t M>
constexpr std::array<A8ListRow, N + M> Joined(const std::array<A8ListRow, N>& a, const A8ListRow (&b)[M]) {
  std::array<A8ListRow, N + M> t{};
  for (size_t i = 0; i < N; ++i) t[i] = a[i];
  for (size_t i = 0; i < M; ++i) t[N + i] = b[i];
  return t;
}
template <size_t N>
constexpr std::array<A8ListRow, N> Rows(const A8ListRow (&a)[N]) {
  std::array<A8ListRow, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = a[i];
  return t;
}
template <size_t N>
constexpr std::array<ListTriple, N> EncodedArray(const std::array<A8ListRow, N>& rows, A8Board board, bool bulk) {
  std::array<ListTriple, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = Encode(rows[i], board, bulk);
  return t;
}

// First board: the sensor woken, then its set-up (30 rows).
constexpr A8ListRow kWake[] = {WA8(100), SA8(0x0000, 0x03), WA8(10)};
constexpr auto kStartFirstA8 = EncodedArray(Joined(Rows(kWake), kSetup), A8Board::kFirst, false);
static_assert(kStartFirstA8.size() == 30 && kStartFirstA8[29].reg == 0x1006 && kStartFirstA8[29].value == 0x5E01);
constexpr uint8_t kSrcDepthA8 = step_src::kDepth;
constexpr A8ListRow kRelease[] = {SA8(0x0000, 0x02), WA8(10), SA8(0x0000, 0x00), WA8(30), SA8(0x0001, 0x11)};
constexpr auto kReleaseFirstA8 = Encoded(kRelease, A8Board::kFirst, false);

// Fourth revision: one bulk request of 48 triples, the depth as a source.
constexpr A8ListRow kRev4Head[] = {Count(0)};
constexpr A8ListRow kRev4Tail[] = {
    SA8(0x0002, 0x00), Fpga(0x0200, 0), SA8(0x0008, 0x00), SA8(0x000D, 0x00), SA8(0x000E, 0x00), SA8(0x000F, 0x00),
    SA8(0x0010, 0x00), SA8(0x0011, 0x00), SA8(0x001A, 0x01), SA8(0x0045, 0x01), SA8(0x006F, 0x00), SA8(0x0070, 0x00),
    SA8(0x0071, 0x00), SA8(0x0072, 0x00), SA8(0x0000, 0x02), WA8(5),            SA8(0x0000, 0x00), WA8(25),
    SA8(0x0001, 0x11), Count(0xFFFF)};
constexpr auto kStartRev4_A8 = [] {
  auto t = EncodedArray(Joined(Joined(Rows(kRev4Head), kSetup), kRev4Tail), A8Board::kRev4, true);
  for (ListTriple& r : t) {
    if (r.reg == 0x0200) r.src = kSrcDepthA8;
  }
  return t;
}();
static_assert(kStartRev4_A8.size() == 48 && kStartRev4_A8[47].value == 0xFFFF);

// Driver bodies of the start-ups.
constexpr uint16_t kBodyMode = 1;

constexpr Step kInitFirstA8[] = {
    step::Table(kStartFirstA8, OnFail::kReturn),
    // Depth and the sensor's modes, each written whatever became of the one before.
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = kSrcDepthA8, .fail = OnFail::kIgnore},
    {.kind = StepKind::kWindowPage, .reg = 0x0002, .value = 0, .fail = OnFail::kIgnore},
    {.kind = StepKind::kWindowPage, .reg = 0x0008, .value = 0, .fail = OnFail::kIgnore},
    {.kind = StepKind::kWindowPage, .reg = 0x001A, .value = 0, .fail = OnFail::kIgnore},
    step::Body(kBodyMode, OnFail::kIgnore),
    step::Table(kReleaseFirstA8, OnFail::kReturn),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Write(0xEE00, 1)};
constexpr Step kInitRev4_A8[] = {
    step::Triples(kStartRev4_A8, OnFail::kReturn),
    step::Body(kBodyMode, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kReturn),
    step::Write(0x1F09, 1, OnFail::kReturn),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Result0()};

// After a trigger-mode change; nothing is reported.
constexpr Step kModeSettleA8[] = {
    step::Wait(20), {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore}, step::Wait(30)};

// The first board's flush on its own stream hold (0 holds): hold, reset, release. The
// first failure is answered; the release runs on every exit once the hold was sent.
constexpr Step kFlushFirstSteps[] = {step::Write(0xE800, 0, OnFail::kReturn), step::Wait(1),
                                     {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
constexpr Step kFlushFirstClose[] = {step::Write(0xE800, 1, OnFail::kKeep), step::Wait(1)};
constexpr StepList kFlushFirst{.steps = kFlushFirstSteps, .close = kFlushFirstClose, .close_from = 0};

// The window writers' stop before the window: the trigger stopped, the stream reset.
constexpr Step kWindowSettle[] = {step::Wait(1), {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                  step::Wait(1)};

// ---- Readout modes -------------------------------------------------------------------------

struct A8Mode {
  uint8_t s3, s4, s5, s6, s7;
  uint16_t code_first, code_rev4;
};
// The full mode's 0x0005/0x0006 carry the depth on the first board only.
constexpr A8Mode kModes[] = {{0x00, 0x00, 0x03, 0x10, 0x00, 0, 0},
                             {0x00, 0x54, 0x41, 0x00, 0x00, 1, 3},
                             {0x22, 0x19, 0x11, 0x50, 0x00, 2, 1},
                             {0x33, 0x2E, 0x18, 0x10, 0x00, 3, 2}};

// The first board's full-mode depth rows.
constexpr uint8_t FullS5(bool deep) { return uint8_t(0x01 | (deep ? 1 : 0) << 1); }
constexpr uint8_t FullS6(bool deep) { return uint8_t(0x20 | (deep ? 1 : 0) << 4); }
HwList FullDepthRows(bool deep) {
  HwList rows;
  SensorByte(rows, 0x0005, FullS5(deep));
  SensorByte(rows, 0x0006, FullS6(deep));
  return SensorByte(rows, 0x0007, 0x50);
}

// ---- Line lengths --------------------------------------------------------------------------

// Per speed 0-3: {8 bits, deep} for the full mode's base and modes 1-3, USB 3 then USB 2.
struct A8Speed {
  uint16_t usb3[4][2];
  uint16_t usb2[4][2];
};
constexpr A8Speed kSpeeds[] = {
    {{{2160, 4320}, {1560, 3150}, {750, 1260}, {600, 600}}, {{21600, 43200}, {15600, 31500}, {6000, 12000}, {2400, 4800}}},
    {{{1440, 2880}, {1040, 2100}, {500, 840}, {400, 400}}, {{14400, 28800}, {10400, 21000}, {4000, 8000}, {1600, 3200}}},
    {{{1080, 2160}, {690, 1400}, {380, 630}, {300, 300}}, {{10800, 21600}, {6900, 14000}, {3000, 6000}, {1200, 2400}}},
    {{{720, 1440}, {520, 1050}, {250, 420}, {200, 200}}, {{7200, 14400}, {5200, 10500}, {2000, 4000}, {800, 1600}}}};
constexpr uint16_t kFastSpeed = 2160;  // every level above 3

// ---- Frame rows ----------------------------------------------------------------------------

constexpr OpenTailStep kVersionFirst[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenTailStep kVersionRev4_A8[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpenFirstA8{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kVersionFirst};
constexpr OpenForm kOpenRev4_A8{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kVersionRev4_A8};

// First board: a 20-byte trailer the driver does not decode below FPGA version 0x0300,
// the 68-byte trailer at 118.8 ticks per microsecond from it on.
constexpr VersionedTrailer kTrailerFirstA8[] = {{0, {.length = 20, .decodes = false}},
                                              {0x0300, {.length = 68, .divisor = 118.8}}};
constexpr VersionedTrailer kTrailerRev4_A8[] = {{0, {.length = 68, .divisor = 180.0}}};


}  // namespace

const A8Row kCTecA8Mono = {
    .frame = CooledFrameRow("CTecA8Mono", 0x11D2, 0x11D3, 0x230B, &kOpenFirstA8, kTrailerFirstA8, false),
    .board = A8Board::kFirst};
const A8Row kCTecA8Color = {
    .frame = CooledFrameRow("CTecA8Color", 0x1114, 0x1115, 0x230B, &kOpenFirstA8, kTrailerFirstA8, false),
    .board = A8Board::kFirst};
const A8Row kCTecA8MonoRev4 = {
    .frame = CooledFrameRow("CTecA8MonoRev4", 0x1445, 0x1446, 0x183A, &kOpenRev4_A8, kTrailerRev4_A8, true),
    .board = A8Board::kRev4};
const A8Row kCTecA8ColorRev4 = {
    .frame = CooledFrameRow("CTecA8ColorRev4", 0x1443, 0x1444, 0x183A, &kOpenRev4_A8, kTrailerRev4_A8, true),
    .board = A8Board::kRev4,
    .keeps_offsets = true};

const A8TriggerForm kA8TriggerFirst{.count_reg = 0x0A00,
                                   .stop = step::Table(kStopFirst, OnFail::kReturn),
                                   .restart = step::Table(kRestartFirst, OnFail::kReturn),
                                   .exit = step::Table(kExitFirst, OnFail::kReturn),
                                   .arm = step::Table(kArmFirst, OnFail::kReturn),
                                   .start = step::Table(kStartLongFirst, OnFail::kReturn)};
const A8TriggerForm kA8TriggerRev4{.count_reg = 0x0100,
                                   .stop = step::Triples(kStopRev4, OnFail::kReturn),
                                   .restart = step::Table(kRestartRev4, OnFail::kReturn),
                                   .exit = step::Table(kExitRev4, OnFail::kReturn),
                                   .arm = step::Triples(kArmRev4, OnFail::kReturn),
                                   .start = step::Triples(kStartLongRev4, OnFail::kReturn)};

// ---- Arithmetic ------------------------------------------------------------------------------

A8Exposure A8ExposureOf(A8Board board, uint32_t time_us, int32_t line_length, uint8_t index, uint32_t frame_rows) {
  const bool rev4 = board == A8Board::kRev4;
  const uint64_t k = rev4 ? 49 : 48;
  uint64_t n = 4;
  if (line_length > 0) {
    const uint64_t l = uint64_t(line_length);
    n = (uint64_t(time_us) * k + l / 2) / l;
    if (n > 0xFFFFFFFFull) n = 4;
  }
  A8Exposure e;
  e.lines = uint32_t(std::max<uint64_t>(n, 4));
  static constexpr uint32_t kFrameOfMode[] = {0, 2240, 3713, 3744};
  uint32_t v = index == 0 ? frame_rows + 80 : kFrameOfMode[std::min<uint8_t>(index, 3)];
  bool done = false;
  if (e.lines < 8) {
    if (!rev4 && index == 3) {
      e.lines = 8, e.shutter = 3736, v = 3744, done = true;
    } else if (rev4 && index == 1) {
      e.lines = 8;
    }
  }
  if (!done) {
    if (uint64_t(e.lines) + 15 < v) {
      e.shutter = v - e.lines;
    } else {
      v = e.lines >= 0xFFFFFFF0u ? 0xFFFFFFFFu : e.lines + 15;
      e.shutter = 15;
    }
  }
  e.frame = v;
  SensorByte(e.list, 0x000B, e.shutter & 0xFF);
  SensorByte(e.list, 0x000C, (e.shutter >> 8) & 0xFF);
  e.list.Fpga(rev4 ? 0x0500 : 0x4000, v >> 16).Fpga(rev4 ? 0x0600 : 0x5000, v & 0xFFFF);
  return e;
}

HwList A8GainList(uint16_t gain_percent) {
  const uint16_t r = GainCodeOf(kInverse11BitGain, gain_percent);
  HwList l;
  SensorByte(l, 0x0009, r & 0xFF);
  return SensorByte(l, 0x000A, (r >> 8) & 7);
}

uint32_t A8LineBase(uint16_t level, uint8_t index, bool usb3, bool deep) {
  if (level > 3) return kFastSpeed;
  const A8Speed& s = kSpeeds[level];
  const uint8_t row = index < 3 ? index : 3;  // a named value: GCC misreads std::min's temporary
  return (usb3 ? s.usb3 : s.usb2)[row][deep ? 1 : 0];
}

int32_t A8LineOfBase(uint32_t base, uint8_t index, bool usb3, uint32_t width) {
  if (index != 0) return int32_t(base);
  const uint32_t floor = usb3 ? 720 : 7200;
  const uint32_t scaled = 32 + uint32_t(double(width) * double(base) / double(kA8Width));
  return int32_t(std::max(floor, scaled));
}

int32_t A8LineLength(uint16_t level, uint8_t index, bool usb3, bool deep, uint32_t width) {
  return A8LineOfBase(A8LineBase(level, index, usb3, deep), index, usb3, width);
}

HwList A8ModeList(A8Board board, uint8_t index, bool deep) {
  const A8Mode& m = kModes[std::min<uint8_t>(index, 3)];
  const bool first = board == A8Board::kFirst;
  HwList l;
  SensorByte(l, 0x0003, m.s3);
  SensorByte(l, 0x0004, m.s4);
  SensorByte(l, 0x0005, first && index == 0 ? FullS5(deep) : m.s5);
  SensorByte(l, 0x0006, first && index == 0 ? FullS6(deep) : m.s6);
  SensorByte(l, 0x0007, first && index == 0 ? 0x50 : m.s7);
  return l.Fpga(first ? 0x2000 : 0x0400, first ? m.code_first : m.code_rev4).Fpga(0x0200, deep ? 1 : 0);
}

HwList A8WindowRows(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (index == 0) {
    const uint32_t c = (kA8Height - std::min(h, kA8Height)) / 2;
    SensorByte(l, 0x006F, y & 0xFF);
    SensorByte(l, 0x0070, (y >> 8) & 0x0F);
    SensorByte(l, 0x0071, c & 0xFF);
    SensorByte(l, 0x0072, (c >> 8) & 0x07);
    return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x >> 2) + 30).Fpga(0xA800, 41);
  }
  static constexpr uint16_t kStart[] = {0, 20, 17, 11};
  static constexpr uint16_t kTop[] = {0, 17, 15, 15};
  const uint8_t i = std::min<uint8_t>(index, 3);
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x >> 2) + kStart[i]).Fpga(0xA800, y + kTop[i]);
}

HwList A8Rev4WindowRows(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  static constexpr uint16_t kLeft[] = {92, 100, 48, 32};
  static constexpr uint16_t kTop[] = {41, 15, 15, 15};
  const uint8_t i = std::min<uint8_t>(index, 3);
  HwList l;
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x + kLeft[i]) >> 2).Fpga(0x0B00, y + kTop[i]);
}

std::array<uint16_t, 3> A8LineTransfer(uint32_t w, uint32_t h, bool deep) {
  const uint32_t whole = deep ? w / 256 : w / 512;
  const uint32_t rest = (deep ? w >> 2 : w >> 3) & 63;
  const uint32_t total = (rest != 0 ? whole + 1 : whole) * h;
  return {uint16_t(rest * 256 + whole), uint16_t(total & 0xFFFF), uint16_t(total >> 16)};
}

A8FrameMemory A8FrameMemoryOf(uint32_t w, uint32_t h, bool deep, bool realtime) {
  const uint64_t pixels = uint64_t(w) * h;
  A8FrameMemory m;
  m.ring = FrameRing(deep ? pixels * 2 : pixels);
  const uint32_t z = m.ring.slot_bytes;
  const uint64_t q = (deep ? pixels / 8 : pixels / 16) + 4;
  m.rows.Fpga(0xB600, realtime ? 0 : m.ring.depth)
      .Fpga(0xB800, z & 0xFFF8)
      .Fpga(0xBA00, z >> 16)
      .Fpga(0xBC00, m.ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, m.ring.ring_bytes >> 16)
      .Fpga(0x5A00, uint32_t((q % 64) << 8))
      .Fpga(0x5C00, uint32_t((q / 64) & 0xFFFF))
      .Fpga(0x5E00, uint32_t((q / 64) >> 16));
  return m;
}

RoiRect A8AlignRoi(A8Board board, const RoiRect& rect, uint8_t index, uint32_t width, uint32_t height) {
  if (board == A8Board::kRev4) {
    const RoiGrid grid{.column_step = 16, .row_step = 16, .min_width = 256, .min_height = 32};
    return AlignRegion(rect, grid, int32_t(width), int32_t(height));
  }
  const RoiGrid grid{.column_step = 8, .row_step = 4, .min_width = 240, .min_height = 240, .snap_only = index != 0};
  return AlignRegion(rect, grid, int32_t(width), int32_t(height));
}

uint8_t A8BlackLevelCode(uint16_t level, bool deep) {
  return uint8_t((deep ? level >> 2 : uint32_t(level) << 2) & 0xFF);
}

HRESULT SetSensorWindow10(const A8WindowCaller& caller, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  CUsb& usb = caller.usb;
  (void)caller.trigger(0);
  NoStepHooks hooks;
  (void)RunSteps(usb, hooks, kWindowSettle);
  const std::vector<uint16_t> rows =
      HostPairsOf(caller.rows ? caller.rows(caller.index, w, h, x, y) : A8WindowRows(caller.index, w, h, x, y));
  (void)WriteRegisterList(&usb, rows.data(), uint32_t(rows.size()));
  (void)caller.speed();
  (void)WriteRegister(&usb, 0xE800, 0);
  const std::array<uint16_t, 3> t = A8LineTransfer(w, h, caller.deep);
  (void)WriteRegister(&usb, 0x5A00, t[0]);
  (void)WriteRegister(&usb, 0x5C00, t[1]);
  (void)WriteRegister(&usb, 0x5E00, t[2]);
  const HRESULT hr = WriteRegister(&usb, 0xE800, 1);
  if (caller.video) (void)caller.trigger(0xFFFF);
  return hr;
}

HRESULT SetPixelDepthWin10(CUsb& usb, uint8_t index, bool high_depth, bool deep, const std::function<HRESULT()>& window) {
  if (index == 0) {
    const HwList rows = FullDepthRows(high_depth);
    for (const HwTriple& t : rows.triples()) (void)WriteRegister(&usb, t.reg, t.value);
  }
  (void)WriteRegister(&usb, 0x0200, deep ? 1 : 0);
  return window();
}

HRESULT A8Trigger(CUsb& usb, const A8TriggerForm& form, bool& long_exposure, uint32_t exposure_us, uint16_t count) {
  const bool edge = count == 0 || count == 0xFFFF;
  const bool long_frame = exposure_us > kA8LongSingleUs;
  // The long-exposure mode runs one frame: a counted request would wait for frames
  // that never come.
  if (long_frame && !edge && count != 1) return E_INVALIDARG;
  NoStepHooks hooks;
  const Step reset{.kind = StepKind::kStreamReset, .fail = OnFail::kReturn};
  if (edge) {
    std::vector<Step> s = {form.stop, reset, form.restart};
    if (count == 0xFFFF) s.push_back(step::Write(form.count_reg, 0xFFFF, OnFail::kReturn));
    const HRESULT hr = RunSteps(usb, hooks, s);
    if (FAILED(hr)) return hr;
    long_exposure = false;
    if (long_frame) return S_OK;
  }
  if (long_frame) {
    const Step s[] = {form.arm, reset, form.start, step::Result0()};
    const HRESULT hr = RunSteps(usb, hooks, s);
    if (FAILED(hr)) return hr;
    long_exposure = true;
    return S_OK;
  }
  std::vector<Step> s;
  if (long_exposure) s.push_back(form.exit);
  s.insert(s.end(), {step::Write(form.count_reg, 0, OnFail::kReturn), step::Wait(1), reset, form.restart,
                     step::Write(form.count_reg, count, OnFail::kReturn), step::Result0()});
  const HRESULT hr = RunSteps(usb, hooks, s);
  if (FAILED(hr)) return hr;
  long_exposure = false;
  return S_OK;
}

// ---- Driver ----------------------------------------------------------------------------------

class CTecA8::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA8& d) : d_(d) {}
  uint32_t Source(uint8_t src) override { return src == step_src::kDepth && d_.PlbIsHighDepth() ? 1 : 0; }
  HRESULT Body(const Step& s) override {
    if (s.id == kBodyMode) return d_.LoadSensorMode();
    return E_NOTIMPL;
  }

 private:
  CTecA8& d_;
};

CTecA8::CTecA8(const A8Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA8>(row.frame, model, config, path),
      m_row(row),
      // The fourth revision counts its full mode from its window height.
      m_frame_rows(row.board == A8Board::kRev4 ? kA8Height : kA8StartFrameRows) {}

CTecA8::~CTecA8() = default;

uint32_t CTecA8::GetCaps() {
  if (!Rev4()) return CUsb::GetCaps();
  return CUsb::GetCaps() | 0x4001u | (m_version >= 0x0420 ? 0x10u : 0u);
}

HRESULT CTecA8::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  if (!m_row.keeps_offsets) return CooledModel::ReadFpgaVersion(version);
  // The colour fourth revision answers its version at each query.
  return ReadRegister(this, 0xFE00, version);
}

// ---- Start and stop --------------------------------------------------------------------------

HRESULT CTecA8::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, Rev4() ? std::span<const Step>(kInitRev4_A8) : std::span<const Step>(kInitFirstA8));
}

void CTecA8::ShutdownCamera() {
  if (Rev4()) {
    (void)WriteRegister(this, 0x0100, 0);
    return;
  }
  (void)SoftwareTrigger(0);
  (void)SetFanSpeed(0);  // stops the cooler with the fan
}

HRESULT CTecA8::LoadSensorMode() {
  const uint8_t index = Mode();
  const HwList modes = A8ModeList(m_row.board, index, PlbIsHighDepth());
  const ResolutionEntry& res = Resolution();
  if (Rev4()) {
    (void)Send(modes);
    return SetWindowA8Rev4(res.width, res.height, 0, 0);
  }
  // First board: the mode rows host-side, a failed write ending them quietly; in the
  // binned and cropped modes the depth is written whatever became of them.
  const std::vector<HwTriple>& rows = modes.triples();
  HwList head;
  head.Append(std::span<const HwTriple>(rows.data(), index == 0 ? rows.size() : rows.size() - 1));
  (void)SendPairs(head);
  if (index != 0) (void)WriteRegister(this, rows.back().reg, rows.back().value);
  (void)SetSensorWindow10(res.width, res.height, 0, 0);
  return SetSpeed(m_speed, true);
}

// ---- Windows, frame memory, region -----------------------------------------------------------

HRESULT CTecA8::SetSensorWindow10(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h = h, m_window_x = x, m_window_y = y;
  // The full mode's frame length counts from the window height; nothing before the
  // speed re-application reads it.
  if (Mode() == 0) m_frame_rows.store(h, std::memory_order_relaxed);
  const A8WindowCaller caller{.usb = *this,
                              .index = Mode(),
                              .deep = PlbIsHighDepth(),
                              .video = !Trigger(),
                              .trigger = [this](uint16_t n) { return SoftwareTrigger(n); },
                              .speed = [this] { return SetSpeed(m_speed, true); }};
  return ostrel::models::cooled_a::SetSensorWindow10(caller, w, h, x, y);
}

HRESULT CTecA8::SetWindowA8Rev4(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h = h;
  if (m_row.keeps_offsets) m_window_x = x, m_window_y = y;
  (void)SoftwareTrigger(0);
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kWindowSettle);
  (void)Send(A8Rev4WindowRows(Mode(), w, h, x, y));
  m_frame_rows.store(h, std::memory_order_relaxed);
  const HRESULT hr = SetSpeed(m_speed, true);
  // The trigger stop above would otherwise hold the stream for good: a region applied
  // at start comes after the start-up's continuous run. Video mode runs again, as on
  // the first board.
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  return hr;
}

HRESULT CTecA8::SetFrameMemoryA8Rev4(uint32_t w, uint32_t h) {
  const A8FrameMemory m = A8FrameMemoryOf(w, h, PlbIsHighDepth(), m_realtime_byte != 0);
  m_ring_depth = m.ring.depth;
  return Send(m.rows);
}

RoiRect CTecA8::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  return A8AlignRoi(m_row.board, rect, Mode(), res.width, res.height);
}

void CTecA8::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Exposure, gain, speed, depth ------------------------------------------------------------

HRESULT CTecA8::SetExpoTimeInternal(uint32_t time) {
  const A8Exposure e = A8ExposureOf(m_row.board, time, m_line_length.load(std::memory_order_relaxed), Mode(),
                                    m_frame_rows.load(std::memory_order_relaxed));
  return Rev4() ? Send(e.list) : SendBulkPairs(e.list);
}

HRESULT CTecA8::SetExpoGainInternal(uint16_t gain) {
  const HwList l = A8GainList(gain);
  return Rev4() ? Send(l) : SendBulkPairs(l);
}

HRESULT CTecA8::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t width = m_window_w.load(std::memory_order_relaxed);
  if (Rev4()) (void)SetFrameMemoryA8Rev4(width, m_window_h);
  const int32_t l = A8LineLength(level, Mode(), Usb3(), PlbIsHighDepth(), width);
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, Rev4() ? 0x0700 : 0x8000, uint16_t(l));
}

void CTecA8::SetHighBitDepth(bool deep) {
  const bool hd = PlbIsHighDepth();
  if (!Rev4()) {
    (void)ostrel::models::cooled_a::SetPixelDepthWin10(*this, Mode(), hd, deep, [this] {
      return SetSensorWindow10(m_window_w.load(std::memory_order_relaxed), m_window_h, m_window_x, m_window_y);
    });
    return;
  }
  (void)WriteRegister(this, 0xB200, 1);
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kWindowSettle);
  if (m_row.keeps_offsets) {
    (void)WriteRegister(this, 0x0200, hd ? 1 : 0);
    (void)SetSpeed(m_speed, true);
    (void)WriteRegister(this, 0xB200, 0);
    (void)SetWindowA8Rev4(m_window_w.load(std::memory_order_relaxed), m_window_h, m_window_x, m_window_y);
    return;
  }
  if (Mode() == 0) (void)Send(FullDepthRows(hd));
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CTecA8::SetBlackLevel(int32_t level) {
  return WriteSensorReg8(this, 0x0045, A8BlackLevelCode(uint16_t(level), PlbIsHighDepth()));
}

// ---- Trigger --------------------------------------------------------------------------------

HRESULT CTecA8::SoftwareTrigger(uint16_t count) {
  return A8Trigger(*this, Rev4() ? kA8TriggerRev4 : kA8TriggerFirst, m_long_exposure, PlbGetExpoTime(), count);
}

void CTecA8::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kModeSettleA8);
}

HRESULT CTecA8::DdrFlush() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, Rev4() ? kFrameMemoryFlush : kFlushFirst);
}

HRESULT CTecA8::SetRealtime(uint8_t mode) {
  m_realtime_byte = mode;
  if (!Rev4()) return WriteRegister(this, 0xEA00, mode);
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_depth);
}

// ---- Cooling ---------------------------------------------------------------------------------

BoardControls CTecA8::Controls() const {
  return Rev4() ? BoardControls{.register_lights = true} : BoardControls{.first = &kFirstBoardCooler};
}

// The first board answers E_FAIL at once when a priming write fails.
HRESULT CTecA8::GetTemperature(int16_t* temperature) {
  if (Rev4()) return CooledModel::GetTemperature(temperature);
  if (temperature == nullptr) return E_POINTER;
  if (m_cooler_mode == 0 && FAILED(PrimeByPairs(Port(), kFirstBoardCooler.temperature))) return E_FAIL;
  return ReadTenths(Port(), kFirstBoardCooler.temperature, temperature);
}

int32_t CTecA8::GetTecVoltage() {
  if (!Rev4()) return CSonyCmos::GetTecVoltage();
  return ostrel::ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::cooled_a
