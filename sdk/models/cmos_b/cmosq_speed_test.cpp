#include "models/cmos_b/cmosq_speed.h"

#include <gtest/gtest.h>

#include "base/usb/usb_test_support.h"
#include "models/cmos_b/register_writes_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

CmosQState SpeedStateQ(uint8_t row, uint8_t index, bool skipping = false, bool flag = false) {
  return {.row = row, .index = index, .skipping = skipping, .device_flag = flag};
}

struct SpeedCase {
  const char* what;
  CmosQState state;
  uint16_t level;
  CmosWrites writes;
};

constexpr CmosWrite kPllHead = Reg(0x10, 0x0051);
constexpr CmosWrite kPllTail = Reg(0x10, 0x0053);

TEST(CmosQSpeedWrites, ListsByRow) {
  const SpeedCase cases[] = {
      {"Q01 slow", SpeedStateQ(1, 0), 0, {VendorOut(0x0A, 2)}},
      {"Q01 fast", SpeedStateQ(1, 0), 1, {VendorOut(0x0A, 3)}},
      {"Q02 s0", SpeedStateQ(2, 0), 0, {Reg(0xF0, 0), Reg(0x66, 0x1201), Reg(0x67, 0x0508), Sleep(50)}},
      {"Q02 s6", SpeedStateQ(2, 1), 6, {Reg(0xF0, 0), Reg(0x66, 0x1802), Reg(0x67, 0x0501), Sleep(50)}},
      {"Q02 past its table: no pair", SpeedStateQ(2, 0), 7, {Reg(0xF0, 0), Sleep(50)}},
      {"Q03 r0 s0", SpeedStateQ(3, 0), 0, {Reg(0x05, 899), Reg(0x06, 100), Reg(0x0A, 0x8002)}},
      {"Q03 r1 s3", SpeedStateQ(3, 1), 3, {Reg(0x05, 999), Reg(0x06, 150), Reg(0x0A, 0x8000)}},
      {"Q03 r2: the clock only", SpeedStateQ(3, 2), 1, {Reg(0x0A, 0x8001)}},
      {"Q03 past s5: nothing", SpeedStateQ(3, 0), 6, {}},
      {"Q04 r2 takes r1's blanking", SpeedStateQ(4, 2), 4, {Reg(0x05, 699), Reg(0x06, 150), Reg(0x0A, 0x8000)}},
      {"Q06 r2 s5", SpeedStateQ(6, 2), 5, {Reg(0x05, 349), Reg(0x06, 150), Reg(0x0A, 0x8000)}},
      {"Q06 r3: the clock only", SpeedStateQ(6, 3), 1, {Reg(0x0A, 0x8001)}},
      {"Q07 r0 s0", SpeedStateQ(7, 0), 0, {kPllHead, Reg(0x11, 0x1801), Reg(0x12, 23), Sleep(30), kPllTail}},
      {"Q08 r2 s6", SpeedStateQ(8, 2), 6, {kPllHead, Reg(0x11, 0x1E01), Reg(0x12, 7), Sleep(30), kPllTail}},
      {"Q09 r3 takes r0", SpeedStateQ(9, 3), 4, {kPllHead, Reg(0x11, 0x1501), Reg(0x12, 11), Sleep(30), kPllTail}},
      {"Q18 past s6: M 16, P 4", SpeedStateQ(18, 1), 7, {kPllHead, Reg(0x11, 0x1001), Reg(0x12, 3), Sleep(30), kPllTail}},
      {"Q10 r0 s0, single writes", SpeedStateQ(10, 0), 0,
       {Reg(0x0100, 0, false), Reg(0x0306, 16, false), Reg(0x0100, 0x0100)}},
      {"Q10 r1 s2", SpeedStateQ(10, 1), 2, {Reg(0x0100, 0, false), Reg(0x0306, 64, false), Reg(0x0100, 0x0100)}},
      {"Q12 s6, one list", SpeedStateQ(12, 2), 6, {Reg(0x0100, 0), Reg(0x0306, 64), Reg(0x0100, 0x0100)}},
      {"Q16 r1 binning s0: skipping column", SpeedStateQ(16, 1), 0,
       {Reg(0x0100, 0), Reg(0x0306, 0x20), Reg(0x300C, 5000), Sleep(20), Reg(0x0100, 0x0100), Sleep(30)}},
      {"Q16 r0 s2", SpeedStateQ(16, 0), 2,
       {Reg(0x0100, 0), Reg(0x0306, 0x20), Reg(0x300C, 8200), Sleep(20), Reg(0x0100, 0x0100), Sleep(30)}},
      {"Q16 r2 s9 takes s5", SpeedStateQ(16, 2, true), 9,
       {Reg(0x0100, 0), Reg(0x0306, 0x20), Reg(0x300C, 2000), Sleep(20), Reg(0x0100, 0x0100), Sleep(30)}},
      {"Q16 r3", SpeedStateQ(16, 3), 0,
       {Reg(0x0100, 0), Reg(0x0306, 0x20), Reg(0x300C, 7600), Sleep(20), Reg(0x0100, 0x0100), Sleep(30)}},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CmosQSpeed got = CmosQSpeedWrites(c.state, c.level);
    EXPECT_EQ(got.writes, c.writes);
    EXPECT_FALSE(got.line.has_value());
  }
}

// CmosQ15: table S15 by device flag, speed and resolution, doubled while binning with the
// flag set; the line length comes back for the driver to store.
TEST(CmosQSpeedWrites, Q15LineTable) {
  struct Case {
    const char* what;
    CmosQState state;
    uint16_t level;
    uint32_t line;
  };
  const Case cases[] = {
      {"flag set r0 s5: the default", SpeedStateQ(15, 0, false, true), 5, 4500},
      {"flag set r0 s0", SpeedStateQ(15, 0, false, true), 0, 6000},
      {"flag set r1 binning doubles", SpeedStateQ(15, 1, false, true), 0, 8400},
      {"flag set r1 skipping", SpeedStateQ(15, 1, true, true), 0, 4200},
      {"flag set r2 s4 binning", SpeedStateQ(15, 2, false, true), 4, 3600},
      {"flag set past s5, binning", SpeedStateQ(15, 1, false, true), 6, 9000},
      {"flag clear r2 s3: never doubled", SpeedStateQ(15, 2), 3, 2600},
      {"flag clear r0 s1", SpeedStateQ(15, 0, true), 1, 9100},
      {"flag clear past s5", SpeedStateQ(15, 0), 6, 4500},
      {"flag clear r3", SpeedStateQ(15, 3), 0, 4500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CmosQSpeed got = CmosQSpeedWrites(c.state, c.level);
    ASSERT_TRUE(got.line.has_value());
    EXPECT_EQ(*got.line, c.line);
    const auto line = uint16_t(c.line);
    const CmosWrites want = c.state.device_flag ? CmosWrites{Reg(0x300C, line), Sleep(20)}
                                                : CmosWrites{Reg(0x0100, 0), Reg(0x300C, line), Sleep(20),
                                                             Reg(0x0100, 0x0100), Sleep(30)};
    EXPECT_EQ(got.writes, want);
  }
}

TEST(CmosQSpeedWrites, DeferringRowsSendNothing) {
  for (uint8_t row = 1; row <= kCmosQRows; ++row) {
    const bool defers = row == 5 || row == 11 || row == 13 || row == 14 || row == 17;
    SCOPED_TRACE(::testing::Message() << "row " << int(row));
    EXPECT_EQ(CmosQDefersSpeed(row), defers);
    EXPECT_EQ(CmosQSpeedWrites(SpeedStateQ(row, 0), 1).writes.empty(), defers);
  }
  EXPECT_FALSE(CmosQDefersSpeed(0));
  EXPECT_TRUE(CmosQSpeedWrites(SpeedStateQ(19, 0), 1).writes.empty());
}

class CmosQSpeedSendTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    cam = sim.Plug("SIMCMOS");
    cmos = std::make_unique<CCmos>(&resolution, uint8_t(1), &record, nullptr, sim.Path(*cam), 4u, uint8_t(0));
    ASSERT_EQ(cmos->bOpenUSB(true, false), S_OK);
  }
  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<CCmos> cmos;
};

// CmosQ02-Q04, Q06 and Q15 used to answer success whatever their writes returned: a
// failing write now ends the list and is answered, and CmosQ15 keeps its old line length.
TEST_F(CmosQSpeedSendTest, AFailingSpeedWriteIsAnswered) {
  struct Case {
    CmosQState state;
    uint16_t level;
  };
  const Case cases[] = {{SpeedStateQ(2, 0), 0}, {SpeedStateQ(3, 0), 0}, {SpeedStateQ(4, 2), 1},
                        {SpeedStateQ(6, 1), 2}, {SpeedStateQ(15, 1), 0}, {SpeedStateQ(15, 1, false, true), 0},
                        {SpeedStateQ(16, 0), 0}, {SpeedStateQ(12, 0), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.state.row));
    const CmosQSpeed speed = CmosQSpeedWrites(c.state, c.level);
    const auto regs = size_t(std::count_if(speed.writes.begin(), speed.writes.end(),
                                           [](const CmosWrite& w) { return w.op == CmosOp::kReg; }));
    ASSERT_GE(regs, 1u);
    // The first write fails: nothing after it goes out.
    CmosQState state = c.state;
    state.line = 1234;
    size_t mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1});
    EXPECT_TRUE(FAILED(SendCmosQSpeed(*cmos, speed, state)));
    EXPECT_TRUE(WritesSinceCmosB(*cam, mark).empty());
    EXPECT_EQ(state.line, 1234u);
    // The last write fails: the list went out up to it and its failure is the answer.
    mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1, .stall_after = uint32_t(regs - 1)});
    EXPECT_TRUE(FAILED(SendCmosQSpeed(*cmos, speed, state)));
    EXPECT_EQ(WritesSinceCmosB(*cam, mark).size(), regs - 1);
    EXPECT_EQ(state.line, 1234u);
    // All went out: the line length is stored.
    cam->SetFaults({});
    ASSERT_EQ(SendCmosQSpeed(*cmos, speed, state), S_OK);
    EXPECT_EQ(state.line, speed.line.value_or(1234u));
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
