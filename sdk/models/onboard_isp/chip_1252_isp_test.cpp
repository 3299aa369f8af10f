// The colour cameras with on-camera processing on the 0x12xx sensors (Oc26 on the square
// 0x1254 sensor, Oc27 and Oc29 on Ua25's 0x1252 sensor): their arithmetic against the
// cameras' numbers (line lengths by level, link, index and depth; Oc26's exposure with a
// zero line length, its gain law below 100 %, its window and region; the 0x1252 window
// offsets on current and older FPGAs), then the driver on every record's simulated
// camera: open, start at every index and depth with the processor set-up last and
// stamped 60-byte frames, a refused processor write, exposure, gain, speed, depth,
// region, conversion gain, the still switch, stop and close. None of the three has a
// frame-rate control: no precise value reaches their arithmetic.
#include "models/onboard_isp/chip_1252_isp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using camsim::Space;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip1252IspArithmetic, LineLengthsByLevelLinkIndexAndDepth) {
  const struct {
    const Row12xx* row;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      // 0x1252: USB 3 has its own deep values, the other link doubles; past level 2 the level-2 row.
      {&kOc27, 0, true, 0, false, 4268},  {&kOc27, 0, true, 0, true, 8536},   {&kOc27, 1, true, 1, true, 1060},
      {&kOc29, 2, true, 1, false, 454},   {&kOc29, 2, true, 2, true, 362},    {&kOc27, 7, true, 0, true, 2134},
      {&kOc27, 0, false, 0, false, 24000}, {&kOc27, 1, false, 1, true, 9000}, {&kOc29, 9, false, 2, true, 2400},
      {&kOc27, 0, true, 5, false, 4268},  // an index past the table reads as index 0
      // 0x1254: doubled when deep on both links; past level 2 the last row.
      {&kOc26, 0, true, 0, false, 1060},  {&kOc26, 0, true, 0, true, 2120},   {&kOc26, 2, true, 2, false, 534},
      {&kOc26, 3, true, 1, false, 320},   {&kOc26, 9, true, 2, true, 792},    {&kOc26, 1, false, 1, false, 5974},
      {&kOc26, 3, false, 0, true, 11288}, {&kOc26, 0xFFFF, false, 2, false, 1844},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << " index " << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength12xx(*c.row, c.level, c.usb3, c.index, c.deep), c.want);
  }
}

TEST(Chip1252IspArithmetic, Oc26ExposureCountsBackFromTheWindowHeight) {
  const struct {
    const char* name;
    uint32_t t, l, h;
    ShutterTiming want;
  } cases[] = {
      {"10,000 us at L 1060, H 3952", 10000, 1060, 3952, {340, 3984, 3644}},
      {"rounded at half a line", 15, 36, 3952, {15, 3984, 3969}},
      {"the last count-back line", 3981, 36, 3952, {3981, 3984, 3}},
      {"the first long exposure", 3982, 36, 3952, {3982, 3984, 2}},
      {"a smaller window", 3000, 36, 1000, {3000, 3002, 2}},
      {"0 us: one line", 0, 1060, 3952, {1, 3984, 3983}},
      {"line length 0", 100000, 0, 3952, {1, 3984, 3983}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 3952, {1, 3984, 3983}},
      {"the frame held at 32 bits", 0xFFFFFFFFu, 36, 3952, {0xFFFFFFFFu, 0xFFFFFFFFu, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure1254(kOc26.s1254, c.t, c.l, c.h), c.want);
  }
  // S = 3644 = 0x0E3C: low byte, bits 8-11; then V's two words.
  EXPECT_EQ(ExposureList1254({340, 3984, 3644}).triples(),
            (std::vector<HwTriple>{{kTargetFpga, 0x1002, 0x073C}, {kTargetFpga, 0x1002, 0x080E},
                                   {kTargetFpga, 0x4000, 0}, {kTargetFpga, 0x5000, 3984}}));
  EXPECT_EQ(ExposureList1254({1, 0x12345678u, 0x1FFF}).triples()[1].value, 0x080Fu);  // bits 8-11 only
}

TEST(Chip1252IspArithmetic, Oc26GainCodeTwiceWithGainsBelow100TakenAs100) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {200, 2048}, {300, 2730}, {3000, 3959}, {0, 0}, {50, 0}, {65535, 4089}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    const uint16_t lo = c.code & 0xFF, hi = (c.code >> 8) & 0x0F;
    EXPECT_EQ(GainList1254(c.gain).triples(),
              (std::vector<HwTriple>{{kTargetFpga, 0x1002, uint16_t(0x7500 | lo)},
                                     {kTargetFpga, 0x1002, uint16_t(0x7600 | hi)},
                                     {kTargetFpga, 0x1002, uint16_t(0x7700 | lo)},
                                     {kTargetFpga, 0x1002, uint16_t(0x7800 | hi)}}));
  }
}

TEST(Chip1252IspArithmetic, Oc26WindowByIndex) {
  const struct {
    const char* name;
    uint8_t index;
    uint32_t w, h, x, y;
    uint32_t start, rows, a200, a600, a800;
  } cases[] = {
      {"index 0 region {100, 200, 1100, 1200}", 0, 1000, 1000, 2852, 200, 251, 1004, 250, 896, 23},
      {"index 0 whole frame", 0, 3952, 3952, 0, 0, 51, 3956, 988, 183, 23},
      {"index 1 whole frame", 1, 1976, 1976, 0, 0, 51, 1978, 494, 90, 17},
      {"index 1 at row 100", 1, 400, 300, 40, 100, 251, 302, 100, 100, 17},
      {"index 2 at row 10", 2, 400, 300, 8, 10, 81, 302, 100, 62, 9},
      {"index 5 as index 0", 5, 400, 300, 0, 0, 51, 304, 100, 183, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = [](uint16_t reg, uint32_t v) { return HwTriple{kTargetFpga, 0x1002, uint16_t(reg << 8 | v)}; };
    EXPECT_EQ(WindowList1254(kOc26.s1254, c.index, c.w, c.h, c.x, c.y).triples(),
              (std::vector<HwTriple>{s(0x0E, c.start & 0xFF), s(0x0F, (c.start >> 8) & 0x0F), s(0x10, c.rows & 0xFF),
                                     s(0x11, (c.rows >> 8) & 0x0F), {kTargetFpga, 0xA200, uint16_t(c.a200)},
                                     {kTargetFpga, 0xA400, uint16_t(c.h)}, {kTargetFpga, 0xA600, uint16_t(c.a600)},
                                     {kTargetFpga, 0xA800, uint16_t(c.a800)}}));
  }
}

TEST(Chip1252IspArithmetic, Oc26RegionOnFourColumnsAndTwoRows) {
  const struct {
    RoiRect in, want;
  } cases[] = {
      {{100, 201, 1100, 1199}, {100, 200, 1100, 1200}},  // an odd top down, an odd bottom up
      {{101, 200, 1103, 1200}, {100, 200, 1104, 1200}},
      {{0, 0, 10, 10}, {0, 0, 32, 32}},  // at least 32 x 32
  };
  for (const auto& c : cases) {
    const RoiRect r = AlignRoi1254(c.in, 3952, 3952);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
}

// Index 2's table is index 1's with five rows changed; the conversion-gain tables touch
// the same eight registers.
TEST(Chip1252IspArithmetic, Oc26ReadoutAndConversionGainTables) {
  EXPECT_EQ(ReadoutOf(kOc26.s1254, 0).table.size(), 53u);
  ASSERT_EQ(ReadoutOf(kOc26.s1254, 1).table.size(), 51u);
  ASSERT_EQ(ReadoutOf(kOc26.s1254, 2).table.size(), 51u);
  EXPECT_EQ(ReadoutOf(kOc26.s1254, 7).table.data(), ReadoutOf(kOc26.s1254, 0).table.data());
  std::vector<uint16_t> changed;
  for (size_t i = 0; i < 51; ++i) {
    const ListTriple a = ReadoutOf(kOc26.s1254, 1).table[i], b = ReadoutOf(kOc26.s1254, 2).table[i];
    EXPECT_EQ(a.reg, b.reg);
    EXPECT_EQ(a.value >> 8, b.value >> 8);
    if (a.value != b.value) changed.push_back(uint16_t(b.value));
  }
  EXPECT_EQ(changed, (std::vector<uint16_t>{0x010B, 0x34F3, 0x5605, 0x5701, 0x5815}));
  const auto high = ConversionGainTable1254(true), low = ConversionGainTable1254(false);
  ASSERT_EQ(high.size(), 8u);
  ASSERT_EQ(low.size(), 8u);
  EXPECT_EQ(high[0].value, 0xDEDAu);
  EXPECT_EQ(low[0].value, 0xDE84u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(high[i].reg, low[i].reg);
}

TEST(Chip1252IspArithmetic, TheSensorsWindowOffsetsByIndexAndFpga) {
  const struct {
    const Row12xx* row;
    uint8_t index;
    uint32_t w;
    uint16_t version;
    uint32_t a200, a600, a800;
  } cases[] = {
      {&kOc27, 1, 2448, 0x0400, 408, 21, 75},  {&kOc27, 1, 2448, 0x0600, 612, 31, 76},
      {&kOc27, 0, 4880, 0x0400, 488, 28, 124}, {&kOc27, 0, 4880, 0x0FFF, 1220, 70, 124},
      {&kOc27, 2, 1632, 0x1000, 408, 21, 60},  {&kOc29, 0, 5200, 0x0500, 1300, 30, 40},
      {&kOc29, 0, 5200, 0x04FF, 520, 12, 40},  {&kOc29, 1, 2592, 0x0300, 432, 11, 13},
      {&kOc29, 1, 2592, 0x0600, 648, 13, 14},  {&kOc29, 2, 1728, 0x0100, 432, 11, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " FPGA " << std::hex
                                      << c.version);
    EXPECT_EQ(uncooled_a::WindowList1252(c.index, c.w, 100, c.version, c.row->window).triples(),
              (std::vector<HwTriple>{{kTargetFpga, 0xA200, uint16_t(c.a200)}, {kTargetFpga, 0xA400, 100},
                                     {kTargetFpga, 0xA600, uint16_t(c.a600)}, {kTargetFpga, 0xA800, uint16_t(c.a800)}}));
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<Row12xx>;

const Record kRecords[] = {{"Oc26_M128D", 382, "SIM-M128D", &kOc26, true},
                           {"Oc26_M128D_USB2", 383, "SIM-M128D-USB2", &kOc26, false},
                           {"Oc27_M1252", 384, "SIM-M1252", &kOc27, true},
                           {"Oc27_M1252_USB2", 385, "SIM-M1252-USB2", &kOc27, false},
                           {"Oc29_M1254", 388, "SIM-M1254", &kOc29, true},
                           {"Oc29_M1254_USB2", 389, "SIM-M1254-USB2", &kOc29, false}};

class Chip1252IspDriverTest : public testing::PairSensorSimTest<COc12xx, Row12xx> {
 protected:
  bool Square() const { return P().row == &kOc26; }
  const OstrelResolution& Size(uint8_t index) const { return Models().at(P().record)->info.res[index]; }
  COc12xx& StartedAt(uint8_t index, uint8_t format, const char* model = nullptr) {
    COc12xx& d = Open(P().record, model != nullptr ? model : P().model, R());
    StreamAt(format != RAW8);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // Two stamped frames at the sensor's line clock.
  void ExpectFrames(COc12xx& d, uint32_t w, uint32_t h, bool deep) {
    ExpectStampedFrames(d, w, h, deep, Square() ? 36.0 : 72.0);
  }
};

TEST_P(Chip1252IspDriverTest, OpensOnItsOwnChipIdOnly) {
  COc12xx& d = OpenRecord();
  EXPECT_EQ((Models().at(P().record)->info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  // The 0x1252 cameras keep the open's version word; Oc26 reads none at open and the
  // register at every query.
  EXPECT_EQ(Reads(0, 0xFEFF), Square() ? 0u : 2u);  // a register read is two requests
  const size_t mark = cam->trace().Mark();
  for (int i = 0; i < 2; ++i) {
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0600);
  }
  EXPECT_EQ(Reads(mark, 0xFEFF), Square() ? 4u : 0u);
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.window_height(), 3954u);
  Unplug();
  // Ua25's open takes the sensor's 0x1200 revision; these take only their own id.
  const uint16_t other = Square() ? 0x1252 : 0x1200;
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), other, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, Space::kSensor).empty());
  EXPECT_TRUE(SensorValues(0, 0x0200).empty());
}

TEST_P(Chip1252IspDriverTest, AFailedVersionReadFailsTheOpenOfThe1252Cameras) {
  if (Square()) GTEST_SKIP() << "Oc26 reads no version word at open";
  ExpectAnUnreadableVersionWordFailsTheOpen();
}

TEST_P(Chip1252IspDriverTest, StartsAtEveryIndexAndDepthWithTheProcessorSetUpLast) {
  for (uint8_t index = 0; index < 3; ++index) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != RAW8;
      COc12xx& d = StartedAt(index, format);
      const OstrelResolution& size = Size(index);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), size.width / 4);
      EXPECT_EQ(Reg(0xA400), size.height);
      EXPECT_EQ(d.line_length(), LineLength12xx(R(), d.m_speed, P().usb3, index, deep));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      const uint32_t bayer = Square() ? 2 : 4, demosaic = Square() ? 8 : 4;
      EXPECT_EQ(LastWrites(5), (std::vector<std::pair<uint32_t, uint32_t>>{
                                   {0xF200, 1}, {0xFA00, 1}, {0xF400, bayer}, {0xF600, demosaic}, {0xEE00, 1}}));
      if (Square()) {
        EXPECT_EQ(ValuesOf(0, 0x2000), Values{(Values{0, 2, 3}[index])});
        EXPECT_EQ(Sensor(0x02EC), 0x95u);  // table J1's last row
        EXPECT_EQ(Sensor(0x0458), 0x10u);  // table J2's last row
        EXPECT_EQ(Sensor(0x0201), (Values{0x01, 0x06, 0x0B}[index]));
        EXPECT_EQ(SensorValues(0, 0x0210), Values{(size.height + (index == 0 ? 4 : 2)) & 0xFF});
        EXPECT_EQ(d.window_height(), size.height);
        // The record's conversion gain is high: 0x0600 = 1 and, at index 0, the high table.
        EXPECT_EQ(ValuesOf(0, 0x0600), Values{1});
        EXPECT_EQ(Sensor(0x0502), index == 0 ? 0xADu : 0x00u);
        EXPECT_EQ(ValuesOf(0, 0x0800), Values{1});
        EXPECT_EQ(SensorValues(0, 0x0200), Values{4});
        EXPECT_EQ(ValuesOf(0, 0x0A00), Values{1});
      } else {
        EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
        EXPECT_EQ(Sensor(0x0003), (Values{0x00, 0x22, 0x33}[index]));  // Ua25's readout bytes
        EXPECT_EQ(Reg(0xA600), (P().row == &kOc27 ? Values{70, 31, 21} : Values{30, 13, 11})[index]);
        EXPECT_EQ(SensorValues(0, 0x0001), Values{0x11});
        EXPECT_EQ(ValuesOf(0, 0x0A00), Values{1});
      }
      ExpectFrames(d, size.width, size.height, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(SensorValues(mark, Square() ? 0x0200 : 0x0000), Values{Square() ? 1u : 3u});
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

// An FPGA before 0x0500: the older window constants (w / 6 at index 1).
TEST_P(Chip1252IspDriverTest, AnOlderFpgaTakesTheOlderWindowConstants) {
  if (Square()) GTEST_SKIP() << "Oc26 has no window constants by FPGA";
  COc12xx& d = OpenWithVersion(P().record, P().model, R(), 0x0400);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(Reg(0xA200), Size(1).width / 6);
  EXPECT_EQ(Reg(0xA600), P().row == &kOc27 ? 21u : 11u);
  EXPECT_EQ(Reg(0xA800), P().row == &kOc27 ? 75u : 13u);
  EXPECT_EQ(Reg(0xEE00), 1u);  // no version range
}

TEST_P(Chip1252IspDriverTest, TheProcessorEnableIsDecidedAtEachStart) {
  ExpectTheEnableDecidedAtEachStart(OpenRecord(), Square() ? 2 : 4, Square() ? 8 : 4);
}

// A processor that refused a write was never set up: the start fails and 0xEE00 stays
// unwritten; a refused sensor table ends the start before the processor.
TEST_P(Chip1252IspDriverTest, ARefusedStartNeverSetsTheProcessorDone) {
  ExpectARefusedBayerCodeFailsTheStart();
  Unplug();
  ExpectARefusedStartNeverSetsTheProcessorDone(0x0B);
}

TEST_P(Chip1252IspDriverTest, ExposureGainSpeedAndDepth) {
  COc12xx& d = StartedAt(0, RAW8);
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  const uint32_t l = LineLength12xx(R(), 1, P().usb3, 0, false);
  EXPECT_EQ(Reg(0x8000), l);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming t =
      Square() ? Exposure1254(R().s1254, 100000, l, 3952) : uncooled_a::Exposure1200(uncooled_a::kUa25, 100000, l, 0);
  EXPECT_EQ(SensorValues(mark, Square() ? 0x0207 : 0x000B), Values{t.shutter & 0xFF});
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{t.frame >> 16});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{t.frame & 0xFFFF});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  if (Square()) {
    EXPECT_EQ(SensorValues(mark, 0x0276), Values{0x08});
    EXPECT_EQ(SensorValues(mark, 0x0278), Values{0x08});
  } else {
    EXPECT_EQ(SensorValues(mark, 0x0009), Values{0x00});  // 2048 - 204800 / 200 = 1024
    EXPECT_EQ(SensorValues(mark, 0x000A), Values{0x04});
  }
  for (const bool deep : {true, false}) {
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength12xx(R(), 1, P().usb3, 0, deep)});
  }
  EXPECT_EQ(Unknown(), 0u);
}

// Oc26's region counts its column from the right edge and its frame length follows the
// window height; the 0x1252 cameras have no region and write nothing.
TEST_P(Chip1252IspDriverTest, RegionOfInterest) {
  COc12xx& d = StartedAt(0, RAW8);
  const size_t mark = cam->trace().Mark();
  const RoiRect r = d.AlignRoi({100, 201, 1100, 1199});
  d.WriteRoiRegisters(r);
  if (!Square()) {
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    return;
  }
  EXPECT_EQ(Reg(0xA200), 250u);
  EXPECT_EQ(Reg(0xA400), 1000u);
  EXPECT_EQ(Reg(0xA600), 896u);
  EXPECT_EQ(Sensor(0x020E), 251u);
  EXPECT_EQ(d.window_height(), 1000u);
  EXPECT_EQ(ValuesOf(mark, 0x5000).back(), Exposure1254(R().s1254, d.PlbGetExpoTime(), d.line_length(), 1000).frame & 0xFFFF);
  ExpectFrames(d, 1000, 1000, false);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 988u);
  EXPECT_EQ(Reg(0xA600), 183u);
  EXPECT_EQ(d.window_height(), 3952u);
}

// The register follows the level at every index, the sensor tables only at index 0; a
// refused write is answered (the camera kept its old gain).
TEST_P(Chip1252IspDriverTest, ConversionGain) {
  if (!Square()) GTEST_SKIP() << "the 0x1252 cameras have no conversion-gain switch";
  COc12xx& d = StartedAt(1, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{1});
  EXPECT_TRUE(Writes(mark, Space::kSensor).empty());
  EXPECT_TRUE(SensorValues(mark, 0x03DE).empty());
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x03DE), Values{0x84});
  EXPECT_EQ(SensorValues(mark, 0x050D), Values{0x00});
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetConversionGain(1)));
  cam->SetFaults({});
  faults.stall_after = 3;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetConversionGain(1)));  // a refused table row
  cam->SetFaults({});
  // An index past the readouts reads out as index 0 but takes no table.
  ASSERT_EQ(d.SwitchStill(5, 1, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{1});
  EXPECT_TRUE(SensorValues(mark, 0x03DE).empty());
}

TEST_P(Chip1252IspDriverTest, StillSwitchThenStopAndClose) {
  COc12xx& d = StartedAt(0, RAW8);
  for (const uint8_t index : {uint8_t(2), uint8_t(0)}) {
    SCOPED_TRACE(int(index));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(index, 1, 0), S_OK);
    EXPECT_EQ(d.index(), index);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
    EXPECT_EQ(ValuesOf(mark, 0xA400), Values{Size(index).height});
    EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineLength12xx(R(), d.m_speed, P().usb3, index, false));
    EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
    if (Square()) {
      EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 4}));
      EXPECT_EQ(SensorValues(mark, 0x0201), Values{index == 2 ? 0x0Bu : 0x01u});
      EXPECT_EQ(SensorValues(mark, 0x0502).size(), index == 0 ? 2u : 1u);  // the readout table, then the gain table
    } else {
      EXPECT_EQ(SensorValues(mark, 0x0003), Values{index == 2 ? 0x33u : 0x00u});
    }
    ExpectFrames(d, Size(index).width, Size(index).height, false);
  }
  size_t mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  mark = cam->trace().Mark();
  d.CloseUSB();
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip1252IspDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
