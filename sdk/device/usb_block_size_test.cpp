/*
 * Checks the size rule on a table of single cases, then CfgUsbBlockSize on the live model table.
 * The fixture stores each record's block size before a case and puts it back by position, so both
 * walks of ForEachModelRecord must visit the records in the same order. A debug sink collects the
 * trace text, which shows whether a call got past the range check.
 */
#include "device/usb_block_size.h"

#include "catalogue/model_catalogue.h"
#include "catalogue/model_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log/trace_log.h"
#include "win/debug_output.h"

namespace {

TEST(ScaledUsbTransferSize, RoundsUpToWholeUnitsAndSkipsOtherRecords) {
  struct Case {
    uint64_t flags;
    uint32_t size;
    uint32_t percent;
    uint32_t expected;
  };
  // Two rows traced: 600 at 10 percent is 60, and (511 + 60) / 512 gives one unit, 512. 5 at 10
  // percent divides down to 0, (511 + 0) / 512 is 0 units, so the input 5 comes back.
  const Case cases[] = {
      {0, 0x10000, 50, 0x8000},              // halved, already whole
      {0, 1000, 50, 512},                    // 500 -> one 512-byte unit
      {0, 1100, 50, 1024},                   // 550 -> two units
      {ostrel::kModelFlagUsb3, 1100, 50, 1024},
      {ostrel::kModelFlagUsb3, 3000, 50, 2048},  // 1500 -> two 1024-byte units
      {0, 600, 10, 512},                     // 60 -> one unit
      {0, 5, 10, 5},                         // nothing left: kept
      {ostrel::kModelFlagUsb3, 1000, 50, 1024},
      {0, 0x10000, 1000, 0xA0000},
      {0, 0x01000000, 1000, 0x0A000000},      // p x t exceeds 32 bits
      {0, 0xFFFFFFFF, 1000, 0xFFFFFC00},      // saturates at the largest whole size
      {uint64_t(1) << 45, 0x10000, 50, 0x10000},  // another transport
      {uint64_t(1) << 48, 0x10000, 50, 0x10000},
      {uint64_t(1) << 51, 0x10000, 50, 0x10000},
      {uint64_t(1) << 52, 0x10000, 50, 0x10000},
      {uint64_t(1) << 63, 0x10000, 50, 0x10000},
      {uint64_t(1) << 44 | uint64_t(1) << 49, 0x10000, 50, 0x8000},  // neighbours do not count
  };
  for (const Case& c : cases)
    EXPECT_EQ(ostrel::ScaledUsbTransferSize(c.flags, c.size, c.percent), c.expected)
        << std::hex << c.flags << " " << c.size << " " << std::dec << c.percent;
}

// Scales the library's own model table, so each case restores what it changed.
class CfgUsbBlockSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_flag_ = ostrel::PrivateFlag();
    ostrel::g_private_flag = ostrel::kFlagLevelNormal;
    win::SetDebugSinkForTesting([this](std::string_view text) { trace_ += text; });
    ostrel::ForEachModelRecord([this](ostrel::ModelRecord& r) { saved_.push_back(r.blocksize); });
  }
  void TearDown() override {
    size_t i = 0;
    ostrel::ForEachModelRecord([&](ostrel::ModelRecord& r) { r.blocksize = saved_[i++]; });
    // The sink holds a pointer to this fixture, so it must be replaced before the fixture is
    // destroyed.
    win::SetDebugSinkForTesting({});
    ostrel::g_private_flag = saved_flag_;
  }
  static uint32_t BlockSizeOf(const char* cls) {
    uint32_t size = 0;
    ostrel::ForEachModelRecord([&](ostrel::ModelRecord& r) {
      // Zero doubles as "not found yet": the first non-zero size of the class wins, and an unknown
      // class gives 0.
      if (r.cls != nullptr && std::string_view(r.cls) == cls && size == 0) size = r.blocksize;
    });
    return size;
  }

  std::vector<uint32_t> saved_;
  std::string trace_;
  uint32_t saved_flag_ = 0;
};

TEST_F(CfgUsbBlockSizeTest, ScalesEveryUsbRecord) {
  ASSERT_EQ(BlockSizeOf("M12A9"), 0x80000u);
  ostrel::CfgUsbBlockSize(50);
  EXPECT_EQ(BlockSizeOf("M12A9"), 0x40000u);
  size_t i = 0, changed = 0;
  ostrel::ForEachModelRecord([&](ostrel::ModelRecord& r) {
    if (r.blocksize != saved_[i]) ++changed;
    EXPECT_EQ(r.blocksize, ostrel::ScaledUsbTransferSize(r.info.flag, saved_[i], 50)) << r.cls;
    ++i;
  });
  // The comparison above would also hold if the rule kept every size; this floor proves that
  // records were really scaled.
  EXPECT_GT(changed, 200u);
  EXPECT_NE(trace_.find("]CfgUsbBlockSize: 50\n"), std::string::npos) << trace_;
}

TEST_F(CfgUsbBlockSizeTest, HundredAndOutOfRangeChangeNothing) {
  // 9 and 1001 lie just outside the accepted range. The empty trace below shows that these calls
  // return before tracing.
  for (uint32_t percent : {100u, 9u, 1001u, 0u}) ostrel::CfgUsbBlockSize(percent);
  EXPECT_EQ(BlockSizeOf("M12A9"), 0x80000u);
  EXPECT_EQ(trace_, "");
}

}  // namespace
