// CModel12FE and the I/O-line series' shared bodies: the arithmetic against the camera's
// numbers (exposure lines and blanking around the 2048-row frame, sequencer steps, line
// extensions, the 64-code gain table, the level range's split, the monitor reading, the
// denoise weights, the transfer blocks and the region rule), then the driver on both
// records' simulated cameras: open, link training and a link that never trains, starts
// at both resolutions and depths with stamped 2140-byte frames, speed, exposure, gain,
// conversion gain and HDR, regions, the trigger modes, counts and the sequencer, the
// frame-memory flush, soft restart, the monitor request, denoise, stop and close.
//
// The line lasts a fixed 534 ticks and the series takes no frame rate: no line length
// or precise value reaches a division here.
#include "models/uncooled_b/model_12fe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/io_series_sim_test.h"
#include "usb/protocol_constants.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(CModel12FEArithmetic, ExposureLinesAndBlankingAroundTheFrame) {
  const struct {
    const char* name;
    uint32_t t;
    int32_t e;
    Exposure12FE want;
  } cases[] = {
      {"0 us: one line, blanking E", 0, 16, {1, 16}},
      {"half a line rounds down to none: one line", 5, 16, {1, 16}},
      {"1000 us", 1000, 16, {84, 16}},
      {"2047 lines", 24291, 16, {2047, 16}},
      {"2048 lines: E - 0", 24303, 16, {2048, 16}},
      {"2060 lines: E - 12", 24445, 16, {2060, 4}},
      {"2063 lines", 24481, 16, {2063, 1}},
      {"2064 lines: none", 24493, 16, {2064, 0}},
      {"far past the frame", 10000000, 16, {842697, 0}},
      {"E 5000 at 3000 lines", 35600, 5000, {3000, 4048}},
      {"E 0 from 2048 lines", 24303, 0, {2048, 0}},
      {"the longest exposure keeps its lines", 0xFFFFFFFFu, 16, {361935446, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf12FE(c.t, 45.0, c.e), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList12FE({361935446, 7})), (Pairs{{0x7800, 7}, {0x7C00, 5522}, {0x7600, 45654}}));
  EXPECT_EQ(PairsOf(StepExposureList12FE(3, 1000, 45.0)), (Pairs{{0xEC52, 3}, {0xEC41, 0}, {0xEC42, 84}}));
  // The step takes the lines without the floor.
  EXPECT_EQ(PairsOf(StepExposureList12FE(0, 0, 45.0)), (Pairs{{0xEC52, 0}, {0xEC41, 0}, {0xEC42, 0}}));
}

TEST(CModel12FEArithmetic, LineExtensionsByRecordDepthAndBinning) {
  const struct {
    uint16_t level;
    bool usb3, deep, binned;
    int32_t want;
  } cases[] = {
      {0, true, false, false, 5000}, {1, true, true, true, 2000}, {2, true, false, true, 1000},
      {3, true, false, false, 0},    {9, true, false, false, 0},  {0, false, true, false, 20000},
      {0, false, true, true, 7936},  {0, false, false, false, 9000}, {0, false, false, true, 3968},
      {1, false, true, false, 15000}, {2, false, false, true, 992}, {3, false, false, true, 16},
      {0xFFFF, false, true, true, 992},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep" : " 8-bit") << (c.binned ? " binned" : ""));
    EXPECT_EQ(LineExtension12FE(c.level, c.usb3, c.deep, c.binned), c.want);
  }
}

TEST(CModel12FEArithmetic, GainCodesFromTheTable) {
  const struct {
    uint16_t gain;
    uint8_t code;
  } cases[] = {{0, 10},    {100, 10},  {136, 10},  {137, 13},   {194, 14},  {195, 7},   {444, 32},
               {445, 22},  {446, 26},  {1030, 31}, {1031, 61},  {2218, 63}, {2219, 54}, {0xFFFF, 54}};
  for (const auto& c : cases) EXPECT_EQ(GainToCodeTable(c.gain), c.code) << c.gain;
  EXPECT_EQ(PairsOf(GainList12FE(100, false)), (Pairs{{0x1008, 74 * 16 + 2}, {0x1007, 0x263A + 0x8000}}));
  EXPECT_EQ(PairsOf(GainList12FE(2218, false)), (Pairs{{0x1008, 127 * 16 + 15}, {0x1007, 0xE63A}}));
  EXPECT_EQ(PairsOf(GainList12FE(100, true)), (Pairs{{0x1008, 0x0763}, {0x1007, 0x663A}}));
}

TEST(IoSeriesArithmetic, SplitMonitorDenoiseBlocksAndRegions) {
  EXPECT_EQ(SplitArea({0, 0, 1000, 1000}), (AreaSplit{6000, 994000}));
  EXPECT_EQ(SplitArea({0, 0, 2048, 2048}), (AreaSplit{25165, 4169139}));
  EXPECT_EQ(SplitArea({5, 5, 5, 9}), (AreaSplit{0, 0}));

  EXPECT_EQ(MonitorValueOf(0xFF, 0xF0), 10242);
  EXPECT_EQ(MonitorValueOf(0xFF, 0xFF), 10242);  // the low four bits are not read
  EXPECT_EQ(MonitorValueOf(0x00, 0x10), 2);
  EXPECT_EQ(MonitorValueOf(0x80, 0x00), 5122);
  EXPECT_EQ(MonitorValueOf(0x00, 0x0F), 0);

  // Strength 0: only the first range and spatial weights, 15 each.
  Pairs off;
  for (uint16_t r = 0xB200; r <= 0xDA00; r = uint16_t(r + 0x200)) off.emplace_back(r, 0);
  off.insert(off.begin(), {0xA000, 15});
  for (const uint16_t r : {0xDC00, 0xDE00, 0xF000, 0xF200, 0xF400, 0xF600}) off.emplace_back(r, r == 0xDC00 ? 15 : 0);
  EXPECT_EQ(PairsOf(DenoiseListSeries(cooled_d::kMap1, 0)), off);
  const HwList strong = DenoiseListSeries(cooled_d::kMap1, 200);
  ASSERT_EQ(strong.triples().size(), 28u);
  EXPECT_EQ(strong.triples().back().reg, 0xF600);

  EXPECT_EQ(PairsOf(TransferBlocksSeries(2048, 2048, false)), (Pairs{{0x5A00, 4}, {0x5C00, 8192}, {0x5E00, 0}}));
  EXPECT_EQ(PairsOf(TransferBlocksSeries(2048, 2048, true)), (Pairs{{0x5A00, 8}, {0x5C00, 16384}, {0x5E00, 0}}));
  EXPECT_EQ(PairsOf(TransferBlocksSeries(1000, 1000, false)), (Pairs{{0x5A00, 15617}, {0x5C00, 2000}, {0x5E00, 0}}));
  EXPECT_EQ(PairsOf(TransferBlocksSeries(264, 40000, true)), (Pairs{{0x5A00, 0x0201}, {0x5C00, 14464}, {0x5E00, 1}}));

  const struct {
    const char* name;
    RoiRect in;
    uint32_t side;
    RoiRect want;
  } regions[] = {
      {"all zero: the full frame", {0, 0, 0, 0}, 2048, {0, 0, 2048, 2048}},
      {"all zero binned", {0, 0, 0, 0}, 1024, {0, 0, 1024, 1024}},
      {"small: grown away from the near edge", {100, 10, 200, 20}, 2048, {96, 8, 360, 40}},
      {"narrow at the far corner", {2000, 2000, 2040, 2040}, 2048, {1776, 2000, 2040, 2040}},
      {"low at the far corner", {2000, 2020, 2040, 2040}, 2048, {1776, 2008, 2040, 2040}},
      {"left and right 0", {0, 100, 0, 200}, 2048, {0, 100, 264, 200}},
      {"large on the grid", {8, 4, 1032, 516}, 2048, {8, 4, 1032, 516}},
  };
  for (const auto& r : regions) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(AlignRoiSeries(r.in, r.side, r.side), r.want);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

const testing::SeriesRecord kRecords[] = {{"M12FE", 227, "SIM-M12FE", "SIM-M12FE-UNTRAINED", true},
                                          {"M12FE_USB2", 228, "SIM-M12FE-USB2", "SIM-M12FE-UNTRAINED", false}};

class CModel12FEDriverTest : public testing::SeriesSimTest<CModel12FE> {
 protected:
  const SeriesRow& Row() const override { return kCModel12FE; }
};

TEST_P(CModel12FEDriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) { ExpectTheOpen(45.0); }

TEST_P(CModel12FEDriverTest, TrainsTheLinkAtEveryStartAndAnUntrainedLinkFailsIt) {
  ExpectTheTraining(10, 2);
  EXPECT_EQ(ValuesOf(0, 0x104F), (Values{0x7CC7}));
}

TEST_P(CModel12FEDriverTest, StartsAtBothResolutionsAndDepthsWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CModel12FE& d = Started(index, format);
      const uint32_t side = index == 0 ? 2048 : 1024;
      const uint32_t rows = 2048;  // the binned readout reads twice its rows
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), side);
      EXPECT_EQ(Reg(0xA400), rows);
      EXPECT_EQ(Reg(0x6200), rows + 12);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x8400), 0u);
      EXPECT_EQ(Reg(0xAE00), 0u);
      // The transfer blocks of the window.
      EXPECT_EQ(Reg(0x5C00) | Reg(0x5E00) << 16, side * side / (deep ? 256 : 512));
      // The blanking of the record's extension at the first speed.
      EXPECT_EQ(Reg(0x7800), uint32_t(LineExtension12FE(d.m_speed, GetParam().usb3, deep, index != 0)));
      EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
      ExpectStampedFrames(d, side, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (Pairs{{0x0A00, 0}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(CModel12FEDriverTest, SpeedExposureGainAndConversionGain) {
  CModel12FE& d = Started(0, RAW8);
  for (const uint16_t level : {uint16_t(0), uint16_t(3)}) {
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(Reg(0x7800), uint32_t(LineExtension12FE(level, GetParam().usb3, false, false))) << level;
    EXPECT_EQ(Lines(), 84u);
  }
  ASSERT_EQ(d.SetExpoTimeInternal(30000), S_OK);  // 2528 lines: past E + 2048 on every record
  EXPECT_EQ(Lines(), 2528u);
  EXPECT_EQ(Reg(0x7800), GetParam().usb3 ? 0u : 3600u - 2528 + 2048);  // level 3: E 0 on USB 3, 3600 on USB 2
  // Gain 200 %: code 7.
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Reg(0x1008), (7u + 64) * 16 + 1);
  EXPECT_EQ(Reg(0x1007), 0xE63Au);
  // High conversion gain and HDR through the pipeline: the register, then the exposure
  // and gain again; HDR writes its fixed pair whatever the gain.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAE00), (Values{1}));
  EXPECT_FALSE(ValuesOf(mark, 0x7600).empty());
  EXPECT_EQ(ValuesOf(mark, 0x1008).size(), 1u);
  EXPECT_NE(Reg(0x1008), 0x0763u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAE00), (Values{2}));
  EXPECT_EQ(Reg(0x1008), 0x0763u);
  EXPECT_EQ(Reg(0x1007), 0x663Au);
  ASSERT_EQ(d.SetExpoGainInternal(1700), S_OK);
  EXPECT_EQ(Reg(0x1008), 0x0763u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(0), S_OK);
  EXPECT_EQ(Reg(0xAE00), 0u);
  EXPECT_NE(Reg(0x1008), 0x0763u);  // the ordinary gain again
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel12FEDriverTest, RegionsWriteTheWindowWithTheBinnedRowsDoubled) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CModel12FE& d = Started(index, RAW8);
    const uint32_t k = index == 0 ? 1 : 2;
    const RoiRect r = d.AlignRoi({100, 10, 200, 20});
    EXPECT_EQ(r, (RoiRect{96, 8, 360, 40}));
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(r);
    EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xA800, 8}));
    EXPECT_EQ(Reg(0xA400), 32 * k);
    EXPECT_EQ(Reg(0xA600), 96u);
    EXPECT_EQ(Reg(0xA200), 264u);
    EXPECT_EQ(Reg(0x8000), 8 * k);
    EXPECT_EQ(Reg(0x6200), 32 * k + 12);
    EXPECT_EQ(ValuesOf(mark, 0x7200), (Values{1}));
    EXPECT_EQ(Reg(0x5C00), 32u * 1);  // 264 8-bit samples: one block a line
    // All zero, and a region off the frame, are the whole frame.
    for (const RoiRect whole : {RoiRect{}, RoiRect{3000, 0, 3264, 32}}) {
      d.WriteRoiRegisters(whole);
      EXPECT_EQ(Reg(0xA200), 2048u / k);
      EXPECT_EQ(Reg(0xA600), 0u);
    }
    EXPECT_EQ(Unknown(), 0u);
    Unplug();
  }
}

TEST_P(CModel12FEDriverTest, TriggerModesCountsAndTheSequencer) {
  CModel12FE& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  // The stream stopped and started again around the mode; one frame a trigger on the
  // software source at a short exposure.
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5}));
  EXPECT_EQ(Lines(), 8u);
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  ExpectCountsAndTheSequencer(d);
  // External trigger with the mixed flag: the frames stopped, nothing armed.
  mark = cam->trace().Mark();
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), (Values{1}));
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC01).empty());
  // A sequencer step: its exposure lines and gain code + 1, one register at a time.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xEC52, 2}, {0xEC41, 0}, {0xEC42, 84}, {0xEC52, 2}, {0xEC40, 8}}));
  // Back to video: free run, mixed trigger and sequencer off.
  mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0x7400), 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), (Values{0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (Values{0}));
  EXPECT_EQ(Unknown(), 0u);
}

// A start in a trigger mode arms one frame a trigger and flushes; in video mode nothing.
TEST_P(CModel12FEDriverTest, TheStreamStartArmsTheTriggerOnlyInATriggerMode) {
  CModel12FE& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5}));
  EXPECT_EQ(Requests(mark, 0x2A), 1u);
}

// A stream reset that fails ends the flush with its failure and still releases the frame
// memory, so the stream does not stay held; a failed re-arm starts the stream again.
TEST_P(CModel12FEDriverTest, AFailedFlushReleasesTheFrameMemoryAndTheStream) {
  CModel12FE& d = Started(0, RAW8);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // stopped and started again
  EXPECT_EQ(Reg(0xE800), 0u);
  cam->SetFaults({});
}

TEST_P(CModel12FEDriverTest, SoftRestartMonitorDenoiseAndTheLevelRange) {
  CModel12FE& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xE400, 0}}));
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xE400, 0}, {0xE400, 1}}));
  d.m_trigger_mode = 0;

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Writes(mark).size(), 28u);
  EXPECT_EQ(Reg(0xA000), 15u);
  EXPECT_EQ(Reg(0xDC00), 15u);

  int32_t first = -1, second = -1;
  d.CalcLevelRangeCounts({0, 0, 1000, 1000}, &first, &second);
  EXPECT_EQ(first, 6000);
  EXPECT_EQ(second, 994000);

  // The simulated camera does not answer the monitor request: its failure is answered
  // and the caller's value kept. The request carries the open's key in value and index.
  ASSERT_EQ(Unknown(), 0u);
  AllowUnknownRequests();
  mark = cam->trace().Mark();
  int32_t monitor = 1234;
  EXPECT_TRUE(FAILED(d.GetPower(&monitor)));
  EXPECT_EQ(monitor, 1234);
  const auto ops = cam->trace().Since(mark, OpKind::kUnknown);
  ASSERT_GE(ops.size(), 1u);
  EXPECT_EQ(ops[0].request, kMonitorRequest);
  EXPECT_TRUE(ops[0].in);
  EXPECT_EQ(ops[0].length, 2u);
  const uint16_t key = usb::protocol::RequestKey(cam->Token());
  EXPECT_EQ(ops[0].wire_value, key);
  EXPECT_EQ(ops[0].wire_index, key);
  EXPECT_EQ(d.GetPower(nullptr), E_POINTER);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12FEDriverTest, ::testing::ValuesIn(kRecords), testing::SeriesRecordName);

}  // namespace
}  // namespace ostrel::models::uncooled_b
