// CModel1213, the colour 4640 x 3506 camera without cooling on the third board: its
// arithmetic against the camera's numbers (gain codes with the clamp and the floor, the
// transfer size of a frame, line lengths, exposure with line length 0, the quotient past
// 32 bits and the saturated frame, footers, regions), then the driver on both records'
// simulated cameras: open with the version word, start at every resolution and depth
// with stamped frames of the mode's 20 further rows, speed, exposure, gain, black level,
// fan, no thermometer and no conversion gain, depth, region, the trigger with counts it
// does not take, the long single frame above 5 s with its footer correction, the older
// trailer, reload, flush, realtime, stop, and a chip id that never comes. No precise
// value reaches this camera's exposure: the zero-divisor rows are the line length's.
#include "models/uncooled_b/uncooled_4640.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/a7_rev3_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using cooled_a::A7Mode;
using group2::testing::WriteList;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1213Arithmetic, GainCodeByPathWithTheClampAndTheFloor) {
  const struct {
    uint16_t gain;
    A7Mode mode;
    uint16_t code;
  } cases[] = {
      {100, {0, true}, 256},  {100, {0, false}, 160}, {200, {0, true}, 320}, {200, {0, false}, 224},
      {100, {1, true}, 160},  {200, {2, true}, 224},  {3000, {0, true}, 571}, {3000, {0, false}, 475},
      {65535, {0, true}, 576}, {65535, {0, false}, 576}, {50, {0, true}, 191}, {10, {0, false}, 160},
      {50, {0, false}, 160},  {0, {0, true}, 160},    {0, {2, false}, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % index " << int(c.mode.index) << (c.mode.deep ? " deep" : ""));
    EXPECT_EQ(cooled_a::A7GainCode(c.gain, c.mode, 0.0), c.code);
  }
}

TEST(Model1213Arithmetic, TransferSizeCountsTheWholeFramesBytes) {
  const struct {
    const char* name;
    uint32_t width, lines;
    bool deep;
    uint16_t word, low, high;
  } cases[] = {
      {"full frame deep", 4640, 3526, true, 56, 63908, 0},
      {"full frame 8 bits, N = 3506 + 20", 4640, 3526, false, 32, 31954, 0},
      {"2 x 2 at 8 bits", 2304, 1770, false, 8, 7965, 0},
      {"2 x 2 deep", 2304, 1770, true, 8, 15930, 0},
      {"3 x 3 deep", 1536, 1180, true, 8, 7080, 0},
      {"the smallest region at 8 bits", 240, 260, false, 0, 122, 0},
      {"an empty window keeps the 64 bytes", 0, 0, false, 8, 0, 0},
      {"a hostile window reaches the high word", 0xFFFF, 0xFFFF + 20, true, 3, 4608, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_a::A7LineTransfer t = TransferOf1213(c.width, c.lines, c.deep);
    EXPECT_EQ(t.word, c.word);
    EXPECT_EQ(t.low, c.low);
    EXPECT_EQ(t.high, c.high);
  }
}

TEST(Model1213Arithmetic, LineLengthsBySpeedModeAndLink) {
  const struct {
    const char* name;
    uint16_t level;
    A7Mode mode;
    bool usb3;
    int32_t want;
  } cases[] = {
      {"speed 2 USB 3 index 1", 2, {1, false}, true, 900},
      {"speed 2 USB 3 index 2", 2, {2, false}, true, 960},
      {"speed 0 USB 3 index 0 8 bits", 0, {0, false}, true, 1980},
      {"speed 0 USB 3 index 0 deep", 0, {0, true}, true, 3984},
      {"speed 3 USB 3 index 1 deep", 3, {1, true}, true, 720},
      {"speed 0 USB 2 index 0 deep", 0, {0, true}, false, 47808},
      {"speed 0 USB 2 index 1 deep doubled", 0, {1, true}, false, 21600},
      {"speed 3 USB 2 index 2 8 bits", 3, {2, false}, false, 1800},
      {"past the table", 4, {0, true}, true, 6440},
      {"past the table USB 2 index 2 deep doubled", 5, {2, true}, false, 12880},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cooled_a::A7Rev3LineLength(c.level, c.mode, c.usb3), c.want);
  }
}

TEST(Model1213Arithmetic, ExposureCountsBackFromTheModesFrame) {
  const struct {
    const char* name;
    uint32_t t;
    int32_t l;
    A7Mode mode;
    uint32_t h;
    uint32_t lines, frame, shutter;
  } cases[] = {
      {"1 ms at 1980, 8 bits: window height + 303", 1000, 1980, {0, false}, 3506, 27, 3809, 3782},
      {"1 ms at 3984 deep: 3710", 1000, 3984, {0, true}, 3506, 14, 3710, 3696},
      {"a 240-row region", 1000, 1980, {0, false}, 240, 27, 543, 516},
      {"2 x 2: 2051", 1000, 900, {1, false}, 1750, 60, 2051, 1991},
      {"3 x 3: 1540", 1000, 960, {2, false}, 1160, 56, 1540, 1484},
      {"0 us is one line", 0, 1980, {0, true}, 3506, 1, 3710, 3709},
      {"line length 0 divides nothing", 1000000, 0, {0, false}, 3506, 1, 3809, 3808},
      {"line length 0 deep", 1000000, 0, {2, true}, 1160, 1, 1540, 1539},
      {"3 x 3: the last count-back line (V - 11)", 1529, 54, {2, false}, 1160, 1529, 1540, 11},
      {"3 x 3: the margin reached (V - 10)", 1530, 54, {2, false}, 1160, 1530, 1540, 10},
      {"3 x 3: the frame stretches", 1531, 54, {2, false}, 1160, 1531, 1541, 10},
      {"3600 s at 600", 3600000000u, 600, {2, false}, 1160, 324000000, 324000010, 10},
      {"the frame saturates from 0xFFFFFFF5 lines", 0xFFFFFFF5u, 54, {0, true}, 3506, 0xFFFFFFF5u, 0xFFFFFFFFu, 10},
      {"a quotient past 32 bits is one line", 0xFFFFFFFFu, 1, {0, true}, 3506, 1, 3710, 3709},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_a::A7Exposure e = cooled_a::A7Rev3ExposureOf(c.t, c.l, c.mode, c.h);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
  }
}

TEST(Model1213Arithmetic, FootersMoveTheStartOnlyWithinTheExtraRows) {
  const struct {
    A7Mode mode;
    uint32_t footer, rows;
  } cases[] = {{{0, true}, 0, 17}, {{0, false}, 0, 15}, {{0, false}, 12, 3}, {{0, true}, 13, 0},
               {{1, false}, 5, 12}, {{2, true}, 0, 15},  {{0, false}, 0xFFFF, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.mode.index) << " footer " << c.footer);
    EXPECT_EQ(cooled_a::A7FooterSkipRows(cooled_a::kA7Rev3Footer, c.mode, c.footer), c.rows);
  }
}

TEST(Model1213Arithmetic, RegionsOnlyAtFullResolutionWith8Bits) {
  EXPECT_EQ(cooled_a::A7AlignRoi({10, 11, 30, 31}, {0, false}), (RoiRect{0, 10, 240, 250}));
  EXPECT_EQ(cooled_a::A7AlignRoi({0, 0, 0, 0}, {0, false}), (RoiRect{0, 0, 4640, 3506}));
  EXPECT_EQ(cooled_a::A7AlignRoi({25, 13, 1000, 700}, {0, false}), (RoiRect{24, 12, 1008, 700}));
  EXPECT_EQ(cooled_a::A7AlignRoi({10, 11, 30, 31}, {0, true}), (RoiRect{0, 0, 4640, 3506}));
  EXPECT_EQ(cooled_a::A7AlignRoi({10, 11, 30, 31}, {1, false}), (RoiRect{0, 0, 2304, 1750}));
  EXPECT_EQ(cooled_a::A7AlignRoi({10, 11, 30, 31}, {2, true}), (RoiRect{0, 0, 1536, 1160}));
}

// ---- Driver on the simulated camera -------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M1213", 732, "SIM-M1213", true}, {"M1213_USB2", 733, "SIM-M1213-USB2", false}};

constexpr uint32_t kExtraRows = 20;
constexpr uint32_t kLongExposure = 6000000;

using cooled_a::testing::kA7LongEndSensor;
using cooled_a::testing::kA7SingleFrameSensor;

class Model1213DriverTest : public cooled_a::testing::A7Rev3SimTest<CUncooled4640, Uncooled4640Row>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CUncooled4640& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1213); }
  // A camera whose footer registers answer `footer`.
  CUncooled4640& OpenWithFooter(uint16_t footer) {
    return OpenWithAnswers(GetParam().record, GetParam().model, kCModel1213,
                           {{Space::kRegister, 0xE200, camsim::ResponderKind::kConstant, footer},
                            {Space::kRegister, 0xE400, camsim::ResponderKind::kConstant, footer}});
  }
  void ExpectTransfer(uint32_t width, uint32_t lines, bool deep) const {
    const cooled_a::A7LineTransfer t = TransferOf1213(width, lines, deep);
    EXPECT_EQ(Reg(0x5A00), t.word);
    EXPECT_EQ(Reg(0x5C00), t.low);
    EXPECT_EQ(Reg(0x5E00), t.high);
  }
};

TEST_P(Model1213DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUncooled4640& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_TRUE(Writes(0).empty());
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0300);
  EXPECT_EQ(d.GetCaps() & 0x1u, 0x1u);  // reload from 0x0300
  EXPECT_EQ(d.state().line_length.load(), 6440);
  EXPECT_FALSE(d.state().long_mode.load());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // A chip id that never comes: 0x8007001F after 3 s of polls, nothing written, no
  // version read.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1213, 0x1201, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFFFF), 90u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
}

TEST_P(Model1213DriverTest, StartsAtEveryResolutionAndDepthWithStampedFrames) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, mode, lines;
  };
  const Case cases[] = {{0, 0, 4640, 3506, 1, 3526},     {0, kDeep, 4640, 3506, 4, 3526},
                        {1, 0, 2304, 1750, 2, 1770},     {1, kDeep, 2304, 1750, 2, 1770},
                        {2, 0, 1536, 1160, 3, 1180},     {2, kDeep, 1536, 1160, 3, 1180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CUncooled4640& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = c.format;
    const bool deep = c.format == kDeep;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    // Frames held first, the readout mode, then the trigger's stop tables leave 5.
    const WriteList w = Writes(mark);
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(WriteList(w.begin(), w.begin() + 2), (WriteList{{0x0A00, 0}, {0x5200, 0}}));
    const std::vector<uint32_t> modes = ValuesOf(mark, 0x1200);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), c.mode);
    EXPECT_EQ(Reg(0x1200), 5u);
    EXPECT_EQ(Reg(0x2000), c.index);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0xA200), c.width / 4);
    EXPECT_EQ(Reg(0xA400), c.lines);
    ExpectTransfer(c.width, c.lines, deep);
    EXPECT_EQ(Sensor(0x2D, mark), 0x1041u);
    EXPECT_EQ(Reg(0xE800), 20u);
    EXPECT_EQ(Reg(0x5200), 1u);  // the gate open again
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
    // The record's speed at this mode.
    const int32_t line = cooled_a::A7Rev3LineLength(d.m_speed, {c.index, deep}, GetParam().usb3);
    EXPECT_EQ(Reg(0x4200), uint32_t(line));
    EXPECT_EQ(d.state().line_length.load(), line);
    const std::vector<PlbFrame> frames = TrailerFrames(d, 3, c.width, c.height, deep ? 2 : 1);
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].data, buffer_.data());
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_EQ(frames[i].info.flag & 3u, 3u);
      // Ticks of 118.8 MHz through the divisor: one frame time apart.
      EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), FramePeriodUs(), 1000.0);
    }
    EXPECT_EQ(frames[0].trailer_length, 68u);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame))
      EXPECT_EQ(op.length, size_t(c.width) * (c.height + kExtraRows) * (deep ? 2 : 1) + 68);
    // The stop: the trigger's stop table, the sensor's 0x00 = 0 last.
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    const WriteList s = Writes(stop);
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(WriteList(s.begin(), s.begin() + 4), (WriteList{{0x0A00, 0}, {0xB600, 0}, {0xE600, 1}, {0x1200, 5}}));
    EXPECT_EQ(SensorWrites(stop).back(), (std::pair<uint32_t, uint32_t>{0x00, 0}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1213DriverTest, SpeedExposureGainBlackLevelFanAndNoThermometerOrConversionGain) {
  CUncooled4640& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(4)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const int32_t line = cooled_a::A7Rev3LineLength(level, {0, false}, GetParam().usb3);
    EXPECT_EQ(ValuesOf(mark, 0x4200), (std::vector<uint32_t>{uint32_t(line)}));
  }
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // 27 lines at 1980 ticks (USB 3), 2 at 23760 (USB 2), below the 3506 + 303 frame.
  const uint32_t lines = GetParam().usb3 ? 27 : 2;
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0}, {0x57, 3809 - lines}}));
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4100, 3809}}));
  // 3600 s: the frame stretched past 16 bits, the shutter at the margin.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(3600000000u), S_OK);
  const cooled_a::A7Exposure e = cooled_a::A7Rev3ExposureOf(3600000000u, d.state().line_length, {0, false}, 3506);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0}, {0x57, 10}}));
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, e.frame >> 16}, {0x4100, e.frame & 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x52, 224}, {0x54, 0x100}}));
  d.m_pixel_format = kDeep;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x52, 320}, {0x54, 0x100}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x52, 160}, {0x54, 0x100}}));
  // Black level: itself at index 0 deep, x 4 at 8 bits.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x1CC, 40}, {0x2CC, 40}}));
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x1CC, 160}, {0x2CC, 160}}));
  // The fan takes the level; there is no thermometer and nothing is asked.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0C00, 1}, {0x0C00, 0}}));
  int16_t tenths = 7;
  mark = cam->trace().Mark();
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 7);
  // No conversion gain either: the base's answer.
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1213DriverTest, DepthChangeRewritesTheWindowAndItsTransferBehindTheGate) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CUncooled4640& d = OpenRecord();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    d.m_pixel_format = kDeep;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(true);
    const std::vector<uint32_t> gate = ValuesOf(mark, 0x5200);
    ASSERT_GE(gate.size(), 2u);
    EXPECT_EQ(gate.front(), 0u);
    EXPECT_EQ(gate.back(), 1u);
    EXPECT_EQ(Reg(0x0200), 1u);
    EXPECT_EQ(Reg(0xA200), index == 0 ? 1160u : 576u);
    ExpectTransfer(index == 0 ? 4640 : 2304, index == 0 ? 3526 : 1770, true);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    // The full-resolution change re-programs the readout mode and the sensor's start
    // rows; the binned one restarts video through the trigger, whose stop table leaves 5.
    EXPECT_EQ(ValuesOf(mark, 0x1200), (std::vector<uint32_t>{index == 0 ? 4u : 5u}));
    EXPECT_EQ(SensorValues(mark, 0x2D).size(), index == 0 ? 1u : 0u);
    Unplug();
  }
}

TEST_P(Model1213DriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  CUncooled4640& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r = d.AlignRoi({10, 11, 30, 31});
  EXPECT_EQ(r, (RoiRect{0, 10, 240, 250}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 60u);
  EXPECT_EQ(Reg(0xA400), 260u);
  EXPECT_EQ(Reg(0xA600), 13u);
  EXPECT_EQ(Reg(0xA800), 20u);
  EXPECT_EQ(Sensor(0x218, mark), 268u);
  EXPECT_EQ(Sensor(0x2DC, mark), 45u);
  EXPECT_EQ(Sensor(0x2DD, mark), 300u);
  EXPECT_EQ(Sensor(0x209, mark), 320u);
  ExpectTransfer(240, 260, false);
  const std::vector<PlbFrame> frames = TrailerFrames(d, 2, 240, 240, 1, 68, &r);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, 240u * 260 + 68);
  // All zero, or a rectangle off the frame, stands for the whole frame of the index.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 4640u / 4);
  EXPECT_EQ(Reg(0xA400), 3526u);
  d.WriteRoiRegisters({4000, 0, 5000, 300});
  EXPECT_EQ(Reg(0xA200), 4640u / 4);
  // At full depth there is no region.
  d.m_pixel_format = kDeep;
  EXPECT_EQ(d.AlignRoi({10, 11, 30, 31}), (RoiRect{0, 0, 4640, 3506}));
}

TEST_P(Model1213DriverTest, SingleFrameTriggerAndCountsItDoesNotTake) {
  CUncooled4640& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0x0A00), 0u);  // in trigger mode the counter stays stopped
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);  // 5 s is still an ordinary frame
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x0A00, 1}}));
  EXPECT_EQ(SensorWrites(mark), kA7SingleFrameSensor);
  EXPECT_FALSE(d.state().long_mode.load());
  // Counts other than 0, 1 and 0xFFFF: nothing written, 0, at any exposure (the long
  // path takes one frame).
  for (const uint32_t exposure : {1000u, kLongExposure}) {
    ASSERT_EQ(d.SetExpoTime(exposure), S_OK);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(2), S_OK) << exposure;
    EXPECT_EQ(d.SoftwareTrigger(3), S_OK) << exposure;
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << exposure;
    EXPECT_FALSE(d.state().long_mode.load());
  }
  // Continuous: the stop table, the window (the trigger stays stopped), then the count.
  ASSERT_EQ(d.SetExpoTime(1000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  const WriteList w = Writes(mark);
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(WriteList(w.begin(), w.begin() + 4), (WriteList{{0x0A00, 0}, {0xB600, 0}, {0xE600, 1}, {0x1200, 5}}));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  // Stop in trigger mode: the counter stays stopped; in video mode the window writer
  // restarts it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Writes(mark).back().first, 0x5200u);
  EXPECT_EQ(Reg(0x0A00), 0u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  // Back to a trigger mode through the mode switch: stopped, stream reset.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(StreamResets(mark), 2u);  // the window's and the switch's
}

TEST_P(Model1213DriverTest, LongExposureFrameArrivesWithItsStartCorrectedAndTheEndList) {
  struct Case {
    uint8_t format;
    uint16_t footer;
    uint32_t skipped_rows;
  };
  // Footer 0 at full depth: 17 rows; at 8 bits 15; 12: 3; 13 or more: none.
  for (const Case& c : {Case{kDeep, 0, 17}, Case{0, 0, 15}, Case{0, 12, 3}, Case{kDeep, 13, 0}, Case{0, 0xFFFF, 0}}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " footer " << c.footer);
    CUncooled4640& d = OpenWithFooter(c.footer);
    stream_ = Stream();
    const bool deep = c.format == kDeep;
    d.m_pixel_format = c.format;
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetExpoTime(kLongExposure), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_TRUE(d.state().long_mode.load());
    // The long window (vertical start 8) with the same transfer, the long line length
    // between the speed's, then the count of one.
    EXPECT_EQ(ValuesOf(mark, 0xA800), (std::vector<uint32_t>{8}));
    ExpectTransfer(4640, 3526, deep);
    const uint32_t line = uint32_t(d.state().line_length.load());
    EXPECT_EQ(ValuesOf(mark, 0x4200), (std::vector<uint32_t>{line, deep ? 1320u : 660u, line}));
    EXPECT_EQ(ValuesOf(mark, 0x0A00).back(), 1u);
    EXPECT_EQ(Reg(0xB600), 1u);
    // A second long trigger while armed skips the long window.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_TRUE(ValuesOf(mark, 0xA800).empty());

    mark = cam->trace().Mark();
    const uint32_t bytes = deep ? 2 : 1;
    const std::vector<PlbFrame> frames = TrailerFrames(d, 1, 4640, 3506, bytes);
    EXPECT_EQ(frames[0].data, buffer_.data() + size_t(c.skipped_rows) * 4640 * bytes);
    EXPECT_EQ(Reads(mark, deep ? 0xE400 : 0xE200), 2u);  // one read is two requests
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
    EXPECT_EQ(SensorWrites(mark), kA7LongEndSensor);
    EXPECT_TRUE(d.state().long_mode.load());
    // A short single frame leaves the mode first.
    ASSERT_EQ(d.SetExpoTime(1000), S_OK);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_FALSE(d.state().long_mode.load());
    EXPECT_EQ(ValuesOf(mark, 0x1200), (std::vector<uint32_t>{5}));
    EXPECT_EQ(ValuesOf(mark, 0xA800), (std::vector<uint32_t>{deep ? 22u : 20u}));
    Unplug();
  }
}

TEST_P(Model1213DriverTest, OlderFirmwareSendsTheShortTrailerWithoutReload) {
  ExpectOlderFirmwareSendsTheShortTrailer(GetParam().record, GetParam().model, kCModel1213);
}

TEST_P(Model1213DriverTest, ReloadFlushAndRealtime) {
  CUncooled4640& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);  // video mode: the first half of the pulse
  EXPECT_EQ(Writes(mark), (WriteList{{0x5F00, 0}}));
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5F00, 0}, {0x5F00, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5200, 0}, {0x5200, 1}}));
  EXPECT_EQ(StreamResets(mark), 1u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5100), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1213DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
