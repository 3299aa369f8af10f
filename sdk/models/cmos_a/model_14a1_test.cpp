// Cameras 14A1 and 14A2: exposure, gain, line length, window and black level by table;
// on the simulated camera the start at both resolutions (format, legacy step, interface
// chip, the FPGA's identity, tables, depth, mode, window, stream pulse, frame output),
// frames of each resolution, an FPGA that never answers, the region write, the still
// switch answering its first failure, the black level.
#include "models/cmos_a/model_14a1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "models/common/c2630_driver_test_support.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;
using namespace cmos_a::testing;

constexpr size_t kRecord14A1 = 696;
constexpr size_t kRecord14A2 = 697;

// ---- Arithmetic ----------------------------------------------------------------------

TEST(Model14A1Arithmetic, ExposureLinesFrameAndShutter) {
  struct Case {
    uint32_t time_us, line_length;
    uint8_t index;
    uint16_t window_height;
    Exposure14A1 e;
  };
  const Case kCases[] = {
      // 10 ms at 6140: 50 lines in a frame of 2044 + 80.
      {10000, 6140, 0, 2044, {50, 2124, 2074}},
      // Binned: the frame is 2200 lines whatever the window.
      {10000, 1476, 1, 100, {209, 2200, 1991}},
      // Lines at F - 8 still fit; at F - 7 the frame stretches to lines + 8, shutter 8.
      {420948, 6140, 0, 2044, {2116, 2124, 8}},
      {421147, 6140, 0, 2044, {2117, 2125, 8}},
      // 0 us is one line.
      {0, 6140, 0, 2044, {1, 2124, 2123}},
      // A line length of 0 counts as one line.
      {10000, 0, 0, 2044, {1, 2124, 2123}},
      // Past 32 bits of lines: one line.
      {0xFFFFFFFF, 1, 0, 2044, {1, 2124, 2123}},
      // The longest 32-bit line count: the frame holds at 0xFFFFFFFF.
      {0xFFFFFFFF, 31, 0, 2044, {4275155027u, 4275155035u, 8}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " us at " << c.line_length << " index " << int(c.index));
    const Exposure14A1 e = ExposureOf14A1(c.time_us, c.line_length, c.index, c.window_height);
    EXPECT_EQ(e.lines, c.e.lines);
    EXPECT_EQ(e.frame, c.e.frame);
    EXPECT_EQ(e.shutter, c.e.shutter);
  }
  EXPECT_EQ(Rows(ExposureRows14A1(0x1ABCD)),
            (Pairs{{0x3034, 0xCD}, {0x3035, 0xAB}, {0x3036, 1}, {0x3007, 0}}));
}

TEST(Model14A1Arithmetic, GainCodesFromTheGainFloor) {
  struct Case {
    uint16_t gain, code;
  };
  const Case kCases[] = {{100, 0}, {200, 60}, {1000, 200}, {150, 35}, {6400, 361},
                         // Below unity the gain counts as 100 %: no wrapped code.
                         {50, 0}, {0, 0}};
  for (const Case& c : kCases) EXPECT_EQ(GainCodeOf(kTenthDb0142Gain, c.gain), c.code) << c.gain;
  EXPECT_EQ(Rows(GainRows14A1(100)), (Pairs{{0x3007, 1}, {0x301F, 0}, {0x3020, 0}, {0x3007, 0}}));
  EXPECT_EQ(Rows(GainRows14A1(6400)), (Pairs{{0x3007, 1}, {0x301F, 0x69}, {0x3020, 1}, {0x3007, 0}}));
}

TEST(Model14A1Arithmetic, LineLengthBySpeedResolutionAndDepth) {
  struct Case {
    uint16_t level;
    uint8_t index;
    bool deep;
    uint32_t length;
  };
  const Case kCases[] = {{0, 0, false, 6140}, {1, 0, false, 4656}, {2, 0, false, 3070}, {9, 0, false, 3070},
                         {0, 1, false, 1476}, {1, 1, false, 1106}, {2, 1, false, 738},
                         // Deep samples double every line.
                         {0, 0, true, 12280}, {2, 1, true, 1476}};
  for (const Case& c : kCases) {
    EXPECT_EQ(LineLengthOf14A1(c.level, c.index, c.deep), c.length) << c.level << " " << int(c.index) << " " << c.deep;
  }
}

TEST(Model14A1Arithmetic, WindowCutBySensorOrFpga) {
  // Full resolution: the sensor cuts, counting the vertical start down from 4088.
  Window14A1 v = WindowOf14A1(0, 3072, 2044, 0, 0, false);
  EXPECT_TRUE(v.sensor_cut);
  EXPECT_EQ(Rows(v.sensor), (Pairs{{0x31A5, 1}, {0x31A4, 1}, {0x319C, 0}, {0x319D, 0}, {0x31A0, 0xF8}, {0x31A1, 0x0F},
                                   {0x319E, 0x20}, {0x319F, 0x0C}, {0x31A2, 0x0C}, {0x31A3, 0x08}}));
  EXPECT_EQ((std::vector<uint16_t>{v.a, v.b, v.c, v.d}), (std::vector<uint16_t>{386, 2048, 2, 24}));
  EXPECT_EQ(Rows(v.bridge), (Pairs{{0x2710, 0x73}, {0x2720, 1}, {0x2721, 0}, {0x2722, 1}, {0x2723, 0},
                                   {0x2724, 0x00}, {0x2725, 0x0C}, {0x2726, 0xFC}, {0x2727, 0x07}}));
  // The binned frame: the sensor's window off, the FPGA cuts.
  v = WindowOf14A1(1, 128, 128, 80, 20, true);
  EXPECT_FALSE(v.sensor_cut);
  EXPECT_EQ(Rows(std::span(v.sensor).first(4)), (Pairs{{0x31A5, 0}, {0x31A4, 0}}));
  EXPECT_EQ((std::vector<uint16_t>{v.a, v.b, v.c, v.d}), (std::vector<uint16_t>{17, 132, 10, 30}));
  // Deep samples: two bytes a sample, twice the rows.
  EXPECT_EQ(Rows(v.bridge), (Pairs{{0x2710, 0x73}, {0x2720, 2}, {0x2721, 0}, {0x2722, 2}, {0x2723, 0},
                                   {0x2724, 128}, {0x2725, 0}, {0x2726, 0}, {0x2727, 1}}));
}

TEST(Model14A1Arithmetic, BlackLevelTwelveBits) {
  EXPECT_EQ(Rows(BlackLevelRows14A2(16, false)), (Pairs{{0x3015, 0x00}, {0x3016, 0x01}}));
  EXPECT_EQ(Rows(BlackLevelRows14A2(16, true)), (Pairs{{0x3015, 0x10}, {0x3016, 0x00}}));
  EXPECT_EQ(Rows(BlackLevelRows14A2(0xFFFF, true)), (Pairs{{0x3015, 0xFF}, {0x3016, 0x0F}}));
}

TEST(Model14A1Arithmetic, TablesHoldTheirGivenRows) {
  const Pairs a = Rows(TableA14A1());
  ASSERT_EQ(a.size(), 48u);
  EXPECT_EQ(Pairs(a.begin(), a.begin() + 5), (Pairs{{0x310C, 1}, {0x33BE, 0x21}, {0x33BF, 0x21}, {0x33C0, 0x2C},
                                                   {0x33C1, 0x2C}}));
  EXPECT_EQ(Pairs(a.end() - 6, a.end()), (Pairs{{0x33D6, 0x10}, {0x33D7, 0x0F}, {0x33D8, 0x0E}, {0x33D9, 0x0C},
                                               {0x33DA, 0x06}, {kSleepMarker, 5}}));
  const Pairs b = Rows(TableB14A1());
  ASSERT_EQ(b.size(), 42u);
  EXPECT_EQ(Pairs(b.begin(), b.begin() + 2), (Pairs{{0x3009, 1}, {kSleepMarker, 20}}));
  EXPECT_EQ(b.back(), (std::pair<uint32_t, uint32_t>{kSleepMarker, 5}));
  for (const auto& row : {std::pair<uint32_t, uint32_t>{0x3011, 0}, {0x301B, 0}, {0x3037, 8}, {0x30AD, 0x49},
                          {0x3103, 3}, {0x3310, 0x11}, {0x33B4, 0xFE}, {0x33B5, 6}, {0x33B9, 0}}) {
    EXPECT_NE(std::find(b.begin(), b.end(), row), b.end()) << row.first;
  }
  // No table row touches a register the driver writes itself.
  for (const Pairs* t : {&a, &b}) {
    for (const auto& [reg, value] : *t) {
      EXPECT_FALSE(reg == 0x3007 || (reg >= 0x3034 && reg <= 0x3036) || reg == 0x301F || reg == 0x3020 ||
                   (reg >= 0x319C && reg <= 0x31A5) || reg == 0x3015 || reg == 0x3016)
          << reg;
    }
  }
  EXPECT_EQ(Rows(TableC14A1()).size(), 9u);
  EXPECT_TRUE(ModeTable14A1(2).empty());
  const Pairs bridge = Rows(BridgeTable14A1());
  ASSERT_EQ(bridge.size(), 43u);
  EXPECT_EQ(Pairs(bridge.begin(), bridge.begin() + 6),
            (Pairs{{0x2705, 0}, {0x2706, 3}, {0x2705, 0}, {0x2780, 0}, {0x2781, 0x30}, {0x2782, 4}}));
  EXPECT_EQ(bridge.back(), (std::pair<uint32_t, uint32_t>{kSleepMarker, 10}));
}

// ---- On the simulated camera ---------------------------------------------------------

class Model14A1Test : public C2630DriverTest<CModel14A1, Row14A1> {
 protected:
  CModel14A1& Open14A1() { return Open(kRecord14A1, "SIM-M14A1", RowCModel14A1()); }
  // A camera whose FPGA answers `id` at 0xFFFF.
  const camsim::Profile& WithFpgaId(uint32_t id) {
    profile_ = *camsim::FindProfile("SIM-M14A1");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == Space::kFpga && r.address == 0xFFFF) r.value = id;
    }
    profile_.responders = answers_;
    return profile_;
  }
  // The writes of request `request` (0x0B sensor, 0x0D FPGA, 0x51 interface chip).
  Pairs WritesBy(size_t mark, uint8_t request) {
    Pairs out;
    for (const Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.request == request) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  uint32_t Fpga(uint32_t reg) const { return cam->Register(Space::kFpga, reg); }

  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model14A1Test, TheOpenOnlyOpensTheDevice) {
  Open14A1();
  EXPECT_TRUE(cam->trace().Since(0, OpKind::kRegisterWrite).empty());
  EXPECT_TRUE(cam->trace().Since(0, OpKind::kRegisterRead).empty()) << "the FPGA is asked at the start";
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_F(Model14A1Test, TheStartProgrammesChipFpgaAndSensorAtBothResolutions) {
  struct Case {
    uint8_t index;
    uint16_t w, h;
    uint32_t mode;
  };
  for (const Case& c : {Case{0, 3072, 2044, 1}, Case{1, 1536, 1022, 2}}) {
    SCOPED_TRACE(int(c.index));
    CModel14A1& d = Open14A1();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const std::vector<Op> format = Requests(*cam, mark, 0x11);
    ASSERT_FALSE(format.empty());
    EXPECT_EQ(format[0].wire_value, c.w);
    EXPECT_EQ(format[0].wire_index, c.h);
    EXPECT_EQ(LegacySteps(mark), std::vector<uint16_t>{2});
    // The interface chip: its programme, then the window.
    Pairs bridge = WrittenRows(BridgeTable14A1());
    Append(bridge, Rows(WindowOf14A1(c.index, c.w, c.h, 0, 0, false).bridge));
    EXPECT_EQ(WritesBy(mark, 0x51), bridge);
    // The sensor: tables A, B and C, the mode table, the window (or its switch-off), the
    // stream pulse; then exposure and gain of the pipeline.
    Pairs sensor = WrittenRows(TableA14A1());
    Append(sensor, WrittenRows(TableB14A1()));
    Append(sensor, WrittenRows(TableC14A1()));
    Append(sensor, WrittenRows(ModeTable14A1(c.index)));
    const Window14A1 v = WindowOf14A1(c.index, c.w, c.h, 0, 0, false);
    Append(sensor, Rows(std::span(v.sensor).first(c.index == 0 ? 20 : 4)));
    const Pairs written = WritesBy(mark, 0x0B);
    ASSERT_GE(written.size(), sensor.size());
    EXPECT_EQ(Pairs(written.begin(), written.begin() + sensor.size()), sensor);
    EXPECT_EQ(Fpga(0x0200), 0u);
    EXPECT_EQ(Fpga(0x2000), c.mode);
    EXPECT_EQ(Fpga(0xA200), v.a);
    EXPECT_EQ(Fpga(0xA400), v.b);
    EXPECT_EQ(Fpga(0x8000), d.line_length());
    EXPECT_EQ(Fpga(0x0A00), 0xFFFFu) << "continuous frames";
    EXPECT_EQ(d.fpga_version(), 0x0102);
    uint16_t version = 0;
    EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0102);
    ExpectAFrameOf(d, c.w, c.h);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

// An FPGA that never answers its identity: 30 reads 30 ms apart, then the start fails
// with the time-out and nothing after the poll is written.
TEST_F(Model14A1Test, AnFpgaThatNeverAnswersFailsTheStart) {
  CModel14A1& d = OpenOn(WithFpgaId(0x1234), kRecord14A1, RowCModel14A1());
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), kIdTimeout);
  size_t reads = 0;
  for (const Op& op : cam->trace().Since(mark, OpKind::kRegisterRead)) reads += op.address == 0xFFFF;
  EXPECT_EQ(reads, 30u);
  EXPECT_TRUE(WritesBy(mark, 0x0B).empty()) << "no sensor write";
  EXPECT_TRUE(WritesBy(mark, 0x0D).empty()) << "no FPGA write";
  EXPECT_EQ(Fpga(0x0A00), 0u) << "no frames";
  Replug();
  // The private flag 0x80000 takes any answer at the first read.
  const uint32_t flags = g_private_flag.load();
  g_private_flag.store(flags | 0x80000);
  CModel14A1& any = OpenOn(WithFpgaId(0x1234), kRecord14A1, RowCModel14A1());
  const size_t mark2 = cam->trace().Mark();
  EXPECT_EQ(any.StartCamera(0), S_OK);
  g_private_flag.store(flags);
  reads = 0;
  for (const Op& op : cam->trace().Since(mark2, OpKind::kRegisterRead)) reads += op.address == 0xFFFF;
  EXPECT_EQ(reads, 1u);
}

// A refused mode row ends the mode table; the FPGA's readout mode is written all the
// same and the start goes on.
TEST_F(Model14A1Test, AFailedModeRowStillSetsTheReadoutMode) {
  CModel14A1& dry = Open14A1();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(dry.StartCamera(1), S_OK);
  const int64_t before = RequestsBeforeWrite(*cam, mark, 0x300D, 0x05);
  ASSERT_GT(before, 0);
  Replug();
  CModel14A1& d = Open14A1();
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = uint32_t(before)});
  EXPECT_EQ(d.StartCamera(1), S_OK);
  const Pairs sensor = WritesBy(mark, 0x0B);
  EXPECT_EQ(std::find(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x300E, 0x23}), sensor.end());
  EXPECT_EQ(Fpga(0x2000), 2u);
  EXPECT_EQ(Fpga(0x0A00), 0xFFFFu);
}

TEST_F(Model14A1Test, ExposureGainAndSpeedOnSensorAndFpga) {
  CModel14A1& d = Open14A1();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(Fpga(0x8000), 6140u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(421147), S_OK);
  EXPECT_EQ(WritesBy(mark, 0x0B), (Pairs{{0x3007, 1}, {0x3034, 8}, {0x3035, 0}, {0x3036, 0}, {0x3007, 0}}));
  EXPECT_EQ(WritesBy(mark, 0x0D), (Pairs{{0x4000, 0}, {0x5000, 2125}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(WritesBy(mark, 0x0B), (Pairs{{0x3007, 1}, {0x301F, 60}, {0x3020, 0}, {0x3007, 0}}));
  ASSERT_EQ(d.SetSpeedInternal(2, true), S_OK);
  EXPECT_EQ(Fpga(0x8000), 3070u);
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(300)));
  cam->SetFaults({.stall_request = 0x0D});
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(1, true)));
}

TEST_F(Model14A1Test, AlignRoiToEightColumnsAndTheLeastWindow) {
  CModel14A1& d = Open14A1();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  struct Case {
    RoiRect in, out;
  };
  const Case kCases[] = {
      {{0, 0, 0, 0}, {0, 0, 3072, 2044}},
      {{10, 3, 100, 51}, {8, 2, 136, 130}},
      // Left and right both 0, rows given: 128 columns wide.
      {{0, 10, 0, 300}, {0, 10, 128, 300}},
      // At the right and bottom edges the window grows left and up.
      {{3060, 2000, 3072, 2044}, {2944, 1916, 3072, 2044}},
  };
  for (const Case& c : kCases) {
    const RoiRect a = d.AlignRoi(c.in);
    EXPECT_EQ(a, c.out) << c.in.left << "," << c.in.top << " -> " << a.left << "," << a.top << "," << a.right << ","
                        << a.bottom;
  }
}

TEST_F(Model14A1Test, TheRegionWriteRestartsAndCutsTheWindow) {
  CModel14A1& d = Open14A1();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({8, 2, 136, 130}), S_OK);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 2}));
  // The binned frame is cut by the FPGA at the region.
  EXPECT_EQ(Fpga(0xA200), 17u);
  EXPECT_EQ(Fpga(0xA400), 132u);
  EXPECT_EQ(Fpga(0xA600), 1u);
  EXPECT_EQ(Fpga(0xA800), 12u);
  EXPECT_EQ(d.window_height(), 128);
  // Binned, the frame stays 2200 lines for the small window.
  const size_t mark2 = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(WritesBy(mark2, 0x0D).back(), (std::pair<uint32_t, uint32_t>{0x5000, 2200}));
}

// Deep samples: the FPGA's depth, the start-up again, twice the line length and the
// packet window's doubled rows; the stored region is written again.
TEST_F(Model14A1Test, DeepSamplesDoubleTheLineAndRewriteTheRegion) {
  CModel14A1& d = Open14A1();
  ASSERT_GT(Models().at(kRecord14A1)->maxbitdepth, 8);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  d.m_roi_left = 8, d.m_roi_top = 2, d.m_roi_right = 136, d.m_roi_bottom = 130;
  d.m_pixel_format = 2;  // 12 bits a sample
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Fpga(0x0200), 1u);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 2, 4, 2, 2})) << "the depth, then the region";
  EXPECT_EQ(Fpga(0x8000), 12280u);
  EXPECT_EQ(d.line_length(), 12280u);
  EXPECT_EQ(d.window_height(), 128) << "the stored region written again";
  // Two bytes a sample: the interface chip's window takes twice the rows.
  EXPECT_EQ(Fpga(0x2720), 2u);
  EXPECT_EQ(Fpga(0x2726), 0u);
  EXPECT_EQ(Fpga(0x2727), 1u);
}

// The still switch: the resolution stored, the stream held, the start-up, exposure and
// gain, and the stream let go; the first failure is the answer, the let-go still runs.
TEST_F(Model14A1Test, TheStillSwitchAnswersItsFirstFailureAndLetsTheStreamGo) {
  CModel14A1& d = Open14A1();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{4, 2, 3}));
  Replug();
  CModel14A1& bad = OpenOn(WithFpgaId(0x1234), kRecord14A1, RowCModel14A1());
  mark = cam->trace().Mark();
  EXPECT_EQ(bad.SwitchStill(1, 1, 0), kIdTimeout) << "not the let-go's success";
  const std::vector<uint16_t> steps = LegacySteps(mark);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), 3);
}

// 14A1's row has no black level: the setting is refused and nothing reaches the camera.
TEST_F(Model14A1Test, NoBlackLevelOnItsRow) {
  CModel14A1& d = Open14A1();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBlackLevel(16), E_NOTIMPL);
  EXPECT_TRUE(cam->trace().Since(mark, OpKind::kRegisterWrite).empty());
}

class Model14A2Test : public C2630DriverTest<CModel14A1, Row14A1> {};

TEST_F(Model14A2Test, BlackLevelInTwelveBits) {
  CModel14A1& d = Open(kRecord14A2, "SIM-M14A2", RowCModel14A2());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBlackLevel(16), S_OK);
  EXPECT_EQ(Reg(0x3015), 0x00u);
  EXPECT_EQ(Reg(0x3016), 0x01u);
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetBlackLevel(1)));
}

}  // namespace
}  // namespace ostrel::models::cmos_a
