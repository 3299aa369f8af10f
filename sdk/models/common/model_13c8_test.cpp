// The 720 x 540 camera's arithmetic against the camera's numbers: exposure lines, frame
// length, shutter and ticks (precise 0, line length 0, an exposure shorter than the
// sensor's offset and a frame past the register's 20 bits included), the gain and
// sequencer codes, the line length by record and depth, the frame-rate bounds, the window
// rows; then the driver on its simulated camera over both records: open on chip id 0x287A
// (a wrong one refused), start in 8-bit and deep samples with stamped frames of the
// programmed size and the frame memory of the window, bandwidth, regions, the start in
// trigger mode, trigger counts, strobe, the sequencer, the thermometer, stop; no unknown
// request; a failed re-arm still lifts the legacy stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/service_aliases.h"
#include "models/common/model_13c8.h"
#include "models/common/sim_test_13c6_1467.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

TEST(Model13c8Arithmetic, ExposureLinesFrameShutterAndTicks) {
  // L 236 is the USB 3 line length at 100 %; 602 lines the full window's minimum frame.
  const struct {
    const char* name;
    ExposureInputs13c8 in;
    Exposure13c8 want;  // rate frame, lines, frame, shutter, ticks, frame ticks
  } cases[] = {
      {"10 ms at 30 fps: counted back from the frame rate's frame",
       {10000, 236, 300, 602, 540},
       {10487, 3141, 10487, 7346, 499250, 95353}},
      {"1 s: the frame stretched to lines + 15, shutter 15",
       {1000000, 236, 300, 602, 540},
       {10487, 314614, 314629, 15, 49999250, 95353}},
      {"lines at or past 0xFFFF0: frame 0xFFFFF",
       {4000000, 236, 300, 602, 540},
       {10487, 1258470, 0xFFFFF, 15, 199999250, 95353}},
      {"precise 0: the minimum frame", {10000, 236, 0, 602, 540}, {602, 3141, 3156, 15, 499250, 95353}},
      {"line length 0: one line in the minimum frame, no frame time",
       {10000, 0, 300, 602, 540},
       {602, 1, 602, 601, 499250, 0}},
      {"shorter than the sensor's offset: one line, no ticks (never a wrapped count)",
       {10, 236, 300, 602, 540},
       {10487, 1, 10487, 10486, 0, 95353}},
      {"precise 1 asks for more lines than the register holds: 0xFFFFF",
       {10000, 236, 1, 602, 540},
       {3146186, 3141, 0xFFFFF, 0xFFFFF - 3141, 499250, 95353}},
      {"ticks saturate at 32 bits", {0xFFFFFFFFu, 236, 300, 602, 540}, {10487, 1351276782, 0xFFFFF, 15, 0xFFFFFFFFu, 95353}},
      {"the 256 x 32 window reads 92 lines", {10000, 236, 300, 94, 32}, {10487, 3141, 10487, 7346, 499250, 14620}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf13c8(c.in), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList13c8(kRow13c8, ExposureOf13c8({10000, 236, 300, 602, 540}))),
            (Pairs{{0x1002, 0x0801},
                   {0x1002, 0x8DB2},
                   {0x1002, 0x8E1C},
                   {0x1002, 0x8F00},
                   {0x1002, 0x10F7},
                   {0x1002, 0x1128},
                   {0x1002, 0x1200},
                   {0x1002, 0x0800},
                   {0xEC06, 0x0007},
                   {0xEC10, 0x9E32},
                   {0xEC26, 750},
                   {0xEC0C, 0x0001},
                   {0xEC25, 0x7479}}));
  // The frame's bits 16-19 in the third byte.
  const Pairs longest = PairsOf(ExposureList13c8(kRow13c8, ExposureOf13c8({4000000, 236, 300, 602, 540})));
  EXPECT_EQ(longest[4], (std::pair<uint32_t, uint32_t>{0x1002, 0x10FF}));
  EXPECT_EQ(longest[6], (std::pair<uint32_t, uint32_t>{0x1002, 0x120F}));
  EXPECT_EQ(PairsOf(SequencerExposureList13c8(kRow13c8, 2, 10015)), (Pairs{{0xEC52, 2}, {0xEC44, 0x0007}, {0xEC46, 0xA120}}));
  EXPECT_EQ(PairsOf(SequencerExposureList13c8(kRow13c8, 1, 3)), (Pairs{{0xEC52, 1}, {0xEC44, 0}, {0xEC46, 0}}));
}

TEST(Model13c8Arithmetic, GainAndSequencerCodes) {
  const struct {
    uint32_t gain;
    uint32_t code;
  } cases[] = {{100, 0}, {0, 0}, {99, 0}, {200, 60}, {1000, 200}, {5000, 339}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList0404(c.gain)),
              (Pairs{{0x1002, 0x0801}, {0x1004, 0x0400 | (c.code & 0xFF)}, {0x1004, 0x0500 | (c.code >> 8)}, {0x1002, 0x0800}}));
    // The sequencer holds the code plus one: 0 there means the ordinary gain.
    EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(kRow13c8.io, 3, c.gain)), (Pairs{{0xEC52, 3}, {0xEC43, c.code + 1}}));
  }
}

TEST(Model13c8Arithmetic, LineLengthAndFrameRateBounds) {
  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {
      {true, false, 100, 236},  {true, true, 100, 380},   {false, false, 100, 1498}, {false, true, 100, 3000},
      {true, false, 50, 470},   {true, false, 0, 23500},  {false, true, 1, 0xFFFE},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << (c.deep ? " deep " : " ") << int(c.percent)
                                      << " %");
    EXPECT_EQ(LineLengthFor(LineLengthBase13c8(c.usb3, c.deep), c.percent), c.line);
  }
  EXPECT_EQ(PairsOf(LineLengthList13c8(1498)),
            (Pairs{{0x1002, 0x0801}, {0x1002, 0x14DA}, {0x1002, 0x1505}, {0x1002, 0x0800}}));
  EXPECT_EQ(uncooled_d::MaxFrameRate742M(602, 236), 5226u);
  EXPECT_EQ(uncooled_d::MaxFrameRate742M(602, 0), 0u);
  EXPECT_EQ(uncooled_d::MinFrameRate742M(235), 1u);
}

TEST(Model13c8Arithmetic, WindowRowsAndRegions) {
  // (16, 8, 272, 40): x 16, y 540 - 40 = 500, the sensor window 276 x 44.
  EXPECT_EQ(PairsOf(WindowList13c8(kRow13c8, 256, 32, 16, 500)),
            (Pairs{{0x1005, 0x0003},
                   {0x1005, 0x1010},
                   {0x1005, 0x1100},
                   {0x1005, 0x12F4},
                   {0x1005, 0x1301},
                   {0x1005, 0x1414},
                   {0x1005, 0x1501},
                   {0x1005, 0x162C},
                   {0x1005, 0x1700},
                   {0x0800, 64},
                   {0x0900, 32},
                   {0x0A00, 0},
                   {0x0B00, 10}}));
  const struct {
    const char* name;
    RoiRect in, want;
  } regions[] = {
      {"all zero: the whole frame", {0, 0, 0, 0}, {0, 0, 720, 540}},
      {"100 wide at the right edge: widened to the left", {620, 100, 720, 140}, {464, 100, 720, 140}},
      {"small near the top left: widened right and down", {20, 10, 30, 12}, {16, 8, 272, 40}},
      {"rounded outward onto the grid", {17, 9, 300, 70}, {16, 8, 304, 72}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    uncooled_a::testing::ExpectRect(AlignRegion(c.in, kRoiGrid13c8, 720, 540), c.want);
  }
}

TEST(Model13c8Arithmetic, StartTablesAsGiven) {
  ASSERT_EQ(StartTableA13c8().size(), 26u);
  EXPECT_EQ(PairsOf(HwList().Append(StartTableA13c8().first(2))), (Pairs{{0x1002, 0x0D28}, {0x1002, 0x104A}}));
  EXPECT_EQ(PairsOf(HwList().Append(StartTableA13c8().last(1))), (Pairs{{0x1012, 0xC800}}));
  EXPECT_EQ(PairsOf(HwList().Append(StartTableB13c8())),
            (Pairs{{0x1002, 0x89B0}, {0x1002, 0x8A0F}, {0x1002, 0x8BB0}, {0x1002, 0x8C0C}}));
  ASSERT_EQ(StartTableC13c8().size(), 11u);
  EXPECT_EQ(PairsOf(HwList().Append(StartTableC13c8().first(2))), (Pairs{{0x1F01, 1}, {0x1F02, 1}}));
  for (const auto& t : {StartTableA13c8(), StartTableB13c8(), StartTableC13c8()}) {
    for (const HwTriple& row : t) EXPECT_NE(row.reg, 0xFFFF);  // bulk pairs hold no pause
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record13c8 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record13c8& r, std::ostream* out) { *out << r.name; }

const Record13c8 kRecords13c8[] = {{"M13C8", 576, "SIM-M13C8", true}, {"M13C8_USB2", 577, "SIM-M13C8-USB2", false}};

class Model13c8DriverTest : public testing::SimTest13c6<CPid13C8, Row13c8>,
                            public ::testing::WithParamInterface<Record13c8> {
 protected:
  CPid13C8& OpenRecord() { return Open(GetParam().record, GetParam().model, kRow13c8); }
  CPid13C8& StartedAt(uint8_t format = 0) {
    CPid13C8& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
};

TEST_P(Model13c8DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M13C8"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid13C8& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps13c8, kCaps13c8);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), 1470u);
  EXPECT_EQ(d.min_frame(), 630u);
  EXPECT_EQ(d.window_width(), 720u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kRow13c8, 0x287B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model13c8DriverTest, StartsIn8BitAndDeepWithStampedFramesAndItsFrameMemory) {
  const struct {
    uint8_t format;
    uint32_t period, packing_rest, packing_blocks;
  } depths[] = {{0, 1302, 0x3000, 379}, {2, 653, 0x1C00, 759}};
  for (const auto& c : depths) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format));
    CPid13C8& d = StartedAt(c.format);
    const bool deep = c.format != 0;
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    // Standby, the depth words, table A (bank 0x1009's rows), B, C, window, run.
    const Values bank2 = ValuesOf(0, 0x1002);
    ASSERT_GE(bank2.size(), 4u);
    EXPECT_EQ(bank2[0], 0x0001u);
    EXPECT_EQ(bank2[1], deep ? 0x0C01u : 0x0C02u);
    EXPECT_EQ(bank2[2], deep ? 0x1601u : 0x1602u);
    EXPECT_EQ(bank2.back(), 0x0A00u);
    EXPECT_EQ(ValuesOf(0, 0x1009), (Values{0x58A3, 0x5900, 0x5A85, 0x5B00}));
    EXPECT_EQ(ValuesOf(0, 0x1F01), Values{1});
    EXPECT_EQ(Reg(0x0800), 180u);
    EXPECT_EQ(Reg(0x0900), 540u);
    EXPECT_EQ(Reg(0x0B00), 10u);
    EXPECT_EQ(Reg(0xB600), c.period);
    EXPECT_EQ(d.ring_period(), c.period);
    EXPECT_EQ(Reg(0x5A00), c.packing_rest);
    EXPECT_EQ(Reg(0x5C00), c.packing_blocks);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());  // video: the sensor's trigger switch untouched
    // Bandwidth 100 %: the record's line length, the minimum frame of the window.
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    const uint32_t line = LineLengthFor(LineLengthBase13c8(GetParam().usb3, deep), 100);
    EXPECT_EQ(line, GetParam().usb3 ? (deep ? 380u : 236u) : (deep ? 3000u : 1498u));
    EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x0801, 0x1400u | (line & 0xFF), 0x1500u | (line >> 8), 0x0800}));
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(d.min_frame(), 602u);
    EXPECT_EQ(d.reference_line_length(), LineLengthBase13c8(GetParam().usb3, deep));
    EXPECT_EQ(d.GetMaxFrameRate(), uncooled_d::MaxFrameRate742M(602, line));
    EXPECT_EQ(d.GetMinFrameRate(), 1u);
    ASSERT_EQ(d.SetPrecise(50), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10015), S_OK);
    EXPECT_EQ(Engine(0xEC06, 0xEC10), 500000u);
    EXPECT_EQ(Reg(0xEC26), 750u);
    ExpectFrames(d, 3, 720, 540, c.format, 33000);  // the simulated camera's 33 ms
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x0001});  // standby
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model13c8DriverTest, RegionsTriggerStrobeSequencerAndThermometer) {
  CPid13C8& d = StartedAt();
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 720, 540});
  // (16, 8, 272, 40): x 16, y from the bottom 500, 256 x 32; the frame memory, line length
  // and minimum frame follow the window.
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  EXPECT_EQ(ValuesOf(mark, 0x1005),
            (Values{0x0003, 0x1010, 0x1100, 0x12F4, 0x1301, 0x1414, 0x1501, 0x162C, 0x1700}));
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (256 * 32 + 4096) - 1);
  EXPECT_EQ(d.min_frame(), 94u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the frame rate applied again
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 180u);
  EXPECT_EQ(d.min_frame(), 602u);
  // Realtime: the ring's period out, back in.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_period());
  // Strobe through the I/O part at 50 ticks a microsecond.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(200), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 10000u);
  // Software trigger under the legacy stop: the sensor's switch, 0xEC00 = 1, source 5.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x0001, 0x0A01, 0x0B01, 0xAE01, 0x0000, 0x0A00}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  ExpectCountOfThree(d, 0xDA, 720, 540);  // the pulse as one pair request
  // Cancel: the switch off and on again under the legacy stop.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  // External source: a count alone; with the mixed flag also one pulse; continuous: the
  // sensor leaves trigger mode.
  ExpectExternalThenContinuous(d, 0);
  // The sequencer: steps as pair requests, the gain code plus one; off re-applies the
  // exposure; video again.
  ExpectSequencerStep(d, 1, 10015, 100);
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 500000u);
  EXPECT_EQ(Reg(0xEC43), 1u);
  ExpectSequencerOffThenVideo(d, 0xEC06, 720, 540);
  // The thermometer: bank 0x1002 register 0x1D pulsed, then 0x111E and 0x111F.
  mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x1D01, 0x1D00}));
  EXPECT_GE(Reads(mark, 0x111E), 1u);
  EXPECT_GE(Reads(mark, 0x111F), 1u);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model13c8DriverTest, StartsInTriggerModeWithOnePulse) {
  ExpectTriggerStartWithOnePulse(OpenRecord(), 0xEC10, 85u * 50);  // 100 us less the offset
}

TEST_P(Model13c8DriverTest, AFailedCancelStillLiftsTheLegacyStop) { ExpectFailedCancelLiftsTheLegacyStop(StartedAt()); }

TEST_P(Model13c8DriverTest, ARefusedLineLengthIsAnswered) { ExpectRefusedLineLengthAnswered(StartedAt(), 0xEC06); }

INSTANTIATE_TEST_SUITE_P(Records, Model13c8DriverTest, ::testing::ValuesIn(kRecords13c8),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
