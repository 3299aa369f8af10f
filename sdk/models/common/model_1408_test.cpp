// The 3072 x 2048 camera's arithmetic against the camera's numbers, on both sides of its
// firmware revisions: the capability word at 263, 264, 1791 and 1792; exposure lines,
// frame length, shutter, ticks and the frame period (burst time below 1792, the period
// less the exposure from it), with precise 0, line length 0, the last count-back line
// and past it, 48-bit saturation (the gain table is the 1386's, tested beside it); the
// line length by record, readout and depth with the frame-rate bounds; the exposure and
// sequencer rows; the FPGA window; the regions. Then the driver on its simulated camera over both
// records and a firmware below 1792: open on chip id 0x178B (a wrong one refused),
// start at both readouts in 8-bit and deep samples with stamped frames of the programmed
// size and period at the revision's stamp clock, bandwidth (a refused write answered),
// exposure, gain, a region counted from the right edge, realtime, the depth switch,
// trigger modes and counts with the mixed trigger, the sequencer, strobe, stop; no
// unknown request.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/model_1457.h"
#include "models/common/model_1386_1408_test_support.h"
#include "models/common/model_1408.h"
#include "models/common/sim_test_178b_records.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using Values = std::vector<uint32_t>;

TEST(Model1408Arithmetic, CapabilityWordByRevision) {
  const struct {
    uint16_t revision;
    uint64_t flags;
    uint8_t level;
    uint32_t caps;
  } cases[] = {{0, 0, 0, 0x800},           {263, 0, 0, 0x800},          {264, 0, 0, 0x801},
               {1791, 0, 0, 0x801},        {1792, 0, 0, 0x30000803},    {0xFFFF, 0, 0, 0x30000803},
               {1792, 1ull << 56, 0, 0x30010803}, {263, 0, 56, 0x20800}, {264, 1ull << 56, 57, 0x30801}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "revision " << c.revision << " level " << int(c.level));
    EXPECT_EQ(GetCapsRev1792(c.revision, c.flags, c.level), c.caps);
  }
}

TEST(Model1408Arithmetic, ExposureFrameShutterTicksAndPeriodOnBothSidesOfTheRevision) {
  // L 212 and precise 598 ask for 2129 lines; 2128 the full window's minimum frame.
  const struct {
    const char* name;
    ExposureInputs1408 in;  // time, L, precise, minimum frame, readout, deep, revision, count
    Exposure178b want;      // ticks, rate frame, lines, frame, shutter, period
  } cases[] = {
      {"1 ms from 1792: the period L x (V + 4528) - ticks",
       {1000, 212, 598, 2128, 0, false, 1792, 0},
       {27000, 2129, 126, 2129, 2003, 1384284}},
      {"1 ms below: L x (V x count + 2128)", {1000, 212, 598, 2128, 0, false, 1000, 1}, {27000, 2129, 126, 2129, 2003, 902484}},
      {"1791 with a count of 3", {1000, 212, 598, 2128, 0, false, 1791, 3}, {27000, 2129, 126, 2129, 2003, 1805180}},
      {"from 1792 the count plays no part", {1000, 212, 598, 2128, 0, false, 1792, 3}, {27000, 2129, 126, 2129, 2003, 1384284}},
      {"deep: offset 151", {1000, 424, 299, 2128, 0, true, 1792, 0}, {27000, 2129, 63, 2129, 2066, 2795568}},
      {"binned: offset 142, minimum 2200", {1000, 206, 598, 2200, 1, false, 1792, 0}, {27000, 2200, 130, 2200, 2070, 1358968}},
      {"precise 0: the minimum frame", {1000, 212, 0, 2128, 0, false, 1792, 0}, {27000, 2128, 126, 2128, 2002, 1384072}},
      {"line length 0 from 1792: one line, no period below 0", {1000, 0, 598, 2128, 0, false, 1792, 0}, {27000, 2128, 1, 2128, 2127, 0}},
      {"line length 0 below 1792", {1000, 0, 598, 2128, 0, false, 1000, 1}, {27000, 2128, 1, 2128, 2127, 0}},
      {"the last line that counts back (frame - 8)",
       {16663, 212, 598, 2128, 0, false, 1792, 0},
       {449901, 2129, 2121, 2129, 8, 961383}},
      {"one line more: frame = lines + 8", {16671, 212, 598, 2128, 0, false, 1792, 0}, {450117, 2129, 2122, 2130, 8, 961379}},
      {"100 ms", {100000, 212, 598, 2128, 0, false, 1792, 0}, {2700000, 2129, 12734, 12742, 8, 961240}},
      {"0 us: one line, no ticks", {0, 212, 598, 2128, 0, false, 1792, 0}, {0, 2129, 1, 2129, 2128, 1411284}},
      {"ticks saturate at 32 bits", {0xFFFFFFFFu, 212, 598, 2128, 0, false, 1792, 0},
       {0xFFFFFFFFu, 2129, 547000550, 547000558, 8, 111670110937ull}},
      {"the burst time saturates at 48 bits", {0xFFFFFFFFu, 0xFFFE, 598, 2128, 0, false, 1000, 0xFFFF},
       {0xFFFFFFFFu, 2128, 1769525, 1769533, 8, 0xFFFFFFFFFFFFull}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1408(c.in), c.want);
  }
}

TEST(Model1408Arithmetic, ExposureAndSequencerRowsByRevision) {
  const Exposure178b e = ExposureOf1408({1000, 212, 598, 2128, 0, false, 1792, 0});
  const Pairs hold_and_frame = {{0x3007, 1}, {0x3034, 2003 & 0xFF}, {0x3035, 2003 >> 8}, {0x3036, 0},
                                {0x4000, 0}, {0x5000, 2129},        {0x3007, 0},         {0xEC05, 0},
                                {0xEC06, 27000}};
  Pairs later = hold_and_frame;
  later.insert(later.end(), {{0xEC2B, 2003}, {0xEC2A, 0}, {0xEC24, 0}, {0xEC29, 0x15}, {0xEC25, 0x1F5C}});
  EXPECT_EQ(PairsOf(ExposureList1408(e, 1792)), later);
  // Below 1792 the offset's low word at 0xEC42 and the burst time of one frame.
  const Exposure178b old = ExposureOf1408({1000, 212, 598, 2128, 0, false, 1000, 1});
  Pairs earlier = hold_and_frame;
  earlier.insert(earlier.end(), {{0xEC42, 2003}, {0xEC24, 0}, {0xEC29, 902484 >> 16}, {0xEC25, 902484 & 0xFFFF}});
  EXPECT_EQ(PairsOf(ExposureList1408(old, 1791)), earlier);
  // The shutter's bit 16 goes to the sensor and to the high offset word.
  Exposure178b wide = e;
  wide.shutter = 0x1ABCD;
  const Pairs rows = PairsOf(ExposureList1408(wide, 1792));
  EXPECT_EQ(rows[3], (std::pair<uint32_t, uint32_t>{0x3036, 1}));
  EXPECT_EQ(rows[9], (std::pair<uint32_t, uint32_t>{0xEC2B, 0xABCD}));
  EXPECT_EQ(rows[10], (std::pair<uint32_t, uint32_t>{0xEC2A, 1}));
  // A sequencer step: nine rows, L x S split at 0xEC38 / 0xEC39.
  EXPECT_EQ(PairsOf(SequencerExposureList1408(2, e, 212)),
            (Pairs{{0xEC52, 2},
                   {0xEC41, 0},
                   {0xEC42, 27000},
                   {0xEC43, 2003},
                   {0xEC46, 0},
                   {0xEC45, 0},
                   {0xEC44, 2129},
                   {0xEC38, (212 * 2003) >> 16},
                   {0xEC39, (212 * 2003) & 0xFFFF}}));
}

TEST(Model1408Arithmetic, LineLengthTransferWordAndFrameRateBounds) {
  const struct {
    const char* name;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint8_t percent;
    uint32_t line, min_frame, max_fps, min_fps;
    uint16_t transfer;
  } cases[] = {
      {"USB 3, 8 bits", true, 0, false, 100, 212, 2128, 598, 10, 2},
      {"USB 3, deep", true, 0, true, 100, 424, 2128, 299, 5, 1000},
      // 205 clocks binned: the line length stays even.
      {"USB 3, binned", true, 1, false, 100, 206, 2200, 595, 11, 2},
      {"USB 3 at 37 %", true, 0, false, 37, 572, 2128, 221, 10, 2},
      {"USB 2, 8 bits", false, 0, false, 100, 2400, 2128, 52, 1, 9000},
      {"USB 2, deep", false, 0, true, 100, 4800, 2128, 26, 1, 21000},
      {"USB 2, binned at 50 %", false, 1, false, 50, 1160, 2200, 105, 4, 9000},
      {"USB 2 at 1 %: the longest line", false, 0, false, 1, 0xFFFE, 2128, 1, 1, 9000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t base = BaseLine1408(c.usb3, c.resolution, c.deep);
    const uint32_t line = LineLengthFor(base, c.percent);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(uncooled_c::MinFrame1457(c.resolution, c.resolution != 0 ? 1024 : 2048), c.min_frame);
    EXPECT_EQ(uncooled_d::MaxFrameRate270M(c.min_frame, line), c.max_fps);
    EXPECT_EQ(uncooled_d::MinFrameRate270M(base), c.min_fps);
    EXPECT_EQ(TransferWord1408(c.usb3, c.deep), c.transfer);
  }
  EXPECT_EQ(uncooled_d::MaxFrameRate270M(2128, 0), 0u);
}

TEST(Model1408Arithmetic, WindowRowsAndRegions) {
  EXPECT_EQ(PairsOf(OutputList1408(kRow1408.crop, 0, 3072, 2048, 0, 0)),
            (Pairs{{0xA200, 768}, {0xA400, 2048}, {0xA600, 1}, {0xA800, 20}}));
  EXPECT_EQ(PairsOf(OutputList1408(kRow1408.crop, 1, 1536, 1024, 0, 0)),
            (Pairs{{0xA200, 384}, {0xA400, 1024}, {0xA600, 2}, {0xA800, 10}}));
  EXPECT_EQ(PairsOf(OutputList1408(kRow1408.crop, 1, 256, 32, 64, 8)),
            (Pairs{{0xA200, 64}, {0xA400, 32}, {0xA600, 18}, {0xA800, 18}}));
  // The sensor's crop at the full frame: w + 34 columns, h + 16 rows.
  const Pairs full = PairsOf(SensorCropList178b(3072, 2048, 0, 0, false));
  ASSERT_EQ(full.size(), 10u);
  EXPECT_EQ(full[0], (std::pair<uint32_t, uint32_t>{0x31A5, 1}));
  EXPECT_EQ(full[1], (std::pair<uint32_t, uint32_t>{0x31A4, 1}));
  EXPECT_EQ((Pairs(full.begin() + 6, full.end())), (Pairs{{0x319E, 0x22}, {0x319F, 0x0C}, {0x31A2, 0x10}, {0x31A3, 0x08}}));
  // Binned: the sensor's whole area whatever the window.
  const Pairs binned = PairsOf(SensorCropList178b(256, 32, 64, 8, true));
  EXPECT_EQ((Pairs(binned.begin() + 2, binned.end())),
            (Pairs{{0x319C, 0}, {0x319D, 0}, {0x31A0, 0}, {0x31A1, 0}, {0x319E, 0x20}, {0x319F, 0x0C}, {0x31A2, 0x10},
                   {0x31A3, 0x08}}));
  // Columns counted from the right edge at the full frame only.
  EXPECT_EQ(uncooled_c::RoiWindow1457({0, 0, 1024, 512}, 0), (uncooled_c::Window1457{1024, 512, 2048, 0}));
  EXPECT_EQ(uncooled_c::RoiWindow1457({0, 0, 1024, 512}, 1), (uncooled_c::Window1457{1024, 512, 0, 0}));
  EXPECT_EQ(uncooled_c::RoiWindow1457({}, 0), (uncooled_c::Window1457{3072, 2048, 0, 0}));
  EXPECT_EQ(PairsOf(SensorTableC1408()),
            (Pairs{{0x3007, 1}, {0x3004, 0}, {0x3059, 2}, {0x3066, 6}, {0x301B, 0x1E}, {0x3015, 0x10}, {0x3016, 0}}));
}

// ---- Driver on the simulated camera ---------------------------------------------------------

using Record1408 = testing::Record178b<Row1408>;

const Record1408 kRecords1408[] = {{"M1408", 606, "SIM-M1408", &kRow1408, true, 1792},
                                   {"M1408_USB2", 607, "SIM-M1408-USB2", &kRow1408, false, 1792},
                                   {"M1408_revision_1000", 606, "SIM-M1408-V03E8", &kRow1408, true, 1000}};

using Model1408DriverTest = testing::Sim178bRecordTest<CPid1408, Row1408>;

TEST_P(Model1408DriverTest, OpensOnItsChipIdAndKeepsItsRevision) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1408"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1408& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the capability byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, GetParam().version);
  EXPECT_EQ(d.GetCaps(), d.CUsb::GetCaps() | (Later() ? 0x30000803u : 0x801u));
  EXPECT_EQ(d.m_clock_factor, 27.0);
  EXPECT_EQ(d.line_length(), 207u);
  EXPECT_EQ(d.min_frame(), 2128u);
  EXPECT_EQ(d.base_line(), 212u);
  EXPECT_EQ(d.window_width(), 3072u);
  EXPECT_EQ(d.window_height(), 2048u);
  EXPECT_EQ(d.frame_count(), 0u);
  EXPECT_TRUE(Writes(0).empty());
  // No still readout: the still switch writes nothing.
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kRow1408, 0x178A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// A chip id or a revision word that never comes fails the open; nothing kept, nothing written.
TEST_P(Model1408DriverTest, AChipIdOrRevisionThatNeverComesFailsTheOpen) {
  ExpectAChipIdOrVersionThatNeverComesFailsTheOpen(GetParam().record, GetParam().model, kRow1408);
}

TEST_P(Model1408DriverTest, StartsAtBothReadoutsInBothDepthsWithStampedFramesOfTheWindow) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      const bool deep = format != 0;
      const bool binned = resolution != 0;
      const uint32_t w = binned ? 1536 : 3072, h = binned ? 1024 : 2048;
      CPid1408& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(I2c(0x33B9), 0u);     // table A's last row
      EXPECT_EQ(I2c(0x33DA), 6u);     // table B's
      EXPECT_EQ(I2c(0x3015), 0x10u);  // table C's
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{binned ? 1u : 0u});
      EXPECT_EQ(I2c(0x300D), binned ? 5u : deep ? 2u : 0u);
      EXPECT_EQ(I2c(0x300E), binned ? 0x23u : 0u);
      EXPECT_EQ(I2c(0x3010), binned ? 1u : 0u);
      EXPECT_EQ(I2c(0x3101), 0x30u);
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{6, 0}));  // standby, then operating
      EXPECT_EQ(I2cValues(0, 0x3007).back(), 0u);      // the hold released
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), binned ? 2u : 1u);
      EXPECT_EQ(Reg(0xA800), binned ? 10u : 20u);
      EXPECT_EQ(I2c(0x319E) | I2c(0x319F) << 8, binned ? 3104u : 3072u + 34);
      EXPECT_EQ(I2c(0x31A2) | I2c(0x31A3) << 8, binned ? 2064u : 2048u + 16);
      // The ring of the window's frames from revision 1792 only; the packing always.
      const RingLayout ring = FrameRing(uint64_t(w) * h * (deep ? 2 : 1));
      EXPECT_EQ(ValuesOf(0, 0xB600).empty(), !Later());
      if (Later()) {
        EXPECT_EQ(Reg(0xB600), ring.depth);
      }
      EXPECT_EQ(d.frame_count(), Later() ? ring.depth : 0u);
      EXPECT_FALSE(ValuesOf(0, 0x5E00).empty());
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ExpectTheStartedLineFramesAndStop(d, BaseLine1408(GetParam().usb3, resolution, deep), binned, deep);
    }
  }
}

TEST_P(Model1408DriverTest, BandwidthExposureGainRegionRealtimeAndDepth) {
  CPid1408& d = StartedAt(0, 0);
  ExpectBandwidthAndExposures(d, GetParam().usb3 ? 212 : 2400, [&](uint32_t t) { ExpectExposureOnTheWire(d, t); });
  // Below 1792 the offset's later registers stay untouched (from it 0xEC42 is also a word
  // of the sequencer's first step).
  EXPECT_EQ(ValuesOf(0, 0xEC2B).empty(), !Later());
  EXPECT_EQ(ValuesOf(0, 0xEC2A).empty(), !Later());
  ExpectTheGainOnTheSensor(d, 1000, 200);
  // A region: the sensor's crop counted from the right edge, frames of its size.
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 512}));
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(Reg(0xA400), 512u);
  EXPECT_EQ(I2c(0x319C) | I2c(0x319D) << 8, 2048u);
  EXPECT_EQ(d.min_frame(), 512u + 80);
  if (Later()) {
    EXPECT_EQ(Reg(0xB600), FrameRing(1024u * 512).depth);
  }
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the bandwidth re-applied the exposure
  ExpectStampedFrames(d, 1024, 512, 1);
  // 100 columns grow to 256; at the right edge the region grows to the left.
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 100, 40}), {0, 0, 256, 40});
  uncooled_a::testing::ExpectRect(d.AlignRoi({3000, 2000, 3072, 2048}), {2816, 2000, 3072, 2048});
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 768u);
  EXPECT_EQ(d.min_frame(), 2128u);
  // Realtime: from 1792 no frames in the ring, then the ring's count again; below it the
  // switch at 0xB000.
  d.m_realtime = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{Later() ? 0xB600u : 0xB000u, Later() ? 0u : 1u}}));
  d.m_realtime = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{Later() ? 0xB600u : 0xB000u, Later() ? d.frame_count() : 0u}}));
  // Deep samples at the full frame: the whole start-up again, then the bandwidth.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x33B9), Values{0});  // table A again
  EXPECT_EQ(I2cValues(mark, 0x3000), (Values{6, 0}));
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 424u : 4800u);
  ExpectStampedFrames(d, 3072, 2048, 2);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Binned, a depth change writes the depth word alone before the bandwidth.
TEST_P(Model1408DriverTest, ABinnedDepthChangeWritesTheDepthWordOnly) {
  ExpectABinnedDepthChangeWritesTheDepthWordOnly(StartedAt(1, 0), GetParam().usb3 ? 206u : 1160u);
}

// Every write of the bandwidth goes out; the first refused one is answered and the frame
// rate is not applied.
TEST_P(Model1408DriverTest, ARefusedBandwidthWriteIsAnsweredAndTheFrameRateNotApplied) {
  ExpectARefusedBandwidthWriteIsAnswered(StartedAt(0, 0), GetParam().usb3 ? 212u : 2400u);
}

TEST_P(Model1408DriverTest, TriggerModesCountsMixedTriggerSequencerAndStrobe) {
  CPid1408& d = StartedAt(0, 0);
  ExpectSoftwareTriggerEntered(d);
  ExpectACountOfThreeWithOnePulse(d);
  // The burst count through the I/O part alike; 0 refused, nothing written.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBurstCount(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC06).empty(), Later());
  ExpectAZeroBurstCountRefused(d);
  // External with the mixed flag: from 1792 the flag at 0xEC30 and a count's pulse; below
  // it neither.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Later() ? Values{1} : Values{});
  EXPECT_TRUE(ValuesOf(mark, 0xEC29).empty());  // a word of the frame period here
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(4), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{4});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), Later() ? (Values{0, 1, 0}) : Values{});
  d.m_mixed_trigger = 0;
  ExpectContinuousThenCancel(d);
  ExpectASequencerStep(d, 200, 60);
  ExpectVideoAgainAfterTheSequencer(d);
}

TEST_P(Model1408DriverTest, ARefusedCountSendsNoPulseAndARefusedRearmLiftsTheLegacyStop) {
  CPid1408& d = StartedAt(0, 0);
  ExpectARefusedCountSendsNoPulseAndARefusedCancelRestarts(d, 0x01);  // legacy stop and start
}

// A start in trigger mode arms the trigger with the kept source after 0xEE00.
TEST_P(Model1408DriverTest, AStartInTriggerModeArmsTheTrigger) { ExpectAStartInTriggerModeArmsTheTrigger(OpenRecord()); }

// A refused sensor table (every sensor write) ends the start.
// The binned mode's sensor rows follow only a select the FPGA took.
TEST_P(Model1408DriverTest, ARefusedReadoutSelectSendsNoModeRows) { ExpectARefusedReadoutSelect(StartedAt(1, 0), false); }
TEST_P(Model1408DriverTest, ARefusedStartTableEndsTheStart) { ExpectARefusedSensorTableEndsTheStart(OpenRecord(), 0x26); }

INSTANTIATE_TEST_SUITE_P(Records, Model1408DriverTest, ::testing::ValuesIn(kRecords1408),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
