// Cameras 1187 and F510: lines, clock, gain and window arithmetic; and on their simulated
// cameras the start's table and window, exposure past 16 bits of lines, gain, speed by
// index, bin/skip, the region the sensor reads (alignment and rows), the still switch at
// the level-0 clock, stop, the EEPROM requests and the byte after each frame.
#include "models/cmos_b/model_1187.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/common/model_120f.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"
#include "ostrel.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes1187 = std::vector<std::pair<uint32_t, uint32_t>>;

// Indexes into Models(): the fixture opens each driver on the record of its camera, so these have
// to move with the table if records are inserted before them.
constexpr size_t kRecord1187 = 1054, kRecordF510 = 1117;

// Adding half a line before the division does the rounding: 2 s at 84 MHz is 168000000 clocks, and
// (168000000 + 920) / 1840 gives 91304. The last two cases sit on either side of the 32-bit limit:
// the largest time at 1 MHz over a line of 1 is returned whole, at 84 MHz the quotient no longer
// fits and the result is 0 rather than a wrapped count.
TEST(Arithmetic1187, LinesRoundToTheNearestLineWithTheLineLengthZeroRow) {
  struct Case {
    uint32_t time, clk, line, lines;
  } cases[] = {
      {10000, 48, 2 * 450 + 2592, 137},        // (480000 + 1746) / 3492
      {10000, 12, 3492, (120000 + 1746) / 3492},
      {2000000, 84, 2 * 600 + 640, 91304},     // past 16 bits
      {10000, 48, 0, 0},                       // no line length: no lines
      {0xFFFFFFFFu, 84, 1, 0},                 // past 32 bits: 0 lines
      {0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu},        // exactly 32 bits still fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time << " us at " << c.clk << " MHz over " << c.line);
    EXPECT_EQ(Lines1187(c.time, c.clk, c.line), c.lines);
  }
}

// The pair {16, 4} stands for 12 x 16 / 4 = 48 MHz. The multiplier goes in the high byte over a
// fixed low byte of 1, so 16 gives 0x1001, and the divider is stored less one, so 4 gives 3. The
// sleep marker takes a register's place in the list and its 30 ms the value's place.
TEST(Arithmetic1187, ClockListTakesMultiplierAndDividerMinusOne) {
  EXPECT_EQ(ClockList1187({16, 4}),
            (std::array<uint16_t, 10>{0x10, 0x51, 0x11, 0x1001, 0x12, 3, kSleepMarker, 30, 0x10, 0x53}));
  EXPECT_EQ(ClockList1187({24, 12})[3], 0x1801);
  EXPECT_EQ(ClockList1187({24, 12})[5], 0x0B);
}

// The codes halve from 64 to 119 on these cameras, to 126 on the same sensor elsewhere:
// at 1000 % c0 = 120 is unity here and 0x17C there.
TEST(Arithmetic1187, GainCodesWithTheFloorAndTheShorterHalvedRange) {
  // The first code is 12 per 100 %. At 600 % it is 72, inside the halved range, and is written as
  // 0x140 + 36 = 0x164. At 1000 % it is 120, just past 119, and falls back to the unity value
  // 0x10C; the other three codes are past the range as well, so all four registers read the same.
  struct Case {
    uint16_t percent;
    std::array<uint16_t, 4> codes;
  } cases[] = {{100, {0x10C, 0x110, 0x111, 0x10C}},
               {600, {0x164, 0x172, 0x173, 0x164}},
               {1000, {0x10C, 0x10C, 0x10C, 0x10C}},
               {50, {0x10C, 0x110, 0x111, 0x10C}},  // below 100 % counts as 100 %
               {0, {0x10C, 0x110, 0x111, 0x10C}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const auto rows = Gain1187Of(c.percent);
    // The rows alternate register and value, so the odd positions hold the codes and the even ones
    // the addresses, which stay the same for every percentage.
    EXPECT_EQ((std::array<uint16_t, 4>{rows[1], rows[3], rows[5], rows[7]}), c.codes);
    EXPECT_EQ((std::array<uint16_t, 4>{rows[0], rows[2], rows[4], rows[6]}),
              (std::array<uint16_t, 4>{0x2B, 0x2C, 0x2D, 0x2E}));
  }
  // The same 120 halved is 60, and 0x140 + 60 is 0x17C. This pins the difference between the two
  // ranges, so that merging the two gain routines would fail here.
  EXPECT_EQ(cmos_a::Gain120FOf(1000)[1], 0x17C);
}

// Keeps only register and value of each triple, in list order, so that a window list can be
// compared with a plain literal.
Writes1187 RowsOf(const HwList& list) {
  Writes1187 out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// The last row and column registers hold the scaled size less one, and the origin is scaled before
// the first row or column is added. For the 16 x 12 region at (8, 2) and scale 4: 66 + 2 x 4 = 74,
// 32 + 8 x 4 = 64, 12 x 4 - 1 = 47 and 16 x 4 - 1 = 63.
TEST(Arithmetic1187, WindowRowsByIndexModeAndRow) {
  EXPECT_EQ(RowsOf(WindowList1187(RowCModel1187(), 0, false, 450, 0, 0, 2592, 1944)),
            (Writes1187{{0x01, 54}, {0x02, 16}, {0x03, 1943}, {0x04, 2591}, {0x22, 0}, {0x23, 0}, {0x05, 450}}));
  EXPECT_EQ(RowsOf(WindowList1187(RowCModelF510(), 1, true, 640, 0, 0, 1280, 960)),
            (Writes1187{{0x01, 66}, {0x02, 32}, {0x03, 1919}, {0x04, 2559}, {0x22, 0x01}, {0x23, 0x01},
                        {0x05, 640}, {0x06, 48}}));
  // A region at index 2, binned: scaled by 4 from the first row and column.
  EXPECT_EQ(RowsOf(WindowList1187(RowCModel1187(), 2, false, 1600, 8, 2, 16, 12)),
            (Writes1187{{0x01, 74}, {0x02, 64}, {0x03, 47}, {0x04, 63}, {0x22, 0x33}, {0x23, 0x33}, {0x05, 1600}}));
  // The first-row, first-column and scale tables have three entries, so an index of 3 must give an
  // empty list instead of reading past them.
  EXPECT_TRUE(RowsOf(WindowList1187(RowCModel1187(), 3, false, 450, 0, 0, 2592, 1944)).empty());
  EXPECT_EQ(Reduction1187(2, true), 0x03);
  EXPECT_EQ(Reduction1187(1, false), 0x11);
}

// Opens either row on its simulated camera and reads back what the driver wrote. A test takes a
// mark, makes a call and compares the writes recorded since then, so each comparison covers that
// call alone.
class Model1187SimTest : public ostrel::testing::DriverSimTest<CModel1187, Row1187> {
 protected:
  // Only register writes are collected, in the order they were made. Sleeps and vendor requests do
  // not appear, which is why a clock change shows as four writes without its 30 ms.
  Writes1187 WritesSince(size_t mark) {
    Writes1187 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // Ignores position and repeats; it serves the checks where the place of a write among the others
  // is not fixed.
  static bool Has(const Writes1187& w, uint32_t reg, uint32_t value) {
    return std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{reg, value}) != w.end();
  }
  CModel1187& Open1187() { return Open(kRecord1187, "SIM-M1187", RowCModel1187()); }
  CModel1187& OpenF510() { return Open(kRecordF510, "SIM-MF510", RowCModelF510()); }
};

TEST_F(Model1187SimTest, StartWritesTheTableThenTheWindowAndTheExposureFollowsTheLine) {
  CModel1187& d = Open1187();
  // Set before the start because the start ends by programming the clock of the stored speed
  // level.
  d.m_speed = 6;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Writes1187 w = WritesSince(mark);
  // The clock appears twice: once within the start table, before 0x49, and again after the window
  // from the speed level. At index 0 both are 0x1001 and 3, so the values alone do not tell them
  // apart; their positions do.
  const Writes1187 head = {{0x0D, 1},   {0x0D, 0},  {0x10, 0x51},   {0x11, 0x1001}, {0x12, 3},    {0x10, 0x53},
                           {0x49, 0},   {0x01, 54}, {0x02, 16},     {0x03, 1943},   {0x04, 2591}, {0x22, 0},
                           {0x23, 0},   {0x05, 450}, {0x10, 0x51},  {0x11, 0x1001}, {0x12, 3},    {0x10, 0x53}};
  ASSERT_GE(w.size(), head.size());
  // Only the beginning is compared. Writes that follow the speed level's clock are left open.
  EXPECT_EQ(Writes1187(w.begin(), w.begin() + long(head.size())), head) << "start table, window, level 6's clock";
  EXPECT_EQ(d.line_length(), 3492u);
  EXPECT_TRUE(d.trailing_byte()) << "firmware 0x0100 is past revision 3";

  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Level 6 at index 0 runs at 48 MHz, so 10000 us gives (480000 + 1746) / 3492 = 137 lines. The
  // high word is written even when it is 0, which clears what a longer exposure may have left
  // there.
  EXPECT_EQ(WritesSince(mark), (Writes1187{{0x08, 0}, {0x09, 137}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(600), S_OK);
  EXPECT_EQ(WritesSince(mark), (Writes1187{{0x2B, 0x164}, {0x2C, 0x172}, {0x2D, 0x173}, {0x2E, 0x164}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(WritesSince(mark), (Writes1187{{0x2B, 0x10C}, {0x2C, 0x10C}, {0x2D, 0x10C}, {0x2E, 0x10C}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSince(mark), (Writes1187{{0x0D, 1}, {0x0D, 0}}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Exposure, speed and blank by index, mode and row: the line is 2 x blank + width, the
// clock the row's by index and level; past 16 bits of lines 0x08 takes the high bits.
TEST_F(Model1187SimTest, ExposureAndSpeedByIndexModeAndRow) {
  // The clock columns and the line counts check each other: 0x1701 with 3 means 12 x 23 / 4 = 69
  // MHz, and 10000 us at 69 MHz is the 690000 of the same row. The 2 s case needs 91304 lines, so
  // 0x08 takes 1 and 0x09 takes 25768.
  struct Case {
    bool f510;
    uint8_t index;
    bool skip;
    uint16_t level;
    uint32_t time, line, high, low, clock_word, divider;
  } cases[] = {
      {false, 0, false, 0, 10000, 3492, 0, (120000 + 1746) / 3492, 0x1801, 23},
      {false, 1, false, 6, 10000, 2 * 960 + 1280, 0, (690000 + 1600) / 3200, 0x1701, 3},
      {false, 2, true, 6, 2000000, 1840, 1, 91304 - 65536, 0x1C01, 3},
      {false, 2, false, 9, 10000, 3840, 0, (840000 + 1920) / 3840, 0x1C01, 3},  // past 6: the last level
      {true, 0, false, 0, 10000, 2 * 468 + 2592, 0, (240000 + 1764) / 3528, 0x1801, 11},
      {true, 1, true, 2, 10000, 2 * 640 + 1280, 0, (320000 + 1280) / 2560, 0x1801, 8},
      {true, 2, false, 5, 10000, 2 * 1680 + 640, 0, (420000 + 2000) / 4000, 0x1C01, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.f510 ? "F510" : "1187") << " index " << int(c.index) << " skip "
                                      << c.skip << " level " << c.level);
    CModel1187& d = c.f510 ? OpenF510() : Open1187();
    // The mode has to be in place before the start, because the window picks its horizontal blank
    // by it: index 2 on 1187 has 600 skipped and 1600 binned.
    d.m_skip = c.skip ? 1 : 0;
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(d.line_length(), c.line);
    // The exposure takes its pixel clock from the stored level, capped at 6, so the level is set
    // here without a clock write and the first comparison sees the exposure alone.
    d.m_speed = c.level;
    size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetExpoTimeInternal(c.time), S_OK);
    EXPECT_EQ(WritesSince(mark), (Writes1187{{0x08, c.high}, {0x09, c.low}}));
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetSpeedInternal(c.level, true), S_OK);
    EXPECT_EQ(WritesSince(mark), (Writes1187{{0x10, 0x51}, {0x11, c.clock_word}, {0x12, c.divider}, {0x10, 0x53}}));
    // The driver is destroyed while its camera is still plugged in, and the next case opens a new
    // pair, so no blank, mode or level carries over.
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Model1187SimTest, BinSkipWritesReductionAndBlankAndPushesTheExposure) {
  CModel1187& d = Open1187();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // The window code reads the mode from m_skip, so the test stores it before the call. The region
  // flag is cleared so that a 1 afterwards can only come from the call.
  d.m_skip = 1;
  d.m_roi_changed = 0;
  const size_t mark = cam->trace().Mark();
  (void)d.SetBinSkipMode(1);
  EXPECT_EQ(d.m_roi_changed.load(), 1) << "the region is written again in the new mode";
  const Writes1187 w = WritesSince(mark);
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(Writes1187(w.begin(), w.begin() + 3), (Writes1187{{0x22, 0x01}, {0x23, 0x01}, {0x05, 620}}));
  // The blank drops from 960 to 620 when index 1 goes from binned to skipped, so the line shrinks
  // from 3200 to 2520. The same line count would then expose for less time, hence the new exposure
  // below.
  EXPECT_EQ(d.line_length(), 2u * 620 + 1280);
  EXPECT_TRUE(Has(w, 0x09, Lines1187(d.PlbGetExpoTime(), d.row().clock_mhz[1][std::min<uint16_t>(d.m_speed, 6)],
                                     2 * 620 + 1280) & 0xFFFF))
      << "the exposure follows the new line";
}

TEST_F(Model1187SimTest, RegionsAlignAndTheSensorReadsThem) {
  CModel1187& d = Open1187();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  // Edges move outward: left and right to multiples of 4, top and bottom to multiples of 2. So 3
  // to 13 becomes 0 to 16 across and 2 to 14 down, and the aligned region covers the requested
  // one.
  EXPECT_EQ(d.AlignRoi({3, 3, 13, 13}), (RoiRect{0, 2, 16, 14}));
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(d.AlignRoi({5, 1, 7, 4}), (RoiRect{4, 0, 8, 4})) << "no smallest size";

  // 1187 at index 0: its own blank 468, the stored blank kept; the line takes the width.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  // The rectangle holds left, top, right and bottom, so this is 200 x 100 at (100, 10).
  EXPECT_EQ(d.ApplyRoi({100, 10, 300, 110}), S_OK);
  Writes1187 w = WritesSince(mark);
  ASSERT_GE(w.size(), 7u);
  EXPECT_EQ(Writes1187(w.begin(), w.begin() + 7),
            (Writes1187{{0x01, 64}, {0x02, 116}, {0x03, 99}, {0x04, 199}, {0x22, 0}, {0x23, 0}, {0x05, 468}}));
  // The register gets 468 while the stored blank stays 450, and the line length is computed from
  // the stored one: 2 x 450 + 200 = 1100.
  EXPECT_EQ(d.blank(), 450);
  EXPECT_EQ(d.window_width(), 200u);
  EXPECT_EQ(w[7].first, 0x08u) << "the exposure follows";

  // All zero: the whole frame of the index.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({0, 0, 0, 0}), S_OK);
  w = WritesSince(mark);
  EXPECT_TRUE(Has(w, 0x03, 1943) && Has(w, 0x04, 2591) && Has(w, 0x01, 54));
  EXPECT_EQ(d.window_width(), 2592u);
}

TEST_F(Model1187SimTest, F510RegionsTakeTheStoredBlankAndTheVerticalBlank) {
  CModel1187& d = OpenF510();
  d.m_skip = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 640, 480});
  const Writes1187 w = WritesSince(mark);
  ASSERT_GE(w.size(), 8u);
  EXPECT_EQ(Writes1187(w.begin(), w.begin() + 8), (Writes1187{{0x01, 66}, {0x02, 32}, {0x03, 959}, {0x04, 1279},
                                                              {0x22, 0x01}, {0x23, 0x01}, {0x05, 640}, {0x06, 48}}));
  // The line takes the region's 640 output pixels, not the 1280 sensor columns that 0x04 spans at
  // scale 2.
  EXPECT_EQ(d.line_length(), 2u * 640 + 640);
}

TEST_F(Model1187SimTest, StillSwitchRunsAtTheLevel0ClockOfTheStillIndex) {
  CModel1187& d = Open1187();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // Set to the last level so that a still switch using the current level instead of level 0 would
  // show up as a different clock.
  d.m_speed = 6;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  Writes1187 w = WritesSince(mark);
  // The order matters: the exposure depends on both the line length and the clock, so it follows
  // them, and the restart comes after all the settings. Level 0 at index 0 is 12 x 24 / 24 = 12
  // MHz.
  const Writes1187 expected = {{0x01, 54},     {0x02, 16}, {0x03, 1943}, {0x04, 2591}, {0x22, 0},
                               {0x23, 0},      {0x05, 450}, {0x10, 0x51}, {0x11, 0x1801}, {0x12, 23},
                               {0x10, 0x53},   {0x08, 0},
                               {0x09, Lines1187(d.PlbGetExpoTime(), 12, 3492) & 0xFFFF}, {0x0B, 1}};
  EXPECT_EQ(w, expected) << "window, level 0's clock, the exposure at 12 MHz, restart";
  EXPECT_EQ(d.index(), 0);

  // Back to the preview: the current level's clock again.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  w = WritesSince(mark);
  EXPECT_TRUE(Has(w, 0x11, 0x1701) && Has(w, 0x12, 3)) << "level 6 at index 1";
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
}

// The n-th start-table write fails: the start ends with it and writes no window.
TEST_F(Model1187SimTest, AFailingStartWriteEndsTheStart) {
  for (const bool f510 : {false, true}) {
    // Positions in the start table: on 1187, 0 is the first reset write, 3 falls inside the clock
    // list and 6 is the 0x49 write just before the window.
    for (const uint32_t failing : {0u, 3u, 6u}) {
      SCOPED_TRACE(::testing::Message() << (f510 ? "F510" : "1187") << " failing write " << failing);
      CModel1187& d = f510 ? OpenF510() : Open1187();
      const size_t mark = cam->trace().Mark();
      // Injected after the open, so the fault hits the start and not the opening sequence.
      cam->SetFaults({.stall_next = 1, .stall_after = failing});
      EXPECT_TRUE(FAILED(d.StartCamera(0)));
      const Writes1187 w = WritesSince(mark);
      // 0x01 is the first row of a window list, so its absence shows that the window was not
      // begun.
      EXPECT_FALSE(std::any_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x01; }));
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

// 1187 carries its own request codes in its row; F510 leaves them at 0 and so gets the base's 0xEE
// and 0xEF.
TEST_F(Model1187SimTest, EepromRequestsByRow) {
  CModel1187& d = Open1187();
  EXPECT_EQ(d.GetEepromWriteRequest(), 0x21);
  EXPECT_EQ(d.GetEepromReadRequest(), 0x20);
  const size_t mark = cam->trace().Mark();
  uint8_t buffer[16] = {};
  (void)d.ReadEEPROM(0, buffer, sizeof buffer);
  const auto requests = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
  // What the read returns is not checked, only that the row's code reaches the bus rather than the
  // base's.
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const camsim::Op& op) { return op.request == 0x20; }));
  driver.reset();
  sim.Unplug(*cam);
  CModel1187& f = OpenF510();
  EXPECT_EQ(f.GetEepromWriteRequest(), 0xEE);
  EXPECT_EQ(f.GetEepromReadRequest(), 0xEF);
}

TEST_F(Model1187SimTest, FramesCarryOneByteMoreFromRevision3) {
  CModel1187& d = Open1187();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  PlbFrame probe;
  const std::optional<RawFrameSize> size = RawFrameBytes(probe, 640, 480, d.FrameRead());
  ASSERT_TRUE(size.has_value());
  // One byte per pixel plus the trailing one: 307200 + 1 = 307201.
  EXPECT_EQ(size->bytes, uint64_t(640) * 480 + 1);
  ASSERT_EQ(d.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false), S_OK);
  camsim::FrameStream stream(*cam, SmallFrames({.width = 640, .height = 480}));
  stream.Start();
  std::vector<uint8_t> buffer(size_t(640) * 480 + 1, 0);
  // Two frames, because a trailing byte left unread by the first would stand at the head of the
  // second.
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 640, 480, nullptr), 1);
  }
  stream.Stop();
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// ---- Through the exported C API ------------------------------------------------------

class Api1187Test : public DriverCameraFixture {
 protected:
  // Room for a whole frame at four bytes per pixel, 20155392 bytes, far more than the 320 x 240
  // region needs.
  std::vector<uint8_t> image_ = std::vector<uint8_t>(size_t(2592) * 1944 * 4);
};

// The test pulls its frames by waiting for them, so the events need no handling.
void IgnoreEvent1187(unsigned, void*) {}

// The region is the sensor's own window: its frames come at the region's size.
TEST_F(Api1187Test, OpensStreamsARegionTakesExposureAndGainAndStops) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M1187"));
  const std::optional<std::string> id = EnumeratedId(*Models().at(kRecord1187));
  ASSERT_TRUE(id.has_value());
  HOstrel h = Ostrel_Open(id->c_str());
  ASSERT_NE(h, nullptr);
  // Closes the camera when an assertion leaves the test early; the normal path resets it by hand
  // before the unplug.
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  EXPECT_EQ(Ostrel_put_Option(h, 11, 2), HRESULT(0x80004001)) << "no trigger input";
  ASSERT_EQ(Ostrel_put_Roi(h, 400, 300, 320, 240), S_OK);
  uint32_t x = 0, y = 0, w = 0, hh = 0;
  // Read back because alignment may move or grow the region; the simulated frames and the register
  // checks use the values actually in force.
  ASSERT_EQ(Ostrel_get_Roi(h, &x, &y, &w, &hh), S_OK);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.frame.geometry.width = w;
  settings.frame.geometry.height = hh;
  camsim::FrameStream stream(cam, settings);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent1187, nullptr), S_OK);
  FrameInfo info{};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 320u);
    EXPECT_EQ(info.height, 240u);
  }
  // The sensor's window is the region scaled to the array at the record's resolution.
  uint32_t index = 9;
  ASSERT_EQ(Ostrel_get_eSize(h, &index), S_OK);
  ASSERT_LT(index, 3u);
  // At index 1, for example, the factor is 2: 0x04 is 2 x 320 - 1 = 639, 0x03 is 479, 0x02 is 2 x
  // 400 + 32 = 832 and 0x01 is 2 x 300 + 66 = 666.
  const uint32_t f = kScale1187[index];
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x04), f * w - 1);
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x03), f * hh - 1);
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x02), f * x + kFirstColumn1187[index]);
  // The rows as the base hands them on: counted from the top of the image.
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x01), f * y + kFirstRow1187[index]);
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  // Taken after automatic exposure is switched off, since its own writes could otherwise mix with
  // those of the call.
  size_t mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 10000), S_OK);
  const auto writes = cam.trace().Since(mark, camsim::OpKind::kRegisterWrite);
  ASSERT_FALSE(writes.empty());
  // The low word is the second of the two exposure writes, so it ends the sequence.
  EXPECT_EQ(writes.back().address, 0x09u);
  ASSERT_EQ(Ostrel_put_ExpoAGain(h, 300), S_OK);
  // At 300 % the first code is 36, below the halved range, so it is written whole as 0x100 + 36 =
  // 0x124; the second is 50, giving 0x132.
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x2B), 0x124u);
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x2C), 0x132u);
  ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  // Closed before the count below, so that requests made while closing are counted too.
  closer.reset();
  EXPECT_EQ(cam.trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  sim.Unplug(cam);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
