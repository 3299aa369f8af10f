/*
 * Builds the front-end timing tables at compile time and turns a speed or sample-depth change into
 * ordered stages of camera writes. BuildTimingTable expands a shape into entries that name a
 * source where the value depends on the timing; LoadCcdTimingWrites resolves them through
 * TimingEntryValue once a CcdTiming is chosen. PlanCcdSpeedChange first gets that timing from
 * TimingFor, then places the load between holding and releasing frames, and PlanCcdBitDepthChange
 * extends the same plan. The functions keep no state: the caller stores the returned timing and
 * runs the stages.
 */
#include "models/ccd/ccd_timing.h"

namespace ostrel::models::ccd {
namespace {

// The shape every front-end timing table follows, in order: {0x10, 1} and a sleep; the
// clock pair 0x90/0x91; the edge registers from 0x400, holding groups of 20 with the
// computed line and toggle edges and, after them, the frame edges and line ends; the end
// marker; 0x40-0x45, 0x50-0x59 and the run from 0x60 (the marker after that run on
// CcdA10); the control registers 0x00 ... 0xEA; then the enable commands with their
// sleeps. The registers of every entry are fixed by this shape; the constant values the
// timing design leaves open are placeholders, value (seed + 7 i) & 0xFF for the i-th
// one, and every value the shape states is written as stated.
struct TimingTableShape {
  uint32_t first_sleep_ms = 48;
  uint32_t clock_pair = 5;
  uint16_t edges_last = 0;  // the run of edge registers is 0x400 ... edges_last
  uint16_t groups_first = 0;
  uint16_t group_count = 0;               // groups of 20 registers from groups_first
  uint32_t toggle_low = 0;                // the low position of the toggle edges
  std::array<uint16_t, 2> frame_edges{};  // 0 = none
  uint32_t frame_low = 0;
  std::array<uint16_t, 2> line_ends{};
  uint16_t moved_from = 0;  // a computed edge written to another register instead
  uint16_t moved_to = 0;
  CcdTimingEntry marker;
  bool marker_after_low_run = false;
  uint16_t low_run_last = 0;  // the run 0x60 ... low_run_last
  bool speed_mode_0x30 = false;
  CcdTimingEntry stated_0x5x{};  // one register of 0x50-0x59 with a stated value
  uint8_t seed = 0;
};

// LoadCcdTimingWrites tests for this number before it looks at an entry's source, so a sleep
// becomes a pause and no write goes to register 0xFFFF.
constexpr uint16_t kTimingSleep = 0xFFFF;

// An unused slot holds 0, so without the first test register 0 would match it.
constexpr bool TimingShapeLists(const std::array<uint16_t, 2>& regs, uint16_t reg) {
  return reg != 0 && (regs[0] == reg || regs[1] == reg);
}

template <size_t N>
constexpr std::array<CcdTimingEntry, N> BuildTimingTable(const TimingTableShape& s) {
  std::array<CcdTimingEntry, N> t{};
  size_t n = 0;
  uint16_t placeholders = 0;
  const auto put = [&](uint16_t reg, TimingValue source, uint32_t value) {
    // A throw reached during constant evaluation is a compile error, so a table longer than N
    // stops the build.
    if (n == N) throw "the timing table holds more entries than its count";
    t[n++] = {reg, source, value};
  };
  const auto stored = [&](uint16_t reg, uint32_t value) { put(reg, TimingValue::kStored, value); };
  // The counter advances only on entries filled here. With seed 0x13 they run 0x13, 0x1A, 0x21,
  // and the 35th wraps to 0x01; giving one of these registers another source shifts all later ones
  // by 7.
  const auto placeholder = [&](uint16_t reg) {
    stored(reg, (s.seed + 7u * placeholders++) & 0xFFu);
  };
  const auto marker = [&] { put(s.marker.reg, s.marker.source, s.marker.value); };

  stored(0x10, 1);
  stored(kTimingSleep, s.first_sleep_ms);
  stored(0x90, s.clock_pair);
  stored(0x91, s.clock_pair);
  for (uint16_t r = 0x400; r <= s.edges_last; ++r) {
    // Only the target register moves; the entry's role still follows r. On CcdA09, r = 0x504 is 60
    // past 0x4C8, so it starts a group and its line edge goes to 0x54. A moved_from of 0 never
    // matches, as r starts at 0x400.
    const uint16_t reg = r == s.moved_from ? s.moved_to : r;
    // Five groups from 0x4C8 cover 0x4C8 to 0x52B, which leaves the frame edge at 0x533 outside
    // them.
    const bool grouped = r >= s.groups_first && r < s.groups_first + 20 * s.group_count;
    // Below groups_first the difference is negative and this offset means nothing, so each use of
    // it is guarded by `grouped`.
    const uint16_t at = uint16_t((r - s.groups_first) % 20);
    if (grouped && at == 0) {
      put(reg, TimingValue::kLineEdge3, 0);
    } else if (grouped && at == 4) {
      put(reg, TimingValue::kLineEdge, 0);
    } else if (grouped && at == 10) {
      put(reg, TimingValue::kToggleEdge, s.toggle_low);
    } else if (TimingShapeLists(s.frame_edges, r)) {
      put(reg, TimingValue::kFrameEdge, s.frame_low);
    } else if (TimingShapeLists(s.line_ends, r)) {
      put(reg, TimingValue::kLineEnd, 0);
    } else {
      placeholder(reg);
    }
  }
  if (!s.marker_after_low_run) marker();
  for (uint16_t r = 0x40; r <= 0x45; ++r) stored(r, 0x1FFEFFF);
  for (uint16_t r = 0x50; r <= 0x59; ++r) {
    // This run must stay after the edge registers, so that a stated value replaces an edge moved
    // to the same register. The default reg of 0 matches nothing here.
    if (r == s.stated_0x5x.reg) {
      stored(r, s.stated_0x5x.value);
    } else {
      placeholder(r);
    }
  }
  for (uint16_t r = 0x60; r <= s.low_run_last; ++r) placeholder(r);
  if (s.marker_after_low_run) marker();
  stored(0x00, 0xF004);
  stored(0x01, 8);
  for (const uint16_t r : {0x04, 0x05, 0x06, 0x21}) placeholder(r);
  put(0x22, TimingValue::kFrameLineStart, 0);
  for (uint16_t r = 0x30; r <= 0x38; ++r) {
    if (r == 0x30 && s.speed_mode_0x30) {
      put(r, TimingValue::kSpeedMode, 0);
    } else {
      placeholder(r);
    }
  }
  stored(0xEA, 0x60);
  stored(0x16, 1);
  stored(kTimingSleep, 30);
  stored(0x15, 1);
  stored(kTimingSleep, 48);
  stored(0x11, 1);
  // With too few entries, the unfilled tail would hold default entries, each a write of 0 to
  // register 0.
  if (n != N) throw "the timing table holds fewer entries than its count";
  return t;
}

constexpr TimingTableShape kShapeCcdA03{
    .edges_last = 0x537,
    .groups_first = 0x4C8,
    .group_count = 5,
    .toggle_low = 44,
    .frame_edges = {0x533, 0},
    .frame_low = 4095,
    .line_ends = {0x534, 0},
    .marker = {0x880, TimingValue::kStored, 0},
    .low_run_last = 0x6C,
    .seed = 0x13,
};
// CcdA09's fourth group sends its first line edge to register 0x54, which its own
// constant entry later overwrites; register 0x504 is never written.
constexpr TimingTableShape kShapeCcdA09{
    .edges_last = 0x543,
    .groups_first = 0x4C8,
    .group_count = 5,
    .toggle_low = 43,
    .frame_edges = {0x533, 0x53F},
    .frame_low = 0,
    .line_ends = {0x534, 0x540},
    .moved_from = 0x504,
    .moved_to = 0x54,
    .marker = {0x900, TimingValue::kStored, 0x20},
    .low_run_last = 0x80,
    .stated_0x5x = {0x54, TimingValue::kStored, 0x3FFFFFF},
    .seed = 0x29,
};
constexpr TimingTableShape kShapeCcdA10{
    .first_sleep_ms = 16,
    .clock_pair = 2,
    .edges_last = 0x483,
    .groups_first = 0x450,
    .group_count = 2,
    .toggle_low = 56,
    .frame_edges = {0x47F, 0},
    .frame_low = 0,
    .line_ends = {0x480, 0},
    .marker = {0x880, TimingValue::kStored, 0},
    .marker_after_low_run = true,
    .low_run_last = 0x68,
    .speed_mode_0x30 = true,
    .seed = 0x3B,
};

// The count follows from the shape: 4 opening entries, 312 edge registers, the marker, low runs of
// 6, 10 and 13, and 22 closing entries make 368. Moving edges_last or low_run_last changes it by
// the same amount.
constexpr auto kTimingTableCcdA03 = BuildTimingTable<368>(kShapeCcdA03);
constexpr auto kTimingTableCcdA09 = BuildTimingTable<400>(kShapeCcdA09);
constexpr auto kTimingTableCcdA10 = BuildTimingTable<184>(kShapeCcdA10);

// Each slower speed adds 100 clocks to the three parameters, deeper samples 600 (CcdA03),
// 700 (CcdA09) or 1466 (CcdA10): the row width and the toggle's distance stay.
constexpr std::array<CcdLineTiming, 4> kLinesCcdA03{
    {{505, 1145, 416}, {405, 1045, 316}, {305, 945, 216}, {205, 845, 116}}};
// The index is the speed. At speed 3 the line start is 205 + 600 = 805 and the length 845 + 600 =
// 1445, so the row width stays 640.
constexpr std::array<CcdLineTiming, 4> kLinesCcdA03Hd{
    {{1105, 1745, 1016}, {1005, 1645, 916}, {905, 1545, 816}, {805, 1445, 716}}};
constexpr std::array<CcdLineTiming, 4> kLinesCcdA09{
    {{512, 1260, 434}, {412, 1160, 334}, {312, 1060, 234}, {212, 960, 134}}};
constexpr std::array<CcdLineTiming, 4> kLinesCcdA09Hd{
    {{1212, 1960, 1134}, {1112, 1860, 1034}, {1012, 1760, 934}, {912, 1660, 834}}};
constexpr std::array<CcdLineTiming, 4> kLinesCcdA10{
    {{774, 2134, 692}, {674, 2034, 592}, {574, 1934, 492}, {474, 1834, 392}}};
constexpr std::array<CcdLineTiming, 4> kLinesCcdA10Hd{
    {{2240, 3600, 2158}, {2140, 3500, 2058}, {2040, 3400, 1958}, {1940, 3300, 1858}}};

constexpr uint16_t kTimingFastestSpeed = 3;

}  // namespace

// The line values repeat the last row of the 8-bit table and must agree with it. The frame values
// appear only here, since TimingFor carries them over from the current timing.
constexpr CcdTimingProgram kTimingCcdA03{
    .initial = {.lineStart = 205,
                .lineLength = 845,
                .frameStart = 25,
                .frameLength = 505,
                .afeToggle = 116},
    .eight_bit = kLinesCcdA03,
    .high_depth = kLinesCcdA03Hd,
    .afe_table = kTimingTableCcdA03,
    .run_value = 1,
};
constexpr CcdTimingProgram kTimingCcdA09{
    .initial = {.lineStart = 212,
                .lineLength = 960,
                .frameStart = 26,
                .frameLength = 314,
                .afeToggle = 134},
    .eight_bit = kLinesCcdA09,
    .high_depth = kLinesCcdA09Hd,
    .afe_table = kTimingTableCcdA09,
    .run_value = 2,
};
constexpr CcdTimingProgram kTimingCcdA10{
    .initial = {.lineStart = 474,
                .lineLength = 1834,
                .frameStart = 30,
                .frameLength = 1054,
                .afeToggle = 392},
    .eight_bit = kLinesCcdA10,
    .high_depth = kLinesCcdA10Hd,
    .afe_table = kTimingTableCcdA10,
    .run_value = 1,
    .keeps_same_speed = true,
};

CcdTiming TimingFor(const CcdTimingProgram& program, uint16_t speed, bool hd,
                    const CcdTiming& current) {
  // This test also keeps the index below inside the four-row tables.
  if (speed > kTimingFastestSpeed) return current;
  const CcdLineTiming& line = (hd ? program.high_depth : program.eight_bit)[speed];
  CcdTiming next = current;
  next.lineStart = line.lineStart;
  next.lineLength = line.lineLength;
  next.afeToggle = line.afeToggle;
  return next;
}

uint32_t TimingEntryValue(const CcdTimingEntry& entry, const CcdTiming& timing, uint16_t speed) {
  switch (entry.source) {
    case TimingValue::kStored:
      return entry.value;
    case TimingValue::kLineEdge3:
      return timing.lineLength * 8192 + 3;
    case TimingValue::kLineEdge:
      return timing.lineLength * 8192;
    case TimingValue::kToggleEdge:
      return timing.afeToggle * 8192 + entry.value;
    case TimingValue::kFrameEdge:
      return timing.frameLength * 8192 + entry.value;
    case TimingValue::kLineEnd:
      // 0x3FFE000 is 8191 x 8192, so the line length fills the low 13 bits. It must stay below
      // 8192 or it would carry into the high position; the longest in the tables is 3600.
      return timing.lineLength + 0x3FFE000;
    case TimingValue::kFrameLineStart:
      return timing.frameStart * 8192 + timing.lineStart;
    case TimingValue::kSpeedMode:
      // This follows the requested speed, not the timing: speed 4 keeps the old parameters yet
      // gives 1.
      return speed == kTimingFastestSpeed ? 0 : 1;
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  return entry.value;
}

CcdWrites LoadCcdTimingWrites(const CcdTimingProgram& program, const CcdTiming& timing,
                              uint16_t speed, bool hd) {
  CcdWrites writes;
  // The 14 are the stop write below and the 13 steps of the closing list.
  writes.reserve(program.afe_table.size() + 14);
  // Register 8 = 0 stops the readout while the timing changes.
  writes.push_back(Fpga(8, 0));
  for (const CcdTimingEntry& e : program.afe_table) {
    writes.push_back(e.reg == kTimingSleep ? Pause(e.value)
                                           : AfePacked(e.reg, TimingEntryValue(e, timing, speed)));
  }
  const auto line_start = uint16_t(timing.lineStart);
  const auto line_length = uint16_t(timing.lineLength);
  const auto frame_length = uint16_t(timing.frameLength);
  // Register 9 pulses once registers 0-7 hold the new timing.
  const CcdWrite fpga[] = {Fpga(0, frame_length),
                           Fpga(1, 0),
                           Fpga(2, line_start),
                           Fpga(3, line_length),
                           Fpga(4, uint16_t(timing.frameStart)),
                           Fpga(5, frame_length),
                           Fpga(6, line_start),
                           Fpga(7, line_length),
                           Fpga(9, 1),
                           Pause(10),
                           Fpga(9, 0),
                           Fpga(12, hd ? 1 : 0),
                           Fpga(8, program.run_value)};
  // The run value comes last, so register 8 stays 0 if an earlier write fails and ends the
  // program.
  writes.insert(writes.end(), std::begin(fpga), std::end(fpga));
  return writes;
}

CcdSpeedChange PlanCcdSpeedChange(const CcdTimingProgram& program, CcdTrigger trigger,
                                  const CcdTiming& current, const CcdSpeedRequest& request) {
  // Both a forced call and a new speed get past this test.
  if (program.keeps_same_speed && !request.force && request.speed == request.stored_speed) {
    return {.unchanged = true, .timing = current, .stages = {}};
  }
  CcdSpeedChange change;
  change.timing = TimingFor(program, request.speed, request.hd, current);
  CcdWrites load{Pause(5)};
  const CcdWrites program_writes =
      LoadCcdTimingWrites(program, change.timing, request.speed, request.hd);
  load.insert(load.end(), program_writes.begin(), program_writes.end());
  // The load is a stage of its own, so a failure in it ends only that stage: the exposure push and
  // the release still follow.
  change.stages = {{HoldFramesWrites(trigger)},
                   {std::move(load), CcdHandBack::kPushExposure},
                   {FrameReleaseWrites(trigger, request.trigger_mode)}};
  return change;
}

CcdSpeedChange PlanCcdBitDepthChange(const CcdTimingProgram& program, CcdTrigger trigger,
                                     const CcdTiming& current, uint16_t stored_speed, bool hd,
                                     uint8_t trigger_mode) {
  CcdSpeedChange change = PlanCcdSpeedChange(program, trigger, current,
                                             {.speed = stored_speed,
                                              .force = true,
                                              .stored_speed = stored_speed,
                                              .hd = hd,
                                              .trigger_mode = trigger_mode});
  // back() is still the release stage here, so this must run before the push below. The 30 ms form
  // a separate stage so that they follow the reset.
  change.stages.back().then = CcdHandBack::kStreamReset;
  change.stages.push_back({{Pause(30)}});
  return change;
}

}  // namespace ostrel::models::ccd
