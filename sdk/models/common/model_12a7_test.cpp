// Cameras 12A7, 12A1 and 14E1. 12A7: its arithmetic against the camera's numbers (exposure counted from t - 14 us
// at 49.005 MHz with the 10-line shutter margin, precise 0 and line length 0, the gain in
// tenths of a decibel with its floor, the line length by link, revision, depth and
// percent, the precise bounds, the realtime register by revision, regions), then the
// driver on its simulated cameras over both records: open on chip id 0x249B, the clocks,
// line lengths, ring and time stamps on both sides of revision 1280, start in 8 bits and
// deep with stamped frames, bandwidth, exposure, gain, region, depth, software and
// external trigger with counts, strobe, sequencer, stop; and the fault of the first form:
// a refused bandwidth write reported as success with the frame rate re-applied. 12A1:
// open on 0x174A, the start-up's sample-depth writes and the image processor, stamps at
// 103.33 MHz, the re-sync only from video, the depth switch in a trigger mode, counts,
// strobe, sequencer and the refused line length. 14E1 (camera 14EB's class over its own
// row): open at 0xFF00 / 0xFE00, bridge triples on the renumbered map, the scenario.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_14e5.h"
#include "models/common/cud17_bodies.h"
#include "models/common/sim_test_1920_records.h"
#include "models/common/model_12a7.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model12A7Arithmetic, ExposureFrameLengthAndShutter) {
  const struct {
    const char* name;
    uint32_t t, line_length, precise;
    uint32_t lines, vmax, shs;
    uint64_t ticks;
  } cases[] = {
      {"10 ms at 30 fps", 10000, 1302, 300, 376, 1254, 878, 489363},
      {"1 s: the frame stretched to lines + 10", 1000000, 1302, 300, 37638, 37648, 10, 49004313},
      {"10 ms at 10 fps", 10000, 1302, 100, 376, 3763, 3387, 489363},
      {"below the offset: no ticks, one line", 3, 1302, 300, 1, 1254, 1253, 0},
      {"precise 0: the shortest frame", 10000, 1302, 0, 376, 1254, 878, 489363},
      {"line length 0: one line, no division", 10000, 0, 300, 1, 1254, 1253, 489363},
      {"precise 0 and line length 0", 10000, 0, 0, 1, 1254, 1253, 489363},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uncooled_c::Exposure14E5 e = ExposureOf17(
        {.time_us = c.t, .line_length = c.line_length, .precise = c.precise, .vmax_min = 1254, .io_clock = 49.005});
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const Pairs p = PairsOf(ExposureList17(e, 49.005));
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(uint64_t(p[6][1]) << 16 | p[7][1], c.ticks);
  }
  // The camera's 11 rows for 10 ms: hold, shutter 878, frame length 1254, release, the
  // ticks 489,363, the 14 us offset (686 ticks) and 1302 x 1254.
  EXPECT_EQ(PairsOf(ExposureList17(
                ExposureOf17({.time_us = 10000, .line_length = 1302, .precise = 300, .vmax_min = 1254, .io_clock = 49.005}),
                49.005)),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x9A6E}, {0x1002, 0x9B03}, {0x4000, 0}, {0x5000, 0x04E6},
                   {0x1002, 0x0C00}, {0xEC05, 0x0007}, {0xEC06, 0x7793}, {0xEC26, 0x02AE}, {0xEC24, 0x0018},
                   {0xEC25, 0xE9C4}}));
}

TEST(Model12A7Arithmetic, GainBandwidthBoundsRealtimeAndRegions) {
  // Tenths of a decibel, bit 8 on page 4 0x05; below unity the floor.
  for (const auto& [gain, low, high] :
       {std::array<uint32_t, 3>{100, 0x00, 0}, {200, 0x3C, 0}, {1000, 0xC8, 0}, {10000, 0x90, 1}, {50, 0, 0}, {0, 0, 0}}) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList0404(gain, uncooled_c::kHold14E5)),
              (Pairs{{0x1002, 0x0C01}, {0x1004, 0x0400 | low}, {0x1004, 0x0500 | high}, {0x1002, 0x0C00}}));
  }
  // Line length by link, revision (both sides of 1280), depth and percent.
  const struct {
    bool usb3, deep;
    uint16_t revision;
    uint8_t percent;
    uint32_t base, line_length;
    uint16_t period;
  } bands[] = {{true, false, 1279, 100, 1302, 1302, 20},   {true, false, 1279, 50, 1302, 2604, 20},
               {true, false, 1279, 13, 1302, 10016, 20},   {true, true, 1279, 100, 1302, 1302, 1000},
               {true, false, 1280, 100, 1328, 1328, 20},   {false, false, 1279, 100, 2790, 2790, 2000},
               {false, true, 1279, 100, 5580, 5580, 4000}, {false, false, 1280, 100, 2845, 2846, 2000},
               {false, true, 1280, 100, 5690, 5690, 4000}, {false, true, 1280, 1, 5690, 0xFFFE, 4000}};
  for (const auto& b : bands) {
    SCOPED_TRACE(::testing::Message() << b.usb3 << b.deep << b.revision << " " << int(b.percent));
    const Bandwidth12A7 got = BandwidthOf12A7(1200, b.usb3, b.deep, b.revision, b.percent);
    EXPECT_EQ(got.vmax_min, 1254u);
    EXPECT_EQ(got.base, b.base);
    EXPECT_EQ(got.line_length, b.line_length);
    EXPECT_EQ(got.trigger_period, b.period);
  }
  // Precise bounds; a divisor of 0 gives 0 (no division).
  EXPECT_EQ(MaxPrecise12A7(49.005, 1254, 1302), 300u);
  EXPECT_EQ(MinPrecise12A7(49.005, 1302), 93u);
  EXPECT_EQ(MaxPrecise12A7(49.005, 1254, 0), 0u);
  EXPECT_EQ(MaxPrecise12A7(49.005, 0, 1302), 0u);
  // The frame-memory bypass: 0xB000 up to revision 1280, the ring count from 1281.
  EXPECT_EQ(RealtimeWrite12A7(1280, 1, 220), (std::array<uint16_t, 2>{0xB000, 1}));
  EXPECT_EQ(RealtimeWrite12A7(1280, 0, 220), (std::array<uint16_t, 2>{0xB000, 0}));
  EXPECT_EQ(RealtimeWrite12A7(1281, 1, 220), (std::array<uint16_t, 2>{0xB600, 0}));
  EXPECT_EQ(RealtimeWrite12A7(1281, 0, 220), (std::array<uint16_t, 2>{0xB600, 220}));
  // The start-up's fixed end.
  EXPECT_EQ(PairsOf(RunList12A7()),
            (Pairs{{0x1004, 0x5810}, {0x1004, 0x5900}, {0x1002, 0x0000}, {0xFFFF, 10}, {0x0A00, 0xFFFF}}));
  // Regions: multiples of 16 and 4, at least 256 x 32; the start counted from the right.
  const struct {
    RoiRect in, out;
  } regions[] = {{{10, 5, 100, 20}, {0, 4, 256, 36}},
                 {{0, 0, 0, 0}, {0, 0, 1920, 1200}},
                 {{1800, 1190, 1910, 1199}, {1664, 1168, 1920, 1200}}};
  for (const auto& r : regions) uncooled_a::testing::ExpectRect(uncooled_c::AlignRoi1920(r.in), r.out);
  EXPECT_EQ(uncooled_c::WindowOfRegion1920({0, 0, 1920, 1200}), (std::array<uint32_t, 4>{1920, 1200, 0, 0}));
  EXPECT_EQ(uncooled_c::WindowOfRegion1920({16, 0, 272, 32}), (std::array<uint32_t, 4>{256, 32, 1648, 0}));
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record = testing::Record1920<Row12A7>;

const Record kRecords[] = {{"M12A7", 558, "SIM-M12A7", &RowCPid12A7(), true},
                           {"M12A7_USB2", 559, "SIM-M12A7-USB2", &RowCPid12A7(), false}};

class Model12A7DriverTest : public testing::FpgaTimed1920RecordTest<CPid12A7, Row12A7> {
 protected:
  uint32_t Base(bool deep, bool late) const {
    if (GetParam().usb3) return late ? 1328u : 1302u;
    return (late ? 2845u : 2790u) * (deep ? 2u : 1u);
  }
};

TEST_P(Model12A7DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M12A7"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid12A7& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps12A7, kCaps12A7);
  EXPECT_EQ(d.line_length(), 1302u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  EXPECT_EQ(d.m_clock_factor, 49.005);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0400);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid12A7(), 0x174A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// Revision 1279 against 1280: the clock, the line length, the frame ring, the stamps'
// divisor; 1280 against 1281: the realtime register.
TEST_P(Model12A7DriverTest, TheRevisionSwitchesClocksLineLengthsRingAndRealtime) {
  for (const uint16_t revision : {uint16_t(1279), uint16_t(1280), uint16_t(1281)}) {
    SCOPED_TRACE(revision);
    const bool late = revision >= 1280;
    CPid12A7& d = Started(OpenAt(revision), 0, 0);
    EXPECT_EQ(d.m_clock_factor, late ? 50.0 : 49.005);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(Reg(0x8000), LineLengthFor(Base(false, late), 100));
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 20u : 2000u);
    EXPECT_EQ(ValuesOf(0, 0xB600).empty(), !late);  // no ring below 1280
    EXPECT_EQ(d.ring_count(), late ? 220u : 0u);
    // The stamps' divisor by revision; the simulated camera (revision 1024 at 102.094 MHz)
    // reads back its 33 ms period.
    const FrameReadPlan plan = d.FrameRead();
    ASSERT_NE(plan.trailer, nullptr);
    EXPECT_EQ(plan.trailer->length, 68u);
    EXPECT_EQ(plan.trailer->divisor, late ? 100.0 : 102.094);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1920, 1200, 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    if (!late) {
      EXPECT_EQ(frames[1].info.timestamp - frames[0].info.timestamp, 33000u);
    }
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    if (revision <= 1280) {
      EXPECT_EQ(ValuesOf(mark, 0xB000), (Values{1, 0}));
      EXPECT_TRUE(ValuesOf(mark, 0xB600).empty());
    } else {
      EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{0, d.ring_count()}));
      EXPECT_TRUE(ValuesOf(mark, 0xB000).empty());
    }
    ASSERT_EQ(d.SetPrecise(300), S_OK);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), late ? 499300u : 489363u);
    EXPECT_EQ(Reg(0xEC26), late ? 700u : 686u);
    Unplug();
  }
}

TEST_P(Model12A7DriverTest, StartsInBothDepthsWithStampedFramesAndStops) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format == 2;
    CPid12A7& d = Started(OpenRecord(), 0, format);
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then run
    EXPECT_EQ(Sensor(0x0292), 0x10u);
    EXPECT_EQ(Sensor(0x0295), 0x02u);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0205), 0x20u);  // the start table's first row
    EXPECT_EQ(Sensor(0x0831), 0x10u);  // and its last
    EXPECT_EQ(SensorValues(0, 0x0213), Values{0});
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});
    EXPECT_EQ(Sensor(0x02A5), 0x08u);
    EXPECT_EQ(SensorValues(0, 0x0458), Values{0x10});  // not switched with the depth
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xA200), 480u);
    EXPECT_EQ(Reg(0xA400), 1200u);
    EXPECT_EQ(Reg(0x5E00), deep ? 4800u : 2400u);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEE00, 1}}));
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), Base(deep, false));
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const uncooled_c::Exposure14E5 e = ExposureOf17({.time_us = 10000,
                                                      .line_length = d.line_length(),
                                                      .precise = d.m_precise,
                                                      .vmax_min = d.vmax_min(),
                                                      .io_clock = 49.005});
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Shutter(), e.shs & 0xFFF);
    ExpectStampedFramesAndTheStop(d, 2, deep);
  }
}

TEST_P(Model12A7DriverTest, BandwidthExposureGainRegionAndDepth) {
  CPid12A7& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), 2 * Base(false, false));
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPrecise12A7(49.005, 1254, d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), MinPrecise12A7(49.005, Base(false, false)));
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  if (GetParam().usb3) {
    EXPECT_EQ(d.GetMaxFrameRate(), 300u);
    EXPECT_EQ(d.GetMinFrameRate(), 93u);
  }
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(42), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 1372u);  // 28 us x 49.005
  EXPECT_EQ(Engine(0xEC24, 0xEC25), uint64_t(d.line_length()) * 1254);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{200});
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  // Regions: the horizontal start from the right edge; all zero the whole sensor.
  d.WriteRoiRegisters(d.AlignRoi({16, 0, 272, 32}));
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 1648u);
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.vmax_min(), 86u);
  EXPECT_EQ(ReadFrames(d, 1, 256, 32, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 0u);
  EXPECT_EQ(d.window_width(), 1920u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  // Depth: the sample depth alone while the stream is held and reset, then the line
  // length for the new depth (doubled on USB 2 only).
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_TRUE(SensorValues(mark, 0x0200).empty());  // no standby
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(d.line_length(), Base(true, false));
  EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 1000u : 4000u);
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 2, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused line-length or trigger-period write is answered, and the frame rate is not
// re-applied over it (the first form answered 0 and went on).
TEST_P(Model12A7DriverTest, ARefusedBandwidthWriteIsAnsweredAndTheFrameRateLeft) {
  CPid12A7& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  // Below revision 1280 the bandwidth writes the packing (two writes), 0x8000, 0xEC28.
  for (const uint32_t refused : {2u, 3u}) {
    SCOPED_TRACE(refused);
    const size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_after = refused;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetBandwidth(80, true)));
    cam->SetFaults({});
    EXPECT_EQ(ValuesOf(mark, 0x8000).size(), refused == 2 ? 0u : 1u);
    EXPECT_TRUE(ValuesOf(mark, 0xEC28).empty());
    EXPECT_EQ(Requests(mark, 0xDA), 0u);  // no exposure list
  }
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
}

TEST_P(Model12A7DriverTest, TriggerCountsStrobeAndTheSequencer) {
  ExpectTriggerCountsStrobeAndTheSequencer(
      Started(OpenRecord(), 0),
      {.strobe_delay_ticks = 4900, .sequencer_mode = 1, .sequencer_ticks = 979413});
}

// A start in a trigger mode fires one 100 us frame with the software source first, then
// restores exposure, gain and the remembered source and flushes before 0xEE00.
TEST_P(Model12A7DriverTest, AStartInTriggerModeFiresOneShortFrameFirst) {
  CPid12A7& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC06).front(), 4214u);  // the 100 us exposure first: 86 x 49.005
  EXPECT_EQ(Reg(0xEE00), 1u);
  // A refused start table ends the start-up before the window and the run rows.
  const size_t start = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(start, 0x0200), Values{0});
  EXPECT_TRUE(ValuesOf(start, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(start, 0x0A00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model12A7DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Camera 12A1 ----------------------------------------------------------------------------------

TEST(Model12A1Arithmetic, TheStartUpEndsWithTheSampleDepthBeforeTheFrameCount) {
  EXPECT_EQ(PairsOf(RunList12A1(false)), (Pairs{{0x1004, 0x5804}, {0x1004, 0x5900}, {0x1002, 0x0000}, {0xFFFF, 10},
                                                {0x0200, 0}, {0x0A00, 0xFFFF}}));
  EXPECT_EQ(PairsOf(RunList12A1(true)), (Pairs{{0x1004, 0x5810}, {0x1004, 0x5900}, {0x1002, 0x0000}, {0xFFFF, 10},
                                               {0x0200, 1}, {0x0A00, 0xFFFF}}));
}

const testing::Record1920<Row12A3> kRecords12A1[] = {{"M12A1", 560, "SIM-M12A1", &RowCPid12A1(), true},
                                                     {"M12A1_USB2", 561, "SIM-M12A1-USB2", &RowCPid12A1(), false}};

class Model12A1DriverTest : public uncooled_a::testing::UncooledSimTest<CPid12A3, Row12A3>,
                            public ::testing::WithParamInterface<testing::Record1920<Row12A3>> {
 protected:
  CPid12A3& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  uint32_t Base(bool deep) const { return GetParam().usb3 ? (deep ? 484u : 242u) : (deep ? 5704u : 2852u); }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
};

TEST_P(Model12A1DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M12A1"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid12A3& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps12A1, kCaps12A1);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid12A1(), 0x249B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model12A1DriverTest, StartsInBothDepthsWithTheProcessorAndStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format == 2;
    CPid12A3& d = Started(OpenRecord(), 0, format);
    EXPECT_EQ(ValuesOf(0, 0x0200), (Values{2, deep ? 1u : 0u}));  // before the table, then the depth
    EXPECT_EQ(Sensor(0x0214), deep ? 0x01u : 0x00u);                // the table's depth rows
    EXPECT_EQ(Sensor(0x0831), 0x10u);
    EXPECT_EQ(SensorValues(0, 0x0458), Values{deep ? 0x10u : 0x04u});
    // The image processor: on, gamma, Bayer code 4, demosaic 1, after the frame count.
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{1});
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(d.ring_count(), deep ? 110u : 220u);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(Reg(0x8000), Base(deep));
    EXPECT_TRUE(ValuesOf(0, 0xEC28).empty());
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), 9986u * 50);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[1].info.timestamp - frames[0].info.timestamp, 33000u);  // 103.33 ticks a microsecond
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// This camera has no black-level list: the slot is refused with nothing sent.
TEST_P(Model12A1DriverTest, TheBlackLevelIsRefusedWithNothingSent) {
  CPid12A3& d = Started(OpenRecord(), 0);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBlackLevel(16), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
}

// A refused processor set-up is the start-up's answer.
TEST_P(Model12A1DriverTest, ARefusedProcessorSetUpFailsTheStartUp) {
  CPid12A3& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // The start-up's 17 requests (13 single writes, 4 bulk lists) go through; the
  // processor's first write is refused.
  camsim::Faults faults;
  faults.stall_after = 17;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
}

TEST_P(Model12A1DriverTest, TriggerModesDepthInTriggerModeCountsStrobeAndSequencer) {
  CPid12A3& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  // From video the sensor is re-synced; from software to external it is not.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(SensorValues(mark, 0x0213), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 1920, 1200, 1, buffer_, 68).size(), 3u);
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_TRUE(SensorValues(mark, 0x0213).empty());
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  // A depth switch in a trigger mode fires the short frame again and flushes it.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), Base(true));
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, d.m_trigger_source}));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0, 1, 0}));  // the switch's hold, then the flush
  // In video mode the switch alone.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  mark = cam->trace().Mark();
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  // The sequencer: ticks from t - 14 us at 50 MHz, the gain code plus one.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 19986u * 50);
  EXPECT_EQ(Reg(0xEC40), 61u);
  // A refused line-length write is answered; the frame rate is left.
  camsim::Faults faults;
  faults.stall_after = 3;  // the ring list and the two packing writes, then 0x8000
  faults.stall_next = 1;
  mark = cam->trace().Mark();
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(80, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure list
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model12A1DriverTest, ::testing::ValuesIn(kRecords12A1),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Camera 14E1 ----------------------------------------------------------------------------------

// 14E1's row is camera 14EB's (built on its own, see RowCPid14E1) under its own label
// and product ids.
TEST(Model14E1Row, IsCamera14EBsRowUnderItsOwnIds) {
  const uncooled_c::Fpga1920Row& mine = RowCPid14E1();
  const uncooled_c::Fpga1920Row& theirs = uncooled_c::kCModel14EB;
  EXPECT_EQ(mine.frame.label, "CPid14E1");
  EXPECT_EQ(mine.frame.subsystem, 38);
  EXPECT_EQ(mine.frame.pids, (std::array<uint16_t, 4>{0x14E1, 0x14E2, 0, 0}));
  EXPECT_EQ(mine.frame.open, theirs.frame.open);
  EXPECT_EQ(mine.frame.chip_id, theirs.frame.chip_id);
  EXPECT_EQ(mine.frame.trailer.data(), theirs.frame.trailer.data());
  EXPECT_EQ(mine.frame.caps, theirs.frame.caps);
  EXPECT_EQ(mine.frame.io_clock, theirs.frame.io_clock);
  EXPECT_EQ(mine.frame.stop_form, theirs.frame.stop_form);
  EXPECT_EQ(mine.io.form, theirs.io.form);
  EXPECT_EQ(mine.io.ticks_per_us, theirs.io.ticks_per_us);
  EXPECT_EQ(mine.io.continuous, theirs.io.continuous);
  EXPECT_EQ(mine.io.count_pulse, theirs.io.count_pulse);
  EXPECT_EQ(mine.io.step_gain, theirs.io.step_gain);
  EXPECT_EQ(mine.io.period.regs, theirs.io.period.regs);
  EXPECT_EQ(mine.io.start_line.regs, theirs.io.start_line.regs);
  EXPECT_EQ(mine.io.step_exposure.regs, theirs.io.step_exposure.regs);
  EXPECT_EQ(mine.map.frame_high, theirs.map.frame_high);
  EXPECT_EQ(mine.map.line_length, theirs.map.line_length);
  EXPECT_EQ(mine.map.window, theirs.map.window);
  EXPECT_EQ(mine.map.stream, theirs.map.stream);
  EXPECT_EQ(mine.map.mode, theirs.map.mode);
  EXPECT_EQ(mine.lists, theirs.lists);
  EXPECT_EQ(mine.ring, theirs.ring);
  EXPECT_EQ(mine.window_constants, theirs.window_constants);
  EXPECT_EQ(mine.timing.numerator, theirs.timing.numerator);
  EXPECT_EQ(mine.timing.base_usb3, theirs.timing.base_usb3);
  EXPECT_EQ(mine.timing.base_usb2, theirs.timing.base_usb2);
  EXPECT_EQ(mine.start.data(), theirs.start.data());
  EXPECT_EQ(mine.depth.data(), theirs.depth.data());
  EXPECT_EQ(mine.isp, theirs.isp);
  EXPECT_EQ(mine.start_pulse, theirs.start_pulse);
}

const testing::Record1920<uncooled_c::Fpga1920Row> kRecords14E1[] = {
    {"M14E1", 562, "SIM-M14E1", &RowCPid14E1(), true},
    {"M14E1_USB2", 563, "SIM-M14E1-USB2", &RowCPid14E1(), false}};

class Model14E1DriverTest : public uncooled_a::testing::UncooledSimTest<CPid14E1, uncooled_c::Fpga1920Row>,
                            public ::testing::WithParamInterface<testing::Record1920<uncooled_c::Fpga1920Row>> {
 protected:
  CPid14E1& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  uint32_t Base(bool deep) const { return GetParam().usb3 ? (deep ? 484u : 242u) : (deep ? 5704u : 2852u); }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
};

TEST_P(Model14E1DriverTest, OpensOnItsChipIdAtTheRenumberedRegisters) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M14E1"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid14E1& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(Reads(0, 0xFFFF), 0u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0400);
  EXPECT_EQ(d.GetCaps() & kCaps12A1, kCaps12A1);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid14E1(), 0x249B, 0xFF00), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// Start in both depths as bridge triples with the processor, the renumbered frame,
// line and window registers, stamped frames, bandwidth, region, trigger count 3,
// strobe, sequencer and stop.
TEST_P(Model14E1DriverTest, StreamsThroughBridgeTriplesOnTheRenumberedMap) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format == 2;
    CPid14E1& d = Started(OpenRecord(), 0, format);
    EXPECT_EQ(ValuesOf(0, 0x0200), (Values{2, deep ? 1u : 0u, deep ? 1u : 0u}));
    EXPECT_EQ(Reg(0x0800), 480u);
    EXPECT_EQ(Reg(0x0900), 1200u);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0x0400), 0u);
    EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
    EXPECT_EQ(Reg(0x0A00), 2u);  // a window row on this map, not the frame count
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_GT(Requests(0, 0x22), 0u);
    EXPECT_EQ(Requests(0, 0xDA), 0u);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(Reg(0x0700), Base(deep));
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), 9986u * 50);
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), ExposureOf17({.time_us = 10000,
                                                             .line_length = d.line_length(),
                                                             .precise = d.m_precise,
                                                             .vmax_min = d.vmax_min(),
                                                             .io_clock = 50.0})
                                                    .vmax);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[1].info.timestamp - frames[0].info.timestamp, 33000u);
    d.WriteRoiRegisters(d.AlignRoi({16, 0, 272, 32}));
    EXPECT_EQ(Reg(0x0800), 64u);
    EXPECT_EQ(Reg(0x0900), 32u);
    EXPECT_EQ(ReadFrames(d, 1, 256, 32, deep ? 2 : 1, buffer_, 68).size(), 1u);
    d.WriteRoiRegisters({});
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_EQ(ReadFrames(d, 3, 1920, 1200, deep ? 2 : 1, buffer_, 68).size(), 3u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
    ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
    EXPECT_EQ(Engine(0xEC44, 0xEC46), 19986u * 50);
    EXPECT_EQ(Reg(0xEC43), 61u);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model14E1DriverTest, ::testing::ValuesIn(kRecords14E1),
                         [](const auto& info) { return std::string(info.param.name); });

// Camera 12A1's regions: the window counted from the right edge (columns 16-272 start
// 1648 in), the FPGA's crop, the frame floor of the height + 54 and frames of that size;
// all zero is the whole sensor again.
TEST_P(Model12A1DriverTest, RegionsOpenTheirWindowFromTheRightEdge) {
  const struct {
    RoiRect region;
    uint32_t start, width, height;
  } cases[] = {{{16, 0, 272, 32}, 1648, 256, 32}, {{608, 100, 1008, 700}, 912, 400, 600}, {{}, 0, 1920, 1200}};
  CPid12A3& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.region.left << "," << c.region.top << "," << c.region.right);
    d.WriteRoiRegisters(d.AlignRoi(c.region));
    EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, c.start);
    EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400)}), (Values{c.width / 4, c.height}));  // the crop
    EXPECT_EQ(d.vmax_min(), c.height + 54);
    EXPECT_EQ(ReadFrames(d, 1, c.width, c.height, 1, buffer_, 68).size(), 1u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
