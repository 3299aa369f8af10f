// Camera 1264, the 800 x 620 monochrome camera on the 0x433A sensor (a row of CModel120B):
// its arithmetic against the camera's numbers (exposure with the 5 us offset and the
// 15-line margin, below the offset, precise 0 and line length 0, the 24-bit frame length,
// ticks that saturate; gain codes; line lengths and the bandwidth's words; the window; the
// frame-rate bounds; the feature word; the trigger switch and the start-up lists), then the
// driver on its simulated camera over both records: open on the chip id (a wrong one times
// out, nothing written), start in both depths with frames, bandwidth, exposure and gain on
// the wire, depth, region from the bottom edge, trigger with counts and re-arm, the
// sequencer, the I/O lines, the thermometer, stop.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_120b.h"
#include "models/common/model_1264.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using Values = std::vector<uint32_t>;
using Pair2 = std::array<uint32_t, 2>;

// ---- Arithmetic -------------------------------------------------------------------------

// The 800 x 620 sensor's exposure is the sensor-port design's over its row (kTiming1266):
// this camera's numbers against it.
Exposure120B Exposure1264(uint32_t t, uint32_t line_length, uint32_t precise, uint32_t min_frame) {
  return ExposureOf120B(kTiming1266,
                        {.time_us = t, .line_length = line_length, .precise = precise, .min_frame = min_frame,
                         .io_clock = 48.001});
}

TEST(Model1264Arithmetic, ExposureCountsBackFromTheFrameThePreciseValueAsks) {
  const struct {
    const char* name;
    uint32_t t, line_length, precise, min_frame;
    uint32_t lines, vmax, shs;
    uint64_t ticks, readout;
  } cases[] = {
      {"the shortest exposure, 6 us: 48 ticks, 0 lines made 1", 6, 648, 100, 688, 1, 11458, 11457, 48, 293242},
      {"10 ms at 10 fps", 10000, 648, 100, 688, 1145, 11458, 10313, 479769, 293242},
      {"longer than the frame: lines + 15, shutter 15", 2000000, 648, 100, 688, 229166, 229181, 15, 96001759, 293242},
      {"below the offset: no ticks, one line (not a wrapped count)", 3, 648, 100, 688, 1, 11458, 11457, 0, 293242},
      {"precise 0: the minimum frame", 1000, 648, 0, 688, 114, 688, 574, 47760, 293242},
      {"line length 0: one line, the minimum frame, no readout ticks", 1000, 0, 100, 688, 1, 688, 687, 47760, 0},
      {"one line before the margin: still counted back", 5870, 648, 0, 688, 672, 688, 16, 281525, 293242},
      {"at the margin: lines + 15", 5879, 648, 0, 688, 673, 688, 15, 281957, 293242},
      {"the frame length stops at 24 bits; ticks saturate", 0xFFFFFFFFu, 648, 100, 688, 492131669, 0xFFFFFF, 15,
       0xFFFFFFFFu, 293242},
      {"USB 2 deep at 50 %: L 6164", 10000, 6164, 50, 688, 120, 2409, 2289, 479769, 2789423},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure120B e = Exposure1264(c.t, c.line_length, c.precise, c.min_frame);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    EXPECT_EQ(e.exposure_ticks, c.ticks);
    EXPECT_EQ(e.offset_ticks, 240u);  // trunc(5 x 48.001)
    EXPECT_EQ(e.frame_ticks, c.readout);  // L x clock x 700 / 74.25
  }
  EXPECT_EQ(PairsOf(ExposureList120B(kTiming1266, Exposure1264(2000000, 648, 100, 688))),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x400F}, {0x1004, 0x4100}, {0x1004, 0x4200}, {0x1002, 0xD43D},
                   {0x1002, 0xD57F}, {0x1002, 0xD603}, {0x1002, 0x3400}, {0xEC05, 96001759 >> 16},
                   {0xEC06, 96001759 & 0xFFFF}, {0xEC26, 240}, {0xEC24, 293242 >> 16}, {0xEC25, 293242 & 0xFFFF}}));
}

TEST(Model1264Arithmetic, GainLineLengthsWindowAndBounds) {
  const auto gain = [](uint32_t lo, uint32_t hi) {
    return Pairs{{0x1002, 0x3401}, {0x1007, 0x1400 | lo}, {0x1007, 0x1500 | hi}, {0x1002, 0x3400}};
  };
  EXPECT_EQ(PairsOf(GainList120B(kTiming1266, 100)), gain(0, 0));
  EXPECT_EQ(PairsOf(GainList120B(kTiming1266, 200)), gain(60, 0));
  EXPECT_EQ(PairsOf(GainList120B(kTiming1266, 0)), gain(0, 0));  // no logarithm of 0
  EXPECT_EQ(PairsOf(GainList120B(kTiming1266, 5000)), gain(339 & 0xFF, 1));

  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t base, line;
  } lines[] = {{true, false, 100, 648, 648},   {true, true, 100, 648, 648},     {false, false, 100, 1541, 1542},
               {false, true, 100, 3082, 3082}, {false, true, 50, 3082, 6164},   {true, false, 1, 648, 64800},
               {false, true, 1, 3082, 0xFFFE}, {true, false, 33, 648, 1964}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << (c.deep ? " deep " : " ") << int(c.percent)
                                      << " %");
    EXPECT_EQ(BaseLine12(kWindow1266.band, {.deep = c.deep, .usb3 = c.usb3}), c.base);
    EXPECT_EQ(LineLengthFor(c.base, c.percent), c.line);
  }
  // 50 % on USB 2 in high depth: 6164 = 0x1814 inside the hold.
  EXPECT_EQ(PairsOf(Bandwidth12List(6164, false, kWindow1266.band)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD814}, {0x1002, 0xD918}, {0x1002, 0x3400}, {0xEC28, 1500}}));
  EXPECT_EQ(PairsOf(Bandwidth12List(648, true, kWindow1266.band)).back(), (Pair2{0xEC28, 750}));

  // The window on page 3 from 0x20: x, y, w + 16, h + 8 low byte first, then the FPGA's.
  EXPECT_EQ(PairsOf(WindowList1264(800, 620, 0, 0)),
            (Pairs{{0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x2400 | 0x30},
                   {0x1003, 0x2503}, {0x1003, 0x2600 | 0x74}, {0x1003, 0x2702}, {0xA200, 400}, {0xA400, 620},
                   {0xA600, 2}, {0xA800, 32}}));
  EXPECT_EQ(PairsOf(WindowList1264(32, 100, 768, 520)),
            (Pairs{{0x1003, 0x2000}, {0x1003, 0x2103}, {0x1003, 0x2208}, {0x1003, 0x2302}, {0x1003, 0x2430},
                   {0x1003, 0x2500}, {0x1003, 0x266C}, {0x1003, 0x2700}, {0xA200, 16}, {0xA400, 100}, {0xA600, 2},
                   {0xA800, 32}}));

  // The frame-rate bounds: 742,500,000 / (vmin x L); 742,500,000 / (base x 16,777,214) + 1.
  for (const uint32_t base : {648u, 1541u, 3082u, 0u}) EXPECT_EQ(MinPrecise1264(base), 1u) << base;
  EXPECT_EQ(MaxPreciseOf(742500000, 688, 648), 1665u);
  EXPECT_EQ(MaxPreciseOf(742500000, 688, 0), 0u);  // no division by a line length of 0

  // The feature word: the sequencer and mixed trigger from FPGA 0x0200.
  EXPECT_EQ(Caps1264(0x20000, 0x0200), 0x30020002u);
  EXPECT_EQ(Caps1264(0x10000, 0x01FF), 0x10000u);
}

TEST(Model1264Arithmetic, TriggerSwitchAndStartLists) {
  EXPECT_EQ(PairsOf(TriggerSyncList120B(kTiming1266, true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x3401}, {0x1006, 0x0001}, {0x1004, 0x3033},
                   {0x1002, 0x3400}, {0x1002, 0x0000}, {0xFFFF, 30}, {0x1002, 0x0C00}, {0xEC00, 1}}));
  const Pairs off = PairsOf(TriggerSyncList120B(kTiming1266, false));
  EXPECT_EQ(off[3], (Pair2{0x1006, 0x0000}));
  EXPECT_EQ(off[4], (Pair2{0x1004, 0x3031}));
  EXPECT_EQ(off.back(), (Pair2{0xEC00, 0}));

  const auto rows = [](std::span<const ListTriple> list) {
    Pairs p;
    for (const ListTriple& t : list) p.push_back({t.reg, t.value});
    return p;
  };
  const Pairs a = rows(StartListA1264()), b = rows(StartListB1264()), c = rows(StartListC1264()),
              d = rows(StartListD1264());
  EXPECT_EQ(a, (Pairs{{0x1004, 0x2050}, {0x1004, 0x2116}, {0x1004, 0x2450}, {0x1004, 0x2516}, {0xFFFF, 10}}));
  ASSERT_EQ(b.size(), 111u);
  EXPECT_EQ(b.front(), (Pair2{0x1002, 0x0555}));
  EXPECT_EQ(b[47], (Pair2{0x1010, 0x924F}));
  EXPECT_EQ(b[83], (Pair2{0x1016, 0x6837}));
  EXPECT_EQ(b.back(), (Pair2{0x1019, 0x2800}));
  ASSERT_EQ(c.size(), 16u);
  EXPECT_EQ(c.front(), (Pair2{0x1006, 0x0000}));
  EXPECT_EQ(c[14], (Pair2{0x2000, 0x0000}));
  EXPECT_EQ(c.back(), (Pair2{0x1003, 0x0403}));
  EXPECT_EQ(d, (Pairs{{0x1002, 0x0000}, {0xFFFF, 30}, {0x1002, 0x0C00}, {0xEE00, 0x0001}}));
  // Only the lists' pauses are host sleeps.
  size_t pauses = 0;
  for (const Pairs* list : {&a, &b, &c, &d}) {
    for (const Pair2& p : *list) pauses += p[0] == 0xFFFF;
  }
  EXPECT_EQ(pauses, 2u);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M1264", 856, "SIM-M1264", true}, {"M1264_USB2", 857, "SIM-M1264-USB2", false}};
constexpr uint32_t kTrailer = 12;

class Model1264DriverTest : public uncooled_a::testing::UncooledSimTest<CModel120B, Row120B>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel120B& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1264); }
  // Started with a frame source; the base's sensor start answers S_FALSE, a success.
  CModel120B& Begin(CModel120B& d, uint8_t format = 0) {
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  CModel120B& StartedAt(uint8_t format) { return Begin(OpenRecord(), format); }
  uint32_t Shutter() const { return Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16; }
  uint32_t FrameLength() const { return Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16; }
  uint32_t LineLength() const { return Sensor(0x02D8) | Sensor(0x02D9) << 8; }
  uint32_t WindowY() const { return Sensor(0x0322) | Sensor(0x0323) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The sensor and FPGA hold the exposure the driver computes for `t`.
  void ExpectExposureOnTheWire(const CModel120B& d, uint32_t t) {
    const Exposure120B e = Exposure1264(t, d.line_length(), d.m_precise, d.min_frame());
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), e.exposure_ticks);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Reg(0xEC26), 240u);
  }
  void ExpectRegion(CModel120B& d, const RoiRect& in, const RoiRect& want) {
    uncooled_a::testing::ExpectRect(d.AlignRoi(in), want);
  }
};

TEST_P(Model1264DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1264"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel120B& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the revision byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0210);
  EXPECT_EQ(d.GetCaps() & kCaps1264, kCaps1264);
  EXPECT_EQ(d.m_clock_factor, 48.001);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), 648u);
  EXPECT_EQ(d.window_height(), 620u);
  EXPECT_EQ(d.min_frame(), 688u);
  EXPECT_EQ(d.base_line(), 648u);
  EXPECT_TRUE(Writes(0).empty());  // nothing written before the start
  Unplug();
  // The colour sibling's id is not this camera's: 0x8007001F after 2 s, nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1264, 0x433B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  CModel120B& early = OpenWithVersion(GetParam().record, GetParam().model, kCModel1264, 0x01FF);
  EXPECT_EQ(early.GetCaps() & kCaps1264, 0u);
}

TEST_P(Model1264DriverTest, StartsInBothDepthsWithStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CModel120B& d = StartedAt(format);
    EXPECT_EQ(Writes(0).front(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0001}));  // standby first
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x1928), 0x00u);   // list B's last row reached the camera
    EXPECT_EQ(Reg(0x2000), 0u);         // and list C's FPGA row
    EXPECT_EQ(Sensor(0x0304), 0x03u);   // list C's last
    EXPECT_EQ(Reg(0xA200), 400u);
    EXPECT_EQ(Reg(0xA400), 620u);
    EXPECT_EQ(Reg(0xA800), 32u);
    EXPECT_EQ(Sensor(0x020C), 0x00u);  // readout started
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());  // video mode: the trigger left alone
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    const uint32_t base = BaseLine12(kWindow1266.band, {.deep = deep, .usb3 = GetParam().usb3});
    EXPECT_EQ(d.base_line(), base);
    EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
    EXPECT_EQ(LineLength(), d.line_length());
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 750u : 1500u);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    ExpectExposureOnTheWire(d, 10000);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 800, 620, deep ? 2 : 1, buffer_, kTrailer);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    // Stamps at 96.002 ticks a microsecond: one frame period (33 ms) apart.
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    const size_t stop = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1264DriverTest, BandwidthExposureAndGainOnTheWire) {
  CModel120B& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (d.min_frame() * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(d.base_line(), 50));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // without re-apply: the line length only
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // The exposure as one bulk pair list: longer than the frame, lines + 15, shutter 15.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(Shutter(), 15u);
  ASSERT_EQ(d.SetExpoTimeInternal(6), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 48u);
  EXPECT_EQ(Shutter(), FrameLength() - 1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0715), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));  // inside the hold
  // Refused lists are answered (a request is sent twice before it counts as failed).
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(300)));
  cam->SetFaults({});
  mark = cam->trace().Mark();
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(40, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // a refused line length re-applies nothing
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1264DriverTest, DepthAndRegionFromTheBottomEdge) {
  CModel120B& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);  // a frame rate set: depth and region re-apply it
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.base_line(), BaseLine12(kWindow1266.band, {.deep = true, .usb3 = GetParam().usb3}));
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(ReadFrames(d, 1, 800, 620, 2, buffer_, kTrailer).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // 8 columns and 4 rows, at least 32 x 32, grown away from the nearer edge.
  const struct {
    RoiRect in, want;
  } regions[] = {{{0, 0, 0, 0}, {0, 0, 800, 620}},         {{0, 100, 0, 110}, {0, 100, 32, 132}},
                 {{790, 600, 800, 610}, {768, 580, 800, 612}}, {{3, 5, 101, 77}, {0, 4, 104, 80}},
                 {{100, 0, 110, 0}, {96, 0, 128, 32}}};
  for (const auto& r : regions) {
    SCOPED_TRACE(::testing::Message() << r.in.left << "," << r.in.top << "," << r.in.right << "," << r.in.bottom);
    ExpectRegion(d, r.in, r.want);
  }
  // {0, 0, 800, 100}: the window's y counted from the bottom, 620 - 100.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 100}));
  EXPECT_EQ(WindowY(), 520u);
  EXPECT_EQ(Reg(0xA200), 400u);
  EXPECT_EQ(Reg(0xA400), 100u);
  EXPECT_EQ(d.window_height(), 100u);
  EXPECT_EQ(d.min_frame(), 168u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the frame rate and exposure again
  EXPECT_EQ(ReadFrames(d, 1, 800, 100, 1, buffer_, kTrailer).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(WindowY(), 0u);
  EXPECT_EQ(Reg(0xA400), 620u);
  EXPECT_EQ(d.min_frame(), 688u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1264DriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  CModel120B& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{1});  // the sensor's trigger mode
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x33});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // no frame memory to flush
  EXPECT_EQ(Requests(mark, 0x01), 2u);          // the legacy stop and start around it
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(ReadFrames(d, 3, 800, 620, 1, buffer_, kTrailer).size(), 3u);
  // External trigger without the mixed flag: the count and no pulse.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 5}}));
  // Continuous: the sensor leaves trigger mode. 0 leaves and enters it again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_EQ(StreamResets(mark), 1u);
  // The sequencer: step exposure in ticks of t - 5, gain code + 1; off re-applies.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 479769u);  // trunc(9995 x 48.001)
  EXPECT_EQ(Reg(0xEC40), 61u);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 3), S_OK);  // below the offset: no ticks
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // Back to video: trigger mode, mixed flag and sequencer off, exposure again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(ReadFrames(d, 1, 800, 620, 1, buffer_, kTrailer).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A re-arm whose trigger writes are refused answers the failure and still sends the
// legacy start, so the stream is never left stopped.
TEST_P(Model1264DriverTest, AFailedReArmStillRestartsTheStream) {
  CModel120B& d = StartedAt(0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 1;  // the legacy stop goes through, the first trigger write not
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  std::vector<uint32_t> legacy;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
    if (op.request == 0x01) legacy.push_back(op.wire_value);
  EXPECT_EQ(legacy, (Values{0, 3}));
}

// A start in trigger mode switches the sensor's trigger on and writes the source kept.
TEST_P(Model1264DriverTest, AStartInTriggerModeArmsTheTrigger) {
  CModel120B& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Begin(d, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(StreamResets(0), 1u);
}

// A start in trigger mode answers a refused trigger switch and goes no further: no source,
// no stream reset.
TEST_P(Model1264DriverTest, AStartInTriggerModeAnswersARefusedTriggerSwitch) {
  CModel120B& d = OpenRecord();
  d.m_trigger_mode = 2;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.InitSensor(), S_OK);
  // The requests up to the run's last write (0xEE00), which the switch follows.
  uint32_t before_switch = 0;
  for (const camsim::Op& op : cam->trace().Since(mark)) {
    before_switch += op.kind == OpKind::kVendorRequest;
    if (op.kind == OpKind::kRegisterWrite && op.address == 0xEE00) break;
  }
  mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = before_switch;
  faults.stall_next = 2;  // a request is sent twice before it counts as failed
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});  // the run went through
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());   // the switch did not
  EXPECT_TRUE(ValuesOf(mark, 0xEC01).empty());
  EXPECT_EQ(StreamResets(mark), 0u);
}

// The I/O mix-in's lines on the 48.001 MHz clock (strobe delay, trigger delay, source,
// frames per trigger; a count of 0 refused with nothing written).
TEST_P(Model1264DriverTest, TheIoLinesRunOnTheOldFpgaClock) {
  CModel120B& d = StartedAt(0);
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 48);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The thermometer behind page 7 address 0x88 at 0x428A / 0x428B: (246.312 - raw x 0.304)
// x 10 truncated; below absolute zero (no sensor answering) refused; a failed read or a
// refusal leaves the caller's value.
TEST_P(Model1264DriverTest, TheThermometerAndItsFailures) {
  const camsim::Profile* base = camsim::FindProfile(GetParam().model);
  ASSERT_NE(base, nullptr);
  const struct {
    uint16_t raw;
    HRESULT hr;
    int16_t want;
  } cases[] = {{600, S_OK, 639}, {0, S_OK, 2463}, {1000, S_OK, -576}, {1708, S_OK, -2729},
               {1709, E_FAIL, 1234}, {0xFFFF, E_FAIL, 1234}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    std::vector<camsim::Responder> answers(base->responders.begin(), base->responders.end());
    answers.push_back({camsim::Space::kRegister, 0x428A, camsim::ResponderKind::kConstant, uint16_t(c.raw & 0xFF)});
    answers.push_back({camsim::Space::kRegister, 0x428B, camsim::ResponderKind::kConstant, uint16_t(c.raw >> 8)});
    camsim::Profile profile = *base;
    profile.responders = answers;
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel120B>(kCModel1264, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 1234;
    EXPECT_EQ(driver->GetTemperature(&tenths), c.hr);
    EXPECT_EQ(tenths, c.want);
    EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x1007, 0x8831}, {0x1007, 0x8830}}));
    EXPECT_EQ(Reads(mark, 0x428A), 2u);  // a read is two requests
    EXPECT_EQ(Reads(mark, 0x428B), 2u);
    camsim::Faults faults;
    faults.stall_next = 64;
    cam->SetFaults(faults);
    tenths = 1234;
    EXPECT_TRUE(FAILED(driver->GetTemperature(&tenths)));
    cam->SetFaults({});
    EXPECT_EQ(tenths, 1234);
    EXPECT_EQ(driver->GetTemperature(nullptr), E_POINTER);
    Unplug();
  }
}

// A refused start-up row ends the start: no window, no run.
TEST_P(Model1264DriverTest, ARefusedStartUpRowEndsTheStart) {
  CModel120B& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 20;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
  // A refused standby write ends it before anything else.
  const size_t mark = cam->trace().Mark();
  faults.stall_after = 0;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1264DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
