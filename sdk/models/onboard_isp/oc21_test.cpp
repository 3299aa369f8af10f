// The colour camera with on-camera processing on the 0x226A board (Oc21): its arithmetic
// against the camera's numbers (exposure on both sides of the count-back at both
// indexes, with a zero line length and the frame length held at 32 bits; line lengths
// by level, link, index and depth; the black level byte), then the driver on both
// records' simulated cameras: open with the version byte and word, start at both
// indexes and depths with the sensor tables, the fixed camera window, the processor
// set-up last and frames with time stamps and sequence numbers, the version word's
// steps across their bounds, the processor's enable decision at each start, refused
// writes, exposure, gain, speed, depth, black level, a region that changes nothing, the
// still switch and stop. The camera has no frame-rate control: no precise value reaches
// its arithmetic.
#include "models/onboard_isp/oc21.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/frame/raw_frame.h"
#include "models/common/pair_sensor_sim_test.h"
#include "models/common/chip_1200.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using camsim::Space;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// At L = 42 a microsecond is one line.
TEST(Oc21Arithmetic, ExposureCountsBackFromTheIndexesFrame) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    ShutterTiming want;
  } cases[] = {
      {"3109 lines", 3109, 42, 0, {3109, 3120, 11}},
      {"3110 lines: the margin", 3110, 42, 0, {3110, 3120, 10}},
      {"4000 lines: the frame grows", 4000, 42, 0, {4000, 4010, 10}},
      {"index 1, 2264 lines", 2264, 42, 1, {2264, 2275, 11}},
      {"index 1, 2265 lines", 2265, 42, 1, {2265, 2275, 10}},
      {"1000 us at 530, rounded", 1000, 530, 0, {79, 3120, 3041}},  // 79.74 truncated after + L / 2
      {"1010 us at 530, rounded up", 1010, 530, 0, {80, 3120, 3040}},  // 80.04 + 0.5
      {"0 us: one line", 0, 1900, 0, {1, 3120, 3119}},
      {"line length 0", 100000, 0, 0, {1, 3120, 3119}},
      {"line length 0, index 1", 100000, 0, 1, {1, 2275, 2274}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 0, {1, 3120, 3119}},
      {"the frame held at 32 bits", 0xFFFFFFF8u, 42, 0, {0xFFFFFFF8u, 0xFFFFFFFFu, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOc21(c.t, c.l, c.index), c.want);
  }
  // The shutter's two bytes through the window, then the frame length's two words.
  EXPECT_EQ(uncooled_a::ExposureList1200({3109, 3120, 11}).triples(),
            (std::vector<HwTriple>{{kTargetFpga, 0x1000, 0x0B0B}, {kTargetFpga, 0x1000, 0x0C00},
                                   {kTargetFpga, 0x4000, 0}, {kTargetFpga, 0x5000, 3120}}));
}

TEST(Oc21Arithmetic, LineLengthsByLevelLinkIndexAndDepth) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 1900},  {0, true, 0, true, 2520},   {1, true, 0, true, 1720},   {3, true, 0, false, 530},
      {0, true, 1, false, 720},   {2, true, 1, true, 460},    {3, true, 1, true, 360},    {0, false, 0, false, 10800},
      {0, false, 0, true, 21600}, {1, false, 1, false, 2000}, {2, false, 1, true, 3200},  {3, false, 0, false, 5400},
      {4, true, 0, false, 880},   {4, true, 0, true, 880},    {4, false, 1, true, 1760},
      {0xFFFF, false, 0, false, 880},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthOc21(c.level, c.usb3, c.index, c.deep), c.want);
  }
}

TEST(Oc21Arithmetic, BlackLevelByte) {
  const struct {
    int32_t level;
    bool deep;
    uint8_t want;
  } cases[] = {{40, false, 0xA0}, {400, true, 0x64}, {100, false, 0x90},  // only the low 6 bits at 8 bits
               {63, false, 0xFC}, {1023, true, 0xFF}, {1024, true, 0x00}, {-4, true, 0xFF}, {0, false, 0}};
  for (const auto& c : cases) EXPECT_EQ(BlackLevelOc21(c.level, c.deep), c.want) << c.level << (c.deep ? " deep" : "");
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<RowOc21>;

const Record kRecords[] = {{"Oc21_M1134", 372, "SIM-M1134", &kOc21, true},
                           {"Oc21_M1134_USB2", 373, "SIM-M1134-USB2", &kOc21, false}};

class Oc21DriverTest : public testing::PairSensorSimTest<COc21, RowOc21> {
 protected:
  const OstrelResolution& Size(uint8_t index) const { return Models().at(P().record)->info.res[index]; }
  // The camera sends the readout's frame (it has no window registers to follow).
  void StreamIndex(uint8_t index, bool deep) {
    stream_.reset();
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    settings.frame.geometry = {Size(index).width, Size(index).height,
                               deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
                               uint8_t(deep ? 16 : 8)};
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
  COc21& StartedAt(uint8_t index, uint8_t format, const char* model = nullptr) {
    COc21& d = Open(P().record, model != nullptr ? model : P().model, kOc21);
    StreamIndex(index, format != RAW8);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // Vendor requests since `mark` before the first operation `is` picks.
  size_t RequestsBefore(size_t mark, const std::function<bool(const camsim::Op&)>& is) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (is(op)) return requests - 1;  // the operation's own request came first
      requests += op.kind == OpKind::kVendorRequest;
    }
    ADD_FAILURE() << "no such operation";
    return 0;
  }
  static std::function<bool(const camsim::Op&)> WriteOf(uint32_t reg) {
    return [reg](const camsim::Op& op) {
      return op.kind == OpKind::kRegisterWrite && op.space == Space::kRegister && op.address == reg;
    };
  }
  static std::function<bool(const camsim::Op&)> SensorWriteOf(uint32_t reg, uint32_t data) {
    return [reg, data](const camsim::Op& op) {
      return op.kind == OpKind::kRegisterWrite && op.space == Space::kSensor && op.address == reg && op.value == data;
    };
  }
  // The frame period the camera paces at, in microseconds.
  double PeriodUs() const {
    return double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / double(kLineClockOc21);
  }
  // Two frames of `index`: their trailer is `trailer` bytes, stamped and counted in range,
  // untouched outside.
  void ExpectFrames(COc21& d, uint8_t index, bool deep, uint32_t trailer, bool in_range) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, Size(index).width, Size(index).height, deep ? 2 : 1,
                                                    buffer_, trailer);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, trailer);
      EXPECT_EQ(f.info.flag & 3u, in_range ? 3u : 0u);
    }
    if (!in_range) {
      EXPECT_EQ(frames[1].info.timestamp, 0u);
      return;
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    // The camera counts ticks of its firmware's clock: the stamps are one period apart
    // (the simulator paces on whole milliseconds) only when divided by that clock
    // (84.001 and 98.18 MHz differ by 17 %, at least 4 ms of the shortest period here).
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), PeriodUs(), 1000.0);
  }
};

TEST_P(Oc21DriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ(r.info.flag & 0x8u, 0u);  // no hardware region
  COc21& d = OpenRecord();
  EXPECT_EQ(r.info.flag & 0x40000u, 0x40000u);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0500);
  EXPECT_EQ(Reads(mark, 0xFEFF), 0u);  // the open's word
  EXPECT_TRUE(d.in_range());
  EXPECT_EQ(d.line_length(), 530u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(P().record, P().model, kOc21, 0x1200, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, Space::kSensor).empty());
}

// The version word decides trailer, processor and the board's steps: a read that fails
// fails the open, and nothing reaches the sensor.
TEST_P(Oc21DriverTest, AFailedVersionReadFailsTheOpen) {
  OpenRecord();
  const size_t before = RequestsBefore(
      0, [](const camsim::Op& op) { return op.kind == OpKind::kRegisterRead && op.address == 0xFEFF; });
  Unplug();
  cam = &sim.Plug(*camsim::FindProfile(P().model));
  camsim::Faults faults;
  faults.stall_after = uint32_t(before);
  faults.stall_next = 2;  // a register read is two requests
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<COc21>(kOc21, Models().at(P().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
  cam->SetFaults({});
  EXPECT_TRUE(Writes(0, Space::kSensor).empty());
}

TEST_P(Oc21DriverTest, StartsAtBothIndexesAndDepthsWithTheProcessorSetUpLast) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != RAW8;
      const bool binned = index == 1;
      COc21& d = StartedAt(index, format);
      // The board's mode register twice, then the window's mode.
      EXPECT_EQ(ValuesOf(0, 0x2000), (Values{2, 2, index}));
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      // The mode list without the black-level row, tables G1 and G2, table C.
      EXPECT_EQ(SensorValues(0, 0x0012), Values{0});
      EXPECT_EQ(Sensor(0x0003), binned ? 0x33u : 0x00u);
      EXPECT_EQ(Sensor(0x0004), binned ? 0x89u : 0x00u);
      EXPECT_EQ(Sensor(0x0005), binned ? 0x4Du : 0x07u);
      EXPECT_EQ(Sensor(0x00B6), binned ? 0x67u : 0x47u);
      EXPECT_EQ(Sensor(0x0356), 0x3Bu);
      EXPECT_TRUE(SensorValues(0, 0x0045).empty());
      EXPECT_EQ(Sensor(0x0701), 0x19u);
      EXPECT_EQ(Sensor(0x00CE), 0x0Eu);
      EXPECT_EQ(SensorValues(0, 0x001A), (Values{0x00, 0x01}));
      EXPECT_EQ(SensorValues(0, 0x0000), (Values{0x06, 0x04}));
      EXPECT_EQ(Sensor(0x0001), 0x11u);
      // 9 + 32 + 47 + 4 table rows and one exposure's two shutter bytes.
      EXPECT_EQ(Writes(0, Space::kSensor).size(), 9u + 32 + 47 + 4 + 2);
      // The fixed window of the index, then the speed.
      EXPECT_EQ(Reg(0xA200), binned ? 512u : 400u);
      EXPECT_EQ(Reg(0xA400), binned ? 1080u : 3000u);
      EXPECT_EQ(Reg(0xA600), binned ? 15u : 13u);
      EXPECT_EQ(Reg(0xA800), binned ? 10u : 22u);
      EXPECT_EQ(d.line_length(), LineLengthOc21(d.m_speed, P().usb3, index, deep));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      // The processor after the stream: the standard form, 0xEE00 last.
      EXPECT_EQ(LastWrites(6), (std::vector<std::pair<uint32_t, uint32_t>>{
                                   {0x0A00, 0xFFFF}, {0xF200, 1}, {0xFA00, 1}, {0xF400, 4}, {0xF600, 4}, {0xEE00, 1}}));
      EXPECT_EQ(Reg(0xFC00), 1u);  // the processor defaults of the pipeline's first step
      EXPECT_EQ(Reg(0xF800), 1u);
      ExpectFrames(d, index, deep, 60, true);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(SensorValues(mark, 0x0000), Values{3});
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

// A whole frame of 12-bit samples is two bytes a pixel and the 60-byte trailer, nothing
// more: read into a buffer of exactly that size.
TEST_P(Oc21DriverTest, AWholeDeepFrameIsTwoBytesAPixelAndTheTrailer) {
  COc21& d = StartedAt(1, RAW12);
  PlbFrame f;
  f.pixel_format = RAW12;
  const auto size = RawFrameBytes(f, Size(1).width, Size(1).height, d.FrameRead());
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->bytes, uint64_t(2048) * 1080 * 2 + 60);
  ExpectFrames(d, 1, true, 60, true);
  EXPECT_EQ(buffer_.size(), size->bytes);
}

// 0x0200-0x0FFF: the stamped 60-byte trailer and 0xEE00; outside, 52 bytes and no
// 0xEE00. From 0x0500 (0x1000 too) the mode register write and the faster clock.
TEST_P(Oc21DriverTest, TheVersionWordsStepsAcrossTheirBounds) {
  if (!P().usb3) GTEST_SKIP() << "the firmware variants are USB 3 cameras";
  const struct {
    const char* model;
    bool in_range;
    bool fast;
  } cases[] = {{"SIM-M1134-V01FF", false, false},
               {"SIM-M1134-V0400", true, false},
               {"SIM-M1134", true, true},
               {"SIM-M1134-V0FFF", true, true},
               {"SIM-M1134-V1000", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    COc21& d = StartedAt(1, RAW8, c.model);
    EXPECT_EQ(d.in_range(), c.in_range);
    EXPECT_EQ(ValuesOf(0, 0x2000), c.fast ? (Values{2, 2, 1}) : Values{1});
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    EXPECT_EQ(Reg(0xF400), 4u);  // one set of codes either way
    EXPECT_EQ(Reg(0xF600), 4u);
    ExpectFrames(d, 1, false, c.in_range ? 60 : 52, c.in_range);
    Unplug();
  }
}

TEST_P(Oc21DriverTest, TheProcessorEnableIsDecidedAtEachStart) {
  ExpectTheEnableDecidedAtEachStart(OpenRecord(), 4, 4);
}

// One refused write at a time in a start that otherwise runs clean: the depth, a mode,
// table or start row end the start with the failure before the stream and the
// processor; a refused processor write ends it before 0xEE00; the board's mode register
// and the window are not checked.
TEST_P(Oc21DriverTest, ARefusedWriteEndsTheStartWhereTheSequenceSays) {
  const struct {
    const char* name;
    std::function<bool(const camsim::Op&)> at;
    bool fails;
    uint32_t last_sensor;  // the last sensor write that went through (0: none; 0x000C: the exposure after the speed)
  } cases[] = {
      {"mode register", WriteOf(0x2000), false, 0x000C},
      {"depth", WriteOf(0x0200), true, 0},
      {"mode list", SensorWriteOf(0x0005, 0x07), true, 0x0004},
      {"table G1", SensorWriteOf(0x0210, 0x0A), true, 0x0057},
      {"table G2", SensorWriteOf(0x00CE, 0x0E), true, 0x00CC},
      {"table C", SensorWriteOf(0x0001, 0x11), true, 0x0000},
      {"camera window", WriteOf(0xA400), false, 0x000C},
      {"processor", WriteOf(0xF400), true, 0x000C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    COc21& d = OpenRecord();
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t before = RequestsBefore(mark, c.at);
    d.StopCamera();
    camsim::Faults faults;
    faults.stall_after = uint32_t(before);
    faults.stall_next = 1;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    const HRESULT hr = d.StartCamera(0);
    cam->SetFaults({});
    EXPECT_EQ(FAILED(hr), c.fails);
    const auto sensor = Writes(mark, Space::kSensor);
    EXPECT_EQ(sensor.empty() ? 0u : sensor.back().first, c.last_sensor);
    const bool processor = std::string(c.name) == "processor";
    EXPECT_EQ(ValuesOf(mark, 0x0A00).empty(), c.fails && !processor);
    EXPECT_EQ(ValuesOf(mark, 0xF600).empty(), c.fails);
    EXPECT_EQ(ValuesOf(mark, 0xEE00).empty(), c.fails);
    Unplug();
  }
}

TEST_P(Oc21DriverTest, ExposureGainSpeedDepthBlackLevelAndNoRegion) {
  COc21& d = StartedAt(0, RAW8);
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  const uint32_t l = P().usb3 ? 860 : 8800;
  EXPECT_EQ(Reg(0x8000), l);
  EXPECT_EQ(d.line_length(), l);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming t = ExposureOc21(100000, l, 0);
  EXPECT_EQ(SensorValues(mark, 0x000B), Values{t.shutter & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x000C), Values{t.shutter >> 8});
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{t.frame >> 16});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{t.frame & 0xFFFF});
  // 2048 - 204800 / g, gains below 100 % taken as 100 %.
  const struct {
    uint16_t gain;
    uint32_t low, high;
  } gains[] = {{100, 0x00, 0}, {400, 0x00, 6}, {300, 0x56, 5}, {0, 0x00, 0}, {50, 0x00, 0}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.gain), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0009), Values{g.low});
    EXPECT_EQ(SensorValues(mark, 0x000A), Values{g.high});
  }
  // The format: the sample depth and the speed again, nothing to the sensor but the
  // exposure the pipeline base applies after the speed.
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW12" : "to RAW8");
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLengthOc21(1, P().usb3, 0, deep)});
    for (const auto& [reg, value] : Writes(mark, Space::kSensor))
      EXPECT_TRUE(reg == 0x000B || reg == 0x000C) << std::hex << reg;
  }
  // 40 at 8 bits, 400 deep.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  d.m_pixel_format = RAW12;
  ASSERT_EQ(d.SetBlackLevel(400), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0045), (Values{0xA0, 0x64}));
  // No hardware region: the full 4000 x 3000 window stays and nothing is written.
  const RoiRect r = d.AlignRoi({0, 0, 400, 300});
  EXPECT_EQ(r.right - r.left, 0);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  d.WriteRoiRegisters({8, 8, 408, 308});
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Reg(0xA200), 400u);
  EXPECT_EQ(Reg(0xA400), 3000u);
  EXPECT_EQ(Unknown(), 0u);
}

// Exposure and gain send every write whatever the one before answered; the last write's
// answer is theirs.
TEST_P(Oc21DriverTest, ExposureAndGainSendEveryWriteAndAnswerTheLast) {
  COc21& d = StartedAt(0, RAW8);
  for (const bool gain : {false, true}) {
    SCOPED_TRACE(gain ? "gain" : "exposure");
    size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_EQ(gain ? d.SetExpoGainInternal(400) : d.SetExpoTimeInternal(5000), S_OK);
    cam->SetFaults({});
    EXPECT_TRUE(SensorValues(mark, gain ? 0x0009 : 0x000B).empty());
    EXPECT_EQ(gain ? SensorValues(mark, 0x000A).size() : ValuesOf(mark, 0x5000).size(), 1u);
    faults.stall_after = gain ? 1 : 3;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(gain ? d.SetExpoGainInternal(400) : d.SetExpoTimeInternal(5000)));
    cam->SetFaults({});
  }
}

// The still switch stores the index, stops the stream, writes the index's window and
// readout-mode bytes and runs the stream again; the processor is not written and the
// switch answers nothing, not even a refused write.
TEST_P(Oc21DriverTest, StillSwitchBetweenTheIndexesThenStopAndClose) {
  COc21& d = StartedAt(0, RAW8);
  for (const uint8_t index : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(index));
    const bool binned = index == 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(index, 1, 0), S_OK);
    EXPECT_EQ(d.index(), index);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{index});
    EXPECT_EQ(ValuesOf(mark, 0xA200), Values{binned ? 512u : 400u});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLengthOc21(d.m_speed, P().usb3, index, false)});
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
    EXPECT_EQ(SensorValues(mark, 0x0003), Values{binned ? 0x33u : 0x00u});
    EXPECT_EQ(SensorValues(mark, 0x00B6), Values{binned ? 0x67u : 0x47u});
    EXPECT_TRUE(SensorValues(mark, 0x0012).empty());  // the four bytes alone
    EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  }
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  cam->SetFaults({});
  size_t mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(SensorValues(mark, 0x0000), Values{3});
  mark = cam->trace().Mark();
  d.CloseUSB();
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc21DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
