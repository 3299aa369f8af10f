// Camera 123B: exposure, gain, speed, window and region by table; on the simulated
// camera the open with the legacy initialisation, the sensor start at every resolution
// (format, legacy step, the older interface-chip programme, the chip-id wait, PLL and
// set-up tables, window, frame timing, speed, exposure, control words), frames of each
// resolution, a chip id that never comes, failed writes inside the gain's and window's
// holds, the speed's answer, the region write, the still switch and the close's wait on
// old firmware. Then through the exported C API: open, start, frames, exposure and gain,
// no trigger input, stop, and the wrong chip id.
#include "models/common/model_123b.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/c2630_driver_test_support.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;
using namespace cmos_a::testing;

constexpr size_t kRecord123B = 251;  // USB 3; 252 its USB 2 twin

// ---- Arithmetic ----------------------------------------------------------------------

TEST(Model123BArithmetic, ExposureLinesRoundedAndTheDoubledLineLength) {
  struct Case {
    uint32_t time_us, line_length;
    uint16_t level;
    uint32_t lines, used_length;
    bool changed;
  };
  const Case kCases[] = {
      {10000, 8600, 0, 52, 8600, false},  // (450000 + 4300) / 8600
      {0, 8600, 0, 0, 8600, false},
      {1000000, 14880, 3, 5645, 14880, false},
      {2000000, 3900, 3, 43077, 3900, false},
      {2000000, 2040, 0, 44118, 2040, false},
      // 140000 lines: two halvings.
      {2000000, 1200, 3, 35000, 4800, true},
      // The records allow no level above 3: it counts as 3.
      {2000000, 1200, 9, 35000, 4800, true},
      // A line length of 0, and a quotient past 32 bits, expose no line.
      {10000, 0, 0, 0, 0, false},
      {0xFFFFFFFF, 1, 3, 0, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " us at " << c.line_length << " level " << c.level);
    const Exposure2C01 e = ExposureOf2C01(c.time_us, c.line_length, c.level);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.line_length, c.used_length);
    EXPECT_EQ(e.line_changed, c.changed);
  }
}

TEST(Model123BArithmetic, GainRowsInTheirHold) {
  EXPECT_EQ(Rows(GainRows2C01(300)), (Pairs{{0x0104, 0x0100}, {0x3056, 0x11CE}, {0x3058, 0x11DA}, {0x305A, 0x11FC},
                                            {0x305C, 0x11CE}, {0x0104, 0}}));
  EXPECT_EQ(Rows(GainRows2C01(100)), (Pairs{{0x0104, 0x0100}, {0x3056, 0x1069}, {0x3058, 0x1078}, {0x305A, 0x10D2},
                                            {0x305C, 0x1069}, {0x0104, 0}}));
}

TEST(Model123BArithmetic, MultiplierBySpeed) {
  const uint16_t kExpected[] = {30, 40, 48, 56, 0, 0};
  for (uint16_t level = 0; level < std::size(kExpected); ++level) EXPECT_EQ(MultiplierOf2C01(level), kExpected[level]);
}

TEST(Model123BArithmetic, WindowAndFrameTimingByResolution) {
  struct Case {
    uint8_t index;
    uint16_t w, h, x, y;
    bool usb3, bin_skip;
    uint16_t x_size, y_size, x_start, y_start, x_end, y_end, frame_length, read_mode;
    uint32_t line_length;
    uint16_t crop, t1, t5;
  };
  const Case kCases[] = {
      {0, 3664, 2748, 0, 0, true, false, 3672, 2756, 92, 4, 3763, 2759, 3012, 577, 3900, 4, 100, 12016},
      {0, 3664, 2748, 0, 0, false, true, 3672, 2756, 92, 4, 3763, 2759, 3012, 577, 8600, 4, 100, 12016},
      {0, 192, 32, 3472, 0, true, false, 200, 40, 3564, 4, 3763, 43, 296, 577, 3900, 4, 100, 12016},
      {1, 1832, 1374, 0, 0, true, true, 1836, 1378, 92, 4, 3761, 2757, 1604, 707, 2200, 2, 50, 6016},
      {1, 1832, 1374, 0, 0, false, false, 1836, 1378, 92, 4, 3761, 2757, 1604, 1731, 4200, 2, 50, 6016},
      {2, 912, 686, 0, 0, true, true, 916, 690, 92, 4, 3749, 2757, 904, 967, 1200, 2, 20, 3016},
      {2, 912, 686, 0, 0, true, false, 916, 690, 92, 4, 3749, 2757, 904, 1991, 2040, 2, 20, 3016},
      {2, 912, 686, 0, 0, false, true, 916, 690, 92, 4, 3749, 2757, 904, 967, 2040, 2, 20, 3016},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " usb3 " << c.usb3 << " bin/skip " << c.bin_skip);
    const Window2C01 v = WindowOf2C01(RowCModel123B().lines, c.index, c.w, c.h, c.x, c.y, c.usb3, c.bin_skip);
    EXPECT_EQ(v.x_size, c.x_size);
    EXPECT_EQ(v.y_size, c.y_size);
    EXPECT_EQ(v.x_start, c.x_start);
    EXPECT_EQ(v.y_start, c.y_start);
    EXPECT_EQ(v.x_end, c.x_end);
    EXPECT_EQ(v.y_end, c.y_end);
    EXPECT_EQ(v.frame_length, c.frame_length);
    EXPECT_EQ(v.read_mode, c.read_mode);
    EXPECT_EQ(v.line_length, c.line_length);
    // The interface chip: the output, crop starts, line and frame length with their
    // blankings, T1-T5.
    EXPECT_EQ(v.timing.width, c.w);
    EXPECT_EQ(v.timing.height, c.h);
    EXPECT_EQ(v.timing.h_crop, c.crop);
    EXPECT_EQ(v.timing.v_crop, c.crop);
    EXPECT_EQ(v.timing.line_length, c.line_length);
    EXPECT_EQ(v.timing.h_blank, c.line_length - c.x_size);
    EXPECT_EQ(v.timing.frame_length, c.frame_length);
    EXPECT_EQ(v.timing.v_blank, c.frame_length - c.y_size);
    EXPECT_EQ(v.timing.t[0], c.t1);
    EXPECT_EQ(v.timing.t[4], c.t5);
  }
  const Window2C01 v = WindowOf2C01(RowCModel123B().lines, 0, 3664, 2748, 0, 0, true, false);
  EXPECT_EQ(Rows(WindowRows2C01(v)),
            (Pairs{{0x0104, 0x0100}, {0x300C, 3900}, {0x0344, 92}, {0x0348, 3763}, {0x0346, 4}, {0x034A, 2759},
                   {0x034C, 3672}, {0x034E, 2756}, {0x3040, 577}, {0x300A, 3012}, {0x3170, 0x0071}, {0x0104, 0},
                   {0x301A, 0x10DE}}));
  EXPECT_EQ(v.timing.t[1], 100);
  EXPECT_EQ(v.timing.t[2], 116);
  EXPECT_EQ(v.timing.t[3], 12000);
}

TEST(Model123BArithmetic, TablesAsGiven) {
  const Pairs pll = Rows(PllTable2C01());
  ASSERT_EQ(pll.size(), 10u);
  EXPECT_EQ(pll.front(), (std::pair<uint32_t, uint32_t>{0x0100, 0}));
  EXPECT_EQ(pll[7], (std::pair<uint32_t, uint32_t>{0x0306, 0x0020}));
  EXPECT_EQ(pll.back(), (std::pair<uint32_t, uint32_t>{0xFFFF, 30})) << "30 ms after the PLL";
  const Pairs setup = Rows(SetupTable2C01());
  ASSERT_EQ(setup.size(), 16u);
  EXPECT_EQ(setup.front(), (std::pair<uint32_t, uint32_t>{0x316C, 0x0429}));
  EXPECT_EQ(setup.back(), (std::pair<uint32_t, uint32_t>{0x301E, 0x00A8}));
  const Pairs bridge = Rows(BridgeTable2C01());
  ASSERT_EQ(bridge.size(), 43u);
  EXPECT_EQ(bridge[32], (std::pair<uint32_t, uint32_t>{0x275A, 0}));
}

// ---- On the simulated camera ----------------------------------------------------------

class Model123BTest : public C2630DriverTest<CModel123B, Row2C01> {
 protected:
  CModel123B& Open123B(size_t record = kRecord123B) {
    return Open(record, record == kRecord123B ? "SIM-M123B" : "SIM-M123B-USB2", RowCModel123B());
  }
  CModel123B& OpenOn(const camsim::Profile& profile) {
    return C2630DriverTest::OpenOn(profile, kRecord123B, RowCModel123B());
  }
  const camsim::Profile& WithChipId(uint32_t id) { return variant_.Of("SIM-M123B", 0x3000, id); }

  camsim::Profile profile_;
};

// The open's legacy allowance sends nothing on this base (its first legacy steps have no
// request): the open is the device's, with no sensor access.
TEST_F(Model123BTest, TheOpenTouchesNeitherSensorNorInterfaceChip) {
  Open123B();
  EXPECT_TRUE(SensorReads(*cam, 0).empty());
  EXPECT_TRUE(SensorWrites(*cam, 0).empty());
  EXPECT_TRUE(BridgeWrites(*cam, 0).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

struct StartCase {
  const char* name;
  size_t record;
  uint8_t index;
  uint16_t width, height;
};

class Model123BStartTest : public Model123BTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Model123BStartTest, FormatLegacyStepBridgeChipIdTablesWindowTimingSpeedExposure) {
  const StartCase& c = GetParam();
  CModel123B& d = Open123B(c.record);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(c.index), S_OK);

  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, c.width);
  EXPECT_EQ(format[0].wire_index, c.height);
  ASSERT_EQ(Requests(*cam, mark, 0x01).size(), 1u);

  // The interface chip: the older programme (42 writes and a pause), then the frame timing.
  const Window2C01 v = WindowOf2C01(RowCModel123B().lines, c.index, c.width, c.height, 0, 0, d.usb3(), d.m_skip.load() != 0);
  Pairs bridge = Rows(BridgeTable2C01());
  bridge.erase(std::remove(bridge.begin(), bridge.end(), std::pair<uint32_t, uint32_t>{0xFFFF, 10}), bridge.end());
  ASSERT_EQ(bridge.size(), 42u);
  Append(bridge, Rows(BridgeTimingRowsOf(v.timing, false)));
  EXPECT_EQ(BridgeWrites(*cam, mark), bridge);

  // The chip id once, read at once: no reset, no 100 ms.
  EXPECT_EQ(SensorReads(*cam, mark), std::vector<uint32_t>{0x3000});

  // PLL (its pause is no write), set-up, window, speed, exposure, control words.
  Pairs expected = Rows(PllTable2C01());
  expected.pop_back();
  Append(expected, Rows(SetupTable2C01()));
  Append(expected, Rows(WindowRows2C01(v)));
  const uint16_t multiplier = MultiplierOf2C01(d.m_speed);
  expected.push_back({0x0100, 1});
  if (multiplier != 0) expected.push_back({0x0306, multiplier});
  expected.push_back({0x0100, 0x0101});
  const Pairs sensor = SensorWrites(*cam, mark);
  ASSERT_GE(sensor.size(), expected.size() + 3);
  EXPECT_EQ(Pairs(sensor.begin(), sensor.begin() + expected.size()), expected);
  EXPECT_EQ(d.line_length(), v.line_length);
  EXPECT_EQ(Reg(0x3012), ExposureOf2C01(d.PlbGetExpoTime(), v.line_length, d.m_speed).lines);
  EXPECT_EQ(Pairs(sensor.end() - 2, sensor.end()), (Pairs{{0x301D, 0x0100}, {0x301A, 0x50DC}}));
  EXPECT_EQ(Reg(0x0104), 0u);

  ExpectAFrameOf(d, c.width, c.height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Model123BStartTest,
                         ::testing::Values(StartCase{"Full", kRecord123B, 0, 3664, 2748},
                                           StartCase{"Bin2", kRecord123B, 1, 1832, 1374},
                                           StartCase{"Bin4", kRecord123B, 2, 912, 686},
                                           StartCase{"Usb2Full", kRecord123B + 1, 0, 3664, 2748},
                                           StartCase{"Usb2Bin4", kRecord123B + 1, 2, 912, 686}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Model123BTest, AChipIdThatNeverComesFailsTheStartBeforeAnySensorWrite) {
  for (uint32_t id : {0x2C02u, 0x012Cu, 0u}) {
    SCOPED_TRACE(id);
    CModel123B& d = OpenOn(WithChipId(id));
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    const ostrel::testing::CollectedTrace lines;
    EXPECT_EQ(d.StartCamera(0), kIdTimeout);
    char line[64];
    std::snprintf(line, sizeof line, "InitSensor: chipid timeout, chipid = 0x%04x", id & 0xFFFF);
    EXPECT_EQ(lines.Count(line), 1u);
    EXPECT_GT(win::TickCount64() - start, 2000u);
    // Read at once and every 50 ms: at 2000 ms it goes on, at 2050 ms it gives up.
    EXPECT_EQ(SensorReads(*cam, mark).size(), 42u);
    EXPECT_TRUE(SensorWrites(*cam, mark).empty());
    Replug();
  }
}

// The gain's hold is released when a gain write fails; the failure is answered.
TEST_F(Model123BTest, AFailedGainWriteStillReleasesTheHold) {
  CModel123B& d = Open123B();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (uint32_t passing : {1u, 2u, 4u}) {
    SCOPED_TRACE(passing);
    const size_t mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1, .stall_after = passing});
    EXPECT_TRUE(FAILED(d.SetExpoGainInternal(300)));
    const Pairs sensor = SensorWrites(*cam, mark);
    ASSERT_EQ(sensor.size(), passing + 1);
    EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x0104, 0}));
    EXPECT_EQ(Reg(0x0104), 0u);
  }
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(300), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), Rows(GainRows2C01(300)));
}

TEST_F(Model123BTest, AFailedWindowWriteStillReleasesTheHoldAndSkipsTheControlWord) {
  CModel123B& dry = Open123B();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(dry.StartCamera(0), S_OK);
  const int64_t before = RequestsBeforeWrite(*cam, mark, 0x0346, 4);
  ASSERT_GT(before, 0);
  Replug();

  CModel123B& d = Open123B();
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = uint32_t(before)});
  EXPECT_EQ(d.StartCamera(0), S_OK) << "the window's result is not the start's";
  const Pairs sensor = SensorWrites(*cam, mark);
  // The window's hold (the PLL table opens one of its own before).
  const auto hold = std::find(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x300C, 3900}) - 1;
  ASSERT_EQ(*hold, (std::pair<uint32_t, uint32_t>{0x0104, 0x0100}));
  // 0x300C, 0x0344, 0x0348 went; 0x0346 failed; the release followed.
  EXPECT_EQ(*(hold + 4), (std::pair<uint32_t, uint32_t>{0x0104, 0}));
  EXPECT_EQ(std::count(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x301A, 0x10DE}), 0);
  EXPECT_EQ(Reg(0x0104), 0u);
  EXPECT_EQ(BridgeWrites(*cam, mark).size(), 42u + 27u) << "the frame timing still";
}

// The multiplier's failure is answered although streaming came back on.
TEST_F(Model123BTest, SpeedAnswersItsFirstFailureAndRestartsStreaming) {
  CModel123B& d = Open123B();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(1, true)));
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x0100, 1}, {0x0100, 0x0101}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeedInternal(2, true), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x0100, 1}, {0x0306, 48}, {0x0100, 0x0101}}));
  EXPECT_EQ(d.line_length(), 3900u) << "the line length stays";
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeedInternal(4, true), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x0100, 1}, {0x0100, 0x0101}})) << "no multiplier";
}

TEST_F(Model123BTest, ExposureFollowsTheSpeedAndDoublesTheLine) {
  CModel123B& d = Open123B(kRecord123B + 1);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.line_length(), 8600u);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3012, 52}}));
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ASSERT_EQ(d.line_length(), 2040u);
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  // (2e6 x 84 + 1020) / 2040 = 82353: one halving.
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x300C, 4080}, {0x3012, 41176}}));
  EXPECT_EQ(d.line_length(), 4080u);
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
}

TEST_F(Model123BTest, AlignRoiToEightColumnsAndTheLeastWindow) {
  CModel123B& d = Open123B();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.AlignRoi({0, 0, 100, 10}), (RoiRect{0, 0, 192, 32}));
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 3664, 2748}));
  EXPECT_EQ(d.AlignRoi({3660, 2747, 3664, 2748}), (RoiRect{3472, 2716, 3664, 2748}));
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 1832, 1374}));
}

TEST_F(Model123BTest, TheRegionWriteRestartsTheSensorWithTheWindowOffsetFromTheRightEdge) {
  CModel123B& d = Open123B();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi(d.AlignRoi({0, 0, 100, 10})), S_OK);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, 192);
  EXPECT_EQ(format[0].wire_index, 32);
  // x offset 3664 - 192 = 3472.
  EXPECT_EQ(Reg(0x0344), 3564u);
  EXPECT_EQ(Reg(0x034C), 200u);
  EXPECT_EQ(Reg(0x034E), 40u);
  const Pairs sensor = SensorWrites(*cam, mark);
  EXPECT_EQ(std::count_if(sensor.begin(), sensor.end(), [](const auto& p) { return p.first == 0x0103; }), 0);
  EXPECT_EQ(sensor.back().first, 0x0104u) << "the gain's hold released last";
}

TEST_F(Model123BTest, ARegionWriteWithoutTheChipIdWritesNoSensorRegister) {
  CModel123B& d = OpenOn(WithChipId(0x1234));
  const size_t mark = cam->trace().Mark();
  const ostrel::testing::CollectedTrace lines;
  EXPECT_EQ(d.ApplyRoi({0, 0, 192, 32}), kIdTimeout);
  EXPECT_EQ(lines.Count("chipid"), 0u) << "the region write gives up without a line";
  EXPECT_TRUE(SensorWrites(*cam, mark).empty());
  // The stream the region write held runs on.
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
}

TEST_F(Model123BTest, ABinSkipChangeOnlyMarksTheRegionForRewriting) {
  CModel123B& d = Open123B();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.m_roi_changed = 0;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u);
  d.m_skip = 0;
  (void)d.ApplyRoi({});
  EXPECT_EQ(Reg(0x3040), 1991u);
  EXPECT_EQ(d.line_length(), 2040u);
  d.m_skip = 1;
  (void)d.ApplyRoi({});
  EXPECT_EQ(Reg(0x3040), 967u);
  EXPECT_EQ(d.line_length(), 1200u);
}

TEST_F(Model123BTest, TheStillSwitchRestartsTheSensorBetweenLegacySteps) {
  CModel123B& d = Open123B();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Requests(*cam, mark, 0x11).at(0).wire_value, 1832);
}

// Firmware below revision 2 wants 50 ms after the close.
TEST_F(Model123BTest, TheCloseWaitsOnOldFirmware) {
  uint64_t elapsed[2] = {};
  for (uint16_t firmware : {uint16_t(1), uint16_t(2)}) {
    profile_ = *camsim::FindProfile("SIM-M123B");
    profile_.bcd_device = firmware;
    CModel123B& d = OpenOn(profile_);
    const uint64_t start = win::TickCount64();
    d.CloseUSB();
    elapsed[firmware - 1] = win::TickCount64() - start;
    Replug();
  }
  EXPECT_GE(elapsed[0], elapsed[1] + 50);
  EXPECT_LT(elapsed[1], 50u);
}

// ---- Through the exported C API ----

class Model123BCameraTest : public C2630CameraTest {};

TEST_F(Model123BCameraTest, OpensStreamsAndStops) {
  ExpectOpensStreamsAndStops({kRecord123B, "SIM-M123B", 3664, 2748, 300, Rows(GainRows2C01(300)), 0x3000, 0});
}

TEST_F(Model123BCameraTest, AWrongChipIdFailsTheStart) {
  ExpectAWrongChipIdFailsTheStart({kRecord123B, "SIM-M123B", 3664, 2748, 100, {}, 0x3000, 0x012C});
}

}  // namespace
}  // namespace ostrel::models::cmos_a
