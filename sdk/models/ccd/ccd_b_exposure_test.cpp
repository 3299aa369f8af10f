/*
 * Checks the exposure, gain and trigger operations at two levels: as lists of register writes
 * worked out from a CcdBState, and as the traffic a simulated camera records when such lists are
 * sent. The list tests fill a state by hand, ask for the writes and compare them with expected
 * lists, so values and order both count. The camera tests take a trace mark before a send, which
 * separates its writes from earlier ones, and arm a single stall to show what a failing write
 * stops and what still runs after it.
 */
#include "models/ccd/ccd_b_exposure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "models/common/ccd_sim_test_support.h"
#include "models/ccd/ccd_writes_shown.h"
#include "win/clock.h"

namespace ostrel::models::ccd {
namespace {

using camsim::OpKind;
using camsim::Space;
using Form = CcdBExposureForm;
using Mode = CcdBTriggerModeForm;

// Sets only what the line conversion and the shutter writes need. The USB 3 flag, the FPGA version
// and its read mark keep the defaults of CcdBState until a test sets them.
CcdBState ExposureStateOf(uint8_t row, uint32_t line, uint32_t frame_length) {
  CcdBState s;
  s.row = row;
  s.line = line;
  s.frame_length = frame_length;
  return s;
}

// Every row's constants as the model table gives them.
TEST(CcdBExposureRows, EachRowCarriesItsTableConstants) {
  // The expected constants are typed out again instead of being taken from the header's named
  // rows, so a changed constant there shows up as a mismatch here.
  struct Expected {
    Form form;
    double c_usb3, c_usb2;
    uint32_t c_integer;
    double k;
    uint16_t gain_reg;
    uint8_t pause_ms;
    Mode trigger_mode;
  };
  const Expected b01{Form::kRounded, 53.846, 53.846, 0, 2.8 / 100, 0x0105, 0, Mode::kFull};
  const Expected b03{Form::kOwn, 0, 0, 0, 0, 0xEC80, 0, Mode::kOwn};
  const Expected b04{Form::kRounded, 55.556, 45.455, 0, 2.2 / 100, 0x0005, 10, Mode::kFull};
  const Expected b05{Form::kRounded, 54.545, 27.273, 0, 3.06 / 100, 0x0105, 0, Mode::kFull};
  const Expected b06{Form::kRounded, 54.545, 27.273, 0, 3.38 / 100, 0x0105, 0, Mode::kFull};
  const Expected b08{Form::kRounded, 53.846, 53.846, 0, 2.2 / 100, 0x0105, 10, Mode::kShort};
  const Expected b10{Form::kRounded, 53.846, 26.923, 0, 2.9 / 100, 0x0105, 0, Mode::kShort};
  const Expected b12{Form::kInteger, 0, 0, 30, 2.4 / 100, 0x0105, 0, Mode::kFull};
  const Expected b13{Form::kRounded, 53.571, 53.571, 0, 2.2 / 100, 0x0105, 10, Mode::kFull};
  const Expected b17{Form::kByFpgaVersion, 53.846, 53.846, 50, 2.8 / 100, 0x0105, 0, Mode::kFull};
  const Expected b20{Form::kRounded, 53.846, 53.846, 0, 2.8 / 100, 0x0105, 0, Mode::kShort};
  // The position carries the assignment, index = row number - 1: CcdB17 and CcdB19 use b17, with
  // CcdB18 on b12 between them.
  const Expected rows[kCcdBRows] = {b01, b01, b03, b04, b05, b06, b06, b08, b08, b10, b10, b12,
                                    b13, b13, b01, b01, b17, b12, b17, b20, b20, b20, b20};
  for (uint8_t r = 1; r <= kCcdBRows; ++r) {
    SCOPED_TRACE("CcdB" + std::to_string(r));
    const Expected& e = rows[r - 1];
    const CcdBExposureRow& row = CcdBExposureRowOf(r);
    EXPECT_EQ(row.form, e.form);
    // Doubles can be compared exactly because both sides are built from the same literals and
    // divisions.
    EXPECT_EQ(row.c_usb3, e.c_usb3);
    EXPECT_EQ(row.c_usb2, e.c_usb2);
    EXPECT_EQ(row.c_integer, e.c_integer);
    EXPECT_EQ(row.gain_k, e.k);
    EXPECT_EQ(row.gain_reg, e.gain_reg);
    EXPECT_EQ(row.trigger_pause_ms, e.pause_ms);
    EXPECT_EQ(row.trigger_mode, e.trigger_mode);
  }
  // The two numbers just outside the valid range of 1 to 23.
  EXPECT_THROW(CcdBExposureRowOf(0), std::out_of_range);
  EXPECT_THROW(CcdBExposureRowOf(24), std::out_of_range);
}

// The quotients are the doubles of the divisions as written.
TEST(CcdBExposureRows, GainFactorsAreTheWrittenQuotients) {
  // 2.2 / 100 lands just above the double 0.022 and 2.8 / 100 just below 0.028, so a factor
  // entered as a plain decimal would fail here.
  EXPECT_EQ(CcdBExposureRowOf(4).gain_k, 0.022000000000000002);
  EXPECT_EQ(CcdBExposureRowOf(1).gain_k, 0.027999999999999997);
  EXPECT_EQ(CcdBExposureRowOf(10).gain_k, 0.028999999999999998);
  EXPECT_EQ(CcdBExposureRowOf(5).gain_k, 0.030600000000000002);
}

// The conversion by row, line length, USB 3 flag and FPGA version, and the two writes.
TEST(CcdBExposure, LinesAndWritesByRow) {
  struct Case {
    const char* name;
    uint8_t row;
    uint32_t line, frame_length, t;
    bool usb3;
    uint32_t fpga_version;
    // The version counts only while this is set: row 17 with 0x500 gives 169 lines unread and 157
    // once read.
    bool version_read;
    uint32_t lines, shutter, frame;
  };
  // Row 12, first case: (10000 x 30 + 895) / 1790 = 168 lines, and (1055 - 168) << 14 = 0xDDC000.
  // Row 17 rounded: 10000 x 53.846 / 3184 + 0.5 = 169.6, cut to 169; its integer form gives
  // (500000 + 1592) / 3184 = 157. Version 0x10500 has the same low 16 bits as 0x500, so a 16-bit
  // comparison would pick 157. Results past 32 bits and a line length of 0 convert to 0 lines and
  // come out as the minimum of 1.
  const Case cases[] = {
      {"integer form", 12, 1790, 1055, 10000, false, 0, false, 168, 0xDDC000, 1055},
      {"version not read: rounded", 17, 3184, 2261, 10000, false, 0x500, false, 169,
       (2261 - 169) << 14, 2261},
      {"version 0x500: integer", 17, 3184, 2261, 10000, false, 0x500, true, 157, (2261 - 157) << 14,
       2261},
      {"another version: rounded", 19, 3184, 2261, 10000, false, 0x501, true, 169,
       (2261 - 169) << 14, 2261},
      {"32 bits compared", 19, 3184, 2261, 10000, false, 0x10500, true, 169, (2261 - 169) << 14,
       2261},
      {"t 0 is one line", 1, 3184, 2261, 0, false, 0, false, 1, 2260u << 14, 2261},
      {"t 0 integer", 12, 1790, 1055, 0, false, 0, false, 1, 1054u << 14, 1055},
      {"USB 3 constant", 4, 2000, 1181, 10000, true, 0, false, 278, (1181 - 278) << 14, 1181},
      {"USB 2 constant", 4, 2000, 1181, 10000, false, 0, false, 227, (1181 - 227) << 14, 1181},
      {"USB 2 constant, row 10", 10, 2000, 3139, 10000, false, 0, false, 135, (3139 - 135) << 14,
       3139},
      // Line length 30 makes the integer form answer t lines.
      {"one line short of the frame", 12, 30, 1055, 1054, false, 0, false, 1054, 1u << 14, 1055},
      {"as long as the frame", 12, 30, 1055, 1055, false, 0, false, 1055, 1u << 14, 1056},
      {"longer than the frame", 12, 30, 1055, 5000, false, 0, false, 5000, 1u << 14, 5001},
      {"integer past 32 bits", 12, 1, 1055, 0xFFFFFFFF, false, 0, false, 1, 1054u << 14, 1055},
      {"rounded past 32 bits", 1, 1, 2261, 0xFFFFFFFF, false, 0, false, 1, 2260u << 14, 2261},
      {"rounded, line length 0", 1, 0, 2261, 10000, false, 0, false, 1, 2260u << 14, 2261},
      {"integer, line length 0", 12, 0, 1055, 10000, false, 0, false, 1, 1054u << 14, 1055},
      {"negative line length", 1, 0x80000000u, 2261, 10000, false, 0, false, 1, 2260u << 14, 2261},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CcdBState s = ExposureStateOf(c.row, c.line, c.frame_length);
    s.usb3 = c.usb3;
    s.fpga_version = c.fpga_version;
    s.fpga_version_read = c.version_read;
    EXPECT_EQ(CcdBExposureLines(s, c.t), c.lines);
    const auto writes = CcdBExposureWrites(s, c.t);
    ASSERT_TRUE(writes);
    // An exposure equal to the frame already counts as too long: 1055 lines of 1055 would leave a
    // shutter line of 0, so the frame grows to 1056. With 1054 lines the difference is still 1 and
    // the frame stays.
    EXPECT_EQ(ShownWrites(*writes),
              ShownWrites({Reg32(0x0075, c.shutter), Reg32(0x4000, c.frame)}));
  }
}

// The frame-length write never wraps to 0 for the longest line count.
TEST(CcdBExposure, LongestLineCountKeepsItsFrameLength) {
  EXPECT_EQ(ShownWrites(ShutterWrites(0xFFFFFFFF, 2261, true)),
            ShownWrites({Reg32(0x0075, 1u << 14), Reg32(0x4000, 0xFFFFFFFF)}));
  // Zero lines do not fit in a frame of zero lines, so the stretched form applies and the frame
  // length becomes 0 + 1. The last argument, false, makes both writes unchecked.
  EXPECT_EQ(ShownWrites(ShutterWrites(0, 0, false)),
            ShownWrites({Reg32(0x0075, 1u << 14, false), Reg32(0x4000, 1, false)}));
}

// The start-up's 10,000 us come out of the same conversion as the start-up's own
// formulas give them, at every line length; its writes ignore failures.
TEST(CcdBExposure, DefaultExposureIsTheStartUpFormula) {
  // Takes the pixel clocks of the whole 10,000 us, such as 53.846 x 10000 = 538460, so the
  // expected count does not depend on the conversion under test.
  const auto rounded = [](double clocks) {
    return [clocks](uint32_t line) { return uint32_t(clocks / double(line) + 0.5); };
  };
  // Half a line is added before dividing to round to the nearest line. 32 bits are enough here:
  // the largest sum is 500000 + 6000.
  const auto integer = [](uint32_t clocks) {
    return [clocks](uint32_t line) { return (clocks + line / 2) / line; };
  };
  struct Case {
    uint8_t row;
    bool usb3;
    bool version_500;
    std::function<uint32_t(uint32_t)> lines;
  };
  const Case cases[] = {
      {1, false, false, rounded(538460.0)},         {22, true, false, rounded(538460.0)},
      {13, false, false, rounded(535710.0)},        {12, false, false, integer(300000)},
      {18, true, false, integer(300000)},           {17, false, true, integer(500000)},
      {19, false, false, rounded(538460.0)},        {4, true, false, rounded(55.556 * 10000.0)},
      {4, false, false, rounded(45.455 * 10000.0)}, {5, true, false, rounded(54.545 * 10000.0)},
      {7, false, false, rounded(27.273 * 10000.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.row));
    // A frame longer than any line count in these cases keeps the shutter writes in their fitting
    // form, so 0x4000 stays constant and the line count shows in 0x0075.
    CcdBState s = ExposureStateOf(c.row, 0, 0xFFFFFFFF);
    s.usb3 = c.usb3;
    // Marked as read for every case, so that rows 17 and 19 choose their form by the version
    // itself: 0x500 the integer form, 0x400 the rounded one.
    s.fpga_version_read = true;
    s.fpga_version = c.version_500 ? 0x500 : 0x400;
    // Starts at 1 because the expected formulas divide by the line length; 0 is checked after the
    // loop.
    for (uint32_t line = 1; line <= 12000; ++line) {
      s.line = line;
      const uint32_t expected = std::max(c.lines(line), 1u);
      const auto writes = CcdBDefaultExposureWrites(s);
      ASSERT_TRUE(writes);
      // The lists are compared directly and turned into text only on a mismatch, since this runs
      // 12,000 times for each case.
      ASSERT_TRUE(*writes == ShutterWrites(expected, s.frame_length, false))
          << line << ": " << ShownWrites(*writes).front();
    }
    s.line = 0;
    EXPECT_EQ(ShownWrites(*CcdBDefaultExposureWrites(s)),
              ShownWrites(ShutterWrites(1, s.frame_length, false)));
  }
}

TEST(CcdBExposure, OwnFormRowAnswersNothing) {
  // Line and frame length are ordinary values, so the empty answers come from the row's form and
  // not from unusable input.
  const CcdBState s = ExposureStateOf(3, 3184, 2261);
  EXPECT_FALSE(CcdBExposureLines(s, 10000));
  EXPECT_FALSE(CcdBExposureWrites(s, 10000));
  EXPECT_FALSE(CcdBDefaultExposureWrites(s));
  EXPECT_FALSE(CcdBGainWrites(s, 100));
  EXPECT_FALSE(CcdBTriggerWrites(s, 1));
  EXPECT_FALSE(CcdBTriggerModeSteps(s));
}

// Gain codes by the row's factor; gains below 100 % count as 100 %.
TEST(CcdBGain, CodesByRowFactor) {
  struct Case {
    uint8_t row;
    uint16_t gain;
    uint16_t reg;
    uint32_t code;
  };
  // Row 1 at 100 %: 20 log10(100 x 0.028) = 8.943, less 5.75 is 3.193, and divided by 0.0358 that
  // is 89.2, cut to 89. Row 4 at 99 % shows the lower limit: it answers 30 like 100 %, where 99
  // itself would give 28.
  const Case cases[] = {
      {1, 100, 0x0105, 89},
      {4, 100, 0x0005, 30},
      {12, 100, 0x0105, 51},
      {5, 100, 0x0105, 110},
      {6, 100, 0x0105, 134},
      {10, 100, 0x0105, 97},
      {1, 1000, 0x0105, 647},
      {1, 0, 0x0105, 89},
      {4, 99, 0x0005, 30},
      {13, 100, 0x0105, 30},
      // 65535 % with the largest factor: trunc((20 log10(2215.083) - 5.75) / 0.0358)
      {6, 65535, 0x0105, 1708},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " at " + std::to_string(c.gain));
    CcdBState s;
    s.row = c.row;
    const auto writes = CcdBGainWrites(s, c.gain);
    ASSERT_TRUE(writes);
    EXPECT_EQ(ShownWrites(*writes), ShownWrites({Reg32(c.reg, c.code)}));
  }
}

// Frame release: stopped, the row's pause, then the count; both writes checked.
TEST(CcdBTrigger, CountsAndPauses) {
  struct Case {
    uint8_t row;
    uint16_t count;
    CcdWrites writes;
  };
  // A count of 0 still produces two writes of 0, the stop and then the hold. Rows without a pause
  // have no pause entry at all, rather than one of 0 ms.
  const Case cases[] = {
      {13, 0xFFFF, {Reg32(0x1500, 0), Pause(10), Reg32(0x1500, 0xFFFF)}},
      {13, 0, {Reg32(0x1500, 0), Pause(10), Reg32(0x1500, 0)}},
      {4, 3, {Reg32(0x1500, 0), Pause(10), Reg32(0x1500, 3)}},
      {9, 3, {Reg32(0x1500, 0), Pause(10), Reg32(0x1500, 3)}},
      {1, 0xFFFF, {Reg32(0x1500, 0), Reg32(0x1500, 0xFFFF)}},
      {12, 0, {Reg32(0x1500, 0), Reg32(0x1500, 0)}},
      {23, 3, {Reg32(0x1500, 0), Reg32(0x1500, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ": " + std::to_string(c.count));
    CcdBState s;
    s.row = c.row;
    EXPECT_EQ(ShownWrites(*CcdBTriggerWrites(s, c.count)), ShownWrites(c.writes));
  }
}

// Trigger-mode steps by form and mode.
TEST(CcdBTrigger, ModeStepsByForm) {
  const CcdWrites run = {Reg32(0x1500, 0), Reg32(0x1500, 0xFFFF)};
  const CcdWrites hold = {Reg32(0x1500, 0), Reg32(0x1500, 0)};
  const CcdWrites one = {Reg32(0x1500, 0), Reg32(0x1500, 1)};
  const CcdWrites hold_paused = {Reg32(0x1500, 0), Pause(10), Reg32(0x1500, 0)};
  struct Case {
    uint8_t row;
    uint8_t mode;
    std::vector<CcdWrites> steps;
  };
  // A mode that writes nothing still answers a list, an empty one; only a row of its own form
  // answers none. Row 8 shows that the hold inside a mode change carries the row's 10 ms pause
  // too.
  const Case cases[] = {
      {1, 0, {run}},
      {1, 1, {hold, {Reg32(0x2500, 1)}}},
      {1, 2, {hold, {Reg32(0x2500, 0)}, one}},
      {1, 3, {}},
      {20, 0, {run}},
      {20, 1, {hold}},
      {20, 2, {}},
      {8, 1, {hold_paused}},
      {8, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " mode " + std::to_string(c.mode));
    CcdBState s;
    s.row = c.row;
    s.trigger_mode = c.mode;
    const auto steps = CcdBTriggerModeSteps(s);
    ASSERT_TRUE(steps);
    // Stops the test on a different number of steps, so the loop below cannot index past the end
    // of the answer.
    ASSERT_EQ(steps->size(), c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(ShownWrites((*steps)[i]), ShownWrites(c.steps[i])) << i;
  }
}

class CcdBExposureSimTest : public CcdSimTest {
 protected:
  // Counts stream resets by picking request 0x2A out of the recorded vendor requests. Each entry
  // is that same code, so only the size of the result tells anything.
  std::vector<uint32_t> StreamResetsSince(size_t mark) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == 0x2A) out.push_back(op.request);
    }
    return out;
  }
};

// A failed shutter write is the exposure's answer, and the frame length is not written
// after it; the start-up's default goes on past it.
TEST_F(CcdBExposureSimTest, FailedShutterWriteIsAnswered) {
  const CcdBState s = ExposureStateOf(12, 1790, 1055);
  size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(SendCcdWrites(*ccd, *CcdBExposureWrites(s, 10000))));
  EXPECT_TRUE(WritesSince(mark, Space::kCcd32).empty());

  mark = cam->trace().Mark();
  // The same stall now hits an unchecked write: 0x0075 is lost, 0x4000 still goes out and the
  // answer is S_OK.
  cam->SetFaults({.stall_next = 1});
  EXPECT_EQ(SendCcdWrites(*ccd, *CcdBDefaultExposureWrites(s)), S_OK);
  EXPECT_EQ(WritesSince(mark, Space::kCcd32),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x4000, 1055}}));

  mark = cam->trace().Mark();
  EXPECT_EQ(SendCcdWrites(*ccd, *CcdBExposureWrites(s, 10000)), S_OK);
  EXPECT_EQ(WritesSince(mark, Space::kCcd32),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x0075, 0xDDC000}, {0x4000, 1055}}));
}

// A failed stop write ends the release at once: no pause, no count.
TEST_F(CcdBExposureSimTest, FailedStopWriteEndsTheRelease) {
  CcdBState s;
  s.row = 13;
  const uint64_t start = win::SteadyMs();
  size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(SendCcdWrites(*ccd, *CcdBTriggerWrites(s, 0xFFFF))));
  EXPECT_TRUE(WritesSince(mark, Space::kCcd32).empty());
  // Exact equality shows that the 10 ms pause was not reached. The successful release below moves
  // the same clock by exactly 10.
  EXPECT_EQ(win::SteadyMs(), start);

  mark = cam->trace().Mark();
  EXPECT_EQ(SendCcdWrites(*ccd, *CcdBTriggerWrites(s, 0xFFFF)), S_OK);
  EXPECT_EQ(WritesSince(mark, Space::kCcd32),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x1500, 0}, {0x1500, 0xFFFF}}));
  EXPECT_EQ(win::SteadyMs(), start + 10);
}

// Mode 2 on a full-form row leaves one frame released and the external input selected;
// a failure inside one step ends only that step; every mode ends with the stream reset
// and 30 ms, a short-form row's mode 2 with nothing else.
TEST_F(CcdBExposureSimTest, TriggerModeOnTheCamera) {
  CcdBState s;
  s.row = 1;
  s.trigger_mode = 2;
  size_t mark = cam->trace().Mark();
  uint64_t start = win::SteadyMs();
  ASSERT_TRUE(SetCcdBTriggerMode(*ccd, s));
  // Three steps in a row: the hold (0, 0), the external input (0x2500 = 0), then the release of
  // one frame (0, 1).
  EXPECT_EQ(WritesSince(mark, Space::kCcd32),
            (std::vector<std::pair<uint32_t, uint32_t>>{
                {0x1500, 0}, {0x1500, 0}, {0x2500, 0}, {0x1500, 0}, {0x1500, 1}}));
  EXPECT_EQ(StreamResetsSince(mark).size(), 1u);
  EXPECT_EQ(win::SteadyMs(), start + 30);

  mark = cam->trace().Mark();
  // The stall hits the stop write of the hold step, which also drops that step's second write. The
  // input selection and the one-frame release follow unharmed.
  cam->SetFaults({.stall_next = 1});
  ASSERT_TRUE(SetCcdBTriggerMode(*ccd, s));
  EXPECT_EQ(WritesSince(mark, Space::kCcd32),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x2500, 0}, {0x1500, 0}, {0x1500, 1}}));
  EXPECT_EQ(StreamResetsSince(mark).size(), 1u);

  // The trigger mode is still 2 here, for which the short form has no steps.
  s.row = 21;
  mark = cam->trace().Mark();
  start = win::SteadyMs();
  ASSERT_TRUE(SetCcdBTriggerMode(*ccd, s));
  EXPECT_TRUE(WritesSince(mark, Space::kCcd32).empty());
  EXPECT_EQ(StreamResetsSince(mark).size(), 1u);
  EXPECT_EQ(win::SteadyMs(), start + 30);

  s.row = 3;
  mark = cam->trace().Mark();
  // Checked on all vendor requests and not just register writes, so a stream reset would be
  // noticed as well.
  EXPECT_FALSE(SetCcdBTriggerMode(*ccd, s));
  EXPECT_TRUE(cam->trace().Since(mark, OpKind::kVendorRequest).empty());
}

}  // namespace
}  // namespace ostrel::models::ccd
