// The paced cooler switch and fan stop: the writes and pauses in order, the first
// failed write returned, and the cooler flag set only once the enable went through.
#include "models/common/tec_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sensor/sensor_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::group3 {
namespace {

using ostrel::testing::FakePort;

// A write and the virtual time (ms) it was made at.
struct Timed {
  uint16_t reg;
  uint32_t value;
  uint64_t at_ms;
  friend bool operator==(const Timed&, const Timed&) = default;
};

class TecFormsTest : public ::testing::Test {
 protected:
  std::vector<Timed> Writes() const { return WritesOf(port); }
  static std::vector<Timed> WritesOf(const FakePort& p) {
    std::vector<Timed> out;
    for (const auto& op : p.ops) {
      if (op.kind == "w") out.push_back({op.reg, op.value, op.ms});
    }
    return out;
  }
  uint64_t Start() const { return win::SteadyMs(); }

  win::VirtualClockScope clock;
  FakePort port;
};

TEST_F(TecFormsTest, SwitchOnPacesTheStartUpWritesAndSetsTheFlagLast) {
  const uint64_t t0 = Start();
  bool on = false;
  ASSERT_EQ(SetTecPaused(port, on, true, kTecPauses10), S_OK);
  EXPECT_TRUE(on);
  EXPECT_EQ(Writes(), (std::vector<Timed>{{0x4200, 0, t0},
                                             {0x4900, 0, t0},
                                             {0x4400, 0, t0 + 10},
                                             {0x4800, 0x30, t0 + 20},
                                             {0x4200, 1, t0 + 20}}));
}

TEST_F(TecFormsTest, SwitchOffWaitsBeforeThePowerStage) {
  const uint64_t t0 = Start();
  bool on = true;
  ASSERT_EQ(SetTecPaused(port, on, false, kTecPauses10), S_OK);
  EXPECT_FALSE(on);
  EXPECT_EQ(Writes(), (std::vector<Timed>{{0x4200, 0, t0}, {0x4500, 0, t0 + 10}}));
}

// Each write failing in turn: the failure is answered, nothing after it is written and
// the flag stays clear (the camera's cooler is not known to be on).
TEST_F(TecFormsTest, AFailedWriteIsReturnedAndLeavesTheFlagClear) {
  for (int fail = 0; fail < 5; ++fail) {
    SCOPED_TRACE(fail);
    FakePort failing;
    failing.fail_at = fail;
    bool on = true;
    EXPECT_EQ(SetTecPaused(failing, on, true, kTecPauses10), failing.failure);
    EXPECT_FALSE(on);
    EXPECT_EQ(WritesOf(failing).size(), size_t(fail));  // the failed write is not recorded
  }
}

TEST_F(TecFormsTest, FanZeroStopsCoolerAndFanThenThePowerStage) {
  const uint64_t t0 = Start();
  bool on = true;
  ASSERT_EQ(SetFanPaused(port, on, 0, kTecPauses10), S_OK);
  EXPECT_FALSE(on);
  EXPECT_EQ(Writes(), (std::vector<Timed>{{0x4200, 0, t0}, {0x4A00, 0, t0}, {0x4500, 0, t0 + 10}}));
  port.ops.clear();
  on = true;
  ASSERT_EQ(SetFanPaused(port, on, 1, kTecPauses10), S_OK);
  EXPECT_TRUE(on);  // a running fan leaves the cooler alone
  EXPECT_EQ(Writes(), (std::vector<Timed>{{0x4900, 0, t0 + 10}}));
  FakePort failing;
  failing.fail_at = 1;
  EXPECT_EQ(SetFanPaused(failing, on, 0, kTecPauses10), failing.failure);
  EXPECT_FALSE(on);
  EXPECT_EQ(WritesOf(failing).size(), 1u);  // 0x4A00 failed: the power stage is not written
}

}  // namespace
}  // namespace ostrel::models::group3
