// The 3072 x 2048 colour camera 1457: its arithmetic against the camera's numbers (the
// exposure-line conversion and the exposure with precise 0, line length 0, the stretched
// frame and saturated ticks; gain codes; line lengths, frame bounds, windows, the ring,
// regions, black level), then the driver on its simulated camera over both records: open
// on the chip id (a wrong one times out and writes nothing), start at both readouts and
// depths with stamped frames, bandwidth and precise frame rate, exposure and gain on the
// wire, depth and region, software and external triggering with counts, the strobe on the
// 27-tick clock, the sequencer, stop; and the refusals the driver answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_1457.h"
#include "models/common/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// The last value each register of a list received.
uint32_t ValueIn(const HwList& l, uint16_t target, uint16_t reg) {
  uint32_t v = 0xFFFFFFFFu;
  for (const HwTriple& t : l.triples())
    if (t.target == target && t.reg == reg) v = t.value;
  return v;
}
uint32_t Fpga(const HwList& l, uint16_t reg) { return ValueIn(l, kTargetFpga, reg); }
// Sensor page `page` address `address` as the bridge rows carry it.
uint32_t PageData(const HwList& l, uint8_t page, uint8_t address) {
  uint32_t v = 0xFFFFFFFFu;
  for (const HwTriple& t : l.triples())
    if (t.reg == 0x1000 + page && (t.value >> 8) == address) v = t.value & 0xFF;
  return v;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1457Arithmetic, TheExposureLineConversionCountsFromItsOffset) {
  const struct {
    const char* name;
    uint32_t t, line;
    uint8_t resolution;
    bool deep;
    int64_t lines;
  } cases[] = {
      {"17 us at 8 bits, L 230: (459 - 235) / 230 is 0", 17, 230, 0, false, 0},
      {"10 ms at 8 bits", 10000, 230, 0, false, 1172},
      {"deep: offset 151", 17, 430, 0, true, 0},
      {"deep 1 ms", 1000, 430, 0, true, 62},
      {"binned: offset 142 at either depth", 100, 205, 1, true, 12},
      {"shorter than the offset: negative, truncated toward zero", 1, 10, 0, false, -20},
      {"line length 0 never divides", 10000, 0, 0, false, 0},
      {"the longest exposure at the shortest line", 15000000, 2, 0, false, 202499882},
      {"past 32 bits stays a 64-bit count", 0xFFFFFFFFu, 2, 0, false, 57982058365},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpoTimeToLines1(c.t, c.line, c.resolution, c.deep), c.lines);
    const uint32_t want = c.lines < 1 ? 1u : c.lines > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(c.lines);
    EXPECT_EQ(ExposureLines1(c.t, c.line, c.resolution, c.deep), want);
  }
}

TEST(Model1457Arithmetic, ExposureCountsBackFromTheFrameThePreciseValueAsks) {
  const struct {
    const char* name;
    ExposureInputs1457 in;
    Exposure1457 want;
  } cases[] = {
      {"17 us: 0 lines is one line, shs = vmax - 1", {17, 230, 300, 2128, 0, false}, {459, 1, 3913, 3912, 1940971}},
      {"10 ms at 30 fps", {10000, 230, 300, 2128, 0, false}, {270000, 1172, 3913, 2741, 1671430}},
      {"longer than vmax - 8 lines stretches the frame", {1000000, 230, 300, 2128, 0, false},
       {27000000, 117390, 117398, 8, 1042980}},
      {"at vmax - 7 lines the frame stretches by one line", {33283, 230, 300, 2128, 0, false},
       {898641, 3906, 3914, 8, 1043019}},
      {"at vmax - 8 lines it still counts back", {33274, 230, 300, 2128, 0, false},
       {898398, 3905, 3913, 8, 1043032}},
      {"a fast precise value leaves vmax at vmaxMin", {10000, 230, 2000, 2128, 0, false},
       {270000, 1172, 2128, 956, 1260880}},
      {"precise 0: vmaxMin", {10000, 230, 0, 2128, 0, false}, {270000, 1172, 2128, 956, 1260880}},
      {"line length 0: one line at vmaxMin, no read-out time", {10000, 0, 300, 2128, 0, false},
       {270000, 1, 2128, 2127, 0}},
      {"ticks past 32 bits saturate, the frame at 0xFFFFFFFF", {0xFFFFFFFFu, 2, 300, 2128, 0, false},
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 8, 0xFFFFFFFFull + 9056}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1457 e = ExposureOf1457(c.in);
    EXPECT_EQ(e.clocks, c.want.clocks);
    EXPECT_EQ(e.lines, c.want.lines);
    EXPECT_EQ(e.frame, c.want.frame);
    EXPECT_EQ(e.shutter, c.want.shutter);
    EXPECT_EQ(e.readout, c.want.readout);
  }
}

TEST(Model1457Arithmetic, ExposureListsCarryEveryWordInTheCamerasOrder) {
  const Exposure1457 e{.clocks = 0x12345678, .lines = 5, .frame = 0x0001ABCD, .shutter = 0x00018765,
                       .readout = 0x0000BEEF12345678};
  const HwList l = ExposureList1457(e);
  ASSERT_EQ(l.triples().size(), 14u);
  const std::vector<std::pair<uint16_t, uint16_t>> want = {
      {0x1002, 0x0701}, {0x1002, 0x3465}, {0x1002, 0x3587}, {0x1002, 0x3601}, {0x1002, 0x0700},
      {0x0500, 0x0001}, {0x0600, 0xABCD}, {0xEC06, 0x1234}, {0xEC10, 0x5678}, {0xEC30, 0x8765},
      {0xEC31, 0x0001}, {0xEC24, 0xBEEF}, {0xEC0C, 0x1234}, {0xEC25, 0x5678}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(l.triples()[i], (HwTriple{kTargetFpga, want[i].first, want[i].second})) << i;
  }
  // The step's list: index, ticks, shutter bit 16 apart from its low word, vmax, and the
  // shutter in ticks of the line (L x shs).
  const HwList s = SequencerExposureList1457(3, e, 230);
  ASSERT_EQ(s.triples().size(), 9u);
  EXPECT_EQ(s.triples()[0], (HwTriple{kTargetFpga, 0xEC52, 3}));
  EXPECT_EQ(Fpga(s, 0xEC44), 0x1234u);
  EXPECT_EQ(Fpga(s, 0xEC46), 0x5678u);
  EXPECT_EQ(Fpga(s, 0xEC47), 1u);
  EXPECT_EQ(Fpga(s, 0xEC48), 0x8765u);
  EXPECT_EQ(Fpga(s, 0xEC49), 1u);
  EXPECT_EQ(Fpga(s, 0xEC4A), 0xABCDu);
  EXPECT_EQ(Fpga(s, 0xEC40) << 16 | Fpga(s, 0xEC41), 230u * 0x18765);
}

TEST(Model1457Arithmetic, GainCodesFloorAtUnity) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {150, 35}, {200, 60}, {5000, 340}, {65535, 563}, {50, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kTenthDb0142Gain, c.gain), c.code);
    const HwList l = GainList1457(c.gain);
    ASSERT_EQ(l.triples().size(), 4u);
    EXPECT_EQ(l.triples().front(), (HwTriple{kTargetFpga, 0x1002, 0x7001}));
    EXPECT_EQ(PageData(l, 2, 0x1F), c.code & 0xFFu);
    EXPECT_EQ(PageData(l, 2, 0x20), uint32_t(c.code >> 8));
    EXPECT_EQ(l.triples().back(), (HwTriple{kTargetFpga, 0x1002, 0x7000}));
  }
}

TEST(Model1457Arithmetic, LineLengthsAndPreciseBounds) {
  const struct {
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t base;
  } bases[] = {{true, 0, false, 230}, {true, 0, true, 430},  {true, 1, false, 205}, {true, 1, true, 205},
               {false, 0, false, 2400}, {false, 0, true, 4800}, {false, 1, false, 580}, {false, 1, true, 1160}};
  for (const auto& b : bases) {
    SCOPED_TRACE(::testing::Message() << b.usb3 << " " << int(b.resolution) << " " << b.deep);
    EXPECT_EQ(BaseLine1457(b.usb3, b.resolution, b.deep), b.base);
  }
  // USB 2 deep at 100 %: 4800; at 1 % 480,000 is held at 0xFFFE.
  EXPECT_EQ(LineLengthFor(BaseLine1457(false, 0, true), 100), 4800u);
  EXPECT_EQ(LineLengthFor(BaseLine1457(false, 0, true), 1), 0xFFFEu);
  EXPECT_EQ(LineLengthFor(BaseLine1457(true, 1, false), 30), 684u);  // 683 raised to even
  EXPECT_EQ(MinFrame1457(0, 2048), 2128u);
  EXPECT_EQ(MinFrame1457(0, 32), 112u);
  EXPECT_EQ(MinFrame1457(1, 1024), 2200u);
  EXPECT_EQ(MaxPrecise1457(2128, 230), 551u);
  EXPECT_EQ(MaxPrecise1457(2128, 0), 0u);  // line length 0: no bound rather than a division by 0
  EXPECT_EQ(MaxPrecise1457(0, 230), 0u);
  EXPECT_EQ(MinPrecise1457(230), 9u);
  EXPECT_EQ(MinPrecise1457(0xFFFE), 1u);
  EXPECT_EQ(MinPrecise1457(0), 1u);
}

TEST(Model1457Arithmetic, ReadoutsWindowsAndTheRing) {
  HwList m = ReadoutModeList1457(0, true);
  EXPECT_EQ(Fpga(m, 0x0400), 0u);
  EXPECT_EQ(PageData(m, 2, 0x0D), 2u);
  EXPECT_EQ(PageData(m, 2, 0x59), 2u);
  EXPECT_EQ(PageData(ReadoutModeList1457(0, false), 2, 0x59), 0u);
  m = ReadoutModeList1457(1, false);
  EXPECT_EQ(m.triples().size(), 7u);
  EXPECT_EQ(Fpga(m, 0x0400), 1u);
  EXPECT_EQ(PageData(m, 2, 0x0D), 5u);
  EXPECT_EQ(PageData(m, 2, 0x0E), 0x23u);
  // The full frame: the sensor crops at (x, y) with w + 34 columns and h + 16 rows.
  HwList w = SensorWindowList1457(0, 256, 2048, 0x1234, 0x0056);
  ASSERT_EQ(w.triples().size(), 14u);
  EXPECT_EQ(w.triples()[0], (HwTriple{kTargetFpga, 0x1003, 0xA501}));
  EXPECT_EQ(w.triples()[1], (HwTriple{kTargetFpga, 0x1003, 0xA401}));
  EXPECT_EQ(PageData(w, 3, 0x9C) | PageData(w, 3, 0x9D) << 8, 0x1234u);
  EXPECT_EQ(PageData(w, 3, 0xA0) | PageData(w, 3, 0xA1) << 8, 0x56u);
  EXPECT_EQ(PageData(w, 3, 0x9E) | PageData(w, 3, 0x9F) << 8, 290u);
  EXPECT_EQ(PageData(w, 3, 0xA2) | PageData(w, 3, 0xA3) << 8, 2064u);
  EXPECT_EQ(Fpga(w, 0x0800), 64u);
  EXPECT_EQ(Fpga(w, 0x0900), 2048u);
  EXPECT_EQ(Fpga(w, 0x0A00), 3u);
  EXPECT_EQ(Fpga(w, 0x0B00), 19u);
  // Binned: the sensor's whole area, the FPGA's crop at (x + 8) / 4 and y + 9.
  w = SensorWindowList1457(1, 1536, 1024, 0, 0);
  EXPECT_EQ(PageData(w, 3, 0x9E) | PageData(w, 3, 0x9F) << 8, 0x0C20u);
  EXPECT_EQ(PageData(w, 3, 0xA2) | PageData(w, 3, 0xA3) << 8, 0x0810u);
  EXPECT_EQ(Fpga(w, 0x0A00), 2u);
  EXPECT_EQ(Fpga(w, 0x0B00), 9u);
  EXPECT_EQ(Fpga(SensorWindowList1457(1, 512, 256, 100, 40), 0x0A00), 27u);
  // The ring: the slot rounded to 8 bytes in 0xB800, its high word, the ring's bytes;
  // the transfer in 16-byte units at 8 bits, 8-byte units deep, + 4.
  const struct {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t count;
    uint32_t slot, ring;
    uint16_t rest, blocks;
  } rings[] = {{3072, 2048, false, false, 80, 0x601000, 0x1E050000, 0x0400, 6144},
               {1536, 1024, true, false, 161, 0x301000, 0x1E3A1000, 0x0400, 6144},
               {3072, 2048, false, true, 80, 0x601000, 0x1E050000, 0x0400, 6144}};
  for (const auto& r : rings) {
    SCOPED_TRACE(::testing::Message() << r.w << " x " << r.h << " " << r.deep << " " << r.realtime);
    const DdrFrames1457 d = ConfigDdrFrames1457(r.w, r.h, r.deep, r.realtime);
    EXPECT_EQ(d.count, r.count);
    EXPECT_EQ(Fpga(d.ring, 0xB600), r.realtime ? 0u : r.count);
    EXPECT_EQ(Fpga(d.ring, 0xB800), r.slot & 0xFFF8);
    EXPECT_EQ(Fpga(d.ring, 0xBA00), r.slot >> 16);
    EXPECT_EQ(Fpga(d.ring, 0xBC00) | Fpga(d.ring, 0xBE00) << 16, r.ring);
    EXPECT_EQ(d.transfer[0], (std::array<uint16_t, 2>{0x5A00, r.rest}));
    EXPECT_EQ(d.transfer[1], (std::array<uint16_t, 2>{0x5C00, r.blocks}));
    EXPECT_EQ(d.transfer[2], (std::array<uint16_t, 2>{0x5E00, 0}));
  }
}

TEST(Model1457Arithmetic, RegionsAlignGrowAndMirror) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t resolution;
    RoiRect aligned;
    Window1457 window;
  } cases[] = {
      {"all zero at the full frame: the sensor", {0, 0, 0, 0}, 0, {0, 0, 3072, 2048}, {3072, 2048, 0, 0}},
      {"near the right edge: left = 3072 - 256", {3000, 0, 3072, 2048}, 0, {2816, 0, 3072, 2048},
       {256, 2048, 0, 0}},
      {"rounded to the grid, x from the right edge", {17, 9, 527, 263}, 0, {16, 8, 528, 264}, {512, 256, 2544, 8}},
      {"too low: grown by 32 rows downward", {0, 100, 512, 110}, 0, {0, 100, 512, 132}, {512, 32, 2560, 100}},
      {"too low near the bottom: grown upward", {0, 2040, 512, 2048}, 0, {0, 2016, 512, 2048},
       {512, 32, 2560, 2016}},
      {"binned: only the rounding, all zero stays", {0, 0, 0, 0}, 1, {0, 0, 0, 0}, {1536, 1024, 0, 0}},
      {"binned: x from the left", {100, 41, 300, 99}, 1, {96, 40, 304, 100}, {208, 60, 96, 40}},
      {"a region off the frame writes the whole readout", {0, 0, 4000, 2048}, 0, {0, 0, 3072, 2048},
       {3072, 2048, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RoiRect a = AlignRoi1457(c.in, c.resolution);
    uncooled_a::testing::ExpectRect(a, c.aligned);
    EXPECT_EQ(RoiWindow1457(c.in.right > 3072 ? c.in : a, c.resolution), c.window);
  }
}

TEST(Model1457Arithmetic, BlackLevelShiftsBelowDeep) {
  EXPECT_EQ(BlackLevelWords1457(0x10, false), (std::array<uint16_t, 2>{0x1500, 0x1601}));
  EXPECT_EQ(BlackLevelWords1457(0x123, true), (std::array<uint16_t, 2>{0x1523, 0x1601}));
  EXPECT_EQ(BlackLevelWords1457(0xFFF, true), (std::array<uint16_t, 2>{0x15FF, 0x160F}));
  EXPECT_EQ(BlackLevelWords1457(0xFFF, false), (std::array<uint16_t, 2>{0x15F0, 0x160F}));
}

// ---- Driver on the simulated camera -------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M1457", 488, "SIM-M1457", true}, {"M1457_USB2", 489, "SIM-M1457-USB2", false}};

class Model1457DriverTest : public testing::IoTriggerSimTest<CModel1457, Row1457>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1457& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1457); }
  // Started at `resolution` in `format`, the bandwidth and frame rate set as the pipeline
  // sets them after the start.
  CModel1457& StartedAt(uint8_t resolution, uint8_t format) {
    CModel1457& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.SetPrecise(300), S_OK);
    return d;
  }
  uint32_t Pair(uint16_t high, uint16_t low) const { return Reg(high) << 16 | Reg(low); }
  // The camera holds the exposure the arithmetic gives for `t`.
  void ExpectExposureOnTheWire(const CModel1457& d, uint32_t t) {
    const Exposure1457 e = ExposureOf1457({t, d.line_length(), d.m_precise, d.min_frame(), d.index(),
                                           d.PlbIsHighDepth()});
    EXPECT_EQ(Pair(0x0500, 0x0600), e.frame);
    EXPECT_EQ(Pair(0xEC06, 0xEC10), e.clocks);
    EXPECT_EQ(Pair(0xEC31, 0xEC30), e.shutter);
    EXPECT_EQ(Sensor(0x0234) | Sensor(0x0235) << 8 | Sensor(0x0236) << 16, e.shutter & 0x1FFFF);
    EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC0C)) << 16 | Reg(0xEC25), e.readout);
  }
};

TEST_P(Model1457DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1457"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1457& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0501);
  EXPECT_EQ(d.GetCaps() & kCapsFpga0500, kCapsFpga0500);
  EXPECT_EQ(d.m_clock_factor, 27.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), 212u);
  EXPECT_EQ(d.min_frame(), 2128u);
  EXPECT_TRUE(Writes(0).empty());  // nothing written before the start
  Unplug();
  // The neighbouring sensor's id (and any other) times out, writing nothing.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1457, 0x174A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1457DriverTest, BelowVersion0500TheCapabilityBitsStayOff) {
  CModel1457& d = OpenWithVersion(GetParam().record, GetParam().model, kCModel1457, 0x0400);
  EXPECT_EQ(d.GetCaps() & kCapsFpga0500, 0u);
}

TEST_P(Model1457DriverTest, StartsAtBothReadoutsAndDepthsWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = resolution == 0 ? 3072 : 1536, h = resolution == 0 ? 2048 : 1024;
      CModel1457& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{resolution});
      EXPECT_EQ(Reg(0x0800), w / 4);
      EXPECT_EQ(Reg(0x0900), h);
      EXPECT_EQ(Reg(0x0A00), resolution == 0 ? 3u : 2u);
      EXPECT_EQ(Reg(0x0B00), resolution == 0 ? 19u : 9u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // table C left the stream running
      EXPECT_EQ(Sensor(0x0200), 0u);    // and the sensor out of standby
      EXPECT_EQ(Sensor(0x05DA), 6u);    // table B's last row reached the camera
      EXPECT_EQ(Reg(0xF400), 4u);       // the processor: Bayer 4, demosaic 2
      EXPECT_EQ(Reg(0xF600), 2u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      const DdrFrames1457 ring = ConfigDdrFrames1457(w, h, deep, false);
      EXPECT_EQ(Reg(0xB600), ring.count);
      EXPECT_EQ(d.ring_count(), ring.count);
      const uint32_t base = BaseLine1457(GetParam().usb3, resolution, deep);
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));  // binned 205 raised to even
      EXPECT_EQ(Reg(0x0700), d.line_length());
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

TEST_P(Model1457DriverTest, BandwidthPreciseFrameRateExposureAndGain) {
  CModel1457& d = StartedAt(0, 0);
  const uint32_t base = BaseLine1457(GetParam().usb3, 0, false);
  EXPECT_EQ(d.GetMaxFrameRate(), 270000000u / (2128 * base));
  EXPECT_EQ(d.GetMinFrameRate(), 270000000u / (base * 131070) + 1);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(base, 50));
  EXPECT_EQ(Reg(0x0700), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the exposure again at the new line length
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  for (const uint32_t t : {17u, 10000u, 2000000u}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    ExpectExposureOnTheWire(d, t);
  }
  EXPECT_EQ(Pair(0xEC31, 0xEC30), 8u);  // 2 s stretches the frame
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x021F), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0220), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0270), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(0x10), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0215), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0216), Values{1});
  // Refused writes are answered: the exposure list, and the bandwidth's line length (the
  // request is sent twice before it counts as failed).
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  faults = {};
  faults.stall_after = 4;  // the ring list and the three transfer words go through
  faults.stall_next = 8;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, false)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1457DriverTest, DepthAndRegion) {
  CModel1457& d = StartedAt(0, 0);
  // At the full frame a depth change runs the start-up again, with the deep line length.
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200).front(), 1u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  EXPECT_FALSE(ValuesOf(mark, 0x0400).empty());
  EXPECT_EQ(Reg(0x0700), BaseLine1457(GetParam().usb3, 0, true));
  EXPECT_EQ(SensorValues(mark, 0x0259).back(), 2u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // A region: the sensor's crop counted from the right edge, frames of its size.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({17, 9, 527, 263}));
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0900), 256u);
  EXPECT_EQ(Sensor(0x039C) | Sensor(0x039D) << 8, 2544u);
  EXPECT_EQ(d.min_frame(), 336u);
  EXPECT_EQ(Reg(0xB600), ConfigDdrFrames1457(512, 256, false, false).count);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the bandwidth re-applied the exposure
  EXPECT_EQ(ReadFrames(d, 1, 512, 256, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 768u);
  EXPECT_EQ(Reg(0x0900), 2048u);
  // No separate still readout: the still switch writes nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  Unplug();
  // Binned: the depth word alone, and the FPGA crops.
  CModel1457& b = StartedAt(1, 0);
  b.m_pixel_format = 2;
  mark = cam->trace().Mark();
  b.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0x0400).empty());
  b.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0A00), 2u);
  EXPECT_EQ(Reg(0x0B00), 9u);
  EXPECT_EQ(Reg(0x0800), 384u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1457DriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  CModel1457& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 2}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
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
  // A count of 0 is refused by the I/O part; 0xFFFF runs free; 0 re-arms through video.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0, 2}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 0, 1}));
  EXPECT_EQ(Requests(mark, 0x89), 2u);  // paused and resumed
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // The sequencer: step exposure and gain code + 1; 0 steps re-apply exposure and gain.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Pair(0xEC44, 0xEC46), 270000u);
  const Exposure1457 e = ExposureOf1457({10000, d.line_length(), d.m_precise, d.min_frame(), 0, false});
  EXPECT_EQ(Reg(0xEC48), e.shutter);
  EXPECT_EQ(Pair(0xEC40, 0xEC41), d.line_length() * e.shutter);
  EXPECT_EQ(Reg(0xEC43), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  EXPECT_FALSE(SensorValues(mark, 0x021F).empty());
  // Back to video: trigger off, the stream free-running, the mixed flag and sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 3072, 2048, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1457DriverTest, ARefusedCountSendsNoPulseAndARefusedRearmResumesTheStream) {
  CModel1457& d = StartedAt(0, 0);
  ExpectARefusedCountSendsNoPulseAndARefusedCancelRestarts(d, 0x89);  // the pause and its release
}

// The I/O lines through the camera's I/O interface on the 27-tick clock, and the strobe's
// delay and duration in ticks.
TEST_P(Model1457DriverTest, TheIoLinesAndTheStrobeRunOnTheTwentySevenTickClock) {
  ExpectTheIoLinesAndTheStrobeOnTheClock(StartedAt(0, 0), 27);
}

// Before the first frame-rate set (precise 0) and with a line length of 0 an exposure still
// goes out whole: the frame at vmaxMin, one line, no division.
TEST_P(Model1457DriverTest, PreciseZeroAndLineLengthZeroNeverDivide) {
  CModel1457& d = StartedAt(0, 0);
  d.m_precise = 0;
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Pair(0x0500, 0x0600), d.min_frame());
  ExpectExposureOnTheWire(d, 10000);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  EXPECT_EQ(Pair(0xEC49, 0xEC4A), d.min_frame());
  EXPECT_EQ(d.GetMaxFrameRate(), 270000000u / (d.min_frame() * d.line_length()));
}

// In realtime mode the ring holds no frames: 0xB600 = 0 whenever the window is written.
TEST_P(Model1457DriverTest, RealtimeModeEmptiesTheRing) {
  CModel1457& d = StartedAt(0, 0);
  d.m_realtime = 1;
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xB600), 0u);
  d.m_realtime = 0;
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xB600), ConfigDdrFrames1457(3072, 2048, false, false).count);
}

// A start in trigger mode re-arms the trigger with the remembered source after 0xEE00.
TEST_P(Model1457DriverTest, AStartInTriggerModeArmsTheTrigger) {
  CModel1457& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(0, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(Reg(0x0100), 2u);
}

// A refused start table ends the start: no readout rows, no processor, no 0xEE00.
TEST_P(Model1457DriverTest, ARefusedStartTableEndsTheStart) {
  CModel1457& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0400).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1457DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
