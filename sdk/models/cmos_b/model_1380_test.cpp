// Camera 1380: the arithmetic of its FPGA part (region on the 16-pixel grid with the least
// window 368 x 304, frame size in 8-pixel groups, readout mode by index) and its tables,
// then the driver on its simulated camera: the start at every resolution (FPGA identity,
// version, tables, window, readout mode, the sensor's stream) with whole frames of each;
// exposure across the doubled line and back at the next speed; gain with the floor; the
// speed's frame size and real-time switch; the region write and the bin/skip flag; the
// still switch; stop. Faults: an FPGA that never answers 0x521A (or answers with a bad
// status byte) fails the start with nothing written after it, unless the private flag
// takes any answer; a still switch whose start fails answers it and lets the stream go.
// Then through the exported C API: open, stream, no trigger input, stop.
#include "models/cmos_b/model_1380.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "camsim/frame_stream.h"
#include "models/common/c2630_driver_test_support.h"
#include "models/common/c2630_test_support.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using cmos_a::testing::Pairs;
using cmos_a::testing::Requests;
using cmos_a::testing::WritesIn;
using cmos_a::testing::WrittenRows;

constexpr HRESULT kIdTimeout1380 = HRESULT(0x8007001F);
constexpr size_t kRecord1380 = 1057;

struct Size1380 {
  uint16_t width, height;
};
constexpr Size1380 kSizes1380[] = {{2592, 1944}, {1296, 972}, {648, 486}};

// ---- Arithmetic ------------------------------------------------------------------------

TEST(Model1380Arithmetic, RegionsOnTheSixteenPixelGridWithTheLeastWindow) {
  const struct {
    const char* what;
    uint8_t index;
    RoiRect in, out;
  } cases[] = {
      {"100 x 10 at the corner", 0, {0, 0, 100, 10}, {0, 0, 368, 304}},
      {"all zero: the whole resolution", 0, {0, 0, 0, 0}, {0, 0, 2592, 1944}},
      {"all zero at 4 x 4", 2, {0, 0, 0, 0}, {0, 0, 648, 486}},
      {"edges to the grid, large enough", 0, {17, 33, 1001, 999}, {16, 32, 1008, 1008}},
      // 1944 is off the grid: the top grows to the grid line below 1944 - 304.
      {"no more room on the right: grown leftwards", 0, {2500, 1900, 2592, 1944}, {2224, 1632, 2592, 1944}},
      {"3..13 at 4 x 4: to the grid, then the least window", 2, {3, 3, 13, 13}, {0, 0, 368, 304}},
      // 648 and 486 are off the grid: the edge stays on the frame, the window grows inward.
      {"at the frame's off-grid edge", 2, {600, 400, 648, 486}, {272, 176, 648, 486}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Size1380 s = kSizes1380[c.index];
    EXPECT_EQ(AlignRoi1380(c.in, s.width, s.height), c.out);
  }
}

TEST(Model1380Arithmetic, FrameSizeInEightPixelGroupsAndTheRealTimeSwitch) {
  const struct {
    uint16_t width, height;
    uint32_t realtime;
    std::array<uint16_t, 8> words;
  } cases[] = {
      // 1944 x 324 = 629856 groups = 19683 x 32.
      {2592, 1944, 0, {0xB600, 1, 0x5A00, 0, 0x5C00, 19683, 0x5E00, 0}},
      // 486 x 81 = 39366 = 1230 x 32 + 6; real-time on clears 0xB600.
      {648, 486, 1, {0xB600, 0, 0x5A00, 6, 0x5C00, 1230, 0x5E00, 0}},
      // Widths round down to 8 pixels; 65535 x 8191 groups reach past 21 bits.
      {65535, 65535, 0, {0xB600, 1, 0x5A00, 1, 0x5C00, 63232, 0x5E00, 255}},
      {7, 100, 0, {0xB600, 1, 0x5A00, 0, 0x5C00, 0, 0x5E00, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(FrameSizeWords1380(c.width, c.height, c.realtime), c.words);
  }
}

TEST(Model1380Arithmetic, ReadoutModeByResolutionIndex) {
  const std::pair<uint8_t, uint16_t> cases[] = {{0, 2}, {1, 0}, {2, 1}, {3, 2}, {255, 2}};
  for (const auto& [index, mode] : cases) EXPECT_EQ(ReadoutMode1380(index), mode) << int(index);
}

// The sensor's exposure at this camera's line lengths: (2592 + 3288) x 44 / 10 at index 0
// level 0, 3000 x 28 / 10 at 2 x 2 level 1, 1636 x 22 / 10 at 4 x 4 level 2; past 0xFFFF
// lines the line doubles; a line length of 0 exposes no line.
TEST(Model1380Arithmetic, ExposureLinesAndTheDoubledLine) {
  const struct {
    uint32_t time_us;
    uint16_t line;
    uint32_t lines;
    uint16_t line_after;
  } cases[] = {
      {10000, 25872, 73, 25872},      {10000000, 25872, 36975, 51744}, {1000000, 8400, 22776, 8400},
      {2000000, 3599, 53160, 7198},   {0, 25872, 0, 25872},            {10000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.time_us) + " us at " + std::to_string(c.line));
    const cmos_a::Exposure0457 e = cmos_a::ExposureOf0457(c.time_us, c.line);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.line_length, c.line_after);
    EXPECT_EQ(e.line_changed, c.line_after != c.line);
  }
}

TEST(Model1380Arithmetic, SetupAndClockTables) {
  const Pairs setup = cmos_a::testing::Rows(SetupTable1380());
  ASSERT_EQ(setup.size(), 283u);
  EXPECT_EQ(setup.front(), (std::pair<uint32_t, uint32_t>{0x3042, 0x0000}));
  EXPECT_EQ(setup.back(), (std::pair<uint32_t, uint32_t>{0x3040, 0x0041}));
  // The control word is left to the start's own rows.
  EXPECT_EQ(std::count_if(setup.begin(), setup.end(), [](const auto& p) { return p.first == 0x301A; }), 0);
  const Pairs clock = cmos_a::testing::Rows(ClockTable1380());
  ASSERT_EQ(clock.size(), 7u);
  EXPECT_EQ(clock.front(), (std::pair<uint32_t, uint32_t>{0x0300, 0x0005}));
  EXPECT_EQ(clock[3], (std::pair<uint32_t, uint32_t>{0x0306, 0x785D}));
  EXPECT_EQ(clock.back(), (std::pair<uint32_t, uint32_t>{0xFFFF, 10}));
}

// ---- On the simulated camera -------------------------------------------------------------

class Model1380SimTest : public cmos_a::testing::CmosDriverTest<CModel1380, Row1380> {
 protected:
  CModel1380& Open1380() { return Open(kRecord1380, "SIM-M1380", RowCModel1380()); }
  // The camera with its FPGA identity answer (and status byte) changed.
  CModel1380& OpenWithIdentity(uint16_t identity, uint8_t status = 8) {
    profile_ = *camsim::FindProfile("SIM-M1380");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == camsim::Space::kFpga && r.address == 0xFFFF) r.value = identity;
    }
    profile_.responders = answers_;
    profile_.fpga_status = status;
    return OpenOn(profile_, kRecord1380, RowCModel1380());
  }
  Pairs Sensor(size_t mark) { return WritesIn(*cam, mark, camsim::Space::kRegister); }
  Pairs FpgaW(size_t mark) { return WritesIn(*cam, mark, camsim::Space::kFpga); }
  size_t IdentityReads(size_t mark) {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) {
      if (op.space == camsim::Space::kFpga && op.address == 0xFFFF) ++n;
    }
    return n;
  }
  static bool Has(const Pairs& p, uint32_t reg, uint32_t value) {
    return std::find(p.begin(), p.end(), std::pair<uint32_t, uint32_t>{reg, value}) != p.end();
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model1380SimTest, TheOpenOnlyOpensTheDevice) {
  Open1380();
  EXPECT_EQ(IdentityReads(0), 0u) << "the FPGA identity is read at the start";
  EXPECT_TRUE(Sensor(0).empty());
}

// Every resolution: identity, version, reset, tables, window (sensor and FPGA), readout
// mode, the sensor's stream last; the base line length and the line at speed 0; a frame.
TEST_F(Model1380SimTest, StartsEveryResolution) {
  CModel1380& d = Open1380();
  d.m_speed = 0;
  d.m_skip = 0;  // the record opens skipping
  const struct {
    uint8_t index;
    uint16_t base;
    uint32_t x_size_more, frame_more, read_mode, fpga_mode;
  } cases[] = {{0, 2592 + 3288, 8, 148, 0x4041, 2}, {1, 3000, 4, 74, 0x48C3, 0}, {2, 1636, 4, 44, 0x49C7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    const Size1380 s = kSizes1380[c.index];
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(IdentityReads(mark), 1u);
    EXPECT_EQ(d.version(), 0x0100);
    const Pairs sensor = Sensor(mark);
    ASSERT_GE(sensor.size(), 2u);
    EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x0103, 1}));
    // Reset, then the clock and set-up tables as they stand.
    Pairs tables = WrittenRows(ClockTable1380());
    cmos_a::testing::Append(tables, WrittenRows(SetupTable1380()));
    ASSERT_GT(sensor.size(), tables.size() + 1);
    EXPECT_EQ(Pairs(sensor.begin() + 1, sensor.begin() + 1 + long(tables.size())), tables);
    EXPECT_EQ(Pairs(sensor.end() - 2, sensor.end()), (Pairs{{0x301A, 0x0002}, {0x301A, 0x0214}}));
    EXPECT_EQ(d.base_line_length(), c.base);
    EXPECT_EQ(Reg(0x300C), uint32_t(c.base) * 44 / 10);
    EXPECT_EQ(Reg(0x034C), s.width + c.x_size_more);
    EXPECT_EQ(Reg(0x300A), s.height + c.frame_more);
    EXPECT_EQ(Reg(0x3040), c.read_mode) << "binning: the bin/skip flag is 0";
    EXPECT_EQ(Reg(0x0104), 0u) << "the window's hold released";
    EXPECT_EQ(Fpga(0xA200), s.width / 4u);
    EXPECT_EQ(Fpga(0xA400), s.height);
    EXPECT_EQ(Fpga(0x2000), c.fpga_mode);
    const Pairs fpga = FpgaW(mark);
    EXPECT_TRUE(Has(fpga, 0xB200, 1) && Has(fpga, 0xB200, 0)) << "the frame memory flushed";
    EXPECT_EQ(Fpga(0x5C00), (uint32_t(s.height) * (s.width / 8u) >> 5) & 0xFFFF);
    EXPECT_EQ(Requests(*cam, mark, 0x22).size(), 1u) << "frames let flow";
    EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kUnknown), 0u);
    ExpectAFrameOf(d, s.width, s.height);
  }
}

TEST_F(Model1380SimTest, ExposureAcrossTheDoubledLineGainAndSpeed) {
  CModel1380& d = Open1380();
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.line_length(), 25872);
  const struct {
    uint32_t time_us, lines;
    uint16_t line;
  } expo[] = {{10000, 73, 25872}, {10000000, 36975, 51744}, {10000, 36, 51744}};
  for (const auto& e : expo) {
    SCOPED_TRACE(e.time_us);
    ASSERT_EQ(d.SetExpoTimeInternal(e.time_us), S_OK);
    EXPECT_EQ(Reg(0x3012), e.lines);
    EXPECT_EQ(Reg(0x300C), e.line);
  }
  // A speed change brings the level's line back and writes the frame size with it.
  const std::pair<uint16_t, uint32_t> speeds[] = {{1, 5880 * 28 / 10}, {2, 5880 * 22 / 10}, {7, 5880 * 22 / 10},
                                                  {0, 25872}};
  for (const auto& [level, line] : speeds) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(level, true), S_OK);
    EXPECT_EQ(Reg(0x300C), line) << level;
    EXPECT_EQ(FpgaW(mark), (Pairs{{0xB600, 1}, {0x5A00, 0}, {0x5C00, 19683}, {0x5E00, 0}})) << level;
  }
  const std::pair<uint16_t, uint32_t> gains[] = {{100, 0x2000}, {150, 0x2008}, {200, 0x2010},
                                                 {250, 0x2810}, {50, 0x2000}, {0, 0x2000}};
  for (const auto& [gain, code] : gains) {
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(Reg(0x305E), code) << gain;
  }
  // Real-time on: 0xB600 = 0 now and at every later speed change.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Fpga(0xB600), 0u);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(Fpga(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Fpga(0xB600), 1u);
}

TEST_F(Model1380SimTest, TheRegionWriteAndTheBinSkipFlag) {
  CModel1380& d = Open1380();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_roi_changed = 0;
  EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1) << "the region is written again before the next frame";
  d.m_skip = 1;
  const RoiRect region = d.AlignRoi({100, 100, 300, 200});
  ASSERT_EQ(region, (RoiRect{96, 96, 464, 400}));
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi(region), S_OK);
  // At 2 x 2, origin from the left: 2 x 96 + 4; 368 wide, 304 high.
  EXPECT_EQ(Reg(0x0344), 196u);
  EXPECT_EQ(Reg(0x0346), 196u);
  EXPECT_EQ(Reg(0x0348), 2u * 96 + 2 * 368 + 9);
  EXPECT_EQ(Reg(0x034C), 372u);
  EXPECT_EQ(Reg(0x300A), 304u + 74);
  EXPECT_EQ(Reg(0x3040), 0x40C3u) << "skipping";
  EXPECT_EQ(Fpga(0xA200), 92u);
  EXPECT_EQ(Fpga(0xA400), 304u);
  EXPECT_EQ(d.window_width(), 368);
  EXPECT_EQ(d.window_height(), 304);
  EXPECT_EQ(Fpga(0x5C00), (304u * 46) >> 5);
  EXPECT_EQ(Requests(*cam, mark, 0x2A).size(), 1u) << "the flush's stream reset";
  EXPECT_FALSE(Has(Sensor(mark), 0x301A, 0x0214)) << "no restart of the sensor";
  d.m_skip = 0;
  mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({}), S_OK);
  EXPECT_EQ(Reg(0x3040), 0x48C3u) << "binning";
  EXPECT_EQ(Reg(0x034C), 1300u);
  EXPECT_EQ(Fpga(0xA200), 1296u / 4);
  // A region off the frame reads the whole frame.
  EXPECT_EQ(d.ApplyRoi({-16, 0, 400, 400}), S_OK);
  EXPECT_EQ(Reg(0x034C), 1300u);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model1380SimTest, TheStillSwitchRestartsAtTheNewIndexOnly) {
  CModel1380& d = Open1380();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_TRUE(cam->trace().Since(mark).empty()) << "the resolution in use: nothing happens";
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 0);
  EXPECT_EQ(d.index(), 0);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 3}));
  EXPECT_EQ(Reg(0x034C), 2600u);
  EXPECT_EQ(Fpga(0x2000), 2u);
  EXPECT_EQ(Reg(0x301A), 0x0214u);
  ExpectAFrameOf(d, 2592, 1944);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Sensor(mark), (Pairs{{0x0103, 1}}));
}

// The start that never sees 0x521A: 30 reads, the time-out line, nothing written.
TEST_F(Model1380SimTest, AnFpgaThatNeverAnswersItsIdentityFailsTheStart) {
  const struct {
    const char* what;
    uint16_t identity;
    uint8_t status;
  } cases[] = {{"wrong identity", 0x521B, 8}, {"bad status byte", 0x521A, 0x18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CModel1380& d = OpenWithIdentity(c.identity, c.status);
    const ostrel::testing::CollectedTrace lines;
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StartCamera(0), kIdTimeout1380);
    EXPECT_EQ(IdentityReads(mark), 30u);
    EXPECT_EQ(lines.Count("InitSensor: chipid timeout"), 1u);
    EXPECT_TRUE(Sensor(mark).empty());
    EXPECT_TRUE(FpgaW(mark).empty());
    EXPECT_TRUE(Requests(*cam, mark, 0x22).empty());
    // The still switch to another index answers the failure and lets the stream go.
    const size_t still = cam->trace().Mark();
    EXPECT_EQ(d.SwitchStill(1, 1, 0), kIdTimeout1380);
    EXPECT_EQ(LegacySteps(still), (std::vector<uint16_t>{4, 3}));
    EXPECT_TRUE(Sensor(still).empty());
    Replug();
  }
}

TEST_F(Model1380SimTest, ThePrivateFlagTakesAnyIdentity) {
  CModel1380& d = OpenWithIdentity(0x1234);
  const uint32_t before = g_private_flag.load();
  g_private_flag.store(before | kFlagSlowDevice);
  const HRESULT hr = d.StartCamera(0);
  g_private_flag.store(before);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(Reg(0x301A), 0x0214u);
}

// A failing set-up write ends the start with its result; the sensor's stream is never started.
TEST_F(Model1380SimTest, AFailingTableWriteEndsTheStart) {
  CModel1380& d = Open1380();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const int64_t before = cmos_a::testing::RequestsBeforeWrite(*cam, mark, 0x3042, 0x0000);
  ASSERT_GT(before, 0);
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = uint32_t(before)});
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  const Pairs sensor = Sensor(mark);
  EXPECT_FALSE(Has(sensor, 0x3042, 0x0000)) << "the failed row";
  EXPECT_FALSE(Has(sensor, 0x3044, 0x4580)) << "nothing after it";
  EXPECT_FALSE(Has(sensor, 0x301A, 0x0214));
  EXPECT_TRUE(Requests(*cam, mark, 0x22).empty());
}

// ---- Through the exported C API ----

class Model1380CameraTest : public DriverCameraFixture {};

void IgnoreEvent1380(unsigned, void*) {}

TEST_F(Model1380CameraTest, OpensStreamsAndStops) {
  camsim::SimCamera* cam = nullptr;
  CameraHandle handle(nullptr, &Ostrel_Close);
  OpenThroughApi(kRecord1380, "SIM-M1380", cam, handle);
  ASSERT_TRUE(handle);
  camsim::FrameStream stream(*cam);
  HOstrel h = handle.get();
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent1380, nullptr), S_OK);
  std::vector<uint8_t> image(size_t(2592) * 1944 * 4);
  FrameInfo info{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 2592u);
    EXPECT_EQ(info.height, 1944u);
  }
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 23456), S_OK);
  const Pairs expo = WritesIn(*cam, mark, camsim::Space::kRegister);
  ASSERT_FALSE(expo.empty());
  EXPECT_EQ(expo.back().first, 0x3012u);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  handle.reset();
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  sim.Unplug(*cam);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
