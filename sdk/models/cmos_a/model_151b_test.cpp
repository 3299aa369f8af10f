// Camera 151B: exposure (line stretch, lines, frame, half lines), gain codes, line length
// by speed and the interface chip's crop by table; on the simulated camera the start at
// every resolution (format, legacy step, interface chip, the chip-id wait, reset,
// set-up table, window, exposure, streaming), frames of each resolution, a chip id that
// never comes (and the private flag that accepts it), the gain answering its first
// failure, the speed that waits for the next exposure, the still switch.
#include "models/cmos_a/model_151b.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "models/common/c2630_driver_test_support.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/frame_math.h"
#include "models/common/cm2922_driver.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using namespace cmos_a::testing;

constexpr size_t kRecord151B = 698;

TEST(Model151BArithmetic, ExposureStretchLinesAndFrame) {
  struct Case {
    uint32_t time_us;
    uint16_t line_length;
    uint32_t limit_us, used_length, lines;
    uint16_t frame_base;
  };
  const Case kCases[] = {
      // A short exposure still makes a frame of 1125 + 4 lines.
      {10000, 2000, 3469683, 2000, 185, 1125},
      {100, 2000, 3469683, 2000, 1, 1125},
      {1000000, 2200, 3816651, 2200, 16875, 16875},
      // The longest exposure of the record at the longest line: never stretched.
      {1900000, 5000, 8674208, 5000, 14107, 14107},
      {8674208, 5000, 8674208, 5000, 64405, 64405},
      // Past the limit the line stretches (even), and the lines fall back under it.
      {9000000, 5000, 8674208, 5188, 64403, 64403},
      // A line length of 0 exposes no line.
      {0, 0, 0, 0, 0, 1125},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " us at " << c.line_length);
    const Exposure151B e = ExposureOf151B(c.time_us, c.line_length);
    EXPECT_EQ(e.limit_us, c.limit_us);
    EXPECT_EQ(e.line_length, c.used_length);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame_base, c.frame_base);
  }
  EXPECT_EQ(Rows(ExposureOf151B(1000000, 2200).rows),
            (Pairs{{0x320C, 0x08}, {0x320D, 0x98}, {0x322E, 0x41}, {0x322F, 0xEB}, {0x3230, 0}, {0x3231, 4},
                   {0x320E, 0x41}, {0x320F, 0xEF}, {0x3E00, 8}, {0x3E01, 61}, {0x3E02, 96}}));
  const Pairs short_rows = Rows(ExposureOf151B(10000, 2000).rows);
  EXPECT_EQ(short_rows[6], (std::pair<uint32_t, uint32_t>{0x320E, 0x04}));
  EXPECT_EQ(short_rows[7], (std::pair<uint32_t, uint32_t>{0x320F, 0x69})) << "1129 lines";
}

TEST(Model151BArithmetic, GainCodesSpeedAndCrops) {
  struct Case {
    uint16_t gain;
    uint8_t coarse, fine;
  };
  // Below unity the gain counts as 100 %.
  const Case kCases[] = {{100, 3, 32}, {250, 7, 39}, {199, 3, 63}, {400, 15, 32}, {800, 31, 32}, {50, 3, 32},
                         {0, 3, 32}};
  for (const Case& c : kCases) {
    const group3::Cm2922Gain g = group3::Cm2922GainOf(uint16_t(GainFloor(c.gain)));
    EXPECT_EQ(g.coarse, c.coarse) << c.gain;
    EXPECT_EQ(g.fine, c.fine) << c.gain;
  }
  EXPECT_EQ(LineLengthOf151B(0), 5000);
  EXPECT_EQ(LineLengthOf151B(1), 3000);
  for (uint16_t level : {2, 3, 100}) EXPECT_EQ(LineLengthOf151B(level), 2200) << level;
  EXPECT_EQ(Rows(BridgeWindow151B(1, 1280, 960)),
            (Pairs{{0x2710, 0x73}, {0x2720, 0x40}, {0x2721, 1}, {0x2722, 0x3C}, {0x2723, 0}, {0x2724, 0x00},
                   {0x2725, 0x05}, {0x2726, 0xC0}, {0x2727, 0x03}}));
  EXPECT_EQ(Rows(BridgeWindow151B(2, 1280, 720))[3], (std::pair<uint32_t, uint32_t>{0x2722, 0xB4}));
  EXPECT_EQ(Rows(BridgeWindow151B(7, 1920, 1080))[3], (std::pair<uint32_t, uint32_t>{0x2722, 0x02}));
}

TEST(Model151BArithmetic, TablesHoldTheirGivenRows) {
  const Pairs s = Rows(SensorTable151B());
  ASSERT_EQ(s.size(), 68u);
  EXPECT_EQ(Pairs(s.begin(), s.begin() + 5),
            (Pairs{{0x0103, 1}, {0x0100, 0}, {0x36E9, 0x80}, {0x36F9, 0x80}, {0x301C, 0x78}}));
  EXPECT_EQ(Pairs(s.end() - 2, s.end()), (Pairs{{0x36E9, 0x59}, {0x36F9, 0x21}}));
  for (const auto& row : {std::pair<uint32_t, uint32_t>{0x3208, 7}, {0x3209, 0x80}, {0x320A, 4}, {0x320B, 0x38},
                          {0x320E, 4}, {0x320F, 0x65}, {0x3E08, 3}, {0x3E09, 0x20}}) {
    EXPECT_NE(std::find(s.begin(), s.end(), row), s.end()) << row.first;
  }
  const Pairs b = Rows(BridgeTable151B());
  ASSERT_EQ(b.size(), 70u);
  EXPECT_EQ(Pairs(b.begin(), b.begin() + 5), (Pairs{{0x2708, 0xF1}, {0x2709, 0xFF}, {0x270A, 2}, {0x2705, 0}, {0x2706, 3}}));
  EXPECT_EQ(Pairs(b.end() - 4, b.end()), (Pairs{{0x276C, 1}, {0x276C, 0}, {0x376C, 1}, {0x376C, 0}}));
}

class Model151BTest : public C2630DriverTest<CModel151B> {
 protected:
  CModel151B& Open151B() { return Open(kRecord151B, "SIM-M151B", RowCModel151B()); }
  const camsim::Profile& WithChipIdHigh(uint32_t id) { return variant_.Of("SIM-M151B", 0x3107, id); }
};

TEST_F(Model151BTest, TheStartProgrammesChipAndSensorAtEveryResolution) {
  struct Case {
    uint8_t index;
    uint16_t w, h;
    bool sensor_window;
  };
  for (const Case& c : {Case{0, 1920, 1080, true}, Case{1, 1280, 960, false}, Case{2, 1280, 720, false}}) {
    SCOPED_TRACE(int(c.index));
    CModel151B& d = Open151B();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const std::vector<Op> format = Requests(*cam, mark, 0x11);
    ASSERT_EQ(format.size(), 1u);
    EXPECT_EQ(format[0].wire_value, c.w);
    EXPECT_EQ(format[0].wire_index, c.h);
    EXPECT_EQ(LegacySteps(mark), std::vector<uint16_t>{2});
    Pairs bridge = Rows(BridgeTable151B());
    Append(bridge, Rows(BridgeWindow151B(c.index, c.w, c.h)));
    EXPECT_EQ(BridgeWrites(*cam, mark), bridge);
    EXPECT_EQ(SensorReads(*cam, mark), (std::vector<uint32_t>{0x3107, 0x3108}));
    Pairs sensor = {{0x0103, 1}};
    Append(sensor, Rows(SensorTable151B()));
    if (c.sensor_window) Append(sensor, Rows(group3::Cm2922SensorWindow(c.w, c.h)));
    // Then the exposure at the speed's line length (eleven rows), the last two writes.
    const Pairs written = SensorWrites(*cam, mark);
    ASSERT_EQ(written.size(), sensor.size() + 11 + 2);
    EXPECT_EQ(Pairs(written.begin(), written.begin() + sensor.size()), sensor);
    EXPECT_EQ(written[sensor.size()].first, 0x320Cu);
    EXPECT_EQ(Pairs(written.end() - 2, written.end()), (Pairs{{0x3908, 0}, {0x0100, 1}}));
    ExpectAFrameOf(d, c.w, c.h);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

TEST_F(Model151BTest, AChipIdThatNeverComesFailsTheStartAfterTwoSeconds) {
  CModel151B& d = OpenOn(WithChipIdHigh(0xCC00), kRecord151B, RowCModel151B());
  const size_t mark = cam->trace().Mark();
  const uint64_t start = cam->trace().Since(0).back().time_ns;
  EXPECT_EQ(d.StartCamera(0), kIdTimeout);
  const std::vector<Op> reads = cam->trace().Since(mark, OpKind::kRegisterRead);
  ASSERT_FALSE(reads.empty());
  EXPECT_GE((reads.back().time_ns - start) / 1000000, 2000u);
  EXPECT_TRUE(SensorWrites(*cam, mark).empty()) << "no sensor write";
  Replug();
  // The private flag 0x80000 takes any id after the first read.
  const uint32_t flags = g_private_flag.load();
  g_private_flag.store(flags | 0x80000);
  CModel151B& any = OpenOn(WithChipIdHigh(0xCC00), kRecord151B, RowCModel151B());
  const size_t mark2 = cam->trace().Mark();
  EXPECT_EQ(any.StartCamera(0), S_OK);
  g_private_flag.store(flags);
  EXPECT_EQ(SensorReads(*cam, mark2).size(), 2u);
}

TEST_F(Model151BTest, GainAnswersItsFirstFailureAndSpeedWaitsForTheExposure) {
  CModel151B& d = Open151B();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(250), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3E08, 7}, {0x3E09, 39}}));
  // The first write refused: its failure, and the fine code still goes out.
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(100)));
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3E09, 32}}));
  cam->SetFaults({});
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeedInternal(5, true), S_OK);
  EXPECT_TRUE(SensorWrites(*cam, mark).empty());
  EXPECT_EQ(d.line_length(), 2200);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg(0x320C), 0x08u);
  EXPECT_EQ(Reg(0x320D), 0x98u);
}

TEST_F(Model151BTest, TheStillSwitchRestartsTheSensorBetweenLegacySteps) {
  CModel151B& d = Open151B();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 2);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  const Pairs sensor = SensorWrites(*cam, mark);
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x0100, 1})) << "no gain after the start-up";
}

}  // namespace
}  // namespace ostrel::models::cmos_a
