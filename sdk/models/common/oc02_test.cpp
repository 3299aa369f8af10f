// The colour 1920 x 1080 camera with on-camera processing on the 0x250A sensor (Oc02):
// its arithmetic against the camera's numbers (exposure counted back from H + 40 with a
// zero line length, gain codes with the gain floor, line lengths by level, link and
// depth, region alignment, the window pairs, the 90.668 MHz time stamp), then the driver
// on both records' simulated cameras: open, the power-up at both depths with the
// processor set-up and frames one programmed period apart, the version range across its
// bounds, the "isp" value, refused writes in the start, speed, format, exposure, gain,
// temperature, regions counted from the bottom, the still switch and stop. The camera
// has no frame-rate control: no precise value reaches its arithmetic.
#include "models/common/oc02.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/frame/gain_codes.h"
#include "models/frame/raw_frame.h"
#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

Values ValuesOfList(const HwList& l) {
  Values v;
  for (const HwTriple& t : l.triples()) v.push_back(t.reg << 16 | t.value);
  return v;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Oc02Arithmetic, ExposureCountedBackFromTheWindow) {
  const struct {
    const char* name;
    uint32_t t, l, h;
    ShutterTiming want;
  } cases[] = {
      {"0 us", 0, 1008, 1080, {1, 1120, 1119}},
      {"H + 32 lines", 30220, 1008, 1080, {1112, 1120, 8}},  // 1112.02 + 0.5
      {"H + 33 lines", 30247, 1008, 1080, {1113, 1121, 8}},  // 1113.02 + 0.5
      {"10 ms", 10000, 520, 1080, {713, 1120, 407}},         // 713.3 + 0.5
      {"a 304-row window", 100000, 4160, 304, {892, 900, 8}},  // 891.6 + 0.5
      {"line length 0", 100000, 0, 1080, {1, 1120, 1119}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 1080, {1, 1120, 1119}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_a::Exposure250a(kOc02.sensor, c.t, c.l, 0, false, c.h), c.want);
  }
  // S in three bytes (one bit in the last) and V in two halves, inside the hold.
  EXPECT_EQ(ValuesOfList(ExposureListOc02({1, 0x1ABCDE, 0x1FFFF})),
            (Values{0x10020101, 0x10022000 | 0xFF, 0x10022100 | 0xFF, 0x10022201, 0x4000001A, 0x5000BCDE,
                    0x10020100}));
  EXPECT_EQ(ValuesOfList(ExposureListOc02({1, 1120, 1119})),
            (Values{0x10020101, 0x1002205F, 0x10022104, 0x10022200, 0x40000000, 0x50000460, 0x10020100}));
}

// Gains below 100 % count as 100 %: the logarithm of 0 has no code.
TEST(Oc02Arithmetic, GainCodesWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 12}, {0, 12}, {50, 12}, {86, 12}, {200, 72}, {5000, 351}, {65535, 575}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gain " << c.gain << " %");
    EXPECT_EQ(GainCodeOf(kTenthDb0115Gain, c.gain), c.code);
  }
  EXPECT_EQ(ValuesOfList(GainListOc02(5000)), (Values{0x10020101, 0x1002145F, 0x10021501, 0x10020100}));
  EXPECT_EQ(ValuesOfList(GainListOc02(65535)), (Values{0x10020101, 0x1002143F, 0x10021502, 0x10020100}));
}

TEST(Oc02Arithmetic, LineLengthsByLevelLinkAndDepth) {
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t want;
  } cases[] = {{0, false, false, 4160}, {0, true, false, 520}, {0, true, true, 1040}, {1, true, false, 360},
               {1, true, true, 720},    {1, false, false, 2880}, {2, true, false, 260}, {2, false, true, 4160},
               {3, true, false, 1080},  {3, false, true, 8640}, {0xFFFF, true, true, 1080}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthOc02(c.level, c.usb3, c.deep), c.want);
  }
}

TEST(Oc02Arithmetic, RegionsWindowsAndTimeStamp) {
  const struct {
    const char* name;
    RoiRect in, want;
  } regions[] = {
      {"grown to 400 x 304", {3, 5, 10, 20}, {0, 4, 400, 308}},
      {"all zero", {0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {"the whole frame", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
      {"odd top down, odd bottom up", {100, 101, 603, 503}, {96, 100, 608, 504}},
      {"grown toward the room", {1800, 1000, 1920, 1080}, {1520, 776, 1920, 1080}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    const RoiRect got = uncooled_a::AlignRoi250a(kOc02.sensor, c.in, 0);
    EXPECT_EQ((Values{uint32_t(got.left), uint32_t(got.top), uint32_t(got.right), uint32_t(got.bottom)}),
              (Values{uint32_t(c.want.left), uint32_t(c.want.top), uint32_t(c.want.right), uint32_t(c.want.bottom)}));
  }
  // y + 8, h + 8, x and w + 32 at 0x38-0x3F in 11 bits, then the camera's four words.
  EXPECT_EQ(ValuesOfList(WindowListOc02(1920, 1080, 0, 0)),
            (Values{0x10023808, 0x10023900, 0x10023A40, 0x10023B04, 0x10023C00, 0x10023D00, 0x10023EA0,
                    0x10023F07, 0xA20000F0, 0xA4000438, 0xA6000002, 0xA8000015}));
  EXPECT_EQ(ValuesOfList(WindowListOc02(400, 304, 1520, 772)),
            (Values{0x1002380C, 0x10023903, 0x10023A38, 0x10023B01, 0x10023CF0, 0x10023D05, 0x10023EB0,
                    0x10023F01, 0xA2000032, 0xA4000130, 0xA6000002, 0xA8000015}));
  // 906,680 ticks are 10,000 us; 90,668 ticks 999.99... us in double precision, truncated
  // to 999. The sequence number 4 bytes before the end; 52 undecoded bytes below 0x0202
  // and from 0x1000.
  const struct {
    uint16_t version;
    uint32_t length;
  } trailers[] = {{0x0201, 52}, {0x0202, 60}, {0x0300, 60}, {0x0FFF, 60}, {0x1000, 52}};
  for (const auto& c : trailers) {
    SCOPED_TRACE(::testing::Message() << "version " << std::hex << c.version);
    const FrameReadPlan plan = TrailerPlan(kOc02.frame.trailer, c.version);
    ASSERT_NE(plan.trailer, nullptr);
    EXPECT_EQ(plan.trailer->length, c.length);
    EXPECT_EQ(plan.trailer->decodes, c.length == 60);
    if (c.length != 60) continue;
    for (const auto& [ticks, us] : {std::pair<uint64_t, uint64_t>{906680, 10000}, {90668, 999}}) {
      std::vector<uint8_t> read(16 + 60, 0);
      const uint32_t seq = 9;
      std::memcpy(read.data() + read.size() - 12, &ticks, 8);
      std::memcpy(read.data() + read.size() - 4, &seq, 4);
      PlbFrameInfo info;
      ASSERT_TRUE(DecodeTrailer(*plan.trailer, read, 16, 0, info));
      EXPECT_EQ(info.timestamp, us);
      EXPECT_EQ(info.seq, 9u);
    }
  }
}

// ---- Driver -------------------------------------------------------------------------------

using Record = testing::PairRecord<RowOc02>;
const Record kRecords[] = {{"Oc02_M11C0", 332, "SIM-M11C0", &kOc02, true},
                           {"Oc02_M11C0_USB2", 333, "SIM-M11C0-USB2", &kOc02, false}};

using WireList = std::vector<std::pair<uint32_t, uint32_t>>;

class Oc02DriverTest : public testing::PairSensorSimTest<COc02, RowOc02> {
 protected:
  // The register writes since `mark` as the driver sent them: the simulator keeps a
  // write through the sensor window (0x1000 + page, address << 8 | data) as the sensor's.
  WireList WireWrites(size_t mark) const {
    WireList out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kRegister) out.emplace_back(op.address, op.value);
      if (op.space == camsim::Space::kSensor)
        out.emplace_back(0x1000 + (op.address >> 8), (op.address & 0xFF) << 8 | (op.value & 0xFF));
    }
    return out;
  }
  // Fails the request that writes `value` to `reg` in the next start.
  void RefuseAtNextStart(COc02& d, uint32_t reg, uint32_t value) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const WireList writes = WireWrites(mark);
    d.StopCamera();
    size_t before = 0, nth = 0;
    while (nth < writes.size() && writes[nth] != std::pair<uint32_t, uint32_t>{reg, value}) ++nth;
    ASSERT_LT(nth, writes.size());
    // Each write is one request; count the requests before the nth write.
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == camsim::OpKind::kRegisterWrite && nth-- == 0) break;
      before += op.kind == camsim::OpKind::kVendorRequest;
    }
    camsim::Faults faults;
    faults.stall_after = uint32_t(before - 1);  // the write's own request came first
    faults.stall_next = 1;
    cam->SetFaults(faults);
  }
  // The sensor window's y and h as written since `mark` (page 2, 0x38/0x39 and 0x3A/0x3B).
  uint32_t SensorY(size_t mark) const { return Sensor(0x0239, mark) << 8 | Sensor(0x0238, mark); }
  uint32_t SensorH(size_t mark) const { return Sensor(0x023B, mark) << 8 | Sensor(0x023A, mark); }
  uint32_t Frame() const { return Reg(0x4000) << 16 | Reg(0x5000); }
};

TEST_P(Oc02DriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  COc02& d = OpenRecord();
  ExpectTheOpen(d);
  EXPECT_TRUE(d.in_range());
  EXPECT_EQ(d.line_length(), 1008u);
  EXPECT_EQ(d.window_height(), 1080u);
  EXPECT_TRUE(WireWrites(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x250B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(WireWrites(0).empty());
  Unplug();
  ExpectAnUnreadableVersionWordFailsTheOpen();
  EXPECT_TRUE(WireWrites(0).empty());
}

TEST_P(Oc02DriverTest, PowersUpAtBothDepthsWithTheProcessorAndFrames) {
  for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW10)}) {
    SCOPED_TRACE(PixelFormatName(format));
    const bool deep = format != RAW8;
    COc02& d = Started(0, format);
    const WireList writes = WireWrites(0);
    ASSERT_GT(writes.size(), 40u);
    // The processor's defaults of the pipeline's first step, then out of standby and the
    // sensor table.
    const auto standby = std::find(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{0x1002, 0x0301});
    ASSERT_NE(standby, writes.end());
    EXPECT_EQ(WireList(writes.begin(), standby), (WireList{{0xFC00, 1}, {0xF800, 1}}));
    EXPECT_EQ(*(standby + 1), (std::pair<uint32_t, uint32_t>{0x1002, 0x5C28}));
    EXPECT_EQ(Sensor(0x030B), 0x07u);
    EXPECT_EQ(Sensor(0x03ED), 0x38u);
    EXPECT_EQ(Sensor(0x0209), 0x10u);  // its last row
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    // The whole window at (0, 0), the speed with it.
    EXPECT_EQ(SensorY(0), 8u);
    EXPECT_EQ(SensorH(0), 1088u);
    EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{240, 1080, 2, 21}));
    EXPECT_EQ(Reg(0x8000), LineLengthOc02(d.m_speed, P().usb3, deep));
    EXPECT_EQ(d.line_length(), Reg(0x8000));
    // The start table, the frame count, then the processor with 0xEE00 in range.
    const WireList tail(writes.end() - 11, writes.end());
    EXPECT_EQ(tail, (WireList{{0x1002, 0x0A00},
                                                                 {0x1002, 0x0B00},
                                                                 {0x1002, 0x0E00},
                                                                 {0x1002, 0x0000},
                                                                 {0x0A00, 0},
                                                                 {0x0A00, 0xFFFF},
                                                                 {0xF200, 1},
                                                                 {0xFA00, 1},
                                                                 {0xF400, 8},
                                                                 {0xF600, 2},
                                                                 {0xEE00, 1}}));
    // Frames of a region one programmed period apart in the camera's ticks (the
    // simulator delivers on whole milliseconds; a wrong clock is 5 ms off).
    const RoiRect region = d.AlignRoi({0, 0, 640, 304});
    d.WriteRoiRegisters(region);
    ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
    const ShutterTiming x = uncooled_a::Exposure250a(R().sensor, 100000, d.line_length(), 0, false, 304);
    EXPECT_EQ(Frame(), x.frame);
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, 640, 304, deep ? 2 : 1, buffer_, 60);
    ASSERT_EQ(frames.size(), 3u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, 60u);
      EXPECT_EQ(f.info.flag & 3u, 3u);
    }
    EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
    const double period_us = double(x.frame) * d.line_length() / 37.092;
    EXPECT_NEAR(double(frames[2].info.timestamp - frames[1].info.timestamp), period_us, 1000.0);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(WireWrites(mark), (WireList{{0x0A00, 0}, {0x0A00, 0}, {0x1002, 0x0301}}));
    EXPECT_EQ(Unknown(), 0u);
    Unplug();
  }
}

TEST_P(Oc02DriverTest, AWholeDeepFrameIsTwoBytesAPixelAndTheTrailer) { ExpectAWholeDeepFrame(0); }

// Below 0x0202 and from 0x1000 the 52-byte trailer, undecoded, and no 0xEE00; the codes
// are (8, 2) either way.
TEST_P(Oc02DriverTest, TheVersionRangeAcrossItsBounds) {
  if (!P().usb3) GTEST_SKIP() << "the firmware variants are USB 3 cameras";
  const struct {
    const char* model;
    bool in_range;
  } cases[] = {{"SIM-M11C0-V0201", false}, {"SIM-M11C0-V0202", true}, {"SIM-M11C0-V0FFF", true},
               {"SIM-M11C0-V1000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    COc02& d = Open(P().record, c.model, R());
    stream_ = Stream();
    d.m_pixel_format = RAW8;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.in_range(), c.in_range);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{8});
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 400, 304}));
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 400, 304, 1, buffer_, 60);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.in_range ? 60u : 52u);
      EXPECT_EQ(f.info.flag & 3u, c.in_range ? 3u : 0u);
      if (!c.in_range) {
        EXPECT_EQ(f.info.timestamp, 0u);
      }
    }
    Unplug();
  }
}

TEST_P(Oc02DriverTest, TheIspValueChoosesTheEnableAtEveryStart) { ExpectTheIspValueDecidesTheEnableAtEveryStart(8, 2); }

// The camera would stream in wrong colours after a successful start otherwise.
TEST_P(Oc02DriverTest, ARefusedProcessorWriteFailsTheStart) { ExpectARefusedBayerCodeFailsTheStart(); }

// A refused table row or the frame count that runs the stream ends the start with its
// failure before the processor; the standby write, the depth, the window and the count's
// stop are not looked at.
TEST_P(Oc02DriverTest, RefusedWritesInThePowerUp) {
  const struct {
    const char* name;
    uint32_t reg, value;
    bool fails;
  } cases[] = {{"standby", 0x1002, 0x0301, false},        {"sensor table", 0x1002, 0x5C28, true},
               {"sensor table's last row", 0x1002, 0x0910, true}, {"depth", 0x0200, 0, false},
               {"window", 0xA200, 240, false},            {"start table", 0x1002, 0x0E00, true},
               {"frame count stopped", 0x0A00, 0, false}, {"frame count running", 0x0A00, 0xFFFF, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    COc02& d = OpenRecord();
    RefuseAtNextStart(d, c.reg, c.value);
    const size_t mark = cam->trace().Mark();
    const HRESULT hr = d.StartCamera(0);
    cam->SetFaults({});
    const WireList writes = WireWrites(mark);
    EXPECT_EQ(std::count(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{c.reg, c.value}), 0);
    EXPECT_EQ(FAILED(hr), c.fails);
    EXPECT_EQ(ValuesOf(mark, 0xF200), c.fails ? Values{} : Values{1});
    EXPECT_EQ(ValuesOf(mark, 0xEE00), c.fails ? Values{} : Values{1});
    Unplug();
  }
}

// What the row leaves to the sensor base: StartSensor answers S_OK and a software
// trigger E_NOTIMPL, the trigger-mode switch writes nothing, and exposure and gain go
// pair by pair, never as a bulk pair request.
TEST_P(Oc02DriverTest, NoFrameCountTriggerAndNoBulkLists) {
  COc02& d = Started(0, RAW8);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(d.SoftwareTrigger(3), E_NOTIMPL);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_TRUE(WireWrites(mark).empty());
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  EXPECT_FALSE(WireWrites(mark).empty());
}

TEST_P(Oc02DriverTest, SpeedFormatExposureGainAndTemperature) {
  COc02& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{P().usb3 ? 520u : 4160u});
  EXPECT_EQ(d.line_length(), P().usb3 ? 520u : 4160u);
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW10" : "to RAW8");
    d.m_pixel_format = deep ? RAW10 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    const auto writes = Writes(mark);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0], (std::pair<uint32_t, uint32_t>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(writes[1], (std::pair<uint32_t, uint32_t>{0x8000, LineLengthOc02(0, P().usb3, deep)}));
    EXPECT_TRUE(SensorValues(mark, 0x025C).empty());  // the sensor keeps its start settings
  }
  // The depth follows the current format, not the caller's flag: the speed reads it so.
  d.m_pixel_format = RAW10;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLengthOc02(0, P().usb3, true)});
  d.m_pixel_format = RAW8;
  d.SetHighBitDepth(false);
  // 0 us on the whole window: V 1120, S 1119.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 1120u);
  EXPECT_EQ(Sensor(0x0222, mark) << 16 | Sensor(0x0221, mark) << 8 | Sensor(0x0220, mark), 1119u);
  EXPECT_EQ(SensorValues(mark, 0x0201), (Values{1, 0}));
  for (const uint16_t gain : {uint16_t(100), uint16_t(0)}) {
    SCOPED_TRACE(::testing::Message() << "gain " << gain << " %");
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0214), Values{12});
    EXPECT_EQ(SensorValues(mark, 0x0215), Values{0});
  }
  const struct {
    int32_t eighths;
    int16_t tenths;
  } temperatures[] = {{204, 255}, {-81, -101}};  // 25.5 and -10.125 degrees
  for (const auto& c : temperatures) {
    cam->SetTemperatureEighths(c.eighths);
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, c.tenths);
  }
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(Unknown(), 0u);
}

// The sensor counts its rows from the bottom; the window writer sends the speed again
// and the exposure counts back from the new height.
TEST_P(Oc02DriverTest, RegionsCountRowsFromTheBottom) {
  COc02& d = Started(0, RAW8);
  const RoiRect r = d.AlignRoi({3, 5, 10, 20});
  EXPECT_EQ((Values{uint32_t(r.left), uint32_t(r.top), uint32_t(r.right), uint32_t(r.bottom)}),
            (Values{0, 4, 400, 308}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(SensorY(mark), 1080u - 308 + 8);
  EXPECT_EQ(SensorH(mark), 304u + 8);
  EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{50, 304, 2, 21}));
  EXPECT_EQ(d.window_height(), 304u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 304u + 40);
  // The whole frame written out is the same window as the empty region: y 0.
  for (const RoiRect whole : {RoiRect{0, 0, 1920, 1080}, RoiRect{0, 0, 0, 0}}) {
    mark = cam->trace().Mark();
    d.WriteRoiRegisters(whole);
    EXPECT_EQ(SensorY(mark), 8u);
    EXPECT_EQ(SensorH(mark), 1088u);
    EXPECT_EQ(Reg(0xA400), 1080u);
    ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
    EXPECT_EQ(Frame(), 1120u);
  }
  // One resolution: the still switch is the base's and writes nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_TRUE(WireWrites(mark).empty());
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc02DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
