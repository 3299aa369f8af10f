// Camera 1522: its arithmetic against the camera's numbers (the exposure offset below and
// from 14 us, the 8-line margin and the 24-bit frame length, precise 0 and line length 0,
// ticks that saturate; the line length by resolution, format and link; the window and
// crop of each resolution; the frame memory by packing; the start groups), then the
// driver on its simulated camera over both records: open on chip id 0x304B (a wrong one
// times out), start at every resolution and format with stamped frames, still switching
// while streaming, bandwidth and the precise frame rate, exposure, gain, depth, region,
// software and external trigger with counts, strobe, the sequencer, the thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_150f.h"
#include "models/common/model_1522.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// The last words of a register pair in a list, high half first.
uint64_t Pair32(const HwList& l, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1522Arithmetic, ExposureOffsetLinesFrameAndReadoutWait) {
  // Full frame at 100 % over USB 3 in 8 bits: L 1042, shortest frame 3042 lines; one
  // readout is 1042 x 3042 x 50 / 74.25 = 2,134,521 ticks, 11 lines 7718 ticks.
  const struct {
    const char* name;
    ExposureInputs1522 in;
    uint32_t offset, lines, frame, shutter;
    uint64_t expo, wait;  // as the registers carry them
  } cases[] = {
      {"10 us: offset 9, one line", {10, 1042, 280, 3042, 3042}, 9, 1, 3042, 3041, 50, 2134521 - 500},
      {"13 us: offset 12", {13, 1042, 280, 3042, 3042}, 12, 1, 3042, 3041, 50, 2134521 - 650},
      {"14 us: offset 14, 0 ticks", {14, 1042, 280, 3042, 3042}, 14, 1, 3042, 3041, 0, 2134521 - 700},
      {"0 us: offset 0, never t - 1 wrapped", {0, 1042, 280, 3042, 3042}, 0, 1, 3042, 3041, 50, 2134521},
      {"10 ms", {10000, 1042, 280, 3042, 3042}, 14, 712, 3042, 2330, 499300, 2134521 - 500000},
      {"one line below the margin", {42578, 1042, 280, 3042, 3042}, 14, 3033, 3042, 9, 42564 * 50, 7718},
      {"at the margin: frame = lines + 8, shutter 8", {42592, 1042, 280, 3042, 3042}, 14, 3034, 3042, 8,
       42578 * 50, 7718},
      {"longer than the frame: lines + 8, shutter 8, the shortest wait", {2000000, 1042, 280, 3042, 3042}, 14,
       142513, 142521, 8, 99999300, 7718},
      {"a slow precise value lengthens the frame", {10000, 1042, 10, 3042, 3042}, 14, 712, 71257, 70545, 499300,
       2134521 - 500000},
      {"precise 0: the shortest frame", {10000, 1042, 0, 3042, 3042}, 14, 712, 3042, 2330, 499300,
       2134521 - 500000},
      {"line length 0: one line, no division, no wait", {10000, 0, 280, 3042, 3042}, 14, 1, 3042, 3041, 499300, 0},
      {"the frame length stops at 24 bits, the ticks at 32", {300000000, 100, 280, 3042, 3042}, 14, 222749990,
       0xFFFFFF, 8, 0xFFFFFFFFu, 740},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1522 e = ExposureOf1522(c.in);
    EXPECT_EQ(e.offset_us, c.offset);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame_lines, c.frame);
    EXPECT_EQ(e.shutter_line, c.shutter);
    const HwList l = ExposureList1522(e);
    ASSERT_EQ(l.triples().size(), 13u);
    EXPECT_EQ(Pair32(l, 0xEC06, 0xEC10), c.expo);
    EXPECT_EQ(Pair32(l, 0, 0xEC26), c.offset * 50);
    EXPECT_EQ(Pair32(l, 0xEC0C, 0xEC25), c.wait);
  }
  // The sensor rows inside the hold at page 2 address 0x08, low byte first; then the
  // FPGA's in the camera's order.
  const Pairs rows = PairsOf(ExposureList1522({.frame_lines = 0x123456, .shutter_line = 0x0A8C}));
  EXPECT_EQ(Pairs(rows.begin(), rows.begin() + 8),
            (Pairs{{0x1002, 0x0801}, {0x1002, 0x8D8C}, {0x1002, 0x8E0A}, {0x1002, 0x8F00}, {0x1002, 0x1056},
                   {0x1002, 0x1134}, {0x1002, 0x1212}, {0x1002, 0x0800}}));
  std::vector<uint32_t> regs;
  for (size_t i = 8; i < rows.size(); ++i) regs.push_back(rows[i][0]);
  EXPECT_EQ(regs, (Values{0xEC06, 0xEC10, 0xEC26, 0xEC0C, 0xEC25}));
  // Sequencer steps: t less 3 us, 1 us at and below 3 (0 included).
  EXPECT_EQ(SequencerTicks1522(20000, 50), 19997u * 50);
  EXPECT_EQ(SequencerTicks1522(4, 50), 50u);
  EXPECT_EQ(SequencerTicks1522(3, 50), 50u);
  EXPECT_EQ(SequencerTicks1522(0, 50), 50u);
}

TEST(Model1522Arithmetic, LineLengthByResolutionFormatAndLink) {
  using P = Packing1522;
  const struct {
    bool usb3;
    uint8_t resolution;
    P packing;
    bool deep;
    uint32_t base;
  } cases[] = {
      {true, 0, P::kOneByte, false, 1041},  {true, 0, P::kPacked12, true, 1250}, {true, 0, P::kTwoBytes, true, 1595},
      {true, 1, P::kTwoBytes, true, 1041},  {true, 2, P::kPacked12, true, 1041}, {false, 0, P::kOneByte, false, 9132},
      {false, 0, P::kTwoBytes, true, 18264}, {false, 1, P::kOneByte, false, 4404}, {false, 2, P::kPacked12, true, 8808},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " resolution " << int(c.resolution)
                                      << " packing " << int(c.packing));
    EXPECT_EQ(LineLengthBase1522(c.usb3, c.resolution, c.packing, c.deep), c.base);
  }
  EXPECT_EQ(PackingOf1522(0), P::kOneByte);
  EXPECT_EQ(PackingOf1522(2), P::kTwoBytes);
  EXPECT_EQ(PackingOf1522(12), P::kPacked12);
  // 100 % of 1041 is raised to the even 1042; 1 % of the deep USB 2 line stops at 0xFFFE.
  EXPECT_EQ(LineLengthFor(1041, 100), 1042u);
  EXPECT_EQ(LineLengthFor(18264, 1), 0xFFFEu);
  EXPECT_EQ(PairsOf(LineLengthList1522(0x1234)),
            (Pairs{{0x1002, 0x0801}, {0x1002, 0x1434}, {0x1002, 0x1512}, {0x1002, 0x0800}}));
  EXPECT_EQ(MinFrame1522(0, 3000), 3042u);
  EXPECT_EQ(MinFrame1522(0, 600), 642u);
  EXPECT_EQ(MinFrame1522(1, 1500), 1538u);
  EXPECT_EQ(MinFrame1522(2, 750), 1538u);
  EXPECT_EQ(TriggerFrameLines1522(0, 3000), 3042u);
  EXPECT_EQ(TriggerFrameLines1522(2, 750), 1558u);
}

TEST(Model1522Arithmetic, WindowAndCropOfEachResolution) {
  // Full frame: the sensor window (x, y, w + 16, h + 8) and the FPGA's fixed start.
  EXPECT_EQ(PairsOf(SensorWindow3List(0, 4096, 3000, 0, 0)),
            (Pairs{{0x1005, 0x1000}, {0x1005, 0x1100}, {0x1005, 0x1200}, {0x1005, 0x1300}, {0x1005, 0x1410},
                   {0x1005, 0x1510}, {0x1005, 0x16C0}, {0x1005, 0x170B}, {0x0800, 1024}, {0x0900, 3000},
                   {0x0A00, 2}, {0x0B00, 10}}));
  EXPECT_EQ(PairsOf(SensorWindow3List(0, 800, 600, 16, 20))[0], (std::array<uint32_t, 2>{0x1005, 0x1010}));
  // Binned: no sensor window, the FPGA crops.
  EXPECT_EQ(PairsOf(SensorWindow3List(1, 512, 400, 16, 20)),
            (Pairs{{0x0800, 128}, {0x0900, 400}, {0x0A00, 5}, {0x0B00, 30}}));
  EXPECT_EQ(PairsOf(SensorWindow3List(2, 512, 400, 16, 20)),
            (Pairs{{0x0800, 128}, {0x0900, 400}, {0x0A00, 4}, {0x0B00, 24}}));
  const Values readout[] = {{0x1002, 0x0D00, 0x1005, 0x0003, 0x0400, 0, 0x0D00, 0, 0x0E00, 0},
                            {0x1002, 0x0D11, 0x1005, 0x0000, 0x0400, 1, 0x0D00, 0, 0x0E00, 0},
                            {0x1002, 0x0D11, 0x1005, 0x0000, 0x0400, 2, 0x0D00, 1, 0x0E00, 0}};
  for (uint8_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(int(r));
    Values got;
    for (const auto& p : PairsOf(ReadoutModeList1522(r))) got.insert(got.end(), {p[0], p[1]});
    EXPECT_EQ(got, readout[r]);
  }
  EXPECT_EQ(PairsOf(TriggerSyncList1522(true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0A01}, {0x1002, 0x0B01}, {0x1002, 0x0000}, {0xFFFF, 5},
                   {0x1002, 0x0A00}, {0xEC00, 1}}));
  EXPECT_EQ(PairsOf(TriggerSyncList1522(false))[2], (std::array<uint32_t, 2>{0x1002, 0x0B00}));
}

TEST(Model1522Arithmetic, FrameMemoryByPacking) {
  using P = Packing1522;
  const struct {
    const char* name;
    uint32_t w, h;
    P packing;
    uint32_t slot, packing_word, c, high;
  } cases[] = {
      {"RAW12PACK full frame: 3n / 2 + 4096", 4096, 3000, P::kPacked12, 18436096, 1, 4, 18000},
      {"RAW8 full frame", 4096, 3000, P::kOneByte, 12292096, 3, 4, 12000},
      {"two bytes full frame", 4096, 3000, P::kTwoBytes, 24580096, 3, 4, 24000},
      {"RAW12PACK 4 x 4", 1008, 750, P::kPacked12, 1138096, 1, 31, 1107},
      {"RAW12PACK with a part block: + 1", 272, 33, P::kPacked12, 13464 + 4096, 1, 14, 13},
      {"RAW8 4 x 4", 1008, 750, P::kOneByte, 760096, 3, (756000 / 16 + 4) % 64, (756000 / 16 + 4) / 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DdrFrames1522 f = DdrFramesOf1522(c.w, c.h, c.packing, false);
    const uint32_t count = 512000000u / c.slot - 1;
    const uint32_t ring = count * c.slot;
    EXPECT_EQ(PairsOf(f.ring_list), (Pairs{{0xEF00, c.packing_word},
                                           {0xB600, count},
                                           {0xB800, c.slot & 0xFFF8},
                                           {0xBA00, c.slot >> 16},
                                           {0xBC00, ring & 0xFFFF},
                                           {0xBE00, ring >> 16}}));
    EXPECT_EQ(f.blocks, (std::array<uint16_t, 3>{uint16_t(c.c << 8), uint16_t(c.high), 0}));
  }
  EXPECT_EQ(PairsOf(DdrFramesOf1522(4096, 3000, P::kOneByte, true).ring_list)[1],
            (std::array<uint32_t, 2>{0xB600, 0}));
}

TEST(Model1522Arithmetic, StartGroupsAndGain) {
  ASSERT_EQ(StartClocks1522().size(), 4u);
  EXPECT_EQ(StartClocks1522()[0], BridgeTriple(2, 0x89, 0x16));
  const std::span<const HwTriple> setup = StartSetup1522();
  ASSERT_EQ(setup.size(), 36u);
  EXPECT_EQ(setup.front(), BridgeTriple(2, 0x01, 0xD0));
  EXPECT_EQ(setup[13], BridgeTriple(3, 0x65, 0x40));
  EXPECT_EQ(setup[26], BridgeTriple(0x12, 0x02, 0x20));
  EXPECT_EQ(setup.back(), BridgeTriple(0x12, 0x94, 0x06));
  ASSERT_EQ(StartTiming1522().size(), 7u);
  EXPECT_EQ(StartTiming1522().back(), BridgeTriple(2, 0x36, 0xF0));
  EXPECT_EQ(PairsOf(HwList().Append(StartRun1522())),
            (Pairs{{0x1002, 0x0000}, {0xFFFF, 10}, {0x1002, 0x0A00}, {0xEE00, 1}}));
  // Gain in tenths of a decibel at page 4 0x04/0x05 inside the gain hold (page 2 0x34).
  EXPECT_EQ(PairsOf(uncooled_a::GainList0404(200, kGainHold1522)),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x043C}, {0x1004, 0x0500}, {0x1002, 0x3400}}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M1522", 476, "SIM-M1522", true}, {"M1522_USB2", 477, "SIM-M1522-USB2", false}};

struct Resolution {
  uint32_t w, h;
};
constexpr Resolution kResolutions[] = {{4096, 3000}, {2048, 1500}, {1008, 750}};

class Model1522DriverTest : public uncooled_a::testing::UncooledSimTest<CModel1522, Row1522>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1522& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1522); }
  // Started with a frame source for the window the registers program; the camera keeps
  // the sensor base's last start step, which answers S_FALSE (a success).
  CModel1522& Started(CModel1522& d, uint8_t resolution, uint8_t format) {
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    return d;
  }
  CModel1522& StartedAt(uint8_t resolution, uint8_t format = 0) { return Started(OpenRecord(), resolution, format); }
  uint32_t FrameLines() const { return Sensor(0x0210) | Sensor(0x0211) << 8 | Sensor(0x0212) << 16; }
  uint32_t ShutterLine() const { return Sensor(0x028D) | Sensor(0x028E) << 8 | Sensor(0x028F) << 16; }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  void ExpectExposureOnTheWire(const CModel1522& d, uint32_t t) {
    const Exposure1522 e = ExposureOf1522({.time_us = t,
                                           .line_length = d.line_length(),
                                           .precise = d.m_precise,
                                           .vmax_min = d.vmax_min(),
                                           .trigger_frame_lines = d.trigger_frame_lines()});
    EXPECT_EQ(FrameLines(), e.frame_lines);
    EXPECT_EQ(ShutterLine(), e.shutter_line);
    EXPECT_EQ(Engine(0xEC06, 0xEC10), std::min<uint64_t>(e.exposure_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC0C, 0xEC25), e.wait_ticks);
    EXPECT_EQ(Reg(0xEC26), e.offset_us * 50);
  }
  // The window, crop, mode words and frame memory a resolution's start leaves.
  void ExpectResolution(const CModel1522& d, uint8_t resolution, uint8_t format) {
    const Resolution r = kResolutions[resolution];
    EXPECT_EQ(Reg(0x0400), resolution);
    EXPECT_EQ(Reg(0x0D00), resolution == 2 ? 1u : 0u);
    EXPECT_EQ(Sensor(0x020D), resolution == 0 ? 0x00u : 0x11u);
    EXPECT_EQ(Reg(0x0800), r.w / 4);
    EXPECT_EQ(Reg(0x0900), r.h);
    EXPECT_EQ(Reg(0x0A00), resolution == 0 ? 2u : resolution == 1 ? 1u : 0u);
    EXPECT_EQ(Reg(0x0B00), resolution == 0 ? 10u : resolution == 1 ? 10u : 4u);
    EXPECT_EQ(Reg(0xEF00), format == 12 ? 1u : 3u);
    const uint64_t n = uint64_t(r.w) * r.h;
    const uint64_t bytes = format == 12 ? 3 * n / 2 : format == 0 ? n : 2 * n;
    EXPECT_EQ(Reg(0xB600), 512000000u / (bytes + 4096) - 1);
    EXPECT_EQ(d.window_width(), r.w);
    EXPECT_EQ(d.vmax_min(), resolution == 0 ? 3042u : 1538u);
    EXPECT_EQ(LineLength(), d.line_length());
  }
};

TEST_P(Model1522DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1522"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1522& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no feature byte in this open
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.GetCaps() & 0xFFFF00FFu, kCaps1522);
  EXPECT_EQ(d.line_length(), 842u);
  EXPECT_EQ(d.vmax_min(), 4216u);
  EXPECT_EQ(d.trigger_frame_lines(), 3042u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // The 1920 x 1200 sensor's chip id is not this camera's.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1522, 0x174A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1522DriverTest, StartsAtEveryResolutionAndFormatWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 3; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2), uint8_t(12)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      CModel1522& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{format != 0 ? 1u : 0u});
      EXPECT_EQ(Sensor(0x0289), 0x16u);  // the clocks group
      EXPECT_EQ(Sensor(0x1294), 0x06u);  // the set-up group's last row
      EXPECT_EQ(Sensor(0x0236), 0xF0u);  // the timing group's last row
      EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then operating
      EXPECT_EQ(Sensor(0x020A), 0u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ExpectResolution(d, resolution, format);
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(),
                LineLengthFor(LineLengthBase1522(GetParam().usb3, resolution, PackingOf1522(format), format != 0),
                              100));
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const Resolution r = kResolutions[resolution];
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, r.w, r.h, format != 0 ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// The still switch changes the resolution while streaming: standby, the new readout mode,
// window and frame timing, exposure and gain again, run, flush; frames of the new size.
TEST_P(Model1522DriverTest, SwitchesResolutionWhileStreaming) {
  CModel1522& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  for (const uint8_t resolution : {uint8_t(2), uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(resolution));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(resolution, resolution != 0, 0), S_OK);
    EXPECT_EQ(d.m_resolution, resolution);
    EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
    EXPECT_EQ(SensorValues(mark, 0x020A), Values{0});
    EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the exposure for the new frame
    EXPECT_FALSE(SensorValues(mark, 0x0404).empty());  // and the gain
    EXPECT_GE(StreamResets(mark), 1u);
    ExpectResolution(d, resolution, 0);
    ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
    const Resolution r = kResolutions[resolution];
    EXPECT_EQ(ReadFrames(d, 1, r.w, r.h, 1, buffer_, 68).size(), 1u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1522DriverTest, BandwidthPreciseExposureGainAndFormat) {
  CModel1522& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), kFrameNumerator1522 / (3042 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(1, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(LineLengthBase1522(GetParam().usb3, 0, Packing1522::kOneByte, false), 1));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(ShutterLine(), 8u);
  ASSERT_EQ(d.SetExpoTimeInternal(10), S_OK);
  EXPECT_EQ(Reg(0xEC26), 9u * 50);
  EXPECT_EQ(ShutterLine(), FrameLines() - 1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));
  // The format: the stream held (no pause), depth word, packing and line length again.
  d.m_pixel_format = 12;
  mark = cam->trace().Mark();
  d.SetPixelFormat(0);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(Requests(mark, 0x89), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0xEF00), 1u);
  EXPECT_EQ(d.line_length(), LineLengthFor(GetParam().usb3 ? 1250 : 18264, 100));
  EXPECT_EQ(ReadFrames(d, 1, 4096, 3000, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetPixelFormat(12);
  EXPECT_EQ(Reg(0xEF00), 3u);
  // A refused exposure list is answered.
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1522DriverTest, RegionsRealtimeThermometerAndWhatItDoesNotOffer) {
  CModel1522& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 4096, 3000});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {0, 8, 256, 40});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({16, 20, 816, 620});
  EXPECT_EQ(Sensor(0x0510) | Sensor(0x0511) << 8, 16u);
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 20u);
  EXPECT_EQ(Sensor(0x0514) | Sensor(0x0515) << 8, 816u);
  EXPECT_EQ(Sensor(0x0516) | Sensor(0x0517) << 8, 608u);
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(d.vmax_min(), 642u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (800 * 600 + 4096) - 1);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the exposure follows the new frame
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 1024u);
  EXPECT_EQ(d.window_height(), 3000u);
  // Binned: the FPGA crops from the resolution's frame.
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 2048, 1500});
  d.WriteRoiRegisters({64, 100, 576, 500});
  EXPECT_EQ(Reg(0x0A00), 64u / 4 + 1);
  EXPECT_EQ(Reg(0x0B00), 110u);
  EXPECT_EQ(d.vmax_min(), 1538u);
  EXPECT_EQ(ReadFrames(d, 1, 512, 400, 1, buffer_, 68).size(), 1u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xB600), 0u);  // a new layout keeps the realtime mode
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  cam->SetTemperatureEighths(200);
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x021D), (Values{1, 0}));
  EXPECT_NEAR(tenths, 250, 4);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  // No conversion gain, speed, bin/skip, black level, low noise, self-trigger or low power.
  mark = cam->trace().Mark();
  Cam& sensor = d;
  EXPECT_EQ(sensor.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(sensor.SetSpeedInternal(1, true), E_NOTIMPL);
  EXPECT_EQ(sensor.SetBinSkipMode(1), E_NOTIMPL);
  EXPECT_EQ(sensor.SetLowPower(1), E_NOTIMPL);
  const uint8_t settings[16] = {};
  EXPECT_EQ(sensor.SetSelfTrigger(settings), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1522DriverTest, TriggerCountsStrobeAndTheSequencer) {
  CModel1522& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // Strobe: the I/O part's own bodies at 50 ticks a microsecond, high half first (the
  // delay at 0xEC1C with its alternate word cleared, the duration at 0xEC1E).
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  EXPECT_EQ(ValuesOf(mark, 0xEC20), Values{0});
  ASSERT_EQ(d.SetStrobeDuration(2000), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 100000u);

  // Software trigger: the sensor triggered, source 5, counts with the pulse.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{1});
  EXPECT_EQ(Requests(mark, 0x89), 2u);  // paused and released
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 4096, 3000, 1, buffer_, 68).size(), 3u);
  // Continuous: the sensor back to free running, no count written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{0});
  // Cancel: left and re-armed with a count of 1 after 50 ms.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // A count of 0 through the I/O part is refused and writes nothing.
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  // External without the mixed flag: the count alone.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}}));
  // The sequencer: step exposure from t - 3 in ticks, gain code + 1; off re-applies.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19997u * 50);
  EXPECT_EQ(Reg(0xEC43), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  EXPECT_FALSE(SensorValues(mark, 0x0404).empty());
  // A mode these cameras do not have pauses the stream and releases it again, nothing else.
  d.m_trigger_mode = 4;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  EXPECT_TRUE(Writes(mark).empty());
  // Video again: mixed and sequencer off, the sensor free running.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 4096, 3000, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in a trigger mode leaves the sensor triggered with the mixed flag and the
// stored source.
TEST_P(Model1522DriverTest, AStartInTriggerModeLeavesTheSensorTriggered) {
  CModel1522& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.m_trigger_source = 1;
  Started(d, 1, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC29), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(SensorValues(0, 0x020B), Values{1});
}

// A refused set-up group ends the start: no readout mode, no run.
TEST_P(Model1522DriverTest, ARefusedStartGroupEndsTheStart) {
  CModel1522& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1522DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
