// Cameras 1346, 137B, 1392, 1399 and 14C6 on the simulated camera: the start at every
// resolution with the USB 3 and USB 2 line lengths of each record, frames of each
// resolution, exposure across the doubled line, gain, speed, the region alignment and
// the region write, bin/skip, the still switch; the chip id that never comes at the
// start, at the region write (logged, the stream let go) and at the still switch (its
// failure answered). Then through the exported C API: open, start, frames, exposure and
// gain, no trigger input, stop, and the wrong chip id.
#include "models/cmos_b/model_1346.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include "models/common/c2630_driver_test_support.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using cmos_a::CModel1375;
using cmos_a::Row0457;
using cmos_a::testing::C2630CameraTest;
using cmos_a::testing::C2630DriverTest;
using cmos_a::testing::kIdTimeout;
using cmos_a::testing::SensorWrites;

struct Record1346 {
  const char* name;
  size_t record;
  const char* profile;
  const Row0457* row;
  std::array<std::pair<uint16_t, uint16_t>, 3> sizes;  // by resolution index
  bool usb3;                                          // the record's line lengths
  uint8_t default_index;                              // the record's first resolution
};

constexpr std::array<std::pair<uint16_t, uint16_t>, 3> k5Mp1346 = {{{2592, 1944}, {1296, 972}, {648, 486}}};
constexpr std::array<std::pair<uint16_t, uint16_t>, 3> k5Mp14C6 = {{{2560, 1922}, {1280, 960}, {640, 480}}};

const Record1346 kRecords1346[] = {
    {"M1346", 1056, "SIM-M1346", &RowCModel1346(), k5Mp1346, false, 0},
    {"M137B", 1059, "SIM-M137B", &RowCModel137B(), k5Mp1346, false, 0},
    {"M1392", 1104, "SIM-M1392", &RowCModel1392(), k5Mp1346, true, 0},
    {"M1393", 1105, "SIM-M1392-USB2", &RowCModel1392(), k5Mp1346, false, 0},
    {"M1399", 1159, "SIM-M1399", &RowCModel1399(), k5Mp1346, true, 1},
    {"M139A", 1160, "SIM-M1399-USB2", &RowCModel1399(), k5Mp1346, false, 1},
    {"M14C6", 1161, "SIM-M14C6", &RowCModel14C6(), k5Mp14C6, true, 1},
    {"M14C7", 1162, "SIM-M14C6-USB2", &RowCModel14C6(), k5Mp14C6, false, 1},
};

class Model1346Test : public C2630DriverTest<CModel1375, Row0457> {
 protected:
  CModel1375& Open1346(const Record1346& r) { return OpenOn(*camsim::FindProfile(r.profile), r.record, *r.row); }
  CModel1375& WithChipId(uint32_t id) {
    return OpenOn(variant_.Of("SIM-M1346", 0x0000, id), 1056, RowCModel1346());
  }
};

class Model1346RecordTest : public Model1346Test, public ::testing::WithParamInterface<Record1346> {};

// Every resolution: the window's size, the base line length of the record's connection
// and the line length at speed 0 (factor 20 on USB 3, 44 on USB 2), and a whole frame.
TEST_P(Model1346RecordTest, StartsEveryResolutionWithTheRecordsLineLengths) {
  const Record1346& r = GetParam();
  CModel1375& d = Open1346(r);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  d.m_speed = 0;
  struct Case {
    uint8_t index;
    uint16_t base_usb3, base_usb2;  // 0: the width + 3288
  };
  const Case kCases[] = {{0, 0, 0}, {1, 3700, 3000}, {2, 3700, 1636}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.index));
    const auto [w, h] = r.sizes[c.index];
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const uint16_t base = c.base_usb3 == 0 ? uint16_t(w + 3288) : (r.usb3 ? c.base_usb3 : c.base_usb2);
    EXPECT_EQ(d.base_line_length(), base);
    EXPECT_EQ(Reg(0x300C), uint32_t(base) * (r.usb3 ? 20 : 44) / 10);
    EXPECT_EQ(Reg(0x034C), uint32_t(w + (c.index == 0 ? 8 : 4)));
    EXPECT_EQ(Reg(0x034E), uint32_t(h + (c.index == 0 ? 8 : 4)));
    EXPECT_EQ(Reg(0x300A), uint32_t(h + (c.index == 0 ? 148 : c.index == 1 ? 74 : 44)));
    EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kUnknown), 0u);
    ExpectAFrameOf(d, w, h);
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model1346RecordTest, ::testing::ValuesIn(kRecords1346),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Model1346Test, LineLengthsOf1392AtIndexOneOnBothConnections) {
  // USB 3: base 3700, speed 0 -> 3700 x 20 / 10; USB 2 (1393): 3000 -> 13200.
  for (const auto& [record, profile, base, line] :
       {std::tuple{size_t(1104), "SIM-M1392", 3700, 7400}, std::tuple{size_t(1105), "SIM-M1392-USB2", 3000, 13200}}) {
    SCOPED_TRACE(profile);
    CModel1375& d = OpenOn(*camsim::FindProfile(profile), record, RowCModel1392());
    d.m_speed = 0;
    ASSERT_EQ(d.StartCamera(1), S_OK);
    EXPECT_EQ(d.base_line_length(), base);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x300C), uint32_t(line));
    Replug();
  }
}

TEST_F(Model1346Test, ExposureGainAndSpeed) {
  CModel1375& d = Open1346(kRecords1346[0]);
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.line_length(), 25872);  // (2592 + 3288) x 44 / 10
  struct Expo {
    uint32_t time_us;
    uint32_t lines;
    uint16_t line_length;
  };
  // 10 ms: 1913250 / 25872 -> 73 lines; 10 s: 73950 lines, once halved on a doubled line.
  const Expo kExpo[] = {{10000, 73, 25872}, {10000000, 36975, 51744}};
  for (const Expo& e : kExpo) {
    ASSERT_EQ(d.SetExpoTimeInternal(e.time_us), S_OK);
    EXPECT_EQ(Reg(0x3012), e.lines) << e.time_us;
    EXPECT_EQ(Reg(0x300C), e.line_length) << e.time_us;
  }
  // The next speed change brings the line of its level back.
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(Reg(0x300C), 5880u * 28 / 10);
  ASSERT_EQ(d.SetSpeedInternal(5, true), S_OK);
  EXPECT_EQ(Reg(0x300C), 5880u * 22 / 10);

  struct Gain {
    uint16_t percent, code;
  };
  // Below unity the gain counts as 100 %.
  const Gain kGain[] = {{100, 0x2000}, {150, 0x2008}, {200, 0x2010}, {250, 0x2810}, {50, 0x2000}};
  for (const Gain& g : kGain) {
    ASSERT_EQ(d.SetExpoGainInternal(g.percent), S_OK);
    EXPECT_EQ(Reg(0x305E), g.code) << g.percent;
  }
}

TEST_F(Model1346Test, AlignRoiToEightColumnsAndTheLeastWindow) {
  CModel1375& d = Open1346(kRecords1346[6]);  // 14C6: 2560 x 1922
  ASSERT_EQ(d.StartCamera(0), S_OK);
  struct Case {
    uint8_t index;
    RoiRect in, out;
  };
  const Case kCases[] = {
      {0, {0, 0, 100, 10}, {0, 0, 320, 32}},
      {0, {0, 0, 0, 0}, {0, 0, 2560, 1922}},
      // No more room on the right than on the left: the window grows leftwards.
      {0, {2500, 1900, 2560, 1922}, {2240, 1890, 2560, 1922}},
      {2, {0, 0, 0, 0}, {0, 0, 640, 480}},
      // Edges to the grid (3..13 -> 0..16 x 2..14), then grown to the least window.
      {2, {3, 3, 13, 13}, {0, 2, 320, 34}},
  };
  for (const Case& c : kCases) {
    if (d.m_resolution != c.index) {
      ASSERT_EQ(d.StartCamera(c.index), S_OK);
    }
    const RoiRect a = d.AlignRoi(c.in);
    EXPECT_EQ(a, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom << " -> " << a.left
                        << "," << a.top << "," << a.right << "," << a.bottom;
  }
}

TEST_F(Model1346Test, TheRegionWriteRestartsTheSensorAndFollowsTheBinSkipFlag) {
  CModel1375& d = Open1346(kRecords1346[0]);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_roi_changed = 0;
  EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  d.m_skip = 1;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({96, 100, 416, 202}), S_OK);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  // Offsets at 2 x 2: x = 1296 - 416 = 880 -> 2 x 880 + 4; y 100 -> 204.
  EXPECT_EQ(Reg(0x0344), 1764u);
  EXPECT_EQ(Reg(0x0346), 204u);
  EXPECT_EQ(Reg(0x3040), 0x40C3u) << "skipping";
  EXPECT_EQ(Reg(0x301A), 0x021Cu);
  d.m_skip = 0;
  EXPECT_EQ(d.ApplyRoi({}), S_OK);
  EXPECT_EQ(Reg(0x3040), 0x48C3u) << "binning";
  EXPECT_EQ(Reg(0x034C), 1300u);
}

TEST_F(Model1346Test, AChipIdThatNeverComesFailsTheStartBeforeAnySensorWrite) {
  CModel1375& d = WithChipId(0x1234);
  const ostrel::testing::CollectedTrace lines;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), kIdTimeout);
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x1234"), 1u);
  EXPECT_TRUE(SensorWrites(*cam, mark).empty());
}

// The region write that gives up on the chip id says so and lets the held stream go, on
// every row.
TEST_F(Model1346Test, ARegionWriteWithoutTheChipIdIsLoggedAndLetsTheStreamGo) {
  for (const Record1346& r : kRecords1346) {
    SCOPED_TRACE(r.name);
    CModel1375& d = OpenOn(variant_.Of(r.profile, 0x0000, 0x1234), r.record, *r.row);
    const ostrel::testing::CollectedTrace lines;
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters({0, 0, 320, 32});
    EXPECT_EQ(lines.Count("ApplyRoi: chipid timeout, chipid = 0x1234"), 1u);
    EXPECT_TRUE(SensorWrites(*cam, mark).empty());
    EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
    Replug();
  }
}

// The still switch answers its first failure, not its closing step; the stream is let
// go all the same.
TEST_F(Model1346Test, TheStillSwitchAnswersItsFirstFailure) {
  CModel1375& good = Open1346(kRecords1346[0]);
  ASSERT_EQ(good.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(good.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(good.m_resolution, 1);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Reg(0x034C), 1300u);
  Replug();
  CModel1375& bad = WithChipId(0x1234);
  mark = cam->trace().Mark();
  EXPECT_EQ(bad.SwitchStill(1, 1, 0), kIdTimeout);
  EXPECT_TRUE(SensorWrites(*cam, mark).empty());
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
}

// ---- Through the exported C API ----

class Model1346CameraTest : public C2630CameraTest {};

TEST_F(Model1346CameraTest, OpensStreamsAndStops) {
  for (const Record1346& r : kRecords1346) {
    const auto [w, h] = r.sizes[r.default_index];
    ExpectOpensStreamsAndStops({r.record, r.profile, w, h, 150, {{0x305E, 0x2008}}, 0x0000, 0});
  }
}

TEST_F(Model1346CameraTest, AWrongChipIdFailsTheStart) {
  ExpectAWrongChipIdFailsTheStart({1056, "SIM-M1346", 2592, 1944, 100, {}, 0x0000, 0x5704});
}

}  // namespace
}  // namespace ostrel::models::cmos_b
