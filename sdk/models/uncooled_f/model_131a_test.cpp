// Camera 131A (the 2448 x 2048 sensor of camera 13D4 behind an older FPGA): its row's
// arithmetic against worked values (exposure with precise 0 and line length 0 on the
// renumbered timers, gain, regions and their crop words, the frame memory in 16-bit words
// and the packing words), its start table, then the driver on its simulated cameras over
// both records: open on the chip id at 0xFFFF (a wrong one times out), start at both
// readouts in 8 bits and deep one register at a time, frames with sequence numbers and
// 103.846 MHz stamps, bandwidth with its 0xEC28 row, a region, depth without the legacy
// stop, the strobe, software trigger with a count (the pulse register by register), the
// cancel, the sequencer on its registers, the thermometer at 0x301E, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_1455.h"
#include "models/uncooled_f/model_131a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_c::CModel1455;
using uncooled_c::Row1455;
using uncooled_a::testing::ExpectRect;
using Values = std::vector<uint32_t>;
using WriteList = group2::testing::WriteList;

const uncooled_c::FpgaMap1455& Timing() { return kRow131a.timing; }

// ---- Arithmetic ------------------------------------------------------------------------------

struct ExposureCase131a {
  const char* name;
  uint32_t t, line_length, precise, min_frame, tfl;
  uint32_t lines, vmax, shs;
  uint32_t expo_ticks, readout_ticks;
};

// By hand: lines = trunc((t - 14) x 74.25 / L + 0.5), VMAX = 742,500,000 / (L x P) at least
// the minimum, SHS = VMAX - lines or 10 past the frame; ticks at 50 a microsecond.
const ExposureCase131a kExposures131a[] = {
    {"10 ms at 30 fps", 10000, 996, 300, 2094, 2108, 744, 2484, 1740, 499300, 1413850},
    {"USB 2 10 ms at 3 fps", 10000, 5200, 30, 2094, 2108, 143, 4759, 4616, 499300, 7381548},
    {"1 s: past the frame", 1000000, 996, 300, 2094, 2108, 74547, 74562, 10, 49999300, 1413850},
    {"binned readout", 10000, 792, 300, 1070, 1080, 936, 3125, 2189, 499300, 576000},
    {"precise 0: the shortest frame", 10000, 996, 0, 2094, 2108, 744, 2094, 1350, 499300, 1413850},
    {"line length 0: one line, no readout", 10000, 0, 300, 2094, 2108, 1, 2094, 2093, 499300, 0},
};

TEST(Model131aArithmetic, ExposureGoesToTheRenumberedTimers) {
  for (const ExposureCase131a& c : kExposures131a) {
    SCOPED_TRACE(c.name);
    const uncooled_c::Exposure150F e = uncooled_c::ExposureOf1455(c.t, c.line_length, c.precise, c.min_frame, c.tfl);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const std::vector<HwTriple> rows = uncooled_c::TimingList1455(e, Timing()).triples();
    ASSERT_EQ(rows.size(), 17u);
    // Rows 9 and 10 the exposure ticks at 0xEC05 / 0xEC06, 11 the offset, 12 and 13 the
    // readout at 0xEC24 / 0xEC25.
    EXPECT_EQ(rows[8], (HwTriple{kTargetFpga, 0xEC05, uint16_t(c.expo_ticks >> 16)}));
    EXPECT_EQ(rows[9], (HwTriple{kTargetFpga, 0xEC06, uint16_t(c.expo_ticks & 0xFFFF)}));
    EXPECT_EQ(rows[10], (HwTriple{kTargetFpga, 0xEC26, 700}));
    EXPECT_EQ(rows[11], (HwTriple{kTargetFpga, 0xEC24, uint16_t(c.readout_ticks >> 16)}));
    EXPECT_EQ(rows[12], (HwTriple{kTargetFpga, 0xEC25, uint16_t(c.readout_ticks & 0xFFFF)}));
  }
}

TEST(Model131aArithmetic, GainAndSequencerCodes) {
  const struct {
    uint32_t gain, code;
  } cases[] = {{0, 0}, {100, 0}, {200, 60}, {1000, 200}, {5000, 339}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    const std::vector<HwTriple> g = uncooled_c::GainList1455(c.gain).triples();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[1], (HwTriple{kTargetFpga, 0x1004, uint16_t(0x0400 | (c.code & 0xFF))}));
    EXPECT_EQ(g[2], (HwTriple{kTargetFpga, 0x1004, uint16_t(0x0500 | (c.code >> 8))}));
    // The step first, then code + 1 at 0xEC40 with no high row.
    EXPECT_EQ(uncooled_c::SequencerGainList1455(2, c.gain, Timing()).triples(),
              (std::vector<HwTriple>{{kTargetFpga, 0xEC52, 2}, {kTargetFpga, 0xEC40, uint16_t(c.code + 1)}}));
  }
  EXPECT_EQ(uncooled_c::SequencerExposureList1455(1, 20014, Timing()).triples(),
            (std::vector<HwTriple>{{kTargetFpga, 0xEC52, 1}, {kTargetFpga, 0xEC41, 1000000 >> 16},
                                   {kTargetFpga, 0xEC42, 1000000 & 0xFFFF}}));
}

// The bounds of camera 13D4's sensor: video over the shortest frame, trigger one readout
// after the other plus 1 us; a line length of 0 divides nothing (in video no upper bound
// and the lower bound 1; in trigger mode the readout takes no time).
TEST(Model131aArithmetic, FrameRateBoundsWithALineLengthOf0) {
  const struct {
    bool trigger;
    uint32_t line_length, max, min;
  } cases[] = {{false, 996, 356, 1}, {true, 996, 353, 0}, {false, 5200, 68, 1}, {false, 0, 0, 1}, {true, 0, 10000000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.trigger << " " << c.line_length);
    EXPECT_EQ(uncooled_c::MaxPrecise1455(c.trigger, 2108, c.line_length, 2094), c.max);
    EXPECT_EQ(uncooled_c::MinPrecise1455(c.trigger, c.line_length, 996), c.min);
  }
}

// Regions align as camera 13D4's; the crop words have no column bias and start at row 6.
TEST(Model131aArithmetic, RegionsAndTheirCropWords) {
  const struct {
    uint8_t index;
    RoiRect in, out;
    std::vector<HwTriple> crop;  // the last four rows of the window list
  } cases[] = {
      {0, {0, 0, 0, 0}, {0, 0, 2448, 2048}, {{kTargetFpga, 0xA200, 612}, {kTargetFpga, 0xA400, 2048}, {kTargetFpga, 0xA600, 0}, {kTargetFpga, 0xA800, 6}}},
      {0, {5, 0, 100, 10}, {0, 0, 256, 32}, {{kTargetFpga, 0xA200, 64}, {kTargetFpga, 0xA400, 32}, {kTargetFpga, 0xA600, 0}, {kTargetFpga, 0xA800, 6}}},
      {1, {0, 0, 0, 0}, {0, 0, 1216, 1018}, {{kTargetFpga, 0xA200, 304}, {kTargetFpga, 0xA400, 1018}, {kTargetFpga, 0xA600, 0}, {kTargetFpga, 0xA800, 6}}},
      // Mode 1, left 16: 16 / 4 = 4 (no + 4), top + 6.
      {1, {16, 100, 528, 400}, {16, 100, 528, 400}, {{kTargetFpga, 0xA200, 128}, {kTargetFpga, 0xA400, 300}, {kTargetFpga, 0xA600, 4}, {kTargetFpga, 0xA800, 106}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " " << c.in.left << "," << c.in.top);
    const RoiRect a = uncooled_c::AlignRoi1455(c.in, c.index);
    ExpectRect(a, c.out);
    const bool binned = c.index == 1;
    const HwList l = uncooled_c::SensorWindowList1455(uint32_t(a.right - a.left), uint32_t(a.bottom - a.top),
                                                      uint32_t(a.left), uint32_t(a.top), binned, 6, Timing());
    const std::vector<HwTriple>& rows = l.triples();
    ASSERT_EQ(rows.size(), binned ? 4u : 12u);
    EXPECT_EQ(std::vector<HwTriple>(rows.end() - 4, rows.end()), c.crop);
  }
}

// The frame memory in 16-bit words: a slot is the frame's words + 2056, the depth
// 256,000,000 / slot - 1; the packing in 1024-byte blocks at 0x5C00 / 0x5E00.
TEST(Model131aArithmetic, FrameMemoryCountsSixteenBitWords) {
  const struct {
    uint32_t w, h;
    bool deep, realtime;
    uint32_t slot, depth, packing, rows;
  } cases[] = {
      {2448, 2048, false, false, 2508808, 101, 0x1902, 6144},
      {2448, 2048, true, false, 5015560, 50, (2448 % 512 / 8) << 8 | 2448 / 512, 5 * 2048},
      {1216, 1018, false, false, 621000, 411, (1216 % 1024 / 16) << 8 | 1, 2 * 1018},
      {2448, 2048, false, true, 2508808, 101, 0x1902, 6144},
      {0, 0, false, false, 2056, 0xFFFF & (256000000 / 2056 - 1), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.deep ? " deep" : "") << (c.realtime ? " rt" : ""));
    const uncooled_c::Ring1455 r = uncooled_c::RingOf1455(c.w, c.h, c.deep, c.realtime, Timing());
    EXPECT_EQ(r.count, uint16_t(c.depth));
    const uint32_t ring = uint32_t(uint64_t(uint16_t(c.depth)) * c.slot);
    EXPECT_EQ(r.ring.triples(), (std::vector<HwTriple>{{kTargetFpga, 0xB600, uint16_t(c.realtime ? 0 : c.depth)},
                                                       {kTargetFpga, 0xB800, uint16_t(c.slot & 0xFFF8)},
                                                       {kTargetFpga, 0xBA00, uint16_t(c.slot >> 16)},
                                                       {kTargetFpga, 0xBC00, uint16_t(ring & 0xFFFF)},
                                                       {kTargetFpga, 0xBE00, uint16_t(ring >> 16)}}));
    EXPECT_EQ(r.packing.triples(), (std::vector<HwTriple>{{kTargetFpga, 0x5C00, uint16_t(c.packing)},
                                                          {kTargetFpga, 0x5E00, uint16_t(c.rows)}}));
  }
}

// Camera 13D4's 194 rows with the 6th, 9th-12th, 45th, 46th, 48th and 49th on window 0x1010.
TEST(Model131aStartList, SetUpIs13d4sWithNineRowsMoved) {
  const std::span<const ListTriple> mine = SetUpTable131a(), theirs = uncooled_e::SetUpTable13d4();
  ASSERT_EQ(mine.size(), 194u);
  ASSERT_EQ(theirs.size(), 194u);
  const std::vector<size_t> moved = {6, 9, 10, 11, 12, 45, 46, 48, 49};
  for (size_t i = 0; i < mine.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const bool is_moved = std::find(moved.begin(), moved.end(), i + 1) != moved.end();
    EXPECT_EQ(mine[i].reg, is_moved ? 0x1010u : theirs[i].reg);
    EXPECT_EQ(mine[i].value, theirs[i].value);
  }
  EXPECT_EQ(mine.front().value, 0x01D0u);
  EXPECT_EQ(mine.back().value, 0xEA00u);
}

// ---- Driver on the simulated cameras ---------------------------------------------------------

struct Record131a {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record131a& r, std::ostream* out) { *out << r.name; }

const Record131a kRecords131a[] = {{"M131A", 817, "SIM-M131A", true}, {"M131A_USB2", 818, "SIM-M131A-USB2", false}};

class Model131aDriverTest : public uncooled_a::testing::UncooledSimTest<CModel1455, Row1455>,
                            public ::testing::WithParamInterface<Record131a> {
 protected:
  CModel1455& OpenRecord() { return Open(GetParam().record, GetParam().model, kRow131a); }
  CModel1455& StartedAt(uint8_t resolution, uint8_t format) {
    CModel1455& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  Values LegacySteps(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == 0x01) out.push_back(op.wire_value);
    return out;
  }
  size_t PairRequests(size_t mark) const { return Requests(mark, 0xDA); }
};

TEST_P(Model131aDriverTest, OpensOnItsChipIdAt0xFFFFWithTheCapabilityByteAndRevision) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(std::string(r.family), "M131A");
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1455& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFF00), 0u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0510);
  // 0x3000006B and 0x20000 from capability byte 57; revision 0x0510 adds nothing here.
  EXPECT_EQ(d.GetCaps() & 0xFFFFFFu, 0x20000u | 0x6Bu);
  EXPECT_EQ(d.GetCaps() & 0x30000000u, 0x30000000u);
  EXPECT_EQ(d.line_length(), 996u);
  EXPECT_EQ(d.vmax_min(), 2094u);
  EXPECT_EQ(d.trigger_frame_lines(), 2108u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kRow131a, 0x264B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model131aDriverTest, StartsAtBothReadoutsInBothDepthsRegisterByRegister) {
  for (const uint8_t res : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(res) << " format " << int(format));
      const bool deep = format != 0, binned = res == 1;
      const uint32_t w = binned ? 1216 : 2448, h = binned ? 1018 : 2048;
      CModel1455& d = StartedAt(res, format);
      EXPECT_EQ(PairRequests(0), 0u);  // the whole start one register at a time
      EXPECT_EQ(Requests(0, 0x22), 0u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Sensor(0x0289), 0x16u);  // the clocks
      EXPECT_EQ(SensorValues(0, 0x0201), Values{0xD0});
      EXPECT_EQ(PageWrites(0, 0x10), 9u);  // the moved rows
      EXPECT_EQ(PageWrites(0, 0x11), 183u);
      EXPECT_EQ(Sensor(0x02AF), 0x0Eu);  // the fixed rows
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{binned ? 1u : 0u});
      EXPECT_TRUE(ValuesOf(0, 0x0400).empty());
      EXPECT_EQ(Sensor(0x020D), binned ? 0x11u : 0x00u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), 0u);
      EXPECT_EQ(Reg(0xA800), 6u);
      const uint32_t slot = (deep ? w * h : w * h / 2) + 2056;
      EXPECT_EQ(Reg(0xB600), 256000000u / slot - 1);
      EXPECT_EQ(d.ring_count(), 256000000u / slot - 1);
      EXPECT_EQ(ValuesOf(0, 0x4200), Values{14});
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      for (const uint16_t none : {0x8000, 0x1F01, 0x1F02, 0x0800, 0x5A00}) {
        EXPECT_TRUE(ValuesOf(0, none).empty()) << std::hex << none;
      }
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(), GetParam().usb3 ? (binned ? 792u : 996u) : (binned ? 2600u : 5200u) * (deep ? 2 : 1));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 900u : 9000u);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const uncooled_c::Exposure150F e =
          uncooled_c::ExposureOf1455(10000, d.line_length(), 100, d.vmax_min(), d.trigger_frame_lines());
      EXPECT_EQ(Engine(0xEC05, 0xEC06), 499300u);
      EXPECT_EQ(Engine(0xEC24, 0xEC25), e.frame_ticks);
      EXPECT_TRUE(ValuesOf(0, 0xEC10).empty());
      EXPECT_TRUE(ValuesOf(0, 0xEC0C).empty());
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
      // 103.846 MHz ticks over the divisor 103.846: microseconds, one 33 ms frame apart.
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 2.0);
      // The stop: standby, then 10 ms for the sensor.
      const size_t stop = cam->trace().Mark();
      const uint64_t stopped = win::SteadyNs();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_GE(win::SteadyNs() - stopped, 10'000'000u);
      EXPECT_EQ(Writes(stop), (WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model131aDriverTest, BandwidthDepthRegionAndRealtime) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), uncooled_c::LineLength1455(GetParam().usb3 ? 996 : 5200, 50));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{GetParam().usb3 ? 900u : 9000u});
  EXPECT_EQ(PairRequests(mark), 1u);  // only the exposure's timing list goes as pairs
  // The depth without the legacy stop, inside the 0xB200 hold.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_TRUE(LegacySteps(mark).empty());
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.ring_count(), 50u);
  EXPECT_EQ(Reg(0x5C00), (2448u % 512 / 8) << 8 | 2448u / 512);
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_EQ(d.ring_count(), 101u);
  EXPECT_EQ(Reg(0x5C00), 0x1902u);
  EXPECT_EQ(Reg(0x5E00), 6144u);
  // A region in the full readout: the sensor window counted from the bottom edge, the crop
  // at column word 0.
  d.WriteRoiRegisters(d.AlignRoi({16, 0, 1040, 1024}));
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 1024u);
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(Reg(0xA400), 1024u);
  EXPECT_EQ(Reg(0xA600), 0u);
  EXPECT_EQ(ReadFrames(d, 1, 1024, 1024, 1, buffer_, 68).size(), 1u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  Unplug();
  // The second readout: the crop alone, single writes, at left / 4 and top + 6.
  CModel1455& b = StartedAt(1, 0);
  mark = cam->trace().Mark();
  b.WriteRoiRegisters(b.AlignRoi({16, 100, 528, 400}));
  EXPECT_EQ(Reg(0xA200), 128u);
  EXPECT_EQ(Reg(0xA400), 300u);
  EXPECT_EQ(Reg(0xA600), 4u);
  EXPECT_EQ(Reg(0xA800), 106u);
  EXPECT_EQ(ReadFrames(b, 1, 512, 300, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model131aDriverTest, StrobeTriggerCountsCancelAndSequencer) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const uint32_t start = uint32_t(double(d.shs() + 4) * d.line_length() / 74.25);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start - 100) * 50);
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 50000u);
  // Software trigger: the switch as one register list ending at 0xEC00, source 5.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x02AE), Values{1});
  // Count 3: the pulse one register at a time.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(PairRequests(mark), 0u);
  EXPECT_EQ(ReadFrames(d, 3, 2448, 2048, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(PairRequests(mark), 0u);
  // Cancel: under the legacy stop the switch off, one frame a trigger, on again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // The sequencer on this FPGA's registers, as register lists.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC50, 1},
                                     {0xEC52, 1},
                                     {0xEC41, 19986u * 50 >> 16},
                                     {0xEC42, 19986u * 50 & 0xFFFF},
                                     {0xEC52, 1},
                                     {0xEC40, 61}}));
  EXPECT_EQ(PairRequests(mark), 0u);
  // Video again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A cancel whose first step is refused answers the failure, writes no trigger switch and
// still lifts the legacy stop: the stream never stays stopped.
TEST_P(Model131aDriverTest, AFailedCancelIsAnsweredAndStillRestartsTheStream) {
  CModel1455& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark).back(), 3u);
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
}

// A refused timing list is answered at once, with no strobe written after it.
TEST_P(Model131aDriverTest, ARefusedTimingListIsAnsweredWithNoStrobeAfterIt) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // the timing list's pair request
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC20).empty());
  cam->SetFaults({});
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC1C).size(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC20).size(), 1u);
}

TEST_P(Model131aDriverTest, SharpenAndDenoiseOnThisFpgasRegisters) {
  CModel1455& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(800), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4A00, 10}, {0x4C00, 10}}));  // 266 mod 256
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(50), S_OK);
  const WriteList w = Writes(mark);
  EXPECT_EQ(PairRequests(mark), 1u);
  ASSERT_EQ(w.size(), 29u);
  EXPECT_EQ(w.front().first, 0xA000u);
  EXPECT_EQ(w[10].first, 0xC400u);
  EXPECT_EQ(w[21].first, 0xDA00u);
  EXPECT_EQ(w[27].first, 0x8C00u);
  EXPECT_EQ(w.back(), (WriteList::value_type{0x9400, 50}));
}

TEST_P(Model131aDriverTest, TheThermometerReadsTheSensorAt301E) {
  ExpectThermometerReadings(GetParam().record, GetParam().model, kRow131a, 0x301E, true);
}

INSTANTIATE_TEST_SUITE_P(Records, Model131aDriverTest, ::testing::ValuesIn(kRecords131a),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
