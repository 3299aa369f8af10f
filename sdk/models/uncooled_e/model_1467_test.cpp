// The 800 x 600 camera's arithmetic against the camera's numbers: exposure ticks, lines,
// frame length and offset (precise 0, line length 0, the longest frame and a saturated
// offset included), the gain pair with the gain floor and the HDR pair, the line length
// by record, readout and depth, the frame-rate bounds, the frame memory, the window rows
// of both readouts, the region rule, the sensor table; then the driver on its simulated
// camera over both records: open on chip id 0x1605 polled every 10 ms (a wrong one
// refused), start at both readouts in 8-bit and deep samples with stamped frames of the
// programmed size, bandwidth, regions, trigger modes, counts, cancel, strobe, the
// sequencer, conversion gain, the thermometer, stop; no unknown request; a refused
// bandwidth write is answered; a failed cancel still lifts the stream pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/model_14d9.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_e/model_1467.h"
#include "models/common/sim_test_13c6_1467.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

struct Exposure1467 {
  uint64_t ticks;
  uint32_t lines, frame, shutter;
};

TEST(Model1467Arithmetic, ExposureTicksLinesFrameAndOffset) {
  const struct {
    const char* name;
    uint32_t time_us, line, precise, min_frame;
    Exposure1467 want;
  } cases[] = {
      {"100 us at 1268, 60 fps: counted back from the frame", 100, 1268, 600, 630, {4800, 4, 630, 626}},
      {"1 s: the frame lines + 2, no offset", 1000000, 1268, 600, 630, {48000000, 37855, 37857, 0}},
      {"precise 0: the minimum frame", 100, 1268, 0, 630, {4800, 4, 630, 626}},
      {"line length 0: two lines in the minimum frame", 100, 0, 600, 630, {4800, 2, 630, 628}},
      {"lines from 0x0FFFFFFD: the longest frame", 0xFFFFFFFFu, 768, 600, 630,
       {206158430160ull, 268435456, 0x0FFFFFFF, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_c::Exposure800 e = cooled_c::ExposureOf800(c.time_us, c.line, c.precise, c.min_frame);
    EXPECT_EQ(e.ticks, c.want.ticks);
    EXPECT_EQ(e.lines, c.want.lines);
    EXPECT_EQ(e.frame, c.want.frame);
    EXPECT_EQ(e.shutter, c.want.shutter);
  }
  // The 14 rows: offset 626 = 0x272, frame 630, 4800 ticks, L x S = 793,768, M x L = 798,840.
  EXPECT_EQ(PairsOf(ExposureList1467(cooled_c::ExposureOf800(100, 1268, 600, 630), 1268, 630)),
            (Pairs{{0x100B, 0x72},
                   {0x100C, 0x02},
                   {0x100D, 0x00},
                   {0x100E, 0x00},
                   {0x0500, 0},
                   {0x0600, 630},
                   {0xEC05, 0},
                   {0xEC06, 0},
                   {0xEC10, 4800},
                   {0xEC30, 0x000C},
                   {0xEC31, 0x1CA8},
                   {0xEC24, 0},
                   {0xEC0C, 0x000C},
                   {0xEC25, 0x3078}}));
  // The longest frame's high word and 48-bit ticks.
  const Pairs longest = PairsOf(ExposureList1467(cooled_c::ExposureOf800(0xFFFFFFFFu, 768, 600, 630), 768, 630));
  EXPECT_EQ(longest[4], (std::pair<uint32_t, uint32_t>{0x0500, 0x0FFF}));
  EXPECT_EQ(longest[6], (std::pair<uint32_t, uint32_t>{0xEC05, 0x002F}));
  // An offset past 32 bits of ticks saturates (never wraps to a short one).
  cooled_c::Exposure800 far;
  far.shutter = 0x0FFFFFFF;
  far.frame = 0x0FFFFFFF;
  const Pairs saturated = PairsOf(ExposureList1467(far, 0xFFFE, 630));
  EXPECT_EQ(saturated[9], (std::pair<uint32_t, uint32_t>{0xEC30, 0xFFFF}));
  EXPECT_EQ(saturated[10], (std::pair<uint32_t, uint32_t>{0xEC31, 0xFFFF}));
}

TEST(Model1467Arithmetic, GainPairsWithTheFloorAndTheHdrPair) {
  const struct {
    uint32_t gain;
    bool hdr;
    uint32_t a, b;
  } cases[] = {{100, false, 4, 2},  {400, false, 14, 14}, {1000, false, 38, 15}, {150, false, 4, 4},
               {120, false, 4, 3},  {50, false, 4, 2},    {0, false, 4, 2},      {400, true, 62, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << (c.hdr ? " % HDR" : " %"));
    EXPECT_EQ(PairsOf(GainList1467(c.gain, c.hdr)), (Pairs{{0x111F, c.a}, {0x1120, c.b}}));
  }
}

TEST(Model1467Arithmetic, LineLengthFrameBoundsAndFrameMemory) {
  const struct {
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {{true, 0, false, 100, 1268}, {false, 0, true, 100, 2536}, {false, 1, true, 100, 1268},
               {true, 0, true, 100, 1268},  {true, 0, false, 11, 11528}, {true, 0, false, 7, 18114},
               {true, 0, false, 1, 0xFFFE}, {true, 0, false, 0, 0xFFFE}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " index " << int(c.resolution)
                                      << (c.deep ? " deep " : " ") << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(cooled_c::BaseLine800(c.usb3, c.resolution, c.deep, false), c.percent), c.line);
  }
  EXPECT_EQ(cooled_c::MinFrame800(600, 0), 630u);
  EXPECT_EQ(cooled_c::MinFrame800(300, 1), 630u);
  EXPECT_EQ(uncooled_d::MaxFrameRate480M(630, 1268), 600u);
  EXPECT_EQ(uncooled_d::MaxFrameRate480M(630, 2536), 300u);
  EXPECT_EQ(uncooled_d::MaxFrameRate480M(630, 0), 0u);
  EXPECT_EQ(uncooled_d::MinFrameRate480M(1268), 1u);
  EXPECT_EQ(uncooled_d::MinFrameRate480M(2536), 1u);
  const struct {
    const char* name;
    uint32_t w, h;
    bool deep, realtime;
    uint16_t count;
    Pairs ring, packing;
  } memories[] = {
      {"800 x 600, 8 bits", 800, 600, false, false, 1056,
       {{0xB600, 1056}, {0xB800, 0x6300}, {0xBA00, 7}, {0xBC00, 0x6000}, {0xBE00, 0x1E78}},
       {{0x5A00, 0x3200}, {0x5C00, 600}}},
      {"800 x 600, deep", 800, 600, true, false, 530, {}, {{0x5A00, 0x2401}, {0x5C00, 1200}}},
      {"realtime: no frame count", 800, 600, false, true, 1056,
       {{0xB600, 0}, {0xB800, 0x6300}, {0xBA00, 7}, {0xBC00, 0x6000}, {0xBE00, 0x1E78}},
       {{0x5A00, 0x3200}, {0x5C00, 600}}},
  };
  for (const auto& c : memories) {
    SCOPED_TRACE(c.name);
    const uncooled_c::DdrFrames5 m = uncooled_c::DdrFrames5Of(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(m.count, c.count);
    if (!c.ring.empty()) {
      EXPECT_EQ(PairsOf(m.ring), c.ring);
    }
    EXPECT_EQ(PairsOf(m.packing), c.packing);
  }
}

TEST(Model1467Arithmetic, WindowRowsAndRegions) {
  EXPECT_EQ(PairsOf(cooled_c::WindowList800(800, 600, 0, 0, 0)),
            (Pairs{{0x1016, 24}, {0x1017, 0x1320}, {0x1018, 19}, {0x0800, 200}, {0x0900, 600}, {0x0A00, 5}, {0x0B00, 13}}));
  EXPECT_EQ(PairsOf(cooled_c::WindowList800(400, 300, 0, 0, 1)),
            (Pairs{{0x1016, 24}, {0x1017, 0x1320}, {0x1018, 19}, {0x0800, 100}, {0x0900, 300}, {0x0A00, 2}, {0x0B00, 7}}));
  const struct {
    const char* name;
    int32_t width, height;
    RoiRect in, want;
  } regions[] = {
      {"all zero: the whole frame", 800, 600, {0, 0, 0, 0}, {0, 0, 800, 600}},
      {"all zero binned: the binned frame", 400, 300, {0, 0, 0, 0}, {0, 0, 400, 300}},
      {"small at the top left: 128 x 32", 800, 600, {8, 2, 60, 10}, {0, 0, 128, 32}},
      {"narrow at the right edge: grown to the left", 800, 600, {760, 100, 800, 140}, {672, 100, 800, 140}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    uncooled_a::testing::ExpectRect(AlignRegion(c.in, kRoiGrid1467, c.width, c.height), c.want);
  }
}

TEST(Model1467Arithmetic, SensorTableAsGiven) {
  const std::span<const ListTriple> t = SensorTable1467();
  ASSERT_EQ(t.size(), 382u);
  const auto value_of = [&t](uint16_t reg) {
    for (const ListTriple& row : t.first(381))
      if (row.reg == reg) return int(row.value);
    return -1;
  };
  const struct {
    uint16_t reg, value;
  } given[] = {{0x1000, 0x12}, {0x1001, 0x30}, {0x1002, 0x0C}, {0x1003, 0xFF}, {0x1004, 0x07}, {0x100B, 0},
               {0x100E, 0},    {0x1016, 0x38}, {0x1017, 0xD0}, {0x1018, 0x12}, {0x111F, 0x3E}, {0x1120, 0x02},
               {0x116E, 0x35}, {0x11C2, 0x8F}, {0x11D5, 0x00}, {0x11D7, 0x20}, {0x11DC, 0}};
  for (const auto& g : given) {
    SCOPED_TRACE(g.reg);
    EXPECT_EQ(value_of(g.reg), g.value);
  }
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t[i].reg, 0x1000 + i);
  EXPECT_EQ(t[378].reg, 0x11DA);
  EXPECT_EQ(t[380].reg, 0x11DC);
  EXPECT_EQ(t[381].reg, 0x116E);
  EXPECT_EQ(t[381].value, 0x3D);
  for (size_t i = 1; i < 381; ++i) EXPECT_LT(t[i - 1].reg, t[i].reg);
  for (const ListTriple& row : t) EXPECT_EQ(row.target, kTargetFpga);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record1467 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record1467& r, std::ostream* out) { *out << r.name; }

const Record1467 kRecords1467[] = {{"M1467", 594, "SIM-M1467", true}, {"M1467_USB2", 595, "SIM-M1467-USB2", false}};

class Model1467DriverTest : public testing::SimTest13c6<CPid1467, Row1467>,
                            public ::testing::WithParamInterface<Record1467> {
 protected:
  CPid1467& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid1467()); }
  CPid1467& StartedAt(uint8_t resolution = 0, uint8_t format = 0) {
    CPid1467& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The stream pause requests (0x89) with `on` since `mark`.
  size_t Pauses(size_t mark, uint16_t on) const { return RequestsWith(mark, 0x89, on); }
};

TEST_P(Model1467DriverTest, OpensOnItsChipIdPolledEvery10Ms) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1467"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1467& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps1467, kCaps1467);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0104);
  EXPECT_EQ(d.m_clock_factor, 48.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), 1600u);
  EXPECT_EQ(d.min_frame(), 600u);
  EXPECT_EQ(d.line_base(), 800u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // A wrong id: read every 10 ms until 2 s have passed (some 200 reads, not 20), then refused.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1467(), 0x1606), HRESULT(0x8007001F));
  EXPECT_GT(Reads(0, 0xFF00), 150u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1467DriverTest, StartsAtBothReadoutsIn8BitAndDeepWithStampedFrames) {
  const struct {
    uint8_t resolution, format;
    uint32_t w, h, ring;
  } starts[] = {{0, 0, 800, 600, 1056}, {0, 2, 800, 600, 530}, {1, 0, 400, 300, 4124}, {1, 2, 400, 300, 2096}};
  for (const auto& c : starts) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.resolution) << " format " << int(c.format));
    CPid1467& d = StartedAt(c.resolution, c.format);
    const bool deep = c.format != 0;
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    // The table's 0x1000 first, the run rows' last; 0x116E twice in the table; the pulses.
    const Values bank = ValuesOf(0, 0x1000);
    ASSERT_GE(bank.size(), 2u);
    EXPECT_EQ(bank.front(), 0x12u);
    EXPECT_EQ(bank.back(), 0x10u);
    EXPECT_EQ(ValuesOf(0, 0x116E), (Values{0x35, 0x3D}));
    EXPECT_EQ(ValuesOf(0, 0x11D5), (Values{0x00, 0x1F, 0x9F, 0xBF, 0x9F}));
    EXPECT_EQ(ValuesOf(0, 0x0400), Values{c.resolution});
    EXPECT_EQ(ValuesOf(0, 0x0D00), Values{c.resolution});
    EXPECT_EQ(Reg(0x0800), c.w / 4);
    EXPECT_EQ(Reg(0x0900), c.h);
    EXPECT_EQ(Reg(0x0B00), c.resolution == 0 ? 13u : 7u);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0x1F04), 1u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xB600), c.ring);
    EXPECT_EQ(d.ring_depth(), c.ring);
    // Bandwidth 100 %: the line base of the record, readout and depth; 630 lines at least.
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    const uint32_t line = !GetParam().usb3 && c.resolution == 0 && deep ? 2536 : 1268;
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(d.line_base(), line);
    EXPECT_EQ(d.min_frame(), 630u);
    EXPECT_EQ(d.GetMaxFrameRate(), line == 2536 ? 300u : 600u);
    EXPECT_EQ(d.GetMinFrameRate(), 1u);
    ASSERT_EQ(d.SetPrecise(300), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
    EXPECT_EQ(Engine(0xEC06, 0xEC10), 4800u);
    EXPECT_EQ(Engine(0xEC0C, 0xEC25), 630u * line);
    ExpectFrames(d, 3, c.w, c.h, c.format, 33000);  // the simulated camera's 33 ms at 100 MHz
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});  // the frame output stopped
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1467DriverTest, RegionsTriggerStrobeSequencerAndThermometer) {
  CPid1467& d = StartedAt();
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  // {8, 2, 60, 10} -> {0, 0, 128, 32}: the window, its frame memory and 62 lines at least.
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({8, 2, 60, 10}));
  EXPECT_EQ(ValuesOf(mark, 0x1017), Values{44u * 8});
  EXPECT_EQ(Reg(0x0800), 32u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(Reg(0x0A00), 5u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (128 * 32 + 4096) - 1);
  EXPECT_EQ(d.min_frame(), 62u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());  // the exposure applied again
  ExpectFrames(d, 2, 128, 32, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(d.min_frame(), 630u);
  // Realtime: the ring's count out, back in.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 1056u);
  // Strobe through the I/O part at 48 ticks a microsecond.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 4800u);
  ASSERT_EQ(d.SetStrobeDuration(200), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 9600u);
  // Software trigger under the stream pause: the 100 us exposure, the output stopped and
  // armed, the flush, the ordinary exposure, the engine on, source 5.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC10).front(), 4800u);
  EXPECT_EQ(ValuesOf(mark, 0xEC10).size(), 2u);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(Pauses(mark, 1), 1u);
  EXPECT_EQ(Pauses(mark, 0), 1u);
  ExpectCountOfThree(d, 0x22, 800, 600);  // the pulse as one triple list
  // Cancel: armed again under the pause.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(Pauses(mark, 1), 1u);
  EXPECT_EQ(Pauses(mark, 0), 1u);
  // External source: a count alone; with the mixed flag also one pulse. Continuous: the
  // flush, the output running, the engine off.
  mark = ExpectExternalThenContinuous(d, 1);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  // The sequencer: a step's exposure (ticks, offset, frame low word first) and gain word.
  ExpectSequencerStep(d, 2, 100, 400);
  EXPECT_EQ(Engine(0xEC45, 0xEC46), 4800u);
  EXPECT_EQ(Engine(0xEC49, 0xEC4A), 1261u);  // 480,000,000 / (1268 x 300)
  EXPECT_EQ(Engine(0xEC40, 0xEC41), 1261u - 4);
  EXPECT_EQ(Reg(0xEC42), 0x0E0Eu);
  // Video again: free run, the mixed flag and the sequencer off, exposure and gain again.
  mark = ExpectSequencerOffThenVideo(d, 0xEC10, 800, 600);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  // Conversion gain: 0x0C00, then the gain pair again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{1});
  EXPECT_FALSE(ValuesOf(mark, 0x111F).empty());
  // The board thermometer; an unreadable one leaves the caller's value.
  int16_t tenths = -9999;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, -9999);
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  const int16_t kept = tenths;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, kept);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Started in a trigger mode: the re-arm chain (a 100 us exposure first), then the kept source.
TEST_P(Model1467DriverTest, StartsInTriggerModeArmed) {
  CPid1467& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 2;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC10).front(), 4800u);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{2});
  EXPECT_EQ(d.m_trigger_source, 2);
}

// A refused write of the bandwidth (the frame memory's packing, the line length) is
// answered and the frame rate is not applied again for a line length the camera lacks.
TEST_P(Model1467DriverTest, ARefusedBandwidthWriteIsAnswered) {
  CPid1467& d = StartedAt();
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // single register writes
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC10).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x0700), 2536u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());
}

// A refused write inside the cancel's re-arm chain is answered, and the stream pause is
// still lifted.
TEST_P(Model1467DriverTest, AFailedCancelStillLiftsTheStreamPause) {
  CPid1467& d = StartedAt();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // the frame output's writes
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(Pauses(mark, 1), 1u);
  EXPECT_EQ(Pauses(mark, 0), 1u);
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  // A mode change whose writes are all refused still ends with the pause lifted.
  for (const uint8_t mode : {uint8_t(2), uint8_t(0)}) {
    SCOPED_TRACE(int(mode));
    d.m_trigger_mode = mode;
    cam->SetFaults(faults);
    const size_t at = cam->trace().Mark();
    d.SetTriggerMode(1);
    cam->SetFaults({});
    EXPECT_EQ(Pauses(at, 1), 1u);
    EXPECT_EQ(Pauses(at, 0), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model1467DriverTest, ::testing::ValuesIn(kRecords1467),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
