// Camera 1235: exposure, gain, speed, window and interface-chip timing by table; on the
// simulated camera the open, the sensor start at every resolution (format, legacy step,
// the older interface-chip programme, the chip-id wait, start rows, speed, window,
// interface window, exposure), frames of each resolution, a chip id that never comes,
// the deferred speed change, the region write, the still switch and the slow firmware's
// waits. Then through the exported C API: open, start, frames, exposure and gain, no
// trigger input, stop, and the wrong chip id.
#include "models/cmos_b/model_1235.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "models/cmos_b/sensor_3m_8bit.h"
#include "models/common/c2630_driver_test_support.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::Op;
using camsim::OpKind;
using namespace cmos_a::testing;
using cmos_a::BridgeTiming;

constexpr size_t kRecord1235 = 1052;
using Pair1235 = std::pair<uint32_t, uint32_t>;

// ---- Arithmetic ----------------------------------------------------------------------

TEST(Model1235Arithmetic, ShutterLinesRoundedByTheLevelsClock) {
  struct Case {
    uint32_t time_us;
    uint16_t line_length, level, lines;
  };
  const Case kCases[] = {
      {10000, 3325, 0, 36},  // (120000 + 1662) / 3325
      {10000, 3325, 1, 72},   {10000, 3325, 2, 72}, {10000, 3325, 3, 144}, {10000, 3325, 5, 144},
      {0, 3325, 0, 0},
      // 2 s at level 3: 28872 lines; 10 s wraps the 16-bit register.
      {2000000, 3325, 3, 28872}, {10000000, 3325, 3, uint16_t(144361 & 0xFFFF)},
      // A line length of 0 exposes no line; nor does a quotient past 32 bits.
      {10000, 0, 0, 0}, {0xFFFFFFFF, 1, 3, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " us at " << c.line_length << " level " << c.level);
    EXPECT_EQ(ShutterLines1235(c.time_us, c.line_length, c.level), c.lines);
  }
}

TEST(Model1235Arithmetic, ClockModeBlankingsAndLineLengthByIndexAndLevel) {
  struct Case {
    uint8_t index;
    uint16_t width, level;
    uint16_t padded, clock_mode, h_blank, v_blank, line_length;
  };
  const Case kCases[] = {
      // 331 + 899 + 2057 + 38.
      {0, 2048, 0, 2057, 0x8002, 899, 100, 3325},
      {0, 2048, 1, 2057, 0x8001, 1299, 150, 3725},
      {0, 2048, 3, 2057, 0x8000, 1299, 200, 3725},
      {0, 2048, 5, 2057, 0x8000, 100, 25, 2526},
      {1, 1024, 0, 1028, 0x8002, 349, 150, 673 + 349 + 1028 + 22},
      {1, 1024, 3, 1028, 0x8000, 549, 250, 673 + 549 + 1028 + 22},
      {2, 680, 4, 684, 0x8000, 449, 200, 999 + 449 + 684 + 14},
      // A narrow window: the least line E + D.
      {0, 8, 5, 17, 0x8000, 100, 25, 331 + 316},
      {2, 8, 5, 12, 0x8000, 100, 25, 999 + 948},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " width " << c.width << " level " << c.level);
    const uint16_t p = PaddedWidth1235(c.index, c.width);
    EXPECT_EQ(p, c.padded);
    const Speed1235 s = SpeedOf1235(c.index, c.level, p);
    EXPECT_EQ(s.clock_mode, c.clock_mode);
    EXPECT_EQ(s.h_blank, c.h_blank);
    EXPECT_EQ(s.v_blank, c.v_blank);
    EXPECT_EQ(s.line_length, c.line_length);
  }
  // Before any window the padded width is 0: the line is never shorter than E + D.
  EXPECT_EQ(SpeedOf1235(0, 5, 0).line_length, 647);
  // The comparison is in 16 bits: a sum that wraps below E + D falls back to it.
  EXPECT_EQ(SpeedOf1235(0, 0, 64368).line_length, 647);
  EXPECT_EQ(SpeedOf1235(0, 0, 0xFFF0).line_length, 1252);
}

TEST(Model1235Arithmetic, SensorWindowByResolution) {
  struct Case {
    uint8_t index;
    uint16_t w, h, x, y;
    Pairs rows;
  };
  const Case kCases[] = {
      {0, 2048, 1536, 0, 0, {{0x01, 16}, {0x02, 27}, {0x03, 1544}, {0x04, 2056}, {0x22, 0}, {0x23, 0}}},
      {0, 320, 32, 8, 2, {{0x01, 18}, {0x02, 35}, {0x03, 40}, {0x04, 328}, {0x22, 0}, {0x23, 0}}},
      {1, 1024, 768, 8, 2, {{0x01, 20}, {0x02, 44}, {0x03, 1543}, {0x04, 2055}, {0x22, 0x11}, {0x23, 0x11}}},
      {2, 680, 510, 8, 2, {{0x01, 24}, {0x02, 54}, {0x03, 1541}, {0x04, 2051}, {0x22, 0x22}, {0x23, 0x22}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.index));
    EXPECT_EQ(Rows(WindowRows1235(c.index, c.h, c.x, c.y, PaddedWidth1235(c.index, c.w))), c.rows);
  }
}

TEST(Model1235Arithmetic, InterfaceWindowOfTheReadout) {
  const Speed1235 full = SpeedOf1235(0, 0, 2057);
  const BridgeTiming t = InterfaceWindow1235(0, 2048, 1536, full, 2057);
  EXPECT_EQ(t.width, 2048);
  EXPECT_EQ(t.height, 1536);
  EXPECT_EQ(t.h_crop, 4);
  EXPECT_EQ(t.v_crop, 4);
  EXPECT_EQ(t.line_length, 3325);
  EXPECT_EQ(t.h_blank, 3325 - 2057);
  EXPECT_EQ(t.frame_length, 100 + 1536 + 9);
  EXPECT_EQ(t.v_blank, 100);
  // The chip's rows as it takes them: 4 bits of the line and frame lengths' high bytes,
  // 2 of the blankings'.
  const Pairs rows = Rows(cmos_a::BridgeTimingRowsOf(t, /*masked=*/true));
  ASSERT_EQ(rows.size(), 27u);
  EXPECT_EQ(Pairs(rows.begin(), rows.begin() + 10),
            (Pairs{{0x2741, 3325 & 0xFF}, {0x2742, 3325 >> 8}, {0x2743, 1268 & 0xFF}, {0x2744, (1268 >> 8) & 3},
                   {0x2745, 1645 & 0xFF}, {0x2746, 1645 >> 8}, {0x2747, 100}, {0x2748, 0}, {0x2749, 100},
                   {0x274A, 0}}));
  EXPECT_EQ(Pairs(rows.begin() + 10, rows.begin() + 19),
            (Pairs{{0x2710, 0x73}, {0x2711, 160}, {0x2712, 0}, {0x2713, 176}, {0x2714, 0}, {0x2715, 0xF0},
                   {0x2716, 0x55}, {0x2717, 0x00}, {0x2718, 0x56}}));
  const Speed1235 reduced = SpeedOf1235(2, 3, 684);
  const BridgeTiming r = InterfaceWindow1235(2, 680, 510, reduced, 684);
  EXPECT_EQ(r.h_crop, 2);
  EXPECT_EQ(r.frame_length, 250 + 510 + 4);
}

// ---- On the simulated camera ----------------------------------------------------------

class Model1235Test : public C2630DriverTest<CModel1235> {
 protected:
  CModel1235& Open1235() { return Open(kRecord1235, "SIM-M1235", RowCModel1235()); }
  CModel1235& OpenOn(const camsim::Profile& profile) {
    return C2630DriverTest::OpenOn(profile, kRecord1235, RowCModel1235());
  }
  const camsim::Profile& WithChipId(uint32_t id) { return variant_.Of("SIM-M1235", 0x0000, id); }

  camsim::Profile profile_;
};

TEST_F(Model1235Test, TheOpenTouchesNeitherSensorNorInterfaceChip) {
  Open1235();
  EXPECT_TRUE(SensorReads(*cam, 0).empty());
  EXPECT_TRUE(SensorWrites(*cam, 0).empty());
  EXPECT_TRUE(BridgeWrites(*cam, 0).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

struct StartCase1235 {
  const char* name;
  uint8_t index;
  uint16_t width, height;
};

class Model1235StartTest : public Model1235Test, public ::testing::WithParamInterface<StartCase1235> {};

TEST_P(Model1235StartTest, FormatLegacyStepBridgeChipIdStartRowsSpeedWindowExposure) {
  const StartCase1235& c = GetParam();
  CModel1235& d = Open1235();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(c.index), S_OK);

  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, c.width);
  EXPECT_EQ(format[0].wire_index, c.height);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{2}));

  // The older programme (42 writes and a pause), then the window's timing.
  const uint16_t p = PaddedWidth1235(c.index, c.width);
  const Speed1235 s = SpeedOf1235(c.index, d.m_speed, p);
  Pairs bridge = Rows(cmos_a::OlderBridgeProgrammeOf(0));
  bridge.erase(std::remove(bridge.begin(), bridge.end(), Pair1235{0xFFFF, 10}), bridge.end());
  ASSERT_EQ(bridge.size(), 42u);
  Append(bridge, Rows(cmos_a::BridgeTimingRowsOf(InterfaceWindow1235(c.index, c.width, c.height, s, p), true)));
  EXPECT_EQ(BridgeWrites(*cam, mark), bridge);

  // The chip id read once, at once.
  EXPECT_EQ(SensorReads(*cam, mark), std::vector<uint32_t>{0x0000});

  // Start rows (their pauses are no writes), speed, window, exposure.
  Pairs expected = {{0x0A, 0x8000}, {0x0D, 1}, {0x0D, 0}, {0x20, 0}, {0x1E, 0x8040}, {0x4E, 0x30}, {0x49, 0},
                    {0x0A, s.clock_mode}, {0x05, s.h_blank}, {0x06, s.v_blank}};
  Append(expected, Rows(WindowRows1235(c.index, c.height, 0, 0, p)));
  const Pairs sensor = SensorWrites(*cam, mark);
  ASSERT_GE(sensor.size(), expected.size() + 1);
  EXPECT_EQ(Pairs(sensor.begin(), sensor.begin() + expected.size()), expected);
  EXPECT_EQ(d.line_length(), s.line_length);
  EXPECT_EQ(d.padded_width(), p);
  EXPECT_EQ(Reg(0x09), ShutterLines1235(d.PlbGetExpoTime(), s.line_length, d.m_speed));

  ExpectAFrameOf(d, c.width, c.height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Model1235StartTest,
                         ::testing::Values(StartCase1235{"Full", 0, 2048, 1536}, StartCase1235{"Bin2", 1, 1024, 768},
                                           StartCase1235{"Bin3", 2, 680, 510}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the first byte is the id: any second byte passes; anything else times out after
// just over 2 s with the line, and nothing is written to the sensor after it.
TEST_F(Model1235Test, TheChipIdIsTheFirstByteAndOneThatNeverComesFailsTheStart) {
  for (uint32_t id : {0x1600u, 0x16FFu, 0x1642u}) {
    SCOPED_TRACE(id);
    CModel1235& d = OpenOn(WithChipId(id));
    EXPECT_EQ(d.StartCamera(0), S_OK);
    Replug();
  }
  for (uint32_t id : {0x1700u, 0x0016u, 0u}) {
    SCOPED_TRACE(id);
    CModel1235& d = OpenOn(WithChipId(id));
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    const ostrel::testing::CollectedTrace lines;
    EXPECT_EQ(d.StartCamera(0), kIdTimeout);
    char line[64];
    std::snprintf(line, sizeof line, "InitSensor: chipid timeout, chipid = 0x%04x", id & 0xFFFF);
    EXPECT_EQ(lines.Count(line), 1u);
    EXPECT_GT(win::TickCount64() - start, 2000u);
    EXPECT_GE(SensorReads(*cam, mark).size(), 40u);
    EXPECT_TRUE(SensorWrites(*cam, mark).empty());
    EXPECT_EQ(BridgeWrites(*cam, mark).size(), 42u) << "the programme only, no window after the time-out";
    Replug();
  }
}

TEST_F(Model1235Test, ExposureGainAndAFailedWriteAnswered) {
  CModel1235& d = Open1235();
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.line_length(), 3325u) << "index 0, level 0, width 2048";
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x09, 36}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(500), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), Rows(GainWords3m(500)));
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(100)));
}

// A speed change writes nothing until the next frame's region write, which pauses the
// interface chip, reloads everything with the new clocking and resumes it.
TEST_F(Model1235Test, ASpeedChangeIsDeferredToTheRegionWrite) {
  CModel1235& d = Open1235();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_roi_changed = 0;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeed(3, false), S_OK);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_EQ(d.SetSpeed(3, false), 1) << "the same level again changes nothing";
  mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({}), S_OK);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Reg(0x0A), 0x8000u);
  EXPECT_EQ(Reg(0x05), 1299u);
  EXPECT_EQ(Reg(0x06), 200u);
  EXPECT_EQ(d.line_length(), 3725u);
  EXPECT_EQ(BridgeWrites(*cam, mark).size(), 42u + 27u);
  EXPECT_TRUE(SensorReads(*cam, mark).empty()) << "the region write reads no chip id";
}

TEST_F(Model1235Test, AlignRoiToEvenRowsAndEightColumns) {
  CModel1235& d = Open1235();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.AlignRoi({3, 3, 13, 13}), (RoiRect{0, 2, 16, 14}));
  EXPECT_EQ(d.AlignRoi({8, 2, 16, 4}), (RoiRect{8, 2, 16, 4}));
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 2048, 1536}));
}

TEST_F(Model1235Test, TheRegionWriteProgramsTheWindowAtItsLeftAndTop) {
  CModel1235& d = Open1235();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({8, 2, 328, 34}), S_OK);
  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, 320);
  EXPECT_EQ(format[0].wire_index, 32);
  EXPECT_EQ(Reg(0x01), 2u * 2 + 16);
  EXPECT_EQ(Reg(0x02), 2u * 8 + 28);
  EXPECT_EQ(Reg(0x03), 2u * 32 + 7);
  EXPECT_EQ(Reg(0x04), 2u * 324 - 1);
  EXPECT_EQ(d.padded_width(), 324u);
  const Pairs sensor = SensorWrites(*cam, mark);
  ASSERT_GE(sensor.size(), 4u);
  EXPECT_EQ((sensor.end() - 4)->first, 0x2Bu) << "the gain last";
  EXPECT_EQ((sensor.end() - 1)->first, 0x2Eu);
}

// Failed writes do not stop the region write: the stream the chip held is let go.
TEST_F(Model1235Test, ARegionWriteThatFailsStillResumesTheInterfaceChip) {
  CModel1235& d = Open1235();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_request = 0x51});
  EXPECT_EQ(d.ApplyRoi({}), S_OK);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Reg(0x04), 2056u) << "the sensor written all the same";
}

TEST_F(Model1235Test, TheStillSwitchRestartsTheSensorBetweenLegacySteps) {
  CModel1235& d = Open1235();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Requests(*cam, mark, 0x11).at(0).wire_value, 1024);
  EXPECT_EQ(Reg(0x22), 0x11u);
}

// A still switch whose sensor never answers fails with the time-out and still lets the
// stream go; nothing is written to the sensor.
TEST_F(Model1235Test, AStillSwitchWithoutTheChipIdFailsAndResumes) {
  CModel1235& d = OpenOn(WithChipId(0x1234));
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), kIdTimeout);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_TRUE(SensorWrites(*cam, mark).empty());
}

// Firmware below revision 2 wants 50 ms after the close and before a still start-up.
TEST_F(Model1235Test, TheSlowFirmwareWaitsAtCloseAndStill) {
  uint64_t close_ms[2] = {}, still_ms[2] = {};
  for (uint16_t firmware : {uint16_t(1), uint16_t(2)}) {
    profile_ = *camsim::FindProfile("SIM-M1235");
    profile_.bcd_device = firmware;
    CModel1235& d = OpenOn(profile_);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    uint64_t start = win::TickCount64();
    ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
    still_ms[firmware - 1] = win::TickCount64() - start;
    start = win::TickCount64();
    d.CloseUSB();
    close_ms[firmware - 1] = win::TickCount64() - start;
    Replug();
  }
  EXPECT_GE(close_ms[0], close_ms[1] + 50);
  EXPECT_LT(close_ms[1], 50u);
  EXPECT_GE(still_ms[0], still_ms[1] + 40);
}

// ---- Through the exported C API ----

class Model1235CameraTest : public C2630CameraTest {};

TEST_F(Model1235CameraTest, OpensStreamsAndStops) {
  ExpectOpensStreamsAndStops({kRecord1235, "SIM-M1235", 2048, 1536, 500, Rows(GainWords3m(500)), 0x0000, 0,
                              0x09});
}

TEST_F(Model1235CameraTest, AWrongChipIdFailsTheStart) {
  ExpectAWrongChipIdFailsTheStart({kRecord1235, "SIM-M1235", 2048, 1536, 100, {}, 0x0000, 0x1700, 0x09});
}

}  // namespace
}  // namespace ostrel::models::cmos_b
