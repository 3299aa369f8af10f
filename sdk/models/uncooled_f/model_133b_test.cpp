// Cameras 133B and 1341: the arithmetic of both rows against worked values (speed levels
// to line extras and 0x8800, exposures to lines, ticks, frame and rest with a line length
// of 0, gains to their sensor words and sequencer codes with gains below unity, windows,
// frame memory and line packing, the region rule, the thermometer), then the driver on
// every record's simulated camera: the open, the link training and a link that never
// trains, starts at both resolutions and depths with stamped frames, speed, exposure and
// gain on the wire, a region, trigger mode with a count of 3, the trigger stop and the
// continuous run, strobe, the sequencer, conversion gain, denoise, stop; 133B's
// thermometer with and without its EEPROM record and a failed read, its capability bit
// 0x8 on both sides of firmware 526, global reset, sharpening and the still switch; and
// the stream resumed after a failed trigger stop.
#include "models/uncooled_f/model_133b.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/family_2048.h"
#include "models/common/family_2048_variant_3.h"
#include "models/common/io_series.h"
#include "models/frame/driver_test_support.h"
#include "models/common/io_series_sim_test.h"
#include "models/uncooled_f/model_133b_149f_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;
namespace uf_testing = uncooled_f::testing;

const Row133B& R133B() { return RowCPid133B(); }
const Row133B& R1341() { return RowCPid1341(); }

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model133BArithmetic, SpeedLevelsGiveTheLineExtra) {
  const struct {
    const char* name;
    const Row133B& (*row)();
    uint16_t level;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint16_t extra;
    uint32_t line;  // extra + the line base
  } cases[] = {
      {"133B USB 3 level 3", R133B, 3, true, 0, false, 0, 560},
      {"133B USB 3 level 0", R133B, 0, true, 0, true, 1000, 1560},
      {"133B USB 3 levels past 3 as 3", R133B, 9, true, 1, false, 0, 560},
      {"133B USB 2 deep level 0", R133B, 0, false, 0, true, 11920, 12480},
      {"133B USB 2 8-bit level 3", R133B, 3, false, 0, false, 996, 1556},
      {"133B USB 2 binned deep level 1", R133B, 1, false, 1, true, 750, 1310},
      {"133B USB 2 binned 8-bit level 3", R133B, 3, false, 1, false, 16, 576},
      {"1341 USB 3 level 3", R1341, 3, true, 0, false, 30, 548},
      {"1341 USB 3 level 0", R1341, 0, true, 1, true, 1040, 1558},
      {"1341 USB 2 deep level 0", R1341, 0, false, 0, true, 22716, 23234},
      {"1341 USB 2 binned 8-bit level 2", R1341, 2, false, 1, false, 412, 930},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t extra = LineExtraOf133B(c.row(), c.level, c.usb3, c.resolution, c.deep);
    EXPECT_EQ(extra, c.extra);
    EXPECT_EQ(uint32_t(extra) + c.row().line_base, c.line);
  }
}

// Worked by hand: 133B counts lines of L pixel clocks at 39.583 MHz and ticks of 50 MHz;
// 1341 counts both in pixel clocks at 21 MHz.
TEST(Model133BArithmetic, ExposureToLinesTicksFrameAndRest) {
  const struct {
    const char* name;
    const Row133B& (*row)();
    uint32_t t, line, rows;
    Exposure133B want;
  } cases[] = {
      {"133B 1 us is one line", R133B, 1, 560, 2048, {1, 50, 1449410, 1456483}},
      {"133B 10 ms at speed 3", R133B, 10000, 560, 2048, {707, 500000, 1449410, 957077}},
      {"133B 10 ms at speed 0", R133B, 10000, 1560, 2048, {254, 500000, 4037642, 3558800}},
      {"133B past the frame: one line of rest", R133B, 1000000, 560, 2048, {70684, 50000000, 1449410, 707}},
      {"133B a 32-row window's frame", R133B, 10000, 560, 32, {707, 500000, 23343, 707}},
      // The longest exposure of the record: 3,000,000,000 ticks still fit 32 bits.
      {"133B 60 s", R133B, 60000000, 560, 2048, {4241036, 3000000000u, 1449410, 707}},
      // Past 32 bits the ticks saturate rather than wrap to a short exposure.
      {"133B 100 s saturates the ticks", R133B, 100000000, 560, 2048, {7068393, 0xFFFFFFFFu, 1449410, 707}},
      {"133B a line length of 0", R133B, 10000, 0, 2048, {1, 500000, 0, 0}},
      {"1341 10 ms at speed 3", R1341, 10000, 548, 2048, {383, 210000, 1122852, 918996}},
      {"1341 1 us", R1341, 1, 548, 2048, {1, 21, 1122852, 1128332}},
      {"1341 binned rows", R1341, 10000, 1558, 1024, {135, 210000, 1596950, 1403758}},
      {"1341 a line length of 0", R1341, 10000, 0, 2048, {1, 210000, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf133B(c.row(), c.t, c.line, c.rows), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList133B({707, 500000, 1449410, 957077})),
            (Pairs{{0x7C00, 0}, {0x7600, 707}, {0xEC05, 7}, {0xEC06, 41248}, {0xEC24, 22}, {0xEC25, 7618},
                   {0xEC30, 14}, {0xEC31, 39573}}));
  EXPECT_EQ(PairsOf(SequencerExposureList133B(2, {707, 500000, 1449410, 957077})),
            (Pairs{{0xEC52, 2}, {0xEC38, 14}, {0xEC39, 39573}, {0xEC41, 0}, {0xEC42, 707}, {0xEC45, 7},
                   {0xEC46, 41248}}));
}

TEST(Model133BArithmetic, GainsToSensorWordsAndSequencerCodes) {
  const struct {
    const char* name;
    const Row133B& (*row)();
    uint32_t gain;
    uint8_t cg;
    Pairs want;
  } cases[] = {
      {"133B unity", R133B, 100, 0, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},
      // Below unity as unity: c would fall between the law's cases.
      {"133B 50 % as unity", R133B, 50, 1, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},
      {"133B 600 % (c = 10, 16-bit words)", R133B, 600, 0, {{0x100B, 0xB0A0}, {0x100A, 2}, {0x1009, 0x819E}, {0x1007, 0x89F1}}},
      {"133B 1750 % (c = 33)", R133B, 1750, 0, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0x8DF1}}},
      {"133B 2100 % (c = 40)", R133B, 2100, 0, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0xA9F1}}},
      {"133B 5000 % (c above 40)", R133B, 5000, 0, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0xA9F1}}},
      {"133B HDR: fixed", R133B, 2100, 2, {{0x100B, 0xB010}, {0x100A, 4}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},
      {"1341 unity at low conversion gain", R1341, 100, 0, {{0x100C, 0xAA69}, {0x100D, 0x24C4}}},
      {"1341 unity at high conversion gain", R1341, 100, 1, {{0x100C, 0xAA69}, {0x100D, 0x2004}}},
      {"1341 600 % is step 6", R1341, 600, 0, {{0x100C, 0x2A69}, {0x100D, 0x24DB}}},
      {"1341 800 % is step 7", R1341, 800, 1, {{0x100C, 0xAA69}, {0x100D, 0x201F}}},
      {"1341 below unity is step 1", R1341, 20, 0, {{0x100C, 0xAA69}, {0x100D, 0x24C4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(GainList133B(c.row(), c.gain, c.cg)), c.want);
  }
  const struct {
    uint32_t gain;
    StepGain133B want;
  } steps[] = {{100, {2, 34}}, {150, {2, 34}}, {1000, {36, 34}}, {1800, {62, 36}}, {2600, {62, 42}},
               // Below unity as unity, not the highest code an unsigned c would give.
               {50, {2, 34}}, {0, {2, 34}}};
  for (const auto& s : steps) EXPECT_EQ(SequencerGainOf133B(s.gain), s.want) << s.gain;
}

TEST(Model133BArithmetic, WindowsFrameMemoryAndLinePacking) {
  // 133B: rows and first row doubled when binned, 0x6200 = rows + 12.
  EXPECT_EQ(PairsOf(WindowList133B(R133B(), 1024, 1024, 0, 0, true)),
            (Pairs{{0xA800, 0}, {0xA400, 2048}, {0xA600, 0}, {0xA200, 1024}, {0x8000, 0}, {0x6200, 2060}}));
  EXPECT_EQ(PairsOf(WindowList133B(R133B(), 128, 32, 16, 8, false)),
            (Pairs{{0xA800, 8}, {0xA400, 32}, {0xA600, 16}, {0xA200, 128}, {0x8000, 8}, {0x6200, 44}}));
  // 1341: 0xA800 never doubled, 0x8000 the first row + 4, 0x6200 half the rows + 7.
  EXPECT_EQ(PairsOf(WindowList133B(R1341(), 1024, 1024, 0, 0, true)),
            (Pairs{{0xA800, 0}, {0xA400, 2048}, {0xA600, 0}, {0xA200, 1024}, {0x8000, 4}, {0x6200, 1031}}));
  EXPECT_EQ(PairsOf(WindowList133B(R1341(), 264, 100, 8, 10, true)),
            (Pairs{{0xA800, 10}, {0xA400, 200}, {0xA600, 8}, {0xA200, 264}, {0x8000, 24}, {0x6200, 107}}));

  const struct {
    const char* name;
    const Row133B& (*row)();
    uint32_t w, h;
    bool deep, realtime;
    uint16_t frames;
    Pairs want;
  } memories[] = {
      {"133B full, 8 bits", R133B, 2048, 2048, false, false, 120,
       {{0x6600, 120}, {0x6800, 4198408 & 0xFFF8}, {0x6A00, 4198408 >> 16}, {0x6C00, (120u * 4198408) & 0xFFFF},
        {0x6E00, (120u * 4198408) >> 16}, {0x5A00, 8}, {0x5C00, 8192}, {0x5E00, 0}}},
      {"133B full, deep", R133B, 2048, 2048, true, false, 60,
       {{0x6600, 60}, {0x6800, 8392712 & 0xFFF8}, {0x6A00, 8392712 >> 16}, {0x6C00, (60u * 8392712) & 0xFFFF},
        {0x6E00, (60u * 8392712) >> 16}, {0x5A00, 8}, {0x5C00, 16384}, {0x5E00, 0}}},
      {"133B realtime keeps no frames", R133B, 2048, 2048, false, true, 120,
       {{0x6600, 0}, {0x6800, 4198408 & 0xFFF8}, {0x6A00, 4198408 >> 16}, {0x6C00, (120u * 4198408) & 0xFFFF},
        {0x6E00, (120u * 4198408) >> 16}, {0x5A00, 8}, {0x5C00, 8192}, {0x5E00, 0}}},
      {"1341 a 2048-pixel line at 8 bits", R1341, 2048, 2048, false, false, 0,
       {{0x5A00, 4}, {0x5C00, 8192}, {0x5E00, 0}}},
      {"1341 a 2048-pixel line deep", R1341, 2048, 2048, true, false, 0, {{0x5A00, 8}, {0x5C00, 16384}, {0x5E00, 0}}},
      {"1341 a started block counts", R1341, 264, 100, false, false, 0, {{0x5A00, 33 * 256}, {0x5C00, 100}, {0x5E00, 0}}},
  };
  for (const auto& m : memories) {
    SCOPED_TRACE(m.name);
    const FrameMemory133B f = FrameMemoryOf133B(m.row(), m.w, m.h, m.deep, m.realtime);
    EXPECT_EQ(f.frames, m.frames);
    EXPECT_EQ(PairsOf(f.list), m.want);
  }
}

// Top and bottom on 4, left and right on 8; all zero is the frame; a region narrower than
// the row's narrowest window (133B 128, 1341 264) or lower than 32 grows away from the
// nearer edge.
TEST(Model133BArithmetic, RegionsAlignToTheRowsNarrowestWindow) {
  const struct {
    const char* name;
    const Row133B& (*row)();
    RoiRect in;
    uint32_t side;
    RoiRect want;
  } cases[] = {
      {"133B all zero", R133B, {0, 0, 0, 0}, 2048, {0, 0, 2048, 2048}},
      {"133B all zero, binned", R133B, {0, 0, 0, 0}, 1024, {0, 0, 1024, 1024}},
      {"133B 64 wide grows to 128", R133B, {0, 0, 64, 64}, 2048, {0, 0, 128, 64}},
      {"133B at the right edge", R133B, {2000, 0, 2040, 100}, 2048, {1912, 0, 2040, 100}},
      {"133B rounded outward", R133B, {9, 9, 300, 70}, 2048, {8, 8, 304, 72}},
      {"133B low: 32 rows up from the bottom", R133B, {0, 2040, 200, 2048}, 2048, {0, 2016, 200, 2048}},
      {"1341 64 wide grows to 264", R1341, {0, 0, 64, 64}, 2048, {0, 0, 264, 64}},
      {"1341 at the right edge", R1341, {2000, 0, 2040, 100}, 2048, {1776, 0, 2040, 100}},
      {"1341 binned, right rounded up to the edge", R1341, {1000, 3, 1020, 20}, 1024, {760, 0, 1024, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cooled_d::AlignRoi2048(c.in, c.side, c.side, 8, c.row().min_width, 32), c.want);
  }
}

TEST(Model133BArithmetic, TheThermometerBySlopeAndOffset) {
  EXPECT_EQ(TemperatureOf133B(1000, kTemperatureSlope133B, kTemperatureOffset133B), 312);
  EXPECT_EQ(TemperatureOf133B(1000, 3800, 3300), 500);
  EXPECT_EQ(TemperatureOf133B(0, kTemperatureSlope133B, kTemperatureOffset133B), -3392);
  EXPECT_EQ(TemperatureOf133B(900, 3704, 3392), -58);  // -5.86 truncated toward zero
  // Hostile words and records (found by fuzzing: a reading of 65317.2 tenths) saturate.
  EXPECT_EQ(TemperatureOf133B(0xFFFF, kTemperatureSlope133B, kTemperatureOffset133B), 32767);
  EXPECT_EQ(TemperatureOf133B(0xFFFF, 0xFFFF, 0), 32767);
  EXPECT_EQ(TemperatureOf133B(0, 0, 0xFFFF), -32768);
}

// ---- Driver on the simulated camera -------------------------------------------------------------

struct Record133B {
  const char* name;
  size_t record;
  const char* model;
  const char* untrained;
  bool usb3;
  const Row133B& (*row)();
  uint32_t trailer;
  uint16_t restart;  // the training's restart register
};
void PrintTo(const Record133B& r, std::ostream* out) { *out << r.name; }

const Record133B kRecords133B[] = {
    {"M133B", 811, "SIM-M133B", "SIM-M133B-UNTRAINED", true, R133B, 68, 0xAA00},
    {"M133B_USB2", 812, "SIM-M133B-USB2", "SIM-M133B-UNTRAINED", false, R133B, 68, 0xAA00},
    {"M1341", 815, "SIM-M1341", "SIM-M1341-UNTRAINED", true, R1341, 2140, 0x6400},
    {"M1341_USB2", 816, "SIM-M1341-USB2", "SIM-M1341-UNTRAINED", false, R1341, 2140, 0x6400}};

class Model133BDriverTest : public cooled_a::testing::SensorWindowSimTest<CPid133B, Row133B>,
                            public ::testing::WithParamInterface<Record133B> {
 protected:
  bool Is133B() const { return GetParam().row == R133B; }
  CPid133B& OpenRecord(const char* model = nullptr) {
    return Open(GetParam().record, model != nullptr ? model : GetParam().model, GetParam().row());
  }
  // The camera sends the window it was programmed with, two bytes a sample when deep.
  CPid133B& Started(uint8_t index, uint8_t format, const char* model = nullptr) {
    CPid133B& d = OpenRecord(model);
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    if (format != RAW8) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  std::vector<PlbFrame> Frames(CPid133B& d, size_t count, uint32_t w, uint32_t h, uint32_t bytes = 1) {
    return ReadFrames(d, count, w, h, bytes, buffer_, GetParam().trailer);
  }
  // Two frames in the row's trailer: consecutive numbers, stamps the simulated camera's
  // 33 ms apart (a wrong divisor is off by half or more).
  void ExpectStamped(CPid133B& d, uint32_t w, uint32_t h, bool deep) {
    const std::vector<PlbFrame> frames = Frames(d, 2, w, h, deep ? 2 : 1);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, GetParam().trailer);
      EXPECT_EQ(f.info.flag & 3u, 3u);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1500.0);
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  uint32_t Pair(uint32_t high, uint32_t low) const { return Reg(high) << 16 | Reg(low); }
  size_t Unknown() const { return cam->trace().CountSince(0, OpKind::kUnknown); }
};

TEST_P(Model133BDriverTest, OpensOnTheChipIdAndReadsTheVersionWordOnRequest) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid133B& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFE00), 2u);  // one register read is two requests
  EXPECT_EQ(d.m_clock_factor, GetParam().row().pixel_clock);
  EXPECT_TRUE(Writes(0).empty());
  size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(Reads(mark, 0xFE00), 2u);  // read from the camera every time
  EXPECT_EQ(d.GetCaps() & 0x3003FFFFu, Is133B() ? 0x30000423u : 0x30000023u);
  EXPECT_EQ(d.SetBandwidth(100, true), E_NOTIMPL);
  EXPECT_EQ(d.GetMaxFrameRate(), 0u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, GetParam().row(), 0x1201), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
}

// A link that trains on the second read; one that never trains: ten attempts, restarted
// between the second and the ninth, the time-out line and 0x8007001F, no window and no
// sensor start.
TEST_P(Model133BDriverTest, TrainsTheLinkAtEveryStartAndAnUntrainedLinkFailsIt) {
  const uint32_t start_wait = Is133B() ? 100 : 30, restart_wait = Is133B() ? 2 : 10;
  {
    CPid133B& d = OpenRecord();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(0, 0x7000), (Values{1}));
    EXPECT_EQ(Reads(0, 0x7E00), 4u);  // 1, then 3 two ms later
    EXPECT_EQ(ValuesOf(0, 0x1041), Is133B() ? (Values{0x3B32}) : Values{});
    EXPECT_TRUE(ValuesOf(0, GetParam().restart).empty());
    EXPECT_EQ(ValuesOf(0, 0xEE00), (Values{1}));
    Unplug();
  }
  const ostrel::testing::CollectedTrace trace;
  CPid133B& d = OpenRecord(GetParam().untrained);
  const uint64_t before = win::SteadyMs();
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_EQ(trace.Count("InitSensor: train state timeout, 1"), 1u);
  EXPECT_EQ(ValuesOf(0, 0x7000).size(), 18u);
  EXPECT_EQ(ValuesOf(0, GetParam().restart).size(), 8u);
  EXPECT_GE(win::SteadyMs() - before, 10u * (start_wait + 2) + 8 * restart_wait);
  EXPECT_TRUE(ValuesOf(0, 0x7200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

TEST_P(Model133BDriverTest, StartsAtBothResolutionsAndDepthsWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CPid133B& d = Started(index, format);
      const uint32_t side = index == 0 ? 2048 : 1024;
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), side);
      EXPECT_EQ(Reg(0xA400), 2048u);  // the binned readout reads twice its rows
      EXPECT_EQ(Reg(0x6200), Is133B() ? 2060u : 1031u);
      EXPECT_EQ(Reg(0x8000), Is133B() ? 0u : 4u);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x8400), 0u);
      EXPECT_EQ(Reg(0xAE00), d.PlbGetCG());
      // The record's default speed level 3.
      const uint16_t extra = LineExtraOf133B(GetParam().row(), 3, GetParam().usb3, index, deep);
      EXPECT_EQ(Reg(0x8800), uint32_t(extra + GetParam().row().speed_register_base));
      EXPECT_EQ(d.line_length(), uint32_t(extra + GetParam().row().line_base));
      if (Is133B()) {
        const uint16_t frames = uint16_t(512000000u / (side * side * (deep ? 2 : 1) + 4104) - 1);
        EXPECT_EQ(Reg(0x6600), frames);
        EXPECT_EQ(d.ring_frames(), frames);
        EXPECT_EQ(Reg(0xF800), 0u);
        EXPECT_EQ(Reg(0x1041), 0x3B32u);
      } else {
        EXPECT_EQ(Reg(0x5A00), side / (deep ? 256u : 512u));  // whole blocks, no rest
        EXPECT_EQ(Reg(0x1049), 0xD000u);
        EXPECT_EQ(Reg(0x104A), 0x383Cu);
        EXPECT_EQ(Reg(0x104C), 0x2A69u);
        EXPECT_TRUE(ValuesOf(0, 0x6600).empty());
      }
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      ExpectStamped(d, side, side, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), Is133B() ? (Pairs{{0x0A00, 0}, {0x1000, 1}}) : (Pairs{{0x0A00, 0}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Model133BDriverTest, SpeedExposureAndGainOnTheWire) {
  CPid133B& d = Started(0, RAW8);
  const Row133B& row = GetParam().row();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  const uint16_t extra0 = LineExtraOf133B(row, 0, GetParam().usb3, 0, false);
  EXPECT_EQ(ValuesOf(mark, 0x8800), (Values{uint32_t(extra0 + row.speed_register_base)}));
  EXPECT_EQ(d.line_length(), uint32_t(extra0 + row.line_base));
  // The exposure follows the line length: one table of 8 pairs.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  const Exposure133B e = ExposureOf133B(row, 10000, d.line_length(), 2048);
  EXPECT_EQ(Pair(0x7C00, 0x7600), e.lines);
  EXPECT_EQ(Pair(0xEC05, 0xEC06), e.ticks);
  EXPECT_EQ(Pair(0xEC24, 0xEC25), e.frame);
  EXPECT_EQ(Pair(0xEC30, 0xEC31), e.rest);
  ASSERT_EQ(d.SetExpoTimeInternal(1), S_OK);
  EXPECT_EQ(Reg(0x7600), 1u);
  ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Pair(0x7C00, 0x7600), ExposureOf133B(row, 10000, d.line_length(), 2048).lines);
  // The gain words of the conversion gain in use.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(600), S_OK);
  EXPECT_EQ(Writes(mark), PairsOf(GainList133B(row, 600, d.PlbGetCG())));
  // Depth with the frame memory held; the speed follows it.
  d.m_pixel_format = RAW16;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8800).size(), 1u);
  if (Is133B()) {
    EXPECT_EQ(Reg(0x6600), 60u);
    // Realtime keeps no frames, also when the speed sets the ring up again.
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(Reg(0x6600), 0u);
    ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);
    EXPECT_EQ(Reg(0x6600), 0u);
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    EXPECT_EQ(Reg(0x6600), 60u);
  } else {
    EXPECT_EQ(Reg(0x5C00), 16384u);
  }
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model133BDriverTest, ARegionIsAlignedWindowedAndStreamed) {
  CPid133B& d = Started(0, RAW8);
  // A 64-wide request grows to the row's narrowest window away from the nearer edge.
  const RoiRect r = d.AlignRoi({0, 0, 64, 64});
  EXPECT_EQ(r, (RoiRect{0, 0, GetParam().row().min_width, 64}));
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 2048, 2048}));
  const RoiRect edge = d.AlignRoi({2000, 3, 2040, 20});
  EXPECT_EQ(edge, (RoiRect{2040 - GetParam().row().min_width, 0, 2040, 32}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(edge);
  const uint32_t w = uint32_t(edge.right - edge.left);
  EXPECT_EQ(Reg(0xA200), w);
  EXPECT_EQ(Reg(0xA600), uint32_t(edge.left));
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(Reg(0x6200), Is133B() ? 44u : 23u);
  EXPECT_EQ(ValuesOf(mark, 0x7200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8800).size(), 1u);  // the speed again for the new window
  if (Is133B()) {
    EXPECT_EQ(Reg(0x6600), 512000000u / (w * 32 + 4104) - 1);
  }
  EXPECT_EQ(Frames(d, 1, w, 32).size(), 1u);
  // All zero: the full frame again.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 2048u);
  EXPECT_EQ(d.window_width(), 2048u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model133BDriverTest, TriggerModeCountsStopContinuousAndStrobe) {
  CPid133B& d = Started(0, RAW8);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));  // one primed frame
  EXPECT_EQ(Requests(mark, 0x01), 2u);                  // halted and resumed
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xEC03, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Frames(d, 3, 2048, 2048).size(), 3u);
  // The count alone: 0 refused with nothing written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // Stop: trigger mode with no frames pending, the stream halted and resumed.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  if (!Is133B()) {
    EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 0xFFFF, 0}));
  }
  // Continuous.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC00), 0u);
  if (!Is133B()) {
    EXPECT_EQ(Reg(0x7400), 0xFFFFu);
  }
  // The strobe on the I/O part's clock.
  const double clock = GetParam().row().pixel_clock;
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Pair(0xEC1C, 0xEC1D), uint32_t(100 * clock));
  ASSERT_EQ(d.SetStrobeDuration(2000), S_OK);
  EXPECT_EQ(Pair(0xEC1E, 0xEC1F), uint32_t(2000 * clock));
  // External trigger takes software pulses only when mixed.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC29), 1u);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  EXPECT_EQ(Reg(0x7400), 0xFFFFu);
  EXPECT_EQ(Frames(d, 1, 2048, 2048).size(), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

// The trigger stop halts the stream; a step that fails inside it is answered, and the
// stream is resumed all the same.
TEST_P(Model133BDriverTest, AFailedTriggerStopStillResumesTheStream) {
  uf_testing::ExpectAFailedStopResumes(Started(0, RAW8), *cam, 0x01, 0x7400);  // halted and resumed
}

TEST_P(Model133BDriverTest, StartsInTriggerModeWithOnePrimedFrame) {
  CPid133B& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 5}));  // the software source, then the kept one
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x7600).size(), 2u);  // 100 us, then the pipeline's exposure
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Frames(d, 3, 2048, 2048).size(), 3u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model133BDriverTest, SequencerConversionGainDenoiseAndPower) {
  CPid133B& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  const Exposure133B e = ExposureOf133B(GetParam().row(), 20000, d.line_length(), 2048);
  EXPECT_EQ(Pair(0xEC41, 0xEC42), e.lines);
  EXPECT_EQ(Pair(0xEC45, 0xEC46), e.ticks);
  EXPECT_EQ(Pair(0xEC38, 0xEC39), e.rest);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(1, 1000), S_OK);
  if (Is133B()) {
    EXPECT_EQ(Writes(mark), (Pairs{{0xEC52, 1}, {0xEC40, 37}, {0xEC43, 34}}));
  } else {
    EXPECT_EQ(Writes(mark), (Pairs{{0xEC52, 1}, {0xEC40, uint32_t(cooled_d::GainToStep(1000) + 1)}}));
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0x7600).empty());  // the ordinary exposure again
  // Conversion gain: 0xAE00 and, on 1341, sensor registers 8 and 15.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Reg(0xAE00), 0u);
  if (!Is133B()) {
    EXPECT_EQ(ValuesOf(mark, 0x1048), Values{42});
    EXPECT_EQ(ValuesOf(mark, 0x104F), Values{0x0715});
    EXPECT_EQ(Reg(0x100D), 0x24C4u | 0);  // the low conversion gain's words follow
  } else {
    EXPECT_TRUE(ValuesOf(mark, 0x1048).empty());
  }
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  if (!Is133B()) {
    EXPECT_EQ(Reg(0x104F), 0x0705u);
  }
  // Denoise level 0: 15 at 0xA000 and 0xDC00, control 8 at 0xF800, 29 pairs in one table.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Writes(mark).size(), 29u);
  EXPECT_EQ(Reg(0xA000), 15u);
  EXPECT_EQ(Reg(0xF800), 8u);
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  // The simulated camera does not answer the power reading: its failure is answered and
  // the caller's value kept.
  ASSERT_EQ(Unknown(), 0u);
  AllowUnknownRequests();
  int32_t power = 1234;
  EXPECT_TRUE(FAILED(d.GetPower(&power)));
  EXPECT_EQ(power, 1234);
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kUnknown).at(0).request, uncooled_b::kMonitorRequest);
}

// 133B: the thermometer by the EEPROM's slope and offset (the built-in ones without the
// record); a failed read is answered and the value kept, never minus the offset.
TEST_P(Model133BDriverTest, TheThermometerAndAFailedRead) {
  CPid133B& d = Started(0, RAW8);
  int16_t tenths = 1234;
  if (!Is133B()) {
    EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
    EXPECT_EQ(tenths, 1234);
    return;
  }
  uf_testing::ExpectTheRecordsThermometerAndAFailedRead(d, *cam);
  Unplug();
  CPid133B& plain = Started(0, RAW8, "SIM-M133B-NORECORD");
  ASSERT_EQ(plain.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 312);
  EXPECT_EQ(plain.slope(), kTemperatureSlope133B);
  EXPECT_EQ(plain.offset(), kTemperatureOffset133B);
}

// 133B: the camera sharpens on firmware below 526 (capability 0x8); global reset and the
// still switch.
TEST_P(Model133BDriverTest, SharpeningGlobalResetAndTheStillSwitch) {
  if (!Is133B()) {
    CPid133B& d = Started(0, RAW8);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
    EXPECT_TRUE(Writes(mark).empty());
    EXPECT_EQ(d.SetGlobalReset(1), E_NOTIMPL);
    EXPECT_EQ(d.SetSharpen(90), E_NOTIMPL);
    return;
  }
  for (const auto& [model, sharpens] : {std::pair{"SIM-M133B-REV525", true}, std::pair{"SIM-M133B-REV526", false}}) {
    SCOPED_TRACE(model);
    CPid133B& d = OpenRecord(model);
    EXPECT_EQ((d.GetCaps() & 0x8u) != 0, sharpens);
    Unplug();
  }
  CPid133B& d = Started(0, RAW8);
  EXPECT_EQ(d.GetCaps() & 0x8u, 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(100), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0x4000, 33}, {0x4200, 33}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  const auto reset = Writes(mark);
  ASSERT_GE(reset.size(), 3u);
  EXPECT_EQ((Pairs(reset.begin(), reset.begin() + 3)), (Pairs{{0xEC61, 1}, {0x1002, 0xD9E6}, {0x1000, 0x7103}}));
  EXPECT_FALSE(ValuesOf(mark, 0x7600).empty());  // the exposure again
  ASSERT_EQ(d.SetGlobalReset(0), S_OK);
  EXPECT_EQ(Reg(0x1002), 0x29E6u);
  EXPECT_EQ(Reg(0x1000), 0x7503u);
  // The still switch with the stream halted and resumed.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(Reg(0x8200), 1u);
  EXPECT_EQ(Reg(0xA200), 1024u);
  EXPECT_EQ(Reg(0xA400), 2048u);
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_EQ(Frames(d, 1, 1024, 1024).size(), 1u);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0xA200), 2048u);
  EXPECT_EQ(Frames(d, 1, 2048, 2048).size(), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model133BDriverTest, ::testing::ValuesIn(kRecords133B),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
