/*
 * Checks how the flag exports change the private flag word and how the level tests read it. The
 * word is shared by the whole process, so the fixture saves it before a case and puts it back
 * afterwards.
 */
#include <gtest/gtest.h>

#include "base/log/trace_log.h"
#include "ostrel.h"

namespace {

class PrivateFlagTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = DllgetPrivateFlag(); }
  void TearDown() override { ostrel::g_private_flag = saved_; }
  uint32_t saved_ = 0;
};

TEST_F(PrivateFlagTest, ClearsThenSets) {
  struct Case {
    uint32_t before, set, clear, after;
  };
  const Case cases[] = {
      {0x6000, 0, 0x4000, 0x2000},        // clear only the SIMD bit
      {0x6000, 0x4000, 0x4000, 0x6000},   // a bit in both ends up set
      {0x0000, 0x8000, 0, 0x8000},
      {0xFFFFFFFF, 0x1, 0xFFFFFFFF, 0x1},
  };
  for (const Case& c : cases) {
    ostrel::g_private_flag = c.before;
    EXPECT_EQ(DllputPrivateFlag(c.set, c.clear), 0u);
    // For the last row, clearing 0xFFFFFFFF leaves 0 and setting 0x1 then gives 0x1.
    EXPECT_EQ(DllgetPrivateFlag(), c.after) << std::hex << c.before << " " << c.set << " " << c.clear;
  }
}

TEST_F(PrivateFlagTest, LevelTestsFollowTheWord) {
  ostrel::g_private_flag = ostrel::kFlagLevelError;
  // 0x100 lies in the error mask 0x8300 but not in the normal mask 0x8200.
  EXPECT_TRUE(ostrel::LogError());
  EXPECT_FALSE(ostrel::LogNormal());
  ostrel::g_private_flag = ostrel::kFlagLevelVerbose | ostrel::kFlagRegisterTrace;
  EXPECT_TRUE(ostrel::LogNormal());
  EXPECT_TRUE(ostrel::LogRegister());
  ostrel::g_private_flag = ostrel::kFlagRegisterTrace;
  // The register bit alone is not enough: a normal or verbose level bit must be set too.
  EXPECT_FALSE(ostrel::LogRegister());
}

}  // namespace
