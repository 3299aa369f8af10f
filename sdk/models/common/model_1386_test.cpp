// The 768 x 512 camera's arithmetic against the camera's numbers: exposure lines, frame
// length, shutter, ticks and the burst time (precise 0, line length 0, an exposure up to
// the last count-back line and past it, 48-bit saturation), the gain code with its floor,
// the line length by record, the frame-rate bounds, the window rows in sensor blocks, the
// frame memory, the regions; the rows shared with the other 0x178B cameras. Then the
// driver on its simulated camera over both records: open on chip id 0x178B (a wrong one
// refused), start in 8-bit and deep samples with stamped frames of the programmed size and
// period, bandwidth, exposure, gain, a region counted from the right edge, realtime, the
// depth switch, trigger modes and counts with the burst time, strobe, stop; no unknown
// request; a failed re-arm still lifts the legacy stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/model_1457.h"
#include "models/common/model_1386.h"
#include "models/common/model_1386_1408_test_support.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using Values = std::vector<uint32_t>;

TEST(Model1386Arithmetic, ExposureFrameShutterTicksAndBurstTime) {
  // L 420 is the USB 3 line length at 100 %, 2128 the full window's minimum frame,
  // precise 300 asks for 2142 lines.
  const struct {
    const char* name;
    ExposureInputs1386 in;
    Exposure178b want;  // ticks, rate frame, lines, frame, shutter, period
  } cases[] = {
      {"1 ms: the shutter counted back from the frame rate's frame",
       {1000, 420, 300, 2128, 0},
       {27000, 2142, 64, 2142, 2078, 893760}},
      {"a count of 3: line length x (3 x frame + 2128)",
       {1000, 420, 300, 2128, 3},
       {27000, 2142, 64, 2142, 2078, 420ull * (3 * 2142 + 2128)}},
      {"the last line that counts back (frame - 8)", {33196, 420, 300, 2128, 0}, {896292, 2142, 2134, 2142, 8, 893760}},
      {"one line more: frame = lines + 8", {33212, 420, 300, 2128, 0}, {896724, 2142, 2135, 2143, 8, 893760}},
      {"100 ms: frame = lines + 8, shutter 8", {100000, 420, 300, 2128, 0}, {2700000, 2142, 6428, 6436, 8, 893760}},
      {"precise 0: the minimum frame", {1000, 420, 0, 2128, 0}, {27000, 2128, 64, 2128, 2064, 893760}},
      {"line length 0: one line, the minimum frame, no burst time", {1000, 0, 300, 2128, 0}, {27000, 2128, 1, 2128, 2127, 0}},
      {"0 us: one line, no ticks", {0, 420, 300, 2128, 0}, {0, 2142, 1, 2142, 2141, 893760}},
      {"ticks saturate at 32 bits, the burst time at 48",
       {0xFFFFFFFFu, 420, 300, 2128, 0xFFFF},
       {0xFFFFFFFFu, 2142, 276105040, 276105048, 8, 0xFFFFFFFFFFFFull}},
      {"USB 2 at 50 %, 1 fps: the frame rate's frame", {10000, 1264, 10, 2128, 1}, {270000, 21360, 213, 21360, 21147, 29688832}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1386(c.in), c.want);
  }
  // The offset trunc(L / 112.5) is 3 at L 420: 1 ms is (27000 - 3) / 420 lines.
  EXPECT_EQ(ExposureLines1386(1000, 420), 64u);
  EXPECT_EQ(ExposureLines1386(1000, 0), 1u);
  EXPECT_EQ(PairsOf(ShutterList178b(0x12345)),
            (Pairs{{0x3007, 1}, {0x3034, 0x45}, {0x3035, 0x23}, {0x3036, 1}, {0x3007, 0}}));
  EXPECT_EQ(PairsOf(TimingList1386(ExposureOf1386({1000, 420, 300, 2128, 3}))),
            (Pairs{{0x4000, 0},
                   {0x5000, 2142},
                   {0xEC05, 0},
                   {0xEC06, 27000},
                   {0xEC42, 2078},
                   {0xEC24, 0},
                   {0xEC29, 0x36},
                   {0xEC25, 0xD1E8}}));
}

TEST(Model1386Arithmetic, GainCodesWithTheFloor) {
  const struct {
    uint32_t gain;
    uint32_t code;
  } cases[] = {{100, 0}, {200, 60}, {1000, 200}, {1600, 241}, {99, 0}, {50, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainList178b(c.gain)),
              (Pairs{{0x3007, 1}, {0x301F, c.code & 0xFF}, {0x3020, c.code >> 8}, {0x3007, 0}}));
  }
}

TEST(Model1386Arithmetic, LineLengthAndFrameRateBounds) {
  const struct {
    bool usb3;
    uint8_t percent;
    uint32_t line;
  } lines[] = {{true, 100, 420}, {false, 100, 632}, {false, 50, 1264}, {true, 37, 1136},
               {false, 1, 63200}, {false, 0, 63200}, {true, 1, 42000}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3 " : "USB 2 ") << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(BaseLine1386(c.usb3), c.percent), c.line);
  }
  EXPECT_EQ(uncooled_d::MaxFrameRate270M(2128, 420), 302u);
  EXPECT_EQ(uncooled_d::MinFrameRate270M(420), 5u);
  EXPECT_EQ(uncooled_d::MaxFrameRate270M(2128, 632), 200u);
  EXPECT_EQ(uncooled_d::MinFrameRate270M(632), 4u);
  EXPECT_EQ(uncooled_d::MaxFrameRate270M(2128, 0), 0u);
}

TEST(Model1386Arithmetic, WindowRowsInSensorBlocksAndRegions) {
  // The full window: the sensor's 3072 x 2048 crop plus its margins.
  EXPECT_EQ(PairsOf(SensorWindowList1386(768, 512, 0, 0)),
            (Pairs{{0x31A5, 1},
                   {0x31A4, 1},
                   {0x319C, 0},
                   {0x319D, 0},
                   {0x31A0, 0},
                   {0x31A1, 0},
                   {0x319E, 0x22},
                   {0x319F, 0x0C},
                   {0x31A2, 0x10},
                   {0x31A3, 0x08}}));
  // (0, 0, 256, 32): x 768 - 256 = 512 output columns, 2048 sensor columns.
  const Window1386 w = RoiWindow1386({0, 0, 256, 32});
  EXPECT_EQ(w, (Window1386{256, 32, 512, 0}));
  EXPECT_EQ(PairsOf(SensorWindowList1386(w.w, w.h, w.x, w.y)),
            (Pairs{{0x31A5, 1},
                   {0x31A4, 1},
                   {0x319C, 0x00},
                   {0x319D, 0x08},
                   {0x31A0, 0},
                   {0x31A1, 0},
                   {0x319E, 0x22},
                   {0x319F, 0x04},
                   {0x31A2, 0x90},
                   {0x31A3, 0x00}}));
  EXPECT_EQ(PairsOf(OutputList1386(256, 32)), (Pairs{{0xA200, 64}, {0xA400, 32}, {0xA600, 0}, {0xA800, 2}}));
  EXPECT_EQ(RoiWindow1386({}), (Window1386{768, 512, 0, 0}));
  EXPECT_EQ(RoiWindow1386({0, 0, 900, 600}), (Window1386{768, 512, 0, 0}));  // off the frame: the whole frame
  const struct {
    const char* name;
    RoiRect in, want;
  } regions[] = {
      {"all zero: the whole frame", {0, 0, 0, 0}, {0, 0, 768, 512}},
      {"grown to 256 x 32 away from the near edge", {8, 2, 60, 10}, {0, 0, 256, 32}},
      {"at the right edge it grows to the left", {700, 500, 768, 512}, {512, 480, 768, 512}},
      {"rounded to 16 columns and 4 rows", {17, 9, 527, 263}, {16, 8, 528, 264}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    const RoiRect got = AlignRegion(c.in, kRoiGrid1386, 768, 512);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
  }
}

TEST(Model1386Arithmetic, SensorTablesAndBridgeRows) {
  // Tables A and B are camera 1457's rows on the sensor's own addresses, without its waits.
  const Pairs a = PairsOf(SensorTableA1386()), b = PairsOf(SensorTableB1386());
  ASSERT_EQ(a.size(), 39u);
  EXPECT_EQ(a.front(), (std::pair<uint32_t, uint32_t>{0x3011, 0x00}));
  EXPECT_EQ(a[5], (std::pair<uint32_t, uint32_t>{0x30AD, 0x49}));
  EXPECT_EQ(a.back(), (std::pair<uint32_t, uint32_t>{0x33B9, 0x00}));
  ASSERT_EQ(b.size(), 47u);
  EXPECT_EQ(b.front(), (std::pair<uint32_t, uint32_t>{0x310C, 0x01}));
  EXPECT_EQ(b[1], (std::pair<uint32_t, uint32_t>{0x33BE, 0x21}));
  EXPECT_EQ(b.back(), (std::pair<uint32_t, uint32_t>{0x33DA, 0x06}));
  EXPECT_EQ(PairsOf(SensorTableC1386()),
            (Pairs{{0x3007, 1}, {0x3004, 0}, {0x3059, 2}, {0x3066, 6}, {0x301B, 0x1E}, {0x3015, 0}, {0x3016, 0}, {0x3018, 0}}));
  EXPECT_EQ(PairsOf(SensorTableD1386()),
            (Pairs{{0x300D, 5}, {0x3059, 0x11}, {0x300E, 0}, {0x300F, 2}, {0x3010, 0}, {0x3101, 0x30}}));
  // Waits kept on request; FPGA rows of the bridge's list are not sensor rows.
  const HwTriple bridge[] = {{kTargetFpga, 0x2000, 1}, {kTargetFpga, 0x1003, 0x0C01}, {kTargetWait, kTargetWait, 5}};
  EXPECT_EQ(PairsOf(SensorRowsOfBridge(bridge, true)), (Pairs{{0x310C, 1}, {0xFFFF, 5}}));
  EXPECT_EQ(PairsOf(SensorRowsOfBridge(bridge, false)), (Pairs{{0x310C, 1}}));
  EXPECT_EQ(BurstTime178b(0xFFFE, 0xFFFFFFFFu, 0xFFFF), 0xFFFFFFFFFFFFull);
}

// ---- Driver on the simulated camera ---------------------------------------------------------

struct Record1386 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record1386& r, std::ostream* out) { *out << r.name; }

const Record1386 kRecords1386[] = {{"M1386", 578, "SIM-M1386", true}, {"M1386_USB2", 579, "SIM-M1386-USB2", false}};

class Model1386DriverTest : public testing::Sim178bTest<CPid1386, Row1386>,
                            public ::testing::WithParamInterface<Record1386> {
 protected:
  CPid1386& OpenRecord() { return Open(GetParam().record, GetParam().model, kRow1386); }
  CPid1386& StartedAt(uint8_t format) {
    CPid1386& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.SetPrecise(300), S_OK);
    return d;
  }
  // The camera holds the exposure the arithmetic gives for `t`.
  void ExpectExposureOnTheWire(const CPid1386& d, uint32_t t) {
    const Exposure178b e = ExposureOf1386({t, d.line_length(), d.m_precise, d.min_frame(), d.m_burst_count});
    EXPECT_EQ(Pair(0x4000, 0x5000), e.frame);
    EXPECT_EQ(Pair(0xEC05, 0xEC06), e.ticks);
    EXPECT_EQ(Reg(0xEC42), e.shutter & 0xFFFF);
    EXPECT_EQ(I2c(0x3034) | I2c(0x3035) << 8 | I2c(0x3036) << 16, e.shutter & 0x1FFFF);
    EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC29)) << 16 | Reg(0xEC25), e.period);
  }
};

TEST_P(Model1386DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1386"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1386& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the capability byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.GetCaps(), d.CUsb::GetCaps() | 0x1u);  // reload only
  EXPECT_EQ(d.m_clock_factor, 27.0);
  EXPECT_EQ(d.line_length(), 316u);
  EXPECT_EQ(d.min_frame(), 2128u);
  EXPECT_EQ(d.reference_line_length(), 316u);
  EXPECT_EQ(d.ring_period(), 0u);
  EXPECT_TRUE(Writes(0).empty());
  // The sequencer and the thermometer keep the base's answers, writing nothing.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.SetSequencerExpoTime(1, 1000), E_NOTIMPL);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kRow1386, 0x178A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1386DriverTest, StartsInBothDepthsWithStampedFramesOfTheWindow) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CPid1386& d = StartedAt(format);
    EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
    EXPECT_EQ(I2c(0x33B9), 0u);     // table A's last row
    EXPECT_EQ(I2c(0x33DA), 6u);     // table B's
    EXPECT_EQ(I2c(0x3018), 0u);     // table C's
    EXPECT_EQ(I2c(0x3059), 0x11u);  // table D's readout mode after C's 2
    EXPECT_EQ(I2cValues(0, 0x3000), (Values{6, 0}));  // standby, then operating
    EXPECT_EQ(I2cValues(0, 0x3007).back(), 0u);      // the hold released
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});
    EXPECT_EQ(Reg(0xA200), 192u);
    EXPECT_EQ(Reg(0xA400), 512u);
    EXPECT_EQ(Reg(0xA600), 0u);
    EXPECT_EQ(Reg(0xA800), 2u);
    EXPECT_EQ(I2c(0x319E) | I2c(0x319F) << 8, 3072u + 34);
    EXPECT_EQ(I2c(0x31A2) | I2c(0x31A3) << 8, 2048u + 16);
    // The ring of the window's frames, whatever the firmware, and the packing.
    const RingLayout ring = FrameRing(768u * 512 * (deep ? 2 : 1));
    EXPECT_EQ(Reg(0xB600), ring.depth);
    EXPECT_EQ(d.ring_period(), ring.depth);
    EXPECT_EQ(Reg(0x5C00), deep ? 0x2001u : 0x3000u);
    EXPECT_EQ(Reg(0x5E00), deep ? 1024u : 512u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(d.line_length(), GetParam().usb3 ? 420u : 632u);
    EXPECT_EQ(Reg(0x8000), d.line_length());
    EXPECT_EQ(d.min_frame(), 4u * 512 + 80);
    ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
    ExpectStampedFrames(d, 768, 512, deep ? 2 : 1);
    ExpectTheStopAndUnplug(d);
  }
}

TEST_P(Model1386DriverTest, BandwidthExposureGainRegionRealtimeAndDepth) {
  CPid1386& d = StartedAt(0);
  // Bandwidth 50 %: the USB 2 line length 1264.
  ExpectBandwidthAndExposures(d, GetParam().usb3 ? 420 : 632, [&](uint32_t t) { ExpectExposureOnTheWire(d, t); });
  EXPECT_EQ(Reg(0xEC42), 8u);  // 2 s stretches the frame
  ExpectTheGainOnTheSensor(d, 200, 60);
  // A region: the sensor's crop counted from the right edge, frames of its size.
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 32}));
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(I2c(0x319C) | I2c(0x319D) << 8, 4u * 512);
  EXPECT_EQ(d.min_frame(), 4u * 32 + 80);
  EXPECT_EQ(Reg(0xB600), FrameRing(256u * 32).depth);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the bandwidth re-applied the exposure
  ExpectStampedFrames(d, 256, 32, 1);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 192u);
  EXPECT_EQ(d.min_frame(), 2128u);
  // Realtime: no frames in the ring, then the ring's count again.
  d.m_realtime = 1;
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  d.m_realtime = 0;
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_period());
  // Deep samples under the output hold: the depth word, the ring of two-byte frames.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0xB600), FrameRing(768u * 512 * 2).depth);
  EXPECT_EQ(Reg(0x5C00), 0x2001u);
  ExpectStampedFrames(d, 768, 512, 2);
  // No still readout: the still switch writes nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model1386DriverTest, TriggerModesCountsWithTheBurstTimeAndStrobe) {
  CPid1386& d = StartedAt(0);
  ExpectSoftwareTriggerEntered(d);
  // Three frames: the count, the exposure again with the burst time of three frames, one
  // pulse in one request.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(d.m_burst_count, 3);
  EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC29)) << 16 | Reg(0xEC25),
            uint64_t(d.line_length()) * (3 * Pair(0x4000, 0x5000) + 2128));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(RequestsWith(mark, 0xDA, 0), 2u);  // the timing list and the pulse
  EXPECT_EQ(ReadFrames(d, 3, 768, 512, 1, buffer_, 68).size(), 3u);
  // External source: the count and no pulse; the mixed flag plays no part.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(4), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{4});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC30).empty());
  ExpectContinuousThenCancel(d);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  ExpectVideoAgain(d);
  ExpectStampedFrames(d, 768, 512, 1);
  ExpectTheIoLinesAndTheStrobeOnTheClock(d, 27);
}

TEST_P(Model1386DriverTest, ARefusedCountSendsNoPulseAndARefusedRearmLiftsTheLegacyStop) {
  CPid1386& d = StartedAt(0);
  ExpectARefusedCountSendsNoPulseAndARefusedCancelRestarts(d, 0x01);  // legacy stop and start
}

// A start in trigger mode arms the trigger with the kept source after 0xEE00.
TEST_P(Model1386DriverTest, AStartInTriggerModeArmsTheTrigger) { ExpectAStartInTriggerModeArmsTheTrigger(OpenRecord()); }

// A refused sensor table (the bulk request) ends the start.
TEST_P(Model1386DriverTest, ARefusedStartTableEndsTheStart) { ExpectARefusedSensorTableEndsTheStart(OpenRecord(), 0xDB); }

INSTANTIATE_TEST_SUITE_P(Records, Model1386DriverTest, ::testing::ValuesIn(kRecords1386),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
