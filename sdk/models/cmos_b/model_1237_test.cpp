// Camera 1237: its line lengths, window and interface timing, gain floor and the region
// alignment as tables of cases; on its simulated camera the start (format, legacy step,
// interface programme, chip id, PLL and analogue tables, window, timing, speed, exposure,
// control words), the chip id that never comes at the start and in a region (the
// region's time-out logged and its closing steps run), exposure across the line-length
// doubling, speed, the bin/skip mark, the still switch, frames; through the exported C
// API it opens, streams and stops.
#include "models/cmos_b/model_1237.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "models/cmos_b/raw_curve_1148.h"
#include "models/common/c2630_driver_test_support.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::Op;
using camsim::OpKind;
using cmos_a::testing::Append;
using cmos_a::testing::BridgeWrites;
using cmos_a::testing::Requests;
using cmos_a::testing::Rows;
using cmos_a::testing::SensorReads;
using cmos_a::testing::SensorWrites;
using Pairs1237 = cmos_a::testing::Pairs;

constexpr size_t kRecord1237 = 1048;
constexpr const char* kProfile1237 = "SIM-M1237";

// ---- Arithmetic ---------------------------------------------------------------------

TEST(Model1237Arithmetic, LineLengthByIndexModeAndRecord) {
  struct Case {
    uint8_t index;
    bool skip, usb3;
    uint32_t want;
  };
  const Case cases[] = {{0, false, true, 3900},  {0, true, true, 3900},   {1, false, true, 2200},
                        {1, true, true, 2040},   {2, false, true, 2040},  {2, true, true, 1200},
                        {0, true, false, 8200},  {1, false, false, 4200}, {1, true, false, 4200},
                        {2, false, false, 2040}, {2, true, false, 2040},  {5, false, false, 8200}};
  for (const Case& c : cases) {
    EXPECT_EQ(cmos_a::LineLengthOf2C01(RowCModel1237().lines, c.index, c.skip, c.usb3), c.want) << int(c.index) << c.skip << c.usb3;
  }
}

TEST(Model1237Arithmetic, WindowAndTheInterfaceChipsTiming) {
  // 1000 x 800 at (24, 12) at index 0 on the USB 2 record.
  const cmos_a::Window2C01 v = cmos_a::WindowOf2C01(RowCModel1237().lines, 0, 1000, 800, 24, 12, false, false);
  EXPECT_EQ(v.x_start, 116);
  EXPECT_EQ(v.x_end, 1123);
  EXPECT_EQ(v.y_start, 16);
  EXPECT_EQ(v.y_end, 823);
  EXPECT_EQ(v.x_size, 1008);
  EXPECT_EQ(v.y_size, 808);
  EXPECT_EQ(v.frame_length, 1064);
  EXPECT_EQ(v.read_mode, 0x0241);
  EXPECT_EQ(v.line_length, 8200u);
  EXPECT_EQ(v.timing.line_length, 8200);
  EXPECT_EQ(v.timing.h_blank, 7192) << "LL - output width";
  EXPECT_EQ(v.timing.frame_length, 1064);
  EXPECT_EQ(v.timing.v_blank, 256);
  EXPECT_EQ(v.timing.width, 1000);
  EXPECT_EQ(v.timing.height, 800);
  EXPECT_EQ(v.timing.h_crop, 4);
  const uint16_t t0[5] = {100, 100, 116, 12000, 12016};
  EXPECT_TRUE(std::equal(std::begin(t0), std::end(t0), v.timing.t));
  // The same region at index 1 through a USB 3 record: binning 2200, skipping 2040.
  struct Case {
    uint8_t index;
    bool skip;
    uint32_t line;
    uint16_t mode, x_start, x_end, frame, a, step;
  };
  const Case cases[] = {{1, false, 2200, 0x06C3, 2 * 24 + 92, 2 * 24 + 92 + 2000 + 5, 1030, 226, 2},
                        {1, true, 2040, 0x02C3, 2 * 24 + 92, 2 * 24 + 92 + 2000 + 5, 1030, 226, 2},
                        {2, false, 2040, 0x07C7, 4 * 24 + 92, 4 * 24 + 92 + 4000 + 9, 1018, 214, 2},
                        {2, true, 1200, 0x03C7, 4 * 24 + 92, 4 * 24 + 92 + 4000 + 9, 1018, 214, 2}};
  for (const Case& c : cases) {
    const cmos_a::Window2C01 w = cmos_a::WindowOf2C01(RowCModel1237().lines, c.index, 1000, 800, 24, 12, true, c.skip);
    EXPECT_EQ(w.line_length, c.line) << int(c.index) << c.skip;
    EXPECT_EQ(w.read_mode, c.mode) << int(c.index) << c.skip;
    EXPECT_EQ(w.x_start, c.x_start) << int(c.index);
    EXPECT_EQ(w.x_end, c.x_end) << int(c.index);
    EXPECT_EQ(w.frame_length, c.frame) << int(c.index);
    EXPECT_EQ(w.timing.v_blank, c.a) << int(c.index);
    EXPECT_EQ(w.timing.h_blank, uint16_t(c.line - 1004)) << int(c.index);
    EXPECT_EQ(w.timing.h_crop, c.step) << int(c.index);
  }
}

TEST(Model1237Arithmetic, GainFloorExposureAndSpeed) {
  EXPECT_EQ(cmos_a::GainRows2C01(100)[3], 0x1069);
  EXPECT_EQ(cmos_a::GainRows2C01(100)[5], 0x1078);
  struct Case {
    uint32_t time, line;
    uint16_t level;
    uint32_t lines, out_line;
  };
  const Case cases[] = {
      {10000, 8200, 0, (450000 + 4100) / 8200, 8200},
      {2000000, 1200, 3, (168000000 / 1200) >> 2, 4800},  // 140000 lines: halved twice
      {2000000, 8200, 3, (168000000 + 4100) / 8200, 8200},
      {1000, 0, 0, 0, 0},  // line length 0: no division
  };
  for (const Case& c : cases) {
    const cmos_a::Exposure2C01 e = cmos_a::ExposureOf2C01(c.time, c.line, c.level);
    EXPECT_EQ(e.lines, c.lines) << c.time << " us over " << c.line;
    EXPECT_EQ(e.line_length, c.out_line) << c.time << " us over " << c.line;
  }
  const uint16_t multipliers[] = {30, 40, 48, 56, 0};
  for (uint16_t level = 0; level < 5; ++level) EXPECT_EQ(cmos_a::MultiplierOf2C01(level), multipliers[level]);
}

// ---- On the simulated camera -------------------------------------------------------

class Model1237Test : public cmos_a::testing::C2630DriverTest<cmos_a::CModel123B, cmos_a::Row2C01> {
 protected:
  cmos_a::CModel123B& Open1237() { return Open(kRecord1237, kProfile1237, RowCModel1237()); }
  cmos_a::CModel123B& OpenOn(const camsim::Profile& profile) {
    return C2630DriverTest::OpenOn(profile, kRecord1237, RowCModel1237());
  }
  const camsim::Profile& WithChipId(uint32_t id) { return variant_.Of(kProfile1237, 0x3000, id); }
};

TEST_F(Model1237Test, TheOpenTouchesNeitherSensorNorInterfaceChipAndTheRawCurveIsSet) {
  cmos_a::CModel123B& d = Open1237();
  EXPECT_FALSE(d.usb3());
  EXPECT_TRUE(SensorReads(*cam, 0).empty());
  EXPECT_TRUE(SensorWrites(*cam, 0).empty());
  EXPECT_TRUE(BridgeWrites(*cam, 0).empty());
  EXPECT_EQ(d.m_linear8, RawCurve1148().data());
}

TEST_F(Model1237Test, StartAtEachResolution) {
  const uint16_t sizes[3][2] = {{3664, 2748}, {1832, 1374}, {912, 686}};
  for (uint8_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(int(index));
    cmos_a::CModel123B& d = Open1237();
    const uint16_t w = sizes[index][0], h = sizes[index][1];
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    const std::vector<Op> format = Requests(*cam, mark, 0x11);
    ASSERT_EQ(format.size(), 1u);
    EXPECT_EQ(format[0].wire_value, w);
    EXPECT_EQ(format[0].wire_index, h);
    const cmos_a::Window2C01 v = cmos_a::WindowOf2C01(RowCModel1237().lines, index, w, h, 0, 0, false, d.m_skip.load() != 0);
    Pairs1237 bridge = Rows(cmos_a::BridgeTable2C01());
    bridge.pop_back();  // the pause is no write
    ASSERT_EQ(bridge.size(), 42u);
    Append(bridge, Rows(cmos_a::BridgeTimingRowsOf(v.timing, false)));
    EXPECT_EQ(BridgeWrites(*cam, mark), bridge);
    EXPECT_EQ(SensorReads(*cam, mark), std::vector<uint32_t>{0x3000});
    Pairs1237 expected = Rows(cmos_a::PllTable2C01());
    expected.pop_back();
    Append(expected, Rows(cmos_a::SetupTable2C01()));
    Append(expected, Rows(cmos_a::WindowRows2C01(v)));
    const Pairs1237 sensor = SensorWrites(*cam, mark);
    ASSERT_GE(sensor.size(), expected.size() + 2);
    EXPECT_EQ(Pairs1237(sensor.begin(), sensor.begin() + long(expected.size())), expected);
    EXPECT_EQ(d.line_length(), v.line_length);
    EXPECT_EQ(Pairs1237(sensor.end() - 2, sensor.end()), (Pairs1237{{0x301D, 0x0100}, {0x301A, 0x50DC}}));
    ExpectAFrameOf(d, w, h);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

TEST_F(Model1237Test, AChipIdThatNeverComesFailsTheStartWithItsLine) {
  cmos_a::CModel123B& d = OpenOn(WithChipId(0x2C02));
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::TickCount64();
  const ostrel::testing::CollectedTrace lines;
  EXPECT_EQ(d.StartCamera(0), cmos_a::testing::kIdTimeout);
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x2c02"), 1u);
  EXPECT_GT(win::TickCount64() - start, 2000u);
  EXPECT_TRUE(SensorWrites(*cam, mark).empty());
}

// The region restarts the sensor; its window's x offset is counted from the right edge.
TEST_F(Model1237Test, TheRegionRestartsTheSensorForItsWindow) {
  cmos_a::CModel123B& d = Open1237();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.AlignRoi({1000, 11, 1100, 30}), (RoiRect{1000, 10, 1192, 42})) << "at least 192 x 32";
  EXPECT_EQ(d.AlignRoi({3600, 100, 3664, 200}), (RoiRect{3472, 100, 3664, 200})) << "widened to the roomier left";
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({1000, 12, 2000, 812}), S_OK);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Reg(0x0344), uint32_t(3664 - 2000 + 92));
  EXPECT_EQ(Reg(0x034C), 1008u);
  EXPECT_EQ(Reg(0x300A), 1064u);
  EXPECT_EQ(d.line_length(), 8200u);
  const Pairs1237 sensor = SensorWrites(*cam, mark);
  ASSERT_FALSE(sensor.empty());
  EXPECT_EQ(sensor.back().first, 0x0104u) << "the gain's hold released last";
}

// Where the chip id never comes the region's time-out is logged and its closing steps
// still run (the gain again, legacy step 3): nothing of the tables or window is written.
TEST_F(Model1237Test, ARegionWhoseChipIdNeverComesLogsItAndStillCloses) {
  cmos_a::CModel123B& d = OpenOn(WithChipId(0x1234));
  d.InitPipeLineStep1(0);  // as a start would: the pipeline the gain comes from
  const size_t mark = cam->trace().Mark();
  const ostrel::testing::CollectedTrace lines;
  EXPECT_EQ(d.ApplyRoi({0, 0, 192, 32}), cmos_a::testing::kIdTimeout);
  EXPECT_EQ(lines.Count("ApplyRoi: chipid timeout, chipid = 0x1234"), 1u);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  const Pairs1237 sensor = SensorWrites(*cam, mark);
  EXPECT_FALSE(std::any_of(sensor.begin(), sensor.end(), [](const auto& p) { return p.first == 0x0344 || p.first == 0x316C; }));
  std::vector<uint32_t> regs;
  for (const auto& p : sensor) regs.push_back(p.first);
  EXPECT_EQ(regs, (std::vector<uint32_t>{0x0104, 0x3056, 0x3058, 0x305A, 0x305C, 0x0104}))
      << "the gain again, nothing else";
}

TEST_F(Model1237Test, ExposureDoublesTheLineAndSpeedRestartsStreaming) {
  cmos_a::CModel123B& d = Open1237();
  d.m_skip = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  EXPECT_EQ(d.line_length(), 2040u);
  d.m_speed = 3;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs1237{{0x0100, 1}, {0x0306, 56}, {0x0100, 0x0101}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  // 2 s x 84 / 2040 + 0.5 = 82353 lines: halved once, the line doubled.
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs1237{{0x300C, 4080}, {0x3012, 41176}}));
  EXPECT_EQ(d.line_length(), 4080u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(4, true), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs1237{{0x0100, 1}, {0x0100, 0x0101}})) << "no multiplier above level 3";
}

// Gains below 100 % write the codes of 100 %; the sensor's own codes run on above it.
TEST_F(Model1237Test, GainsBelowOneHundredPercentWriteTheCodesOfOneHundred) {
  cmos_a::CModel123B& d = Open1237();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const struct {
    uint16_t asked, written;
  } cases[] = {{40, 100}, {99, 100}, {100, 100}, {250, 250}};
  for (const auto& c : cases) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(c.asked), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), Rows(cmos_a::GainRows2C01(c.written))) << c.asked << " %";
  }
}

TEST_F(Model1237Test, BinSkipMarksTheRegionAndTheStillRestartsTheSensor) {
  cmos_a::CModel123B& d = Open1237();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_roi_changed = 0;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 0);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Requests(*cam, mark, 0x11).at(0).wire_value, 3664);
  EXPECT_EQ(d.line_length(), 8200u);
  EXPECT_EQ(d.StopCamera(), S_OK);
}

// ---- Through the exported C API ----

class Model1237CameraTest : public cmos_a::testing::C2630CameraTest {};

TEST_F(Model1237CameraTest, OpensStreamsAndStops) {
  ExpectOpensStreamsAndStops({kRecord1237, kProfile1237, 3664, 2748, 300, Rows(cmos_a::GainRows2C01(300)), 0x3000, 0});
}

TEST_F(Model1237CameraTest, AWrongChipIdFailsTheStart) {
  ExpectAWrongChipIdFailsTheStart({kRecord1237, kProfile1237, 3664, 2748, 100, {}, 0x3000, 0x012C});
}

}  // namespace
}  // namespace ostrel::models::cmos_b
