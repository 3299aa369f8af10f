// Cameras 14FF and 1500: the arithmetic as tables of cases (exposure, gain, line length,
// black level, frame size, window, guide pulse, region), then each camera on its
// simulated camera: open, start in video and trigger mode, frames (deep ones turned
// back), exposure, gain, speed, region, depth, trigger counts, guide pulse, LED, stop;
// and the faults mended: a guide pulse whose count does not fit, a timing list that
// fails half-way, an FPGA that never answers its identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "camsim/frame_pattern.h"
#include "models/cmos_a/model_14ff.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr HRESULT kChipIdTimeout = HRESULT(0x8007001F);

// ---- Arithmetic ----------------------------------------------------------------------

struct ExposureCase {
  const char* what;
  uint32_t time_us, line_length, height;
  uint32_t lines, shutter, frame;
};

class Exposure14FFTest : public ::testing::TestWithParam<ExposureCase> {};

TEST_P(Exposure14FFTest, LinesShutterAndFrameLength) {
  const ExposureCase& c = GetParam();
  const Exposure14FF e = Exposure14FFOf(c.time_us, c.line_length, c.height);
  EXPECT_EQ(e.lines, c.lines);
  EXPECT_EQ(e.shutter, c.shutter);
  EXPECT_EQ(e.frame, c.frame);
  // Hold, the shutter's three bytes, the frame length's halves, release.
  const FpgaWords<7> words = {0x1002, 0x0101,
                              0x1002, uint16_t(0x2000 | (c.shutter & 0xFF)),
                              0x1002, uint16_t(0x2100 | ((c.shutter >> 8) & 0xFF)),
                              0x1002, uint16_t(0x2200 | ((c.shutter >> 16) & 1)),
                              0x4000, uint16_t(c.frame >> 16),
                              0x5000, uint16_t(c.frame),
                              0x1002, 0x0100};
  EXPECT_EQ(e.words, words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Exposure14FFTest,
    ::testing::Values(
        ExposureCase{"10 ms at the start line", 10000, 3400, 1080, 79, 1045, 1125},
        ExposureCase{"0 us is one line", 0, 3400, 1080, 1, 1123, 1125},
        ExposureCase{"line length 0 is one line", 10000, 0, 1080, 1, 1123, 1125},
        ExposureCase{"h + 37 lines stay in the frame", 1117, 27, 1080, 1117, 7, 1125},
        ExposureCase{"h + 38 lines lengthen the frame", 1118, 27, 1080, 1118, 7, 1126},
        ExposureCase{"1 s at level 2", 1000000, 1340, 1080, 20149, 7, 20157},
        ExposureCase{"the shutter's bit 16", 0, 3400, 0xFFFF, 1, 0x1002A, 0x1002C},
        ExposureCase{"the longest count keeps the longest frame", 0xFFFFFFFF, 27, 1080, 0xFFFFFFFF, 7, 0xFFFFFFFF},
        ExposureCase{"a count past 32 bits is one line", 0xFFFFFFFF, 1, 1080, 1, 1123, 1125},
        ExposureCase{"a small window", 20000, 3400, 304, 159, 189, 349}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p != 0; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
      return name;
    });

TEST(Gain14FFTest, ThreeTenthsDecibelStepsInRegister14FromUnityUp) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {100, 0x1400}, {200, 0x1414}, {1000, 0x1442}, {400, 0x1428}, {65535, 0x14BB},
      // Below unity (0 included) the law has no answer: unity.
      {99, 0x1400}, {50, 0x1400}, {0, 0x1400}};
  for (const auto& [gain, word] : cases) EXPECT_EQ(GainWord14FF(gain), word) << gain;
}

TEST(LineLength14FFTest, LevelsAndTheirDeepDoubles) {
  const std::tuple<uint16_t, uint16_t, uint16_t> cases[] = {
      {0, 2600, 5200}, {1, 1950, 3900}, {2, 1340, 2680}, {3, 3400, 6800}, {9, 3400, 6800}};
  for (const auto& [level, shallow, deep] : cases) {
    EXPECT_EQ(LineLength14FF(level, false), shallow) << level;
    EXPECT_EQ(LineLength14FF(level, true), deep) << level;
  }
}

TEST(BlackLevel14FFTest, NineBitsInRegisters0Aand0BBetweenHoldAndRelease) {
  const std::tuple<uint32_t, bool, uint16_t, uint16_t> cases[] = {
      {5, false, 0x0A50, 0x0B00}, {5, true, 0x0A05, 0x0B00}, {0x1F, false, 0x0AF0, 0x0B01},
      {511, true, 0x0AFF, 0x0B01}, {0, false, 0x0A00, 0x0B00}};
  for (const auto& [level, deep, low, high] : cases) {
    EXPECT_EQ(BlackLevel14FF(level, deep), (FpgaWords<4>{0x1002, 0x0101, 0x1002, low, 0x1002, high, 0x1002, 0x0100}))
        << level << (deep ? " deep" : "");
  }
}

TEST(FrameSize14FFTest, FourPixelGroupsAndTheRealtimeSwitch) {
  // 480 groups x 1080 lines = 518400 = 16200 x 32.
  EXPECT_EQ(FrameSize14FF(1920, 1080, false), (FpgaWords<4>{0xB600, 1, 0x5A00, 0, 0x5C00, 16200, 0x5E00, 0}));
  // 92 x 304 = 27968 = 874 x 32; realtime mode writes 0.
  EXPECT_EQ(FrameSize14FF(368, 304, true), (FpgaWords<4>{0xB600, 0, 0x5A00, 0, 0x5C00, 874, 0x5E00, 0}));
  // 3 groups x 11 lines: 33 = 1 x 32 + 1.
  EXPECT_EQ(FrameSize14FF(12, 11, false), (FpgaWords<4>{0xB600, 1, 0x5A00, 1, 0x5C00, 1, 0x5E00, 0}));
}

TEST(Window14FFTest, SensorWindowOffsetByItsMarginsAndTheFpgaWindow) {
  EXPECT_EQ(Window14FF(368, 304, 16, 32),
            (FpgaWords<12>{0x1002, 0x3C28, 0x1002, 0x3D00, 0x1002, 0x3E30, 0x1002, 0x3F01, 0x1002, 0x401C, 0x1002,
                           0x4100, 0x1002, 0x4270, 0x1002, 0x4301, 0xA200, 92, 0xA400, 304, 0xA600, 1, 0xA800,
                           13}));
  EXPECT_EQ(Window14FF(1920, 1080, 0, 0),
            (FpgaWords<12>{0x1002, 0x3C08, 0x1002, 0x3D00, 0x1002, 0x3E38, 0x1002, 0x3F04, 0x1002, 0x400C, 0x1002,
                           0x4100, 0x1002, 0x4280, 0x1002, 0x4307, 0xA200, 480, 0xA400, 1080, 0xA600, 1, 0xA800,
                           13}));
}

TEST(Guide14FFTest, PulsesInHalfMillisecondsAndRefusedOnes) {
  struct Case {
    uint32_t direction, duration;
    bool sent;
    GuideRequest14FF request;
  };
  const Case cases[] = {
      {2, 1000, true, {0x84, 66, 20}},  // 2000 = 66 x 30 + 20
      {4, 0, true, {0x86, 0, 0}},       // stop
      {0, 1, true, {0x82, 0, 2}},
      {3, kLongestGuide14FF, true, {0x85, 0xFFFF, 28}},
      {3, kLongestGuide14FF + 1, false, {}},  // 65536 steps: the value would wrap
      {1, 0x80000000u, false, {}},            // twice it wraps to 0 in 32 bits
      {1, 0xFFFFFFFFu, false, {}},
      {5, 10, false, {}},  // no such direction
      {1, 0, false, {}},   // a pulse of nothing
  };
  for (const Case& c : cases) {
    GuideRequest14FF got{0x11, 0x2222, 0x3333};
    EXPECT_EQ(GuideRequest14FFOf(c.direction, c.duration, got), c.sent) << c.direction << " " << c.duration;
    if (c.sent) {
      EXPECT_EQ(got, c.request) << c.direction << " " << c.duration;
    }
  }
}

TEST(AlignRoi14FFTest, SixteenPixelEdgesAndTheSmallestWindow) {
  const std::pair<RoiRect, RoiRect> cases[] = {
      {{0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {{0, 0, 16, 16}, {0, 0, 368, 304}},
      {{100, 101, 300, 201}, {96, 96, 464, 400}},           // grows right and down
      {{1900, 1000, 1910, 1070}, {1552, 768, 1920, 1072}},  // at the far edges: left and up
      {{0, 100, 0, 500}, {0, 96, 368, 512}},                // no width: 368 from the left edge
      {{-20, -5, 100, 100}, {0, 0, 368, 304}},              // negative coordinates count as 0
      {{16, 32, 1000, 800}, {16, 32, 1008, 800}},           // large enough: rounded only
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
  };
  for (const auto& [in, out] : cases) {
    const RoiRect got = AlignRoi14FF(in);
    EXPECT_TRUE(got.left == out.left && got.top == out.top && got.right == out.right && got.bottom == out.bottom)
        << in.left << "," << in.top << "," << in.right << "," << in.bottom << " -> " << got.left << "," << got.top
        << "," << got.right << "," << got.bottom;
  }
}

TEST(Tables14FFTest, RowCountsAndTheGivenRows) {
  const std::span<const uint16_t> base = BaseTable14FF();
  ASSERT_EQ(base.size(), 2u * 49);
  // Camera 132A's clock set-up with its 10 ms wait, then the three timing rows.
  const uint16_t head[] = {0x1002, 0x5C18, 0x1002, 0x5D00, 0x1002, 0x5E20, 0x1002, 0x5F01, 0x1003, 0x5E1A,
                           0x1003, 0x641A, 0x1006, 0x8049, 0xFFFF, 10,     0x1002, 0x0F00, 0x1002, 0x1021,
                           0x1002, 0x1264};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), base.begin()));
  const uint16_t tail[] = {0x1005, 0xB050, 0x1005, 0xB21A, 0x1005, 0xB304};
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), base.end() - 6));
  const std::span<const uint16_t> second = SecondTable14FF();
  ASSERT_EQ(second.size(), 2u * 10);
  EXPECT_EQ(second[1], 0x0501);
  EXPECT_EQ(second[19], 0x1300);
}

// ---- On the simulated camera ---------------------------------------------------------------

struct Record14FF {
  size_t record;
  const char* profile;
  const Row14FF* row;
};

class Model14FFSimTest : public ostrel::testing::DriverSimTest<CModel14FF, Row14FF>,
                         public ::testing::WithParamInterface<Record14FF> {
 protected:
  CModel14FF& OpenIt() { return Open(GetParam().record, GetParam().profile, *GetParam().row); }
  // The FPGA writes since `mark`, in order.
  Pairs FpgaWrites(size_t mark) const {
    Pairs out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == Space::kFpga) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  std::vector<camsim::Op> Requests(size_t mark, uint8_t request) const {
    std::vector<camsim::Op> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == request) out.push_back(op);
    }
    return out;
  }
  // Reads frames of the window's size on a clock thread, as the grab thread does.
  std::vector<int32_t> ReadFrames(CModel14FF& d, uint32_t w, uint32_t h, uint8_t format, std::vector<uint8_t>& buffer,
                                  int count) {
    std::vector<int32_t> results;
    win::ForeignWaitScope foreign;
    std::thread reader = ostrel::testing::ClockThread([&] {
      for (int i = 0; i < count; ++i) {
        PlbFrame f;
        f.data = buffer.data();
        f.pixel_format = format;
        results.push_back(d.ReadFrame(f, w, h, nullptr));
      }
    });
    reader.join();
    return results;
  }
};

TEST_P(Model14FFSimTest, OpensOnItsFpgaIdentityAndReadsTheVersion) {
  CModel14FF& d = OpenIt();
  EXPECT_EQ(d.fpga_version(), 0x0101);
  uint16_t version = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0101);
  // A tail light from FPGA 0x0101 on.
  EXPECT_NE(d.GetCaps() & 0x10u, 0u);
  const std::vector<camsim::Op> reads = Requests(0, 0x0C);
  ASSERT_EQ(reads.size(), 2u);  // identity at once, then the version
  EXPECT_EQ(reads[0].wire_index, 0xFFFF);
  EXPECT_EQ(reads[1].wire_index, 0xFEFF);
}

TEST_P(Model14FFSimTest, StartsInVideoModeAndStreamsFramesOfTheWindow) {
  CModel14FF& d = OpenIt();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Transfer depth announced (8 bits), standby, the tables, the conversion gain, the
  // window, a 10 ms exposure, frames stopped and flushed, and running again.
  const std::vector<camsim::Op> depth = Requests(mark, 0x22);
  ASSERT_FALSE(depth.empty());
  EXPECT_EQ(depth[0].wire_value, 1);
  EXPECT_EQ(depth[0].wire_index, 0);
  const Pairs writes = FpgaWrites(mark);
  ASSERT_GT(writes.size(), 70u);
  EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0301}));
  EXPECT_EQ(writes[1], (std::pair<uint32_t, uint32_t>{0x1002, 0x5C18}));
  EXPECT_EQ(writes.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  EXPECT_EQ(Fpga(0xA200), 480u);
  EXPECT_EQ(Fpga(0xA400), 1080u);
  EXPECT_EQ(Fpga(0x8000), d.line_length());
  EXPECT_EQ(d.line_length(), LineLength14FF(d.m_speed, false));
  // The record's default conversion gain is high: bit 4 of sensor register 0x09.
  EXPECT_NE(std::find(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{0x1002, 0x0912}), writes.end());

  // A region: 368 x 304 frames from the window the camera was given.
  const RoiRect region = d.AlignRoi({100, 101, 300, 201});
  d.WriteRoiRegisters(region);
  EXPECT_EQ(Fpga(0xA200), 92u);
  EXPECT_EQ(Fpga(0xA400), 304u);
  EXPECT_EQ(d.window_height(), 304u);
  camsim::FrameStream stream(*cam, SmallFrames({368, 304, camsim::PixelEncoding::kRaw8, 8}));
  (void)bWriteFPGA(&d, 0x0A00, 0xFFFF);
  std::vector<uint8_t> buffer(size_t(368) * 304 * 2);
  for (int32_t r : ReadFrames(d, 368, 304, 0, buffer, 3)) EXPECT_EQ(r, 1);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_P(Model14FFSimTest, DeepSamplesAreTurnedBackAfterAWholeFrame) {
  CModel14FF& d = OpenIt();
  d.m_pixel_format = 2;
  if (!d.PlbIsHighDepth()) GTEST_SKIP() << "the record takes 8-bit samples only";
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.line_length(), LineLength14FF(d.m_speed, true));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 16, 16}));
  const camsim::FrameGeometry sent{368, 304, camsim::PixelEncoding::kRaw16Rotated, 12};
  camsim::FrameStream stream(*cam, SmallFrames(sent));
  (void)bWriteFPGA(&d, 0x0A00, 0xFFFF);
  std::vector<uint8_t> buffer(size_t(368) * 304 * 2);
  ASSERT_EQ(ReadFrames(d, 368, 304, 2, buffer, 1), std::vector<int32_t>{1});
  camsim::FrameGeometry plain = sent;
  plain.encoding = camsim::PixelEncoding::kRaw16;
  EXPECT_EQ(buffer, camsim::EncodePattern(plain, 0));
}

TEST_P(Model14FFSimTest, ExposureGainSpeedAndBlackLevelReachTheFpga) {
  CModel14FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(Fpga(0x8000), 1950u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  const Exposure14FF e = Exposure14FFOf(1000000, 1950, 1080);
  Pairs expected;
  for (size_t i = 0; i < e.words.size(); i += 2) expected.emplace_back(e.words[i], e.words[i + 1]);
  EXPECT_EQ(FpgaWrites(mark), expected);
  EXPECT_EQ(Fpga(0x5000), e.frame & 0xFFFF);
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Fpga(0x1002), 0x1442u);
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(FpgaWrites(mark), (Pairs{{0x1002, 0x0101}, {0x1002, 0x0A50}, {0x1002, 0x0B00}, {0x1002, 0x0100}}));
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Fpga(0xB600), 0u);
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  EXPECT_EQ(Fpga(0xB600), 0u);  // the frame-size list keeps the realtime choice
  EXPECT_EQ(Fpga(0x8000), 1340u);
}

TEST_P(Model14FFSimTest, TriggerModeHoldsTheFramesUntilATriggerCounts) {
  CModel14FF& d = OpenIt();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The start ends with the output off (then flushed): no frame before the first trigger.
  Pairs output;
  for (const auto& w : FpgaWrites(mark)) {
    if (w.first == 0x0A00) output.push_back(w);
  }
  EXPECT_EQ(output, (Pairs{{0x0A00, 0xFFFF}, {0x0A00, 0}}));
  for (const uint16_t count : {uint16_t(1), uint16_t(3)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(FpgaWrites(mark), (Pairs{{0x0A00, 0}, {0x0A00, count}})) << count;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // Legacy step 0, output off, the flush, legacy step 3.
  EXPECT_EQ(FpgaWrites(mark), (Pairs{{0x0A00, 0}, {0xB200, 1}, {0xB200, 0}}));
  const std::vector<camsim::Op> legacy = Requests(mark, 0x01);
  ASSERT_EQ(legacy.size(), 2u);
  EXPECT_EQ(legacy[0].wire_value, 0);
  EXPECT_EQ(legacy[1].wire_value, 3);
  EXPECT_EQ(Requests(mark, 0x2A).size(), 1u);
  // Back to video: the output runs again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(FpgaWrites(mark).front(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  EXPECT_EQ(Requests(mark, 0x2A).size(), 2u);  // the flush and the stream reset
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// A count of three: three frames, then the camera holds the output until the next count.
TEST_P(Model14FFSimTest, ACountedTriggerSendsThatManyFrames) {
  CModel14FF& d = OpenIt();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 16, 16}));
  camsim::FrameStream stream(*cam, SmallFrames({368, 304, camsim::PixelEncoding::kRaw8, 8}));
  std::vector<uint8_t> buffer(size_t(368) * 304);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ReadFrames(d, 368, 304, 0, buffer, 3), (std::vector<int32_t>{1, 1, 1}));
  // A read with a time limit (as in video mode) finds no fourth frame.
  d.m_trigger_mode = 0;
  EXPECT_EQ(ReadFrames(d, 368, 304, 0, buffer, 1), std::vector<int32_t>{0});
  EXPECT_EQ(stream.FramesSent(), 3u);
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 368, 304, 0, buffer, 1), std::vector<int32_t>{1});
}

TEST_P(Model14FFSimTest, GuidePulsesLedAndTheStop) {
  CModel14FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.St4PlusGuide(2, 1000), S_OK);
  ASSERT_EQ(d.St4PlusGuide(4, 0), S_OK);
  const std::vector<camsim::Op> pulses = cam->trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(pulses.size(), 2u);
  EXPECT_EQ(pulses[0].request, 0x84);
  EXPECT_EQ(pulses[0].wire_value, 66);
  EXPECT_EQ(pulses[0].wire_index, 20);
  EXPECT_EQ(pulses[1].request, 0x86);
  // Refused pulses send nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.St4PlusGuide(5, 100), E_INVALIDARG);
  EXPECT_EQ(d.St4PlusGuide(0, 0), E_INVALIDARG);
  EXPECT_EQ(d.St4PlusGuide(1, kLongestGuide14FF + 1), E_INVALIDARG);
  EXPECT_EQ(d.St4PlusGuide(1, 0x80000000u), E_INVALIDARG);
  EXPECT_EQ(cam->trace().Mark(), mark);

  ASSERT_EQ(d.SetLedState(0, 1, 0), S_OK);
  EXPECT_EQ(Fpga(0xC000), 1u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetLedState(0, 2, 500), E_NOTIMPL);  // no blinking
  EXPECT_EQ(d.SetTaillight(2), E_NOTIMPL);
  EXPECT_EQ(cam->trace().Mark(), mark);
  ASSERT_EQ(d.SetTaillight(7), S_OK);
  EXPECT_EQ(Fpga(0xC000), 0u);

  // A still changes nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(cam->trace().Mark(), mark);
  (void)d.StopCamera();
  const Pairs stop = FpgaWrites(mark);
  ASSERT_FALSE(stop.empty());
  EXPECT_EQ(stop.front(), (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
  EXPECT_EQ(stop.back(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0301}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_P(Model14FFSimTest, DepthChangeAnnouncesItAndRewritesTheLineLength) {
  CModel14FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_pixel_format = 2;
  const bool deep = d.PlbIsHighDepth();
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(deep);
  const std::vector<camsim::Op> depth = Requests(mark, 0x22);
  ASSERT_EQ(depth.size(), 2u);
  EXPECT_EQ(depth[0].wire_value, 0);
  EXPECT_EQ(depth[0].wire_index, deep ? 0 : 1);
  EXPECT_EQ(depth[1].wire_value, 1);
  EXPECT_EQ(depth[1].wire_index, deep ? 1 : 0);
  EXPECT_EQ(Fpga(0x8000), LineLength14FF(d.m_speed, deep));
}

// A timing list that fails half-way still releases the sensor's group hold, and answers
// the failure: the sensor would otherwise ignore every later timing write.
TEST_P(Model14FFSimTest, AFailedTimingListStillReleasesTheHold) {
  CModel14FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const bool exposure : {true, false}) {
    const size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_after = 2;  // the hold and one more row go through
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(exposure ? d.SetExpoTimeInternal(20000) : d.SetBlackLevel(9))) << exposure;
    const Pairs writes = FpgaWrites(mark);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0101}));
    EXPECT_EQ(writes.back(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0100})) << exposure;
    EXPECT_LT(writes.size(), exposure ? 7u : 4u);
  }
}

TEST_P(Model14FFSimTest, AnotherFpgaIdentityFailsTheOpenAfterThirtyTries) {
  camsim::Profile profile = *camsim::FindProfile(GetParam().profile);
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  ASSERT_EQ(answers[0].address, 0xFFFFu);
  answers[0].value = 0x462B;
  profile.responders = answers;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel14FF>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                        sim.Path(*cam));
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(driver->OpenUSB(nullptr), kChipIdTimeout);
  EXPECT_EQ(Requests(0, 0x0C).size(), 30u);  // no version read after it
  EXPECT_GE(win::TickCount64() - start, 1500u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

// An FPGA before 0x0101 has no tail light; the private flag takes any identity.
TEST_P(Model14FFSimTest, AnOlderFpgaHasNoTailLightAndThePrivateFlagTakesAnyIdentity) {
  camsim::Profile profile = *camsim::FindProfile(GetParam().profile);
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  ASSERT_EQ(answers[1].address, 0xFEFFu);
  answers[0].value = 0x1234;
  answers[1].value = 0x0100;
  profile.responders = answers;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel14FF>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                        sim.Path(*cam));
  const uint32_t saved = g_private_flag.load();
  g_private_flag.store(saved | kFlagSlowDevice);
  const HRESULT hr = driver->OpenUSB(nullptr);
  g_private_flag.store(saved);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(Requests(0, 0x0C).size(), 2u);  // the first answer, then the version
  EXPECT_EQ(driver->fpga_version(), 0x0100);
  EXPECT_EQ(driver->GetCaps() & 0x10u, 0u);
}

// The camera sends no trailer: a request that carries a trailer length larger than the
// frame's rule allows reads nothing.
TEST_P(Model14FFSimTest, ATrailerLengthTheCameraDoesNotSendReadsNothing) {
  CModel14FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::FrameStream stream(*cam, SmallFrames({1920, 1080, camsim::PixelEncoding::kRaw8, 8}));
  std::vector<uint8_t> buffer(size_t(1920) * 1080 + 64);
  PlbFrame f;
  f.data = buffer.data();
  f.trailer_length = 64;
  EXPECT_EQ(d.ReadFrame(f, 1920, 1080, nullptr), -1);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kFrame), 0u);
}

TEST_P(Model14FFSimTest, AnIdentityWithABadStatusByteNeverCounts) {
  camsim::Profile profile = *camsim::FindProfile(GetParam().profile);
  profile.fpga_status = 7;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel14FF>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                        sim.Path(*cam));
  EXPECT_EQ(driver->OpenUSB(nullptr), kChipIdTimeout);
  EXPECT_EQ(Requests(0, 0x0C).size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model14FFSimTest,
                         ::testing::Values(Record14FF{460, "SIM-M14FF", &RowCModel14FF()},
                                           Record14FF{461, "SIM-M1500", &RowCModel1500()}),
                         [](const auto& info) { return std::string(info.param.profile + 4); });

}  // namespace
}  // namespace ostrel::models::cmos_a
