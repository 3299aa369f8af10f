// The 4496 x 4496 cameras' arithmetic against the cameras' numbers: exposure lines, VMAX,
// SHS, ticks, loop period and readout (precise 0 and line length 0 included), gain and
// sequencer codes, line lengths and timing words by record, depth and readout, frame-rate
// bounds, readout-mode and window rows, regions, the thermometer's law; then both drivers on
// their simulated cameras over both records: open on chip id 0x541A (a wrong one refused),
// start at every readout in 8-bit and deep samples with stamped frames of the programmed
// size, bandwidth, a region, trigger count 3 and cancel, strobe, bin or skip, the still
// switch, stop, no unknown request.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/uncooled_f/model_1351.h"
#include "models/uncooled_f/model_1351_sim_test.h"

namespace ostrel::models::uncooled_f {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

Pairs PairsOfRuns(const std::vector<WriteRun1351>& runs, std::vector<bool>* bulk = nullptr) {
  Pairs all;
  for (const WriteRun1351& r : runs) {
    const Pairs p = PairsOf(r.list);
    all.insert(all.end(), p.begin(), p.end());
    if (bulk != nullptr) bulk->push_back(r.bulk);
  }
  return all;
}

// The exposure inputs of a second-map board (cameras 1491 and 1493).
ExposureInputs1351 SecondMap(ExposureInputs1351 in) {
  in.margin_full = RowCPid1491().margin_full;
  in.readout_extra = RowCPid1491().readout_extra;
  return in;
}

TEST(Model1351Arithmetic, ExposureLinesFrameShutterTicksAndReadout) {
  const struct {
    const char* name;
    ExposureInputs1351 in;
    Exposure1351 want;  // e, lines, rate frame, frame, shutter, readout lines, ticks, e ticks, readout ticks, loop
  } cases[] = {
      {"10 ms in video at 17.5 fps",
       {10000, 914, 175, 4616, 4496, 0, false},
       {3, 812, 4642, 4642, 3830, 4616, 499850, 150, 2841093, 2857100}},
      {"2 s: the frame lengthened to n + 12",
       {2000000, 914, 175, 4616, 4496, 0, false},
       {3, 162472, 4642, 162484, 12, 4616, 99999850, 150, 2841093, 2857100}},
      {"2 s at index 1: margin 14, readout 2350 lines",
       {2000000, 914, 175, 2340, 2240, 1, false},
       {3, 162472, 4642, 162486, 14, 2350, 99999850, 150, 1446397, 2857100}},
      {"trigger offset 27 us at index 0", {10000, 914, 175, 4616, 4496, 0, true},
       {27, 810, 4642, 4642, 3832, 4616, 498650, 1350, 2841093, 2857100}},
      {"trigger offset 51 us at index 2", {10000, 914, 175, 2340, 1120, 2, true},
       {51, 808, 4642, 4642, 3834, 2350, 497450, 2550, 1446397, 2857100}},
      {"not above the offset: e = t - 1, one microsecond", {20, 914, 175, 4616, 4496, 0, true},
       {19, 0, 4642, 4642, 4641, 4616, 50, 950, 2841093, 2857100}},
      {"precise 0: the floor, no loop period", {10000, 914, 0, 4616, 4496, 0, false},
       {3, 812, 4616, 4616, 3804, 4616, 499850, 150, 2841093, 0}},
      {"line length 0: no lines, no readout time", {10000, 0, 175, 4616, 4496, 0, false},
       {3, 0, 4616, 4616, 4615, 4616, 499850, 150, 0, 2857100}},
      {"lines past 32 bits count as 0: one line", {0xFFFFFFFFu, 2, 175, 4616, 4496, 0, false},
       {3, 0, 2121428, 2121428, 2121427, 4616, 0xFFFFFFFFu, 150, 6216, 2857100}},      // The second map's boards: margin 10 and readout lines H + 165 at the full readout.
      {"second map, 10 ms in video at 17.5 fps: SHS 3830", SecondMap({10000, 914, 175, 4616, 4496, 0, false}),
       {3, 812, 4642, 4642, 3830, 4661, 499850, 150, 2868790, 2857100}},
      {"second map, 2 s: VMAX n + 10, SHS 10", SecondMap({2000000, 914, 175, 4616, 4496, 0, false}),
       {3, 162472, 4642, 162482, 10, 4661, 99999850, 150, 2868790, 2857100}},
      {"second map, 2 s at index 1: n + 14", SecondMap({2000000, 914, 175, 2340, 2240, 1, false}),
       {3, 162472, 4642, 162486, 14, 2350, 99999850, 150, 1446397, 2857100}},
      {"second map, precise 0", SecondMap({10000, 914, 0, 4616, 4496, 0, false}),
       {3, 812, 4616, 4616, 3804, 4661, 499850, 150, 2868790, 0}},
      {"second map, line length 0", SecondMap({10000, 0, 175, 4616, 4496, 0, false}),
       {3, 0, 4616, 4616, 4615, 4661, 499850, 150, 0, 2857100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1351(c.in), c.want);
  }
  // n at 0xFFFFF3 exactly, and beyond: the frame stays at 0xFFFFFF.
  {
    const uint32_t t = uint32_t(uint64_t(0xFFFFF3) * 914 / 74.25) + 4;
    const Exposure1351 e = ExposureOf1351({t, 914, 175, 4616, 4496, 0, false});
    EXPECT_GE(e.lines, 0xFFFFF3u);
    EXPECT_EQ(e.frame, 0xFFFFFFu);
    EXPECT_EQ(e.shutter, 12u);
    // The second map's margin of 10: n at 0xFFFFFF - 10 and beyond keeps 0xFFFFFF.
    const uint32_t t10 = uint32_t(uint64_t(0xFFFFF5) * 914 / 74.25) + 4;
    const Exposure1351 e10 = ExposureOf1351(SecondMap({t10, 914, 175, 4616, 4496, 0, false}));
    EXPECT_GE(e10.lines, 0xFFFFF5u);
    EXPECT_EQ(e10.frame, 0xFFFFFFu);
    EXPECT_EQ(e10.shutter, 10u);
  }
  EXPECT_EQ(PairsOf(ExposureList1351(RowCPid1351(), ExposureOf1351({10000, 914, 175, 4616, 4496, 0, false}))),
            (Pairs{{0x1002, 0x3401},
                   {0x1004, 0x4000 | (3830 & 0xFF)},
                   {0x1004, 0x4100 | (3830 >> 8)},
                   {0x1004, 0x4200},
                   {0x1002, 0xD400 | (4642 & 0xFF)},
                   {0x1002, 0xD500 | (4642 >> 8)},
                   {0x1002, 0xD600},
                   {0x1002, 0x3400},
                   {0xEC05, 499850 >> 16},
                   {0xEC06, 499850 & 0xFFFF},
                   {0xEC26, 150},
                   {0xEC24, 2841093 >> 16},
                   {0xEC25, 2841093 & 0xFFFF},
                   {0xEC35, 2857100 >> 16},
                   {0xEC36, 2857100 & 0xFFFF}}));
}

TEST(Model1351Arithmetic, GainAndSequencerCodes) {
  const struct {
    uint32_t gain, code;
  } cases[] = {{100, 0}, {0, 0}, {99, 0}, {200, 60}, {1000, 200}, {5000, 339}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainList1351(c.gain)),
              (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400 | (c.code & 0xFF)}, {0x1007, 0x1500 | (c.code >> 8)}, {0x1002, 0x3400}}));
    EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(RowCPid1351().io, 2, c.gain)), (Pairs{{0xEC52, 2}, {0xEC40, c.code + 1}}));
  }
  EXPECT_EQ(PairsOf(uncooled_a::SequencerExposureList(RowCPid1351().io, 1, 0x12345678)),
            (Pairs{{0xEC52, 1}, {0xEC41, 0x1234}, {0xEC42, 0x5678}}));
}

TEST(Model1351Arithmetic, LineLengthTimingWordsAndFrameRateBounds) {
  const struct {
    const char* name;
    const Row1351* row;
    BandwidthInputs1351 in;
    Bandwidth1351 want;
  } cases[] = {
      {"USB 3 8-bit full, 100 %", &RowCPid1351(), {0, false, 4496, true, false, 100}, {4616, 914, 914, 3, 0x18}},
      {"USB 3 8-bit full, 50 %", &RowCPid1351(), {0, false, 4496, true, false, 50}, {4616, 914, 1828, 8, 0xCA}},
      {"USB 3 deep full", &RowCPid1351(), {0, false, 4496, true, true, 100}, {4616, 1828, 1828, 8, 0xCA}},
      {"USB 2 8-bit full", &RowCPid1351(), {0, false, 4496, false, false, 100}, {4616, 10124, 10124, 15, 0xFF}},
      {"USB 2 deep index 1", &RowCPid1351(), {1, true, 2240, false, true, 100}, {2340, 9964, 9964, 15, 0xFF}},
      {"binned index 1", &RowCPid1351(), {1, false, 2240, true, false, 100}, {2340, 492, 492, 0, 0}},
      {"binned index 2: 2H + 100", &RowCPid1351(), {2, false, 1120, true, true, 100}, {2340, 894, 894, 3, 0x6A}},
      {"skipped index 2: 2340", &RowCPid1351(), {2, true, 1120, true, false, 50}, {2340, 492, 984, 4, 0x0D}},
      {"1 %: 0xFFFE", &RowCPid1351(), {0, false, 4496, true, false, 1}, {4616, 914, 0xFFFE, 15, 0xFF}},
      {"camera 1353 at index 1: 2340, index-0 timing words", &RowCPid1353(), {1, false, 2240, true, false, 50},
       {2340, 492, 984, 4, 0x28}},
      {"camera 1353 with a 400-line window at index 0", &RowCPid1353(), {0, false, 400, true, false, 100},
       {520, 914, 914, 3, 0x18}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BandwidthOf1351(*c.row, c.in), c.want);
  }
  EXPECT_EQ(PairsOf(BandwidthList1351({4616, 914, 914, 3, 0x18})),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD892}, {0x1002, 0xD903}, {0x1002, 0x3400}, {0x1008, 0x4C73},
                   {0x1008, 0x4E18}, {0x1008, 0x4F03}, {0x1008, 0x7473}, {0x1008, 0x7618}, {0x1008, 0x7703},
                   {0x1008, 0x9C73}, {0x1008, 0x9E18}, {0x1008, 0x9F03}}));
  EXPECT_EQ(TimingWord1351(521, false), (std::array<uint8_t, 2>{0, 0}));
  EXPECT_EQ(TimingWord1351(2509, false), (std::array<uint8_t, 2>{15, 0xFF}));
  EXPECT_EQ(TimingWord1351(528, true), (std::array<uint8_t, 2>{0, 0}));
  EXPECT_EQ(MaxFrameRate1351(false, 4616, 4616, 914), 175u);
  EXPECT_EQ(MaxFrameRate1351(false, 4616, 4616, 10124), 15u);
  EXPECT_EQ(MaxFrameRate1351(false, 4616, 4616, 0), 0u);  // no division by a line length of 0
  EXPECT_EQ(MaxFrameRate1351(true, 4616, 4616, 914), 175u);
  for (const uint32_t ref : {492u, 894u, 914u, 1828u, 4982u, 9964u, 10124u, 20248u}) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(MinFrameRate1351(false, ref, ref), 1u);
  }
  EXPECT_EQ(MinFrameRate1351(true, 914, 914), 0u);
}

TEST(Model1351Arithmetic, ReadoutModeRowsByIndexAndSkip) {
  const struct {
    const char* name;
    const Row1351* row;
    uint8_t index;
    bool skip;
    size_t rows;
    std::vector<bool> bulk;  // the runs' forms in order
    uint16_t mode_word, last_reg, last_value;
  } cases[] = {
      {"1351 full: one table", &RowCPid1351(), 0, false, 16, {true}, 0x3C01, 0x3300, 0},
      {"1351 index 1 skipped", &RowCPid1351(), 1, true, 16, {false, true}, 0x3C09, 0x3300, 0},
      {"1351 index 1 binned", &RowCPid1351(), 1, false, 16, {false, true}, 0x3C11, 0x3300, 0},
      {"1351 index 2 binned: first and last apart", &RowCPid1351(), 2, false, 16, {false, true, false}, 0x3C11,
       0x3300, 4},
      {"1353 full: no 0x1008 row", &RowCPid1353(), 0, false, 16, {true}, 0x3C01, 0x4300, 0},
      {"1353 index 2: one table, FPGA skip", &RowCPid1353(), 2, false, 17, {true}, 0x3C09, 0x4300, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> bulk;
    const Pairs p = PairsOfRuns(ModeWrites1351(*c.row, c.index, c.skip), &bulk);
    ASSERT_EQ(p.size(), c.rows);
    EXPECT_EQ(bulk, c.bulk);
    EXPECT_EQ(p.front(), (std::pair<uint32_t, uint32_t>{0x1002, c.mode_word}));
    EXPECT_EQ(p.back(), (std::pair<uint32_t, uint32_t>{c.last_reg, c.last_value}));
  }
  // Another board's register map moves the FPGA's mode and output registers, nothing else.
  Row1351 moved = RowCPid1351();
  moved.map = {.mode_select = 0x0400, .mode = {0x0D00, 0x0E00}, .out = {0x0800, 0x0900, 0x0A00, 0x0B00}};
  const Pairs mode2 = PairsOfRuns(ModeWrites1351(moved, 2, false));
  EXPECT_EQ((Pairs{mode2.end() - 3, mode2.end()}), (Pairs{{0x0400, 3}, {0x0D00, 1}, {0x0E00, 4}}));
  EXPECT_EQ(PairsOfRuns(WindowWrites1351(moved, 1, true, 256, 32, 16, 8)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 64}, {0x0900, 32}, {0x0A00, 6}, {0x0B00, 54}}));
  // Table B's camera rows at their places, and no placeholder on a register another write
  // of the driver reaches.
  const auto b = StartTableB1351();
  ASSERT_EQ(b.size(), 317u);
  EXPECT_EQ(PairsOf(HwList().Append(b.first(3)).Append(b.last(1))),
            (Pairs{{0x1002, 0x04A8}, {0x1002, 0xF100}, {0x1002, 0x3C01}, {0x101A, 0xBC85}}));
  for (size_t i = 1; i + 1 < b.size(); ++i) {
    if (i == 2) continue;
    EXPECT_GE(b[i].value >> 8, 0xF0u) << i;
    EXPECT_GE(b[i].reg, b[i - 1].reg) << i;  // banks in ascending order
  }
  EXPECT_EQ(StartTableA1351().size(), 18u);
  EXPECT_EQ(StartTableC1351().size(), 15u);
}

TEST(Model1351Arithmetic, WindowRowsAndRegions) {
  // Camera 1351 at index 0, left 16 right 272: the horizontal start 4224 (4496 - 272).
  EXPECT_EQ(PairsOfRuns(WindowWrites1351(RowCPid1351(), 0, false, 256, 32, 4224, 8)),
            (Pairs{{0x1003, 0x0403}, {0x1003, 0x2080}, {0x1003, 0x2110}, {0x1003, 0x2208}, {0x1003, 0x2300},
                   {0x1003, 0x2410}, {0x1003, 0x2501}, {0x1003, 0x2670}, {0x1003, 0x2700}, {0xA200, 64},
                   {0xA400, 32}, {0xA600, 2}, {0xA800, 0x4C}}));
  // Binned at index 2: the sensor window doubled, then the offsets one by one.
  std::vector<bool> bulk;
  EXPECT_EQ(PairsOfRuns(WindowWrites1351(RowCPid1351(), 2, false, 1120, 1120, 0, 0), &bulk),
            (Pairs{{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300},
                   {0x1003, 0x24D0}, {0x1003, 0x2508}, {0x1003, 0x26E8}, {0x1003, 0x2708}, {0xA200, 280},
                   {0xA400, 1120}, {0xA600, 0}, {0xA800, 0x14}}));
  EXPECT_EQ(bulk, (std::vector<bool>{true, false}));
  EXPECT_EQ(PairsOfRuns(WindowWrites1351(RowCPid1351(), 1, true, 256, 32, 16, 8)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0xA200, 64}, {0xA400, 32}, {0xA600, 6}, {0xA800, 54}}));
  // Camera 1353: start 0, the FPGA's column offset 16 / 4 + 2 = 6.
  const Pairs crop = PairsOfRuns(WindowWrites1351(RowCPid1353(), 0, true, 256, 32, 16, 8));
  ASSERT_EQ(crop.size(), 13u);
  EXPECT_EQ(crop[1], (std::pair<uint32_t, uint32_t>{0x1003, 0x2000}));
  EXPECT_EQ(crop[11], (std::pair<uint32_t, uint32_t>{0xA600, 6}));
  EXPECT_EQ(PairsOfRuns(WindowWrites1351(RowCPid1353(), 2, true, 1120, 1120, 16, 8)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0xA200, 560}, {0xA400, 2240}, {0xA600, 10}, {0xA800, 62}}));
  const struct {
    const char* name;
    RoiRect in, want;
    int32_t w, h;
  } regions[] = {
      {"all zero: the whole frame", {0, 0, 0, 0}, {0, 0, 4496, 4496}, 4496, 4496},
      {"100 wide at the right edge: widened leftward", {4396, 100, 4496, 140}, {4240, 96, 4496, 144}, 4496, 4496},
      {"8 high at the bottom: extended upward", {0, 4488, 256, 4496}, {0, 4464, 256, 4496}, 4496, 4496},
      {"rounded outward", {17, 9, 300, 70}, {16, 8, 304, 72}, 2240, 2240},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    uncooled_a::testing::ExpectRect(AlignRegion(c.in, kRoiGrid1351, c.w, c.h), c.want);
  }
}

TEST(Model1351Arithmetic, ThermometerSaturatesOutsideTheSignedRange) {
  const struct {
    uint16_t raw;
    int16_t tenths;
  } cases[] = {{100, 367}, {51, -5}, {0, -394}, {4352, 32763}, {4353, 32767}, {0xFFFF, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(Temperature1351(c.raw), c.tenths);
  }
}

// ---- Drivers on the simulated cameras -----------------------------------------------------

using testing::Record4496;

const Record4496 kRecords1351[] = {{"M1351", 795, "SIM-M1351", &RowCPid1351(), true},
                                   {"M1351_USB2", 796, "SIM-M1351-USB2", &RowCPid1351(), false},
                                   {"M1353", 799, "SIM-M1353", &RowCPid1353(), true},
                                   {"M1353_USB2", 800, "SIM-M1353-USB2", &RowCPid1353(), false}};

class Model1351DriverTest : public testing::Model4496SimTest {};

TEST_P(Model1351DriverTest, OpensOnItsChipIdAndTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1351& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no capability byte
  EXPECT_EQ(d.GetCaps() & kCaps1351, kCaps1351);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0120);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), 914u);
  EXPECT_EQ(d.min_frame(), 4616u);
  EXPECT_EQ(d.readout_lines(), 4616u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x541B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1351DriverTest, StartsAtEveryReadoutIn8BitAndDeepWithStampedFrames) {
  const uint32_t sides[] = {4496, 2240, 1120};
  for (uint8_t index = 0; index < 3; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      CPid1351& d = StartedAt(index, format);
      const bool deep = format != 0;
      const uint32_t side = sides[index];
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      const Values bank2 = ValuesOf(0, 0x1002);
      ASSERT_GE(bank2.size(), 3u);
      EXPECT_EQ(bank2[0], 0x0001u);  // standby first
      EXPECT_EQ(bank2[1], 0x14F0u);  // table A
      EXPECT_EQ(bank2.back(), 0x1000u);
      EXPECT_EQ(Reg(0x2000), index == 0 ? 0u : (index == 1 ? 1u : 3u));
      // Camera 1353's FPGA takes every other column of a 2240-wide readout at index 2.
      EXPECT_EQ(Reg(0xA200), Colour() && index == 2 ? side / 2 : side / 4);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());  // video
      const uint32_t window_h = Colour() && index == 2 ? 1120 : side;
      EXPECT_EQ(d.window_height(), window_h);
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      const Bandwidth1351 b = BandwidthOf1351(*GetParam().row, {.index = index,
                                                                .skip = d.m_skip != 0,
                                                                .window_h = window_h,
                                                                .usb3 = GetParam().usb3,
                                                                .deep = deep,
                                                                .percent = 100});
      EXPECT_EQ(d.line_length(), b.line_length);
      EXPECT_EQ(d.min_frame(), b.min_frame);
      EXPECT_EQ(d.GetMaxFrameRate(), MaxFrameRate1351(false, 0, b.min_frame, b.line_length));
      EXPECT_EQ(d.GetMinFrameRate(), 1u);
      ASSERT_EQ(d.SetPrecise(30), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10003), S_OK);
      EXPECT_EQ(Engine(0xEC05, 0xEC06), 500000u);
      ExpectFrames(d, 3, side, side, format, 33000);  // the simulated camera's 33 ms
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x0001});
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1351DriverTest, FrameMemoryOfTheFullFrame) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(format));
    CPid1351& d = StartedAt(0, format);
    if (format == 0) {
      EXPECT_EQ(d.ring_depth(), 24u);
      EXPECT_EQ(Reg(0xB600), 24u);
      EXPECT_EQ(Reg(0xB800), 0x8100u);
      EXPECT_EQ(Reg(0xBA00), 0x0134u);
      EXPECT_EQ(Reg(0xBC00), 0x1800u);
      EXPECT_EQ(Reg(0xBE00), 0x1CECu);
      EXPECT_EQ(Reg(0x5C00), 0x1904u);
      EXPECT_EQ(Reg(0x5E00), 22480u);
    } else {
      EXPECT_EQ(d.ring_depth(), 11u);
      EXPECT_EQ(Reg(0x5C00), 0x3208u);
      EXPECT_EQ(Reg(0x5E00), 40464u);
    }
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(Reg(0xB600), 0u);
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    EXPECT_EQ(Reg(0xB600), d.ring_depth());
    Unplug();
  }
}

TEST_P(Model1351DriverTest, RegionTriggerStrobeSequencerAndThermometer) {
  CPid1351& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(30), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 4496, 4496});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  const Values window = ValuesOf(mark, 0x1003);
  ASSERT_GE(window.size(), 3u);
  // 1351 mirrors the columns: start 4224; 1353 starts at 0 and crops at 16 / 4 + 2.
  EXPECT_EQ(window[1], Colour() ? 0x2000u : 0x2080u);
  EXPECT_EQ(window[2], Colour() ? 0x2100u : 0x2110u);
  EXPECT_EQ(Reg(0xA600), Colour() ? 6u : 2u);
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.min_frame(), 152u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the frame rate applied again
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 1124u);
  // Strobe through the I/O part at 50 ticks a microsecond, kept over an exposure change.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(200), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 10000u);
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  // Software trigger under the legacy stop: the sensor's switch, 0xEC00 = 1, source 5.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x1006), Values{0x000A});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  EXPECT_EQ(d.GetMinFrameRate(), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  ExpectFrames(d, 3, 4496, 4496, 0);
  // The offset in trigger mode: 27 us at index 0 at the USB 3 line length of 914.
  const uint32_t offset = ExposureOffset1351(20000, true, 0, d.line_length());
  if (GetParam().usb3) {
    EXPECT_EQ(offset, 27u);
  }
  ASSERT_EQ(d.SetExpoTimeInternal(10000 + offset), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 500000u);
  EXPECT_EQ(Reg(0xEC26), offset * 50);
  // Cancel: trigger off, a count of 1, trigger on, under the legacy stop.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  // A count of 0 through the I/O part is refused and writes nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // External source: a count alone; with the mixed flag also one pulse.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.SetTriggerMode(1);
  for (const uint8_t mixed : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(mixed));
    d.m_mixed_trigger = mixed;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), mixed != 0 ? (Values{0, 1, 0}) : Values{});
  }
  // Continuous: the count register, then the pulse with the mixed flag.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // The sequencer: the gain code plus one; off re-applies the exposure.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000 + offset), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 500000u);
  EXPECT_EQ(Reg(0xEC40), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  // Video again: the switch off, mixed flag and sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  ExpectFrames(d, 2, 4496, 4496, 0);
  // The thermometer: bank 0x1007 register 0x96 pulsed, then the word at 0x3E94.
  mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1007), (Values{0x9601, 0x9600}));
  EXPECT_GE(Reads(mark, 0x3E94), 1u);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model1351DriverTest, BinOrSkipAndTheStillSwitch) {
  CPid1351& d = StartedAt(1);
  if (!Colour()) {
    for (const uint8_t skip : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(int(skip));
      d.m_skip = skip;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.SetBinSkipMode(skip), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0x3200), Values{0});
      const Values bank2 = ValuesOf(mark, 0x1002);
      ASSERT_FALSE(bank2.empty());
      EXPECT_EQ(bank2[0], skip != 0 ? 0x3C09u : 0x3C11u);
      EXPECT_EQ(Reg(0xA800), skip != 0 ? 46u : 0x2Eu);
      EXPECT_EQ(d.min_frame(), skip != 0 ? 2340u : 2340u);
      ExpectFrames(d, 2, 2240, 2240, 0);
    }
  }
  // The still readout at full size: standby, the mode and window of index 0, run.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 1), S_OK);
  const Values bank2 = ValuesOf(mark, 0x1002);
  ASSERT_GE(bank2.size(), 4u);
  EXPECT_EQ(bank2[0], 0x0001u);
  EXPECT_EQ(bank2[1], 0x3C01u);
  EXPECT_EQ(bank2[bank2.size() - 2], 0x0000u);
  EXPECT_EQ(bank2.back(), 0x1000u);
  EXPECT_EQ(Reg(0x2000), 0u);
  EXPECT_EQ(Reg(0xA200), 1124u);
  EXPECT_EQ(d.min_frame(), 4616u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x2000), 1u);
  ExpectFrames(d, 2, 2240, 2240, 0);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Camera 1353 keeps its exposure's frame rate within the maximum: a precise value above it
// programs the maximum's frame (4642 lines at 17.5 fps), where camera 1351 takes the floor.
TEST_P(Model1351DriverTest, TheColourCameraLimitsTheExposuresFrameRate) {
  if (!GetParam().usb3) GTEST_SKIP() << "the USB 3 line length";
  CPid1351& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 300;  // above the maximum of 175
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const uint32_t vmax = Colour() ? 4642 : 4616;
  const Values bank2 = ValuesOf(mark, 0x1002);
  ASSERT_EQ(bank2.size(), 5u);
  EXPECT_EQ(bank2[1], 0xD400u | (vmax & 0xFF));
  EXPECT_EQ(bank2[2], 0xD500u | (vmax >> 8));
  EXPECT_EQ(Engine(0xEC35, 0xEC36), Colour() ? 2857100u : 1666650u);
}

// Faults: a refused write is answered by bin or skip (and the region is not rewritten over
// it); a failed cancel still lifts the legacy stop; a failed start-table row ends the start.
TEST_P(Model1351DriverTest, FailuresAreAnsweredAndTheStreamResumes) {
  CPid1351& d = StartedAt(2);
  camsim::Faults faults;
  if (!Colour()) {
    faults.stall_next = 1;
    cam->SetFaults(faults);
    size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetBinSkipMode(1)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
  }
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  faults = {};
  faults.stall_after = 3;  // the third write of the trigger switch
  faults.stall_next = 1;
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  // A refused exposure table is answered.
  faults = {};
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  // A refused start table ends the start: the sensor never leaves standby, no frames.
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x0001});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  // The thermometer leaves the caller's value when a transfer fails.
  faults = {};
  faults.stall_next = 1;
  cam->SetFaults(faults);
  int16_t tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  EXPECT_EQ(tenths, 1234);
  cam->SetFaults({});
}

INSTANTIATE_TEST_SUITE_P(Records, Model1351DriverTest, ::testing::ValuesIn(kRecords1351),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
