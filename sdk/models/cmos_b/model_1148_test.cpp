// Cameras 1148, C010 and 3010: the exposure, line-length, gain, window and clock
// arithmetic as tables of cases; on their simulated cameras the start on both records,
// the exposure across the line-length doubling (kept or only remembered), the clock
// change and its failing stream writes, the bin/skip switch, the still switch (its first
// failure answered, every step still run), frames with the newer firmware's byte and a
// still read as the second of two frames, stop.
#include "models/cmos_b/model_1148.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "camsim/sim_camera.h"
#include "models/cmos_b/raw_curve_1148.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes1148 = std::vector<std::pair<uint32_t, uint32_t>>;

// ---- Arithmetic ---------------------------------------------------------------------

struct ShutterCase1148 {
  // With level, decides the clock total: level 0 counts 50 clocks per microsecond and level 3
  // counts 80, so 1000 us is 50000 clocks at level 0.
  uint32_t time_us;
  uint16_t level;
  // Line length in clocks before any doubling; the length that results is the second number of
  // want.
  uint32_t line;
  // True raises a count of zero to one line, as the 1148 row wants; false lets zero stand.
  bool min_one;
  Shutter1148 want;
};
// The line count is (clocks - 1010) / line length, rounded down. When it doesn't fit 16 bits, the
// count is halved and the line length doubled until it does, so the product, and with it the
// exposure time, stays nearly the same.
TEST(Model1148Arithmetic, ExposureLinesAndTheLineLengthDoubling) {
  // The 1200 case in full: 2000000 x 80 - 1010 = 159998990 clocks, over 1200 gives 133332 lines;
  // halving gives 66666, still too many, then 33333, while the line grows from 1200 to 4800. 33333
  // x 4800 = 159998400, close to the clocks asked for.
  const ShutterCase1148 cases[] = {
      {1000, 0, 3720, true, {13, 3720}},             // (50000 - 1010) / 3720
      {2000000, 0, 3720, true, {26881, 3720}},       // no doubling
      {2000000, 3, 3720, true, {43010, 3720}},       // 80 clocks per microsecond
      {2000000, 7, 3720, true, {43010, 3720}},       // above level 3: level 3's clock
      {2000000, 3, 1200, false, {33333, 4800}},      // 133332 lines: halved twice
      {2000000, 3, 2100, false, {38094, 4200}},       // USB 2 index 2: halved once
      {10, 0, 3720, true, {1, 3720}},                // below the offset: one line on 1148
      {0, 0, 3720, false, {0, 3720}},                // ... 0 on the others, not a wrapped count
      {4000000000u, 3, 3720, false, {42002, 3720 << 11}},  // 64-bit product, no wrap
      {1000, 0, 0, false, {0, 0}},                   // line length 0: no division
      {1000, 0, 0, true, {1, 0}},
  };
  for (const ShutterCase1148& c : cases) {
    EXPECT_EQ(ShutterOf1148(c.time_us, c.level, c.line, c.min_one), c.want) << c.time_us << " us, L " << c.line;
  }
}

// Skipping shortens the line only on USB 3 and only at indexes 1 and 2. On USB 2 the flag changes
// nothing, and an index past 2 gets index 0's length on either link.
TEST(Model1148Arithmetic, LineLengthByIndexModeAndRecord) {
  struct Case {
    uint8_t index;
    bool skip, usb3;
    uint32_t want;
  };
  const Case cases[] = {{0, false, true, 3720}, {0, true, true, 3720}, {1, false, true, 3400},
                        {1, true, true, 2040},  {2, false, true, 1700}, {2, true, true, 1200},
                        {0, false, false, 8000}, {1, false, false, 4200}, {1, true, false, 4200},
                        {2, true, false, 2100},  {3, true, true, 3720},  {3, false, false, 8000}};
  for (const Case& c : cases) {
    // The failure text runs the three keys together, so 210 means index 2, skipping, USB 2.
    EXPECT_EQ(LineLength1148(c.index, c.skip, c.usb3), c.want) << int(c.index) << c.skip << c.usb3;
  }
}

TEST(Model1148Arithmetic, GainRowsWithTheFloor) {
  // GainToCode: 100 % -> 0x1069, 115 % -> 0x1078, 158 % -> 0x10D2; 300 % -> 0x1180 + 315 / 4.
  const std::vector<uint16_t> one100 = {0x305E, 0x1069};
  EXPECT_EQ(GainRows1148(RowCModel1148(), 100), one100);
  EXPECT_EQ(GainRows1148(RowCModel1148(), 40), one100) << "below 100 % counts as 100 %";
  // 315 / 4 is integer division, 78, so the code wanted is 0x11CE.
  EXPECT_EQ(GainRows1148(RowCModel1148(), 300), (std::vector<uint16_t>{0x305E, 0x1180 + 315 / 4}));
  // Register and value alternate. Writing 0x0100 to 0x0104 opens the hold and 0 closes it, so the
  // four channels change together. At 100 % two of the channels already carry the 115 % and 158 %
  // codes, a fixed balance between the channels.
  const std::vector<uint16_t> four100 = {0x0104, 0x0100, 0x3056, 0x1069, 0x3058, 0x1078,
                                         0x305A, 0x10D2, 0x305C, 0x1069, 0x0104, 0x0000};
  for (const Row1148* row : {&RowCModelC010(), &RowCModel3010()}) {
    EXPECT_EQ(GainRows1148(*row, 100), four100) << row->label;
    // A gain of 0 meets the same floor as one below 100 %, so it never yields a code under 0x1069.
    EXPECT_EQ(GainRows1148(*row, 0), four100) << row->label;
  }
}

// The start corner is 72, 8 at each index, so at index 0 the size follows from the corners: 3655 -
// 72 + 1 = 3584 and 2753 - 8 + 1 = 2746.
TEST(Model1148Arithmetic, WindowReadModeAndFrameLengthByIndex) {
  struct Case {
    uint8_t index;
    bool skip;
    uint16_t x_end, y_end, width, height, mode, frame;
  };
  // Index 0 ignores the skip flag. At indexes 1 and 2 the flag changes only the read mode: binning
  // adds 0x0400 to the skipping value, 0x02C3 becoming 0x06C3 and 0x03C7 becoming 0x07C7.
  const Case cases[] = {{0, false, 3655, 2753, 3584, 2746, 0x0241, 3000}, {0, true, 3655, 2753, 3584, 2746, 0x0241, 3000},
                        {1, true, 3653, 2749, 1792, 1372, 0x02C3, 1600},  {1, false, 3653, 2749, 1792, 1372, 0x06C3, 1600},
                        {2, true, 3649, 2721, 896, 680, 0x03C7, 1000},    {2, false, 3649, 2721, 896, 680, 0x07C7, 1000}};
  for (const Case& c : cases) {
    // Thirteen register and value pairs in the order they must be written, opened and closed by
    // the hold at 0x0104. The window, output size, read mode and frame length have to sit inside
    // it to take effect as one change.
    const std::array<uint16_t, 26> want = {0x0104, 0x0100, 0x0344, 72,     0x0348, c.x_end,  0x0346, 8,      0x034A,
                                           c.y_end, 0x0400, 0,      0x0404, 0x0010, 0x034C, c.width, 0x034E, c.height,
                                           0x3040, c.mode,  0x300A, c.frame, 0x3170, 0x0071, 0x0104, 0};
    EXPECT_EQ(WindowRows1148(c.index, c.skip), want) << int(c.index) << c.skip;
  }
}

TEST(Model1148Arithmetic, ClockByLevelAndTheRawCurve) {
  // A multiplier of 0 means that the level has no clock of its own and none is written. 64 / 40 =
  // 1.6 is also the step from 50 to 80 clocks per microsecond in the exposure cases, so the two
  // tables must change together.
  const uint16_t want[] = {40, 48, 56, 64, 0, 0};
  for (uint16_t level = 0; level < 6; ++level) EXPECT_EQ(ClockMultiplier1148(level), want[level]) << level;
  const auto curve = RawCurve1148();
  // Equal neighbours pass here, and the curve needs that: its first entries share values, with 0
  // still standing at position 3.
  EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
  EXPECT_EQ(curve[3], 0);
  EXPECT_EQ(curve[4], 1);
  EXPECT_EQ(curve[7], 2);
  EXPECT_EQ(curve[128], 0x7F);
  EXPECT_EQ(curve[255], 0xFF);
  // 50 values are 25 register and value pairs; the start test below walks exactly that many rows.
  EXPECT_EQ(StartTable1148().size(), 50u);
}

// ---- On the simulated cameras -------------------------------------------------------

Writes1148 WritesSince1148(camsim::SimCamera& cam, size_t mark) {
  // Keeps the order of the trace and leaves out reads and other kinds of request, so the tests can
  // compare sequences without listing the reads between the writes.
  Writes1148 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
bool Contains1148(const Writes1148& all, const Writes1148& part) {
  // The part must appear as one unbroken run in the same order; another register write in the
  // middle makes this false. Several tests rely on that to prove that nothing comes between two
  // steps.
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}
size_t Count1148(const Writes1148& all, uint32_t reg) {
  // Counts writes to the register whatever their value.
  return size_t(std::count_if(all.begin(), all.end(), [reg](const auto& w) { return w.first == reg; }));
}

struct Record1148 {
  size_t record;
  const char* model;
  const Row1148* row;
};
// The 1148 must stay first: the tests that need a single camera take element 0 and expect its
// behaviour.
const Record1148 kUsb3Records1148[] = {{1033, "SIM-M1148", &RowCModel1148()},
                                       {1108, "SIM-MC010", &RowCModelC010()},
                                       {1165, "SIM-M3010", &RowCModel3010()}};
const Record1148 kUsb2Records1148[] = {{1034, "SIM-M1148-USB2", &RowCModel1148()},
                                       {1109, "SIM-MC010-USB2", &RowCModelC010()},
                                       {1166, "SIM-M3010-USB2", &RowCModel3010()}};

class Model1148SimTest : public ostrel::testing::DriverSimTest<CModel1148, Row1148> {
 protected:
  CModel1148& OpenOn(const Record1148& r) { return Open(r.record, r.model, *r.row); }
  // Lets one test loop over several records. The driver goes first, so it is destroyed while its
  // simulated camera is still plugged in.
  void Unplug() {
    driver.reset();
    sim.Unplug(*cam);
  }
  // The next `after` requests are answered, the one after them stalls.
  void StallAfter(uint32_t after) {
    camsim::Faults f;
    f.stall_next = 1;
    f.stall_after = after;
    cam->SetFaults(f);
  }
};

TEST_F(Model1148SimTest, StartResetsWritesTheTableWindowLineLengthRunStateThenTheClock) {
  for (const Record1148& r : kUsb3Records1148) {
    CModel1148& d = OpenOn(r);
    // Set before the start, so the clock the start writes shows which level it used: 56 is level
    // 2's multiplier.
    d.m_speed = 2;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK) << r.model;
    const Writes1148 w = WritesSince1148(*cam, mark);
    // One soft reset and 25 table rows; the loop below indexes up to w[25].
    ASSERT_GE(w.size(), 26u);
    EXPECT_EQ(w[0], (std::pair<uint32_t, uint32_t>{0x0103, 0x0100})) << "soft reset first";
    const auto table = StartTable1148();
    for (size_t i = 0; i < 25; ++i) {
      EXPECT_EQ(w[1 + i], (std::pair<uint32_t, uint32_t>{table[2 * i], table[2 * i + 1]})) << r.model << " row " << i;
    }
    // One unbroken run from the end of the window rows to streaming on. The line length comes
    // after the hold is closed, and the clock changes between stream off and stream on.
    EXPECT_TRUE(Contains1148(w, {{0x034C, 3584}, {0x034E, 2746}, {0x3040, 0x0241}, {0x300A, 3000}, {0x3170, 0x71},
                                 {0x0104, 0}, {0x300C, 3720}, {0x301A, 0x50DC}, {0x0100, 0}, {0x0306, 56},
                                 {0x0100, 0x0100}}))
        << r.model;
    EXPECT_EQ(w.back().first, 0x3012u) << "the forced speed pushes the exposure";
    EXPECT_TRUE(d.newer_firmware()) << "revision 0x0100";
    Unplug();
  }
}

TEST_F(Model1148SimTest, TheUsb2RecordsLineLengthsWhateverTheMode) {
  for (const Record1148& r : kUsb2Records1148) {
    CModel1148& d = OpenOn(r);
    ASSERT_FALSE(d.usb3()) << r.model;
    // One length for each index, whatever m_skip says; the loop restarts the same open camera for
    // each mode.
    const uint32_t want[] = {8000, 4200, 2100};
    for (uint8_t index = 0; index < 3; ++index) {
      for (const uint32_t skip : {0u, 1u}) {
        d.m_skip = skip;
        ASSERT_EQ(d.StartCamera(index), S_OK);
        EXPECT_EQ(d.line_length(), want[index]) << r.model << " index " << int(index) << " skip " << skip;
        // Checks the register as well as the driver's own value, since the exposure is counted
        // from one while the sensor runs on the other.
        EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x300C), want[index]);
      }
    }
    Unplug();
  }
}

TEST_F(Model1148SimTest, DoubledLineLengthKeptOrOnlyRemembered) {
  for (const Record1148& r : kUsb3Records1148) {
    CModel1148& d = OpenOn(r);
    d.m_skip = 1;
    ASSERT_EQ(d.StartCamera(2), S_OK);  // skipping at index 2: 1200 clocks
    d.m_speed = 3;
    // Moves the exposure arithmetic to 80 clocks per microsecond, which makes 2 s overflow 16 bits
    // at 1200 clocks a line.
    ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
    // The longer line is written before the line count that was computed for it.
    EXPECT_EQ(WritesSince1148(*cam, mark), (Writes1148{{0x300C, 4800}, {0x3012, 33333}})) << r.model;
    // Rows that keep the doubled line count the next exposure from 4800; the others count from
    // 1200 and double again, remembering only what the register holds.
    const bool kept = r.row->keeps_doubled_line;
    EXPECT_EQ(d.line_length(), kept ? 4800u : 1200u) << r.model;
    // The same exposure again: the doubled length is what was written either way.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
    // Both ways come to 33333, as 159998990 / 4800 is 33333 as well. What the check proves is that
    // 0x300C isn't written a second time.
    EXPECT_EQ(WritesSince1148(*cam, mark), (Writes1148{{0x3012, kept ? uint32_t((160000000 - 1010) / 4800) : 33333u}}))
        << r.model << (kept ? ": counted over the kept 4800" : ": counted over 1200 again");
    // The still switch writes the resolution's line length back; the next long exposure
    // doubles and writes again rather than running the halved count on the short line.
    ASSERT_EQ(d.SwitchStill(2, 0, 0), S_OK);
    EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x300C), 1200u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
    // The remembered 4800 has to be dropped when the switch writes 1200; otherwise 33333 lines
    // would run at 1200 clocks, a quarter of the exposure.
    EXPECT_EQ(WritesSince1148(*cam, mark), (Writes1148{{0x300C, 4800}, {0x3012, 33333}})) << r.model;
    Unplug();
  }
}

TEST_F(Model1148SimTest, GainWritesOneRegisterOrTheFourChannelsInTheHold) {
  for (const Record1148& r : kUsb3Records1148) {
    CModel1148& d = OpenOn(r);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t mark = cam->trace().Mark();
    // 50 % lies below the floor, so the codes wanted are those of 100 %.
    ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);
    const Writes1148 w = WritesSince1148(*cam, mark);
    if (r.row->channel_gains) {
      EXPECT_EQ(w, (Writes1148{{0x0104, 0x0100}, {0x3056, 0x1069}, {0x3058, 0x1078}, {0x305A, 0x10D2},
                               {0x305C, 0x1069}, {0x0104, 0}}))
          << r.model;
    } else {
      EXPECT_EQ(w, (Writes1148{{0x305E, 0x1069}})) << r.model;
    }
    Unplug();
  }
}

TEST_F(Model1148SimTest, SpeedChangesTheClockAroundAStreamStop) {
  for (const Record1148& r : kUsb3Records1148) {
    CModel1148& d = OpenOn(r);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(1, false), S_OK);
    // The internal call writes the clock alone: no exposure write follows, unlike the forced speed
    // in the start.
    EXPECT_EQ(WritesSince1148(*cam, mark), (Writes1148{{0x0100, 0}, {0x0306, 48}, {0x0100, 0x0100}})) << r.model;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(4, false), S_OK);
    // The stream is still stopped and started, just without a clock write between.
    EXPECT_EQ(WritesSince1148(*cam, mark), (Writes1148{{0x0100, 0}, {0x0100, 0x0100}})) << "no clock above level 3";
    // A failing stream off: 1148 answers it and writes nothing more; the others go on.
    StallAfter(0);
    mark = cam->trace().Mark();
    const HRESULT hr = d.SetSpeedInternal(2, false);
    const Writes1148 w = WritesSince1148(*cam, mark);
    // Where the result is answered, a failed stream off must also keep the clock untouched, as the
    // sensor may still be streaming. The other rows ignore the failure and finish the sequence
    // with S_OK.
    if (r.row->answers_stream_writes) {
      EXPECT_TRUE(FAILED(hr)) << r.model;
      EXPECT_EQ(Count1148(w, 0x0306), 0u) << r.model;
    } else {
      EXPECT_EQ(hr, S_OK) << r.model;
      EXPECT_TRUE(Contains1148(w, {{0x0306, 56}, {0x0100, 0x0100}})) << r.model;
    }
    Unplug();
  }
}

TEST_F(Model1148SimTest, BinSkipSwitchRewritesWindowAndLineLengthWithStreamingStopped) {
  CModel1148& d = OpenOn(kUsb3Records1148[0]);
  d.m_skip = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(d.line_length(), 2040u);
  // The mode field is changed before the call, and the window and line length wanted below are
  // those of binning at index 1.
  d.m_skip = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBinSkipMode(0), S_OK);
  const Writes1148 w = WritesSince1148(*cam, mark);
  ASSERT_GE(w.size(), 4u);
  // The hold is opened twice: once by the switch and once by the window rows, which bring their
  // own.
  EXPECT_EQ(Writes1148(w.begin(), w.begin() + 3), (Writes1148{{0x0100, 0}, {0x0104, 0x0100}, {0x0104, 0x0100}}));
  // The first 0 at 0x0104 ends the window rows and the second ends the switch. The new line
  // length, 3400, falls between them, and streaming starts only after both.
  EXPECT_TRUE(Contains1148(w, {{0x3040, 0x06C3}, {0x300A, 1600}, {0x3170, 0x71}, {0x0104, 0}, {0x300C, 3400},
                               {0x0104, 0}, {0x0100, 0x0100}}));
  EXPECT_EQ(w.back().first, 0x3012u) << "the exposure follows the new line length";
  EXPECT_EQ(d.line_length(), 3400u);
}

TEST_F(Model1148SimTest, StillSwitchRunsLevelZerosClockAndItsEndTheLevels) {
  CModel1148& d = OpenOn(kUsb3Records1148[0]);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // Level 3 makes the change visible: its multiplier is 64 and level 0's is 40.
  d.m_speed = 3;
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  Writes1148 w = WritesSince1148(*cam, mark);
  ASSERT_GE(w.size(), 5u);
  // The line length of the new resolution comes first, then the clock between stream off and on.
  // The exposure follows because it is counted from both.
  EXPECT_EQ(Writes1148(w.begin(), w.begin() + 4), (Writes1148{{0x300C, 3720}, {0x0100, 0}, {0x0306, 40}, {0x0100, 0x0100}}));
  EXPECT_EQ(w[4].first, 0x3012u) << "the exposure at level 0's clock";
  EXPECT_TRUE(Contains1148(w, {{0x3040, 0x0241}, {0x300A, 3000}}));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DE}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  w = WritesSince1148(*cam, mark);
  // The level is taken from what was set before the still, so the still must not overwrite it.
  EXPECT_TRUE(Contains1148(w, {{0x0100, 0}, {0x0306, 64}, {0x0100, 0x0100}})) << "level 3 again";
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DE}));
}

TEST_F(Model1148SimTest, StillSwitchAnswersItsFirstFailureAndStillRunsEveryStep) {
  for (const Record1148& r : kUsb3Records1148) {
    CModel1148& d = OpenOn(r);
    ASSERT_EQ(d.StartCamera(1), S_OK);
    StallAfter(0);  // the line length write fails; everything after it is answered
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SwitchStill(0, 1, 0))) << r.model << ": not only the last write's result";
    const Writes1148 w = WritesSince1148(*cam, mark);
    // The clock is written exactly once although the first request failed.
    EXPECT_EQ(Count1148(w, 0x0306), 1u) << r.model;
    EXPECT_TRUE(Contains1148(w, {{0x3040, 0x0241}, {0x300A, 3000}})) << r.model;
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DE})) << r.model;
    Unplug();
  }
}

TEST_F(Model1148SimTest, FramesCarryTheNewerFirmwaresByteAStillIsTheSecondOfTwoThenStop) {
  CModel1148& d = OpenOn(kUsb3Records1148[0]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  // One byte follows the image: 3584 x 2746 = 9841664, so a frame is 9841665 bytes.
  ASSERT_EQ(stream.FrameBytes(), size_t(3584) * 2746 + 1);
  // Both frames point into this buffer, one after the other, so it must outlive them; the 16 extra
  // bytes are room past the end of a frame.
  std::vector<uint8_t> buffer(stream.FrameBytes() + 16, 0);
  PlbFrame live;
  live.data = buffer.data();
  ASSERT_EQ(d.ReadFrame(live, 3584, 2746, nullptr), 1);
  // Taken after the live frame, so that only the frames sent for the still are counted.
  const size_t before = stream.FramesSent();
  PlbFrame still;
  still.data = buffer.data();
  still.still = 1;
  ASSERT_EQ(d.ReadFrame(still, 3584, 2746, nullptr), 1);
  EXPECT_EQ(stream.FramesSent() - before, 2u) << "a still is the second of two frames";
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  // Stopping is a single soft reset, the same write the start begins with.
  EXPECT_EQ(WritesSince1148(*cam, mark), (Writes1148{{0x0103, 0x0100}}));
  // Counts from the beginning of the trace, so it covers the open, the start and both reads as
  // well as the stop.
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
