#include "models/cmos_b/cmosq_exposure.h"

#include <gtest/gtest.h>

namespace ostrel::models::cmos_b {
namespace {

// A state of `row` at resolution `index` and speed `speed`; the rest as the case sets it.
CmosQState ExposureStateQ(uint8_t row, uint8_t index, uint16_t speed) {
  return {.row = row, .index = index, .speed = speed};
}

struct TimingCase {
  const char* what;
  CmosQState state;
  uint32_t clock;
  uint64_t divisor;
};

CmosQState With(CmosQState s, bool skipping, bool crop_on = false) {
  s.skipping = skipping;
  s.crop_on = crop_on;
  return s;
}
CmosQState WithLine(CmosQState s, uint32_t line, bool skipping = false) {
  s.line = line;
  return With(s, skipping);
}

// Clock factor and row divisor of every common-form row, by resolution, speed and mode:
// tables E3, E4, E6, E16, the binning/skipping columns, the speeds past each table.
TEST(CmosQExposureTiming, ClockAndDivisorByRow) {
  CmosQState q08 = ExposureStateQ(8, 0, 4);
  q08.width = 2592;
  q08.blanking = 300;
  CmosQState q18 = q08;
  q18.row = 18;
  const TimingCase cases[] = {
      {"Q01 slow", ExposureStateQ(1, 0, 0), 24, 3352},
      {"Q01 fast", ExposureStateQ(1, 1, 1), 24, 1676},
      {"Q01 past its levels", ExposureStateQ(1, 0, 6), 24, 3352},
      {"Q02 s0", ExposureStateQ(2, 0, 0), 12, 3896},
      {"Q02 s6", ExposureStateQ(2, 1, 6), 48, 3896},
      {"Q03 r0 s0", ExposureStateQ(3, 0, 0), 48, 11472},
      {"Q03 r1 crop off", With(ExposureStateQ(3, 1, 2), false, false), 48, 3688},
      {"Q03 r1 crop on", With(ExposureStateQ(3, 1, 2), false, true), 48, 3036},
      {"Q03 r1 s9 takes s5", ExposureStateQ(3, 1, 9), 48, 1844},
      {"Q03 r2", With(ExposureStateQ(3, 2, 1), false, true), 48, 2868},
      {"Q04 r2 s5", ExposureStateQ(4, 2, 5), 48, 1118},
      {"Q04 r3", ExposureStateQ(4, 3, 0), 48, 2868},
      {"Q06 r0 s3", ExposureStateQ(6, 0, 3), 48, 3916},
      {"Q06 r2 s0", ExposureStateQ(6, 2, 0), 48, 4920},
      {"Q06 r1 s4", ExposureStateQ(6, 1, 4), 48, 2418},
      {"Q06 r5", ExposureStateQ(6, 5, 0), 48, 3316},
      {"Q07 r0 s0", ExposureStateQ(7, 0, 0), 12, 3528},
      {"Q07 r1 skipping", With(ExposureStateQ(7, 1, 2), true), 20, 2544},
      {"Q07 r1 binning", With(ExposureStateQ(7, 1, 2), false), 20, 5016},
      {"Q07 r2 skipping s6", With(ExposureStateQ(7, 2, 6), true), 45, 1648},
      {"Q07 r2 binning", With(ExposureStateQ(7, 2, 6), false), 45, 4008},
      {"Q08 W + 2 HB", q08, 21, 3192},
      {"Q18 W + 2 HB", q18, 21, 3192},
      {"Q10 r0 s2", WithLine(ExposureStateQ(10, 0, 2), 4500), 24, 4500},
      {"Q10 r1 s0 binning: not doubled", WithLine(ExposureStateQ(10, 1, 0), 4096), 36, 4096},
      {"Q10 r2 s2", WithLine(ExposureStateQ(10, 2, 2), 4500), 48, 4500},
      {"Q11 r0", WithLine(ExposureStateQ(11, 0, 3), 6968), 48, 6968},
      {"Q11 r1 binning doubles", WithLine(ExposureStateQ(11, 1, 0), 6968), 48, 13936},
      {"Q11 r1 skipping", WithLine(ExposureStateQ(11, 1, 0), 6968, true), 48, 6968},
      {"Q11 r2", WithLine(ExposureStateQ(11, 2, 0), 3000, true), 60, 3000},
      {"Q11 doubling wraps in 16 bits", WithLine(ExposureStateQ(11, 2, 0), 40000), 60, 14464},
      {"Q12 r0 s0", ExposureStateQ(12, 0, 0), 12, 9000},
      {"Q12 r1 binning", With(ExposureStateQ(12, 1, 1), false), 18, 4500},
      {"Q12 r1 skipping", With(ExposureStateQ(12, 1, 1), true), 18, 3600},
      {"Q12 r2 binning", With(ExposureStateQ(12, 2, 6), false), 48, 3000},
      {"Q12 r2 skipping", With(ExposureStateQ(12, 2, 6), true), 48, 2000},
      {"Q13 r1 binning", WithLine(ExposureStateQ(13, 1, 0), 7416), 48, 14832},
      {"Q14 r0", WithLine(ExposureStateQ(14, 0, 0), 7608), 48, 7608},
      {"Q16 r1 binning s0", With(ExposureStateQ(16, 1, 0), false), 48, 10000},
      {"Q16 r2 skipping s7 takes s5", With(ExposureStateQ(16, 2, 7), true), 48, 2000},
      {"Q16 r0 s3", ExposureStateQ(16, 0, 3), 48, 8000},
      {"Q16 r3", ExposureStateQ(16, 3, 0), 48, 7600},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CmosQClockFactor(c.state), c.clock);
    EXPECT_EQ(CmosQRowDivisor(c.state), c.divisor);
  }
}

// The PLL rows' clock factor is table C (a resolution past 2 takes the row of 0).
TEST(CmosQExposureTiming, PllRowsFollowTableC) {
  constexpr uint32_t kTableC[3][7] = {
      {12, 14, 16, 18, 21, 24, 30}, {14, 15, 20, 22, 24, 28, 42}, {14, 15, 22, 24, 26, 30, 45}};
  for (const uint8_t row : {7, 8, 9, 18}) {
    for (uint8_t r = 0; r < 4; ++r) {
      for (uint16_t s = 0; s < 7; ++s) {
        SCOPED_TRACE(::testing::Message() << "row " << int(row) << " r " << int(r) << " s " << s);
        EXPECT_EQ(CmosQClockFactor(ExposureStateQ(row, r, s)), kTableC[r == 3 ? 0 : r][s]);
      }
    }
  }
}

struct WritesCase {
  const char* what;
  CmosQState state;
  uint32_t time_us;
  CmosWrites writes;
};

// The common form's rounding, register, extra writes and overflow rule, and the other
// forms of CmosQ05 and CmosQ15.
TEST(CmosQExposureWrites, ListsByRow) {
  CmosQState q05 = ExposureStateQ(5, 0, 0);
  CmosQState q05_wide = ExposureStateQ(5, 0, 3);
  q05_wide.blanking = 0x10000 + 100;  // 16 bits of it count
  q05_wide.width = 2048;
  CmosQState q05_r2 = ExposureStateQ(5, 2, 2);
  q05_r2.blanking = 50;
  q05_r2.width = 680;
  CmosQState q15_set = WithLine(ExposureStateQ(15, 0, 0), 4500);
  q15_set.device_flag = true;
  const WritesCase cases[] = {
      {"Q10 rounds up", WithLine(ExposureStateQ(10, 1, 0), 4096), 10000, {Reg(0x3012, 88)}},
      {"Q12 r2 skipping s6", With(ExposureStateQ(12, 2, 6), true), 1000, {Reg(0x3012, 24)}},
      {"Q16 r1 binning", With(ExposureStateQ(16, 1, 0), false), 100000, {Reg(0x3012, 480)}},
      {"Q01 page first, its failure dropped", ExposureStateQ(1, 0, 1), 10000, {Reg(0xF0, 0, false), Reg(0x09, 143)}},
      {"Q07 upper word as a single write", ExposureStateQ(7, 0, 0), 10000, {Reg(0x08, 0, false), Reg(0x09, 34)}},
      {"Q18 both words in one list", ExposureStateQ(18, 0, 0), 0, {Reg(0x08, 0), Reg(0x09, 0)}},
      {"Q03 low 16 bits", ExposureStateQ(3, 0, 0), 20000000, {Reg(0x09, 18146)}},
      {"Q10 past 32 bits gives 0", WithLine(ExposureStateQ(10, 2, 2), 1), 0xFFFFFFFF, {Reg(0x3012, 0)}},
      {"Q10 no line length", WithLine(ExposureStateQ(10, 0, 0), 0), 10000, {Reg(0x3012, 0)}},
      {"Q08 zero window", ExposureStateQ(8, 0, 0), 10000, {Reg(0x08, 0, false), Reg(0x09, 0)}},
      {"Q05 least row x4 at s0", q05, 10000, {Reg(0x09, 185)}},
      {"Q05 blanking + E + width", q05_wide, 10000, {Reg(0x09, 191)}},
      {"Q05 r1 x2", ExposureStateQ(5, 1, 1), 10000, {Reg(0x09, 184)}},
      {"Q05 r2 least row x2", q05_r2, 10000, {Reg(0x09, 123)}},
      {"Q15 flag set: 36 per us", q15_set, 100000, {Reg(0x3012, 800)}},
      {"Q15 flag clear: 48, truncated", WithLine(ExposureStateQ(15, 0, 0), 4500), 100000, {Reg(0x3012, 1066)}},
      {"Q15 low 16 bits, no overflow rule", WithLine(ExposureStateQ(15, 2, 0), 1500), 4000000000u, {Reg(0x3012, 8192)}},
      {"Q15 no line length", WithLine(ExposureStateQ(15, 0, 0), 0), 100000, {Reg(0x3012, 0)}},
  };
  for (const WritesCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CmosQExposureWrites(c.state, c.time_us), c.writes);
  }
  EXPECT_TRUE(CmosQExposureWrites(ExposureStateQ(17, 0, 0), 10000).empty());
  EXPECT_TRUE(CmosQExposureWrites(ExposureStateQ(0, 0, 0), 10000).empty());
}

CmosQState Q17State(uint8_t index, uint16_t speed, uint32_t line, uint32_t written, bool deep = false) {
  CmosQState s{.row = 17, .index = index, .speed = speed, .high_depth = deep};
  s.line = line;
  s.line_written = written;
  return s;
}

TEST(CmosQ17Exposure, NormalAndLongSets) {
  struct Case {
    const char* what;
    CmosQState state;
    uint32_t time_us;
    CmosQ17Exposure want;
  };
  const Case cases[] = {
      {"fits the line", Q17State(0, 0, 2300, 2300), 5000000, {false, 65217, 2300, false}},
      {"stretches the line", Q17State(0, 0, 2300, 2300), 6000000, {false, 2746, 0xFFFE, true}},
      {"restores the line", Q17State(0, 0, 2300, 0xFFFE), 5000000, {false, 65217, 2300, true}},
      {"deep samples: 15 per us", Q17State(0, 4, 2300, 2300, true), 1000000, {false, 6521, 2300, false}},
      {"r0 s3: 40 per us", Q17State(0, 3, 2300, 2300), 1000000, {false, 17391, 2300, false}},
      {"r1 s4: 48 per us", Q17State(1, 4, 2300, 2300), 1000000, {false, 20869, 2300, false}},
      {"r1 s9 takes s4", Q17State(1, 9, 2300, 2300), 1000000, {false, 20869, 2300, false}},
      {"89 s is still normal", Q17State(0, 0, 0xFFFE, 0xFFFE), 89000000, {false, 40742, 0xFFFE, false}},
      {"just past 89 s is long", Q17State(0, 0, 0xFFFE, 0xFFFE), 89000001, {true, 7243, 0xFFFE, false}},
      {"long, rounded", Q17State(0, 0, 0xFFFE, 0xFFFE), 100000000, {true, 8138, 0xFFFE, false}},
      {"long at the record's 800 s", Q17State(0, 0, 0xFFFE, 0xFFFE), 800000000, {true, 65106, 0xFFFE, false}},
      {"long, at most 0xFFFF", Q17State(0, 0, 0xFFFE, 0xFFFE), 0xFFFFFFFF, {true, 0xFFFF, 0xFFFE, false}},
      {"no line length: 0 rows, line kept", Q17State(0, 0, 0, 2700), 1000000, {false, 0, 2700, false}},
      {"long, no line length", Q17State(0, 0, 0, 2700), 100000000, {true, 0, 2700, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CmosQ17ExposureOf(c.state, c.time_us), c.want);
  }
}

// The line write goes first and only when the line changes; both writes end the list.
TEST(CmosQ17Exposure, WritesLineThenRows) {
  EXPECT_EQ(CmosQ17ExposureWrites({false, 2746, 0xFFFE, true}), (CmosWrites{Reg(0x300C, 0xFFFE), Reg(0x3012, 2746)}));
  EXPECT_EQ(CmosQ17ExposureWrites({false, 65217, 2300, false}), (CmosWrites{Reg(0x3012, 65217)}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
