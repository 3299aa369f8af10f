// Camera 1162 (colour 1280 x 960, binned or skipping half mode): its arithmetic against
// the camera's numbers (exposure by mode with a zero line length, past 32 bits and at
// the 32-bit edge, line lengths on both links, the conversion word, the readout rows,
// window words, regions, the start table), then the driver on both records' simulated
// cameras: the open on chip id 0x224A, starts at both indexes, depths and half modes
// with frames, exposure, gain, speed, conversion gain, black level, the board
// thermometer, the bin/skip switch, regions, the trigger, stop and a refused start table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_3054.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_1162.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1162Arithmetic, ExposureByModeAndWindow) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t mode;
    uint32_t height;
    ShutterTiming want;
  } cases[] = {
      {"half mode counts back from 550", 1000, 400, 1, 960, {68, 550, 482}},
      {"half mode, 542 lines: the last below the frame", 542, 27, 1, 960, {542, 550, 8}},
      {"half mode, 543 lines: shutter 8, frame lines + 8", 543, 27, 1, 960, {543, 551, 8}},
      {"the half mode ignores the window", 1000, 400, 1, 120, {68, 550, 482}},
      {"full frame from the window's height + 40", 1000, 860, 0, 960, {31, 1000, 969}},
      {"a smaller window shortens the frame", 1000, 860, 0, 120, {31, 160, 129}},
      {"0 us is one line", 0, 860, 0, 960, {1, 1000, 999}},
      {"line length 0 divides nothing", 1000, 0, 0, 960, {1, 1000, 999}},
      {"line length 0, half mode", 1000, 0, 1, 960, {1, 550, 549}},
      {"lines past 32 bits count as one", 0xFFFFFFFFu, 1, 0, 960, {1, 1000, 999}},
      {"1000 s", 1000000000u, 220, 0, 960, {122727273, 122727281, 8}},
      {"the frame saturates at 32 bits", 318145725u, 2, 1, 960, {4294967288u, 0xFFFFFFFFu, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure230b(kCModel1162, c.t, c.l, c.mode, c.height), c.want);
  }
  // The hold, shutter bytes, frame length and release in the order they are sent.
  const HwList l = HeldExposureList(kCModel1162, {100, 0x12345678, 0x1ABCD});
  EXPECT_EQ(PairsOf(l), (Pairs{{0x3001, 1}, {0x3020, 0xCD}, {0x3021, 0xAB}, {0x3022, 1}, {0x4000, 0x1234},
                               {0x5000, 0x5678}, {0x3001, 0}}));
  EXPECT_EQ(l.triples()[4].target, kTargetFpga);
  EXPECT_NE(l.triples()[6].target, kTargetFpga);
}

TEST(Model1162Arithmetic, LineLengthsOnBothLinks) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep, skip;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, false, 360},  {0, true, 0, true, false, 860},   {1, true, 0, true, true, 560},
      {2, true, 0, false, true, 180},   {0, true, 1, false, true, 400},   {0, true, 1, false, false, 800},
      {0, true, 1, true, true, 400},    {1, true, 1, true, false, 540},   {2, true, 1, false, true, 200},
      {0, false, 0, false, false, 1960}, {0, false, 0, true, false, 3920}, {2, false, 0, true, true, 1960},
      {0, false, 1, false, true, 1000}, {0, false, 1, false, false, 1000}, {0, false, 1, true, true, 2000},
      {1, false, 1, true, false, 1300}, {2, false, 1, false, false, 500},  {3, true, 0, true, false, 220},
      {3, false, 1, true, false, 220},  {9, true, 1, false, true, 220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " mode "
                                      << int(c.mode) << (c.deep ? " deep" : "") << (c.skip ? " skip" : " bin"));
    EXPECT_EQ(LineLength1162(c.level, c.usb3, c.mode, c.deep, c.skip), c.want);
  }
}

TEST(Model1162Arithmetic, ConversionWord) {
  const struct {
    int32_t cg;
    uint8_t mode;
    bool deep;
    uint16_t want;
  } words[] = {{1, 0, true, 0x11}, {0, 0, true, 0x01}, {1, 0, false, 0x10}, {0, 0, false, 0x00},
               {1, 1, true, 0x10}, {1, 1, false, 0x10}, {0, 1, true, 0x00}, {5, 0, true, 0x11}};
  for (const auto& c : words) {
    SCOPED_TRACE(::testing::Message() << "cg " << c.cg << " mode " << int(c.mode) << (c.deep ? " deep" : ""));
    EXPECT_EQ(ConversionGainWord1162(c.cg, c.mode, c.deep), c.want);
  }
}

TEST(Model1162Arithmetic, WindowWordsRegionsAndStartTable) {
  EXPECT_EQ(PairsOf(SensorWindow1162(320, 120, 300, 260)),
            (Pairs{{0x3036, 0x10}, {0x3038, 0x0C}, {0x3039, 1}, {0x303A, 0x80}, {0x303B, 0}, {0x303C, 0x2C},
                   {0x303D, 1}, {0x303E, 0x60}, {0x303F, 1}}));
  EXPECT_EQ(PairsOf(SensorWindow1162(1280, 960, 0, 0)),
            (Pairs{{0x3036, 0x10}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0xC8}, {0x303B, 3}, {0x303C, 0},
                   {0x303D, 0}, {0x303E, 0x20}, {0x303F, 5}}));
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel1162, 320, 120, 300, 260, 0)),
            (Pairs{{0xA200, 80}, {0xA400, 120}, {0xA600, 2}, {0xA800, 17}}));
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel1162, 200, 100, 100, 10, 1)),
            (Pairs{{0xA200, 50}, {0xA400, 100}, {0xA600, 27}, {0xA800, 23}}));
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel1162, 640, 480, 0, 0, 1)),
            (Pairs{{0xA200, 160}, {0xA400, 480}, {0xA600, 2}, {0xA800, 13}}));
  const struct {
    RoiRect in;
    uint8_t mode;
    RoiRect want;
  } cases[] = {
      {{0, 0, 0, 0}, 0, {0, 0, 1280, 960}},
      {{0, 11, 0, 20}, 0, {0, 10, 320, 130}},               // no width: 320 wide, 120 high from the top
      {{1279, 959, 1280, 960}, 0, {960, 840, 1280, 960}},  // toward the side with room
      {{1, 3, 639, 477}, 1, {0, 2, 640, 478}},             // the half mode: the rounding only
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoi230b(kCModel1162, c.in, c.mode);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // The table as it goes: the head with its 10 ms, then the 36 shared rows.
  const std::span<const uint16_t> head = StartHead1162();
  ASSERT_EQ(head.size(), 2 * 5u);
  EXPECT_EQ((std::vector<uint16_t>(head.begin(), head.end())),
            (std::vector<uint16_t>{0x305C, 0x2C, 0x305D, 0x00, 0x305E, 0x2C, 0x305F, 0x00, 0xFFFF, 10}));
  const std::span<const uint16_t> shared = kStartTable3054.pairs();
  EXPECT_EQ(shared[0], 0x300F);
  EXPECT_EQ((std::vector<uint16_t>(shared.begin() + 70, shared.begin() + 72)), (std::vector<uint16_t>{0x329C, 0x0C}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Board230bRow>;

const Record kRecords[] = {
    {"M1162", 756, "SIM-M1162", &kCModel1162, true},
    {"M1162_USB2", 757, "SIM-M1162-USB2", &kCModel1162, false},
};

class Model1162DriverTest : public testing::FrameCountSimTest<CBoard230bModel, Board230bRow> {
 protected:
  // The stream's start: the start-up, then the sensor part's trigger restart, which this
  // camera leaves to the base (it answers 1).
  CBoard230bModel& Started(uint8_t index, uint8_t format, bool skip = false) {
    CBoard230bModel& d = OpenRecord();
    d.m_skip.store(skip ? 1 : 0);
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    return d;
  }
  uint32_t ExpectedLine(uint16_t level, uint8_t mode, bool deep, bool skip) const {
    return LineLength1162(level, GetParam().usb3, mode, deep, skip);
  }
};

TEST_P(Model1162DriverTest, OpensOnItsChipIdAndAWrongOneWritesNothing) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_STREQ(r.family, "M1162");
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_TRUE(FollowsFamily230bFrame(GetParam().row->frame));
  CBoard230bModel& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.line_length(), kInitialLine1162);
  EXPECT_EQ(d.mode0_height(), kHeight1162);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // The 0x230A neighbour on the same sensor family fails the open with nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x230A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model1162DriverTest, StartsAtBothIndexesDepthsAndHalfModesWithFrames) {
  const struct {
    uint8_t index, format;
    bool skip;
    uint32_t path, mode_word, conversion, cg_word;  // 0x0200, 0x3006, 0x3044, 0x3009
  } cases[] = {
      {0, 0, false, 0, 0x00, 0xE0, 0x10}, {0, 2, false, 1, 0x00, 0xE1, 0x11}, {1, 0, false, 2, 0x22, 0xE1, 0x10},
      {1, 2, false, 3, 0x22, 0xE1, 0x10}, {1, 0, true, 4, 0x33, 0xE0, 0x10},  {1, 2, true, 5, 0x33, 0xE0, 0x10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format)
                                      << (c.skip ? " skip" : " bin"));
    const bool deep = c.format != 0;
    CBoard230bModel& d = Started(c.index, c.format, c.skip);
    EXPECT_EQ(I2cValues(0, 0x3003), Values{1});
    EXPECT_EQ(I2cValues(0, 0x305D), Values{0x00});  // the table's head
    EXPECT_EQ(I2cValues(0, 0x329C), Values{0x0C});  // and its last row
    EXPECT_EQ(I2cValues(0, 0x300E), Values{0xF0});
    EXPECT_EQ(I2cValues(0, 0x3000), Values{0});
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{c.path});
    EXPECT_EQ(I2cValues(0, 0x3006), Values{c.mode_word});
    EXPECT_EQ(I2cValues(0, 0x3044), Values{c.conversion});
    EXPECT_EQ(I2cValues(0, 0x3009), Values{c.cg_word});  // the record's conversion gain is on
    const uint32_t w = c.index == 0 ? 1280 : 640, h = c.index == 0 ? 960 : 480;
    EXPECT_EQ(Reg(0xA200), w / 4);
    EXPECT_EQ(Reg(0xA400), h);
    EXPECT_EQ(Reg(0xA600), 2u);
    EXPECT_EQ(Reg(0xA800), c.index == 0 ? 17u : 13u);
    EXPECT_EQ(I2cValues(0, 0x303E), c.index == 0 ? Values{(1280 + 32) & 0xFF} : Values{});
    const uint32_t line = ExpectedLine(d.m_speed, c.index, deep, c.skip);
    EXPECT_EQ(Reg(0x8000), line);
    EXPECT_EQ(d.line_length(), line);
    // The start's exposure of 1 ms in the mode's frame.
    const ShutterTiming x = Exposure230b(kCModel1162, 1000, line, c.index, 960);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    EXPECT_EQ(I2cValues(0, 0x3020).back(), x.shutter & 0xFF);  // after the window's re-applied one
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
    // The simulated camera takes any non-zero 0x0200 for two-byte samples, so the half
    // mode's 8-bit paths (2 and 4) are checked on their registers only.
    if (c.index == 0 || deep) {
      EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4).size(), 2u);
    }
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
    EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// The readout rows in the order they go: the full frame's row by row with the path word
// among them, the half modes' sensor rows as one list before the path word (the record's
// conversion gain is on).
TEST_P(Model1162DriverTest, ReadoutRowsGoInTheirOrder) {
  constexpr camsim::Space kI2c = camsim::Space::kSonyI2c, kFpga = camsim::Space::kRegister;
  using Writes = std::vector<camsim::SpacedWrite>;
  const struct {
    uint8_t index, format;
    bool skip;
    Writes want;
  } cases[] = {
      {0, 2, false,
       {{kI2c, 0x3006, 0}, {kI2c, 0x3007, 0x40}, {kFpga, 0x0200, 1}, {kI2c, 0x3005, 1}, {kI2c, 0x3044, 0xE1},
        {kI2c, 0x3009, 0x11}}},
      {0, 0, false,
       {{kI2c, 0x3006, 0}, {kI2c, 0x3007, 0x40}, {kFpga, 0x0200, 0}, {kI2c, 0x3005, 0}, {kI2c, 0x3044, 0xE0},
        {kI2c, 0x3009, 0x10}}},
      {1, 0, true,
       {{kI2c, 0x3005, 0}, {kI2c, 0x3006, 0x33}, {kI2c, 0x3007, 0}, {kI2c, 0x3009, 0x10}, {kI2c, 0x3044, 0xE0},
        {kFpga, 0x0200, 4}}},
      {1, 2, true,
       {{kI2c, 0x3005, 0}, {kI2c, 0x3006, 0x33}, {kI2c, 0x3007, 0}, {kI2c, 0x3009, 0x10}, {kI2c, 0x3044, 0xE0},
        {kFpga, 0x0200, 5}}},
      {1, 0, false,
       {{kI2c, 0x3005, 0}, {kI2c, 0x3006, 0x22}, {kI2c, 0x3007, 0}, {kI2c, 0x3009, 0x10}, {kI2c, 0x3044, 0xE1},
        {kFpga, 0x0200, 2}}},
      {1, 2, false,
       {{kI2c, 0x3005, 0}, {kI2c, 0x3006, 0x22}, {kI2c, 0x3007, 0}, {kI2c, 0x3009, 0x10}, {kI2c, 0x3044, 0xE1},
        {kFpga, 0x0200, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format)
                                      << (c.skip ? " skip" : " bin"));
    CBoard230bModel& d = Started(c.index, c.format, c.skip);
    const size_t mark = cam->trace().Mark();
    d.WriteResolutionTable();
    Writes got = cam->trace().WritesSince(mark);
    ASSERT_GE(got.size(), c.want.size());
    got.resize(c.want.size());
    EXPECT_EQ(got, c.want);
    Unplug();
  }
}

TEST_P(Model1162DriverTest, ExposureGainSpeedBlackLevelAndThermometer) {
  CBoard230bModel& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming x = Exposure230b(kCModel1162, 100000, d.line_length(), 0, 960);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(I2cValues(mark, 0x3020), Values{x.shutter & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0}));
  // The release comes after the frame length.
  const auto ops = cam->trace().Since(mark);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().address, 0x3001u);
  // A long exposure stretches the frame past 16 bits.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  const ShutterTiming y = Exposure230b(kCModel1162, 10000000, d.line_length(), 0, 960);
  EXPECT_GT(y.frame, 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{y.frame >> 16});
  EXPECT_EQ(I2cValues(mark, 0x3020), Values{8});
  mark = cam->trace().Mark();
  // 0.1 dB steps; below unity (0 included) unity's code, never a negative logarithm.
  for (const uint16_t gain : {200, 1000, 50, 0}) ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3014), (Values{60, 200, 0, 0}));
  EXPECT_EQ(I2cValues(mark, 0x3015), (Values{0, 0, 0, 0}));
  mark = cam->trace().Mark();
  for (uint16_t level = 0; level < 4; ++level) ASSERT_EQ(d.SetSpeed(level, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), (Values{ExpectedLine(0, 0, false, false), ExpectedLine(1, 0, false, false),
                                            ExpectedLine(2, 0, false, false), 220}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x300A), Values{40});
  // The board thermometer: 25.5 degrees (204 eighths) in tenths, truncated.
  cam->SetTemperatureEighths(204);
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 255);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Conversion gain 1 sets 0x3009 bit 0 only in the full frame at high depth; a refused
// write is answered.
TEST_P(Model1162DriverTest, ConversionGainByModeAndDepth) {
  const struct {
    uint8_t index, format;
    Values words;  // for gains 1 and 0
  } cases[] = {{0, 2, {0x11, 0x01}}, {0, 0, {0x10, 0x00}}, {1, 2, {0x10, 0x00}}, {1, 0, {0x10, 0x00}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CBoard230bModel& d = Started(c.index, c.format);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(1), S_OK);
    ASSERT_EQ(d.SetConversionGain(0), S_OK);
    EXPECT_EQ(I2cValues(mark, 0x3009), c.words);
    camsim::Faults faults;
    faults.stall_request = 0x26;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetConversionGain(1)));
    cam->SetFaults({});
    Unplug();
  }
}

// The depth switch re-runs the whole start-up on the new path between the legacy stop
// and start, then exposure, gain and a stream reset.
TEST_P(Model1162DriverTest, DepthSwitchRestartsTheSensor) {
  CBoard230bModel& d = Started(0, 0);
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3044), Values{0xE1});
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), ExpectedLine(d.m_speed, 0, true, false));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ReadFrames(d, 1, 1280, 960, 2, buffer_, 4).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// In the half mode the switch holds the sensor in standby while the rows change and
// then rewrites line length and exposure; in the full frame it only re-applies them.
TEST_P(Model1162DriverTest, BinSkipSwitchRewritesTheHalfMode) {
  CBoard230bModel& d = Started(1, 2, false);
  d.m_skip.store(1);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(I2cValues(mark, 0x3006), Values{0x33});
  EXPECT_EQ(I2cValues(mark, 0x3044), Values{0xE0});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{5});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, 1, true, true)});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure re-applied
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 550u);
  EXPECT_EQ(ReadFrames(d, 1, 640, 480, 2, buffer_, 4).size(), 1u);
  d.m_skip.store(0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3006), Values{0x22});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, 1, true, false)});
  Unplug();
  CBoard230bModel& full = Started(0, 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(full.SetBinSkipMode(1), S_OK);
  EXPECT_TRUE(I2cValues(mark, 0x3006).empty());
  EXPECT_EQ(I2cValues(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1162DriverTest, RegionsInBothModes) {
  {
    CBoard230bModel& d = Started(0, 0);
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(d.AlignRoi({3, 5, 100, 21}));
    EXPECT_EQ(I2cValues(mark, 0x303E), Values{(320 + 32) & 0xFF});
    EXPECT_EQ(I2cValues(mark, 0x3038), Values{4 + 8});
    EXPECT_EQ(Reg(0xA200), 320u / 4);
    EXPECT_EQ(Reg(0xA400), 120u);
    EXPECT_EQ(d.mode0_height(), 120u);
    // The exposure is re-applied, and its frame follows the window: 120 + 40 lines.
    EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 160u);
    EXPECT_EQ(ReadFrames(d, 1, 320, 120, 1, buffer_, 4).size(), 1u);
    d.WriteRoiRegisters({0, 0, 0, 0});
    EXPECT_EQ(Reg(0xA200), 1280u / 4);
    EXPECT_EQ(d.mode0_height(), 960u);
    Unplug();
  }
  CBoard230bModel& d = Started(1, 2);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 300, 110}));
  EXPECT_TRUE(I2cValues(mark, 0x303E).empty());  // the half mode's window is the camera's
  EXPECT_EQ(Reg(0xA200), 50u);
  EXPECT_EQ(Reg(0xA400), 100u);
  EXPECT_EQ(Reg(0xA600), 27u);
  EXPECT_EQ(Reg(0xA800), 23u);
  EXPECT_EQ(d.mode0_height(), 960u);
  EXPECT_EQ(ReadFrames(d, 1, 200, 100, 2, buffer_, 4).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 160u);
  EXPECT_EQ(Reg(0xA800), 13u);
}

TEST_P(Model1162DriverTest, TriggerModeAndSoftwareTrigger) {
  CBoard230bModel& d = Started(0, 0);
  ExpectTriggerSwitchAndCount(d, true, 1280, 960);
}

TEST_P(Model1162DriverTest, ARefusedStartTableFailsTheStart) { ExpectARefusedStartTableFailsTheStart(); }

INSTANTIATE_TEST_SUITE_P(Records, Model1162DriverTest, ::testing::ValuesIn(kRecords), testing::CountRecordName<Board230bRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
