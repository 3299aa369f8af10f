// The 4640 x 3506 camera without cooling (CModel1184, CModel1182): its numbers against
// the camera's (exposure at the 5 s edge and with line length 0, gain codes, line
// lengths of every speed, mode and USB, black level, footer rows), then the driver on
// the four records' simulated cameras: open on the chip id alone, start at every
// resolution and depth with frames of the mode plus 20 rows, exposure, gain, speed,
// fan, region, depth change, the counted trigger and the long single frame above 5 s
// with its footer, stop, and a chip id that never comes.
#include "models/uncooled_b/uncooled_4640.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/a7_first_sim_test.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using cooled_a::A7Mode;
using group2::testing::WriteList;
using Values = std::vector<uint32_t>;

constexpr uint8_t kDeepFormat = 2;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1184Arithmetic, ExposureLinesAndFrameLength) {
  const struct {
    uint32_t t;
    int32_t l;
    A7Mode mode;
    uint32_t height;
    uint32_t lines, frame, shutter;
  } kCases[] = {
      {1000, 1980, {0, false}, 3506, 27, 3607, 3580},   // 8 bits: window height + 101
      {1000, 3960, {0, true}, 3506, 14, 3710, 3696},    // deep: 3710
      {1000, 1800, {1, false}, 1750, 30, 2051, 2021},   // binned 2
      {1000, 1800, {2, false}, 1160, 30, 1540, 1510},   // binned 3
      {0, 1980, {0, false}, 3506, 1, 3607, 3606},       // no exposure is one line
      {1000, 0, {0, false}, 3506, 1, 3607, 3606},       // line length 0 divides nothing
      {1000, 0, {1, true}, 1750, 1, 2051, 2050},        // line length 0 binned deep
      {50000000, 600, {1, false}, 1750, 4461583, 4461593, 10},  // past the frame: lines + 10
      {4294967295u, 1, {0, false}, 3506, 1, 3607, 3606},  // past 32 bits counts as none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " L " << c.l << " index " << int(c.mode.index));
    const cooled_a::A7Exposure e = cooled_a::A7FirstExposureOf(c.t, c.l, c.mode, c.height);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
  }
}

TEST(Model1184Arithmetic, GainCodesAreFlooredAndClamped) {
  const struct {
    uint16_t gain;
    A7Mode mode;
    uint16_t code;
  } kCases[] = {
      {100, {0, false}, 160}, {100, {0, true}, 288}, {100, {1, true}, 160},
      {200, {0, false}, 224}, {400, {0, false}, 288}, {1000, {0, true}, 501},
      {2000, {0, true}, 565}, {4000, {0, true}, 576},  // clamped above
      {0, {0, true}, 160},     // a gain of 0 takes no logarithm of 0
      {50, {0, false}, 160},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "gain " << c.gain << " deep " << c.mode.deep);
    EXPECT_EQ(cooled_a::A7GainCode(c.gain, c.mode, 3.0), c.code);
  }
}

TEST(Model1184Arithmetic, LineLengthsOfEverySpeedModeAndUsb) {
  // speed: USB 3 index 0 (8, deep), 1 (8, deep), 2; USB 2 likewise (binned deep doubled).
  const struct {
    uint16_t level;
    int32_t u3[5], u2[5];
  } kCases[] = {
      {0, {1980, 3960, 1800, 1800, 1800}, {11880, 19800, 10800, 21600, 5400}},
      {1, {1320, 2640, 1200, 1200, 1200}, {10560, 18480, 7200, 14400, 3600}},
      {2, {900, 1980, 900, 900, 960}, {9240, 17160, 5400, 10800, 2700}},
      {3, {660, 1320, 600, 720, 600}, {7920, 15840, 3600, 7200, 1800}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.level);
    const A7Mode modes[] = {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}};
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(cooled_a::A7FirstLineLength(c.level, modes[i], true), c.u3[i]) << "USB 3 #" << i;
      EXPECT_EQ(cooled_a::A7FirstLineLength(c.level, modes[i], false), c.u2[i]) << "USB 2 #" << i;
    }
  }
  EXPECT_EQ(cooled_a::A7FirstLineLength(2, {2, true}, false), 5400);
}

TEST(Model1184Arithmetic, BlackLevelAndFooterRows) {
  EXPECT_EQ(cooled_a::A7BlackLevelValue(10, {0, false}), 40u);
  EXPECT_EQ(cooled_a::A7BlackLevelValue(10, {0, true}), 10u);
  EXPECT_EQ(cooled_a::A7BlackLevelValue(10, {1, true}), 2u);
  EXPECT_EQ(cooled_a::A7BlackLevelValue(0x4001, {0, false}), 4u);  // 16-bit arithmetic
  const struct {
    A7Mode mode;
    uint32_t footer, rows;
  } kCases[] = {{{0, true}, 0, 20}, {{0, false}, 0, 18}, {{1, false}, 0, 18}, {{2, true}, 0, 16},
                {{0, false}, 17, 1}, {{2, false}, 17, 0}, {{0, true}, 18, 0}, {{1, true}, 255, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.mode.index) << " footer " << c.footer);
    EXPECT_EQ(cooled_a::A7FooterSkipRows(cooled_a::kA7FirstFooter, c.mode, c.footer), c.rows);
  }
}

// ---- Driver on the simulated cameras ------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Uncooled4640Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M1184", 724, "SIM-M1184", &kCModel1184, true},
    {"M1184_USB2", 725, "SIM-M1184-USB2", &kCModel1184, false},
    {"M1182", 730, "SIM-M1182", &kCModel1182, true},
    {"M1182_USB2", 731, "SIM-M1182-USB2", &kCModel1182, false},
};

class Model1184DriverTest : public cooled_a::testing::A7FirstSimTest<CUncooled4640, Uncooled4640Row>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CUncooled4640& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
};

TEST_P(Model1184DriverTest, OpensOnTheChipIdAlone) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUncooled4640& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word on this board
  EXPECT_EQ(d.state().line_length.load(), 6440);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The start ends with the fan as set; the stop turns fan and frames off and the sensor
// to standby.
TEST_P(Model1184DriverTest, StartsAtEveryResolutionAndDepthAndStreamsTheModeWith20Rows) {
  ExpectStartsEveryMode(
      [this]() -> CUncooled4640& { return OpenRecord(); }, GetParam().usb3,
      [](CUncooled4640& d, bool deep) { d.m_fan_speed = deep ? 0 : 3; },
      [this](CUncooled4640& d, bool deep, size_t mark) {
        const uint32_t fan = deep ? 0 : 1;
        EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{fan});
        EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0C00, fan}));
        const size_t stop = cam->trace().Mark();
        ASSERT_EQ(d.StopCamera(), S_OK);
        EXPECT_EQ(Writes(stop), (WriteList{{0x0C00, 0}, {0x0A00, 0}}));
        EXPECT_EQ(SensorWrites(stop), (WriteList{{0x00, 0}}));
      });
}

TEST_P(Model1184DriverTest, ExposureGainSpeedBlackLevelAndFan) {
  CUncooled4640& d = OpenRecord();
  ExpectExposureAndGainAtSpeed0(d, GetParam().usb3);
  EXPECT_EQ(d.state().line_length.load(), GetParam().usb3 ? 1980 : 11880);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x1CC, 10}, {0x2CC, 10}}));
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  EXPECT_EQ(Reg(0x0C00), 1u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Reg(0x0C00), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1184DriverTest, RegionIsAlignedAndStreamedAtItsSizeAndAllZeroIsTheFrame) {
  CUncooled4640& d = OpenRecord();
  ExpectRegionStreamedAtItsSize(d);
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 4640, 3506}));
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 580u);
  EXPECT_EQ(Reg(0xA400), 3526u);
  d.m_pixel_format = kDeepFormat;
  EXPECT_EQ(d.AlignRoi({100, 100, 400, 400}), (RoiRect{0, 0, 4640, 3506}));
}

TEST_P(Model1184DriverTest, DepthChangeAtIndex0RestartsTheReadoutInTheNewMode) {
  CUncooled4640& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_pixel_format = kDeepFormat;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  const WriteList w = Writes(mark);
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(WriteList(w.begin(), w.begin() + 4),
            (WriteList{{0xE600, 1}, {0x2400, 1}, {0x2600, 1}, {0x1200, 4}}));
  EXPECT_EQ(Reg(0xA200), 0x0244u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 1320u : 15840u);
  EXPECT_FALSE(d.state().long_mode.load());
}

// The long window's vertical start 12, the long line length on 0x8000; a short frame
// after it leaves the long mode (0x1200 = 5, the frame memory off) before the window.
TEST_P(Model1184DriverTest, CountedTriggerUpTo5SecondsAndTheLongSingleFrameAbove) {
  ExpectCountedTriggerAndTheLongSingleFrame(
      OpenRecord(), {.line_register = 0x8000,
                     .long_vstart = 0x0C,
                     .vstart = 0x1A,
                     .leave = {{0x1200, 5}, {0xB600, 0}, {0x0200, 0}}});
}

TEST_P(Model1184DriverTest, LongFrameFooterMovesTheStartWithinThe20RowsAndReArmsTheSensor) {
  ExpectLongFrameFooters([this]() -> CUncooled4640& { return OpenRecord(); });
}

TEST_P(Model1184DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1201, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1184DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ostrel::models::uncooled_b
