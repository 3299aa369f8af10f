// The CCmos FPGA map's shared rules: the two exposure conversions (line length 0, counts
// past 32 bits, rounding), the shutter against the frame length with each model's margin,
// the frame-size registers, and on a simulated camera the row writer (every row written,
// the first failure answered, or stopped at it) and the frame-memory flush.
#include "models/common/cmos_fpga_map.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/step_list_test_support.h"

namespace ostrel::models::cmos_a {
namespace {

// A bare CCmos device on the step lists' camera, its operations logged.
class CmosRowsTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    cam = &sim.Plug(testing::kStepListProfile);
    testing::LogCameraOps(*cam, log);
    device = std::make_unique<CCmos>(&resolution, uint8_t(1), &record, nullptr, sim.Path(*cam), 4u, uint8_t(0));
    ASSERT_EQ(device->bOpenUSB(true, false), S_OK);
    log.Start();
  }
  void TearDown() override {
    device.reset();
    CUsbSimTest::TearDown();
  }
  camsim::SimCamera* cam = nullptr;
  testing::RunLog log;
  std::unique_ptr<CCmos> device;
};

struct LinesCase {
  uint32_t time_us;
  double k;
  uint32_t line;
  uint32_t by_double;
  uint32_t by_integer;  // with k truncated to an integer
};

TEST(CmosExposureLines, BothConversionsRoundAndKeepAtLeastOneLine) {
  const LinesCase cases[] = {
      {0, 27.0, 1000, 1, 1},                 // exposure 0: one line
      {10000, 27.0, 5220, 52, 52},           // 51.72 + 0.5
      {1000000, 48.0, 11200, 4286, 4286},    // 4285.71
      {10000, 24.0, 1680, 143, 143},         // 142.857
      {5, 24.0, 1680, 1, 1},                 // rounds to 0: one line
      {1000, 66.5, 0, 1, 1},                 // line length 0: one line
      {0xFFFFFFFF, 128.0, 1, 1, 1},          // past 32 bits: 0, then one line
      {0xFFFFFFFF, 1.0, 1, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.time_us);
    EXPECT_EQ(LinesByDouble(c.time_us, c.k, c.line), c.by_double);
    EXPECT_EQ(LinesByInteger(c.time_us, uint32_t(c.k), c.line), c.by_integer);
  }
}

struct MarginCase {
  uint32_t lines, frame;
  ShutterMargin margin;
  ShutterTiming timing;
};

TEST(CmosShutterMargin, ShortExposuresCountBackLongOnesStretchTheFrame) {
  constexpr ShutterMargin k10{};
  constexpr ShutterMargin k7of8{.test_margin = 7, .long_frame = 8, .long_shutter = 8};
  constexpr ShutterMargin k1106{.test_margin = 7, .long_frame = 8, .long_shutter = 7, .short_less = 1};
  constexpr ShutterMargin k17{.test_margin = 17, .long_frame = 17, .long_shutter = 17};
  const MarginCase cases[] = {
      {1, 1681, k10, {1681, 1680}},
      {1670, 1681, k10, {1681, 11}},
      {1671, 1681, k10, {1681, 10}},  // lines = D - 10 takes the long form: D stays lines + 10
      {5000, 1681, k10, {5010, 10}},
      {0xFFFFFFF5, 1681, k10, {0xFFFFFFFF, 10}},
      {2142, 2150, k7of8, {2150, 8}},
      {2143, 2150, k7of8, {2151, 8}},
      {100, 1125, k1106, {1125, 1024}},  // h + 45 and h + 44 - lines
      {1118, 1125, k1106, {1126, 7}},
      {4482, 4500, k17, {4500, 18}},
      {4483, 4500, k17, {4500, 17}},
  };
  for (const MarginCase& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(ShutterOf(c.lines, c.frame, c.margin), c.timing);
  }
}

TEST(CmosFpgaRows, FrameSizeAndLengthSplitAsTheFpgaTakesThem) {
  HwList rows = CmosRows();
  AddFrameSize(rows, 2048, 1536);  // P = 393216
  AddFrameLength(rows, 0x12345);
  const std::vector<HwTriple> expected = {{kTargetFpga, 0x5A00, 0},      {kTargetFpga, 0x5C00, 12288},
                                          {kTargetFpga, 0x5E00, 0},      {kTargetFpga, 0x4000, 1},
                                          {kTargetFpga, 0x5000, 0x2345}};
  EXPECT_EQ(rows.triples(), expected);
}

TEST_F(CmosRowsTest, CmosRowsAnswerTheirFirstFailureOrStopThere) {
  HwList rows = CmosRows();
  rows.Sensor(0x3001, 1).Fpga(0x4000, 0).Wait(5).Sensor(0x3001, 0);
  // The second request stalls.
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  EXPECT_TRUE(FAILED(WriteCmosRows(*device, rows)));
  EXPECT_EQ(log.Render(), "W reg 0x3001 0x0001\n+5 ms\nW reg 0x3001 0x0000\n");
  log.Start();
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  EXPECT_TRUE(FAILED(WriteCmosRows(*device, rows, RowResults::kStopAtFailure)));
  EXPECT_EQ(log.Render(), "W reg 0x3001 0x0001\n");
}

TEST_F(CmosRowsTest, CmosFlushPulsesTheFlushRegisterAroundAStreamReset) {
  EXPECT_EQ(CmosDdrFlush(*device), S_OK);
  EXPECT_EQ(log.Render(), "W fpga 0xB200 0x0001\n+1 ms\nrequest 0x2A value 0\n+30 ms\nW fpga 0xB200 0x0000\n+1 ms\n");
  log.Start();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(CmosDdrFlush(*device)));
  EXPECT_EQ(log.Render(), "");
}

}  // namespace
}  // namespace ostrel::models::cmos_a
