// The 3072 x 2048 cameras 1268 and 126A with FPGA-generated frame timing: their arithmetic
// against the cameras' numbers (exposure with its stretched and saturated frame, precise 0
// and line length 0; gain codes; line lengths and link words; windows, the binned crop
// start per camera, line blocks, regions; the trigger gate by FPGA version), then the
// driver on the simulated cameras over all four records: open on the chip id (a wrong one
// times out and writes nothing), start at both readouts and depths with stamped frames,
// bandwidth, precise frame rate, exposure and gain on the wire, black level by camera,
// depth and region, software and external triggering with counts and cancel, the strobe
// on the 27-tick clock, the sequencer, stop; the refusals the driver answers.
#include "models/uncooled_c/model_1268.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_14d5.h"
#include "models/common/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;
using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;

Pairs PairsOf(const HwList& l) {
  Pairs out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

// The exposure both cameras count (camera 1457's body), then the 14 pairs they send.
TEST(Model1268Arithmetic, ExposureCountsBackFromThePreciseFrameAndSaturates) {
  const struct {
    const char* name;
    ExposureInputs1457 in;
    Exposure1457 want;  // readout is camera 1457's own and not compared
    uint32_t start;     // L x shutter
  } cases[] = {
      {"1268, 17 us: 0 lines is one line",
       {17, 215, 300, 2128, 0, false},
       {459, 1, 4186, 4185, 0},
       899775},
      {"1268, 10 ms at 30 fps",
       {10000, 215, 300, 2128, 0, false},
       {270000, 1254, 4186, 2932, 0},
       630380},
      {"126A, 10 ms at its 212 line",
       {10000, 212, 300, 2128, 0, false},
       {270000, 1272, 4245, 2973, 0},
       630276},
      {"8 lines short of the frame still count back",
       {33278, 215, 300, 2128, 0, false},
       {898506, 4178, 4186, 8, 0},
       1720},
      {"7 lines short the frame stretches",
       {33286, 215, 300, 2128, 0, false},
       {898722, 4179, 4187, 8, 0},
       1720},
      {"1 s stretches the frame: lines + 8",
       {1000000, 215, 300, 2128, 0, false},
       {27000000, 125580, 125588, 8, 0},
       1720},
      {"a fast precise value leaves the frame at vmaxMin",
       {10000, 215, 2000, 2128, 0, false},
       {270000, 1254, 2128, 874, 0},
       187910},
      {"precise 0: vmaxMin, no division",
       {10000, 215, 0, 2128, 0, false},
       {270000, 1254, 2128, 874, 0},
       187910},
      {"line length 0: one line at vmaxMin",
       {10000, 0, 300, 2128, 0, false},
       {270000, 1, 2128, 2127, 0},
       0},
      {"0xFFFFFFF6 lines: the frame is lines + 8",
       {4135894433u, 26, 300, 2128, 0, false},
       {0xFFFFFFFFu, 0xFFFFFFF6u, 0xFFFFFFFEu, 8, 0},
       208},
      {"0xFFFFFFF7 lines: the frame saturates",
       {4135894434u, 26, 300, 2128, 0, false},
       {0xFFFFFFFFu, 0xFFFFFFF7u, 0xFFFFFFFFu, 8, 0},
       208},
      {"ticks past 32 bits saturate",
       {0xFFFFFFFFu, 2, 300, 2128, 0, false},
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 8, 0},
       16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1457 e = ExposureOf1457(c.in);
    EXPECT_EQ(e.clocks, c.want.clocks);
    EXPECT_EQ(e.lines, c.want.lines);
    EXPECT_EQ(e.frame, c.want.frame);
    EXPECT_EQ(e.shutter, c.want.shutter);
    const HwList l = ExposureList1268(e, c.in.line_length, c.in.min_frame);
    const Pairs p = PairsOf(l);
    ASSERT_EQ(p.size(), 14u);
    EXPECT_EQ(uint32_t(p[4].second) << 16 | p[5].second, c.want.frame);   // 0x4000 / 0x5000
    EXPECT_EQ(uint32_t(p[7].second) << 16 | p[8].second, c.want.clocks);  // 0xEC05 / 0xEC06
    EXPECT_EQ(uint32_t(p[9].second) << 16 | p[10].second, c.start);       // 0xEC30 / 0xEC31
    const uint64_t readout =
        uint64_t(p[11].second) << 32 | uint64_t(p[12].second) << 16 | p[13].second;
    EXPECT_EQ(readout, uint64_t(c.in.min_frame) * c.in.line_length);
  }
}

TEST(Model1268Arithmetic, ExposureAndSequencerListsCarryEveryWordInTheCamerasOrder) {
  const Exposure1457 e{
      .clocks = 0x12345678, .lines = 5, .frame = 0x0001ABCD, .shutter = 0x00018765};
  EXPECT_EQ(PairsOf(ExposureList1268(e, 0x100, 0x30000)), (Pairs{{0x1002, 0x0701},
                                                                 {0x1002, 0x3465},
                                                                 {0x1002, 0x3587},
                                                                 {0x1002, 0x3601},
                                                                 {0x4000, 0x0001},
                                                                 {0x5000, 0xABCD},
                                                                 {0x1002, 0x0700},
                                                                 {0xEC05, 0x1234},
                                                                 {0xEC06, 0x5678},
                                                                 {0xEC30, 0x0187},
                                                                 {0xEC31, 0x6500},
                                                                 {0xEC24, 0x0000},
                                                                 {0xEC26, 0x0300},
                                                                 {0xEC25, 0x0000}}));
  // The read-out carries its top word: vmaxMin x L above 32 bits.
  const Pairs wide = PairsOf(ExposureList1268(e, 0xFFFE, 0x00FFFFFF));
  EXPECT_EQ(wide[11], (std::pair<uint16_t, uint16_t>{0xEC24, 0x00FF}));
  EXPECT_EQ(PairsOf(SequencerExposureList1268(3, e, 0x100)), (Pairs{{0xEC52, 3},
                                                                    {0xEC41, 0x1234},
                                                                    {0xEC42, 0x5678},
                                                                    {0xEC43, 0x8765},
                                                                    {0xEC49, 1},
                                                                    {0xEC45, 1},
                                                                    {0xEC44, 0xABCD},
                                                                    {0xEC38, 0x0187},
                                                                    {0xEC39, 0x6500}}));
}

TEST(Model1268Arithmetic, GainCodesInsideTheSevenHoldFloorAtUnity) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {200, 60}, {1000, 200}, {5000, 340}, {50, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kTenthDb0142Gain, c.gain), c.code);
    EXPECT_EQ(PairsOf(GainList1457(c.gain, 0x07)),
              (Pairs{{0x1002, 0x0701},
                     {0x1002, uint16_t(0x1F00 | (c.code & 0xFF))},
                     {0x1002, uint16_t(0x2000 | (c.code >> 8))},
                     {0x1002, 0x0700}}));
  }
}

TEST(Model1268Arithmetic, LineLengthsLinkWordsAndPreciseBounds) {
  const struct {
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t base;
    uint16_t link;
  } cases[] = {{true, 0, false, 215, 2},      {true, 0, true, 424, 1000},
               {true, 1, false, 205, 2},      {true, 1, true, 205, 1000},
               {false, 0, false, 2400, 9000}, {false, 0, true, 4800, 21000},
               {false, 1, false, 580, 9000},  {false, 1, true, 1160, 21000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << " " << int(c.resolution) << " " << c.deep);
    EXPECT_EQ(BaseLine1268(c.usb3, c.resolution, c.deep), c.base);
    EXPECT_EQ(LinkWord1268(c.usb3, c.deep), c.link);
  }
  EXPECT_EQ(LineLengthFor(215, 100), 216u);  // odd raised by one
  EXPECT_EQ(LineLengthFor(424, 50), 848u);
  EXPECT_EQ(LineLengthFor(4800, 1), 0xFFFEu);
  EXPECT_EQ(MaxPrecise1457(2128, 216), 587u);
  EXPECT_EQ(MaxPrecise1457(2128, 0), 0u);
  EXPECT_EQ(MinPrecise1457(215), 270000000u / (215u * 131070) + 1);
}

// The window by readout and camera (the binned crop start is 1268's x + 4, 126A's x + 8),
// and the line blocks the window sets.
TEST(Model1268Arithmetic, WindowsByReadoutAndTheBinnedCropStart) {
  const struct {
    const char* name;
    uint8_t resolution, crop;
    uint32_t w, h, x, y;
    uint16_t a600, a800;
  } cases[] = {
      {"full frame", 0, 4, 3072, 2048, 0, 0, 1, 20},
      {"full-frame region: the sensor crops, the FPGA's start fixed", 0, 8, 1024, 1024, 2048, 0, 1,
       20},
      {"1268 binned x 100", 1, 4, 512, 256, 100, 40, 26, 50},
      {"126A binned x 100", 1, 8, 512, 256, 100, 40, 27, 50},
      {"126A binned at 0", 1, 8, 1536, 1024, 0, 0, 2, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HwList l = SensorWindowList1268(c.resolution, c.w, c.h, c.x, c.y, c.crop);
    HwList crop;
    SensorCropRows1457(crop, c.resolution, c.w, c.h, c.x, c.y);
    Pairs want = PairsOf(crop);
    ASSERT_EQ(want.size(), 10u);
    want.insert(
        want.end(),
        {{0xA200, uint16_t(c.w / 4)}, {0xA400, uint16_t(c.h)}, {0xA600, c.a600}, {0xA800, c.a800}});
    EXPECT_EQ(PairsOf(l), want);
  }
  // The sensor's horizontal start of a full-frame region counts from the right edge.
  HwList crop;
  SensorCropRows1457(crop, 0, 1024, 1024, 2048, 0);
  EXPECT_EQ(PairsOf(crop)[2], (std::pair<uint16_t, uint16_t>{0x1003, 0x9C00}));
  EXPECT_EQ(PairsOf(crop)[3], (std::pair<uint16_t, uint16_t>{0x1003, 0x9D08}));
  // Line blocks by readout and depth: 512-byte blocks a line, a started block counts.
  EXPECT_EQ(PairsOf(LinePacking12List(3072, 2048, false)), (Pairs{{0x5C00, 6}, {0x5E00, 12288}}));
  EXPECT_EQ(PairsOf(LinePacking12List(3072, 2048, true)), (Pairs{{0x5C00, 12}, {0x5E00, 24576}}));
  EXPECT_EQ(PairsOf(LinePacking12List(1536, 1024, false)), (Pairs{{0x5C00, 3}, {0x5E00, 3072}}));
  EXPECT_EQ(PairsOf(LinePacking12List(1000, 32, false)), (Pairs{{0x5C00, 0x3D01}, {0x5E00, 64}}));
}

TEST(Model1268Arithmetic, RegionsAlignAndMirrorAtTheFullFrame) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t resolution;
    RoiRect aligned;
    Window1457 window;
  } cases[] = {
      {"all zero: the sensor", {0, 0, 0, 0}, 0, {0, 0, 3072, 2048}, {3072, 2048, 0, 0}},
      {"(0, 0, 1024, 1024): x start 2048, y 0",
       {0, 0, 1024, 1024},
       0,
       {0, 0, 1024, 1024},
       {1024, 1024, 2048, 0}},
      {"narrow: grown to 256 columns", {0, 0, 100, 100}, 0, {0, 0, 256, 100}, {256, 100, 2816, 0}},
      {"binned: only the rounding", {101, 41, 301, 99}, 1, {96, 40, 304, 100}, {208, 60, 96, 40}},
      {"binned all zero: the binned frame", {0, 0, 0, 0}, 1, {0, 0, 0, 0}, {1536, 1024, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RoiRect a = AlignRoi1457(c.in, c.resolution);
    uncooled_a::testing::ExpectRect(a, c.aligned);
    EXPECT_EQ(RoiWindow1457(a, c.resolution), c.window);
  }
}

// Up to FPGA 0x0500 the gate goes through trigger off and 2; later FPGAs only open it.
TEST(Model1268Arithmetic, TheTriggerGateByFpgaVersion) {
  const struct {
    bool on;
    uint16_t version;
    Pairs before, after;
  } cases[] = {
      {true, 0x0500, {{0x0A00, 0}}, {{0xEC00, 0}, {0x0A00, 2}, {0xEC00, 1}}},
      {true, 0x0501, {{0x0A00, 0}}, {{0xEC00, 1}}},
      {true, 0x0100, {{0x0A00, 0}}, {{0xEC00, 0}, {0x0A00, 2}, {0xEC00, 1}}},
      {false, 0x0500, {}, {{0x0A00, 0xFFFF}, {0xEC00, 0}}},
      {false, 0x0501, {}, {{0x0A00, 0xFFFF}, {0xEC00, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.on << " " << c.version);
    const TriggerSync1268 s = TriggerSyncLists1268(c.on, c.version);
    EXPECT_EQ(PairsOf(s.before_flush), c.before);
    EXPECT_EQ(PairsOf(s.after_flush), c.after);
  }
}

// The set-up tables: their lengths, the rows the cameras are known to receive first, the
// 5 ms pause last, and placeholders only at addresses no operation of the driver writes.
TEST(Model1268Arithmetic, SetUpTablesKeepTheirKnownRows) {
  const struct {
    std::span<const HwTriple> table;
    size_t rows;
    Pairs head;
    uint16_t first_page, last_page;
  } tables[] = {
      {SetUpTableA1268(),
       40,
       {{0x1002, 0x1100}, {0x1002, 0x1B00}, {0x1002, 0x3708}, {0x1002, 0x3800}},
       0x1002,
       0x1005},
      {SetUpTableB1268(),
       48,
       {{0x1003, 0x0C01}, {0x1005, 0xBE21}, {0x1005, 0xBF21}, {0x1005, 0xC02C}},
       0x1003,
       0x1005},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.rows);
    ASSERT_EQ(t.table.size(), t.rows);
    for (size_t i = 0; i < t.head.size(); ++i) {
      EXPECT_EQ(t.table[i], (HwTriple{kTargetFpga, t.head[i].first, t.head[i].second})) << i;
    }
    EXPECT_EQ(t.table.back(), (HwTriple{kTargetWait, kTargetWait, 5}));
    for (size_t i = t.head.size(); i + 1 < t.table.size(); ++i) {
      EXPECT_GE(t.table[i].reg, t.first_page) << i;
      EXPECT_LE(t.table[i].reg, t.last_page) << i;
      EXPECT_GE(t.table[i].value >> 8, 0xF0) << i;
    }
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row1268* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {{"M1268", 884, "SIM-M1268", &kCModel1268, true},
                           {"M1268_USB2", 885, "SIM-M1268-USB2", &kCModel1268, false},
                           {"M126A", 912, "SIM-M126A", &kCModel126A, true},
                           {"M126A_USB2", 913, "SIM-M126A-USB2", &kCModel126A, false}};

class Model1268DriverTest : public testing::IoTriggerSimTest<CModel1268, Row1268>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row1268& row() const { return *GetParam().row; }
  bool Is126A() const { return GetParam().row == &kCModel126A; }
  CModel1268& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  // Started at `resolution` in `format`, the bandwidth and frame rate set as the pipeline
  // sets them after the start.
  CModel1268& StartedAt(uint8_t resolution, uint8_t format) {
    CModel1268& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.SetPrecise(300), S_OK);
    return d;
  }
  uint32_t Pair(uint16_t high, uint16_t low) const { return Reg(high) << 16 | Reg(low); }
  // The camera holds the exposure the arithmetic gives for `t`.
  void ExpectExposureOnTheWire(const CModel1268& d, uint32_t t) {
    const Exposure1457 e = ExposureOf1457(d.Inputs(t));
    EXPECT_EQ(Pair(0x4000, 0x5000), e.frame);
    EXPECT_EQ(Pair(0xEC05, 0xEC06), e.clocks);
    EXPECT_EQ(Pair(0xEC30, 0xEC31), d.line_length() * e.shutter);
    EXPECT_EQ(Sensor(0x0234) | Sensor(0x0235) << 8 | Sensor(0x0236) << 16, e.shutter & 0x1FFFF);
    EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC26)) << 16 | Reg(0xEC25),
              uint64_t(d.min_frame()) * d.line_length());
  }
};

TEST_P(Model1268DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(Is126A() ? "M126A" : "M1268"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  size_t mark = 0;
  CModel1268& d = OpenRecord();
  EXPECT_GE(Reads(mark, 0xFFFF), 1u);
  EXPECT_EQ(Reads(mark, 0xFEFF), 2u);                   // one read: two requests
  EXPECT_EQ(Requests(mark, 0x10), Is126A() ? 1u : 0u);  // only 126A reads the revision byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0501);
  EXPECT_EQ(d.GetCaps() & kCapsFpga0500_1268, kCapsFpga0500_1268);
  EXPECT_EQ(d.m_clock_factor, 27.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), Is126A() ? 212u : 215u);
  EXPECT_EQ(d.base_line(), d.line_length());
  EXPECT_EQ(d.min_frame(), 2128u);
  EXPECT_TRUE(Writes(0).empty());  // nothing written before the start
  Unplug();
  // The neighbouring sensor's id (and any other) times out, writing nothing.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x174A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // Below 0x0500 only the trigger-delay bit; from 0x0500 the full set.
  EXPECT_EQ(OpenWithVersion(GetParam().record, GetParam().model, row(), 0x0400).GetCaps() &
                kCapsFpga0500_1268,
            kCapsOldFpga1268);
  Unplug();
  EXPECT_EQ(OpenWithVersion(GetParam().record, GetParam().model, row(), 0x0500).GetCaps() &
                kCapsFpga0500_1268,
            kCapsFpga0500_1268);
}

TEST_P(Model1268DriverTest, StartsAtBothReadoutsAndDepthsWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message()
                   << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = resolution == 0 ? 3072 : 1536, h = resolution == 0 ? 2048 : 1024;
      CModel1268& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(SensorValues(0, 0x020D), Values{resolution != 0 ? 5u : deep ? 2u : 0u});
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), resolution == 0 ? 1u
                             : Is126A()      ? 2u
                                             : 1u);  // binned (0 + 8) / 4 or (0 + 4) / 4
      EXPECT_EQ(Reg(0xA800), resolution == 0 ? 20u : 10u);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);   // the gate free-running
      EXPECT_EQ(Sensor(0x0200), 0u);     // the sensor out of standby
      EXPECT_EQ(Sensor(0x0207), 0u);     // the hold released
      EXPECT_EQ(Sensor(0x05C0), 0x2Cu);  // the second set-up table reached the camera
      EXPECT_EQ(Reg(0xEE00), 1u);
      // 1268 starts with fixed black-level rows; 126A takes the pipeline's and sets up
      // its processor (Bayer 2, interpolation 2).
      EXPECT_EQ(SensorValues(0, 0x0215), Is126A() ? Values{} : Values{0x10});
      EXPECT_EQ(SensorValues(0, 0x0216), Is126A() ? Values{} : Values{0});
      EXPECT_EQ(ValuesOf(0, 0xF400), Is126A() ? Values{2} : Values{});
      EXPECT_EQ(ValuesOf(0, 0xF600), Is126A() ? Values{2} : Values{});
      const HwList blocks = LinePacking12List(w, h, deep);
      EXPECT_EQ(Reg(0x5C00), blocks.triples()[0].value);
      EXPECT_EQ(Reg(0x5E00), blocks.triples()[1].value);
      const uint32_t base = BaseLine1268(GetParam().usb3, resolution, deep);
      EXPECT_EQ(d.base_line(), base);
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(Reg(0xEC28), LinkWord1268(GetParam().usb3, deep));
      EXPECT_EQ(d.min_frame(), MinFrame1457(resolution, h));
      ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0901}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1268DriverTest, BandwidthPreciseFrameRateExposureAndGain) {
  CModel1268& d = StartedAt(0, 0);
  const uint32_t base = BaseLine1268(GetParam().usb3, 0, false);
  const uint32_t l = LineLengthFor(base, 100);
  EXPECT_EQ(d.GetMaxFrameRate(), 270000000u / (2128 * l));
  EXPECT_EQ(d.GetMinFrameRate(), 270000000u / (base * 131070) + 1);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(base, 50));
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{d.line_length()});
  EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{LinkWord1268(GetParam().usb3, false)});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  for (const uint32_t t : {17u, 10000u, 2000000u}) {
    SCOPED_TRACE(t);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one bulk pair request
    ExpectExposureOnTheWire(d, t);
  }
  EXPECT_EQ(Sensor(0x0234), 8u);  // 2 s stretches the frame
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x021F), Values{200});
  EXPECT_EQ(SensorValues(mark, 0x0220), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0207), (Values{1, 0}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused line-length or link word is answered, and the frame rate is not re-applied
// over a line length the camera does not have.
TEST_P(Model1268DriverTest, ARefusedBandwidthWriteIsAnsweredAndSkipsTheFrameRate) {
  CModel1268& d = StartedAt(0, 0);
  for (const uint32_t through :
       {2u, 3u}) {  // the line blocks go through; then 0x8000 or 0xEC28 fails
    SCOPED_TRACE(through);
    camsim::Faults faults;
    faults.stall_after = through;
    faults.stall_next = 8;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  }
  // A refused exposure list is answered.
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
}

TEST_P(Model1268DriverTest, BlackLevelByCamera) {
  CModel1268& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  if (!Is126A()) {
    EXPECT_EQ(d.SetBlackLevel(16), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  ASSERT_EQ(d.SetBlackLevel(16), S_OK);  // 8 bits: times 16
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x1002, 0x1500}, {0x1002, 0x1601}}));
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(16), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x1002, 0x1510}, {0x1002, 0x1600}}));
  // A refused first word is answered even though the second went through.
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBlackLevel(16)));
  cam->SetFaults({});
}

TEST_P(Model1268DriverTest, DepthAndRegion) {
  CModel1268& d = StartedAt(0, 0);
  // At the full frame a depth change runs the start-up again, with the deep line length.
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200).front(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x020D), Values{2});
  EXPECT_EQ(Reg(0x8000), LineLengthFor(BaseLine1268(GetParam().usb3, 0, true), 100));
  EXPECT_EQ(Reg(0xEC28), LinkWord1268(GetParam().usb3, true));
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // (0, 0, 1024, 1024): the sensor's horizontal start 2048 from the right edge, vertical 0,
  // frames of the region's size.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 1024}));
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(Reg(0xA400), 1024u);
  EXPECT_EQ(Sensor(0x039C) | Sensor(0x039D) << 8, 2048u);
  EXPECT_EQ(Sensor(0x03A0) | Sensor(0x03A1) << 8, 0u);
  EXPECT_EQ(d.min_frame(), 1104u);
  EXPECT_EQ(Reg(0x5E00), LinePacking12List(1024, 1024, false).triples()[1].value);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the bandwidth re-applied the exposure
  EXPECT_EQ(ReadFrames(d, 1, 1024, 1024, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 768u);
  EXPECT_EQ(Reg(0xA400), 2048u);
  Unplug();
  // Binned: the depth word alone; a region at x 100 starts the FPGA's crop at the
  // camera's offset.
  CModel1268& b = StartedAt(1, 0);
  b.m_pixel_format = 2;
  mark = cam->trace().Mark();
  b.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  b.m_pixel_format = 0;
  b.SetHighBitDepth(false);
  b.WriteRoiRegisters({100, 40, 612, 296});
  EXPECT_EQ(Reg(0xA600), Is126A() ? 27u : 26u);
  EXPECT_EQ(Reg(0xA800), 50u);
  EXPECT_EQ(Reg(0xA200), 128u);
  EXPECT_EQ(b.min_frame(), 2200u);
  EXPECT_EQ(ReadFrames(b, 1, 512, 256, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1268DriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  CModel1268& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // the legacy stop and start around it
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(StreamResets(mark), 2u);  // two flushes, no stream reset of its own
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark),
            (group2::testing::WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(ReadFrames(d, 3, 3072, 2048, 1, buffer_, 68).size(), 3u);
  // External trigger without the mixed flag: the count and no pulse.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 5}}));
  // 0xFFFF runs free without stopping the stream; 0 re-arms through video with it held.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Requests(mark, 0x01), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure re-applied
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // The sequencer: step exposure and gain code + 1; 0 steps re-apply exposure and gain.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 1000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  const Exposure1457 e = ExposureOf1457(d.Inputs(10000));
  EXPECT_EQ(Pair(0xEC41, 0xEC42), 270000u);
  EXPECT_EQ(Reg(0xEC43), e.shutter);
  EXPECT_EQ(Pair(0xEC45, 0xEC44), e.frame);
  EXPECT_EQ(Pair(0xEC38, 0xEC39), d.line_length() * e.shutter);
  EXPECT_EQ(Reg(0xEC40), 201u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);  // the step's pairs one register at a time
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_FALSE(SensorValues(mark, 0x021F).empty());
  // Back to video: the gate free-running, trigger off, the mixed flag and sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(ReadFrames(d, 1, 3072, 2048, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Up to FPGA 0x0500 the trigger gate takes 2 behind trigger off; later FPGAs open it at 0.
TEST_P(Model1268DriverTest, TheTriggerGateFollowsTheFpgaVersion) {
  for (const uint16_t version : {uint16_t(0x0500), uint16_t(0x0501)}) {
    SCOPED_TRACE(version);
    CModel1268& d = OpenWithVersion(GetParam().record, GetParam().model, row(), version);
    stream_ = Stream();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    d.m_trigger_mode = 1;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    const bool old = version <= 0x0500;
    EXPECT_EQ(ValuesOf(mark, 0x0A00), old ? (Values{0, 2}) : Values{0});
    EXPECT_EQ(ValuesOf(mark, 0xEC00), old ? (Values{0, 1}) : Values{1});
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_EQ(ReadFrames(d, 1, 3072, 2048, 1, buffer_, 68).size(), 1u);
    Unplug();
  }
}

// A refused count sends no pulse; a cancel that fails half-way answers its failure and
// still restarts the stream it stopped.
TEST_P(Model1268DriverTest, ARefusedCountSendsNoPulseAndAFailedCancelRestartsTheStream) {
  CModel1268& d = StartedAt(0, 0);
  ExpectARefusedCountSendsNoPulseAndARefusedCancelRestarts(d, 0x01);  // the legacy stop and start
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 3072, 2048, 1, buffer_, 68).size(), 1u);
}

// The I/O lines through the camera's I/O interface on the 27-tick clock, and the strobe's
// delay and duration in ticks.
TEST_P(Model1268DriverTest, TheIoLinesAndTheStrobeRunOnTheTwentySevenTickClock) {
  ExpectTheIoLinesAndTheStrobeOnTheClock(StartedAt(0, 0), 27);
}

// Before the first frame-rate set (precise 0) and with a line length of 0 an exposure
// still goes out whole: the frame at vmaxMin, one line, no division.
TEST_P(Model1268DriverTest, PreciseZeroAndLineLengthZeroNeverDivide) {
  CModel1268& d = StartedAt(0, 0);
  d.m_precise = 0;
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Pair(0x4000, 0x5000), d.min_frame());
  ExpectExposureOnTheWire(d, 10000);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  EXPECT_EQ(Pair(0xEC45, 0xEC44), d.min_frame());
}

// A start in trigger mode arms the gate with the remembered source after 0xEE00.
TEST_P(Model1268DriverTest, AStartInTriggerModeArmsTheGate) {
  CModel1268& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(Reg(0x0A00), 0u);
}

// A refused set-up row ends the start: no readout rows, no run rows, no 0xEE00.
TEST_P(Model1268DriverTest, ARefusedSetUpRowEndsTheStart) {
  CModel1268& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_after = 10;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1268DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
