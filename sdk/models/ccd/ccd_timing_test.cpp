#include "models/ccd/ccd_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "models/common/ccd_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::ccd {
namespace {

using camsim::OpKind;
using camsim::Space;

// What the text states per program, apart from the code: the deeper samples' extra clocks,
// the row width, the active lines, the toggle's distance and the run value.
struct ProgramFacts {
  const char* name;
  const CcdTimingProgram* program;
  CcdTrigger trigger;
  uint32_t hd_extra;
  uint32_t row_width;
  uint32_t active_lines;
  uint32_t toggle_distance;
  uint16_t run_value;
  size_t table_entries;
  size_t table_writes;
  uint32_t first_sleep_ms;
};
const ProgramFacts kPrograms[] = {
    {"CcdA03", &kTimingCcdA03, kTriggerReg10Repeat, 600, 640, 480, 89, 1, 368, 365, 48},
    {"CcdA09", &kTimingCcdA09, kTriggerReg10, 700, 748, 288, 78, 2, 400, 397, 48},
    {"CcdA10", &kTimingCcdA10, kTriggerReg13, 1466, 1360, 1024, 82, 1, 184, 181, 16},
};

// The values of the packed front-end writes to `reg`, in order.
std::vector<uint32_t> AfeValuesOf(const CcdWrites& writes, uint16_t reg) {
  std::vector<uint32_t> out;
  for (const CcdWrite& w : writes) {
    if (w.target == CcdTarget::kAfePacked && w.reg == reg) out.push_back(w.value);
  }
  return out;
}

std::map<uint16_t, std::vector<uint32_t>> AfeWritesByRegister(const CcdWrites& writes) {
  std::map<uint16_t, std::vector<uint32_t>> out;
  for (const CcdWrite& w : writes) {
    if (w.target == CcdTarget::kAfePacked) out[w.reg].push_back(w.value);
  }
  return out;
}

TEST(CcdTimingRows, OnlyCcdA03A04A09AndA10HaveTheTimingProgram) {
  for (size_t i = 0; i < kCcdTimingRows.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const CcdTimingProgram* expected = i == 2 || i == 3 ? &kTimingCcdA03
                                       : i == 8         ? &kTimingCcdA09
                                       : i == 9         ? &kTimingCcdA10
                                                        : nullptr;
    EXPECT_EQ(kCcdTimingRows[i], expected);
    // The speed change holds frames through the row's trigger register.
    if (expected != nullptr) {
      EXPECT_NE(kCcdTriggerRows[i].form, TriggerForm::kNone);
    }
  }
}

TEST(CcdTimingRows, InitialValuesAreTheFastest8BitTiming) {
  EXPECT_EQ(kTimingCcdA03.initial, (CcdTiming{205, 845, 25, 505, 116}));
  EXPECT_EQ(kTimingCcdA09.initial, (CcdTiming{212, 960, 26, 314, 134}));
  EXPECT_EQ(kTimingCcdA10.initial, (CcdTiming{474, 1834, 30, 1054, 392}));
  for (const ProgramFacts& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const CcdTiming& t = p.program->initial;
    EXPECT_EQ(t.lineLength - t.lineStart, p.row_width);
    EXPECT_EQ(t.frameLength - t.frameStart, p.active_lines);
    EXPECT_EQ(t.lineStart - t.afeToggle, p.toggle_distance);
    EXPECT_EQ(TimingFor(*p.program, 3, false, CcdTiming{}),
              (CcdTiming{t.lineStart, t.lineLength, 0, 0, t.afeToggle}));
  }
}

// Every cell of the speed table: each slower speed adds 100 clocks to the three
// parameters, deeper samples the model's extra; the frame parameters stay.
TEST(CcdTimingRows, EverySpeedAndDepthFollowsTheStepRule) {
  for (const ProgramFacts& p : kPrograms) {
    const CcdTiming& base = p.program->initial;
    for (uint16_t speed = 0; speed <= 3; ++speed) {
      for (const bool hd : {false, true}) {
        SCOPED_TRACE(::testing::Message() << p.name << " speed " << speed << " hd " << hd);
        const uint32_t add = 100u * (3u - speed) + (hd ? p.hd_extra : 0u);
        const CcdTiming t = TimingFor(*p.program, speed, hd, base);
        EXPECT_EQ(t, (CcdTiming{base.lineStart + add, base.lineLength + add, base.frameStart,
                                base.frameLength, base.afeToggle + add}));
      }
    }
  }
  // A few rows as the table gives them.
  struct Verbatim {
    const CcdTimingProgram* program;
    uint16_t speed;
    bool hd;
    uint32_t line_start, line_length, toggle;
  };
  for (const Verbatim v : {Verbatim{&kTimingCcdA03, 0, true, 1105, 1745, 1016},
                           Verbatim{&kTimingCcdA03, 3, true, 805, 1445, 716},
                           Verbatim{&kTimingCcdA09, 1, false, 412, 1160, 334},
                           Verbatim{&kTimingCcdA09, 2, true, 1012, 1760, 934},
                           Verbatim{&kTimingCcdA10, 0, true, 2240, 3600, 2158},
                           Verbatim{&kTimingCcdA10, 2, false, 574, 1934, 492}}) {
    const CcdTiming t = TimingFor(*v.program, v.speed, v.hd, v.program->initial);
    EXPECT_EQ(t.lineStart, v.line_start);
    EXPECT_EQ(t.lineLength, v.line_length);
    EXPECT_EQ(t.afeToggle, v.toggle);
  }
}

TEST(CcdTimingRows, ASpeedAboveThreeKeepsTheParameters) {
  const CcdTiming current{1005, 1645, 25, 505, 916};
  for (const uint16_t speed : {4, 5, 0xFFFF}) {
    for (const bool hd : {false, true})
      EXPECT_EQ(TimingFor(kTimingCcdA03, speed, hd, current), current);
  }
}

// The table's order: the enable of 0x10 and its sleep, the clock pair, the edge
// registers, the marker, 0x40-0x45, 0x50-0x59, the run from 0x60 (the marker after it on
// CcdA10), the control registers and the closing enables.
TEST(CcdTimingTables, EachTableFollowsItsLayout) {
  struct Layout {
    const ProgramFacts* facts;
    uint16_t edges_last;
    uint16_t low_run_last;
    CcdWrite marker;
    bool marker_late;
    uint32_t clock_pair;
  };
  const Layout layouts[] = {
      {&kPrograms[0], 0x537, 0x6C, AfePacked(0x880, 0), false, 5},
      {&kPrograms[1], 0x543, 0x80, AfePacked(0x900, 0x20), false, 5},
      {&kPrograms[2], 0x483, 0x68, AfePacked(0x880, 0), true, 2},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.facts->name);
    const auto run = [](std::vector<uint16_t>& regs, uint16_t first, uint16_t last) {
      for (uint32_t r = first; r <= last; ++r) regs.push_back(uint16_t(r));
    };
    std::vector<uint16_t> regs{0x10, 0xFFFF, 0x90, 0x91};
    run(regs, 0x400, l.edges_last);
    if (l.facts->program == &kTimingCcdA09) *std::find(regs.begin(), regs.end(), 0x504) = 0x54;
    if (!l.marker_late) regs.push_back(l.marker.reg);
    run(regs, 0x40, 0x45);
    run(regs, 0x50, 0x59);
    run(regs, 0x60, l.low_run_last);
    if (l.marker_late) regs.push_back(l.marker.reg);
    for (const uint16_t r : {0x00, 0x01, 0x04, 0x05, 0x06, 0x21, 0x22}) regs.push_back(r);
    run(regs, 0x30, 0x38);
    for (const uint16_t r : {0xEA, 0x16, 0xFFFF, 0x15, 0xFFFF, 0x11}) regs.push_back(r);

    const std::span<const CcdTimingEntry> table = l.facts->program->afe_table;
    std::vector<uint16_t> table_regs;
    for (const CcdTimingEntry& e : table) table_regs.push_back(e.reg);
    EXPECT_EQ(table_regs, regs);
    EXPECT_EQ(table.size(), l.facts->table_entries);
    EXPECT_EQ(size_t(std::count_if(table.begin(), table.end(),
                                   [](const CcdTimingEntry& e) { return e.reg != 0xFFFF; })),
              l.facts->table_writes);

    // The values the layout states.
    const CcdWrites writes =
        LoadCcdTimingWrites(*l.facts->program, l.facts->program->initial, 3, false);
    const CcdWrites head(writes.begin() + 1, writes.begin() + 5);
    EXPECT_EQ(head, (CcdWrites{AfePacked(0x10, 1), Pause(l.facts->first_sleep_ms),
                               AfePacked(0x90, l.clock_pair), AfePacked(0x91, l.clock_pair)}));
    const CcdWrites tail(writes.end() - 13 - 6, writes.end() - 13);
    EXPECT_EQ(tail, (CcdWrites{AfePacked(0xEA, 0x60), AfePacked(0x16, 1), Pause(30),
                               AfePacked(0x15, 1), Pause(48), AfePacked(0x11, 1)}));
    EXPECT_EQ(std::count(writes.begin(), writes.end(), l.marker), 1);
    const auto by_reg = AfeWritesByRegister(writes);
    for (uint16_t r = 0x40; r <= 0x45; ++r)
      EXPECT_EQ(by_reg.at(r), std::vector<uint32_t>{0x1FFEFFF});
    EXPECT_EQ(by_reg.at(0x00), std::vector<uint32_t>{0xF004});
    EXPECT_EQ(by_reg.at(0x01), std::vector<uint32_t>{8});
  }
}

// The computed entries under one timing, register by register, and nothing else in the
// table depends on the timing.
TEST(CcdTimingTables, ComputedEntriesFollowTheTiming) {
  struct Computed {
    const ProgramFacts* facts;
    uint16_t speed;
    bool hd;
    std::map<uint16_t, std::vector<uint32_t>> expected;
  };
  // CcdA03 deep at speed 3: lineLength 1445, afeToggle 716, lineStart 805.
  const uint32_t a03_edge = 1445 * 8192;
  // CcdA09 8-bit at speed 0: lineLength 1260, afeToggle 434, lineStart 512.
  const uint32_t a09_edge = 1260 * 8192;
  // CcdA10 deep at speed 1: lineLength 3500, afeToggle 2058, lineStart 2140.
  const uint32_t a10_edge = 3500 * 8192;
  const Computed cases[] = {
      {&kPrograms[0],
       3,
       true,
       {{0x4C8, {a03_edge + 3}},
        {0x4DC, {a03_edge + 3}},
        {0x4F0, {a03_edge + 3}},
        {0x504, {a03_edge + 3}},
        {0x518, {a03_edge + 3}},
        {0x4CC, {a03_edge}},
        {0x4E0, {a03_edge}},
        {0x4F4, {a03_edge}},
        {0x508, {a03_edge}},
        {0x51C, {a03_edge}},
        {0x4D2, {716 * 8192 + 44}},
        {0x4E6, {716 * 8192 + 44}},
        {0x4FA, {716 * 8192 + 44}},
        {0x50E, {716 * 8192 + 44}},
        {0x522, {716 * 8192 + 44}},
        {0x533, {505 * 8192 + 4095}},
        {0x534, {1445 + 0x3FFE000}},
        {0x22, {25 * 8192 + 805}}}},
      // The fourth group's first edge lands on 0x54, which the constant 0x3FFFFFF
      // overwrites later; 0x504 is never written.
      {&kPrograms[1], 0, false, {{0x4C8, {a09_edge + 3}},     {0x4DC, {a09_edge + 3}},
                                 {0x4F0, {a09_edge + 3}},     {0x54, {a09_edge + 3, 0x3FFFFFF}},
                                 {0x518, {a09_edge + 3}},     {0x4CC, {a09_edge}},
                                 {0x4E0, {a09_edge}},         {0x4F4, {a09_edge}},
                                 {0x508, {a09_edge}},         {0x51C, {a09_edge}},
                                 {0x4D2, {434 * 8192 + 43}},  {0x4E6, {434 * 8192 + 43}},
                                 {0x4FA, {434 * 8192 + 43}},  {0x50E, {434 * 8192 + 43}},
                                 {0x522, {434 * 8192 + 43}},  {0x533, {314 * 8192}},
                                 {0x53F, {314 * 8192}},       {0x534, {1260 + 0x3FFE000}},
                                 {0x540, {1260 + 0x3FFE000}}, {0x22, {26 * 8192 + 512}}}},
      {&kPrograms[2],
       1,
       true,
       {{0x450, {a10_edge + 3}},
        {0x464, {a10_edge + 3}},
        {0x454, {a10_edge}},
        {0x468, {a10_edge}},
        {0x45A, {2058 * 8192 + 56}},
        {0x46E, {2058 * 8192 + 56}},
        {0x47F, {1054 * 8192}},
        {0x480, {3500 + 0x3FFE000}},
        {0x22, {30 * 8192 + 2140}},
        {0x30, {1}}}},
  };
  for (const Computed& c : cases) {
    SCOPED_TRACE(c.facts->name);
    const CcdTimingProgram& program = *c.facts->program;
    const CcdTiming timing = TimingFor(program, c.speed, c.hd, program.initial);
    const auto by_reg = AfeWritesByRegister(LoadCcdTimingWrites(program, timing, c.speed, c.hd));
    for (const auto& [reg, values] : c.expected) {
      SCOPED_TRACE(reg);
      EXPECT_EQ(by_reg.at(reg), values);
    }
    // Under a timing whose five parameters all differ, the registers whose values change
    // are exactly the computed ones.
    const CcdTiming moved{timing.lineStart + 1, timing.lineLength + 1, timing.frameStart + 1,
                          timing.frameLength + 1, timing.afeToggle + 1};
    const auto other = AfeWritesByRegister(LoadCcdTimingWrites(program, moved, c.speed, c.hd));
    std::set<uint16_t> changed;
    for (const auto& [reg, values] : by_reg) {
      if (other.at(reg) != values) changed.insert(reg);
    }
    std::set<uint16_t> computed;
    for (const auto& [reg, values] : c.expected) {
      if (reg != 0x30) computed.insert(reg);
    }
    EXPECT_EQ(changed, computed);
  }
  EXPECT_TRUE(
      AfeValuesOf(LoadCcdTimingWrites(kTimingCcdA09, kTimingCcdA09.initial, 3, false), 0x504)
          .empty());
}

// CcdA10's register 0x30 follows the speed, 0 only at the fastest; the other tables
// write their own value at every speed.
TEST(CcdTimingTables, OnlyCcdA10TakesRegister0x30FromTheSpeed) {
  for (const uint16_t speed : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(speed);
    const CcdTiming a10 = TimingFor(kTimingCcdA10, speed, false, kTimingCcdA10.initial);
    EXPECT_EQ(AfeValuesOf(LoadCcdTimingWrites(kTimingCcdA10, a10, speed, false), 0x30),
              std::vector<uint32_t>{speed == 3 ? 0u : 1u});
    for (const CcdTimingProgram* p : {&kTimingCcdA03, &kTimingCcdA09}) {
      const auto own = AfeValuesOf(LoadCcdTimingWrites(*p, p->initial, 3, false), 0x30);
      EXPECT_EQ(
          AfeValuesOf(LoadCcdTimingWrites(*p, TimingFor(*p, speed, true, p->initial), speed, true),
                      0x30),
          own);
    }
  }
}

// Register 8 = 0 opens the program; the FPGA list closes it with the timing, the pulse of
// register 9, the sample width and the run value. Every write is checked.
TEST(CcdTimingTables, TheFpgaListCarriesTheTimingDepthAndRunValue) {
  for (const ProgramFacts& p : kPrograms) {
    for (const bool hd : {false, true}) {
      SCOPED_TRACE(::testing::Message() << p.name << " hd " << hd);
      const CcdTiming t = TimingFor(*p.program, 1, hd, p.program->initial);
      const CcdWrites writes = LoadCcdTimingWrites(*p.program, t, 1, hd);
      ASSERT_EQ(writes.size(), 1 + p.table_entries + 13);
      EXPECT_EQ(writes.front(), Fpga(8, 0));
      const auto u16 = [](uint32_t v) { return uint16_t(v); };
      const CcdWrites expected = {Fpga(0, u16(t.frameLength)),
                                  Fpga(1, 0),
                                  Fpga(2, u16(t.lineStart)),
                                  Fpga(3, u16(t.lineLength)),
                                  Fpga(4, u16(t.frameStart)),
                                  Fpga(5, u16(t.frameLength)),
                                  Fpga(6, u16(t.lineStart)),
                                  Fpga(7, u16(t.lineLength)),
                                  Fpga(9, 1),
                                  Pause(10),
                                  Fpga(9, 0),
                                  Fpga(12, hd ? 1 : 0),
                                  Fpga(8, p.run_value)};
      EXPECT_EQ(CcdWrites(writes.end() - 13, writes.end()), expected);
      EXPECT_TRUE(
          std::all_of(writes.begin(), writes.end(), [](const CcdWrite& w) { return w.checked; }));
    }
  }
}

TEST(CcdSpeedChange, HoldsLoadsPushesAndReleases) {
  for (const ProgramFacts& p : kPrograms) {
    for (const uint8_t mode : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << p.name << " mode " << int(mode));
      const CcdSpeedChange change =
          PlanCcdSpeedChange(*p.program, p.trigger, p.program->initial,
                             {.speed = 0, .stored_speed = 3, .hd = true, .trigger_mode = mode});
      ASSERT_FALSE(change.unchanged);
      EXPECT_EQ(change.timing, TimingFor(*p.program, 0, true, p.program->initial));
      CcdWrites load{Pause(5)};
      const CcdWrites program = LoadCcdTimingWrites(*p.program, change.timing, 0, true);
      load.insert(load.end(), program.begin(), program.end());
      const CcdStages expected = {{TriggerWrites(p.trigger, 0)},
                                  {load, CcdHandBack::kPushExposure},
                                  {mode == 0 ? TriggerWrites(p.trigger, 0xFFFF) : CcdWrites{}}};
      EXPECT_EQ(change.stages, expected);
    }
  }
}

// Setting the stored speed again reloads on CcdA03 and CcdA09; CcdA10 answers 1 with
// nothing written unless forced.
TEST(CcdSpeedChange, OnlyCcdA10SkipsAnUnforcedSameSpeed) {
  for (const ProgramFacts& p : kPrograms) {
    for (const bool force : {false, true}) {
      SCOPED_TRACE(::testing::Message() << p.name << " force " << force);
      const CcdSpeedChange same =
          PlanCcdSpeedChange(*p.program, p.trigger, p.program->initial,
                             {.speed = 2, .force = force, .stored_speed = 2});
      const bool skipped = p.program == &kTimingCcdA10 && !force;
      EXPECT_EQ(same.unchanged, skipped);
      EXPECT_EQ(same.stages.empty(), skipped);
      if (skipped) {
        EXPECT_EQ(same.timing, p.program->initial);
      }
    }
  }
  EXPECT_FALSE(PlanCcdSpeedChange(kTimingCcdA10, kTriggerReg13, kTimingCcdA10.initial,
                                  {.speed = 1, .stored_speed = 2})
                   .unchanged);
}

// Switching to deeper samples at speed 3 moves CcdA03's line length from 845 to 1445,
// which the exposure push that follows reads.
TEST(CcdSpeedChange, ABitDepthChangeReloadsAtTheStoredSpeedAndResetsTheStream) {
  for (const ProgramFacts& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const CcdSpeedChange change =
        PlanCcdBitDepthChange(*p.program, p.trigger, p.program->initial, 3, true, 0);
    ASSERT_FALSE(change.unchanged);
    EXPECT_EQ(change.timing.lineLength, p.program->initial.lineLength + p.hd_extra);
    CcdStages expected =
        PlanCcdSpeedChange(*p.program, p.trigger, p.program->initial,
                           {.speed = 3, .force = true, .stored_speed = 3, .hd = true})
            .stages;
    expected.back().then = CcdHandBack::kStreamReset;
    expected.push_back({{Pause(30)}});
    EXPECT_EQ(change.stages, expected);
  }
  EXPECT_EQ(
      PlanCcdBitDepthChange(kTimingCcdA03, kTriggerReg10Repeat, kTimingCcdA03.initial, 3, true, 0)
          .timing.lineLength,
      1445u);
}

// A speed above 3 keeps the parameters but still reloads the timing and pushes the exposure.
TEST(CcdSpeedChange, ASpeedAboveThreeStillReloads) {
  const CcdTiming current = TimingFor(kTimingCcdA09, 1, false, kTimingCcdA09.initial);
  const CcdSpeedChange change = PlanCcdSpeedChange(kTimingCcdA09, kTriggerReg10, current,
                                                   {.speed = 4, .stored_speed = 1, .hd = true});
  EXPECT_EQ(change.timing, current);
  ASSERT_EQ(change.stages.size(), 3u);
  EXPECT_EQ(change.stages[1].then, CcdHandBack::kPushExposure);
  EXPECT_EQ(AfeValuesOf(change.stages[1].writes, 0x4C8),
            std::vector<uint32_t>{current.lineLength * 8192 + 3});
}

class CcdTimingSimTest : public CcdSimTest {};

// On the camera: the whole program lands with its sleeps (151 ms on CcdA03, 119 ms on
// CcdA10, 10 ms more to release frames), the exposure push follows register 8 = R and
// comes before the release.
TEST_F(CcdTimingSimTest, ASpeedChangeReachesTheCameraInOrder) {
  struct Case {
    const ProgramFacts* facts;
    uint64_t sleeps_ms;
  };
  for (const Case c : {Case{&kPrograms[0], 161}, Case{&kPrograms[2], 129}}) {
    SCOPED_TRACE(c.facts->name);
    const CcdTimingProgram& program = *c.facts->program;
    const CcdSpeedChange change =
        PlanCcdSpeedChange(program, c.facts->trigger, program.initial,
                           {.speed = 3, .force = true, .stored_speed = 3, .hd = true});
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::SteadyMs();
    size_t writes_at_push = 0;
    EXPECT_EQ(RunCcdStages(*ccd, change.stages,
                           [&](CcdHandBack h) {
                             EXPECT_EQ(h, CcdHandBack::kPushExposure);
                             EXPECT_EQ(cam->Register(Space::kFpga, 8), c.facts->run_value);
                             EXPECT_EQ(cam->Register(Space::kFpga, c.facts->trigger.reg), 0u);
                             writes_at_push = cam->trace().CountSince(mark, OpKind::kRegisterWrite);
                           }),
              S_OK);
    EXPECT_EQ(win::SteadyMs() - start, c.sleeps_ms);
    const size_t hold = TriggerWrites(c.facts->trigger, 0).size() - 1;
    EXPECT_EQ(writes_at_push, hold + 1 + c.facts->table_writes + 12);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), writes_at_push + 2);
    EXPECT_EQ(cam->Register(Space::kFpga, c.facts->trigger.reg), 0xFFFFu);
    EXPECT_EQ(cam->Register(Space::kFpga, 3), change.timing.lineLength);
    EXPECT_EQ(cam->Register(Space::kFpga, 12), 1u);
    const uint16_t first_edge = &program == &kTimingCcdA10 ? 0x450 : 0x4C8;
    const uint32_t edge = change.timing.lineLength * 8192 + 3;
    // The simulator keeps 24 bits of a packed value (CcdA10's deep edges need 25).
    if (edge < (1u << 24)) {
      EXPECT_EQ(cam->Register(Space::kAfe, first_edge), edge);
    }
  }
}

// A failed write inside the program ends it there, yet the exposure is pushed and frames
// run again.
TEST_F(CcdTimingSimTest, AFailedProgramStillPushesTheExposureAndReleasesFrames) {
  const CcdSpeedChange change =
      PlanCcdSpeedChange(kTimingCcdA09, kTriggerReg10, kTimingCcdA09.initial,
                         {.speed = 0, .stored_speed = 3, .trigger_mode = 0});
  // The hold write and register 8 = 0 answer; the first table write stalls, also when
  // the host sends it again.
  cam->SetFaults({.stall_next = kFailAfeWrite, .stall_after = 2});
  const size_t mark = cam->trace().Mark();
  int pushes = 0;
  RunCcdStages(*ccd, change.stages, [&](CcdHandBack) { ++pushes; });
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 2u + 2u);
  EXPECT_EQ(cam->Register(Space::kFpga, 8), 0u);
  EXPECT_EQ(cam->Register(Space::kFpga, 10), 0xFFFFu);
}

}  // namespace
}  // namespace ostrel::models::ccd
