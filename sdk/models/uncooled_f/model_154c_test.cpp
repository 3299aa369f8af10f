// Camera 154C (the 6224 x 4168 sensor on register triples) against the camera's numbers.
// Without a camera: the exposure's eleven triples at each readout and low-noise setting,
// with precise 0 and line length 0; the sequencer's exposure and gain entries with a gain
// of 0; the window and crop rows of each readout. Then the driver on its simulated camera
// over both records: open on chip id 0x1291 at 0xFF00 (a wrong one refused), start at every
// readout in 8-bit and deep samples with stamped frames and the readout's mode, window,
// line length; low noise; regions with the sensor crop; trigger count 3, the trigger mix,
// strobe; the sequencer count; the still form; stop; the bandwidth that answers a refused
// write, a trigger-mode exit and a cancel whose flush fails; no unknown request.
#include "models/uncooled_f/model_154c.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/trace_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/uncooled_f/group_f_shared_1293.h"
#include "models/uncooled_f/sensor_6224_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::testing::WriteList;
using testing::ExposureWords;
using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;

// ---- Arithmetic ------------------------------------------------------------------------------

TEST(Model154CExposure, ShutterFrameLengthTicksAndFrameFloor) {
  const struct {
    const char* name;
    uint32_t time_us;
    Inputs154C in;       // single-line shutter, line length, minimum frame length, precise
    ExposureWords want;  // the last word: F = line length x minimum frame length
  } cases[] = {
      // 600 lines in a frame of 720,000,000 / (1200 x 100) = 6000.
      {"readout 0, low noise off: pairs of lines",
       10000,
       {false, 1200, 4224, 100},
       {2700, 6000, 720000, 6480000, 5068800}},
      {"readout 0 with low noise, or readout 1: single lines",
       10000,
       {true, 1200, 4224, 100},
       {5400, 6000, 720000, 6480000, 5068800}},
      {"longer than the frame: pairs",
       100000,
       {false, 1200, 4224, 100},
       {1, 6002, 7200000, 2400, 5068800}},
      {"longer than the frame: single lines",
       100000,
       {true, 1200, 4224, 100},
       {1, 6001, 7200000, 1200, 5068800}},
      {"precise 0: the minimum frame length",
       10000,
       {false, 1200, 4224, 0},
       {1812, 4224, 720000, 4348800, 5068800}},
      {"line length 0: no ticks, no floor", 10000, {false, 0, 4224, 100}, {2111, 4224, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::WordsOf(ExposureOf154C(c.time_us, c.in)), c.want);
  }
  // The triples as the camera receives them, all to the FPGA.
  const HwList l = ExposureOf154C(10000, {false, 1200, 4224, 100}).list;
  for (const HwTriple& t : l.triples()) EXPECT_EQ(t.target, kTargetFpga);
  EXPECT_EQ(PairsOf(l), (Pairs{{0x1000, 0x1800 | (2700 & 0xFF)},
                               {0x1000, 0x1900 | (2700 >> 8)},
                               {0x0500, 0},
                               {0x0600, 6000},
                               {0xEC05, 720000 >> 16},
                               {0xEC06, 720000 & 0xFFFF},
                               {0xEC30, 6480000 >> 16},
                               {0xEC31, 6480000 & 0xFFFF},
                               {0xEC24, 0},
                               {0xEC0C, 5068800 >> 16},
                               {0xEC25, 5068800 & 0xFFFF}}));
}

TEST(Model154CSequencer, ExposureAndGainEntries) {
  const struct {
    const char* name;
    uint32_t index, time_us;
    bool single_line;
    group2::Cm2809Timing t;
    uint64_t e;  // t x 72
    uint32_t shutter, vmax;
    uint64_t s;  // line length x shutter line, not doubled
  } cases[] = {
      {"entry 1, 10 ms, pairs of lines",
       1,
       10000,
       false,
       {1200, 4224, 100},
       720000,
       2700,
       6000,
       3240000},
      {"single lines", 0, 10000, true, {1200, 4224, 100}, 720000, 5400, 6000, 6480000},
      // Neither the minimum frame length nor the even rounding: 720,000,000 / (1200 x 142).
      {"an odd frame stays odd", 2, 10000, false, {1200, 4224, 142}, 720000, 1812, 4225, 2174400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(group2::Cm2812SequencerExposure(c.index, c.time_us, c.single_line, c.t)),
              (Pairs{{0xEC52, c.index},
                     {0xEC44, uint32_t(c.e >> 32)},
                     {0xEC45, uint32_t(c.e >> 16) & 0xFFFF},
                     {0xEC46, uint32_t(c.e & 0xFFFF)},
                     {0xEC48, c.shutter},
                     {0xEC49, c.vmax >> 16},
                     {0xEC4A, c.vmax & 0xFFFF},
                     {0xEC40, uint32_t(c.s >> 16)},
                     {0xEC41, uint32_t(c.s & 0xFFFF)}}));
  }
  // Zero divisors leave no line count and no ticks of a line.
  for (const group2::Cm2809Timing& t :
       {group2::Cm2809Timing{1200, 4224, 0}, group2::Cm2809Timing{0, 4224, 100}}) {
    const Pairs p = PairsOf(group2::Cm2812SequencerExposure(1, 10000, false, t));
    ASSERT_EQ(p.size(), 9u);
    if (t.line_length == 0) {
      EXPECT_EQ(p[7].second << 16 | p[8].second, 0u);
    }
  }
  const struct {
    uint16_t gain;
    Pairs want;
  } gains[] = {{1000, {{0xEC52, 2}, {0xEC42, 0x0410}, {0xEC43, 3687}}},
               {200, {{0xEC52, 2}, {0xEC42, 0x0200}, {0xEC43, 2049}}},
               {150, {{0xEC52, 2}, {0xEC42, 0x0000}, {0xEC43, 1366}}},
               // A gain of 0 takes the floor: code 0.
               {0, {{0xEC52, 2}, {0xEC42, 0x0000}, {0xEC43, 1}}}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    EXPECT_EQ(PairsOf(group2::Cm2812SequencerGain(2, g.gain)), g.want);
  }
}

TEST(Model154CWindow, RowsOfEachReadout) {
  const struct {
    const char* name;
    uint8_t index;
    bool low_noise;
    uint32_t w, h, x, y;
    Pairs want;
  } cases[] = {
      // The sensor crops at the full readout: x / 16 at 0xA8, x / 4096 at 0xA9, w + 40.
      {"full readout with low noise, x 5200",
       0,
       true,
       1024,
       768,
       5200,
       0,
       {{0x1000, 0xA701},
        {0x1001, 0xD804},
        {0x1000, 0x0819},
        {0x1000, 0x0900},
        {0x1000, 0x0A28},
        {0x1000, 0x0B03},
        {0x1000, 0xA845},
        {0x1000, 0xA901},
        {0x1001, 0xDD28},
        {0x1001, 0xDE04},
        {0x0800, 256},
        {0x0900, 768},
        {0x0A00, 5},
        {0x0B00, 0x2B}}},
      // ys = 2y + 25 = 225, xo = (16 + 8) / 4.
      {"readout 1 at (16, 100)",
       1,
       false,
       1024,
       512,
       16,
       100,
       {{0x1000, 0xA700},
        {0x1001, 0xD800},
        {0x1000, 0x08E1},
        {0x1000, 0x0900},
        {0x1000, 0x0A28},
        {0x1000, 0x0B02},
        {0x0800, 256},
        {0x0900, 512},
        {0x0A00, 6},
        {0x0B00, 0x17}}},
      // ys = 3y + 27 = 927, xo = (40 + 4) / 4.
      {"readout 2 at (40, 300)",
       2,
       false,
       128,
       32,
       40,
       300,
       {{0x1000, 0xA700},
        {0x1001, 0xD800},
        {0x1000, 0x089F},
        {0x1000, 0x0903},
        {0x1000, 0x0A48},
        {0x1000, 0x0B00},
        {0x0800, 32},
        {0x0900, 32},
        {0x0A00, 11},
        {0x0B00, 0x17}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(group2::Cm2812WindowList(c.index, c.low_noise, c.w, c.h, c.x, c.y)), c.want);
  }
}

// ---- The driver on its simulated camera ------------------------------------------------------

const testing::Record6224 kRecords154C[] = {
    {"usb3", 944, "SIM-M154C", true, 1200, 2500, 500, 20},
    {"usb2", 945, "SIM-M154C-USB2", false, 14400, 28800, 6000, 5}};

class Model154CDriverTest : public group2::testing::Group2SimTest<CPid154C, group2::Cm2809Row>,
                            public ::testing::WithParamInterface<testing::Record6224> {
 protected:
  using Write = std::pair<uint32_t, uint32_t>;
  CPid154C& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid154C()); }
  void Start(CPid154C& d, uint8_t index) {
    ASSERT_EQ(d.StartCamera(index), S_OK);
    d.InitPipeLineStep2();
  }
  uint32_t FrameLength() const { return Reg(0x0500) << 16 | Reg(0x0600); }
  void ExpectStampedFrames(CPid154C& d, uint32_t w, uint32_t h, uint32_t bytes) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, bytes, buffer_);
    ASSERT_EQ(frames.size(), 3u);
    group2::testing::ExpectFramesStampedAtThePeriod(frames,
                                                    double(FrameLength()) * Reg(0x0700) / 72.0);
  }
  bool Wrote(size_t mark, Write w) const {
    const WriteList all = Writes(mark);
    return std::find(all.begin(), all.end(), w) != all.end();
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    if (cam != nullptr) sim.Unplug(*cam);
    cam = nullptr;
  }
  void TearDown() override {
    stream_.reset();
    Group2SimTest::TearDown();
  }
  std::unique_ptr<camsim::FrameStream> stream_;
  std::vector<uint8_t> buffer_;
};

TEST_P(Model154CDriverTest, OpensOnItsChipIdAt0xFF00AndRefusesAnother) {
  CPid154C& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(d.revision(), 60u);
  EXPECT_EQ(d.GetCaps(), 0x30020007u);  // the capability byte 60 adds 0x20000
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid154C(), 0x1290, 0xFF00),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model154CDriverTest, StartsAtEveryReadoutInBothDepthsWithStampedFramesOfTheWindow) {
  const testing::Record6224& r = GetParam();
  const ModelRecord& model = *Models().at(r.record);
  const struct {
    uint16_t xo, m;
    uint32_t line[4];  // USB 3 8-bit, deep, USB 2 8-bit, deep
  } readouts[] = {{5, 0x2D, {1200, 2500, 14400, 28800}},
                  {2, 0x17, {906, 1200, 4712, 9424}},
                  {1, 0x17, {454, 780, 2952, 5904}}};
  for (uint8_t index = 0; index < 3; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CPid154C& d = OpenRecord();
      d.m_pixel_format = format;
      stream_ = Stream();
      const size_t start = cam->trace().Mark();
      Start(d, index);
      // 0x1F08, the ten start triples in one request, then the depth.
      const WriteList all = Writes(start);
      const auto first = std::find(all.begin(), all.end(), Write{0x1F08, 2});
      ASSERT_GE(all.end() - first, 13);
      const WriteList w(first, all.end());
      EXPECT_EQ(w[1], (Write{0x1000, 0x4200}));
      EXPECT_EQ(w[10], (Write{0x1000, 0x0701}));
      EXPECT_EQ(w[11], (Write{0x0200, deep ? 1u : 0u}));
      EXPECT_EQ(w[12], (Write{0x0400, index == 0 ? (deep ? 0u : 1u) : index + 1u}));
      ASSERT_EQ(d.StartSensor(), S_OK);
      const uint32_t width = model.restab[index].width, height = model.restab[index].height;
      EXPECT_EQ(Reg(0x0800) * 4, width);
      EXPECT_EQ(Reg(0x0900), height);
      EXPECT_EQ(Reg(0x0A00), readouts[index].xo);
      EXPECT_EQ(Reg(0x0B00), readouts[index].m);
      EXPECT_EQ(Reg(0x0700), readouts[index].line[(r.usb3 ? 0 : 2) + (deep ? 1 : 0)]);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ExpectStampedFrames(d, width, height, deep ? 2 : 1);
      stream_.reset();
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(stop), (WriteList{{0x0100, 0}, {0x1000, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// The readout tables: readout 1's without its select row, readout 2's with the select
// written as 2, readout 0's full table by depth and low noise.
TEST_P(Model154CDriverTest, EachReadoutSendsItsTableInOneRequest) {
  const struct {
    uint8_t index;
    bool deep;
    Write first;
    size_t rows;
  } cases[] = {{1, false, {0x1000, 0x0105}, 125},
               {2, false, {0x2000, 0x0002}, 126},
               {0, false, {0x1000, 0x0100}, 125},
               {0, true, {0x1000, 0x0100}, 125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << (c.deep ? " deep" : ""));
    CPid154C& d = OpenRecord();
    d.m_pixel_format = c.deep ? 2 : 0;
    const size_t mark = cam->trace().Mark();
    Start(d, c.index);
    const WriteList w = Writes(mark);
    const auto at = std::find(w.begin(), w.end(),
                              Write{0x0400, c.index == 0 ? (c.deep ? 0u : 1u) : c.index + 1u});
    ASSERT_NE(at, w.end());
    ASSERT_GT(w.end() - at, long(c.rows));
    EXPECT_EQ(*(at + 1), c.first);
    const auto full =
        c.index == 0 ? FullResolutionTable1293(c.deep, false) : ModeTable1293(c.index);
    EXPECT_EQ(*(at + long(c.rows)), (Write{full.back().reg, full.back().value}));
    Unplug();
  }
}

TEST_P(Model154CDriverTest, LowNoiseRewritesTheFullReadoutAndTurnsTheShutterToSingleLines) {
  CPid154C& d = OpenRecord();
  d.m_pixel_format = 2;
  Start(d, 0);
  ASSERT_EQ(d.SetPrecise(GetParam().precise), S_OK);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetLowNoise(on), S_OK);
    EXPECT_EQ(d.PlbIsLowNoise(), on);
    EXPECT_TRUE(Wrote(mark, {0x1000, on ? 0x0101u : 0x0100u}));
    EXPECT_TRUE(Wrote(mark, {0x1002, on ? 0xD301u : 0xD300u}));
    EXPECT_EQ(Reg(0x0B00), on ? 0x2Bu : 0x2Du);
    // Deep on USB 3 the line length at 100 % doubles with low noise.
    EXPECT_EQ(Reg(0x0700), GetParam().usb3 ? (on ? 5000u : 2500u) : 28800u);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const uint32_t lines = (10000 * 72 + d.line_length() / 2) / d.line_length();
    const uint32_t frame = FrameLength();
    const uint64_t ticks = uint64_t(Reg(0xEC30)) << 16 | Reg(0xEC31);
    EXPECT_EQ(ticks, uint64_t(d.line_length()) * (on ? frame - lines : 2 * ((frame - lines) / 2)));
  }
  // Readouts 1 and 2 have no low-noise form: nothing written, 0 answered.
  Start(d, 1);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
}

TEST_P(Model154CDriverTest, RegionsOnTheGridCropInsideTheSensorAtTheFullReadout) {
  const struct {
    uint8_t index;
    RoiRect in, out;
  } cases[] = {
      {0, {0, 0, 0, 0}, {0, 0, 6224, 4168}},
      {0, {0, 0, 64, 64}, {0, 0, 128, 64}},  // at least 128 wide
      {0, {17, 7, 100, 61}, {16, 4, 144, 64}},
      {1, {17, 7, 100, 61}, {16, 4, 144, 64}},
      {2, {17, 7, 100, 61}, {16, 6, 144, 62}},  // rows on even lines at readout 2
      {2, {2050, 1380, 2060, 1384}, {1936, 1352, 2064, 1384}},
  };
  CPid154C& d = OpenRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "index " << int(c.index) << " {" << c.in.left << ", " << c.in.top << ", "
                 << c.in.right << ", " << c.in.bottom << "}");
    Start(d, c.index);
    EXPECT_EQ(d.AlignRoi(c.in), c.out);
  }
  // {0, 0, 1024, 768} at readout 0: x = 6224 - 1024 = 5200 from the right edge, cropped by
  // the sensor (start 325 at 0xA8, bit 12 at 0xA9, 1064 columns), the FPGA offset 5.
  Start(d, 0);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 1024, 768});
  for (const Write& w : {Write{0x1000, 0xA845}, Write{0x1000, 0xA901}, Write{0x1001, 0xDD28},
                         Write{0x1001, 0xDE04}}) {
    EXPECT_TRUE(Wrote(mark, w)) << std::hex << w.second;
  }
  EXPECT_EQ(Reg(0x0800), 256u);
  EXPECT_EQ(Reg(0x0900), 768u);
  EXPECT_EQ(Reg(0x0A00), 5u);
  EXPECT_EQ(d.GetMaxFrameRate(), 720000000u / ((768 + 56) * GetParam().line8));
  stream_ = Stream();
  ASSERT_EQ(d.StartSensor(), S_OK);
  ExpectStampedFrames(d, 1024, 768, 1);
}

TEST_P(Model154CDriverTest, TriggerCountThreeTheTriggerMixStrobeAndVideoAgain) {
  CPid154C& d = OpenRecord();
  Start(d, 0);
  stream_ = Stream();
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0x0100), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  const WriteList w = Writes(mark);
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(WriteList(w.end() - 3, w.end()), (WriteList{{0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  ReadFrames(d, 3, 6224, 4168, 1, buffer_);
  win::SleepMs(2000);
  EXPECT_EQ(cam->trace().Since(mark, camsim::OpKind::kFrame).size(), 3u);
  // External trigger with the mix: 0xEC29 = 1, and a count with source 1 still pulses.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC29), 1u);
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_TRUE(Wrote(mark, {0xEC0A, 1}));
  // Without the mix an external source arms the count and sends no pulse.
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(Reg(0xEC03), 2u);
  EXPECT_FALSE(Wrote(mark, {0xEC0A, 1}));
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), 7200u);
  // Video mode clears the mix and the sequencer count.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  stream_.reset();
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Leaving trigger mode writes the mix and the sequencer count off even when the flush
// fails, and resumes the stream.
TEST_P(Model154CDriverTest, LeavingTriggerModeClearsMixAndSequencerEvenWhenTheFlushFails) {
  CPid154C& d = OpenRecord();
  d.m_trigger_mode = 1;
  Start(d, 0);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  d.m_trigger_mode = 0;
  const size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  const WriteList w = Writes(mark);
  EXPECT_FALSE(Wrote(mark, {0x0100, 0xFFFF}));
  EXPECT_TRUE(Wrote(mark, {0xEC29, 0}));
  EXPECT_TRUE(Wrote(mark, {0xEC50, 0}));
  std::vector<uint16_t> pauses;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    if (op.request == 0x89) pauses.push_back(op.wire_value);
  }
  EXPECT_EQ(pauses, (std::vector<uint16_t>{1, 0}));
}

TEST_P(Model154CDriverTest, ACancelWhoseFlushFailsStillResumesTheStream) {
  CPid154C& d = OpenRecord();
  d.m_trigger_mode = 1;
  Start(d, 0);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  std::vector<uint16_t> pauses;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    if (op.request == 0x89) pauses.push_back(op.wire_value);
  }
  EXPECT_EQ(pauses, (std::vector<uint16_t>{1, 0}));
}

TEST_P(Model154CDriverTest, TheSequencerCountAndItsEntryZero) {
  CPid154C& d = OpenRecord();
  Start(d, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC50, 3}}));
  // 0 ends the sequence and re-applies the normal exposure and gain.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_TRUE(Wrote(mark, {0xEC50, 0}));
  EXPECT_TRUE(Wrote(mark, {0xEC24, 0}));  // the exposure's triples
  ASSERT_EQ(d.SetSequencerGain(2, 1000), S_OK);
  EXPECT_EQ(Reg(0xEC52), 2u);
  EXPECT_EQ(Reg(0xEC42), 0x0410u);
  EXPECT_EQ(Reg(0xEC43), 3687u);
}

TEST_P(Model154CDriverTest, ABandwidthWhoseLineLengthIsRefusedAnswersTheFailure) {
  CPid154C& d = OpenRecord();
  Start(d, 0);
  ASSERT_EQ(d.SetPrecise(GetParam().precise), S_OK);
  const uint32_t line = Reg(0x0700), frame = FrameLength();
  camsim::Faults faults;
  faults.stall_after = 2;  // the frame memory's two requests go through, the line length stalls
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  EXPECT_EQ(Reg(0x0700), line);
  EXPECT_EQ(FrameLength(), frame);
  EXPECT_FALSE(Wrote(mark, {0xEC24, 0}));  // no exposure re-applied
  EXPECT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x0700), std::min(2 * line, 0xFFFEu));
}

TEST_P(Model154CDriverTest, TheStillFormSwitchesTheReadoutAndBack) {
  const ModelRecord& model = *Models().at(GetParam().record);
  CPid154C& d = OpenRecord();
  Start(d, 0);
  ASSERT_EQ(d.SetExpoTime(1000), S_OK);
  ASSERT_EQ(d.SetPrecise(GetParam().precise), S_OK);
  const uint32_t stored_frame = FrameLength();
  for (const uint8_t still : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(still));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(still, 1, 0), S_OK);
    const WriteList w = Writes(mark);
    ASSERT_GE(w.size(), 5u);
    EXPECT_EQ(
        WriteList(w.begin(), w.begin() + 5),
        (WriteList{{0x0100, 0}, {0x1000, 0x0001}, {0xB200, 1}, {0xB200, 0}, {0x0400, still + 1u}}));
    EXPECT_TRUE(Wrote(mark, {0x1000, 0x0000}));
    EXPECT_EQ(w.back(), (Write{0x0100, 0xFFFF}));
    EXPECT_EQ(Reg(0x0800) * 4, model.restab[still].width);
    EXPECT_EQ(Reg(0x0900), model.restab[still].height);
    EXPECT_EQ(d.m_precise, GetParam().precise);
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(Reg(0x0800) * 4, 6224u);
    EXPECT_EQ(FrameLength(), stored_frame);
  }
}

TEST_P(Model154CDriverTest, BurstCountZeroIsRefusedAndADepthChangeSendsNoDummyFrame) {
  CPid154C& d = OpenRecord();
  d.m_trigger_mode = 1;
  Start(d, 1);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_FALSE(Wrote(mark, {0xEC0A, 1}));
  for (const auto& [reg, value] : Writes(mark))
    EXPECT_NE(reg, 0x0400u);  // readout 1 keeps its table
}

INSTANTIATE_TEST_SUITE_P(Records, Model154CDriverTest, ::testing::ValuesIn(kRecords154C),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
