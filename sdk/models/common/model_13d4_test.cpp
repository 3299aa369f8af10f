// Cameras 13D4, 140A and 13D2 (the 2448 x 2048 sensor on chip id 0x264A in register
// pairs): the family's arithmetic against worked values (exposure with precise 0 and line
// length 0, line length, bounds, ring and packing, regions, strobe, gain, denoise), then
// the driver on its simulated cameras over all six records: open on the chip id (a wrong
// one times out), start at both readouts in 8 bits and deep with each model's closing
// rows, frames with sequence numbers and stamps, bandwidth, exposure with the strobe
// following it, regions, depth, realtime, the thermometer, software and external trigger
// with counts and the cancel, the sequencer, sharpening and denoise, stop; and the
// failures the camera answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_264a.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_1209.h"
#include "models/common/model_1455.h"
#include "models/common/model_1479.h"
#include "models/common/model_13d4.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using uncooled_c::CModel1455;
using uncooled_c::Row1455;
using uncooled_a::testing::ExpectRect;
using Values = std::vector<uint32_t>;

// ---- Arithmetic ------------------------------------------------------------------------------

struct ExposureCase13d4 {
  const char* name;
  uint32_t t, line_length, precise, min_frame, tfl;
  uint32_t lines, vmax, shs;
  uint64_t expo_ticks, period_ticks, readout_ticks;
};

// Worked by hand from the family's rules: lines = trunc((t - 14) x 74.25 / L + 0.5), VMAX
// = 742,500,000 / (L x P) at least the minimum, SHS = VMAX - lines, or 10 with VMAX =
// lines + 15 (0xFFFFF at most) past the frame; ticks at 50 a microsecond.
const ExposureCase13d4 kExposures13d4[] = {
    {"10 ms at 30 fps", 10000, 996, 300, 2094, 2108, 744, 2484, 1740, 499300, 1666650, 1413850},
    {"USB 2 10 ms at 3 fps", 10000, 5200, 30, 2094, 2108, 143, 4759, 4616, 499300, 16666650, 7381548},
    {"1 s: past the frame", 1000000, 996, 300, 2094, 2108, 74547, 74562, 10, 49999300, 1666650, 1413850},
    {"an hour: 20-bit cap", 3600000000u, 996, 300, 2094, 2108, 268373493, 0xFFFFF, 10, 0xFFFFFFFF, 1666650, 1413850},
    {"at the offset: one line, no ticks", 14, 996, 300, 2094, 2108, 1, 2484, 2483, 0, 1666650, 1413850},
    {"binned readout", 10000, 792, 300, 1070, 1080, 936, 3125, 2189, 499300, 1666650, 576000},
    // No frame rate yet: the shortest frame and no loop period, nothing divided by 0.
    {"precise 0", 10000, 996, 0, 2094, 2108, 744, 2094, 1350, 499300, 0, 1413850},
    // No line length yet: one line, the shortest frame, no readout.
    {"line length 0", 10000, 0, 300, 2094, 2108, 1, 2094, 2093, 499300, 1666650, 0},
};

TEST(Model13d4Arithmetic, ExposureTimingByCase) {
  for (const ExposureCase13d4& c : kExposures13d4) {
    SCOPED_TRACE(c.name);
    const uncooled_c::Exposure150F e = uncooled_c::ExposureOf1455(c.t, c.line_length, c.precise, c.min_frame, c.tfl);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    EXPECT_EQ(SplitTicks(e.expo_ticks).value, c.expo_ticks);
    EXPECT_EQ(e.period_ticks, c.period_ticks);
    EXPECT_EQ(e.frame_ticks, c.readout_ticks);
    EXPECT_EQ(SplitTicks(e.offset_ticks).value, 700u);
  }
}

TEST(Model13d4Arithmetic, LineLengthBoundsRingAndPacking) {
  using uncooled_c::LineLength1455;
  using uncooled_c::LineLengthBase1455;
  const struct {
    bool usb3, binned, deep;
    uint8_t percent;
    uint32_t line_length;
  } lines[] = {{true, false, false, 100, 996}, {true, true, false, 100, 792},  {true, false, true, 100, 996},
               {false, false, false, 100, 5200}, {false, true, true, 100, 5200}, {false, false, true, 1, 65534},
               {true, false, false, 13, 7662},  {true, false, false, 0, 65534}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << c.binned << c.deep << " " << int(c.percent));
    EXPECT_EQ(LineLength1455(LineLengthBase1455(c.usb3, c.binned, c.deep), c.percent), c.line_length);
  }
  // Frame-rate bounds: video over the shortest frame, trigger one readout after the other;
  // the slowest video frame rate is 0.1 fps at every line length, a line length 0 no bound.
  EXPECT_EQ(uncooled_c::MaxPrecise1455(false, 2108, 996, 2094), 356u);
  EXPECT_EQ(uncooled_c::MaxPrecise1455(true, 2108, 996, 2094), 353u);
  EXPECT_EQ(uncooled_c::MaxPrecise1455(false, 2108, 0, 2094), 0u);
  for (const uint32_t ref : {792u, 996u, 2600u, 5200u, 10400u, 0u}) {
    EXPECT_EQ(uncooled_c::MinPrecise1455(false, ref, ref), 1u) << ref;
  }
  // The ring of the full frame: 5,017,600-byte slots, 101 frames; 50 deep.
  const uncooled_c::Ring1455 full = uncooled_c::RingOf1455(2448, 2048, false, false);
  EXPECT_EQ(full.count, 101u);
  EXPECT_EQ(full.ring.triples()[1].value, 5017600u & 0xFFF8);
  EXPECT_EQ(full.ring.triples()[2].value, 5017600u >> 16);
  EXPECT_EQ(full.packing.triples()[0], (HwTriple{kTargetFpga, 0x5A00, 0x1902}));
  EXPECT_EQ(full.packing.triples()[1], (HwTriple{kTargetFpga, 0x5C00, 6144}));
  const uncooled_c::Ring1455 deep = uncooled_c::RingOf1455(2448, 2048, true, false);
  EXPECT_EQ(deep.count, 50u);
  EXPECT_EQ(deep.ring.triples()[1].value, 10031104u & 0xFFF8);
  EXPECT_EQ(uncooled_c::RingOf1455(2448, 2048, false, true).ring.triples()[0].value, 0u);  // realtime
}

TEST(Model13d4Arithmetic, RegionsAlignOnSixteenColumnsToAtLeast256x32) {
  const struct {
    uint8_t index;
    RoiRect in, out;
  } cases[] = {{0, {0, 0, 0, 0}, {0, 0, 2448, 2048}},
               {1, {0, 0, 0, 0}, {0, 0, 1216, 1018}},
               {0, {5, 0, 100, 10}, {0, 0, 256, 32}},
               {0, {2400, 2040, 2448, 2048}, {2192, 2016, 2448, 2048}},
               {0, {17, 3, 1030, 500}, {16, 3, 1040, 500}},
               {1, {1000, 1000, 1216, 1018}, {960, 986, 1216, 1018}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " " << c.in.left << "," << c.in.top);
    ExpectRect(uncooled_c::AlignRoi1455(c.in, c.index), c.out);
  }
}

TEST(Model13d4Arithmetic, StrobeTicksInVideoAndTriggerMode) {
  using uncooled_d::StrobeDelayTicks1479;
  using uncooled_d::StrobePreDelayTicks1479;
  // The pre-delay counted back from the exposure start S = (1740 + 4) x 996 / 74.25 =
  // 23394 us; at or past it 1 tick; in trigger mode as asked.
  EXPECT_EQ(StrobePreDelayTicks1479(100, false, 996, 1740), (23394u - 100) * 50);
  EXPECT_EQ(StrobePreDelayTicks1479(23394, false, 996, 1740), 1u);
  EXPECT_EQ(StrobePreDelayTicks1479(100, true, 996, 1740), 5000u);
  // The delay below the frame F = 996 x 2484 / 74.25 = 33320 us in video mode.
  EXPECT_EQ(StrobeDelayTicks1479(1000, false, 996, 2484), 50000u);
  EXPECT_EQ(StrobeDelayTicks1479(40000, false, 996, 2484), 33319u * 50);
  EXPECT_EQ(StrobeDelayTicks1479(40000, true, 996, 2484), 2000000u);
  // No frame yet (frame length 0): the request as asked, never 0 - 1 wrapped.
  EXPECT_EQ(StrobeDelayTicks1479(1000, false, 996, 0), 50000u);
  // Past 85 s of ticks: saturated at the 32 bits the two registers hold.
  EXPECT_EQ(StrobeDelayTicks1479(100000000, true, 996, 2484), 0xFFFFFFFFu);
}

TEST(Model13d4Arithmetic, GainAndSequencerCodes) {
  const struct {
    uint32_t gain;
    uint32_t code;
  } cases[] = {{0, 0}, {50, 0}, {100, 0}, {200, 60}, {1000, 200}, {5000, 339}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    const HwList g = uncooled_c::GainList1455(c.gain);
    ASSERT_EQ(g.triples().size(), 4u);
    EXPECT_EQ(g.triples()[0].value, 0x0801u);
    EXPECT_EQ(g.triples()[1], (HwTriple{kTargetFpga, 0x1004, uint16_t(0x0400 | (c.code & 0xFF))}));
    EXPECT_EQ(g.triples()[2], (HwTriple{kTargetFpga, 0x1004, uint16_t(0x0500 | (c.code >> 8))}));
    EXPECT_EQ(g.triples()[3].value, 0x0800u);
    EXPECT_EQ(uncooled_c::SequencerGainList1455(2, c.gain).triples()[2].value, c.code + 1);
  }
}

// The 28 weights alike; the last pair by model.
TEST(Model13d4Arithmetic, DenoiseEndsWithEachModelsPair) {
  for (const uint8_t level : {uint8_t(0), uint8_t(50), uint8_t(100)}) {
    SCOPED_TRACE(int(level));
    const HwList mono = uncooled_c::DenoiseList1455(kRow13d4, level), colour = uncooled_c::DenoiseList1455(kRow140a, level);
    ASSERT_EQ(mono.triples().size(), 29u);
    ASSERT_EQ(colour.triples().size(), 29u);
    for (size_t i = 0; i < 28; ++i) EXPECT_EQ(mono.triples()[i], colour.triples()[i]) << i;
    EXPECT_EQ(mono.triples()[0].reg, 0x8100u);
    EXPECT_EQ(mono.triples()[27].reg, 0x9C00u);
    EXPECT_EQ(mono.triples()[28], (HwTriple{kTargetFpga, 0x9F00, level}));
    EXPECT_EQ(colour.triples()[28], (HwTriple{kTargetFpga, 0x8000, uint16_t(level == 0 ? 8 : 0)}));
    EXPECT_EQ(uncooled_c::DenoiseList1455(kRow13d2, level).triples()[28], colour.triples()[28]);
  }
}

// The set-up: 194 pairs, the given first and last, only the windows the sensor has.
TEST(Model13d4StartList, SetUpHasItsRowsAndWindows) {
  const std::span<const ListTriple> t = SetUpTable13d4();
  ASSERT_EQ(t.size(), 194u);
  EXPECT_EQ(t.front().reg, 0x1002u);
  EXPECT_EQ(t.front().value, 0x01D0u);
  EXPECT_EQ(t.back().reg, 0x1003u);
  EXPECT_EQ(t.back().value, 0xEA00u);
  const std::vector<uint16_t> windows = {0x1002, 0x1003, 0x1004, 0x1007, 0x1009, 0x100A, 0x100B, 0x100F, 0x1011, 0x1012};
  for (const ListTriple& r : t) {
    EXPECT_NE(std::find(windows.begin(), windows.end(), r.reg), windows.end()) << r.reg;
    // Neither standby nor the hold.
    EXPECT_FALSE(r.reg == 0x1002 && (r.value >> 8 == 0x00 || r.value >> 8 == 0x08)) << r.value;
  }
}

// ---- Driver on the simulated cameras ---------------------------------------------------------

struct Record13d4 {
  const char* name;
  size_t record;
  const char* model;
  const Row1455* row;
  bool usb3;
};
void PrintTo(const Record13d4& r, std::ostream* out) { *out << r.name; }

const Record13d4 kRecords13d4[] = {{"M13D4", 588, "SIM-M13D4", &kRow13d4, true},
                                   {"M13D4_USB2", 589, "SIM-M13D4-USB2", &kRow13d4, false},
                                   {"M140A", 590, "SIM-M140A", &kRow140a, true},
                                   {"M140A_USB2", 591, "SIM-M140A-USB2", &kRow140a, false},
                                   {"M13D2", 592, "SIM-M13D2", &kRow13d2, true},
                                   {"M13D2_USB2", 593, "SIM-M13D2-USB2", &kRow13d2, false}};

class Model13d4DriverTest : public uncooled_a::testing::UncooledSimTest<CModel1455, Row1455>,
                            public ::testing::WithParamInterface<Record13d4> {
 protected:
  const Row1455& R() const { return *GetParam().row; }
  CModel1455& OpenRecord() { return Open(GetParam().record, GetParam().model, R()); }
  CModel1455& Begin(CModel1455& d, uint8_t resolution, uint8_t format) {
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  CModel1455& StartedAt(uint8_t resolution, uint8_t format) { return Begin(OpenRecord(), resolution, format); }

  // The sensor's 20-bit values on window 0x1002, low byte first.
  uint32_t Bytes3(uint16_t first) const {
    return Sensor(first) | Sensor(first + 1) << 8 | (Sensor(first + 2) & 0x0F) << 16;
  }
  uint32_t Shutter() const { return Bytes3(0x028D); }
  uint32_t FrameLength() const { return Bytes3(0x0210); }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  Values LegacySteps(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == 0x01) out.push_back(op.wire_value);
    return out;
  }
  // Bulk pair requests (0xDA) and bulk triple requests (0x22) since `mark`.
  size_t PairRequests(size_t mark) const { return Requests(mark, 0xDA); }
  void ExpectExposureOnTheWire(const CModel1455& d, uint32_t t) {
    const uncooled_c::Exposure150F e =
        uncooled_c::ExposureOf1455(t, d.line_length(), d.m_precise, d.vmax_min(), d.trigger_frame_lines());
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Engine(0xEC06, 0xEC10), SplitTicks(e.expo_ticks).value);
    EXPECT_EQ(Reg(0xEC26), 700u);
    EXPECT_EQ(Engine(0xEC0C, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), e.period_ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.shs);
    EXPECT_EQ(d.vmax(), e.vmax);
    EXPECT_EQ(d.shs(), e.shs);
  }
};

TEST_P(Model13d4DriverTest, OpensOnItsChipIdWithTheCapabilityByteAndRevision) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1455& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the capability byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0510);
  // 0x30000043, 0x20000 from capability byte 57, 0x28 from revision 0x0500.
  EXPECT_EQ(d.GetCaps() & 0xFFFFFFu, 0x20000u | 0x43u | 0x28u);
  EXPECT_EQ(d.GetCaps() & 0x30000000u, 0x30000000u);
  EXPECT_EQ(d.line_length(), 996u);
  EXPECT_EQ(d.vmax_min(), 2094u);
  EXPECT_EQ(d.trigger_frame_lines(), 2108u);
  EXPECT_EQ(d.shs(), 10u);
  EXPECT_EQ(d.vmax(), 0u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // The 0x264B sensor is not this camera's: the open times out and writes nothing.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, R(), 0x264B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// Below revision 0x0500 the capability word has no 0x28.
TEST_P(Model13d4DriverTest, AnOlderRevisionLeavesOutTheLaterCapabilities) {
  for (const uint16_t revision : {uint16_t(0x04FF), uint16_t(0x0500)}) {
    SCOPED_TRACE(revision);
    CModel1455& d = OpenWithVersion(GetParam().record, GetParam().model, R(), revision, 0xFE00);
    EXPECT_EQ(d.GetCaps() & 0x28u, revision >= 0x0500 ? 0x28u : 0u);
    Unplug();
  }
}

TEST_P(Model13d4DriverTest, StartsAtBothReadoutsInBothDepthsWithStampedFrames) {
  for (const uint8_t res : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(res) << " format " << int(format));
      const bool deep = format != 0, binned = res == 1;
      const uint32_t w = binned ? 1216 : 2448, h = binned ? 1018 : 2048;
      CModel1455& d = StartedAt(res, format);
      EXPECT_EQ(Requests(0, 0x22), 0u);  // no triple ever: every list goes as pairs
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(SensorValues(0, 0x0201), Values{0xD0});  // the set-up's first row
      EXPECT_EQ(SensorValues(0, 0x03EA), Values{0x00});  // and its last
      EXPECT_EQ(PageWrites(0, 0x11), 192u);              // and its placeholder rows
      EXPECT_EQ(Sensor(0x0289), 0x16u);                  // the clocks
      EXPECT_EQ(Sensor(0x02AF), 0x0Eu);                  // the fixed rows
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{binned ? 1u : 0u});
      EXPECT_EQ(Sensor(0x020D), binned ? 0x11u : 0x00u);
      EXPECT_EQ(Reg(0x0800), w / 4);
      EXPECT_EQ(Reg(0x0900), h);
      EXPECT_EQ(Reg(0x0A00), 1u);  // (0 + 4) / 4 binned
      EXPECT_EQ(Reg(0x0B00), 10u);
      EXPECT_EQ(Reg(0xB600), 512000000u / (w * h * (deep ? 2 : 1) + 4096) - 1);
      EXPECT_EQ(ValuesOf(0, 0x8000), R().colour ? Values{8} : Values{});
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0x1F01), Values{1});
      EXPECT_EQ(ValuesOf(0, 0x1F02), Values{0});
      EXPECT_EQ(SensorValues(0, 0x020A), Values{0});  // the sensor reads out
      EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());       // video mode: no trigger switch
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(), uncooled_c::LineLengthBase1455(GetParam().usb3, binned, deep));
      EXPECT_EQ(d.line_length(), GetParam().usb3 ? (binned ? 792u : 996u) : (binned ? 2600u : 5200u) * (deep ? 2 : 1));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.vmax_min(), binned ? 1070u : 2094u);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(d.trigger_frame_lines(), binned ? 1080u : 2108u);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
      // 100 MHz ticks divided by 100: microseconds, one 33 ms frame apart.
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
      // The stop: standby, then 10 ms for the sensor.
      const size_t stop = cam->trace().Mark();
      const uint64_t stopped = win::SteadyNs();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_GE(win::SteadyNs() - stopped, 10'000'000u);
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// The processor member starts its processor after the colour block and before 0xEE00.
TEST_P(Model13d4DriverTest, OnlyTheProcessorMemberStartsItsProcessor) {
  StartedAt(0, 0);
  const std::vector<group2::testing::WriteList::value_type> writes = Writes(0);
  const auto at = [&](uint32_t reg) {
    return std::find_if(writes.begin(), writes.end(), [&](const auto& w) { return w.first == reg; }) - writes.begin();
  };
  const std::string_view name = GetParam().name;
  const bool processor = name.starts_with("M13D2"), colour = processor || name.starts_with("M140A");
  EXPECT_EQ(ValuesOf(0, 0x8000).empty(), !colour);
  // The processor's set-up writes registers between the colour block and 0xEE00.
  const auto between = at(0xEE00) - (colour ? at(0x8000) : at(0xEE00)) - 1;
  if (processor) {
    EXPECT_GT(between, 0);
  } else {
    EXPECT_LE(between, 0);
  }
}

TEST_P(Model13d4DriverTest, BandwidthBoundsExposureGainAndDepth) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  const uint32_t base = d.line_length();
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (2094 * base));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(33, true), S_OK);
  EXPECT_EQ(d.line_length(), uncooled_c::LineLength1455(base, 33));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_EQ(SensorValues(mark, 0x0208), (Values{1, 0, 1, 0}));  // its hold, then the exposure's
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // Longer than the frame: lines + 15 with the shutter at 10.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(Shutter(), 10u);
  // Gain 200 %: code 60 on window 0x1004 inside the hold, one request; below 100 %: 0.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0208), (Values{1, 0}));
  EXPECT_EQ(PairRequests(mark), 1u);
  ASSERT_EQ(d.SetExpoGainInternal(40), S_OK);
  EXPECT_EQ(Sensor(0x0404), 0u);
  // The depth under the legacy stop and the 0xB200 hold, with the deep line length.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), uncooled_c::LineLengthBase1455(GetParam().usb3, false, true));
  EXPECT_EQ(Reg(0x5A00), (2448u % 512 / 8) << 8 | 2448u / 512);
  EXPECT_EQ(d.ring_count(), 50u);
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_EQ(Reg(0x5A00), 0x1902u);
  EXPECT_EQ(Reg(0x5C00), 6144u);
  EXPECT_EQ(d.ring_count(), 101u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused line-length list is answered and the frame rate not re-applied; a refused
// timing list is answered at once, with no strobe written after it.
TEST_P(Model13d4DriverTest, ARefusedListIsAnsweredNotReportedAsSuccess) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // every bulk pair request
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC20).empty());
  cam->SetFaults({});
  EXPECT_EQ(d.SetExpoTimeInternal(1000), S_OK);
}

TEST_P(Model13d4DriverTest, RegionsAndRealtime) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 2448, 2048});
  ExpectRect(d.AlignRoi({2400, 2040, 2448, 2048}), {2192, 2016, 2448, 2048});
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({16, 0, 1040, 1024});
  // The sensor counts rows from the bottom edge: y = 2048 - 1024; it opens 20 columns and
  // 10 rows more than the window.
  EXPECT_EQ(Sensor(0x0510) | Sensor(0x0511) << 8, 16u);
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 1024u);
  EXPECT_EQ(Sensor(0x0514) | Sensor(0x0515) << 8, 1044u);
  EXPECT_EQ(Sensor(0x0516) | Sensor(0x0517) << 8, 1034u);
  EXPECT_EQ(Reg(0x0800), 256u);
  EXPECT_EQ(Reg(0x0900), 1024u);
  EXPECT_EQ(d.vmax_min(), 1070u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (1024 * 1024 + 4096) - 1);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the exposure follows the new frame
  EXPECT_EQ(ReadFrames(d, 1, 1024, 1024, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 2448, 2048});
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 0u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 612u);
  EXPECT_EQ(d.window_height(), 2048u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 101u);
  Unplug();
  // The second readout: the crop alone, from (x + 4) / 4 and y + 10.
  CModel1455& b = StartedAt(1, 0);
  b.WriteRoiRegisters({16, 100, 528, 400});
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0900), 300u);
  EXPECT_EQ(Reg(0x0A00), 5u);
  EXPECT_EQ(Reg(0x0B00), 110u);
  EXPECT_EQ(ReadFrames(b, 1, 512, 300, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Below absolute zero (no sensor answering) the reading is refused.
TEST_P(Model13d4DriverTest, TheThermometerReadsTheSensorAt111E) {
  ExpectThermometerReadings(GetParam().record, GetParam().model, R(), 0x111E, true);
}

TEST_P(Model13d4DriverTest, StrobeFollowsTheExposureAndKeepsTheRequest) {
  CModel1455& d = OpenRecord();
  // Before any exposure the frame length is 0: the delay goes out as asked.
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 50000u);
  Begin(d, 0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const uint32_t start = uint32_t(double(d.shs() + 4) * d.line_length() / 74.25);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start - 100) * 50);
  ASSERT_EQ(d.SetStrobeDelayTime(int32_t(start) + 10), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1u);
  ASSERT_EQ(d.SetStrobeDelayTime(-5), S_OK);
  EXPECT_EQ(d.strobe_delay(), 0u);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  // A delay past the frame: the frame less 1 us, the request kept.
  const uint32_t frame = uint32_t(double(d.vmax()) * d.line_length() / 74.25);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(frame) + 1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame - 1) * 50);
  EXPECT_EQ(d.strobe_duration(), frame + 1000);
  // A longer exposure lengthens the frame: the kept delay fits now and goes out whole.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(200000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame + 1000) * 50);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(uint32_t(double(d.shs() + 4) * d.line_length() / 74.25) - 100) * 50);
  EXPECT_EQ(ValuesOf(mark, 0xEC1D).size(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC21).size(), 1u);
  // In trigger mode as asked: 100 us -> 5000 ticks.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// In trigger mode a strobe pre-delay or delay past the 32-bit tick range (85.9 s)
// saturates at 0xFFFFFFFF ticks.
TEST_P(Model13d4DriverTest, ATriggerStrobePastTheTickRangeSaturates) {
  CModel1455& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SetStrobeDelayTime(100'000'000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 0xFFFFFFFFu);
  ASSERT_EQ(d.SetStrobeDuration(100'000'000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 0xFFFFFFFFu);
}

TEST_P(Model13d4DriverTest, TriggerCountsTheCancelAndTheSequencer) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // Software trigger under the legacy stop: the sensor's trigger bytes, 0xEC00, source 5.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x02AE), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x020A), (Values{1, 0}));
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_c::MaxPrecise1455(true, 2108, d.line_length(), 0));
  EXPECT_EQ(d.GetMinFrameRate(), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(PairRequests(mark), 1u);  // the pulse in one request
  EXPECT_EQ(ReadFrames(d, 3, 2448, 2048, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Cancel: under the legacy stop the switch off, one frame per trigger, on again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // External without the mixed flag: the counts alone, no pulse.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 0xFFFF}}));
  // The sequencer: step exposure of t - 14 us in ticks, gain code + 1; off applies the
  // ordinary exposure again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 100), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19986u * 50);
  EXPECT_EQ(ValuesOf(mark, 0xEC42), Values{0});
  EXPECT_EQ(Reg(0xEC43), 1u);  // 100 %: code 0, + 1
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  // Video again: the stream restarts first, then mixed flag and sequencer off and the
  // sensor free running.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A cancel whose step fails answers the failure, and the legacy start still runs: the
// stream never stays stopped.
TEST_P(Model13d4DriverTest, AFailedCancelStillRestartsTheStream) {
  CModel1455& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // the trigger switch's bulk pairs
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());  // ended at the failed switch
}

// A start in trigger mode switches the sensor to triggered readout and keeps the source.
TEST_P(Model13d4DriverTest, AStartInTriggerModeKeepsTheSource) {
  CModel1455& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Begin(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(Sensor(0x020B), 1u);  // after the fixed rows' 0
  EXPECT_EQ(d.m_trigger_source, 1);
}

// A refused set-up ends the start: no window, no readout, no 0xEE00.
TEST_P(Model13d4DriverTest, ARefusedSetUpEndsTheStart) {
  CModel1455& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

TEST_P(Model13d4DriverTest, SharpenAndDenoise) {
  CModel1455& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(800), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x2A00, 10}, {0x2B00, 10}}));  // 266 mod 256
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(50), S_OK);
  EXPECT_EQ(PairRequests(mark), 1u);
  EXPECT_EQ(Writes(mark).size(), 29u);
  const auto last = Writes(mark).back();
  EXPECT_EQ(last.first, R().colour ? 0x8000u : 0x9F00u);
  EXPECT_EQ(last.second, R().colour ? 0u : 50u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model13d4DriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CModel1455& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A camera of this sensor on an FPGA that numbers the exposure, sequencer, crop, packing,
// sharpen and denoise registers differently is a row with its numbers: every list the
// driver writes there moves to them, and nothing reaches this family's numbers.
const Row1455& RenumberedRow13d4() {
  static const cooled_d::RegisterMap image = [] {
    cooled_d::RegisterMap m = cooled_d::kMap2;
    m.usm_a = 0x4A00, m.usm_b = 0x4C00;
    m.denoise_range = {0xA000, 0x4600, 0x4800, 0x5200, 0x5400, 0x5600, 0x5800, 0x5A00, 0xC000, 0xC200, 0xC400,
                       0xC600, 0xC800, 0xCA00, 0xCC00, 0xCE00, 0xD000, 0xD200, 0x8200, 0x8400, 0x8600, 0xDA00};
    m.denoise_spatial = {0xDC00, 0xDE00, 0xF000, 0x8800, 0x8A00, 0x8C00};
    return m;
  }();
  static const Row1455 row = [] {
    Row1455 r = kRow13d4;
    r.timing = {.ticks_high = 0xEC05,
                .ticks_low = 0xEC06,
                .readout_high = 0xEC24,
                .seq_ticks_high = 0xEC41,
                .seq_ticks_low = 0xEC42,
                .seq_gain_high = 0xEC3F,  // this test's own number
                .seq_gain_low = 0xEC40,
                .crop = {0xA200, 0xA400, 0xA600, 0xA800},
                .packing = {0x5C00, 0x5E00}};
    r.crop_row = 6;
    r.image = &image;
    r.denoise_level = 0x9400;
    return r;
  }();
  return row;
}

class Model13d4MapTest : public uncooled_a::testing::UncooledSimTest<CModel1455, Row1455> {
 protected:
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  void ExpectRegs(std::initializer_list<std::pair<uint16_t, uint32_t>> values) const {
    for (const auto& [r, v] : values) EXPECT_EQ(Reg(r), v) << std::hex << r;
  }
  void ExpectNone(size_t mark, std::initializer_list<uint16_t> regs) const {
    for (const uint16_t r : regs) EXPECT_TRUE(ValuesOf(mark, r).empty()) << std::hex << r;
  }
};

TEST_F(Model13d4MapTest, TheRowsRegisterNumbersCarryEveryList) {
  CModel1455& d = Open(588, "SIM-M13D4", RenumberedRow13d4());
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The crop at (1, the row's 6) and the packing on the row's words.
  ExpectRegs({{0xA200, 612}, {0xA400, 2048}, {0xA600, 1}, {0xA800, 6}, {0x5C00, 0x1902}, {0x5E00, 6144}});
  ExpectNone(0, {0x0800, 0x0900, 0x0A00, 0x0B00, 0x5A00});
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 499300u);  // (10,000 - 14) x 50
  EXPECT_EQ(Engine(0xEC24, 0xEC25), 1413850u);  // 996 x 50 x 2108 / 74.25
  ExpectNone(mark, {0xEC10, 0xEC0C});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(2, 100), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{2, 2}));
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 19986u * 50);
  EXPECT_EQ(ValuesOf(mark, 0xEC40), Values{1});
  ExpectNone(mark, {0xEC44, 0xEC46, 0xEC43});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(800), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x4A00, 10}, {0x4C00, 10}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(50), S_OK);
  const group2::testing::WriteList denoise = Writes(mark);
  ASSERT_EQ(denoise.size(), 29u);
  EXPECT_EQ(denoise.front().first, 0xA000u);
  EXPECT_EQ(denoise[27].first, 0x8C00u);
  EXPECT_EQ(denoise.back(), (group2::testing::WriteList::value_type{0x9400, 50}));
  ExpectNone(mark, {0x8100, 0x9C00, 0x9F00});
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model13d4DriverTest, ::testing::ValuesIn(kRecords13d4),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
