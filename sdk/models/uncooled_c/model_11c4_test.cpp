// CModel11C4, the four-resolution image-processor camera on the 0x226A sensor without the
// I/O part: its arithmetic against the camera's numbers (exposure in rounded lines of 42
// clocks against the floor of each index, line length 0, lines past 32 bits and the 32-bit
// frame length; gain codes with the floor; line lengths by level, index, link and depth;
// the readout rows and the start tables), then the driver on both records' simulated
// cameras: open on the chip id (a wrong one times out, nothing written), the start at
// every resolution at 8 bits and deep with the processor and frames, speed, exposure and
// gain on the wire, the whole frame for any region, the frame-count trigger, the still
// switch there and back (and its failure, which still restarts the stream), the slots
// the camera lacks, stop. The camera has no frame-rate control: no precise value reaches
// its arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_c/frame_count_sim_test.h"
#include "models/uncooled_c/model_11c4.h"

namespace ostrel::models::uncooled_c {
namespace {

using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using testing::WireList;

// (kind, register, value) of the steps, the way the camera receives them.
WireList StepWrites(std::span<const Step> steps) {
  WireList out;
  for (const Step& s : steps) {
    EXPECT_EQ(s.fail, OnFail::kReturn);  // the first refused write ends them
    if (s.kind == StepKind::kWindow16x8) out.emplace_back(0x1000 | s.reg >> 8, (s.reg & 0xFF) << 8 | s.value);
    if (s.kind == StepKind::kWrite) out.emplace_back(s.reg, s.value);
  }
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model11C4Arithmetic, ExposureInRoundedLinesAgainstTheFloorOfTheIndex) {
  const struct {
    const char* name;
    uint32_t t, line_length;
    uint8_t index;
    ShutterTiming want;
  } cases[] = {
      {"L 530, 1000 us: (42000 + 265) / 530 = 79 lines", 1000, 530, 0, {79, 3120, 3041}},
      {"11 lines before the floor: counted back", 39233, 530, 0, {3109, 3120, 11}},
      {"10 lines before it: lines + 10, shutter 10", 39245, 530, 0, {3110, 3120, 10}},
      {"index 1 floors at 2275", 28570, 530, 1, {2264, 2275, 11}},
      {"index 1 at its margin", 28583, 530, 1, {2265, 2275, 10}},
      {"indices 2 and 3 at 3120", 1000, 530, 3, {79, 3120, 3041}},
      {"0 us: one line", 0, 530, 0, {1, 3120, 3119}},
      {"line length 0: one line, never a division", 1000, 0, 0, {1, 3120, 3119}},
      {"lines past 32 bits: one line", 0xFFFFFFFFu, 1, 0, {1, 3120, 3119}},
      {"the frame length stops at 32 bits", 102261126, 1, 0, {0xFFFFFFFC, 0xFFFFFFFF, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure11C4(c.t, c.line_length, c.index), c.want);
  }
  // Sensor 11 / 12 with the shutter, then the frame length high half first.
  EXPECT_EQ(StepWrites(ExposureSteps11C4({79, 3120, 3041})),
            (WireList{{0x1000, 0x0BE1}, {0x1000, 0x0C0B}, {0x4000, 0}, {0x5000, 3120}}));
  EXPECT_EQ(StepWrites(ExposureSteps11C4({0xFFFFFFFC, 0xFFFFFFFF, 10})),
            (WireList{{0x1000, 0x0B0A}, {0x1000, 0x0C00}, {0x4000, 0xFFFF}, {0x5000, 0xFFFF}}));
  EXPECT_EQ(MinFrame11C4(1), 2275u);
  for (const uint8_t index : {0, 2, 3}) EXPECT_EQ(MinFrame11C4(index), 3120u);
}

TEST(Model11C4Arithmetic, GainCodesAndLineLengths) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } gains[] = {{100, 0}, {200, 1024}, {400, 1536}, {5000, 2008}, {0, 0}, {50, 0}};
  for (const auto& g : gains) EXPECT_EQ(GainCodeOf(kInverse11BitGain, g.gain), g.code) << g.gain;
  EXPECT_EQ(StepWrites(GainSteps11C4(400)), (WireList{{0x1000, 0x0900}, {0x1000, 0x0A06}}));

  const struct {
    uint16_t level;
    uint8_t index;
    bool usb3, deep;
    uint32_t line;
  } lines[] = {
      {1, 0, true, false, 2520}, {1, 0, true, true, 1720},   // level 1 at index 0
      {1, 2, true, false, 860},  {1, 2, true, true, 1720},   // and at indices 2 and 3
      {1, 3, true, false, 860},  {0, 0, true, false, 1260},  {0, 3, true, true, 2520},
      {2, 2, true, false, 660},  {3, 0, true, true, 1080},   {0, 1, true, false, 720},
      {1, 1, true, true, 560},   {3, 1, true, false, 300},   {4, 0, true, true, 880},
      {9, 1, true, false, 880},  {0, 1, false, false, 2400}, {3, 1, false, true, 2400},
      {0, 0, false, false, 10800}, {1, 2, false, true, 17600}, {4, 0, false, false, 880},
      {4, 0, false, true, 1760},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(::testing::Message() << "level " << l.level << ", index " << int(l.index)
                                      << (l.usb3 ? ", USB 3" : ", USB 2") << (l.deep ? ", deep" : ""));
    EXPECT_EQ(LineLength11C4(l.level, l.index, l.usb3, l.deep), l.line);
  }
}

TEST(Model11C4Arithmetic, ReadoutRowsAndStartTables) {
  EXPECT_EQ(StepWrites(ReadoutSteps11C4(1)),
            (WireList{{0x1000, 0x0333}, {0x1000, 0x0489}, {0x1000, 0x054D}, {0x1000, 0xB667}, {0xA200, 512},
                      {0xA400, 1080}, {0xA600, 15}, {0xA800, 10}, {0xAA00, 0}, {0xAC00, 0}}));
  EXPECT_EQ(StepWrites(ReadoutSteps11C4(3)),
            (WireList{{0x1000, 0x0300}, {0x1000, 0x0400}, {0x1000, 0x0507}, {0x1000, 0xB647}, {0xA200, 128},
                      {0xA400, 1000}, {0xA600, 8}, {0xA800, 8}, {0xAA00, 1}, {0xAC00, 2}}));
  const WireList zero = StepWrites(ReadoutSteps11C4(0)), two = StepWrites(ReadoutSteps11C4(2));
  EXPECT_EQ(WireList(two.begin(), two.begin() + 4), WireList(zero.begin(), zero.begin() + 4));  // index 0's rows
  EXPECT_TRUE(ReadoutSteps11C4(4).empty());

  const auto rows = [](uint8_t table) {
    WireList p;
    for (const ListTriple& t : SensorTable11C4(table)) p.emplace_back(t.reg, t.value);
    return p;
  };
  EXPECT_EQ(rows(1), (WireList{{0x12, 0}, {0x45, 4}, {0x352, 0x3C}, {0x353, 0}, {0x356, 0x3B}, {0x357, 0}}));
  const WireList two_rows = rows(2), three = rows(3);
  ASSERT_EQ(two_rows.size(), 33u);
  EXPECT_EQ(WireList(two_rows.begin(), two_rows.begin() + 4), (WireList{{0x4D, 0x10}, {0x54, 0x04}, {0x57, 0x24}, {0x210, 0x0A}}));
  EXPECT_EQ(WireList(two_rows.end() - 3, two_rows.end()), (WireList{{0x700, 0x19}, {0x701, 0x19}, {0xFFFF, 5}}));
  // The rows between stand on addresses no operation of the driver writes.
  for (size_t i = 4; i < 30; ++i) {
    EXPECT_GE(two_rows[i].first & 0xFF, 0xF0u) << i;
    EXPECT_EQ(two_rows[i].second, 0u) << i;
  }
  ASSERT_EQ(three.size(), 48u);
  EXPECT_EQ(three[7], (std::pair<uint32_t, uint32_t>{0x7F, 0x01}));
  EXPECT_EQ(three[8], (std::pair<uint32_t, uint32_t>{0x80, 0}));
  EXPECT_EQ(three[16], (std::pair<uint32_t, uint32_t>{0x95, 0}));
  EXPECT_EQ(three[24], (std::pair<uint32_t, uint32_t>{0xB7, 0}));
  EXPECT_EQ(three[45], (std::pair<uint32_t, uint32_t>{0xCC, 0}));
  EXPECT_EQ(WireList(three.end() - 2, three.end()), (WireList{{0xCE, 0x0E}, {0xFFFF, 5}}));
  EXPECT_EQ(rows(4), (WireList{{0x1A, 0x01}, {0x00, 0x06}, {0xFFFF, 10}, {0x00, 0x04}, {0xFFFF, 30}, {0x01, 0x11}}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

using Record11C4 = onboard_isp::testing::PairRecord<Row11C4>;
const Record11C4 kRecords11C4[] = {{"M11C4", 914, "SIM-M11C4", &kCModel11C4, true},
                                   {"M11C4_USB2", 915, "SIM-M11C4-USB2", &kCModel11C4, false}};
constexpr uint32_t kTrailer11C4 = 52;
struct Size11C4 {
  uint32_t width, height;
  Values crop;  // 0xA200-0xAC00
};
const Size11C4 kSizes11C4[] = {{4000, 3000, {400, 3000, 12, 22, 0, 0}},
                               {2048, 1080, {512, 1080, 15, 10, 0, 0}},
                               {2000, 1500, {200, 1500, 6, 11, 1, 0}},
                               {1280, 1000, {128, 1000, 8, 8, 1, 2}}};

class Model11C4DriverTest : public testing::FrameCountSimTest<CModel11C4, Row11C4> {
 protected:
  Values Crop() const {
    Values v;
    for (const uint32_t reg : {0xA200u, 0xA400u, 0xA600u, 0xA800u, 0xAA00u, 0xAC00u}) v.push_back(Reg(reg));
    return v;
  }
  // From the next stream start on, the camera sends whole frames of the resolution (its
  // crop counts in units the simulator cannot follow per index) at the depth asked for.
  void SendFrames(uint8_t index, bool deep) {
    stream_.reset();
    camsim::FrameStream::Settings settings = SmallFrames(
        {kSizes11C4[index].width, kSizes11C4[index].height, deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
         uint8_t(deep ? 16 : 8)});
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
  CModel11C4& StartedAt(uint8_t index, uint8_t format) {
    CModel11C4& d = OpenRecord();
    SendFrames(index, format != RAW8);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  void ExpectFrames(CModel11C4& d, size_t count, uint8_t index, bool deep) {
    const Size11C4& s = kSizes11C4[index];
    const std::vector<PlbFrame> frames = ReadFrames(d, count, s.width, s.height, deep ? 2 : 1, buffer_, kTrailer11C4);
    ASSERT_EQ(frames.size(), count);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, kTrailer11C4);
      EXPECT_EQ(f.info.flag & 3u, 0u);  // nothing decoded
    }
  }
};

TEST_P(Model11C4DriverTest, OpensOnItsChipIdWithoutAVersionWord) {
  // The 1920 x 1080 sibling's sensor (0x250A) is not this camera's.
  ExpectTheFrameCountOpen("M11C4", kInitialLine11C4, 0x250A);
}

TEST_P(Model11C4DriverTest, StartsAtEveryResolutionAndDepthWithTheProcessorAndFrames) {
  for (uint8_t index = 0; index < kResolutions11C4; ++index) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", " << PixelFormatName(format));
      const bool deep = format != RAW8;
      CModel11C4& d = StartedAt(index, format);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index == 1 ? 1u : 0u});
      EXPECT_EQ(Crop(), kSizes11C4[index].crop);
      EXPECT_EQ(Sensor(0x0003), index == 1 ? 0x33u : 0x00u);
      EXPECT_EQ(Sensor(0x00B6), index == 1 ? 0x67u : 0x47u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Reg(0x8000), LineLength11C4(d.m_speed, index, P().usb3, deep));
      EXPECT_EQ(d.line_length(), Reg(0x8000));
      // The four tables reached the sensor, then the frame count ran and the processor
      // took its codes (4, 4).
      EXPECT_EQ(Sensor(0x0356), 0x3Bu);
      EXPECT_EQ(Sensor(0x0701), 0x19u);
      EXPECT_EQ(Sensor(0x00CE), 0x0Eu);
      EXPECT_EQ(Sensor(0x0001), 0x11u);
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      EXPECT_EQ((Values{Reg(0xF400), Reg(0xF600)}), (Values{4, 4}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(Frame(), Exposure11C4(10000, d.line_length(), index).frame);
      ExpectFrames(d, 2, index, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(WireWrites(mark), (WireList{{0x0A00, 0}, {0x0A00, 0}, {0x1000, 0x0003}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Model11C4DriverTest, SpeedExposureAndGainOnTheWire) {
  CModel11C4& d = Started(0, RAW8);
  for (uint16_t level = 0; level < 5; ++level) {
    SCOPED_TRACE(::testing::Message() << "level " << level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength11C4(level, 0, P().usb3, false)});
  }
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const ShutterTiming x = Exposure11C4(1000, d.line_length(), 0);
  EXPECT_EQ(Frame(), x.frame);
  EXPECT_EQ(Sensor(0x000B, mark) | Sensor(0x000C, mark) << 8, x.shutter);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(WireWrites(mark), (WireList{{0x1000, 0x0900}, {0x1000, 0x0A06}}));
  // A refused write is answered and ends the list: the frame length is not sent.
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(2000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x5000).empty());
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(200)));
  cam->SetFaults({});
  // The depth word, then the speed with the deep line length.
  d.m_pixel_format = RAW12;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  const WireList w = WireWrites(mark);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0], (std::pair<uint32_t, uint32_t>{0x0200, 1}));
  EXPECT_EQ(w[1], (std::pair<uint32_t, uint32_t>{0x8000, LineLength11C4(1, 0, P().usb3, true)}));
  EXPECT_EQ(Unknown(), 0u);
}

// The camera writes no region: a region set must not size reads the camera never sends,
// so the driver answers the whole frame of the resolution and the pipeline cuts.
TEST_P(Model11C4DriverTest, ARegionIsTheWholeFrameOfTheResolution) {
  for (const uint8_t index : {uint8_t(0), uint8_t(3)}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(index));
    CModel11C4& d = StartedAt(index, RAW8);
    const RoiRect r = d.AlignRoi({100, 100, 500, 400});
    EXPECT_EQ((Values{uint32_t(r.left), uint32_t(r.top), uint32_t(r.right), uint32_t(r.bottom)}),
              (Values{0, 0, kSizes11C4[index].width, kSizes11C4[index].height}));
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(r);
    EXPECT_TRUE(WireWrites(mark).empty());
    PlbFrame frame;
    buffer_.assign(size_t(kSizes11C4[index].width) * kSizes11C4[index].height + kTrailer11C4, 0);
    frame.data = buffer_.data();
    frame.pixel_format = RAW8;
    frame.region_active = 1;
    frame.region = r;
    EXPECT_EQ(d.ReadFrame(frame, kSizes11C4[index].width, kSizes11C4[index].height, nullptr), 1);
    Unplug();
  }
}

TEST_P(Model11C4DriverTest, TheFrameCountTriggerAndTheMissingSlots) {
  CModel11C4& d = StartedAt(0, RAW8);
  ExpectTheFrameCountTrigger(d, [&] { ExpectFrames(d, 3, 0, false); });
  // No thermometer: E_NOTIMPL, the caller's value left, nothing written.
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  EXPECT_TRUE(WireWrites(mark).empty());
}

// The still switch programs the sensor for the new index while the stream is held; the
// gain goes again and the stream restarts.
TEST_P(Model11C4DriverTest, TheStillSwitchThereAndBack) {
  CModel11C4& d = StartedAt(0, RAW8);
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  SendFrames(2, false);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 2);
  EXPECT_EQ(d.m_resolution, 2);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(Crop(), kSizes11C4[2].crop);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Sensor(0x0001, mark), 0x11u);  // the whole start-up again
  EXPECT_FALSE(SensorValues(mark, 0x0009).empty());  // the gain again
  EXPECT_GE(StreamResets(mark), 1u);
  ExpectFrames(d, 1, 2, false);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(d.index(), 0);
  EXPECT_EQ(Crop(), kSizes11C4[0].crop);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(Unknown(), 0u);
}

// A start-up that fails inside the still switch is answered, and the stream is still
// reset and restarted (not the legacy start's success reported over the failure).
TEST_P(Model11C4DriverTest, AFailedStillSwitchIsAnsweredAndRestartsTheStream) {
  CModel11C4& d = Started(0, RAW8);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // every register and sensor write refused
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SwitchStill(1, 1, 0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(StreamResets(mark), 1u);
}

// A refused sensor table row ends the start with its code: no frame count, no processor.
TEST_P(Model11C4DriverTest, ARefusedTableRowEndsTheStart) {
  CModel11C4& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());
  EXPECT_TRUE(ValuesOf(0, 0xF200).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model11C4DriverTest, ::testing::ValuesIn(kRecords11C4),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
