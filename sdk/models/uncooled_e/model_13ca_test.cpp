// Cameras 13CA and 13CC: the arithmetic against worked values (exposure lines, frame
// length, shutter, ticks, gap and strobe pairs by resolution, precise value and line length,
// 0 included; the 21-row exposure list; line lengths by link, resolution, depth and
// bandwidth), then the driver on its simulated camera over the four records: open on chip
// id 0x428A (a wrong one times out), start at both resolutions and depths with frames,
// bandwidth, exposure, depth, region, trigger with counts, strobe kept across exposure
// changes, the sequencer, the colour member's processor and still switch, stop; and the
// failures the camera answers (a refused line-length list, a refused 0xEE00).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/sensor/isp_registers.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/bridge_test_support.h"
#include "models/uncooled_e/model_13ca.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;
using uncooled_c::kPixelClock150F;
using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

Rows RowsOf(const HwList& l) {
  Rows r;
  for (const HwTriple& t : l.triples()) r.emplace_back(t.reg, t.value);
  return r;
}

struct ExposureCase13ca {
  const char* name;
  ExposureInputs13ca in;
  uint32_t lines, vmax, shs;
  uint64_t expo, gap, period, delay, duration;
};

// Expected values worked from the sensor's formulas by hand (74.0371 clocks a
// microsecond, 50 ticks a microsecond, 5 us offset). In video mode the strobe delay
// counts back from the exposure start (shutter + 4 lines), a delay of 0 included, and is
// 1 tick without a line length; the duration stays inside the frame.
const ExposureCase13ca kExposure13ca[] = {
    {"frame_rate_frame", {.time_us = 10000, .hmax = 402, .precise = 300, .vmax_floor = 1524, .window_h = 1464},
     1841, 6139, 4298, 499750, 3529, 1666650, 1167900, 0},
    // A long exposure lengthens the frame by the margin: 12 lines full, 16 binned.
    {"long_full", {.time_us = 1000000, .hmax = 402, .precise = 300, .vmax_floor = 1524, .window_h = 1464},
     184171, 184183, 12, 49999750, 3529, 1666650, 4300, 0},
    {"long_binned",
     {.time_us = 1000000, .hmax = 220, .precise = 300, .vmax_floor = 796, .window_h = 732, .resolution = 1},
     336531, 336547, 16, 49999750, 3120, 1666650, 2950, 0},
    // The frame length stops at 24 bits; the exposure ticks at 32.
    {"frame_at_24_bits", {.time_us = 400000000, .hmax = 402, .precise = 300, .vmax_floor = 1524, .window_h = 1464},
     73668755, 0xFFFFFF, 12, 0xFFFFFFFF, 3529, 1666650, 4300, 0},
    // A short exposure leaves the readout's remainder as the gap.
    {"short_gap_is_readout_rest", {.time_us = 6, .hmax = 402, .precise = 300, .vmax_floor = 1524, .window_h = 1464},
     1, 6139, 6138, 50, 414529, 1666650, 1667450, 0},
    // No frame rate yet: the shortest frame, no period.
    {"precise_0", {.time_us = 10000, .hmax = 402, .precise = 0, .vmax_floor = 1524, .window_h = 1464},
     1841, 1853, 12, 499750, 3529, 0, 4300, 0},
    // No line length yet: one line in the shortest frame, no gap.
    {"line_length_0", {.time_us = 10000, .hmax = 0, .precise = 300, .vmax_floor = 1524, .window_h = 1464},
     1, 1524, 1523, 499750, 0, 1666650, 1, 0},
    {"strobe_video",
     {.time_us = 10000, .hmax = 402, .precise = 300, .vmax_floor = 1524, .window_h = 1464, .delay_us = 100,
      .duration_us = 100000},
     1841, 6139, 4298, 499750, 3529, 1666650, 1162900, 1666550},
    {"strobe_trigger",
     {.time_us = 10000, .hmax = 402, .precise = 300, .vmax_floor = 1524, .window_h = 1464, .trigger = true,
      .delay_us = 100, .duration_us = 100000},
     1841, 6139, 4298, 499750, 3529, 1666650, 5000, 5000000},
};

TEST(Model13caExposure, TableOfCases) {
  for (const ExposureCase13ca& c : kExposure13ca) {
    SCOPED_TRACE(c.name);
    const Exposure13ca e = ExposureOf13ca(c.in);
    EXPECT_EQ(e.timing.lines, c.lines);
    EXPECT_EQ(e.timing.vmax, c.vmax);
    EXPECT_EQ(e.timing.shs, c.shs);
    EXPECT_EQ(SplitTicks(e.timing.expo_ticks).value, c.expo);
    EXPECT_EQ(e.timing.frame_ticks, c.gap);
    EXPECT_EQ(e.timing.period_ticks, c.period);
    EXPECT_EQ(e.delay_ticks, c.delay);
    EXPECT_EQ(e.duration_ticks, c.duration);
  }
}

// The gap never falls below the minimum of 13 lines (21 binned), whatever the exposure.
TEST(Model13caExposure, GapIsNeverBelowTheMinimum) {
  for (uint8_t index : {0, 1}) {
    const uint32_t hmax = index == 1 ? 220 : 402;
    const uint64_t min_gap = TicksOf(GapLines13ca(index) * double(hmax) / kPixelClock150F, kIoClock13ca);
    for (uint32_t t : {6u, 1000u, 8000u, 8200u, 8400u, 100000u}) {
      const Exposure13ca e = ExposureOf13ca(
          {.time_us = t, .hmax = hmax, .precise = 300, .vmax_floor = 1524, .window_h = 1464, .resolution = index});
      EXPECT_GE(e.timing.frame_ticks, min_gap) << int(index) << " " << t;
    }
  }
}

// The list carries the strobe the I/O part set: an exposure change repeats it rather than
// writing 0 over it.
TEST(Model13caExposure, ListHoldsShutterEngineAndTheStrobePairs) {
  const Exposure13ca e = ExposureOf13ca(kExposure13ca[7].in);
  const Rows expected = {
      {0x1002, 0x3401}, {0x1004, 0x4000 | (4298 & 0xFF)}, {0x1004, 0x4100 | (4298 >> 8)}, {0x1004, 0x4200},
      {0x1002, 0xD400 | (6139 & 0xFF)}, {0x1002, 0xD500 | (6139 >> 8)}, {0x1002, 0xD600}, {0x1002, 0x3400},
      {0xEC05, 499750 >> 16}, {0xEC06, 499750 & 0xFFFF}, {0xEC26, 250}, {0xEC24, 0}, {0xEC25, 3529},
      {0xEC35, 1666650 >> 16}, {0xEC36, 1666650 & 0xFFFF}, {0xEC30, 0}, {0xEC31, 4298},
      {0xEC1C, 1162900 >> 16}, {0xEC1D, 1162900 & 0xFFFF}, {0xEC20, 1666550 >> 16}, {0xEC21, 1666550 & 0xFFFF}};
  EXPECT_EQ(RowsOf(ExposureList13ca(e)), expected);
}

TEST(Model13caLineLength, ByLinkResolutionDepthAndBandwidth) {
  struct Case {
    bool usb3;
    uint8_t index;
    bool deep;
    uint8_t percent;
    uint32_t hmax;
  };
  const Case cases[] = {
      {true, 0, false, 100, 402},  // 401 raised to even
      {true, 1, false, 100, 220},  {true, 0, true, 100, 716},   {true, 1, true, 100, 354},
      {false, 0, false, 100, 4256}, {false, 1, false, 100, 2078}, {false, 0, true, 100, 8512},
      {false, 1, true, 100, 4156},  {true, 0, false, 13, 3084},   // 3084.6 down, already even
      {false, 0, true, 1, 0xFFFE},  {true, 0, false, 0, 40100},  // no bandwidth counts as 1 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << int(c.index) << c.deep << int(c.percent));
    EXPECT_EQ(LineLengthFor(LineLengthBase13ca(c.usb3, c.index, c.deep), c.percent), c.hmax);
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record13ca {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  const Row13ca& (*row)();
};
void PrintTo(const Record13ca& r, std::ostream* out) { *out << r.name; }

const Record13ca kRecords13ca[] = {{"M13CA", 572, "SIM-M13CA", true, &RowCPid13CA},
                                   {"M13CA_USB2", 573, "SIM-M13CA-USB2", false, &RowCPid13CA},
                                   {"M13CC", 574, "SIM-M13CC", true, &RowCPid13CC},
                                   {"M13CC_USB2", 575, "SIM-M13CC-USB2", false, &RowCPid13CC}};

class Model13caDriverTest : public uncooled_c::testing::BridgeSimTest<CPid13CA, Row13ca>,
                            public ::testing::WithParamInterface<Record13ca> {
 protected:
  const Row13ca& row() const { return GetParam().row(); }
  bool colour() const { return row().processor; }
  uint32_t Width(uint8_t resolution) const { return resolution == 0 ? row().width : 960u; }
  uint32_t Height(uint8_t resolution) const { return resolution == 0 ? 1464u : 732u; }
  CPid13CA& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  CPid13CA& StartedAt(uint8_t resolution, uint8_t format) { return Started(OpenRecord(), resolution, format); }
  void ExpectExposureOnTheWire(const CPid13CA& d, uint32_t t) {
    const Exposure13ca e = ExposureOf13ca({.time_us = t,
                                           .hmax = d.line_length(),
                                           .precise = d.m_precise,
                                           .vmax_floor = d.vmax_min(),
                                           .window_h = d.window_height(),
                                           .resolution = d.index(),
                                           .trigger = d.m_trigger_mode != 0,
                                           .delay_us = d.strobe_delay(),
                                           .duration_us = d.strobe_duration()});
    EXPECT_EQ(FrameLines(), e.timing.vmax);
    EXPECT_EQ(StartLine(), e.timing.shs);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(e.timing.expo_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.timing.frame_ticks);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), e.timing.period_ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.timing.shs);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), e.delay_ticks);
    EXPECT_EQ(Engine(0xEC20, 0xEC21), e.duration_ticks);
    EXPECT_EQ(d.vmax(), e.timing.vmax);
  }
};

TEST_P(Model13caDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(colour() ? "M13CC" : "M13CA"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid13CA& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0120);
  EXPECT_EQ(d.GetCaps() & 0x30000043u, 0x30000043u);
  EXPECT_EQ(d.line_length(), 401u);
  EXPECT_EQ(d.vmax_min(), 1524u);
  EXPECT_EQ(d.window_width(), row().width);
  EXPECT_EQ(d.window_height(), 1464u);
  EXPECT_EQ(d.shs(), 12u);
  EXPECT_EQ(d.strobe_delay(), 0u);
  EXPECT_EQ(d.GetIspState().count, colour() ? 2u : 0u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // Camera 150F's chip id is not this one's.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x432A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model13caDriverTest, StartsAtEveryResolutionAndDepthWithFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = Width(resolution), h = Height(resolution);
      CPid13CA& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{resolution});
      EXPECT_EQ(Sensor(0x023C), resolution == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(Sensor(0x0210), 0x81u);   // list A's first row
      EXPECT_EQ(Sensor(0x0420), 0x50u);   // list B
      EXPECT_EQ(Sensor(0x0710), 0x01u);   // list C ends on high conversion gain
      EXPECT_EQ(Reg(0x0800), w / 4);
      EXPECT_EQ(Reg(0x0900), h);
      // The crop words: the colour member's own at full frame; binned x / 4 + 2, y + 16.
      EXPECT_EQ(Reg(0x0A00), resolution == 0 ? (colour() ? 2u : 1u) : 2u);
      EXPECT_EQ(Reg(0x0B00), resolution == 0 ? (colour() ? 24u : 22u) : 16u);
      EXPECT_EQ(Reg(0xEC32), 1u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Sensor(0x0200), 0u);  // standby released
      EXPECT_EQ(Sensor(0x020C), 0u);  // readout started
      EXPECT_EQ(Reg(0xB600), 512000000u / (w * h * (deep ? 2 : 1) + 4096) - 1);
      EXPECT_EQ(ValuesOf(0, kIspBayerRegister), colour() ? Values{4} : Values{});
      EXPECT_EQ(ValuesOf(0, kIspDebayerRegister), colour() ? Values{2} : Values{});
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(), LineLengthFor(LineLengthBase13ca(GetParam().usb3, resolution, deep), 100));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.vmax_min(), resolution == 0 ? h + 60 : 796u);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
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

TEST_P(Model13caDriverTest, BandwidthExposureDepthAndRegion) {
  CPid13CA& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 402u : 4256u);
  EXPECT_EQ(d.GetMaxFrameRate(), 740371000u / (1524 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);  // past the frame: lines + 12
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(StartLine(), 12u);
  // Gain in tenths of a decibel inside the hold; below 100 % it counts as 100 %.
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Sensor(0x0714), 200u);
  EXPECT_EQ(Sensor(0x0715), 0u);
  ASSERT_EQ(d.SetExpoGainInternal(10000), S_OK);
  EXPECT_EQ(Sensor(0x0714) | Sensor(0x0715) << 8, 400u);
  ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);
  EXPECT_EQ(Sensor(0x0714) | Sensor(0x0715) << 8, 0u);
  // The depth: held, the line length re-derived.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), LineLengthFor(LineLengthBase13ca(GetParam().usb3, 0, true), 100));
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // Regions on 16 columns and 4 rows; rows counted from the bottom at full frame, so top
  // 0 and bottom 100 start 1364 rows up.
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 3, 100, 101}), {0, 0, 256, 104});
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, int32_t(row().width), 1464});
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 100}));
  EXPECT_EQ(Sensor(0x0322) | Sensor(0x0323) << 8, 1364u);
  EXPECT_EQ(Sensor(0x0320), 0u);
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(d.vmax_min(), 160u);
  EXPECT_EQ(ReadFrames(d, 1, 256, 100, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), row().width / 4);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Binned, the FPGA crops: (16, 8, 272, 40) at x 16 / 4 + 2, y 8 + 16; an exposure past the
// frame gets lines + 16 with the shutter at 16.
TEST_P(Model13caDriverTest, TheBinnedRegionIsCroppedByTheFpga) {
  CPid13CA& d = StartedAt(1, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  EXPECT_EQ(Reg(0x0A00), 16u / 4 + 2);
  EXPECT_EQ(Reg(0x0B00), 8u + 16);
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_TRUE(SensorValues(mark, 0x0320).empty());  // the sensor's window stays whole
  EXPECT_EQ(d.vmax_min(), 796u);
  EXPECT_EQ(ReadFrames(d, 1, 256, 32, 1, buffer_, 68).size(), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_EQ(StartLine(), 16u);
  const uint32_t lines = uint32_t((1000000 - 5) * kPixelClock150F / d.line_length() + 0.5);
  EXPECT_EQ(FrameLines(), lines + 16);
  ExpectExposureOnTheWire(d, 1000000);
}

// The strobe delay and duration the I/O part sets survive every exposure change: each
// exposure list repeats them from the kept values instead of writing 0.
TEST_P(Model13caDriverTest, TheStrobeSurvivesExposureChanges) {
  CPid13CA& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  ASSERT_EQ(d.SetStrobeDuration(2000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);  // 100 us at 50 ticks in trigger mode
  for (uint32_t t : {10000u, 20000u, 500u}) {
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u) << t;
    EXPECT_EQ(Engine(0xEC20, 0xEC21), 100000u) << t;
  }
  // Back in video mode the delay counts back from the exposure start.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  ExpectExposureOnTheWire(d, 10000);
  EXPECT_NE(Engine(0xEC1C, 0xEC1D), 0u);
}

// A refused line-length list is answered and the frame rate not applied over it.
TEST_P(Model13caDriverTest, ARefusedLineLengthIsAnsweredAndSkipsTheFrameRate) {
  CPid13CA& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the frame rate re-applied: an exposure list
  // The same calls again with the line-length list (the second bulk list) stalled.
  const std::vector<camsim::Op> sent = cam->trace().Since(mark, OpKind::kVendorRequest);
  uint32_t before_line_list = 0;
  for (int bulks = 0; before_line_list < sent.size(); ++before_line_list)
    if (sent[before_line_list].request == 0x22 && ++bulks == 2) break;
  ASSERT_LT(before_line_list, sent.size());
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);  // the ring is the same as the first call's
  camsim::Faults faults;
  faults.stall_after = before_line_list;
  faults.stall_next = 2;  // the request and the USB layer's one retry
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
}

// A refused 0xEE00 ends the start with its code.
TEST_P(Model13caDriverTest, ARefusedStreamEnableEndsTheStart) {
  CPid13CA& d = OpenRecord();
  Started(d, 0, 0);
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartSensor()));
  cam->SetFaults({});
}

TEST_P(Model13caDriverTest, TriggerCountsAndTheSequencer) {
  CPid13CA& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x33});
  EXPECT_EQ(d.GetMaxFrameRate(), uint32_t(10000000 / ((1464 + 100) * double(d.line_length()) / kPixelClock150F + 1)));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, row().width, 1464, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);  // cancel: off and on again with the stream paused
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 100), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19995u * 50);
  EXPECT_EQ(Reg(0xEC43), 1u);  // 100 %: code 0 + 1
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(ReadFrames(d, 1, row().width, 1464, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model13caDriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CPid13CA& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The colour member turns its processor off for a still and on again after, then flushes;
// the monochrome member's still switch sends nothing.
TEST_P(Model13caDriverTest, TheStillSwitchTogglesTheProcessor) {
  CPid13CA& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, kIspEnableRegister), colour() ? Values{0} : Values{});
  EXPECT_EQ(ValuesOf(mark, 0xB200), colour() ? (Values{1, 0}) : Values{});  // the flush
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, kIspEnableRegister), colour() ? Values{1} : Values{});
  EXPECT_EQ(d.window_width(), row().width);  // the resolution stays
}

INSTANTIATE_TEST_SUITE_P(Records, Model13caDriverTest, ::testing::ValuesIn(kRecords13ca),
                         [](const auto& info) { return std::string(info.param.name); });

// The trailer's 100 MHz stamps divided by 100 are microseconds: the simulated frames
// come 33 ms apart, so another divisor shows at once.
TEST_P(Model13caDriverTest, FramesAreStampedInMicroseconds) {
  const std::vector<PlbFrame> f = ReadFrames(StartedAt(0, 0), 3, Width(0), Height(0), 1, buffer_, 68);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].info.timestamp - f[0].info.timestamp, 33000u);
  EXPECT_EQ(f[2].info.timestamp - f[1].info.timestamp, 33000u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_e
