// Camera 1382 (the 800 x 620 sensor on map B with a sensor clock that follows the firmware
// revision): the row's arithmetic on both clocks against worked values (exposure lines,
// VMAX, SHS, ticks and readout with precise 0 and line length 0, the line length by record
// and revision, the frame-rate bounds with a line length of 0), its start tables, then the
// driver on its simulated cameras: open on chip id 0x426A at 0xFFFF (a wrong one refused),
// start in 8-bit and deep samples with stamped frames, the revision's clock on both sides
// of 0x200 through bandwidth, bounds and exposure, regions, trigger with a count, the
// cancel, strobe, the sequencer, the thermometer, stop; no unknown request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/service_aliases.h"
#include "models/common/sim_test_13c6_1467.h"
#include "models/uncooled_f/model_1382.h"

namespace ostrel::models::uncooled_f {
namespace {

using uncooled_b::testing::Values;
using uncooled_e::Exposure13c6;
using uncooled_e::ExposureInputs13c6;

constexpr double kFullClock = 74.25, kQuarterClock = 18.5625;

TEST(Model1382Arithmetic, ExposureOnEitherClock) {
  const struct {
    const char* name;
    ExposureInputs13c6 in;  // t, HMAX, precise, VMAX floor, H, margin, clock
    Exposure13c6 want;      // rate frame, lines, VMAX, SHS, ticks, readout ticks
  } cases[] = {
      {"revision 0x200: 1000 us at the bound 787", {1000, 330, 787, 714, 620, 16, kQuarterClock},
       {714, 56, 714, 658, 49750, 604444}},
      {"revision 0x1FF: 1000 us at the bound 799", {1000, 1300, 799, 714, 620, 16, kFullClock},
       {714, 57, 714, 657, 49750, 595286}},
      {"past the frame: lines + 16", {100000, 330, 787, 714, 620, 16, kQuarterClock},
       {714, 5625, 5641, 16, 4999750, 604444}},
      {"USB 2 at 3 fps, full clock", {10000, 5194, 30, 714, 620, 16, kFullClock},
       {4765, 143, 4765, 4622, 499750, 2378397}},
      {"USB 2 at 3 fps, quarter clock", {10000, 1300, 30, 714, 620, 16, kQuarterClock},
       {4759, 143, 4759, 4616, 499750, 2381144}},
      {"precise 0: the VMAX floor", {1000, 330, 0, 714, 620, 16, kQuarterClock}, {714, 56, 714, 658, 49750, 604444}},
      {"line length 0: one line, no readout time", {1000, 0, 787, 714, 620, 16, kQuarterClock},
       {714, 1, 714, 713, 49750, 0}},
      {"the longest exposure: VMAX at its 24 bits", {0xFFFFFFFFu, 330, 787, 714, 620, 16, kQuarterClock},
       {714, 241591910, 0xFFFFFF, 16, 0xFFFFFFFFu, 604444}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_e::ExposureOf13c6(c.in), c.want);
  }
}

// The clock and the line length at 100 % by record and revision, the same at both depths;
// the bounds over the VMAX floor 714.
TEST(Model1382Arithmetic, LineLengthAndBoundsFollowTheRevision) {
  const uncooled_e::Row13c6& row = RowCPid1382();
  const struct {
    bool usb3;
    uint16_t revision;
    double clock;
    uint32_t base, max_precise;
  } cases[] = {{true, 0x0200, kQuarterClock, 330, 787},  {true, 0x01FF, kFullClock, 1300, 799},
               {false, 0x0200, kQuarterClock, 1300, 199}, {false, 0x01FF, kFullClock, 5194, 200},
               {true, 0x0000, kFullClock, 1300, 799},     {true, 0xFFFF, kQuarterClock, 330, 787}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << " " << std::hex << c.revision);
    EXPECT_EQ(uncooled_e::SensorClock13c6(row, c.revision), c.clock);
    for (const bool deep : {false, true}) EXPECT_EQ(uncooled_e::LineLengthBase13c6(row, c.usb3, deep, c.revision), c.base);
    EXPECT_EQ(LineLengthFor(c.base, 100), c.base);
    EXPECT_EQ(uncooled_d::MaxFrameRateClock(c.clock, 714, c.base), c.max_precise);
    EXPECT_EQ(MinPreciseOf(uint32_t(c.clock * 10000000.0), c.base, 0xFFFFFE), 1u);
    // A line length of 0 divides nothing: no upper bound, the lower bound 1.
    EXPECT_EQ(uncooled_d::MaxFrameRateClock(c.clock, 714, 0), 0u);
    EXPECT_EQ(MinPreciseOf(uint32_t(c.clock * 10000000.0), 0, 0xFFFFFE), 1u);
  }
}

// Table A: 13C6's 108 rows with the two added (110), first and last as given.
TEST(Model1382Arithmetic, StartTablesAsGiven) {
  const std::span<const ListTriple> a = StartTableA1382(), base = uncooled_e::StartTableA13c6();
  ASSERT_EQ(a.size(), 110u);
  ASSERT_EQ(base.size(), 108u);
  EXPECT_EQ(a.front().reg, 0x1002u);
  EXPECT_EQ(a.front().value, 0x1081u);
  EXPECT_EQ(a.back().reg, 0x1019u);
  EXPECT_EQ(a.back().value, 0x2800u);
  std::vector<std::pair<uint16_t, uint16_t>> added;
  size_t j = 0;
  for (const ListTriple& r : a) {
    if (j < base.size() && r.reg == base[j].reg && r.value == base[j].value) {
      ++j;
    } else {
      added.emplace_back(r.reg, r.value);
    }
  }
  EXPECT_EQ(j, base.size());  // every row of 13C6's table, in its order
  EXPECT_EQ(added, (std::vector<std::pair<uint16_t, uint16_t>>{{0x1004, 0x0024}, {0x1006, 0x3001}}));
  for (size_t i = 1; i < a.size(); ++i) EXPECT_LE(a[i - 1].reg, a[i].reg) << i;  // window order
}

// ---- Driver on the simulated cameras ---------------------------------------------------------

struct Record1382 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  uint16_t revision;
};
void PrintTo(const Record1382& r, std::ostream* out) { *out << r.name; }

const Record1382 kRecords1382[] = {{"M1382", 819, "SIM-M1382", true, 0x0200},
                                   {"M1382_USB2", 820, "SIM-M1382-USB2", false, 0x0200},
                                   {"M1382_revision_1FF", 819, "SIM-M1382-V01FF", true, 0x01FF}};

class Model1382DriverTest : public uncooled_e::testing::SimTest13c6<CPid1382, uncooled_e::Row13c6>,
                            public ::testing::WithParamInterface<Record1382> {
 protected:
  CPid1382& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid1382()); }
  CPid1382& StartedAt(uint8_t format = 0) {
    CPid1382& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  bool Quarter() const { return GetParam().revision >= 0x200; }
  double Clock() const { return Quarter() ? kQuarterClock : kFullClock; }
  uint32_t Base() const {
    if (GetParam().usb3) return Quarter() ? 330 : 1300;
    return Quarter() ? 1300 : 5194;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The sensor's 24-bit values: VMAX at bank 2 0xD4-0xD6, SHS at bank 4 0x40-0x42.
  uint32_t Bytes3(uint16_t first) const { return Sensor(first) | Sensor(first + 1) << 8 | Sensor(first + 2) << 16; }
};

TEST_P(Model1382DriverTest, OpensOnItsChipIdAt0xFFFFWithTheRevision) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(std::string(r.family), "M1382");
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1382& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFF00), 0u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, GetParam().revision);
  EXPECT_EQ(d.GetCaps() & 0x30000003u, 0x30000003u);
  EXPECT_EQ(d.line_length(), 1280u);
  EXPECT_EQ(d.min_frame(), 714u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1382(), 0x426B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1382DriverTest, StartsIn8BitAndDeepOnTheRevisionsClock) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CPid1382& d = StartedAt(format);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    // Table A first and last, its two added rows, the set-up's trigger word, table C's
    // fixed depth bytes; the sensor's depth rows do not follow the pixel format.
    const Values bank2 = ValuesOf(0, 0x1002);
    ASSERT_GE(bank2.size(), 4u);
    EXPECT_EQ(bank2[0], 0x1081u);
    EXPECT_EQ(bank2.back(), 0x0C00u);
    EXPECT_EQ(std::count(bank2.begin(), bank2.end(), 0xE210u), 1);
    EXPECT_EQ(std::count(bank2.begin(), bank2.end(), 0xE310u), 1);
    const Values bank4 = ValuesOf(0, 0x1004);
    EXPECT_EQ(std::count(bank4.begin(), bank4.end(), 0x0024u), 1);
    EXPECT_EQ(std::count(bank4.begin(), bank4.end(), 0x3061u), 1);
    EXPECT_EQ(std::count(bank4.begin(), bank4.end(), 0x3031u), 0);
    const Values bank6 = ValuesOf(0, 0x1006);
    EXPECT_EQ(std::count(bank6.begin(), bank6.end(), 0x3001u), 1);
    EXPECT_EQ(ValuesOf(0, 0x1019), Values{0x2800});
    EXPECT_EQ(Reg(0xA200), 200u);
    EXPECT_EQ(Reg(0xA400), 620u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // Bandwidth 100 %: the revision's line length; the bounds on its clock.
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), Base());
    EXPECT_EQ(Sensor(0x02D8) | Sensor(0x02D9) << 8, Base());
    const uint32_t bound = uint32_t(uint64_t(Clock() * 10000000.0) / (714 * Base()));
    EXPECT_EQ(d.GetMaxFrameRate(), bound);
    EXPECT_EQ(d.GetMinFrameRate(), 1u);
    ASSERT_EQ(d.SetPrecise(bound), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    const Exposure13c6 e = uncooled_e::ExposureOf13c6(
        {.time_us = 1000, .line_length = Base(), .precise = bound, .min_frame = 714, .window_h = 620, .margin = 16,
         .sensor_clock = Clock()});
    EXPECT_EQ(Bytes3(0x02D4), e.frame);
    EXPECT_EQ(Bytes3(0x0440), e.shutter);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), 49750u);
    EXPECT_EQ(Reg(0xEC26), 250u);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.readout_ticks);
    if (GetParam().usb3) {
      // The worked values: 0x200 -> VMAX 714, 56 lines, SHS 658, readout 604,444;
      // 0x1FF -> 714, 57, 657, 595,286.
      EXPECT_EQ(e.frame, 714u);
      EXPECT_EQ(e.lines, Quarter() ? 56u : 57u);
      EXPECT_EQ(e.shutter, Quarter() ? 658u : 657u);
      EXPECT_EQ(e.readout_ticks, Quarter() ? 604444u : 595286u);
    }
    ExpectFrames(d, 3, 800, 620, format, 33000);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x0001});
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1382DriverTest, RegionTriggerStrobeSequencerAndThermometer) {
  CPid1382& d = StartedAt();
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.min_frame(), 32u + 94);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(d.min_frame(), 714u);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  // Software trigger: 13C6's trigger word + 2 on.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x1004), Values{0x3063});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  ExpectCountOfThree(d, 0xDA, 800, 620);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1004), (Values{0x3061, 0x3063}));
  // The sequencer on map B's registers.
  ExpectSequencerStep(d, 1, 1005, 200);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 50000u);
  EXPECT_EQ(Reg(0xEC40), 61u);
  // The thermometer at 0x3E8A after bank 0x1007 register 0x88 is pulsed.
  mark = cam->trace().Mark();
  int16_t tenths = -9999;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, -9999);
  EXPECT_EQ(ValuesOf(mark, 0x1007), (Values{0x8831, 0x8830}));
  EXPECT_GE(Reads(mark, 0x3E8A), 1u);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model1382DriverTest, StartsInTriggerModeWithOnePulse) {
  ExpectTriggerStartWithOnePulse(OpenRecord(), 0xEC06, 95u * 50);
}

TEST_P(Model1382DriverTest, AFailedCancelStillLiftsTheLegacyStop) { ExpectFailedCancelLiftsTheLegacyStop(StartedAt()); }

TEST_P(Model1382DriverTest, ARefusedLineLengthIsAnswered) { ExpectRefusedLineLengthAnswered(StartedAt(), 0xEC06); }

INSTANTIATE_TEST_SUITE_P(Records, Model1382DriverTest, ::testing::ValuesIn(kRecords1382),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
