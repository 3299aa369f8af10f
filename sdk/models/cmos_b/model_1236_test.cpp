// Camera 1236 on its simulated camera: the start at each resolution (format request,
// legacy step, the chip's programme, the identity, start table, window, timing, clock and
// exposure of the USB 2 record), exposure and clock by index and level, gain, the identity
// that never comes at the start and in a region, the region's window, bin/skip and the
// still switch.
#include "models/cmos_b/model_1236.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "catalogue/trace_capture.h"
#include "models/common/older_bridge_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::OpKind;
using cmos_a::testing::Pairs;
using cmos_a::testing::WrittenRows;

constexpr const char* kProfile1236 = "SIM-M1236";
constexpr size_t kRecord1236 = 1055;

class Camera1236Test : public cmos_a::testing::OlderBridgeSimTest<cmos_a::CModel120F> {
 protected:
  cmos_a::CModel120F& OpenOn(const camsim::Profile& profile) {
    return OlderBridgeSimTest::OpenOn(profile, kRecord1236, RowCModel1236());
  }
  cmos_a::CModel120F& Standard() { return OpenOn(*camsim::FindProfile(kProfile1236)); }
  // The window, clock and exposure writes of a window of `w` x `h` at (`x`, `y`).
  static Pairs WindowWrites1236(cmos_a::CModel120F& d, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
    const cmos_a::Window120F win = cmos_a::Window120FOf(d.index(), d.m_skip != 0, w, h, x, y);
    Pairs p = WrittenRows(win.rows);
    cmos_a::testing::Append(p, WrittenRows(cmos_a::Clock120FOf(d.m_speed, false, d.index())));
    cmos_a::testing::Append(
        p, WrittenRows(cmos_a::Exposure120FOf(win.line_length, d.m_speed, false, d.index(), d.PlbGetExpoTime()).rows));
    return p;
  }
};

TEST_F(Camera1236Test, TheOpenOnlyOpensTheDeviceOnTheUsb2Record) {
  cmos_a::CModel120F& d = Standard();
  EXPECT_FALSE(d.Usb3());
  ExpectTheOpenOnlyOpened();
}

TEST_F(Camera1236Test, StartAtEachResolution) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(index));
    cmos_a::CModel120F& d = Standard();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    const cmos_a::SensorOutput o = d.OutputOf(index);
    cmos_a::testing::ExpectStartPrologue(*cam, mark, o, 0x0000);
    Pairs sensor = WrittenRows(cmos_a::ResetTable120F());
    cmos_a::testing::Append(sensor, WindowWrites1236(d, o.width, o.height, 0, 0));
    EXPECT_EQ(cmos_a::testing::SensorWrites(*cam, mark), sensor);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

// lines = (t x clk + LL / 2) / LL, the clock and multiplier doubled outside index 0; the
// line length the window's.
TEST_F(Camera1236Test, ExposureAndClockByIndexModeAndLevel) {
  struct Case {
    uint8_t index;
    bool skip;
    uint16_t level;
    uint32_t time, line, lines, multiplier;
  } cases[] = {
      {0, false, 6, 10000, 2592 + 916, (480000 + 1754) / 3508, 32},
      {1, false, 0, 10000, 1280 + 2016, (600000 + 1648) / 3296, 40},  // 60 MHz with multiplier 40
      {2, true, 3, 2000000, 640 + 1208, (156000000 + 924) / 1848, 52},
      {2, false, 9, 10000, 640 + 3208, (960000 + 1924) / 3848, 64},  // past 6: the last level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " skip " << c.skip << " level " << c.level);
    cmos_a::CModel120F& d = Standard();
    d.m_skip = c.skip ? 1 : 0;
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(d.line_length(), c.line);
    d.m_speed = c.level;
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(c.time), S_OK);
    EXPECT_EQ(cmos_a::testing::SensorWrites(*cam, mark), (Pairs{{0x08, c.lines >> 16}, {0x09, c.lines & 0xFFFF}}));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(c.level, true), S_OK);
    EXPECT_EQ(Reg(0x11), c.multiplier << 8 | 1);
    EXPECT_EQ(Reg(0x12), 7u);
    Replug();
  }
}

TEST_F(Camera1236Test, GainCodesHalveUpTo126WithTheFloor) {
  cmos_a::CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  struct Case {
    uint16_t percent;
    Pairs writes;
  } cases[] = {{100, {{0x2B, 0x10C}, {0x2C, 0x110}, {0x2D, 0x111}, {0x2E, 0x10C}}},
               {600, {{0x2B, 0x164}, {0x2C, 0x172}, {0x2D, 0x173}, {0x2E, 0x164}}},
               {1000, {{0x2B, 0x17C}, {0x2C, 0x10C}, {0x2D, 0x10C}, {0x2E, 0x17C}}},
               {40, {{0x2B, 0x10C}, {0x2C, 0x110}, {0x2D, 0x111}, {0x2E, 0x10C}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(c.percent), S_OK);
    EXPECT_EQ(cmos_a::testing::SensorWrites(*cam, mark), c.writes);
  }
}

TEST_F(Camera1236Test, AnIdentityThatNeverComesFailsTheStartBeforeAnySensorWrite) {
  cmos_a::CModel120F& d = OpenOn(WithIdentity(kProfile1236, 0x1900));
  TraceCapture trace;
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(d.StartCamera(0), cmos_a::kSensorIdTimeout);
  EXPECT_GT(win::TickCount64() - start, 2000u);
  EXPECT_EQ(trace.Count("InitSensor: chipid timeout, chipid = 0x1900"), 1u);
  EXPECT_TRUE(cmos_a::testing::SensorWrites(*cam, mark).empty());
}

// The region restarts the sensor for its window between legacy steps 4 and 3, the
// window's horizontal offset counted from the right edge.
TEST_F(Camera1236Test, TheRegionRestartsTheSensorForItsWindow) {
  cmos_a::CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.AlignRoi({100, 101, 150, 120}), (RoiRect{96, 100, 176, 132})) << "at least 80 x 32 on the grid";
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({96, 100, 200, 200});
  EXPECT_EQ(d.roi_result(), S_OK);
  EXPECT_EQ(cmos_a::testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  cmos_a::testing::ExpectOneFormat(*cam, mark, {104, 100});
  const Pairs w = cmos_a::testing::SensorWrites(*cam, mark);
  Pairs head = WrittenRows(cmos_a::ResetTable120F());
  cmos_a::testing::Append(head, WindowWrites1236(d, 104, 100, 2592 - 200, 100));
  ASSERT_GE(w.size(), head.size() + 5);
  EXPECT_EQ((Pairs{w.begin(), w.begin() + ptrdiff_t(head.size())}), head);
  EXPECT_EQ(w[head.size()].first, 0x2Bu) << "the gain again";
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
}

// Where the identity never comes the region's time-out is logged and its closing steps
// still run: the sensor's restart and legacy step 3 (the gain again once the stream has
// started). Nothing of the start table or window is written.
TEST_F(Camera1236Test, ARegionWhoseIdentityNeverComesLogsItAndStillClosesTheRestart) {
  cmos_a::CModel120F& d = OpenOn(WithIdentity(kProfile1236, 0x4321));
  TraceCapture trace;
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 100, 200, 200}));
  EXPECT_EQ(d.roi_result(), cmos_a::kSensorIdTimeout);
  EXPECT_EQ(trace.Count("ApplyRoi: chipid timeout, chipid = 0x4321"), 1u);
  EXPECT_EQ(cmos_a::testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  const Pairs w = cmos_a::testing::SensorWrites(*cam, mark);
  EXPECT_FALSE(std::any_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x01 || p.first == 0x0D; }));
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
}

TEST_F(Camera1236Test, BinSkipMarksTheRegionAndTheStillRestartsTheSensor) {
  cmos_a::CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_roi_changed = 0;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u);

  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 0);
  EXPECT_EQ(cmos_a::testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  cmos_a::testing::ExpectOneFormat(*cam, mark, {2592, 1944});
  const Pairs w = cmos_a::testing::SensorWrites(*cam, mark);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
  EXPECT_EQ(d.line_length(), 2592 + 916);
}

TEST_F(Camera1236Test, AFrameIsReadWhole) {
  cmos_a::CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ExpectAFrameWithAShortLastPacketReadWhole(d, d.OutputOf(2));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
