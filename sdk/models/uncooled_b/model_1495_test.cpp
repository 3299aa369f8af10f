// The frame-memory camera 1495 on the paged 0x183A sensor: its arithmetic against the
// camera's numbers (exposure with line length 0 and the count-back edge, gain codes with
// the floor, line lengths scaled to the window, window and readout words), then the
// driver on the simulated cameras of both records of 1495 and of its twin 1497: open, start at every readout with stamped
// frames, exposure, gain, speed, black level, depth, fan, thermometer, regions, the
// trigger-mode switch, software triggers with the long single frame above 5 s and its
// undoing, stop. The camera has no frame-rate control and no conversion gain: no
// precise value reaches the arithmetic, so the zero-divisor rows are the line length's.
#include "models/uncooled_b/model_1495.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_183a.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// A list's rows as register << 16 | value.
Values RowsOf(const HwList& list) {
  Values v;
  for (const HwTriple& t : list.triples()) v.push_back(uint32_t(t.reg) << 16 | t.value);
  return v;
}
constexpr uint32_t Row(uint16_t reg, uint16_t value) { return uint32_t(reg) << 16 | value; }
// A sensor byte through page 0: register 0x1000, address << 8 | data.
constexpr uint32_t P0(uint8_t address, uint8_t data) { return Row(0x1000, uint16_t(address << 8 | data)); }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1495Arithmetic, ExposureCountsBackFromTheReadoutsFrame) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    ShutterTiming want;  // lines, frame V, shutter S
  } cases[] = {
      {"1 ms, full readout at L 2192", 1000, 2192, 0, 3648, {22, 3710, 3688}},
      {"0 us is four lines", 0, 2192, 0, 3648, {4, 3710, 3706}},
      {"line length 0 divides nothing", 10000, 0, 0, 3648, {4, 3710, 3706}},
      {"line length 0 in the 3 x 3 readout", 1000000, 0, 3, 1216, {4, 3744, 3740}},
      {"a 2000-row window", 1000, 2192, 0, 2000, {22, 2062, 2040}},
      {"the 4096 x 2160 window takes at least 8 lines", 0, 3150, 1, 2160, {8, 2240, 2232}},
      {"2 x 2 binned, 10 ms", 10000, 1260, 2, 1824, {389, 3713, 3324}},
      {"3 x 3: the last count-back line (c - 16)", 45643, 600, 3, 1216, {3728, 3744, 16}},
      {"3 x 3: the first long exposure (c - 15)", 45656, 600, 3, 1216, {3729, 3744, 15}},
      {"5 s full readout", 5000000, 2192, 0, 3648, {111770, 111785, 15}},
      {"1000 s at L 200", 1000000000, 200, 3, 1216, {245000000, 245000015, 15}},
      {"the frame saturates from n 0xFFFFFFF0", 0xFFFFFFFFu, 49, 3, 1216, {0xFFFFFFFFu, 0xFFFFFFFFu, 15}},
      {"a quotient past 32 bits counts as four lines", 0xFFFFFFFFu, 1, 3, 1216, {4, 3744, 3740}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure1495(c.t, c.l, c.index, c.h), c.want);
  }
  // The rows: shutter low and high byte on page 0, then the frame length's halves.
  EXPECT_EQ(RowsOf(ExposureList1495({111770, 111785, 0x1234})),
            (Values{P0(0x0B, 0x34), P0(0x0C, 0x12), Row(0x0500, 1), Row(0x0600, 111785 & 0xFFFF)}));
}

TEST(Model1495Arithmetic, GainCodeWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0x000}, {200, 0x400}, {400, 0x600}, {6400, 0x7E0}, {0, 0x000}, {50, 0x000}, {99, 0x000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(RowsOf(uncooled_a::GainList183a(c.gain)),
              (Values{P0(0x09, c.code & 0xFF), P0(0x0A, (c.code >> 8) & 7)}));
  }
}

TEST(Model1495Arithmetic, LineLengthsByReadoutAndTheWindowWidth) {
  const struct {
    const char* name;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t width;
    uint32_t want;
  } cases[] = {
      {"speed 0 USB 3 8 bits full width", 0, true, 0, false, 5440, 2192},
      {"speed 0 USB 3 deep full width", 0, true, 0, true, 5440, 4352},
      {"speed 0 USB 2 8 bits full width", 0, false, 0, false, 5440, 21632},
      {"a 4096 window truncates", 0, true, 0, false, 4096, 1658},
      {"speed 2, narrow: at least 720", 2, true, 0, false, 256, 720},
      {"speed 2 USB 2, narrow: at least 7200", 2, false, 0, false, 256, 7200},
      {"past the table, full readout", 3, true, 0, false, 5440, 2192},
      {"past the table USB 2: the floor", 3, false, 0, false, 5440, 7200},
      {"4096 x 2160 speed 1 deep", 1, true, 1, true, 4096, 2100},
      {"4096 x 2160 speed 1 USB 2 8 bits", 1, false, 1, false, 4096, 10400},
      {"2 x 2 speed 2 8 bits", 2, true, 2, false, 2736, 300},
      {"3 x 3 speed 0 USB 2 deep", 0, false, 3, true, 1824, 6000},
      {"3 x 3 past the table", 5, true, 3, false, 1824, 2160},
      {"full readout, width 0", 0, true, 0, false, 0, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineLength1495(c.level, c.usb3, c.index, c.deep, c.width), c.want);
  }
}

TEST(Model1495Arithmetic, WindowWordsByReadout) {
  const struct {
    const char* name;
    uint8_t index;
    bool deep;
    uint32_t w, h, x, y;
    Values want;
  } cases[] = {
      {"4096 x 2160", 1, false, 4096, 2160, 0, 0, {Row(0x0800, 1024), Row(0x0900, 2160), Row(0x0A00, 25), Row(0x0B00, 17)}},
      {"2 x 2 at (16, 8)", 2, true, 2736, 1824, 16, 8, {Row(0x0800, 684), Row(0x0900, 1824), Row(0x0A00, 16), Row(0x0B00, 23)}},
      {"3 x 3", 3, false, 1824, 1216, 0, 0, {Row(0x0800, 456), Row(0x0900, 1216), Row(0x0A00, 8), Row(0x0B00, 15)}},
      {"full deep at (32, 300)", 0, true, 5440, 3000, 32, 300,
       {Row(0x0800, 1360), Row(0x0900, 3000), Row(0x0A00, 31), Row(0x0B00, 341)}},
      {"full 8 bits crops the sensor's rows", 0, false, 5440, 3000, 32, 300,
       {P0(0x6F, 0x2C), P0(0x70, 0x01), P0(0x71, 0x44), P0(0x72, 0x01), Row(0x0800, 1360), Row(0x0900, 3000),
        Row(0x0A00, 31), Row(0x0B00, 41)}},
      {"full 8 bits taller than the sensor: m negative", 0, false, 5440, 3700, 0, 0,
       {P0(0x6F, 0), P0(0x70, 0), P0(0x71, 0xE6), P0(0x72, 7), Row(0x0800, 1360), Row(0x0900, 3700),
        Row(0x0A00, 23), Row(0x0B00, 41)}},
      {"past index 3: nothing", 4, false, 100, 100, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsOf(WindowList1495(c.index, c.deep, c.w, c.h, c.x, c.y)), c.want);
  }
}

TEST(Model1495Arithmetic, ReadoutWordsByIndexAndDepth) {
  const struct {
    uint8_t index;
    bool deep;
    Values want;
  } cases[] = {
      {0, false, {P0(3, 0), P0(4, 0), P0(5, 1), P0(6, 0x20), P0(7, 0x50), Row(0x0400, 3), Row(0x0200, 0)}},
      {0, true, {P0(3, 0), P0(4, 0), P0(5, 3), P0(6, 0x10), P0(7, 0), Row(0x0400, 0), Row(0x0200, 1)}},
      {1, false, {P0(3, 0), P0(4, 0x54), P0(5, 0x41), P0(6, 0), P0(7, 0), Row(0x0400, 3), Row(0x0200, 0)}},
      {2, true, {P0(3, 0x22), P0(4, 0x19), P0(5, 0x11), P0(6, 0x50), P0(7, 0), Row(0x0400, 1), Row(0x0200, 1)}},
      {3, false, {P0(3, 0x33), P0(4, 0x2E), P0(5, 0x18), P0(6, 0x10), P0(7, 0), Row(0x0400, 2), Row(0x0200, 0)}},
      {4, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << (c.deep ? " deep" : " 8 bits"));
    EXPECT_EQ(RowsOf(ReadoutList1495(c.index, c.deep)), c.want);
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  const Row1495* row;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The twin 1497 is the same class over its own row and records.
const Record kRecords[] = {{"M1495", 444, "SIM-M1495", true, &kCModel1495},
                           {"M1495_USB2", 445, "SIM-M1495-USB2", false, &kCModel1495},
                           {"M1497", 738, "SIM-M1497", true, &kCModel1497},
                           {"M1497_USB2", 739, "SIM-M1497-USB2", false, &kCModel1497}};

class Model1495DriverTest : public cooled_a::testing::SensorWindowSimTest<CModel1495, Row1495>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1495& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CModel1495& Started(uint8_t index, uint8_t format) {
    CModel1495& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    (void)d.StartSensor();  // the base's: nothing of this camera's
    return d;
  }
  uint32_t Frame() const { return Reg(0x0500) << 16 | Reg(0x0600); }
  uint32_t Shutter() const { return Sensor(0x000B) | Sensor(0x000C) << 8; }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  void ExpectTheTiming(CModel1495& d, uint32_t t) {
    const ShutterTiming want = Exposure1495(t, d.line_length(), d.index(), d.window_height());
    EXPECT_EQ(Frame(), want.frame);
    EXPECT_EQ(Shutter(), want.shutter);
  }
  // Two frames of w x h with the 68-byte trailer, counted and stamped one frame period
  // (V lines of L / 49 us) apart: the stamps are ticks of 180 MHz.
  void ExpectStampedFrames(CModel1495& d, uint32_t w, uint32_t h, bool deep) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) EXPECT_EQ(f.trailer_length, 68u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    const double period_us = double(Frame()) * double(Reg(0x0700)) / 49.0;
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, period_us * 0.01 + 1000);
  }
};

TEST_P(Model1495DriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  CModel1495& d = OpenRecord();
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_TRUE(Writes(0).empty());
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0101);
  EXPECT_EQ(Reads(mark, 0xFE00), 0u);  // the word read at open
  EXPECT_EQ(d.line_length(), 2320u);
  EXPECT_EQ(d.window_width(), 5440u);
  EXPECT_EQ(d.window_height(), 3728u);
  EXPECT_FALSE(d.long_exposure());
  Unplug();
  // A neighbouring member's chip id: 0x8007001F after 2 s of polls, nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x2210), HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFF00), 10u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1495DriverTest, StartsAtEveryReadoutWithStampedFrames) {
  struct Start {
    uint8_t index;
    uint8_t format;
  };
  for (const Start s : {Start{0, 0}, Start{1, 0}, Start{2, 0}, Start{3, 0}, Start{3, 2}}) {
    const bool deep = s.format != 0;
    SCOPED_TRACE(::testing::Message() << "index " << int(s.index) << (deep ? " deep" : " 8 bits"));
    CModel1495& d = Started(s.index, s.format);
    const FrameMemorySize size = kResolutions1495[s.index];
    // The start-up: frames stopped first, the sensor block, the depth, out of standby.
    const auto fpga = Writes(0);
    ASSERT_FALSE(fpga.empty());
    EXPECT_EQ(fpga.front(), (std::pair<uint32_t, uint32_t>{0x0100, 0}));
    EXPECT_EQ(Sensor(0x0058), 0x37u);
    EXPECT_EQ(Sensor(0x05D3), 0x14u);
    EXPECT_EQ(Sensor(0x065E), 0x01u);
    EXPECT_EQ(SensorValues(0, 0x0000), (Values{2, 0, 0}));  // out of standby; the run list's frame start off
    EXPECT_EQ(Sensor(0x0001), 0x11u);
    EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
    // The readout, its whole window, the line length of the record's speed.
    EXPECT_EQ(Reg(0x0400), (ReadoutList1495(s.index, deep).triples().end() - 2)->value);
    EXPECT_EQ(Reg(0x0800), size.width / 4u);
    EXPECT_EQ(Reg(0x0900), size.height);
    EXPECT_EQ(d.window_width(), size.width);
    EXPECT_EQ(Reg(0x0700), LineLength1495(d.m_speed, GetParam().usb3, s.index, deep, size.width));
    EXPECT_EQ(d.line_length(), Reg(0x0700));
    EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
    EXPECT_EQ(ValuesOf(0, kStreamHold1495), Values{1});
    // Free-running: the start-up's, then the run list's and the count's again.
    EXPECT_EQ(ValuesOf(0, 0x0100), (Values{0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF}));
    ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
    ExpectTheTiming(d, 20000);
    ExpectStampedFrames(d, size.width, size.height, deep);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x0100, 0}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1495DriverTest, ExposureGainSpeedBlackLevelFanAndThermometer) {
  CModel1495& d = Started(0, 0);
  for (const uint32_t t : {0u, 1000u, 5000000u, 1000000000u}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    ExpectTheTiming(d, t);
  }
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x0009), 0u);
  EXPECT_EQ(Sensor(0x000A), 4u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor: unity
  EXPECT_EQ(Sensor(0x000A), 0u);
  for (const uint16_t level : {0, 1, 2, 3}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Reg(0x0700), LineLength1495(level, GetParam().usb3, 0, false, 5440));
    EXPECT_EQ(Reg(0xB600), d.ring_count());  // the ring of the window first
  }
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(Sensor(0x0045), 40u);
  // No conversion gain: the base's answer, nothing written.
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
  // The fan: on keeps it running, off clears the cooler flag and stops it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x4900, 0}}));
  d.m_cooler_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x4200, 0}, {0x4A00, 0}}));
  EXPECT_EQ(d.m_cooler_mode, 0);
  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(d.GetCaps(), d.CSonyCmos::GetCaps());  // no reload bit
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1495DriverTest, TheDepthSwitchHoldsTheMemoryAndWritesTheWindowAgain) {
  CModel1495& d = Started(0, 0);
  d.WriteRoiRegisters(d.AlignRoi({32, 300, 32 + 2048, 300 + 1000}));
  EXPECT_EQ(Sensor(0x006F), 300u & 0xFF);  // 8 bits: the sensor's rows
  EXPECT_EQ(Reg(0x0B00), 41u);
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_TRUE(SensorValues(mark, 0x006F).empty());
  EXPECT_EQ(Reg(0x0800), 2048u / 4);
  EXPECT_EQ(Reg(0x0A00), (32u + 92) >> 2);
  EXPECT_EQ(Reg(0x0B00), 300u + 41);
  EXPECT_EQ(Reg(0x0700), LineLength1495(d.m_speed, GetParam().usb3, 0, true, 2048));
  EXPECT_EQ(d.window_x(), 32u);
  EXPECT_EQ(d.window_y(), 300u);
}

TEST_P(Model1495DriverTest, RegionsInEveryReadoutWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(3)}) {
    SCOPED_TRACE(int(index));
    CModel1495& d = Started(index, 0);
    const FrameMemorySize s = kResolutions1495[index];
    const RoiRect full = d.AlignRoi({});
    EXPECT_EQ(full.right, int32_t(s.width));
    EXPECT_EQ(full.bottom, int32_t(s.height));
    const RoiRect small = d.AlignRoi({17, 13, 27, 23});  // grown to 256 x 32
    EXPECT_GE(small.right - small.left, 256);
    EXPECT_GE(small.bottom - small.top, 32);
    EXPECT_LE(small.left, 17);
    EXPECT_GE(small.right, 27);
    EXPECT_EQ(small.left % 16, 0);
    const RoiRect r = d.AlignRoi({17, 13, 1017, 513});
    d.WriteRoiRegisters(r);
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    EXPECT_EQ(Reg(0x0800), w / 4);
    EXPECT_EQ(Reg(0x0900), h);
    EXPECT_EQ(d.window_height(), h);
    ExpectStampedFrames(d, w, h, false);
    d.WriteRoiRegisters({});
    EXPECT_EQ(Reg(0x0800), s.width / 4u);
    EXPECT_EQ(Reg(0x0900), s.height);
    Unplug();
  }
}

TEST_P(Model1495DriverTest, TriggerModeAndCountedTriggers) {
  CModel1495& d = Started(3, 0);
  ASSERT_EQ(d.SetExpoTime(1000000), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  // Stopped by the stop list, then the short form writes the count 0 again.
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0, 1, 0}));
  EXPECT_EQ(StreamResets(mark), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 3}));
  EXPECT_TRUE(ValuesOf(mark, kLongArm1495).empty());  // nothing armed to undo
  EXPECT_EQ(StreamResets(mark), 1u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF, 0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1495DriverTest, ASingleFrameAboveFiveSecondsTakesTheLongSequenceAndTheNextShortOneUndoesIt) {
  CModel1495& d = Started(3, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  // Exactly 5 s is an ordinary trigger.
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 1}));
  EXPECT_FALSE(d.long_exposure());
  // 6 s, one frame: the long sequence, armed.
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, kStreamHold1495), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, kLongArm1495), (Values{1, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 1, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(SensorValues(mark, 0x0008), (Values{0, 1}));
  EXPECT_EQ(SensorValues(mark, 0x0000), Values{0x10});
  EXPECT_EQ(StreamResets(mark), 1u);
  // Any other count with a long exposure writes nothing.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_TRUE(d.long_exposure());
  // The next trigger at 1 s undoes the set-up first: 0x1F03 = 0 is its first write.
  ASSERT_EQ(d.SetExpoTime(1000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  const auto undo = Writes(mark);
  ASSERT_GE(undo.size(), 2u);
  EXPECT_EQ(undo[0], (std::pair<uint32_t, uint32_t>{kLongArm1495, 0}));
  EXPECT_EQ(undo[1], (std::pair<uint32_t, uint32_t>{0x0100, 0}));
  // Between them the sensor's frame start and mode byte, one write each.
  EXPECT_EQ(SensorValues(mark, 0x0008), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0000), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 1}));
  EXPECT_FALSE(d.long_exposure());
  // Once undone, a short trigger has nothing to undo.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(ValuesOf(mark, kLongArm1495).empty());
}

TEST_P(Model1495DriverTest, StopAndRunFreeCountsWithALongExposureEndAfterTheirList) {
  CModel1495& d = Started(3, 0);
  const struct {
    uint32_t t;
    uint16_t count;
    Values frames;
  } cases[] = {
      {6000000, 0, {0}},
      {6000000, 0xFFFF, {0, 0xFFFF}},
      {5000000, 0, {0, 0, 0}},
      {5000000, 0xFFFF, {0, 0xFFFF, 0, 0xFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t << " us, count " << c.count);
    ASSERT_EQ(d.SetExpoTime(c.t), S_OK);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.TriggerFrames(c.count), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0100), c.frames);
  }
}

TEST_P(Model1495DriverTest, ARefusedRequestEndsTheTriggerAndTheStart) {
  CModel1495& d = Started(3, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  // The long sequence's first list refused (the request and the transport's retry): the
  // failure is answered, nothing is armed.
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
  cam->SetFaults({});
  EXPECT_FALSE(d.long_exposure());
  EXPECT_TRUE(ValuesOf(mark, kLongArm1495).empty());
  // A refused start-up list fails the start: 0xEE00 is never written.
  d.StopCamera();
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

// A refused window list is answered, not hidden behind the forced speed that follows it;
// the size is kept for the ring all the same.
TEST_P(Model1495DriverTest, ARefusedWindowListIsAnswered) {
  CModel1495& d = Started(3, 0);
  camsim::Faults faults;
  faults.stall_next = 2;  // the list and the transport's one retry
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetWindow(512, 256, 16, 8)));
  cam->SetFaults({});
  EXPECT_EQ(d.window_width(), 512u);
  EXPECT_FALSE(ValuesOf(mark, 0x0700).empty());  // the speed still went out
  ASSERT_EQ(d.SetWindow(512, 256, 16, 8), S_OK);
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0A00), (16u + 32) >> 2);
  EXPECT_EQ(Reg(0x0B00), 8u + 15);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1495DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
