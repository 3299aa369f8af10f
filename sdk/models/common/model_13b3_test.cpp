// CPid13B3, the 1440 x 1080 family (13B3, 14C0, 13B1, 14BE): the exposure, gain, line
// length, frame minimum, window and precise-bound arithmetic against the family's numbers
// (precise 0 and line length 0 among them), then every record on its simulated camera:
// open on the chip id (a wrong one times out with nothing written), start at both
// resolutions in 8-bit and deep formats with stamped frames, the start-up words and the
// processor where the row has it, the frame-memory ring, bandwidth, exposure and gain on
// the wire, depth inside the stream hold, regions counted from the bottom edge, realtime,
// strobe, software and external trigger with counts, continuous and cancel (a failed
// cancel still restarts the stream), the start in trigger mode with its 100 us frame,
// the sequencer, the thermometer, a refused start-up list, stop, no unknown request.
#include "models/common/model_13b3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;
using group2::testing::WriteList;

// ---- Arithmetic --------------------------------------------------------------------------------

struct ExposureCase {
  const char* name;
  uint32_t t, line_length, precise, min_frame, height;
  uint8_t index;
  uint32_t lines, vmax, shs;
  uint64_t ticks, readout;
};
void PrintTo(const ExposureCase& c, std::ostream* out) { *out << c.name; }

const ExposureCase kExposures[] = {
    // Longer than the frame the rate asks for (1129): lines + 15, shutter 15.
    {"TenMsStretchesTheFrame", 10000, 424, 1550, 1126, 1080, 0, 1749, 1764, 15, 499300, 326065},
    {"OneMsCountsBack", 1000, 424, 1550, 1126, 1080, 0, 173, 1129, 956, 49300, 326065},
    // Binned: shutter 14 past the frame, 598 readout lines whatever the window.
    {"BinnedPastTheFrame", 20000, 242, 1550, 586, 540, 1, 6132, 6147, 14, 999300, 97451},
    {"BinnedWindowReadsOut598Lines", 20000, 242, 1550, 586, 100, 1, 6132, 6147, 14, 999300, 97451},
    // No frame rate yet, or no line length: the vmaxMin frame, nothing divided.
    {"PreciseZeroGivesTheMinimumFrame", 1000, 424, 0, 1126, 1080, 0, 173, 1126, 953, 49300, 326065},
    {"LineLengthZeroGivesTheMinimumFrame", 1000, 0, 1550, 1126, 1080, 0, 1, 1126, 1125, 49300, 0},
    {"BothZero", 1000, 0, 0, 1126, 1080, 0, 1, 1126, 1125, 49300, 0},
    // At or below the 14 us offset: no ticks and one line, never t - 14 wrapped.
    {"AtTheOffset", 14, 424, 1550, 1126, 1080, 0, 1, 1129, 1128, 0, 326065},
    {"BelowTheOffset", 5, 424, 1550, 1126, 1080, 0, 1, 1129, 1128, 0, 326065},
    // The 20-bit frame length caps a 15 s exposure at the shortest line.
    {"FifteenSecondsCapsTheFrame", 15000000, 2, 1, 1126, 1080, 0, 556874480, 0xFFFFF, 15, 749999300, 1538},
    {"DeepLineLength", 10000, 548, 1550, 1126, 1080, 0, 1353, 1368, 15, 499300, 421424},
};

class Model13B3Exposure : public ::testing::TestWithParam<ExposureCase> {};

TEST_P(Model13B3Exposure, LinesFrameShutterTicksAndReadout) {
  const ExposureCase& c = GetParam();
  const uncooled_c::Exposure120B e = uncooled_c::ExposureOf120B(
      kTiming13B3, {c.t, c.line_length, c.precise, c.min_frame, c.index, c.height, 50.0});
  EXPECT_EQ(e.lines, c.lines);
  EXPECT_EQ(e.vmax, c.vmax);
  EXPECT_EQ(e.shs, c.shs);
  EXPECT_EQ(e.exposure_ticks, c.ticks);
  EXPECT_EQ(e.frame_ticks, c.readout);
  EXPECT_EQ(e.offset_ticks, 700u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Model13B3Exposure, ::testing::ValuesIn(kExposures),
                         [](const auto& info) { return std::string(info.param.name); });

// The 13 pairs of 10 ms at L 424, precise 1550: hold, shs, vmax, release, the counters.
TEST(Model13B3Arithmetic, TheExposureListHasItsThirteenPairsInOrder) {
  const uncooled_c::Exposure120B e = uncooled_c::ExposureOf120B(kTiming13B3, {10000, 424, 1550, 1126, 0, 1080, 50.0});
  Values words;
  const HwList list = uncooled_c::ExposureList120B(kTiming13B3, e);
  for (const HwTriple& t : list.triples()) words.insert(words.end(), {t.reg, t.value});
  EXPECT_EQ(words, (Values{0x1002, 0x0801, 0x1002, 0x8D0F, 0x1002, 0x8E00, 0x1002, 0x8F00, 0x1002, 0x10E4,
                           0x1002, 0x1106, 0x1002, 0x1200, 0x1002, 0x0800, 0xEC05, 0x0007, 0xEC06, 0x9E64,
                           0xEC26, 700,    0xEC24, 0x0004, 0xEC25, 0xF9B1}));
}

TEST(Model13B3Arithmetic, GainCodesAndTheSequencersCode) {
  const struct {
    uint32_t gain;
    uint32_t low, bit8;
  } cases[] = {{100, 0, 0}, {200, 60, 0}, {5000, 0x53, 1}, {50, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    const HwList l = uncooled_c::GainList120B(kTiming13B3, c.gain);
    ASSERT_EQ(l.triples().size(), 4u);
    EXPECT_EQ(l.triples()[0].value, 0x0801u);
    EXPECT_EQ(l.triples()[1].value, 0x0400u | c.low);
    EXPECT_EQ(l.triples()[2].value, 0x0500u | c.bit8);
    EXPECT_EQ(l.triples()[3].value, 0x0800u);
  }
  const HwList step = uncooled_a::SequencerGainList(uncooled_c::kIoLine14D5, 2, 200);
  EXPECT_EQ(step.triples()[1].reg, 0xEC40u);
  EXPECT_EQ(step.triples()[1].value, 61u);
  EXPECT_EQ(SequencerTicks13B3(10000, 50.0), 499750u);
  EXPECT_EQ(SequencerTicks13B3(5, 50.0), 0u);  // at the offset, never wrapped
  EXPECT_EQ(SequencerTicks13B3(0, 50.0), 0u);
}

TEST(Model13B3Arithmetic, LineLengthsByModelLinkIndexAndDepth) {
  const struct {
    const Row13B3* row;
    bool usb3;
    uint8_t index;
    bool deep;
    uint8_t percent;
    uint32_t line_length;
  } cases[] = {
      {&kCUd07, true, 0, false, 100, 424},  {&kCUd07, true, 0, false, 50, 848},   {&kCUd07, true, 0, true, 100, 612},
      {&kCUd07, true, 1, false, 100, 242},  {&kCUd07, true, 1, true, 100, 396},   {&kCUd08, true, 0, false, 100, 280},
      {&kCUd08, true, 0, true, 100, 548},   {&kCUd08, true, 1, true, 100, 380},   {&kCUd09, true, 1, true, 100, 396},
      {&kCUd10, true, 0, true, 100, 548},   {&kCUd10, true, 1, true, 100, 396},   {&kCUd07, false, 0, false, 100, 3086},
      {&kCUd08, false, 1, false, 100, 1490}, {&kCUd07, false, 0, true, 100, 6172}, {&kCUd07, false, 1, true, 100, 2980},
      {&kCUd07, true, 1, false, 33, 734},   // 733.3 is odd: the next even length
      {&kCUd07, false, 0, true, 1, 0xFFFE},  // never past 0xFFFE
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " usb3 " << c.usb3 << " index " << int(c.index) << " deep "
                                      << c.deep << " " << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(BaseLine13B3(*c.row, c.usb3, c.index, c.deep), c.percent), c.line_length);
  }
  Values words;
  const HwList list = LineLengthList13B3(848);
  for (const HwTriple& t : list.triples()) words.insert(words.end(), {t.reg, t.value});
  EXPECT_EQ(words, (Values{0x1002, 0x0801, 0x1002, 0x1450, 0x1002, 0x1503, 0x1002, 0x0800}));
}

TEST(Model13B3Arithmetic, FrameMinimumAndPreciseBounds) {
  EXPECT_EQ(MinFrame13B3(kCUd07, 0, 1080), 1126u);
  EXPECT_EQ(MinFrame13B3(kCUd07, 1, 540), 586u);
  EXPECT_EQ(MinFrame13B3(kCUd08, 1, 100), 586u);   // fixed whatever the window
  EXPECT_EQ(MinFrame13B3(kCUd09, 1, 100), 146u);   // the window height + 46
  EXPECT_EQ(MinFrame13B3(kCUd10, 0, 500), 546u);
  EXPECT_EQ(MaxPreciseOf(kFrameNumerator13B3, 1126, 424), 1555u);
  EXPECT_EQ(MaxPreciseOf(kFrameNumerator13B3, 1126, 0), 0u);  // no line length: no bound, no division
  EXPECT_EQ(MinPreciseOf(kFrameNumerator13B3, 424, 0xFFFFE), 2u);
  EXPECT_EQ(MinPreciseOf(kFrameNumerator13B3, 242, 0xFFFFE), 3u);
  EXPECT_EQ(MinPreciseOf(kFrameNumerator13B3, 3086, 0xFFFFE), 1u);
}

TEST(Model13B3Arithmetic, WindowsAtBothIndexes) {
  const auto words = [](const HwList& l) {
    Values v;
    for (const HwTriple& t : l.triples()) v.insert(v.end(), {t.reg, t.value});
    return v;
  };
  // The sensor reads every column (1440 + 16) and rows from y; x goes to the FPGA.
  EXPECT_EQ(words(SensorWindow13B3(0, 1024, 1024, 16, 56)),
            (Values{0x1005, 0x1000, 0x1005, 0x1100, 0x1005, 0x1238, 0x1005, 0x1300, 0x1005, 0x14B0, 0x1005, 0x1505,
                    0x1005, 0x1608, 0x1005, 0x1704, 0xA200, 256, 0xA400, 1024, 0xA600, 6, 0xA800, 10}));
  EXPECT_EQ(words(SensorWindow13B3(1, 512, 256, 64, 0)), (Values{0xA200, 128, 0xA400, 256, 0xA600, 17, 0xA800, 10}));
  EXPECT_EQ(words(SensorWindow13B3(1, 720, 540, 0, 8)), (Values{0xA200, 180, 0xA400, 540, 0xA600, 1, 0xA800, 18}));
}

TEST(Model13B3Arithmetic, StartUpTablesAndWords) {
  EXPECT_EQ(StartClocks13B3().size(), 4u);
  ASSERT_EQ(StartTable13B3().size(), 29u);
  EXPECT_EQ(StartTable13B3().front().reg, 0x100Cu);
  EXPECT_EQ(StartTable13B3().front().value, 0x0080u);
  EXPECT_EQ(StartTable13B3().back().reg, 0x1003u);
  EXPECT_EQ(StartTable13B3().back().value, 0xD0F4u);
  const auto values = [](const HwList& l) {
    Values v;
    for (const HwTriple& t : l.triples()) v.push_back(t.value);
    return v;
  };
  EXPECT_EQ(values(StartWords13B3(kCUd07, false)), (Values{0x0521, 0x0C02, 0x0E01, 0x1602, 0x1B00, 0x1C30, 0x36C0,
                                                           0xB000, 0x5410, 0x5500, 0x1208, 0x22F0}));
  EXPECT_EQ(values(StartWords13B3(kCUd10, true)), (Values{0x0501, 0x0C01, 0x0E01, 0x1601, 0x1B00, 0x1C10, 0x36C0,
                                                          0xB000, 0x5401, 0x5500, 0x1208, 0x22F0}));
  EXPECT_EQ(values(DepthList13B3(true)), (Values{0x0001, 1, 0x0C01, 0x1601, 0x0000}));
  EXPECT_EQ(values(DepthList13B3(false)), (Values{0x0001, 0, 0x0C02, 0x1602, 0x0000}));
}

// ---- Driver on the simulated cameras -------------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row13B3* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M13B3", 536, "SIM-M13B3", &kCUd07, true}, {"M13B3_USB2", 537, "SIM-M13B3-USB2", &kCUd07, false},
    {"M14C0", 538, "SIM-M14C0", &kCUd08, true}, {"M14C0_USB2", 539, "SIM-M14C0-USB2", &kCUd08, false},
    {"M13B1", 540, "SIM-M13B1", &kCUd09, true}, {"M13B1_USB2", 541, "SIM-M13B1-USB2", &kCUd09, false},
    {"M14BE", 542, "SIM-M14BE", &kCUd10, true}, {"M14BE_USB2", 543, "SIM-M14BE-USB2", &kCUd10, false},
};

class Model13B3DriverTest : public uncooled_c::testing::IoTriggerSimTest<CPid13B3, Row13B3>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Record& R() const { return GetParam(); }
  const Row13B3& row() const { return *R().row; }
  CPid13B3& OpenRecord() { return Open(R().record, R().model, row()); }
  CPid13B3& Begin(CPid13B3& d, uint8_t resolution, uint8_t format = 0) {
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  CPid13B3& StartedAt(uint8_t resolution, uint8_t format) { return Begin(OpenRecord(), resolution, format); }
  uint32_t Shutter() const { return Sensor(0x028D) | Sensor(0x028E) << 8 | Sensor(0x028F) << 16; }
  uint32_t FrameLength() const { return Sensor(0x0210) | Sensor(0x0211) << 8 | Sensor(0x0212) << 16; }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  void ExpectExposureOnTheWire(const CPid13B3& d, uint32_t t) {
    const uncooled_c::Exposure120B e = uncooled_c::ExposureOf120B(
        kTiming13B3, {t, d.line_length(), d.m_precise, d.min_frame(), d.index(), d.window_height(), 50.0});
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), e.exposure_ticks);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Reg(0xEC26), 700u);
  }
  void ExpectTwoStampedFrames(CPid13B3& d, uint32_t w, uint32_t h, uint32_t bytes) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, bytes, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
  }
};

TEST_P(Model13B3DriverTest, OpensOnTheChipIdWithItsInitialMembers) {
  const ModelRecord& r = *Models().at(R().record);
  EXPECT_EQ(r.family, std::string(R().name).substr(0, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, R().usb3);
  CPid13B3& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0500);
  EXPECT_EQ(d.GetCaps(), kCaps13B3 | 0x20000u);  // revision byte 57: the base's 0x20000
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), 424u);
  EXPECT_EQ(d.window_width(), 1440u);
  EXPECT_EQ(d.window_height(), 1080u);
  EXPECT_EQ(d.min_frame(), 1126u);
  EXPECT_EQ(d.base_line(), 424u);
  EXPECT_EQ(d.GetMaxFrameRate(), 1555u);
  EXPECT_TRUE(Writes(0).empty());  // nothing written before the start
  Unplug();
  EXPECT_EQ(OpenWithChipId(R().record, R().model, row(), 0x273B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model13B3DriverTest, StartsAtEveryResolutionAndDepthWithFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = 1440 >> resolution, h = 1080 >> resolution;
      CPid13B3& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(Sensor(0x020D), resolution == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(Sensor(0x0500), resolution == 0 ? 0x03u : 0x00u);
      EXPECT_EQ(Sensor(0x0205), row().word_0205 & 0xFFu);
      EXPECT_EQ(Sensor(0x021C), row().word_021c & 0xFFu);
      EXPECT_EQ(Sensor(0x0454), row().word_0454 & 0xFFu);
      EXPECT_EQ(Sensor(0x020C), deep ? 1u : 2u);
      EXPECT_EQ(Sensor(0x03D0), 0xF4u);  // the set-up table's last row
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA800), 10u);
      const RingLayout ring = FrameRing(uint64_t(w) * h * (deep ? 2 : 1));
      EXPECT_EQ(Reg(0xB600), ring.depth);
      EXPECT_EQ(Reg(0xB800), ring.slot_bytes & 0xFFF8);
      EXPECT_EQ(Reg(0xBA00), ring.slot_bytes >> 16);
      EXPECT_EQ(Reg(0x5E00), LinePacking(w, h, deep).rows);
      if (resolution == 0 && !deep) {  // 1,559,296-byte (0x17CB00) slots, 327 of them
        EXPECT_EQ(Reg(0xB600), 327u);
        EXPECT_EQ(Reg(0xB800), 0xCB00u);
        EXPECT_EQ(Reg(0xBA00), 0x0017u);
        EXPECT_EQ(Reg(0x5C00), 0x1A01u);
        EXPECT_EQ(Reg(0x5E00), 2160u);
      }
      EXPECT_EQ(Sensor(0x0200), 0u);  // standby released
      EXPECT_EQ(Sensor(0x020A), 0u);  // readout started
      EXPECT_EQ(ValuesOf(0, 0xF400), row().isp ? Values{4} : Values{});
      EXPECT_EQ(ValuesOf(0, 0xF600), row().isp ? Values{2} : Values{});
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());  // video mode: no trigger switch
      EXPECT_EQ(d.window_width(), w);
      EXPECT_EQ(d.window_height(), h);
      ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
      EXPECT_EQ(d.line_length(), LineLengthFor(BaseLine13B3(row(), R().usb3, resolution, deep), 100));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.min_frame(), MinFrame13B3(row(), resolution, h));
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      ExpectTwoStampedFrames(d, w, h, deep ? 2 : 1);
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(stop), (WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model13B3DriverTest, BandwidthExposureAndGainOnTheWire) {
  CPid13B3& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (d.min_frame() * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), MinPreciseOf(kFrameNumerator13B3, d.base_line(), 0xFFFFE));
  ASSERT_EQ(d.SetPrecise(1550), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(d.base_line(), 50));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{});  // no link word on this family
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // One bulk pair list; past the frame lines + 15, shutter 15.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(Shutter(), 15u);
  ASSERT_EQ(d.SetExpoTimeInternal(14), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 0u);
  EXPECT_EQ(Shutter(), FrameLength() - 1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{0x53});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0208), (Values{1, 0}));  // inside the hold
  // Refused lists are answered (a request is sent twice before it counts as failed).
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(300)));
  // A refused line-length list: answered, and no frame rate re-applied on top of it.
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A precise value of 0 reaching the driver gives the vmaxMin frame, never a division.
TEST_P(Model13B3DriverTest, PreciseZeroRunsTheMinimumFrame) {
  CPid13B3& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 0;
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t lines =
      uncooled_c::ExposureOf120B(kTiming13B3, {1000, d.line_length(), 0, d.min_frame(), 0, 1080, 50.0}).lines;
  EXPECT_EQ(FrameLength(), d.min_frame());
  EXPECT_EQ(Shutter(), d.min_frame() - lines);
}

TEST_P(Model13B3DriverTest, DepthRegionAndRealtime) {
  CPid13B3& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));  // inside the stream hold
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));  // standby around the depth words
  EXPECT_EQ(SensorValues(mark, 0x020C), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0216), Values{1});
  EXPECT_EQ(d.line_length(), BaseLine13B3(row(), R().usb3, 0, true));
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the frame rate and exposure again
  EXPECT_EQ(ReadFrames(d, 1, 1440, 1080, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // Alignment: 16 columns, 4 rows, at least 128 x 32, grown toward the room.
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 1440, 1080});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 5, 20, 6}), {0, 4, 128, 36});
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 100, 40}), {0, 0, 128, 40});
  uncooled_a::testing::ExpectRect(d.AlignRoi({1340, 1050, 1440, 1080}), {1312, 1048, 1440, 1080});
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 100, 0, 200}), {0, 100, 128, 200});
  // A region in the upper part: rows counted from the bottom edge; the window's ring.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 720, 540}));
  EXPECT_EQ(Reg(0xA200), 180u);
  EXPECT_EQ(Reg(0xA400), 540u);
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 540u);
  EXPECT_EQ(Sensor(0x0516) | Sensor(0x0517) << 8, 548u);
  EXPECT_EQ(Reg(0xB600), FrameRing(720 * 540).depth);
  EXPECT_EQ(d.min_frame(), 586u);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));  // the window's flush
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(ReadFrames(d, 1, 720, 540, 1, buffer_, 68).size(), 1u);
  // The bottom rows: offset 0.
  d.WriteRoiRegisters({0, 1048, 1440, 1080});
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 0u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 360u);
  EXPECT_EQ(Reg(0xA400), 1080u);
  // Realtime: the ring's count 0 while on, the ring frames again when off.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 327u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Binned, the FPGA crops the sensor's 2 x 2 picture; rows from the top.
TEST_P(Model13B3DriverTest, TheBinnedCrop) {
  CPid13B3& d = StartedAt(1, 0);
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 720, 540});
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({64, 0, 576, 256});
  EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{128, 256, 17, 10}));
  EXPECT_TRUE(SensorValues(mark, 0x0510).empty());  // no sensor window
  EXPECT_EQ(d.min_frame(), MinFrame13B3(row(), 1, 256));
  EXPECT_EQ(ReadFrames(d, 1, 512, 256, 1, buffer_, 68).size(), 1u);
  ASSERT_EQ(d.SetPrecise(1550), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(200000), S_OK);
  EXPECT_EQ(Shutter(), 14u);  // the binned shutter line past the frame
}

TEST_P(Model13B3DriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  CPid13B3& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x02AE), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x020A), (Values{1, 0}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);            // the legacy stop and start
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));  // the flush
  ExpectCountsTheMixedFlagFreeRunAndTheCancel(d, 1440, 1080);
  // Strobe delay and duration on the 50-tick clock.
  ASSERT_EQ(d.SetStrobeDelayTime(20), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1000u);
  ASSERT_EQ(d.SetStrobeDuration(100), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 5000u);
  // The sequencer: step exposure in ticks of t - 5 and the gain code + 1, each one list;
  // off re-applies the live exposure and gain.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 499750u);
  EXPECT_EQ(Reg(0xEC40), 61u);
  EXPECT_EQ(Requests(mark, 0xDA), 2u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // Back to video: trigger, mixed flag and sequencer off, exposure and gain again.
  ExpectVideoAgainWithTheExposure(d, 1440, 1080);
}

// A cancel whose trigger switch is refused answers the failure and still starts the
// stream again: the legacy stop, then the legacy start, nothing between.
TEST_P(Model13B3DriverTest, AFailedCancelStillRestartsTheStream) {
  CPid13B3& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  Values steps;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    if (op.request == 0x01) steps.push_back(op.wire_value);
  }
  EXPECT_EQ(steps, (Values{0, 3}));
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // no flush after the failed step
}

// A start in trigger mode: the sensor's switch, one 100 us frame by software trigger on
// the software source, the real exposure and the kept source again, then 0xEE00 and the
// flush.
TEST_P(Model13B3DriverTest, AStartInTriggerModeFiresOneShortFrameFirst) {
  CPid13B3& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(d.m_trigger_source, 1);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  const Values high = ValuesOf(mark, 0xEC06);
  ASSERT_FALSE(high.empty());
  EXPECT_EQ(high.front(), (100u - 14) * 50);  // the 100 us frame
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  // In video mode the start writes only 0xEE00 and flushes.
  Unplug();
  CPid13B3& video = OpenRecord();
  ASSERT_EQ(video.StartCamera(0), S_OK);
  const size_t at = cam->trace().Mark();
  ASSERT_EQ(video.StartSensor(), S_OK);
  EXPECT_EQ(Writes(at), (WriteList{{0xEE00, 1}, {0xB200, 1}, {0xB200, 0}}));
}

TEST_P(Model13B3DriverTest, TheThermometerAndItsFailures) {
  ExpectThermometerReadings(R().record, R().model, row(), 0x301E);
}

// A refused start-up list ends the start: no readout mode, no readout start.
TEST_P(Model13B3DriverTest, ARefusedStartUpListEndsTheStart) {
  CPid13B3& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x2000).empty());
  EXPECT_TRUE(SensorValues(0, 0x020A).empty());
  EXPECT_TRUE(ValuesOf(0, 0xF200).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model13B3DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
