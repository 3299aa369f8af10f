// The 4496 x 4496 cameras on the second FPGA map (1491 monochrome, 1493 colour; their
// exposure cases stand in the class's table with the first map's): SHS and the strobe's
// timing in the exposure write (line length 0 included), the still's exposure, the readout-mode and window
// rows as triple tables on the moved registers, the sequencer's registers; then both drivers
// on their simulated cameras: open on chip id 0x541A at 0xFF00 (a wrong one refused), start
// at every readout in 8-bit and deep samples with stamped frames, bandwidth, a region,
// trigger count 3 and cancel under the stream pause, strobe, the still switch, stop, no
// unknown request; a failed cancel still resumes the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/uncooled_f/model_1351.h"
#include "models/uncooled_f/model_1351_sim_test.h"

namespace ostrel::models::uncooled_f {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

ExposureInputs1351 SecondMap(ExposureInputs1351 in) {
  in.margin_full = RowCPid1491().margin_full;
  in.readout_extra = RowCPid1491().readout_extra;
  return in;
}

TEST(Model1491Arithmetic, StrobeTimingOfTheExposureWrite) {
  const struct {
    const char* name;
    StrobeInputs1351 in;
    Strobe1351 want;
  } cases[] = {
      {"video, members 0: from frame start to the exposure", {3830, 4642, 914, false, 0, 0}, {2359750, 0}},
      {"trigger, members 0: nothing", {3830, 4642, 914, true, 0, 0}, {0, 0}},
      {"trigger: the members as they are", {3830, 4642, 914, true, 100, 200}, {5000, 10000}},
      {"video pre-delay 1000 us", {3830, 4642, 914, false, 1000, 0}, {2309750, 0}},
      {"video pre-delay past the exposure start: one tick", {3830, 4642, 914, false, 50000, 0}, {1, 0}},
      {"video strobe longer than the frame: the frame less 1 us", {3830, 4642, 914, false, 0, 100000}, {2359750, 2857000}},
      {"line length 0: no frame, no strobe", {3830, 4642, 0, false, 0, 100}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrobeOf1351(c.in), c.want);
  }
  // The 21 rows: the first map's 15, then SHS to 0xEC30/31 and the strobe's ticks.
  const Exposure1351 e = ExposureOf1351(SecondMap({10000, 914, 175, 4616, 4496, 0, false}));
  const Pairs rows = PairsOf(ExposureList1351(RowCPid1491(), e, StrobeOf1351({e.shutter, e.frame, 914, false, 0, 0})));
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ((Pairs{rows.begin() + 15, rows.end()}),
            (Pairs{{0xEC30, 0}, {0xEC31, 3830}, {0xEC1C, 2359750 >> 16}, {0xEC1D, 2359750 & 0xFFFF}, {0xEC20, 0},
                   {0xEC21, 0}}));
  EXPECT_EQ(PairsOf(ExposureList1351(RowCPid1351(), e)).size(), 15u);
}

TEST(Model1491Arithmetic, StillExposureKeepsTheBinnedLight) {
  const struct {
    const char* name;
    uint32_t t;
    uint8_t from, to;
    bool skip;
    uint32_t want;
  } cases[] = {
      {"binned index 1 to full", 10000, 1, 0, false, 40000},
      {"skipped index 1 to full: kept", 10000, 1, 0, true, 10000},
      {"binned index 2 to full", 10000, 2, 0, false, 160000},
      {"binned index 2 to index 1", 10000, 2, 1, false, 40000},
      {"full to binned index 1", 10000, 0, 1, false, 2500},
      {"saturated at 32 bits", 0xFFFFFFF0u, 2, 0, false, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StillExposure1351(c.t, c.from, c.to, c.skip), c.want);
  }
}

std::vector<bool> Forms(const std::vector<WriteRun1351>& runs) {
  std::vector<bool> bulk;
  for (const WriteRun1351& r : runs) bulk.push_back(r.bulk);
  return bulk;
}
Pairs PairsOfRuns(const std::vector<WriteRun1351>& runs) {
  Pairs all;
  for (const WriteRun1351& r : runs) {
    const Pairs p = PairsOf(r.list);
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

TEST(Model1491Arithmetic, ModeAndWindowRowsAsTripleTablesOnTheMovedRegisters) {
  const struct {
    const char* name;
    const Row1351* row;
    uint8_t index;
    bool skip;
    size_t rows;
    uint16_t mode_word;
    Pairs tail;  // the FPGA's mode rows
  } modes[] = {
      {"1491 full", &RowCPid1491(), 0, false, 16, 0x3C01, {{0x0400, 0}, {0x0D00, 0}, {0x0E00, 0}}},
      {"1491 index 1 skipping", &RowCPid1491(), 1, true, 16, 0x3C09, {{0x0400, 1}, {0x0D00, 0}, {0x0E00, 0}}},
      {"1491 index 2 binning", &RowCPid1491(), 2, false, 16, 0x3C11, {{0x0400, 3}, {0x0D00, 1}, {0x0E00, 4}}},
      {"1493 full", &RowCPid1493(), 0, false, 16, 0x3C01, {{0x0400, 0}, {0x0D00, 0}, {0x0E00, 0}}},
      {"1493 index 2", &RowCPid1493(), 2, false, 17, 0x3C09, {{0x0400, 3}, {0x0D00, 1}, {0x0E00, 1}}},
  };
  for (const auto& c : modes) {
    SCOPED_TRACE(c.name);
    const auto runs = ModeWrites1351(*c.row, c.index, c.skip);
    EXPECT_EQ(Forms(runs), std::vector<bool>{true});  // one table, also the first map's single rows
    const Pairs p = PairsOfRuns(runs);
    ASSERT_EQ(p.size(), c.rows);
    EXPECT_EQ(p.front(), (std::pair<uint32_t, uint32_t>{0x1002, c.mode_word}));
    EXPECT_EQ((Pairs{p.end() - 3, p.end()}), c.tail);
  }
  const struct {
    const char* name;
    const Row1351* row;
    uint8_t index;
    bool skip;
    uint32_t w, h, x, y;
    std::vector<bool> forms;
    Pairs crop;  // the output window's rows
  } windows[] = {
      {"1491 full: 13 rows", &RowCPid1491(), 0, false, 256, 32, 4224, 8, {true},
       {{0x0800, 64}, {0x0900, 32}, {0x0A00, 2}, {0x0B00, 0x4C}}},
      {"1491 binned index 1: 11 rows, then the offsets", &RowCPid1491(), 1, false, 2240, 2240, 0, 0,
       {true, false}, {{0x0800, 560}, {0x0900, 2240}, {0x0A00, 2}, {0x0B00, 0x2E}}},
      {"1491 skipping: four rows as a table, the offsets apart", &RowCPid1491(), 1, true, 256, 32, 16, 8,
       {true, false}, {{0x0800, 64}, {0x0900, 32}, {0x0A00, 6}, {0x0B00, 54}}},
      {"1493 index 2: two single writes, then the crop as a table", &RowCPid1493(), 2, true, 1120, 1120, 16, 8,
       {false, true}, {{0x0800, 560}, {0x0900, 2240}, {0x0A00, 10}, {0x0B00, 62}}},
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(c.name);
    const auto runs = WindowWrites1351(*c.row, c.index, c.skip, c.w, c.h, c.x, c.y);
    EXPECT_EQ(Forms(runs), c.forms);
    const Pairs p = PairsOfRuns(runs);
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ((Pairs{p.end() - 4, p.end()}), c.crop);
  }
  // The skipping table holds the two window rows and the size, in that order.
  const auto skip = WindowWrites1351(RowCPid1491(), 1, true, 256, 32, 16, 8);
  EXPECT_EQ(PairsOf(skip.front().list), (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 64}, {0x0900, 32}}));
}

TEST(Model1491Arithmetic, SequencerRegistersAndGain) {
  EXPECT_EQ(PairsOf(uncooled_a::SequencerExposureList(RowCPid1491().io, 1, 0x12345678)),
            (Pairs{{0xEC52, 1}, {0xEC44, 0x1234}, {0xEC46, 0x5678}}));  // never 0xEC45
  EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(RowCPid1491().io, 2, 200)), (Pairs{{0xEC52, 2}, {0xEC43, 61}}));
  EXPECT_EQ(PairsOf(GainList1351(200)), (Pairs{{0x1002, 0x3401}, {0x1007, 0x143C}, {0x1007, 0x1500}, {0x1002, 0x3400}}));
}

// ---- Drivers on the simulated cameras -----------------------------------------------------

using testing::Record4496;

const Record4496 kRecords1491[] = {{"M1491", 797, "SIM-M1491", &RowCPid1491()},
                                   {"M1493", 801, "SIM-M1493", &RowCPid1493()}};

class Model1491DriverTest : public testing::Model4496SimTest {};

TEST_P(Model1491DriverTest, OpensOnItsChipIdAtFf00) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().name));
  CPid1351& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(Reads(0, 0xFFFF), 0u);
  EXPECT_EQ(d.GetCaps() & 0x30080043u, 0x30080043u);
  EXPECT_EQ(d.shutter(), 10u);
  EXPECT_EQ(d.frame_length(), 0u);
  // The colour camera's processor state answers all ones; the monochrome one has none.
  const IspStateList isp = d.GetIspState();
  EXPECT_EQ(isp.count, Colour() ? 2u : 0u);
  if (Colour()) {
    EXPECT_EQ(isp.values[0] & isp.values[1], 0xFFFFu);
  }
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x541B), HRESULT(0x8007001F));
}

TEST_P(Model1491DriverTest, StartsAtEveryReadoutIn8BitAndDeepWithStampedFrames) {
  const uint32_t sides[] = {4496, 2240, 1120};
  for (uint8_t index = 0; index < 3; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      CPid1351& d = StartedAt(index, format);
      EXPECT_EQ(Reg(0x0200), format != 0 ? 1u : 0u);
      EXPECT_EQ(Reg(0x0400), index == 0 ? 0u : (index == 1 ? 1u : 3u));
      EXPECT_EQ(Reg(0xEC32), 1u);  // list D's strobe timing start
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reads(0, 0x1294), 0u);
      EXPECT_TRUE(ValuesOf(0, 0x2000).empty());  // none of the first map's FPGA registers
      EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
      EXPECT_TRUE(ValuesOf(0, 0x5E00).empty());
      ASSERT_EQ(d.SetPrecise(30), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10003), S_OK);
      EXPECT_EQ(Engine(0xEC05, 0xEC06), 500000u);
      EXPECT_EQ(Engine(0xEC30, 0xEC31), d.shutter());
      ExpectFrames(d, 3, sides[index], sides[index], format, 33000);  // the simulated camera's 33 ms
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1491DriverTest, BandwidthRegionTriggerStrobeSequencerAndThermometer) {
  CPid1351& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), 1828u);
  EXPECT_EQ(Reg(0x5A00), 0x1904u);
  EXPECT_EQ(Reg(0x5C00), 22480u);
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(Reg(0x0A00), Colour() ? 6u : 2u);
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({});
  // The exposure write rewrites the strobe's registers over the I/O block's own.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D),
            StrobeOf1351({d.shutter(), d.frame_length(), d.line_length(), false, 0, 0}).pre_delay_ticks);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 0u);
  // Software trigger under the stream pause, not the legacy stop.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x1006), Values{0x000A});
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Pauses(mark, 1), 1u);
  EXPECT_EQ(Pauses(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 0) + LegacySteps(mark, 3), 0u);
  // In a trigger mode the strobe's registers carry the members, 0.
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  ExpectFrames(d, 3, 4496, 4496, 0);
  // Continuous: the count register, then the pulse.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(Pauses(mark, 1), 1u);
  EXPECT_EQ(Pauses(mark, 0), 1u);
  // The sequencer at 0xEC43, 0xEC44 and 0xEC46.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(Reg(0xEC43), 61u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC44).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC45).empty());
  EXPECT_FALSE(ValuesOf(mark, 0xEC46).empty());
  mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_GE(Reads(mark, 0x1294), 1u);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model1491DriverTest, StillSwitch) {
  CPid1351& d = StartedAt(1);
  if (!Colour()) {
    for (const uint8_t skip : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(int(skip));
      d.m_skip = skip;
      ASSERT_EQ(d.SetBinSkipMode(skip), S_OK);
      // The still keeps the binned readout's light: four times the pipeline's exposure at
      // full size; skipping keeps it.
      const uint32_t t = d.PlbGetExpoTime();
      ASSERT_GT(t, 3u);
      ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
      EXPECT_EQ(Reg(0x0400), 0u);
      const uint32_t want = skip != 0 ? t : 4 * t;
      EXPECT_EQ(Engine(0xEC05, 0xEC06), uint64_t(want - 3) * 50);
      ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
      EXPECT_EQ(Reg(0x0400), 1u);
      EXPECT_EQ(Engine(0xEC05, 0xEC06), uint64_t(t - 3) * 50);
    }
  } else {
    // A raw still switches the processor off for its length; a processed one keeps it on.
    for (const uint8_t raw : {uint8_t(1), uint8_t(0)}) {
      SCOPED_TRACE(int(raw));
      size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.SwitchStill(0, 1, raw), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0xF200), Values{raw != 0 ? 0u : 1u});
      mark = cam->trace().Mark();
      ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
    }
  }
  ExpectFrames(d, 2, 2240, 2240, 0);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// A cancel whose trigger switch is refused still resumes the stream, and answers the failure.
TEST_P(Model1491DriverTest, AFailedCancelResumesTheStream) {
  CPid1351& d = StartedAt(0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0x22;  // every triple table, the trigger switch's among them
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(Pauses(mark, 1), 1u);
  EXPECT_EQ(Pauses(mark, 0), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1491DriverTest, ::testing::ValuesIn(kRecords1491),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
