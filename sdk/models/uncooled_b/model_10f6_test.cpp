// The direct-addressing cameras 10F6 and 100B: their arithmetic against the cameras'
// numbers (exposure by mode and path with a zero line length, black level, line lengths
// on both links, window words, regions, the start tables' frame), then the driver on
// all four records' simulated cameras: the open with the frame-marker byte before (10F6)
// or after (100B) the chip id, starts at both indexes and depths with frames, exposure,
// gain, speed, depth, black level, fan, regions, the trigger, stop, a refused start
// table; and the frame words check on a camera that sends them, whose torn frames are
// dropped.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_10f6.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model10F6Arithmetic, ExposureByModeAndPath) {
  // t is in microseconds, l is the line length in clocks, and want holds lines, frame length and
  // shutter. Case 1 at 8 bits: 1000 x 43.5764 / 1008 = 43.2, so 43 lines; the frame is 2048 + 100
  // = 2148 and the shutter 2148 - 43 = 2105. At 2192 lines the binned frame of 2200 leaves a
  // shutter of 8; one more line keeps the 8 and stretches the frame to 2201. A zero line length or
  // an overflowing count gives one line.
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t mode;
    bool deep;
    const DirectSensorRow* row;
    // The window's height, which sets the frame length in mode 0: 1000 rows give 1100, where the
    // full 2048 give 2148.
    uint32_t height;
    ShutterTiming want;
  } cases[] = {
      {"mode 0, 8 bits, L 1008, 1 ms: 43 lines", 1000, 1008, 0, false, &kCModel10F6, 2048, {43, 2148, 2105}},
      {"mode 1, 2192 lines", 56332, 800, 1, false, &kCModel10F6, 2048, {2192, 2200, 8}},
      {"mode 1, 2193 lines", 56364, 800, 1, false, &kCModel10F6, 2048, {2193, 2201, 8}},
      {"mode 1, 1000 lines", 25702, 800, 1, true, &kCModel10F6, 2048, {1000, 2200, 1200}},
      {"mode 0 deep, 10F6's clock", 20000, 1120, 0, true, &kCModel10F6, 2048, {556, 2148, 1592}},
      {"mode 0 deep, 100B's clock", 20000, 1120, 0, true, &kCModel100B, 2048, {553, 2148, 1595}},
      {"a higher index counts from 2145", 25702, 800, 2, false, &kCModel10F6, 2048, {1000, 2145, 1145}},
      {"mode 0 counts from the window's height", 1000, 1008, 0, false, &kCModel10F6, 1000, {43, 1100, 1057}},
      {"line length 0 divides nothing, 8 bits", 1000, 0, 0, false, &kCModel10F6, 2048, {1, 2148, 2147}},
      {"line length 0 divides nothing, binned", 1000, 0, 1, false, &kCModel10F6, 2048, {1, 2200, 2199}},
      {"lines past 32 bits count as one", 0xFFFFFFFFu, 1, 1, false, &kCModel10F6, 2048, {1, 2200, 2199}},
      {"1000 s", 1000000000u, 32, 1, false, &kCModel10F6, 2048, {972687500, 972687508, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureDirect(*c.row, c.t, c.l, c.mode, c.deep, false, c.height), c.want);
  }
}

TEST(Model10F6Arithmetic, BlackLevelByModeAndPath) {
  const struct {
    int32_t level;
    uint8_t mode;
    bool deep;
    // The scaled level split over two registers, the high one holding four bits. 300 at mode 1 and
    // 8 bits is 4800 = 0x12C0: 0xC0 goes low, and 0x12 is cut to 2. The deep binned path divides
    // instead, 300 / 4 = 75 = 0x4B.
    uint32_t low, high;
  } cases[] = {{10, 0, false, 0x28, 0}, {300, 0, true, 0x2C, 1}, {10, 1, false, 0xA0, 0},
               {300, 1, true, 0x4B, 0}, {300, 1, false, 0xC0, 2}, {0, 0, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << " mode " << int(c.mode) << (c.deep ? " deep" : ""));
    // The order matters as much as the values: both halves of the level must lie between the
    // hold's 1 and its 0, or the sensor could take one half without the other.
    EXPECT_EQ(PairsOf(BlackLevelList10F6(c.level, c.mode, c.deep)),
              (Pairs{{0x3007, 1}, {0x3015, c.low}, {0x3016, c.high}, {0x3007, 0}}));
  }
}

TEST(Model10F6Arithmetic, LineLengthsOnBothLinks) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep;
    // The width counts only on USB 2 in mode 0 at levels 0 to 2. At 8 bits, 1001 x 2.8 gives 2802,
    // cut to 2800 as a multiple of 28; 30000 x 2.8 = 84000 wraps at 16 bits to 18464, then drops
    // to 18452. Deep level 1 takes 1001 x 3 = 3003 down to 3000, a multiple of 4. Levels above 2
    // give 3750 on both links.
    uint32_t width, want;
  } cases[] = {
      {0, true, 0, false, 3040, 784},   {1, true, 0, true, 3040, 840},    {2, true, 1, true, 3040, 400},
      {0, true, 1, false, 3040, 800},   {0, false, 0, false, 3040, 8512}, {1, false, 0, false, 3040, 6384},
      {2, false, 0, false, 3040, 4256}, {0, false, 0, false, 1001, 2800}, {0, false, 0, false, 30000, 18452},
      {0, false, 0, true, 3040, 12160}, {1, false, 0, true, 1001, 3000},  {2, false, 0, true, 3040, 6080},
      {1, false, 1, false, 3040, 1200}, {2, false, 1, true, 3040, 1600},  {3, true, 0, false, 3040, 3750},
      {7, false, 1, true, 3040, 3750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " mode "
                                      << int(c.mode) << (c.deep ? " deep" : "") << " W " << c.width);
    EXPECT_EQ(LineLength10F6(c.level, c.usb3, c.mode, c.deep, c.width), c.want);
  }
}

TEST(Model10F6Arithmetic, WindowWordsAndRegions) {
  // Each value goes low byte first: x 300 = 0x12C, y 260 = 0x104, then the sizes with their 16
  // extra, 376 = 0x178 and 336 = 0x150.
  EXPECT_EQ(PairsOf(SensorWindow10F6(360, 320, 300, 260)),
            (Pairs{{0x31A5, 1}, {0x31A4, 1}, {0x319C, 0x2C}, {0x319D, 1}, {0x31A0, 4}, {0x31A1, 1},
                   {0x319E, 0x78}, {0x319F, 1}, {0x31A2, 0x50}, {0x31A3, 1}}));
  // In mode 0 the sensor itself crops, so the camera's window keeps its origin of 1 and 22
  // whatever the offset; only the size follows the region, 360 / 10 = 36 units by 320 rows.
  EXPECT_EQ(PairsOf(CameraWindowDirect(kCModel10F6, 360, 320, 300, 260, 0)),
            (Pairs{{0xA200, 36}, {0xA400, 320}, {0xA600, 1}, {0xA800, 22}}));
  // In the binned mode the camera crops, so the offsets land here: column 100 / 10 + 1 = 11 and
  // row 10 + 16 = 26. The small size passes unchanged.
  EXPECT_EQ(PairsOf(CameraWindowDirect(kCModel10F6, 200, 100, 100, 10, 1)),
            (Pairs{{0xA200, 20}, {0xA400, 100}, {0xA600, 11}, {0xA800, 26}}));
  // Mode 0 grows a small region to 360 x 320 from its rounded corner. Near the far edge it moves
  // the corner back instead: 3040 - 360 = 2680 and 2048 - 320 = 1728. An empty rectangle means the
  // full frame in mode 0 but stays empty in the binned mode.
  const struct {
    RoiRect in;
    uint8_t mode;
    RoiRect want;
  } cases[] = {
      {{0, 0, 0, 0}, 0, {0, 0, 3040, 2048}},
      {{3, 5, 100, 21}, 0, {0, 4, 360, 324}},
      {{3000, 2040, 3040, 2048}, 0, {2680, 1728, 3040, 2048}},
      {{3, 5, 100, 21}, 1, {0, 4, 100, 22}},  // binned: the rounding only, never the size
      {{0, 0, 0, 0}, 1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoiDirect(kCModel10F6, c.in, c.mode);
    // Compared as vectors, so a failure prints all four edges at once.
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
}

TEST(Model10F6Arithmetic, StartTablesFrame) {
  const std::span<const uint16_t> a = StartTable10F6(), b = StartTable100B();
  // Both sizes are asserted, not just expected, because the indexing below runs up to the last
  // row. Each row takes two words, the register and then its value.
  ASSERT_EQ(a.size(), 2 * 87u);
  ASSERT_EQ(b.size(), 2 * 88u);
  const uint16_t head[] = {0x3011, 0x00, 0x301B, 0x00, 0x3037, 0x08, 0x3038, 0x00,
                           0x3039, 0x00, 0x30AD, 0x49, 0x30AF, 0x54, 0x30B0, 0x33};
  for (size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(a[i], head[i]) << i;
  // The 39th row, then 100B's pause; the rest the same in both.
  EXPECT_EQ(a[2 * 38], 0x33B9);
  EXPECT_EQ(b[2 * 38], 0x33B9);
  EXPECT_EQ(b[2 * 39], 0xFFFF);
  EXPECT_EQ(b[2 * 39 + 1], 5);
  // The tables are compared in two parts around the extra row: the first 39 rows line up, and from
  // there 100B's rows sit one row, or two words, later.
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 2 * 39, b.begin()));
  EXPECT_TRUE(std::equal(a.begin() + 2 * 39, a.end(), b.begin() + 2 * 40));
  EXPECT_EQ(a[2 * 85], 0x33DA);
  EXPECT_EQ(a[2 * 86], 0xFFFF);
  EXPECT_EQ(a[2 * 86 + 1], 5);
  // No row of the table lands on a register the driver writes itself.
  for (size_t i = 0; i < a.size(); i += 2) {
    // Only the even words are looked at, since those are the addresses; a pause row's 0xFFFF
    // passes as it is no entry in this list.
    for (const uint16_t own : {0x3000, 0x3004, 0x3007, 0x3009, 0x300D, 0x3015, 0x3016, 0x301F, 0x3020, 0x3034,
                               0x3059, 0x3101, 0x319C, 0x31A5}) {
      EXPECT_NE(a[i], own) << "row " << i / 2;
    }
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<DirectSensorRow>;

// The two links of a camera share one row; the last field tells the tests which line lengths to
// expect.
const Record kRecords[] = {
    {"M10F6", 712, "SIM-M10F6", &kCModel10F6, true},
    {"M10F6_USB2", 713, "SIM-M10F6-USB2", &kCModel10F6, false},
    {"M100B", 1079, "SIM-M100B", &kCModel100B, true},
    {"M100B_USB2", 1080, "SIM-M100B-USB2", &kCModel100B, false},
};

class Model10F6DriverTest : public testing::FrameCountSimTest<CDirectSensorModel, DirectSensorRow> {
 protected:
  // The rows are two separate objects, so comparing addresses is enough to tell the cameras apart.
  bool Is100B() const { return GetParam().row == &kCModel100B; }
  // Holds only while mode 0 has its full width. After a smaller region on USB 2 the line length
  // changes, and the region test passes its own width instead.
  uint32_t ExpectedLine(uint16_t level, uint8_t mode, bool deep) const {
    return LineLength10F6(level, GetParam().usb3, mode, deep, kWidth10F6);
  }
};

TEST_P(Model10F6DriverTest, OpensWithTheFrameMarkerByteBeforeOrAfterTheChipId) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CDirectSensorModel& d = OpenRecord();
  // Positions count from 1, so 0 can mean "not seen yet"; only the first request and the first
  // chip id read are kept.
  size_t flag_at = 0, chip_at = 0, i = 0;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    ++i;
    if (op.kind == OpKind::kVendorRequest && op.request == 0x10 && flag_at == 0) flag_at = i;
    if (op.kind == OpKind::kRegisterRead && op.address == 0xFFFF && chip_at == 0) chip_at = i;
  }
  ASSERT_NE(flag_at, 0u);
  ASSERT_NE(chip_at, 0u);
  EXPECT_EQ(flag_at > chip_at, Is100B());
  EXPECT_FALSE(d.frame_marker());  // the simulated firmware answers 0
  EXPECT_EQ(d.line_length(), kInitialLineDirect);
  // A wrong chip id fails the open with nothing written; 100B then never asks for the byte.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x230A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  size_t flags = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) flags += op.request == 0x10;
  // 10F6 has already read the byte by the time the wrong id turns up, hence its one request.
  EXPECT_EQ(flags, Is100B() ? 0u : 1u);
}

TEST_P(Model10F6DriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CDirectSensorModel& d = Started(index, format);
      // The whole list is compared, so a second stop of the sensor during the start would fail
      // here too.
      const Values i2c_first = I2cValues(0, 0x3009);
      EXPECT_EQ(i2c_first, Values{1});
      EXPECT_EQ(I2cValues(0, 0x33B9), Values{0});  // the start table went
      EXPECT_EQ(I2cValues(0, 0x3000), Values{0});  // running
      // Mode 0 writes the depth itself, 0 or 1. The binned mode writes 1 when deep and 3 at 8
      // bits, where bit 1 is set as well.
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{index == 0 ? (deep ? 1u : 0u) : (deep ? 1u : 3u)});
      EXPECT_EQ(I2cValues(0, 0x300E), Values{index == 0 ? 0x00u : 0x23u});
      EXPECT_EQ(I2cValues(0, 0x300D), Values{index == 0 ? (deep ? 2u : 0u) : 5u});
      const uint32_t w = index == 0 ? 3040 : 1520, h = index == 0 ? 2048 : 1024;
      EXPECT_EQ(Reg(0xA200), w / 10);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), 1u);
      // The binned window starts at row base 16 with no offset; mode 0 has its own fixed start of
      // 22.
      EXPECT_EQ(Reg(0xA800), index == 0 ? 22u : 16u);
      EXPECT_EQ(I2cValues(0, 0x31A5), index == 0 ? Values{1} : Values{});  // the sensor's window in mode 0 only
      const uint32_t line = ExpectedLine(d.m_speed, index, deep);
      EXPECT_EQ(Reg(0x8000), line);
      const ShutterTiming x = ExposureDirect(*GetParam().row, 1000, line, index, deep, false, 2048);
      // The frame length is split over two registers, its upper 16 bits in 0x4000 and its lower 16
      // in 0x5000.
      EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
      // The 0xFFFF followed by 0 is the first run, which the start steps end after 200 ms; the
      // closing 0xFFFF leaves the frames running.
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
      EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});
      // The simulated camera takes any non-zero 0x0200 for two-byte samples, so the
      // binned 8-bit path (0x0200 = 3) is not read here.
      if (index == 0 || deep) {
        EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4).size(), 2u);
      }
      // Taken after the start and the reads, so that the lists below hold the stop's writes alone.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
      EXPECT_EQ(I2cValues(mark, 0x3009), Values{1});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // The checks above read the trace from its beginning and the stop writes 0x3009 again, so
      // the next combination needs a camera with a fresh trace.
      Unplug();
    }
  }
}

TEST_P(Model10F6DriverTest, ExposureGainSpeedDepthBlackLevelAndFan) {
  CDirectSensorModel& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming x = ExposureDirect(*GetParam().row, 100000, d.line_length(), 0, false, false, 2048);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(I2cValues(mark, 0x3034), Values{x.shutter & 0xFF});
  // One hold around the whole exposure change: the shutter's bytes must take effect together, so
  // the list is exactly one 1 and one 0.
  EXPECT_EQ(I2cValues(mark, 0x3007), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x301F), Values{200});
  ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);  // below unity: unity's code
  // The mark has not moved since the first gain, so both codes are in the list.
  EXPECT_EQ(I2cValues(mark, 0x301F), (Values{200, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(0, 0, false)});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  // Mode 0 at 8 bits scales by four, 10 x 4 = 40.
  EXPECT_EQ(I2cValues(mark, 0x3015), Values{40});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
  // The depth switch runs the whole start-up again on the new path.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(I2cValues(mark, 0x3009), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // Only the last line length counts, as the restart may write the register more than once.
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), ExpectedLine(d.m_speed, 0, true));
  EXPECT_EQ(StreamResets(mark), 1u);
  // No conversion-gain switch and no thermometer: the sensor base's answers, nothing sent.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  // An arbitrary value that the refused call must leave untouched.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model10F6DriverTest, RegionsInBothModes) {
  {
    CDirectSensorModel& d = Started(0, 0);
    const size_t mark = cam->trace().Mark();
    // The aligned region is 0, 4, 360, 324, so the window is 360 x 320 with y at 4.
    d.WriteRoiRegisters(d.AlignRoi({3, 5, 100, 21}));
    EXPECT_EQ(I2cValues(mark, 0x319E), Values{(360 + 16) & 0xFF});
    EXPECT_EQ(I2cValues(mark, 0x31A0), Values{4});
    EXPECT_EQ(Reg(0xA200), 36u);
    EXPECT_EQ(Reg(0xA400), 320u);
    EXPECT_EQ(d.mode0_width(), 360u);
    EXPECT_EQ(d.mode0_height(), 320u);
    // USB 2's line follows the window's width.
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength10F6(d.m_speed, GetParam().usb3, 0, false, 360)});
    EXPECT_EQ(ReadFrames(d, 1, 360, 320, 1, buffer_, 4).size(), 1u);
    // The empty rectangle brings the full window back: 3040 / 10 = 304 units.
    d.WriteRoiRegisters({0, 0, 0, 0});
    EXPECT_EQ(Reg(0xA200), 304u);
    Unplug();
  }
  CDirectSensorModel& d = Started(1, 2);
  const size_t mark = cam->trace().Mark();
  // This region already lies on columns of 20 and even rows, so it passes unchanged as 200 x 100,
  // below mode 0's smallest size.
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 300, 110}));
  EXPECT_TRUE(I2cValues(mark, 0x319E).empty());  // the binned window is the camera's
  EXPECT_EQ(Reg(0xA200), 20u);
  EXPECT_EQ(Reg(0xA400), 100u);
  EXPECT_EQ(Reg(0xA600), 11u);
  EXPECT_EQ(Reg(0xA800), 26u);
  EXPECT_EQ(d.mode1_width(), 200u);
  // The binned region leaves mode 0's size alone; each mode keeps its own.
  EXPECT_EQ(d.mode0_width(), 3040u);
  EXPECT_EQ(ReadFrames(d, 1, 200, 100, 2, buffer_, 4).size(), 1u);
}

TEST_P(Model10F6DriverTest, TriggerModeAndSoftwareTrigger) {
  CDirectSensorModel& d = Started(0, 0);
  ExpectTriggerSwitchAndCount(d, true, 3040, 2048);
}

// The start table's step is set to kReturn, so its failure ends the start, while a refusal in the
// steps set to kIgnore lets the start go on.
TEST_P(Model10F6DriverTest, ARefusedStartTableFailsTheStart) { ExpectARefusedStartTableFailsTheStart(); }

INSTANTIATE_TEST_SUITE_P(Records, Model10F6DriverTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<DirectSensorRow>);

// ---- The frame words check on firmware that sends them ---------------------------------------

using Model10F6FrameWordsTest = testing::FrameWordsSimTest<CDirectSensorModel, DirectSensorRow>;

TEST_P(Model10F6FrameWordsTest, AWholeFrameStartsTheBufferAndATornOneIsDropped) {
  CDirectSensorModel& d = OpenMarkedFirmware();
  // The open has to have read the flag as set, or the start would run without the check of the two
  // words.
  EXPECT_TRUE(d.frame_marker());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ExpectWholeFramesKeptAndTornOnesDropped(d, 3040, 2048);
  d.StopCamera();
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// One record of each camera and one of each link, so both places where the flag is read at open
// are covered, each with its own start table.
const Record kMarkedRecords[] = {
    {"M10F6", 712, "SIM-M10F6", &kCModel10F6, true},
    {"M100B_USB2", 1080, "SIM-M100B-USB2", &kCModel100B, false},
};
INSTANTIATE_TEST_SUITE_P(Records, Model10F6FrameWordsTest, ::testing::ValuesIn(kMarkedRecords),
                         testing::CountRecordName<DirectSensorRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
