/*
 * Checks row 17's clocking at two levels. The plain tests call the timing functions on a hand-made
 * state and compare clocks, line lengths and step lists without any device. The fixture tests send
 * the same lists to a simulated camera, inject stalled transfers and read its trace, to show which
 * writes still go out after a failure and when the state may change.
 */
#include "models/cmos_b/cmosq_17_timing.h"

#include <gtest/gtest.h>

#include "models/cmos_b/cmosq_window_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

CmosQState Q17(uint8_t index, bool deep = false, uint32_t width = 0) {
  CmosQState s;
  s.row = 17;
  s.index = index;
  s.high_depth = deep;
  s.width = width;
  // Both line lengths start at 2700, the value the driver gives row 17, so a test can tell a state
  // that was left alone from one that took 2300 or 0xFFFE.
  s.line = s.line_written = 2700;
  return s;
}

TEST(CmosQ17TimingTest, RowsTimeOfTheNormalAndTheLongSet) {
  EXPECT_EQ(CmosQ17RowsTime({.a = 40, .b = 2, .f = 8}, 2300), 5024350u);
  // 12 x 6 x 131070 x 65534 / 768 is 805,269,504.4, rounded down to the value here: a little over
  // 805 s.
  EXPECT_EQ(CmosQ17RowsTime(kCmosQ17LongClock, 0xFFFE), 805269504u);
  // Every exposure the record allows (up to 800 s) fits the long set unstretched.
  EXPECT_GE(CmosQ17RowsTime(kCmosQ17LongClock, 0xFFFE), 800000000u);
  EXPECT_EQ(CmosQ17RowsTime({.a = 40, .b = 2, .f = 16}, 0), 0u);  // the rounding term alone
  // 100 x 100 x 131070 x 65534 / 24 is about 3.6 x 10^12, far above 4,294,967,295, so the answer
  // is 0 and not a truncated number.
  EXPECT_EQ(CmosQ17RowsTime({.a = 1, .b = 100, .f = 100}, 0xFFFE), 0u);  // past 32 bits
  // A zero multiplier would be a division by zero; the function returns before it.
  EXPECT_EQ(CmosQ17RowsTime({.a = 0, .b = 2, .f = 8}, 2300), 0u);
}

// The normal set by resolution, speed, depth and region width.
TEST(CmosQ17TimingTest, NormalSetByIndexSpeedDepthAndWidth) {
  struct Case {
    uint8_t index;
    uint16_t speed;
    bool deep;
    uint32_t width;
    uint16_t f;
    uint32_t line;
  };
  // The first rows step across each width limit, with the limit itself still in the lower column.
  // The half-size rows (index 1) pass width 640, which must not matter. Speed 9 must read the last
  // row and not run past the table.
  const Case cases[] = {
      {0, 0, false, 0, 8, 1830},    {0, 0, false, 1024, 8, 1830}, {0, 0, false, 1025, 8, 2000},
      {0, 0, false, 1100, 8, 2000}, {0, 0, false, 1101, 8, 2100}, {0, 0, false, 1150, 8, 2100},
      {0, 0, false, 1151, 8, 2200}, {0, 0, false, 1200, 8, 2200}, {0, 0, false, 1201, 8, 2300},
      {0, 0, true, 1280, 16, 2700}, {0, 1, true, 0, 16, 2030},    {0, 1, false, 1280, 8, 2100},
      {0, 2, true, 1300, 16, 2300}, {0, 2, false, 1150, 8, 1700}, {0, 3, false, 1150, 6, 2500},
      {0, 3, true, 1200, 16, 2550}, {0, 4, true, 1200, 16, 2150}, {0, 4, false, 1280, 6, 2200},
      {0, 9, false, 1280, 6, 2200},  // levels above 4 take level 4's row
      {1, 0, true, 640, 16, 2700},  {1, 0, false, 640, 8, 2500},  {1, 1, false, 640, 8, 2400},
      {1, 2, true, 640, 16, 2500},  {1, 3, true, 640, 16, 2400},  {1, 3, false, 640, 5, 2400},
      {1, 4, false, 640, 5, 2300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " speed " << c.speed << " deep " << c.deep
                                    << " width " << c.width);
    // 1000 us fits 65,535 rows of every line length in the table (the shortest holds about 3 s),
    // so the line seen here is the table's own and never the stretched one.
    const CmosQ17TimingChoice t = CmosQ17Timing(Q17(c.index, c.deep, c.width), c.speed, false, 1000);
    EXPECT_EQ(t.clock, (CmosQ17Clock{.a = 40, .b = 2, .f = c.f}));
    EXPECT_EQ(t.line, c.line);
  }
}

// An exposure longer than 65,535 rows of L stretches the line to 0xFFFE; the long set
// always runs at 0xFFFE.
TEST(CmosQ17TimingTest, LineStretchesOnlyWhenTheRowsCannotHoldTheExposure) {
  struct Case {
    bool long_set;
    uint32_t exposure;
    uint32_t line;
  };
  const Case cases[] = {{false, 5024350, 2300}, {false, 5024351, 0xFFFE}, {false, 6000000, 0xFFFE},
                        {true, 1000, 0xFFFE},   {true, 800000000, 0xFFFE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exposure);
    EXPECT_EQ(CmosQ17Timing(Q17(0, false, 1280), 0, c.long_set, c.exposure).line, c.line);
  }
  // Index 1 and speed 2 would choose another clock in the normal set; the long set ignores both.
  EXPECT_EQ(CmosQ17Timing(Q17(1), 2, true, 1000).clock, kCmosQ17LongClock);
}

TEST(CmosQ17TimingTest, ApplySensorTimingWritesTheClockListAndSetsBothLineLengths) {
  const CmosQWindow normal = ApplySensorTiming(Q17(0, false, 1280), 0, false, 1000);
  ASSERT_EQ(normal.steps.size(), 1u);
  // The comparison fixes the order as well as the values: the clock registers first, the line
  // length last.
  EXPECT_EQ(normal.steps[0].writes, (CmosWrites{Reg(0x3030, 40), Reg(0x302E, 2), Reg(0x302C, 2), Reg(0x302A, 8),
                                                Reg(0x300C, 2300)}));
  EXPECT_EQ(normal.after.line, 2300u);
  EXPECT_EQ(normal.after.line_written, 2300u);

  // 6 s do not fit 65,535 rows of 2300: the list writes 0xFFFE instead.
  const CmosQWindow stretched = ApplySensorTiming(Q17(0, false, 1280), 0, false, 6000000);
  EXPECT_EQ(stretched.steps[0].writes.back(), Reg(0x300C, 0xFFFE));
  EXPECT_EQ(stretched.after.line, 0xFFFEu);

  // Speed 3 and full size have no effect here, as the long flag alone decides the clock.
  const CmosQWindow slow = ApplySensorTiming(Q17(0), 3, true, 100000000);
  EXPECT_EQ(slow.steps[0].writes, (CmosWrites{Reg(0x3030, 32), Reg(0x302E, 2), Reg(0x302C, 6), Reg(0x302A, 12),
                                              Reg(0x300C, 0xFFFE)}));
  EXPECT_EQ(slow.after.line_written, 0xFFFEu);
}

TEST(CmosQ17TimingTest, LongExposureSwitchStopsTimesAndRestartsTheStream) {
  CmosQState s = Q17(0, false, 1280);
  // The flag comes from the caller; the switch does not compare the exposure with the 89 s limit
  // itself. The time given only decides whether the line must stretch.
  const CmosQWindow on = CmosQ17LongExposureSwitch(s, true, 89000001);
  ASSERT_EQ(on.steps.size(), 5u);
  EXPECT_EQ(on.steps[0].writes, (CmosWrites{Reg(0x301A, 0x10D8)}));
  EXPECT_EQ(on.steps[1].writes, (CmosWrites{Sleep(15)}));
  EXPECT_EQ(on.steps[2].writes, ApplySensorTiming(s, 0, true, 89000001).steps[0].writes);
  EXPECT_EQ(on.steps[3].writes, (CmosWrites{Sleep(20)}));
  EXPECT_EQ(on.steps[4].writes, (CmosWrites{Reg(0x301A, 0x10DE)}));
  EXPECT_TRUE(on.after.long_exposure);
  EXPECT_EQ(on.after.line, 0xFFFEu);

  // Back to the normal set at the stored speed.
  s.long_exposure = true;
  s.speed = 3;
  const CmosQWindow off = CmosQ17LongExposureSwitch(s, false, 1000);
  EXPECT_FALSE(off.after.long_exposure);
  EXPECT_EQ(off.after.line, 2600u);
  EXPECT_EQ(off.steps[2].writes[3], Reg(0x302A, 6));
}

class CmosQ17SimTest : public CmosQSimTest {
 protected:
  void SetUp() override {
    AllowUnknownRequests();
    CmosQSimTest::SetUp();
  }
  size_t Requests22Since(size_t mark) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      // Counts only the bare form of the request: outgoing, value and index 0, no data. A 0x22
      // with a payload or another value would not count.
      if (op.request == 0x22 && !op.in && op.wire_value == 0 && op.wire_index == 0 && op.length == 0) ++n;
    }
    return n;
  }
};

// The stream goes on, then the bare request 0x22; either failing fails the start.
TEST_F(CmosQ17SimTest, StartSensorTurnsTheStreamOnThenSendsRequest22) {
  const CmosWrites start = CmosQ17StartSensor();
  EXPECT_EQ(start, (CmosWrites{Reg(0x301A, 0x10DE), Sleep(300), VendorOut(0x22, 0)}));

  size_t mark = cam->trace().Mark();
  EXPECT_EQ(SendCmosWrites(*cmos, start), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x301A, 0x10DE}}));
  EXPECT_EQ(Requests22Since(mark), 1u);

  mark = cam->trace().Mark();
  // Only request 0x22 stalls here, so the failure comes from the last entry of the list and not
  // from the stream-on.
  cam->SetFaults({.stall_request = 0x22});
  EXPECT_TRUE(FAILED(SendCmosWrites(*cmos, start)));
  cam->SetFaults({});

  // A failed stream-on ends the start before the request.
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(SendCmosWrites(*cmos, start)));
  EXPECT_EQ(Requests22Since(mark), 0u);
}

// A failed clock list ends only itself: the stream still goes back on, the switch
// answers the failure and the long flag and line lengths stay as they were.
TEST_F(CmosQ17SimTest, AFailedClockListStillRestartsTheStreamAndKeepsTheState) {
  CmosQState state = Q17(0, false, 1280);
  // The window is built once, from the state before the switch, and applied twice below: first
  // with a fault, then without.
  const CmosQWindow sw = CmosQ17LongExposureSwitch(state, true, 90000000);
  const size_t mark = cam->trace().Mark();
  // One transfer passes and the next stalls: stream off goes out and the first clock write fails.
  // The rest of that list is dropped, so the trace holds just the off and on writes.
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  EXPECT_TRUE(FAILED(ApplyCmosQWindow(*cmos, sw, state)));
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x301A, 0x10D8}, {0x301A, 0x10DE}}));
  EXPECT_FALSE(state.long_exposure);
  EXPECT_EQ(state.line, 2700u);
  EXPECT_EQ(state.line_written, 2700u);

  // The fault was used up by the first attempt. With every step successful, the state now takes
  // over the window's long flag and line length.
  EXPECT_EQ(ApplyCmosQWindow(*cmos, sw, state), S_OK);
  EXPECT_TRUE(state.long_exposure);
  EXPECT_EQ(state.line_written, 0xFFFEu);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
