// Camera 120D, the 1920 x 1080 image-processor camera without the I/O part, a row of
// COc02: its arithmetic against the camera's numbers (exposure counted back from H + 40
// with the 1113-line edge, line length 0 and lines past 32 bits; gain codes with the
// floor; line lengths by level, link and depth; region alignment; the window and start
// tables), then the driver on both records' simulated cameras: open on the chip id (a
// wrong one times out, nothing written), the start at both depths with the processor and
// frames, speed, exposure and gain on the wire, depth, regions counted from the bottom,
// the frame-count trigger, the realtime switch, the thermometer, the slots the camera
// lacks, stop. The camera has no frame-rate control: no precise value reaches its
// arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/frame/gain_codes.h"
#include "models/common/oc02.h"
#include "models/common/chip_250a.h"
#include "models/uncooled_c/frame_count_sim_test.h"
#include "models/uncooled_c/model_120d.h"

namespace ostrel::models::uncooled_c {
namespace {

using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using testing::WireList;

// ---- Arithmetic -------------------------------------------------------------------------

// The camera's exposure is camera 11C0's on the same sensor: this camera's numbers.
TEST(Model120DArithmetic, ExposureCountsBackFromTheWindowHeight) {
  const struct {
    const char* name;
    uint32_t t, line_length, height;
    ShutterTiming want;
  } cases[] = {
      {"1112 lines keep the frame at 1120", 15589, 520, 1080, {1112, 1120, 8}},
      {"1113 lines: lines + 8, shutter 8", 15604, 520, 1080, {1113, 1121, 8}},
      {"10 ms", 10000, 520, 1080, {713, 1120, 407}},
      {"0 us: one line", 0, 520, 1080, {1, 1120, 1119}},
      {"line length 0: one line, never a division", 1000, 0, 1080, {1, 1120, 1119}},
      {"lines past 32 bits: one line", 0xFFFFFFFFu, 1, 1080, {1, 1120, 1119}},
      {"USB 2 at level 0: L 4160, 1 s", 1000000, 4160, 1080, {8916, 8924, 8}},
      {"a 304-row window", 1000, 520, 304, {71, 344, 273}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_a::Exposure250a(onboard_isp::kOc02.sensor, c.t, c.line_length, 0, false, c.height), c.want);
  }
  // Gain: trunc(200 x log10(g x 0.0115)), 100 % giving 12 (200 x log10(1.15) = 12.1);
  // below 100 % as 100 %.
  const struct {
    uint32_t gain;
    uint16_t code;
  } gains[] = {{100, 12}, {0, 12}, {99, 12}, {200, 72}, {5000, 351}};
  for (const auto& g : gains) EXPECT_EQ(GainCodeOf(kTenthDb0115Gain, g.gain), g.code) << g.gain;
  // Line lengths by level {8 bits, deep}; eight times on USB 2.
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t line;
  } lines[] = {{0, true, false, 520},   {0, true, true, 1040},  {1, true, false, 360},  {1, true, true, 720},
               {2, true, false, 260},   {2, true, true, 520},   {3, true, false, 1080}, {3, true, true, 1080},
               {0, false, false, 4160}, {2, false, true, 4160}, {9, false, false, 8640}};
  for (const auto& l : lines) {
    SCOPED_TRACE(::testing::Message() << "level " << l.level << (l.usb3 ? " USB 3" : " USB 2") << (l.deep ? " deep" : ""));
    EXPECT_EQ(onboard_isp::LineLengthOc02(l.level, l.usb3, l.deep), l.line);
  }
}

TEST(Model120DArithmetic, RegionsWindowAndStartTables) {
  const auto rect = [](const RoiRect& r) {
    return Values{uint32_t(r.left), uint32_t(r.top), uint32_t(r.right), uint32_t(r.bottom)};
  };
  const struct {
    RoiRect in;
    Values want;
  } regions[] = {{{0, 0, 0, 0}, {0, 0, 1920, 1080}},
                 {{0, 0, 100, 1080}, {0, 0, 400, 1080}},  // 100 wide from 0: widened to 400
                 {{1900, 3, 1910, 307}, {1512, 2, 1912, 308}},  // odd top down, odd bottom up; grown leftward
                 {{8, 1000, 808, 1010}, {8, 706, 808, 1010}}};  // 304 rows, grown upward near the edge
  for (const auto& r : regions) {
    SCOPED_TRACE(::testing::Message() << r.in.left << "," << r.in.top << "," << r.in.right << "," << r.in.bottom);
    EXPECT_EQ(rect(uncooled_a::AlignRoi250a(onboard_isp::kOc02.sensor, r.in, 0)), r.want);
  }
  std::vector<std::pair<uint32_t, uint32_t>> start;
  for (const ListTriple& t : StartTable120D()) start.emplace_back(t.reg, t.value);
  EXPECT_EQ(start, (WireList{{0x1002, 0x0A10}, {0x1002, 0x0B00}, {0x1002, 0x0E00}, {0x1002, 0x0000}, {0xFFFF, 30}}));
  ASSERT_EQ(std::size(onboard_isp::kSensorTableOc02), 14u);
  EXPECT_EQ(onboard_isp::kSensorTableOc02[4].reg, 0xFFFF);  // the 10 ms pause
  EXPECT_EQ(onboard_isp::kSensorTableOc02[13].value, 0x0910);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

using Record120D = onboard_isp::testing::PairRecord<onboard_isp::RowOc02>;
const Record120D kRecords120D[] = {{"M120D", 892, "SIM-M120D", &kCModel120D, true},
                                   {"M120D_USB2", 893, "SIM-M120D-USB2", &kCModel120D, false}};
constexpr uint32_t kTrailer120D = 52;

class Model120DDriverTest : public testing::FrameCountSimTest<onboard_isp::COc02, onboard_isp::RowOc02> {
 protected:
  uint32_t Shutter(size_t mark) const {
    return Sensor(0x0222, mark) << 16 | Sensor(0x0221, mark) << 8 | Sensor(0x0220, mark);
  }
  uint32_t SensorY(size_t mark) const { return Sensor(0x0239, mark) << 8 | Sensor(0x0238, mark); }
  // Frames of `w` x `h` with the 52-byte trailer: nothing decoded from it.
  void ExpectFrames(onboard_isp::COc02& d, size_t count, uint32_t w, uint32_t h, bool deep) {
    const std::vector<PlbFrame> frames = ReadFrames(d, count, w, h, deep ? 2 : 1, buffer_, kTrailer120D);
    ASSERT_EQ(frames.size(), count);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, kTrailer120D);
      EXPECT_EQ(f.info.flag & 3u, 0u);
    }
  }
};

TEST_P(Model120DDriverTest, OpensOnItsChipIdWithoutAVersionWord) {
  // The four-resolution sibling's sensor (0x226A) is not this camera's.
  ExpectTheFrameCountOpen("M120D", kInitialLine120D, 0x226A);
  Unplug();
  EXPECT_EQ(OpenRecord().window_height(), 1080u);
}

TEST_P(Model120DDriverTest, StartsAtBothDepthsWithTheProcessorAndFrames) {
  for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW10)}) {
    SCOPED_TRACE(PixelFormatName(format));
    const bool deep = format != RAW8;
    onboard_isp::COc02& d = Started(0, format);
    // The sensor base's answer: the start-up did all there is to start.
    const size_t before = cam->trace().Mark();
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    EXPECT_TRUE(WireWrites(before).empty());
    const WireList writes = WireWrites(0);
    const auto standby = std::find(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{0x1002, 0x0301});
    ASSERT_NE(standby, writes.end());
    EXPECT_EQ(*(standby + 1), (std::pair<uint32_t, uint32_t>{0x1002, 0x5C28}));
    EXPECT_EQ(Sensor(0x0209), 0x10u);  // the set-up's last row
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(SensorY(0), 8u);
    EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{240, 1080, 2, 21}));
    EXPECT_EQ(Reg(0x8000), onboard_isp::LineLengthOc02(d.m_speed, P().usb3, deep));
    EXPECT_EQ(d.line_length(), Reg(0x8000));
    // The start table, the frame count (0, then running), then the processor (8, 2).
    const WireList tail(writes.end() - 10, writes.end());
    EXPECT_EQ(tail, (WireList{{0x1002, 0x0A10}, {0x1002, 0x0B00}, {0x1002, 0x0E00}, {0x1002, 0x0000}, {0x0A00, 0},
                              {0x0A00, 0xFFFF}, {0xF200, 1}, {0xFA00, 1}, {0xF400, 8}, {0xF600, 2}}));
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Frame(), uncooled_a::Exposure250a(onboard_isp::kOc02.sensor, 10000, d.line_length(), 0, false, 1080).frame);
    ExpectFrames(d, 2, 1920, 1080, deep);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(WireWrites(mark), (WireList{{0x0A00, 0}, {0x0A00, 0}, {0x1002, 0x0301}}));
    EXPECT_EQ(Unknown(), 0u);
    Unplug();
  }
}

TEST_P(Model120DDriverTest, SpeedExposureGainAndDepthOnTheWire) {
  onboard_isp::COc02& d = Started(0, RAW8);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(::testing::Message() << "level " << level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{onboard_isp::LineLengthOc02(level, P().usb3, false)});
    EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure again at the new length
  }
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  // Exposure and gain as one bulk pair list each, inside the page-2 hold.
  size_t mark = cam->trace().Mark();
  const uint32_t t = d.line_length() == 520 ? 15604 : 1000000;
  ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  const ShutterTiming x = uncooled_a::Exposure250a(onboard_isp::kOc02.sensor, t, d.line_length(), 0, false, 1080);
  EXPECT_EQ(Frame(), x.frame);
  EXPECT_EQ(Shutter(mark), 8u);
  EXPECT_EQ(SensorValues(mark, 0x0201), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  EXPECT_EQ(SensorValues(mark, 0x0214), Values{12});
  EXPECT_EQ(SensorValues(mark, 0x0215), Values{0});
  camsim::Faults faults;
  faults.stall_next = 2;  // a request is sent twice before it counts as failed
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(200)));
  cam->SetFaults({});
  // The depth word, then the speed with the deep line length.
  d.m_pixel_format = RAW10;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  const WireList w = WireWrites(mark);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0], (std::pair<uint32_t, uint32_t>{0x0200, 1}));
  EXPECT_EQ(w[1], (std::pair<uint32_t, uint32_t>{0x8000, onboard_isp::LineLengthOc02(0, P().usb3, true)}));
  ExpectFrames(d, 1, 1920, 1080, true);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model120DDriverTest, RegionsCountRowsFromTheBottom) {
  onboard_isp::COc02& d = Started(0, RAW8);
  const RoiRect r = d.AlignRoi({0, 0, 100, 400});
  EXPECT_EQ((Values{uint32_t(r.left), uint32_t(r.top), uint32_t(r.right), uint32_t(r.bottom)}),
            (Values{0, 0, 400, 400}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(SensorY(mark), 1080u - 400 + 8);
  EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400)}), (Values{50, 400}));
  EXPECT_EQ(d.window_height(), 400u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed again
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 440u);
  ExpectFrames(d, 1, 400, 400, false);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(SensorY(mark), 8u);
  EXPECT_EQ(Reg(0xA400), 1080u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model120DDriverTest, TheFrameCountTriggerRealtimeAndTheMissingSlots) {
  onboard_isp::COc02& d = Started(0, RAW8);
  ExpectTheFrameCountTrigger(d, [&] { ExpectFrames(d, 3, 1920, 1080, false); });
}

TEST_P(Model120DDriverTest, TheBoardThermometer) {
  onboard_isp::COc02& d = Started(0, RAW8);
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
}

// A refused row of the sensor's set-up ends the start with its code: no frame count, no
// processor.
TEST_P(Model120DDriverTest, ARefusedSetUpRowEndsTheStart) {
  onboard_isp::COc02& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // every register write refused
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());
  EXPECT_TRUE(ValuesOf(0, 0xF200).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model120DDriverTest, ::testing::ValuesIn(kRecords120D),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
