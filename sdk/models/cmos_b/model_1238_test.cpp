// Camera 1238: the line-count exposure sensor behind the C2630 interface chip. The chip's
// frame timing by hand-worked rows; on the simulated camera the open (nothing written),
// the start at each resolution (format request, legacy step 2, the older programme, soft
// reset, the sensor tables, the speed's line length with the exposure over it, the
// enlarged window, the timing, 0x3228) and frames of each; a failing chip write ending the
// start before any sensor write; exposure across the 12-bit halving; the line-length 0
// row before any speed; gain with the floor as two writes; the speed levels (1900 from
// level 2 up); stop. Then through the exported C API.
#include "models/cmos_b/model_1238.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "models/common/c2630_driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using namespace cmos_a::testing;
using Pair1238 = std::pair<uint32_t, uint32_t>;

constexpr size_t kRecord1238 = 1049;

// ---- The chip's frame timing ----------------------------------------------------------

TEST(Model1238Arithmetic, InterfaceTimingRowsAsTheChipTakesThem) {
  struct Case {
    uint16_t width, height, line;
    Pairs rows;
  };
  // Line, its blanking (line - width - 8, two high bits), frame length (height + 48),
  // vertical blanking 40, T1 3, 0x2710 = 0x73, T2-T5 500, 516, 10000, 10016, crops 4
  // and 4, width and height.
  const Case kCases[] = {
      {1280, 960, 6000, {{0x2741, 0x70}, {0x2742, 0x07}, {0x2743, 0x68}, {0x2744, 0x02}, {0x2745, 0xF0},
                         {0x2746, 0x03}, {0x2747, 0x28}, {0x2748, 0x00}, {0x2749, 0x03}, {0x274A, 0x00},
                         {0x2710, 0x73}, {0x2711, 0xF4}, {0x2712, 0x01}, {0x2713, 0x04}, {0x2714, 0x02},
                         {0x2715, 0x10}, {0x2716, 0x27}, {0x2717, 0x20}, {0x2718, 0x27}, {0x2720, 0x04},
                         {0x2721, 0x00}, {0x2722, 0x04}, {0x2723, 0x00}, {0x2724, 0x00}, {0x2725, 0x05},
                         {0x2726, 0xC0}, {0x2727, 0x03}}},
      {1280, 720, 1900, {{0x2741, 0x6C}, {0x2742, 0x07}, {0x2743, 0x64}, {0x2744, 0x02}, {0x2745, 0x00},
                         {0x2746, 0x03}, {0x2747, 0x28}, {0x2748, 0x00}, {0x2749, 0x03}, {0x274A, 0x00},
                         {0x2710, 0x73}, {0x2711, 0xF4}, {0x2712, 0x01}, {0x2713, 0x04}, {0x2714, 0x02},
                         {0x2715, 0x10}, {0x2716, 0x27}, {0x2717, 0x20}, {0x2718, 0x27}, {0x2720, 0x04},
                         {0x2721, 0x00}, {0x2722, 0x04}, {0x2723, 0x00}, {0x2724, 0x00}, {0x2725, 0x05},
                         {0x2726, 0xD0}, {0x2727, 0x02}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.line);
    EXPECT_EQ(Rows(cmos_a::BridgeTimingRowsOf(InterfaceTiming1238(c.width, c.height, c.line), true)), c.rows);
  }
  // The doubled line of a long exposure (12000) keeps only 4 bits of its high byte.
  EXPECT_EQ(Rows(cmos_a::BridgeTimingRowsOf(InterfaceTiming1238(1280, 960, 12000), true))[1], (Pair1238{0x2742, 0x0E}));
}

// ---- On the simulated camera ----------------------------------------------------------

class Model1238Test : public C2630DriverTest<CModel1238, Row11FC> {
 protected:
  CModel1238& Open1238() { return Open(kRecord1238, "SIM-M1238", RowCModel1238()); }
};

TEST_F(Model1238Test, TheOpenTouchesNeitherSensorNorInterfaceChip) {
  Open1238();
  EXPECT_TRUE(SensorWrites(*cam, 0).empty());
  EXPECT_TRUE(BridgeWrites(*cam, 0).empty());
  EXPECT_TRUE(Requests(*cam, 0, 0x11).empty());
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model1238Test, StartAtEachResolutionThenFramesAndStop) {
  const struct {
    uint8_t index;
    uint16_t height;
    uint16_t level;
    uint32_t line;
  } cases[] = {{0, 960, 2, 1900}, {1, 720, 1, 3000}, {0, 960, 4, 1900}};
  CModel1238& d = Open1238();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " level " << c.level);
    d.m_speed = c.level;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);

    const std::vector<camsim::Op> format = Requests(*cam, mark, 0x11);
    ASSERT_EQ(format.size(), 1u);
    EXPECT_EQ(format[0].wire_value, 1280u);
    EXPECT_EQ(format[0].wire_index, c.height);
    EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{2}));
    Pairs bridge = WrittenRows(cmos_a::OlderBridgeProgrammeOf(0));
    ASSERT_EQ(bridge.size(), 42u);
    Append(bridge, Rows(cmos_a::BridgeTimingRowsOf(InterfaceTiming1238(1280, c.height, uint16_t(c.line)), true)));
    EXPECT_EQ(BridgeWrites(*cam, mark), bridge);

    // Soft reset, the two tables, the line length; then the exposure over it.
    Pairs head = {{0x0103, 1}};
    Append(head, WrittenRows(SensorTable11FC()));
    Append(head, WrittenRows(AnalogueTable11FC()));
    Append(head, {{0x320C, c.line >> 8}, {0x320D, c.line & 0xFF}});
    // The sensor window 8 larger each way from origin 0, then 0x3228.
    const uint32_t h = c.height + 8u;
    const Pairs tail = {{0x3208, 0x05}, {0x3209, 0x08}, {0x320A, h >> 8}, {0x320B, h & 0xFF}, {0x3210, 0},
                        {0x3211, 0},    {0x3212, 0},    {0x3213, 0},      {0x3228, 0}};
    const Pairs w = SensorWrites(*cam, mark);
    ASSERT_GE(w.size(), head.size() + 4 + tail.size());
    EXPECT_EQ(Pairs(w.begin(), w.begin() + long(head.size())), head);
    EXPECT_EQ(w[head.size()].first, 0x3E01u) << "the exposure after the line length";
    EXPECT_EQ(Pairs(w.end() - long(tail.size()), w.end()), tail);
    EXPECT_EQ(d.base_line(), c.line);

    ExpectAFrameOf(d, 1280, c.height);
    const size_t stop_mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(SensorWrites(*cam, stop_mark), (Pairs{{0x0103, 1}}));
  }
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model1238Test, AFailingStepBeforeTheSensorEndsTheStartWithItsResult) {
  for (const uint8_t request : {uint8_t(0x11), uint8_t(0x01), uint8_t(0x51)}) {
    SCOPED_TRACE(int(request));
    CModel1238& d = Open1238();
    const size_t mark = cam->trace().Mark();
    cam->SetFaults({.stall_request = request});
    EXPECT_LT(d.StartCamera(0), 0);
    cam->SetFaults({});
    EXPECT_TRUE(SensorWrites(*cam, mark).empty()) << "nothing written to the sensor";
    Replug();
  }
  // A failing sensor table ends the start before the window and the timing.
  CModel1238& d = Open1238();
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_LT(d.StartCamera(0), 0);
  cam->SetFaults({});
  EXPECT_EQ(BridgeWrites(*cam, mark).size(), 42u) << "the programme only, no timing";
}

TEST_F(Model1238Test, ExposureLineLengthZeroGainAndSpeed) {
  CModel1238& d = Open1238();
  // No speed yet: line length 0, every exposure 6 lines in a 1000-line frame.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3E01, 0x00}, {0x3E02, 0x60}, {0x320E, 0x03}, {0x320F, 0xE8}}));

  const struct {
    uint16_t level;
    uint32_t line;
  } speeds[] = {{0, 6000}, {1, 3000}, {2, 1900}, {3, 1900}, {9, 1900}};
  for (const auto& s : speeds) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(s.level, false), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x320C, s.line >> 8}, {0x320D, s.line & 0xFF}})) << s.level;
  }

  // At 1900: 10 ms is 253 lines in a 1000-line frame; 1 s halves three times to 3157
  // lines at 15200, frame 3163; then back.
  const struct {
    uint32_t time_us;
    Pairs want;
  } exposures[] = {
      {10000, {{0x3E01, 0x0F}, {0x3E02, 0xD0}, {0x320E, 0x03}, {0x320F, 0xE8}}},
      {1000000, {{0x320C, 0x3B}, {0x320D, 0x60}, {0x3E01, 0xC5}, {0x3E02, 0x50}, {0x320E, 0x0C}, {0x320F, 0x5B}}},
      {10000, {{0x320C, 0x07}, {0x320D, 0x6C}, {0x3E01, 0x0F}, {0x3E02, 0xD0}, {0x320E, 0x03}, {0x320F, 0xE8}}},
  };
  for (const auto& e : exposures) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(e.time_us), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), e.want) << e.time_us;
  }

  // At level 0 (6000) 1 s is 8000 lines, halved once to 4000 at 12000, frame 4006.
  ASSERT_EQ(d.SetSpeedInternal(0, false), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x320C, 0x2E}, {0x320D, 0xE0}, {0x3E01, 0xFA}, {0x3E02, 0x00},
                                             {0x320E, 0x0F}, {0x320F, 0xA6}}));

  const struct {
    uint16_t gain;
    uint32_t code;
  } gains[] = {{100, 16}, {50, 16}, {0, 16}, {250, 40}, {1600, 256}};
  for (const auto& g : gains) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.gain), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3E08, g.code >> 8}, {0x3E09, g.code & 0xFF}})) << g.gain;
  }
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(100)));
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(0, true)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

class Model1238CameraTest : public C2630CameraTest {};

TEST_F(Model1238CameraTest, OpensStreamsAndStopsThroughTheCApi) {
  ExpectOpensStreamsAndStops({.record = kRecord1238,
                              .model = "SIM-M1238",
                              .width = 1280,
                              .height = 960,
                              .gain = 200,
                              .gain_writes = {{0x3E08, 0}, {0x3E09, 32}},
                              .chip_reg = 0,
                              .wrong_id = 0,
                              .exposure_reg = 0x320F});
}

}  // namespace
}  // namespace ostrel::models::cmos_b
