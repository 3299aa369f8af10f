// Cameras 1375 and 1396: exposure, gain, line length, window and region by table; on the
// simulated camera the open that only opens the device, the sensor start at every
// resolution (format, legacy step, interface chip, the chip-id wait, reset, tables,
// window, line length, exposure, control word), frames of each resolution, a chip id that
// never comes, a failed write inside the window's hold, the region write and the still
// switch between legacy steps. Then through the exported C API: open, start, frames,
// exposure and gain, no trigger input, stop, and the wrong chip id.
#include "models/common/model_1375.h"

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

constexpr size_t kRecord1375 = 247;  // USB 3; 248 its USB 2 twin
constexpr size_t kRecord1396 = 625;

// ---- Arithmetic ----------------------------------------------------------------------

TEST(Model1375Arithmetic, ExposureLinesAndTheDoubledLineLength) {
  struct Case {
    uint32_t time_us;
    uint16_t line_length;
    uint32_t lines;
    uint16_t used_length;
    bool changed;
  };
  const Case kCases[] = {
      {10000, 5880, 325, 5880, false},
      {1000000, 5880, 32538, 5880, false},
      {0, 5880, 0, 5880, false},
      // 103418 lines: one halving.
      {2000000, 3700, 51709, 7400, true},
      // 2 s at the shortest line (USB 3, 4 x 4, fastest): still one halving.
      {2000000, 3608, 53027, 7216, true},
      // 0xFFFF lines fit; one more does not.
      {342535, 1000, 65535, 1000, false},
      {342541, 1000, 32768, 2000, true},
      // A line length of 0 exposes no line and changes nothing.
      {10000, 0, 0, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " us at " << c.line_length);
    const Exposure0457 e = ExposureOf0457(c.time_us, c.line_length);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.line_length, c.used_length);
    EXPECT_EQ(e.line_changed, c.changed);
  }
}

TEST(Model1375Arithmetic, GainCodes) {
  struct Case {
    uint16_t gain;
    uint16_t code;
  };
  const Case kCases[] = {{100, 0x2000}, {150, 0x2008}, {199, 0x2010}, {200, 0x2010}, {201, 0x2010},
                         {300, 0x3010}, {400, 0x4010}, {500, 0x5010},
                         // Below unity the gain counts as 100 %.
                         {99, 0x2000},  {0, 0x2000}};
  for (const Case& c : kCases) EXPECT_EQ(GainCode0457(c.gain), c.code) << c.gain;
}

TEST(Model1375Arithmetic, LineLengthBySpeed) {
  struct Case {
    uint16_t base, level;
    bool usb3;
    uint16_t length;
  };
  const Case kCases[] = {{3700, 0, true, 7400}, {3700, 1, true, 4810}, {3700, 2, true, 3700},
                         {3000, 0, false, 13200}, {3000, 1, false, 8400}, {3000, 2, false, 6600},
                         {5880, 2, true, 5880},   {5880, 7, true, 5880},  {1636, 2, false, 3599},
                         {0, 0, true, 0}};
  for (const Case& c : kCases) {
    EXPECT_EQ(LineLengthOf0457(c.base, c.level, c.usb3), c.length) << c.base << " " << c.level << " " << c.usb3;
  }
}

TEST(Model1375Arithmetic, WindowByResolution) {
  struct Case {
    uint8_t index;
    uint16_t w, h, x, y;
    bool usb3, bin_skip;
    Window0457 v;
  };
  const Case kCases[] = {
      {0, 2592, 1944, 0, 0, true, false, {{2600, 1952, 4, 4, 2603, 1955, 2092, 0x4041}, 5880, 4}},
      {0, 320, 32, 100, 50, false, false, {{328, 40, 104, 54, 431, 93, 180, 0x4041}, 3608, 4}},
      {1, 1296, 972, 0, 0, true, true, {{1300, 976, 4, 4, 2601, 1953, 1046, 0x40C3}, 3700, 2}},
      {1, 1296, 972, 0, 0, false, false, {{1300, 976, 4, 4, 2601, 1953, 1046, 0x48C3}, 3000, 2}},
      {2, 648, 486, 0, 0, true, true, {{652, 490, 4, 4, 2605, 1957, 530, 0x41C7}, 3700, 2}},
      {2, 648, 486, 0, 0, false, false, {{652, 490, 4, 4, 2605, 1957, 530, 0x49C7}, 1636, 2}},
      // Any other index takes index 0's column.
      {5, 320, 32, 0, 0, true, false, {{328, 40, 4, 4, 331, 43, 180, 0x4041}, 3608, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.index));
    const Window0457 v = WindowOf0457(c.index, c.w, c.h, c.x, c.y, c.usb3, c.bin_skip);
    EXPECT_EQ(v.x_size, c.v.x_size);
    EXPECT_EQ(v.y_size, c.v.y_size);
    EXPECT_EQ(v.x_start, c.v.x_start);
    EXPECT_EQ(v.y_start, c.v.y_start);
    EXPECT_EQ(v.x_end, c.v.x_end);
    EXPECT_EQ(v.y_end, c.v.y_end);
    EXPECT_EQ(v.frame_length, c.v.frame_length);
    EXPECT_EQ(v.read_mode, c.v.read_mode);
    EXPECT_EQ(v.base_line_length, c.v.base_line_length);
    EXPECT_EQ(v.crop, c.v.crop);
  }
  // The sensor rows sit in the hold, in the sensor's order.
  const Window0457 v = WindowOf0457(1, 1296, 972, 0, 0, true, true);
  EXPECT_EQ(Rows(WindowRows0457(v)), (Pairs{{0x0104, 0x0100}, {0x0344, 4}, {0x0348, 2601}, {0x0346, 4},
                                            {0x034A, 1953}, {0x034C, 1300}, {0x034E, 976}, {0x3040, 0x40C3},
                                            {0x300A, 1046}, {0x0104, 0}}));
  EXPECT_EQ(Rows(BridgeWindowRows0457(1296, 972, 2)),
            (Pairs{{0x2710, 0x73}, {0x2720, 2}, {0x2721, 0}, {0x2722, 2}, {0x2723, 0}, {0x2724, 0x10},
                   {0x2725, 0x05}, {0x2726, 0xCC}, {0x2727, 0x03}}));
}

TEST(Model1375Arithmetic, TablesHoldTheirGivenRows) {
  EXPECT_EQ(Rows(PllTable0457()), (Pairs{{0x0300, 5}, {0x0302, 1}, {0x0304, 0x0303}, {0x0306, 0x785D},
                                         {0x0308, 0x000A}, {0x030A, 1}}));
  const Pairs setup = Rows(SetupTable0457());
  ASSERT_EQ(setup.size(), 292u);
  EXPECT_EQ(Pairs(setup.begin(), setup.begin() + 5),
            (Pairs{{0x301A, 0x0210}, {0x3042, 0}, {0x3044, 0x4580}, {0x30EE, 0x1136}, {0x3120, 1}}));
  EXPECT_EQ(Pairs(setup.end() - 9, setup.end()),
            (Pairs{{0x301A, 0x0210}, {0x301E, 0x00A8}, {0x301A, 0x0218}, {0x30EE, 0x1136}, {0x3F2C, 0x442E},
                   {0x301A, 0x0210}, {0x301E, 0x001A}, {0x301A, 0x0218}, {0x3120, 5}}));
  // The analogue block: every register of 0x3D00-0x3EDE once, in order.
  std::vector<uint32_t> block;
  for (const auto& [reg, value] : setup) {
    if (reg >= 0x3D00 && reg <= 0x3EDE) block.push_back(reg);
  }
  ASSERT_EQ(block.size(), 240u);
  for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], 0x3D00 + 2 * i);
  // No row of the table touches what the driver itself writes.
  for (const auto& [reg, value] : setup) {
    for (uint32_t own : {0x0104u, 0x0103u, 0x3012u, 0x300Cu, 0x300Au, 0x3040u, 0x305Eu}) EXPECT_NE(reg, own);
    EXPECT_FALSE(reg >= 0x0300 && reg <= 0x034E) << reg;
  }
  const Pairs bridge = Rows(BridgeTable0457());
  ASSERT_EQ(bridge.size(), 70u);
  EXPECT_EQ(bridge[31], (std::pair<uint32_t, uint32_t>{0x27D0, 0x23}));
  EXPECT_EQ(bridge[57], (std::pair<uint32_t, uint32_t>{0x27F5, 0x20}));
  EXPECT_EQ(bridge[60], (std::pair<uint32_t, uint32_t>{0x275A, 3}));
}

// ---- On the simulated camera ----------------------------------------------------------

class Model1375Test : public C2630DriverTest<CModel1375, Row0457> {
 protected:
  CModel1375& Open1375() { return Open(kRecord1375, "SIM-M1375", RowCModel1375()); }
  // A camera whose sensor answers `id` at 0x0000.
  const camsim::Profile& WithChipId(uint32_t id) { return variant_.Of("SIM-M1375", 0x0000, id); }
};

TEST_F(Model1375Test, TheOpenOnlyOpensTheDevice) {
  Open1375();
  EXPECT_TRUE(SensorReads(*cam, 0).empty()) << "the id is asked at the sensor start";
  EXPECT_TRUE(SensorWrites(*cam, 0).empty());
  EXPECT_TRUE(BridgeWrites(*cam, 0).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

struct StartCase {
  const char* name;
  size_t record;
  const char* profile;
  const Row0457* row;
  uint8_t index;
  uint16_t width, height;
  uint16_t line_length;  // at the record's default speed
};

class Model1375StartTest : public Model1375Test, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Model1375StartTest, FormatLegacyStepBridgeChipIdTablesWindowSpeedExposure) {
  const StartCase& c = GetParam();
  CModel1375& d = OpenOn(*camsim::FindProfile(c.profile), c.record, *c.row);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(c.index), S_OK);

  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, c.width);
  EXPECT_EQ(format[0].wire_index, c.height);
  const std::vector<Op> legacy = Requests(*cam, mark, 0x01);
  ASSERT_EQ(legacy.size(), 1u);
  EXPECT_EQ(legacy[0].wire_value, 2);

  // The interface chip: its programme, then the window.
  const Window0457 v = WindowOf0457(c.index, c.width, c.height, 0, 0, d.usb3(), d.m_skip.load() != 0);
  Pairs bridge = Rows(BridgeTable0457());
  Append(bridge, Rows(BridgeWindowRows0457(c.width, c.height, v.crop)));
  EXPECT_EQ(BridgeWrites(*cam, mark), bridge);

  // The chip id once (it matched), 100 ms after the programme and before any sensor write.
  EXPECT_EQ(SensorReads(*cam, mark), std::vector<uint32_t>{0x0000});
  const std::vector<Op> reads = cam->trace().Since(mark, OpKind::kRegisterRead);
  const std::vector<Op> writes = cam->trace().Since(mark, OpKind::kRegisterWrite);
  const Op* last_bridge = nullptr;
  const Op* first_sensor = nullptr;
  for (const Op& op : writes) {
    if (op.space == Space::kFpga && op.time_ns < reads[0].time_ns) last_bridge = &op;
    if (op.space == Space::kRegister && first_sensor == nullptr) first_sensor = &op;
  }
  ASSERT_NE(last_bridge, nullptr);
  ASSERT_NE(first_sensor, nullptr);
  EXPECT_GE((reads[0].time_ns - last_bridge->time_ns) / 1000000, 100u);
  EXPECT_GE((first_sensor->time_ns - reads[0].time_ns) / 1000000, 0u);

  // The sensor: reset, PLL and set-up tables, the window in its hold, the line length of
  // the speed, the exposure in lines, the control word.
  const Pairs sensor = SensorWrites(*cam, mark);
  Pairs expected = {{0x0103, 1}};
  Append(expected, Rows(PllTable0457()));
  Append(expected, Rows(SetupTable0457()));
  Append(expected, Rows(WindowRows0457(v)));
  ASSERT_GT(sensor.size(), expected.size() + 2);
  EXPECT_EQ(Pairs(sensor.begin(), sensor.begin() + expected.size()), expected);
  EXPECT_EQ(sensor[expected.size()], (std::pair<uint32_t, uint32_t>{0x300C, c.line_length}));
  EXPECT_EQ(d.line_length(), c.line_length);
  EXPECT_EQ(d.base_line_length(), v.base_line_length);
  const Exposure0457 e = ExposureOf0457(d.PlbGetExpoTime(), c.line_length);
  EXPECT_EQ(Reg(0x3012), e.lines);
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x021C}));
  EXPECT_EQ(Reg(0x0104), 0u) << "the hold is released";

  // Frames of the resolution's geometry.
  ExpectAFrameOf(d, c.width, c.height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Line lengths at the default speed 2: the base x 10 / 10 with a USB 3 record, x 22 / 10
// without one (and always on 1396).
INSTANTIATE_TEST_SUITE_P(
    Resolutions, Model1375StartTest,
    ::testing::Values(StartCase{"M1375Full", kRecord1375, "SIM-M1375", &RowCModel1375(), 0, 2592, 1944, 5880},
                      StartCase{"M1375Bin2", kRecord1375, "SIM-M1375", &RowCModel1375(), 1, 1296, 972, 3700},
                      StartCase{"M1375Bin4", kRecord1375, "SIM-M1375", &RowCModel1375(), 2, 648, 486, 3700},
                      StartCase{"M1375Usb2Bin2", kRecord1375 + 1, "SIM-M1375-USB2", &RowCModel1375(), 1, 1296, 972,
                                6600},
                      StartCase{"M1396Full", kRecord1396, "SIM-M1396", &RowCModel1396(), 0, 2592, 1944, 12936},
                      StartCase{"M1396Bin4", kRecord1396, "SIM-M1396", &RowCModel1396(), 2, 648, 486, 3599}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Model1375Test, AChipIdThatNeverComesFailsTheStartBeforeAnySensorWrite) {
  for (uint32_t id : {0x0458u, 0x5704u, 0x0000u, 0xFFFFu}) {
    SCOPED_TRACE(id);
    CModel1375& d = OpenOn(WithChipId(id), kRecord1375, RowCModel1375());
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    const ostrel::testing::CollectedTrace lines;
    EXPECT_EQ(d.StartCamera(0), kIdTimeout);
    char line[64];
    std::snprintf(line, sizeof line, "InitSensor: chipid timeout, chipid = 0x%04x", id & 0xFFFF);
    EXPECT_EQ(lines.Count(line), 1u);
    EXPECT_EQ(lines.Count("chipid mismatch"), 0u);
    // A read every 100 ms; at 2000 ms it has not given up yet, after more than that it has.
    EXPECT_GT(win::TickCount64() - start, 2000u);
    EXPECT_EQ(SensorReads(*cam, mark).size(), 21u);
    EXPECT_TRUE(SensorWrites(*cam, mark).empty()) << "no reset, no table";
    EXPECT_EQ(BridgeWrites(*cam, mark).size(), 70u) << "the programme came before";
    Replug();
  }
}

// A failed read counts as no id: the wait goes on, and the camera answering later ends it.
TEST_F(Model1375Test, FailedIdReadsAreRetried) {
  CModel1375& d = Open1375();
  // The format, the legacy step and the programme pass; the first two id reads fail.
  cam->SetFaults({.stall_next = 2, .stall_after = 72});
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Requests(*cam, mark, 0x0A).size(), 3u);
}

// A write that fails inside the window's hold ends the list but not the hold's release:
// the sensor takes later timing again. The start goes on (the window's result is not
// its own) and the speed and exposure still reach the sensor.
TEST_F(Model1375Test, AFailedWindowWriteStillReleasesTheHold) {
  for (uint32_t reg : {0x0344u, 0x3040u, 0x300Au}) {
    SCOPED_TRACE(reg);
    CModel1375& dry = Open1375();
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(dry.StartCamera(1), S_OK);
    const Window0457 v = WindowOf0457(1, 1296, 972, 0, 0, true, dry.m_skip.load() != 0);
    const uint32_t value = reg == 0x0344 ? v.x_start : reg == 0x3040 ? v.read_mode : v.frame_length;
    const int64_t before = RequestsBeforeWrite(*cam, mark, reg, value);
    ASSERT_GT(before, 0);
    Replug();

    CModel1375& d = Open1375();
    mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1, .stall_after = uint32_t(before)});
    EXPECT_EQ(d.StartCamera(1), S_OK);
    const Pairs sensor = SensorWrites(*cam, mark);
    const auto hold = std::find(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x0104, 0x0100});
    ASSERT_NE(hold, sensor.end());
    // The rows after the failed one are not written; the release is.
    EXPECT_EQ(std::find(hold, sensor.end(), std::pair<uint32_t, uint32_t>{reg, value}), sensor.end());
    EXPECT_EQ(*(hold + (reg == 0x0344 ? 1 : reg == 0x3040 ? 7 : 8)), (std::pair<uint32_t, uint32_t>{0x0104, 0}));
    EXPECT_EQ(Reg(0x0104), 0u);
    EXPECT_EQ(Reg(0x300C), 3700u);
    EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x021C}));
    Replug();
  }
}

// A failed request ends the start where it happened and the control word never comes.
TEST_F(Model1375Test, AFailedRequestEndsTheStartThere) {
  struct Case {
    const char* name;
    camsim::Faults faults;
    size_t bridge_writes;
    size_t sensor_writes;
  };
  const Case kCases[] = {
      {"format request", {.stall_request = 0x11}, 0, 0},
      {"legacy step", {.stall_request = 0x01}, 0, 0},
      // The format request, the legacy step and four programme rows pass; the fifth fails.
      {"fifth programme row", {.stall_next = 1, .stall_after = 6}, 4, 0},
      // The reset is the first sensor write.
      {"reset", {.stall_next = 1, .stall_after = 73}, 70, 0},
      // The third PLL row.
      {"PLL table", {.stall_next = 1, .stall_after = 76}, 70, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CModel1375& d = Open1375();
    const size_t mark = cam->trace().Mark();
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    EXPECT_EQ(BridgeWrites(*cam, mark).size(), c.bridge_writes);
    EXPECT_EQ(SensorWrites(*cam, mark).size(), c.sensor_writes);
    Replug();
  }
}

TEST_F(Model1375Test, ExposureGainAndSpeedOnTheSensor) {
  CModel1375& d = Open1375();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ASSERT_EQ(d.line_length(), 3700);
  size_t mark = cam->trace().Mark();
  // 2 s at 3700: one halving, 0x300C first; the doubled length stays.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x300C, 7400}, {0x3012, 51709}}));
  EXPECT_EQ(d.line_length(), 7400);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3012, 258}})) << "counted in the doubled length";
  // The speed takes the base again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x300C, 7400}}));
  ASSERT_EQ(d.SetSpeedInternal(2, true), S_OK);
  EXPECT_EQ(d.line_length(), 3700);
  mark = cam->trace().Mark();
  for (uint16_t gain : {uint16_t(100), uint16_t(199), uint16_t(400)}) ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x305E, 0x2000}, {0x305E, 0x2010}, {0x305E, 0x4010}}));
  // A failed write is answered.
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(300)));
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(1, true)));
}

TEST_F(Model1375Test, AlignRoiToEightColumnsAndTheLeastWindow) {
  CModel1375& d = Open1375();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  struct Case {
    RoiRect in, out;
  };
  const Case kCases[] = {
      {{0, 0, 0, 0}, {0, 0, 2592, 1944}},
      {{100, 101, 300, 201}, {96, 100, 416, 202}},
      // At the right edge the window grows leftwards, at the bottom upwards.
      {{2580, 0, 2592, 100}, {2272, 0, 2592, 100}},
      {{0, 1940, 320, 1944}, {0, 1912, 320, 1944}},
      {{8, 8, 1000, 1000}, {8, 8, 1000, 1000}},
      // Rounded to zero on every side: the whole resolution.
      {{0, 1, 0, 0}, {0, 0, 2592, 1944}},
      // Grown from a sliver at the origin.
      {{0, 1, 7, 0}, {0, 0, 320, 32}},
  };
  for (const Case& c : kCases) {
    const RoiRect a = d.AlignRoi(c.in);
    EXPECT_EQ(a, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom << " -> " << a.left
                        << "," << a.top << "," << a.right << "," << a.bottom;
  }
  ASSERT_EQ(d.StartCamera(2), S_OK);
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 648, 486}));
}

TEST_F(Model1375Test, TheRegionWriteRestartsTheSensorWithTheWindowOffsetFromTheRightEdge) {
  CModel1375& d = Open1375();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  const RoiRect roi = d.AlignRoi({96, 100, 416, 202});
  EXPECT_EQ(d.ApplyRoi(roi), S_OK);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, 320);
  EXPECT_EQ(format[0].wire_index, 102);
  // x offset 2592 - 416 = 2176; y offset 100.
  const Window0457 v = WindowOf0457(0, 320, 102, 2176, 100, true, d.m_skip.load() != 0);
  EXPECT_EQ(Reg(0x0344), v.x_start);
  EXPECT_EQ(v.x_start, 2180);
  EXPECT_EQ(Reg(0x0346), 104u);
  EXPECT_EQ(Reg(0x034C), 328u);
  EXPECT_EQ(Reg(0x034E), 110u);
  EXPECT_EQ(d.base_line_length(), 320 + 3288);
  EXPECT_EQ(Reg(0x300C), 3608u);
  EXPECT_EQ(BridgeWrites(*cam, mark).size(), 70u + 9u);
  const Pairs sensor = SensorWrites(*cam, mark);
  EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x0103, 1}));
  EXPECT_NE(std::find(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x301A, 0x021C}), sensor.end());
  EXPECT_EQ(sensor.back().first, 0x305Eu) << "the gain again";
}

TEST_F(Model1375Test, ARegionWriteWithoutTheChipIdWritesNoSensorRegister) {
  CModel1375& d = OpenOn(WithChipId(0x1234), kRecord1375, RowCModel1375());
  const size_t mark = cam->trace().Mark();
  const ostrel::testing::CollectedTrace lines;
  EXPECT_EQ(d.ApplyRoi({0, 0, 320, 32}), kIdTimeout);
  EXPECT_EQ(lines.Count("chipid"), 0u) << "the region write gives up without a line";
  EXPECT_TRUE(SensorWrites(*cam, mark).empty());
  // The stream the region write held runs on.
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
}

TEST_F(Model1375Test, ABinSkipChangeOnlyMarksTheRegionForRewriting) {
  CModel1375& d = Open1375();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_roi_changed = 0;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u) << "nothing written";
  // The region write then brings the read mode of the new bin/skip mode.
  d.m_skip = 0;
  (void)d.ApplyRoi({});
  EXPECT_EQ(Reg(0x3040), 0x48C3u);
  d.m_skip = 1;
  (void)d.ApplyRoi({});
  EXPECT_EQ(Reg(0x3040), 0x40C3u);
}

TEST_F(Model1375Test, TheStillSwitchRestartsTheSensorBetweenLegacySteps) {
  CModel1375& d = Open1375();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, 1296);
  EXPECT_EQ(SensorWrites(*cam, mark).back().first, 0x305Eu) << "the gain after the start-up";
  // A chip id that never comes programmes no sensor and still lets the stream go.
  Replug();
  CModel1375& bad = OpenOn(WithChipId(0x1234), kRecord1375, RowCModel1375());
  const size_t mark2 = cam->trace().Mark();
  (void)bad.SwitchStill(1, 1, 0);
  for (const auto& [reg, value] : SensorWrites(*cam, mark2)) EXPECT_EQ(reg, 0x305Eu) << "only the gain";
  EXPECT_EQ(LegacySteps(mark2), (std::vector<uint16_t>{4, 2, 3}));
}

// ---- Through the exported C API ----

class Model1375CameraTest : public C2630CameraTest {};

TEST_F(Model1375CameraTest, OpensStreamsAndStops) {
  ExpectOpensStreamsAndStops({kRecord1375, "SIM-M1375", 2592, 1944, 400, {{0x305E, 0x4010}}, 0x0000, 0});
  ExpectOpensStreamsAndStops({kRecord1396, "SIM-M1396", 2592, 1944, 150, {{0x305E, 0x2008}}, 0x0000, 0});
}

TEST_F(Model1375CameraTest, AWrongChipIdFailsTheStart) {
  ExpectAWrongChipIdFailsTheStart({kRecord1375, "SIM-M1375", 2592, 1944, 100, {}, 0x0000, 0x5704});
}

}  // namespace
}  // namespace ostrel::models::cmos_a
