// CModel1256, the 0x1254 sensor at its full width with on-camera processing (a row of
// COc12xx): its arithmetic against the camera's numbers (line lengths by level, record,
// readout and depth; the exposure's two-line floor with a zero line length; the window of
// every readout; the readout tables and mode words), then the driver on both records'
// simulated cameras: open, start at every readout and depth with the processor set-up
// and its gamma switched off last, stamped 60-byte frames, refused starts, the enable
// decision, exposure, gain, speed, depth, regions, the conversion gain and its refused
// writes, the still switch, stop and close. The camera has no frame-rate control: no
// precise value reaches its arithmetic.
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

TEST(CModel1256Arithmetic, LineLengthsByLevelRecordReadoutAndDepth) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, false, 0, true, 32000},  // USB 2, mode 0, deep, speed 0
      {0, true, 0, false, 1060},   {0, true, 1, false, 1060},  // modes 0 and 1 share a value
      {0, true, 2, false, 690},    {0, true, 3, false, 792},    {0, true, 4, false, 792},
      {1, true, 4, false, 636},    {2, true, 4, true, 1016},    {3, true, 2, false, 320},
      {1, false, 1, false, 11288}, {2, false, 3, false, 2212},  {3, false, 4, false, 584},
      {9, true, 0, false, 530},    {0xFFFF, false, 2, true, 5600},  // past level 3: level 3
      {0, false, 7, false, 1168},  {3, true, 5, true, 792},  // past mode 4: mode 4's column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength12xx(kCModel1256, c.level, c.usb3, c.index, c.deep), c.want);
  }
}

TEST(CModel1256Arithmetic, ExposureCountsBackFromTheWindowHeightWithTwoLinesAtLeast) {
  const struct {
    const char* name;
    uint32_t t, l, h;
    ShutterTiming want;
  } cases[] = {
      {"mode 0, 10,000 us at L 1060", 10000, 1060, 3954, {340, 3986, 3646}},
      {"mode 0, the last count-back line", 3983, 36, 3954, {3983, 3986, 3}},
      {"mode 0, 3984 lines: the first long exposure", 3984, 36, 3954, {3984, 3986, 2}},
      {"mode 0, 3985 lines", 3985, 36, 3954, {3985, 3987, 2}},
      {"rounded at half a line", 15, 36, 3954, {15, 3986, 3971}},
      {"one line: two lines", 1, 36, 3954, {2, 3986, 3984}},
      {"0 us: two lines", 0, 1060, 3954, {2, 3986, 3984}},
      {"line length 0: two lines", 100000, 0, 3954, {2, 3986, 3984}},
      {"line length 0 on a small window", 100000, 0, 438, {2, 470, 468}},
      {"lines past 32 bits: two lines", 0xFFFFFFFFu, 1, 3954, {2, 3986, 3984}},
      {"the frame held at 32 bits", 0xFFFFFFFFu, 36, 3954, {0xFFFFFFFFu, 0xFFFFFFFFu, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure1254(kCModel1256.s1254, c.t, c.l, c.h), c.want);
  }
}

TEST(CModel1256Arithmetic, WindowOfEveryReadout) {
  const struct {
    const char* name;
    uint8_t index;
    uint32_t w, h, x, t;
    uint32_t start, rows, a200, a600, a800;
  } cases[] = {
      {"mode 0 whole frame", 0, 5280, 3954, 0, 0, 51, 3956, 1320, 17, 23},
      {"mode 0 region {100, 200, 1100, 1200}", 0, 1000, 1000, 4180, 200, 251, 1002, 250, 1062, 23},
      {"mode 1 whole square", 1, 3952, 3952, 0, 0, 51, 3956, 988, 183, 23},
      {"mode 2 at row 10", 2, 400, 300, 40, 10, 71, 302, 100, 17, 17},
      {"mode 3 at row 10", 3, 400, 300, 8, 10, 81, 302, 100, 6, 9},
      {"mode 4 at row 10", 4, 400, 300, 8, 10, 141, 302, 100, 2, 9},
      {"index 5 as mode 0", 5, 400, 300, 0, 0, 51, 302, 100, 17, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = [](uint16_t reg, uint32_t v) { return HwTriple{kTargetFpga, 0x1002, uint16_t(reg << 8 | v)}; };
    EXPECT_EQ(WindowList1254(kCModel1256.s1254, c.index, c.w, c.h, c.x, c.t).triples(),
              (std::vector<HwTriple>{s(0x0E, c.start & 0xFF), s(0x0F, (c.start >> 8) & 0x0F), s(0x10, c.rows & 0xFF),
                                     s(0x11, (c.rows >> 8) & 0x0F), {kTargetFpga, 0xA200, uint16_t(c.a200)},
                                     {kTargetFpga, 0xA400, uint16_t(c.h)}, {kTargetFpga, 0xA600, uint16_t(c.a600)},
                                     {kTargetFpga, 0xA800, uint16_t(c.a800)}}));
  }
}

// Modes 0 and 1 read the whole sensor (A0); A3 is A2 with five rows changed and A4 is A3
// with the readout byte 0x0F.
TEST(CModel1256Arithmetic, ReadoutTablesAndModeWords) {
  const Values words = {ReadoutOf(kCModel1256.s1254, 0).mode_word, ReadoutOf(kCModel1256.s1254, 1).mode_word, ReadoutOf(kCModel1256.s1254, 2).mode_word,
                        ReadoutOf(kCModel1256.s1254, 3).mode_word, ReadoutOf(kCModel1256.s1254, 4).mode_word, ReadoutOf(kCModel1256.s1254, 5).mode_word};
  EXPECT_EQ(words, (Values{0, 0, 2, 3, 4, 0}));
  ASSERT_EQ(ReadoutOf(kCModel1256.s1254, 0).table.size(), 53u);
  EXPECT_EQ(ReadoutOf(kCModel1256.s1254, 1).table.data(), ReadoutOf(kCModel1256.s1254, 0).table.data());
  EXPECT_EQ(ReadoutOf(kCModel1256.s1254, 9).table.data(), ReadoutOf(kCModel1256.s1254, 0).table.data());
  const auto changed = [](std::span<const ListTriple> a, std::span<const ListTriple> b) {
    std::vector<uint16_t> out;
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      EXPECT_EQ(a[i].reg, b[i].reg);
      EXPECT_EQ(a[i].value >> 8, b[i].value >> 8);
      if (a[i].value != b[i].value) out.push_back(uint16_t(b[i].value));
    }
    return out;
  };
  EXPECT_EQ(changed(ReadoutOf(kCModel1256.s1254, 2).table, ReadoutOf(kCModel1256.s1254, 3).table),
            (std::vector<uint16_t>{0x010B, 0x34F3, 0x5605, 0x5701, 0x5815}));
  EXPECT_EQ(changed(ReadoutOf(kCModel1256.s1254, 3).table, ReadoutOf(kCModel1256.s1254, 4).table), (std::vector<uint16_t>{0x010F}));
  const Values first = {ReadoutOf(kCModel1256.s1254, 0).table[0].value, ReadoutOf(kCModel1256.s1254, 2).table[0].value, ReadoutOf(kCModel1256.s1254, 3).table[0].value,
                        ReadoutOf(kCModel1256.s1254, 4).table[0].value};
  EXPECT_EQ(first, (Values{0x0101, 0x0106, 0x010B, 0x010F}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<Row12xx>;

const Record kRecords[] = {{"CModel1256_M1256", 394, "SIM-M1256", &kCModel1256, true},
                           {"CModel1256_M1256_USB2", 395, "SIM-M1256-USB2", &kCModel1256, false}};

class CModel1256DriverTest : public testing::PairSensorSimTest<COc12xx, Row12xx> {
 protected:
  const OstrelResolution& Size(uint8_t index) const { return Models().at(P().record)->info.res[index]; }
  COc12xx& StartedAt(uint8_t index, uint8_t format) {
    COc12xx& d = OpenRecord();
    StreamAt(format != RAW8);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_FALSE(FAILED(d.StartSensor()));
    return d;
  }
  // Two stamped frames at the sensor's 36 MHz line clock.
  void ExpectFrames(COc12xx& d, uint32_t w, uint32_t h, bool deep) { ExpectStampedFrames(d, w, h, deep, 36.0); }
  // The processor's set-up as the start's last writes: IspInit with codes (2, 8) and the
  // enable, the gamma off again, then 0xEE00.
  std::vector<std::pair<uint32_t, uint32_t>> ProcessorSetUp(uint32_t enable) const {
    return {{0xF200, enable}, {0xFA00, 1}, {0xF400, 2}, {0xF600, 8}, {0xFA00, 0}, {0xEE00, 1}};
  }
};

TEST_P(CModel1256DriverTest, OpensOnItsOwnChipIdWithoutAVersionWord) {
  COc12xx& d = OpenRecord();
  EXPECT_EQ((Models().at(P().record)->info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_EQ(d.frame_row().label, "CModel1256");
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  uint16_t version = 0xABCD;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0u);  // none read at open
  EXPECT_EQ(d.GetCaps() & kCapHostToneCurve, kCapHostToneCurve);
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.window_height(), 3954u);
  Unplug();
  for (const uint16_t other : {uint16_t(0x1252), uint16_t(0x1255)}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), other, 0xFFFF), HRESULT(0x8007001F));
    EXPECT_TRUE(Writes(0, Space::kSensor).empty());
    EXPECT_TRUE(ValuesOf(0, 0x1002).empty());  // no sensor byte through the window
    Unplug();
  }
}

TEST_P(CModel1256DriverTest, StartsAtEveryReadoutAndDepthWithTheGammaOffAfterTheProcessorSetUp) {
  for (uint8_t index = 0; index < kCModel1256.s1254.readouts.size(); ++index) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(index) << ", format " << int(format));
      const bool deep = format != RAW8;
      COc12xx& d = StartedAt(index, format);
      const OstrelResolution& size = Size(index);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{(Values{0, 0, 2, 3, 4}[index])});
      EXPECT_EQ(Sensor(0x02EC), 0x95u);  // the first table's last row
      EXPECT_EQ(Sensor(0x0458), 0x10u);  // the second table's last row
      EXPECT_EQ(Sensor(0x0201), (Values{0x01, 0x01, 0x06, 0x0B, 0x0F}[index]));
      EXPECT_EQ(Reg(0xA200), size.width / 4);
      EXPECT_EQ(Reg(0xA400), size.height);
      EXPECT_EQ(Reg(0xA600), (Values{17, 183, 7, 4, 0}[index]));
      EXPECT_EQ(Reg(0xA800), (Values{23, 23, 17, 9, 9}[index]));
      const uint32_t rows = size.height + (index == 1 ? 4 : 2);
      EXPECT_EQ(SensorValues(0, 0x0210), Values{rows & 0xFF});
      EXPECT_EQ(SensorValues(0, 0x0211), Values{(rows >> 8) & 0x0F});
      EXPECT_EQ(d.window_height(), size.height);
      EXPECT_EQ(d.line_length(), LineLength12xx(kCModel1256, d.m_speed, P().usb3, index, deep));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      // The record's conversion gain is high: 0x0600 = 1 and, in modes 0 and 1, the high
      // table after the readout table's low rows.
      EXPECT_EQ(ValuesOf(0, 0x0600), Values{1});
      EXPECT_EQ(SensorValues(0, 0x0502), index <= 1 ? (Values{0x00, 0xAD}) : (Values{0x00}));
      EXPECT_EQ(ValuesOf(0, 0x0800), Values{1});
      EXPECT_EQ(SensorValues(0, 0x0200), Values{4});
      EXPECT_EQ(ValuesOf(0, 0x0A00), Values{1});
      EXPECT_EQ(LastWrites(6), ProcessorSetUp(1));
      ExpectFrames(d, size.width, size.height, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

// "isp" is read at every start; whatever it decides, the gamma goes off again and 0xEE00
// follows.
TEST_P(CModel1256DriverTest, TheProcessorEnableIsDecidedAtEachStart) {
  ExpectTheEnableDecidedAtEachStart(OpenRecord(), 2, 8, Values{1, 0});
}

// A processor that refused a write was never set up: the start fails and 0xEE00 stays
// unwritten; a refused sensor table ends the start before the processor.
TEST_P(CModel1256DriverTest, ARefusedStartNeverSetsTheProcessorDone) {
  ExpectARefusedBayerCodeFailsTheStart();
  Unplug();
  ExpectARefusedStartNeverSetsTheProcessorDone(0x0B);
  // A refused 0xEE00 is the start's answer.
  COc12xx& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t before = RequestsBeforeWrite(mark, 0xEE00);
  d.StopCamera();
  camsim::Faults faults;
  faults.stall_after = uint32_t(before);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
}

TEST_P(CModel1256DriverTest, ExposureGainSpeedAndDepth) {
  COc12xx& d = StartedAt(0, RAW8);
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  const uint32_t l = LineLength12xx(kCModel1256, 1, P().usb3, 0, false);
  EXPECT_EQ(Reg(0x8000), l);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming t = Exposure1254(kCModel1256.s1254, 100000, l, 3954);
  EXPECT_EQ(SensorValues(mark, 0x0207), Values{t.shutter & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x0208), Values{(t.shutter >> 8) & 0x0F});
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{t.frame >> 16});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{t.frame & 0xFFFF});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1), S_OK);  // below two lines
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{3986});
  EXPECT_EQ(SensorValues(mark, 0x0207), Values{(3986 - 2) & 0xFF});
  // Gain 200 %: code 2048 twice (the 0x1254 sensor's law, floored at 100 %).
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0275), Values{0x00});
  EXPECT_EQ(SensorValues(mark, 0x0276), Values{0x08});
  EXPECT_EQ(SensorValues(mark, 0x0277), Values{0x00});
  EXPECT_EQ(SensorValues(mark, 0x0278), Values{0x08});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // no division by zero: code 0
  EXPECT_EQ(SensorValues(mark, 0x0275), Values{0x00});
  EXPECT_EQ(SensorValues(mark, 0x0276), Values{0x00});
  for (const bool deep : {true, false}) {
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength12xx(kCModel1256, 1, P().usb3, 0, deep)});
    EXPECT_EQ(ValuesOf(mark, 0x5000).size(), 1u);  // the exposure follows the line length
  }
  // Speed 0 in high depth on the full readout: 32000 on the USB 2 record.
  d.m_pixel_format = RAW12;
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x8000), P().usb3 ? 2120u : 32000u);
  EXPECT_EQ(d.line_length(), Reg(0x8000));
  EXPECT_EQ(Unknown(), 0u);
}

// The column counts from the readout's right edge and the frame length follows the
// window height; all zero is the readout's whole frame.
TEST_P(CModel1256DriverTest, RegionOfInterest) {
  COc12xx& d = StartedAt(0, RAW8);
  const RoiRect small = d.AlignRoi({1, 1, 10, 10});
  EXPECT_EQ((std::vector<int32_t>{small.left, small.top, small.right, small.bottom}),
            (std::vector<int32_t>{0, 0, 32, 32}));
  const RoiRect all = d.AlignRoi({0, 0, 0, 0});
  EXPECT_EQ((std::vector<int32_t>{all.left, all.top, all.right, all.bottom}),
            (std::vector<int32_t>{0, 0, 5280, 3954}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 201, 1100, 1199}));
  EXPECT_EQ(Reg(0xA200), 250u);
  EXPECT_EQ(Reg(0xA400), 1000u);
  EXPECT_EQ(Reg(0xA600), (5280u - 1100u + 68u) / 4u);
  EXPECT_EQ(Sensor(0x020E), 251u);
  EXPECT_EQ(d.window_height(), 1000u);
  EXPECT_EQ(ValuesOf(mark, 0x5000).back(), Exposure1254(kCModel1256.s1254, d.PlbGetExpoTime(), d.line_length(), 1000).frame & 0xFFFF);
  ExpectFrames(d, 1000, 1000, false);
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{183});
  EXPECT_EQ(SensorValues(mark, 0x0210), Values{3956 & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x0211), Values{3956 >> 8});
  EXPECT_EQ(d.window_height(), 3952u);
}

// The register follows the level in every mode, the tables only in modes 0 and 1. A
// refused write is answered (the camera kept its old gain) and the rest still goes out.
TEST_P(CModel1256DriverTest, ConversionGainAnswersItsFirstRefusedWrite) {
  COc12xx& d = StartedAt(2, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{1});
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 1u);
  for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(mode));
    ASSERT_EQ(d.SwitchStill(mode, 1, 0), S_OK);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0600), Values{0});
    EXPECT_EQ(SensorValues(mark, 0x03DE), Values{0x84});
    EXPECT_EQ(SensorValues(mark, 0x050D), Values{0x00});
  }
  camsim::Faults faults;
  faults.stall_next = 1;  // the register
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetConversionGain(1)));
  cam->SetFaults({});
  EXPECT_EQ(SensorValues(mark, 0x050D), Values{0x11});  // the table still went out
  faults.stall_after = 3;  // a table row
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetConversionGain(1)));
  cam->SetFaults({});
  // An index past the readouts reads out as mode 0, its table included.
  ASSERT_EQ(d.SwitchStill(5, 1, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x03DE), Values{0xDA});
}

TEST_P(CModel1256DriverTest, StillSwitchThenStopAndClose) {
  COc12xx& d = StartedAt(0, RAW8);
  for (const uint8_t index : {uint8_t(2), uint8_t(4), uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(index));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(index, 1, 0), S_OK);
    EXPECT_EQ(d.index(), index);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
    EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 4}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{(Values{0, 0, 2, 3, 4}[index])});
    EXPECT_EQ(SensorValues(mark, 0x0201), Values{(Values{0x01, 0x01, 0x06, 0x0B, 0x0F}[index])});
    EXPECT_EQ(ValuesOf(mark, 0xA400), Values{Size(index).height});
    EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineLength12xx(kCModel1256, d.m_speed, P().usb3, index, false));
    EXPECT_EQ(SensorValues(mark, 0x0502).size(), index <= 1 ? 2u : 1u);  // the readout, then the gain table
    EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());  // the processor is not set up again
    EXPECT_TRUE(SensorValues(mark, 0x02EC).empty());  // nor the start tables
    ExpectFrames(d, Size(index).width, Size(index).height, false);
  }
  size_t mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
  mark = cam->trace().Mark();
  d.CloseUSB();
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel1256DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
