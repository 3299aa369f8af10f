// Camera 1339: the arithmetic against worked values (exposure lines, frame, extra lines,
// rest of frame and ticks by precise value and minimum frame, 0 included; the sequencer's
// fixed 2060-line base; frame bounds and frame-rate bounds by link, resolution, window and
// bandwidth; the ring of whole frames; the window, row-band, HDR and denoise lists; the
// region rule), then the driver on both records' simulated cameras: open with the EEPROM's
// HDR defaults (and without them), link training and a link that never trains, starts at
// both resolutions and depths with stamped frames, bandwidth, exposure, gain, depth,
// realtime, a region and a multi-region readout (and lists refused), trigger mode with a
// count of 3, the trigger stop and the continuous run, strobe, the sequencer, pause, the
// still switch, the camera-side processing, stop; and the stream resumed after a failed
// trigger stop.
#include "models/uncooled_e/model_1339.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/family_2048.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using group2::Cm2804Exposure;
using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

// Worked by hand: 50 ticks a microsecond, lines of 534 ticks, d = 500,000,000 / (precise x
// 534); at precise 300 the frame is 3121 lines.
TEST(Model1339Arithmetic, ExposureByPreciseValueAndMinimumFrame) {
  const struct {
    const char* name;
    uint32_t t, precise, m;
    uint32_t lines, frame, extra, rest;
    uint64_t ticks;
  } cases[] = {
      {"10 ms at 30 fps", 10000, 300, 2060, 936, 3121, 1061, 1167324, 500000},
      {"1 us rounds to no line", 1, 300, 2060, 0, 3121, 1061, 3122 * 534, 50},
      {"past the frame: no extra lines, one line of rest", 1000000, 300, 2060, 93633, 3121, 0, 534, 50000000},
      // No frame rate yet: the minimum frame, nothing divided by 0.
      {"precise 0", 10000, 0, 2060, 936, 2060, 0, 1125 * 534, 500000},
      {"exposure ends with the frame", 22000, 0, 2060, 2060, 2060, 0, 534, 1100000},
      {"a small window's shorter frame", 10000, 0, 112, 936, 112, 0, 534, 500000},
      {"an hour", 3600000000u, 300, 2060, 337078652, 3121, 0, 534, 180000000000ull},
      // 0.1 frames a second asks for 936,329 lines: the 16-bit extra lines stop at 65535
      // rather than wrapping to 16,733 (a frame six times faster than asked).
      {"precise 1: the slowest frame the register holds", 10000, 1, 2060, 936, 67595, 65535, 66660 * 534, 500000},
      {"precise 14: still below the cap", 10000, 14, 2060, 936, 66880, 64820, 65945 * 534, 500000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2804Exposure e = ExposureOf1339(c.t, c.precise, c.m);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.extra, c.extra);
    EXPECT_EQ(e.span, c.rest);
    EXPECT_EQ(e.ticks, c.ticks);
  }
  // The 11 pairs; the ticks in three words (bits 32-47 first).
  EXPECT_EQ(PairsOf(ExposureList1339(ExposureOf1339(10000, 300, 2060))),
            (Pairs{{0x7800, 1061}, {0x7C00, 0}, {0x7600, 936}, {0xEC05, 0}, {0xEC06, 7}, {0xEC10, 41248},
                   {0xEC24, 0}, {0xEC0C, 17}, {0xEC25, 53212}, {0xEC30, 17}, {0xEC31, 53212}}));
  // An exposure of 1 us programs one line; an hour 41 x 2^32 ticks and more.
  EXPECT_EQ(PairsOf(ExposureList1339(ExposureOf1339(1, 300, 2060)))[2], (std::pair<uint32_t, uint32_t>{0x7600, 1}));
  const Pairs hour = PairsOf(ExposureList1339(ExposureOf1339(3600000000u, 300, 2060)));
  EXPECT_EQ(hour[3], (std::pair<uint32_t, uint32_t>{0xEC05, 41}));
  EXPECT_EQ(hour[1], (std::pair<uint32_t, uint32_t>{0x7C00, 337078652u >> 16}));
}

// The sequencer counts its rest from f + 2060 lines whatever the window, and writes only
// the low 32 bits of the ticks.
TEST(Model1339Arithmetic, SequencerStepsCountFromTheFullWindowsFrame) {
  // A 1024-row window: m = 1036, f = 3121 - 1036 = 2085, rest (2085 + 2060 - 936 + 1) x 534.
  EXPECT_EQ(PairsOf(SequencerExposureList1339(2, 10000, 300, 1036)),
            (Pairs{{0xEC52, 2}, {0xEC38, 26}, {0xEC39, 10204}, {0xEC41, 0}, {0xEC42, 936}, {0xEC45, 7}, {0xEC46, 41248}}));
  // The exposure itself counts from L = 3121 there.
  EXPECT_EQ(ExposureOf1339(10000, 300, 1036).span, 2186u * 534);
  const Pairs hour = PairsOf(SequencerExposureList1339(0, 3600000000u, 300, 2060));
  EXPECT_EQ(hour[5], (std::pair<uint32_t, uint32_t>{0xEC45, 59606}));
  EXPECT_EQ(hour[6], (std::pair<uint32_t, uint32_t>{0xEC46, 2048}));
  // Precise 0 divides nothing: the rest from the fixed base.
  EXPECT_EQ(PairsOf(SequencerExposureList1339(0, 10000, 0, 2060))[2], (std::pair<uint32_t, uint32_t>{0xEC39, (1125u * 534) & 0xFFFF}));
  // Gain code + 1; below 100 % as 100 % (code 10 up to 136 %).
  EXPECT_EQ(PairsOf(SequencerGainList1339(1, 100)), (Pairs{{0xEC52, 1}, {0xEC40, 11}}));
  EXPECT_EQ(PairsOf(SequencerGainList1339(1, 50)), (Pairs{{0xEC52, 1}, {0xEC40, 11}}));
  EXPECT_EQ(PairsOf(SequencerGainList1339(1, 2100))[1].second, uncooled_d::GainToCodeTable(2100) + 1u);
}

TEST(Model1339Arithmetic, FrameBoundsByLinkResolutionWindowAndBandwidth) {
  const struct {
    const char* name;
    uint32_t window_h;
    uint8_t index;
    bool usb3;
    uint8_t percent;
    uint32_t min_frame, frame, max_precise;
  } cases[] = {
      {"USB 3 full", 2048, 0, true, 100, 2060, 2060, 454},
      {"USB 3 1 %", 2048, 0, true, 1, 2060, 65534, 14},
      {"USB 3 binned", 1024, 1, true, 100, 2060, 2060, 454},
      {"USB 3 a 100-row window", 100, 0, true, 100, 112, 112, 8360},
      {"USB 2 full, whatever the window", 100, 0, false, 100, 11712, 11712, 79},
      {"USB 2 binned", 1024, 1, false, 100, 2938, 2938, 318},
      {"USB 2 50 %", 2048, 0, false, 50, 11712, 23424, 39},
      {"no bandwidth yet counts as 100 %", 2048, 0, true, 0, 2060, 2060, 454},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const group2::Cm2804FrameBounds b = group2::Cm2804FrameBoundsOf(c.window_h, c.index, c.usb3, c.percent);
    EXPECT_EQ(b.min_frame, c.min_frame);
    EXPECT_EQ(b.bandwidth_frame, c.frame);
    EXPECT_EQ(uncooled_d::MaxFrameRate500M(b.bandwidth_frame), c.max_precise);
  }
  // A frame length of 0 divides nothing.
  EXPECT_EQ(uncooled_d::MaxFrameRate500M(0), 0u);
}

TEST(Model1339Arithmetic, TheRingHoldsWholeFramesOfTheWindow) {
  const struct {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t frames, depth_register;
    uint32_t rest, blocks;
  } cases[] = {
      {2048, 2048, false, false, 120, 120, 8, 8192},
      {2048, 2048, true, false, 60, 60, 8, 16384},
      {1024, 1024, false, false, 485, 485, 8, 2048},
      {2048, 2048, false, true, 120, 0, 8, 8192},  // realtime: no frames kept
      {264, 32, false, false, 40789, 40789, 40, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : "") << (c.realtime ? " rt" : ""));
    const cooled_d::DdrRing r = cooled_d::DdrRingOf(cooled_d::kMap1, c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(r.frames, c.frames);
    const uint32_t bytes = c.w * c.h * (c.deep ? 2 : 1) + 4104;
    const uint32_t ring = bytes * c.frames;
    EXPECT_EQ(PairsOf(r.ring), (Pairs{{0x5000, c.depth_register}, {0x5200, bytes & 0xFFF8}, {0x5400, bytes >> 16},
                                      {0x5600, ring & 0xFFFF}, {0x5800, ring >> 16}}));
    EXPECT_EQ(PairsOf(r.packing), (Pairs{{0x5A00, c.rest}, {0x5C00, c.blocks}, {0x5E00, 0}}));
  }
}

TEST(Model1339Arithmetic, WindowBandsHdrAndDenoiseLists) {
  // Binned, the rows are doubled and the columns not.
  EXPECT_EQ(PairsOf(WindowList1339(264, 32, 8, 4, true)),
            (Pairs{{0xA400, 64}, {0xA600, 8}, {0xA200, 264}, {0x8000, 8}, {0x6200, 76}, {0x1F00, 1}, {0x1F01, 8},
                   {0x1F02, 64}, {0x6500, 71}, {0x6600, 0}, {0x6600, 1}, {0x6700, 8}, {0x6701, 64}}));
  EXPECT_EQ(PairsOf(WindowList1339(2048, 2048, 0, 0, false))[4], (std::pair<uint32_t, uint32_t>{0x6200, 2060}));
  // Bands in any order are listed by falling top edge, rows from the far edge, undoubled.
  const RoiRect bands[] = {{8, 100, 272, 200}, {8, 1000, 272, 1100}, {8, 500, 272, 532}};
  const RoiRect summary{8, 0, 272, 232};
  EXPECT_EQ(PairsOf(RowBandsList1339(bands, summary)),
            (Pairs{{0x6600, 0}, {0x6600, 1}, {0x6500, 1947}, {0x6700, 948}, {0x6701, 100}, {0x6700, 1516},
                   {0x6701, 32}, {0x6700, 1848}, {0x6701, 100}, {0xA400, 232}, {0xA600, 8}, {0xA200, 264},
                   {0x8000, 948}, {0x6200, 244}}));
  EXPECT_EQ(bands[0].top, 100);  // the caller's list is unchanged
  EXPECT_EQ(PairsOf(HdrKbList1339(2089, 1459)), (Pairs{{0x4300, 2673}, {0x4400, 1459}}));
  // Denoise level 0: 15 at 0xA000 and 0xDC00, zero weights elsewhere, mode 8.
  const Pairs denoise = PairsOf(cooled_d::DenoiseList(cooled_d::kMap1, 0));
  ASSERT_EQ(denoise.size(), 29u);
  for (const auto& [reg, value] : denoise) {
    const uint32_t want = reg == 0xA000 || reg == 0xDC00 ? 15 : reg == 0xF800 ? 8 : 0;
    EXPECT_EQ(value, want) << std::hex << reg;
  }
  EXPECT_EQ(denoise[21].first, 0xDA00u);
}

// Top and bottom on 4, left and right on 8; all zero is the frame; narrow regions grow to
// 264 columns away from the nearer edge, low ones to 32 rows.
TEST(Model1339Arithmetic, RegionsAlignAndGrowAwayFromTheNearerEdge) {
  const struct {
    const char* name;
    RoiRect in;
    uint32_t side;
    RoiRect want;
  } cases[] = {
      {"all zero, full", {0, 0, 0, 0}, 2048, {0, 0, 2048, 2048}},
      {"all zero, binned", {0, 0, 0, 0}, 1024, {0, 0, 1024, 1024}},
      {"at the right edge", {2000, 0, 2040, 100}, 2048, {1776, 0, 2040, 100}},
      {"at the left edge", {3, 5, 20, 20}, 2048, {0, 4, 264, 36}},
      {"rounded outward", {9, 9, 300, 70}, 2048, {8, 8, 304, 72}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RoiRect r = uncooled_b::AlignRoiSeries(c.in, c.side, c.side);
    EXPECT_EQ(r, c.want);
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

const uncooled_b::testing::SeriesRecord kRecords1339[] = {
    {"M1339", 582, "SIM-M1339", "SIM-M1339-UNTRAINED", true},
    {"M1339_USB2", 583, "SIM-M1339-USB2", "SIM-M1339-UNTRAINED", false}};

class Model1339DriverTest : public uncooled_b::testing::SeriesSimTest<CPid1339> {
 protected:
  const uncooled_b::SeriesRow& Row() const override { return RowCPid1339(); }
  uint32_t Engine(uint32_t high, uint32_t low) const { return Reg(high) << 16 | Reg(low); }
  // Two frames of w x h with the 68-byte trailer: consecutive numbers, stamps the
  // simulated camera's 33 ms apart at 100 MHz (a wrong divisor is off by half or more).
  void ExpectStamped(CPid1339& d, uint32_t w, uint32_t h, bool deep) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) EXPECT_EQ(f.info.flag & 3u, 3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1500.0);
  }
  // The record on its camera with the EEPROM image `eeprom`, opened.
  CPid1339& OpenWithEeprom(std::span<const uint8_t> eeprom) {
    profile_ = *camsim::FindProfile(GetParam().model);
    profile_.eeprom_image = eeprom;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CPid1339>(Row(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }

  camsim::Profile profile_;
};

TEST_P(Model1339DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) { ExpectTheOpen(50.0); }

TEST_P(Model1339DriverTest, AnswersItsCapabilitiesAndNoThermometer) {
  CPid1339& d = OpenRecord();
  EXPECT_EQ(d.GetCaps() & 0x3003FFFFu, 0x30004023u);
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);  // no thermometer, the value untouched
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.SetSpeedInternal(1, true), E_NOTIMPL);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
}

// The marked record reaches the pipeline's HDR defaults (K 2100, B 1500, threshold 4000)
// between the chip id and the version word; an unmarked or missing one changes nothing.
TEST_P(Model1339DriverTest, TheEepromsHdrDefaultsNeedTheirMarker) {
  CPid1339& d = OpenRecord();
  EXPECT_EQ(d.m_def_hdr_gain, 2100);
  EXPECT_EQ(d.m_def_hdr_offset, 1500);
  EXPECT_EQ(d.m_def_hdr_threshold, 4000);
  const std::vector<camsim::Op> reads = cam->trace().Since(0, OpKind::kRegisterRead);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back().address, 0xFE00u);  // the version word last
  Unplug();
  const ModelRecord& record = *Models().at(GetParam().record);
  std::array<uint8_t, 96> unmarked{};
  const uint8_t wrong[] = {'K', 'K', 'X', 0x08, 0x34, 0x05, 0xDC, 0x0F, 0xA0};
  std::copy(std::begin(wrong), std::end(wrong), unmarked.begin() + 72);
  for (const std::span<const uint8_t> image : {std::span<const uint8_t>(unmarked), std::span<const uint8_t>()}) {
    CPid1339& u = OpenWithEeprom(image);
    EXPECT_EQ(u.m_def_hdr_gain, record.defHdrK);
    EXPECT_EQ(u.m_def_hdr_offset, record.defHdrB);
    EXPECT_EQ(u.m_def_hdr_threshold, record.defHdrThreshold);
    Unplug();
  }
}

TEST_P(Model1339DriverTest, TrainsTheLinkAtEveryStartAndAnUntrainedLinkFailsIt) { ExpectTheTraining(10, 2); }

TEST_P(Model1339DriverTest, StartsAtBothResolutionsAndDepthsWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CPid1339& d = Started(index, format);
      const uint32_t side = index == 0 ? 2048 : 1024;
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x104F), 0x7CC7u);
      EXPECT_EQ(Reg(0x104A), 0xA0F5u);
      EXPECT_EQ(Reg(0x1049), 0x807Cu);
      EXPECT_EQ(Reg(0xA200), side);
      EXPECT_EQ(Reg(0xA400), 2048u);  // the binned readout reads twice its rows
      EXPECT_EQ(Reg(0x1F02), 2048u);
      EXPECT_EQ(Reg(0x6200), 2060u);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x8400), 0u);
      EXPECT_EQ(Reg(0xAE00), d.PlbGetCG());
      EXPECT_EQ(d.min_frame(), GetParam().usb3 ? 2060u : index == 0 ? 11712u : 2938u);
      const uint16_t frames = uint16_t(512000000u / (side * side * (deep ? 2 : 1) + 4104) - 1);
      EXPECT_EQ(Reg(0x5000), frames);
      EXPECT_EQ(d.ring_frames(), frames);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      ExpectStamped(d, side, side, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (Pairs{{0x0A00, 0}, {0x1000, 1}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1339DriverTest, BandwidthExposureGainDepthAndRealtime) {
  CPid1339& d = Started(0, RAW8);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), GetParam().usb3 ? 454u : 79u);
  ASSERT_EQ(d.SetBandwidth(1, false), S_OK);
  EXPECT_EQ(d.bandwidth_frame(), 65534u);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(10), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one table
  const Cm2804Exposure e = ExposureOf1339(10000, d.m_precise, d.min_frame());
  EXPECT_EQ(Lines(), e.lines);
  EXPECT_EQ(Reg(0x7800), e.extra);
  EXPECT_EQ(Engine(0xEC06, 0xEC10), 500000u);
  EXPECT_EQ(Engine(0xEC30, 0xEC31), e.span);
  // An exposure longer than the frame: no extra lines, a rest of one line.
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  EXPECT_EQ(Reg(0x7800), 0u);
  EXPECT_EQ(Engine(0xEC0C, 0xEC25), 534u);
  // Gains through the series' code table (0x1008 / 0x1007), below 100 % as 100 %.
  ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);
  EXPECT_EQ(Reg(0x1008), PairsOf(uncooled_d::SetGain1008(100, false))[0].second);
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Reg(0x1007), PairsOf(uncooled_d::SetGain1008(1000, false))[1].second);
  // The depth with the frame memory held; the ring follows.
  d.m_pixel_format = RAW16;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xE800).front(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xE800).back(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0x5000), 60u);
  // Realtime: no frames kept, also when the ring is set up again.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5000), 0u);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(Reg(0x5000), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0x5000), 60u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model1339DriverTest, ARegionAndAMultiRegionReadout) {
  CPid1339& d = Started(0, RAW8);
  const RoiRect r = d.AlignRoi({2000, 0, 2040, 100});
  EXPECT_EQ(r, (RoiRect{1776, 0, 2040, 100}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 264u);
  EXPECT_EQ(Reg(0xA600), 1776u);
  EXPECT_EQ(Reg(0xA400), 100u);
  EXPECT_EQ(d.min_frame(), GetParam().usb3 ? 112u : 11712u);
  EXPECT_EQ(Reg(0x5000), 512000000u / (264 * 100 + 4104) - 1);
  EXPECT_EQ(ReadFrames(d, 1, 264, 100, 1, buffer_).size(), 1u);
  // Three bands over the same columns, in any order: the summary is their columns and
  // their summed rows; the camera sends the bands one after the other.
  const RoiRect bands[] = {{8, 100, 272, 200}, {8, 1000, 272, 1100}, {8, 500, 272, 532}};
  RoiRect summary{};
  ASSERT_EQ(d.CheckRoiList(&summary, bands, 3), S_OK);
  EXPECT_EQ(summary, (RoiRect{8, 0, 272, 232}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiListRegisters(bands, 3, summary);
  EXPECT_EQ(ValuesOf(mark, 0x6700), (Values{948, 1516, 1848}));
  EXPECT_EQ(Reg(0xA400), 232u);
  EXPECT_EQ(Reg(0xA200), 264u);
  EXPECT_EQ(Reg(0x8000), 948u);
  EXPECT_EQ(d.window_height(), 232u);
  EXPECT_EQ(Reg(0x5000), 512000000u / (264 * 232 + 4104) - 1);
  EXPECT_EQ(ValuesOf(mark, 0x7200), Values{1});
  EXPECT_EQ(ReadFrames(d, 1, 264, 232, 1, buffer_).size(), 1u);
  // Lists the base refuses (overlapping bands) or with a band outside the frame answer
  // E_INVALIDARG and write nothing.
  mark = cam->trace().Mark();
  const RoiRect overlapping[] = {{8, 100, 272, 200}, {8, 150, 272, 300}};
  EXPECT_EQ(d.CheckRoiList(&summary, overlapping, 2), E_INVALIDARG);
  const RoiRect outside[] = {{8, 100, 272, 200}, {8, 2000, 272, 2100}};
  EXPECT_EQ(d.CheckRoiList(&summary, outside, 2), E_INVALIDARG);
  const RoiRect reversed[] = {{8, 300, 272, 200}, {8, 500, 272, 600}};
  EXPECT_EQ(d.CheckRoiList(&summary, reversed, 2), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // No bands: the full window again.
  d.WriteRoiListRegisters(nullptr, 0, RoiRect{});
  EXPECT_EQ(Reg(0xA400), 2048u);
  EXPECT_EQ(Reg(0xA200), 2048u);
  EXPECT_EQ(d.window_width(), 2048u);
  EXPECT_EQ(Reg(0x5000), 120u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model1339DriverTest, TriggerModeCountsStopContinuousAndStrobe) {
  CPid1339& d = Started(0, RAW8);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // halted and resumed
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xEC03, 3}));
  EXPECT_EQ(Reg(0x7400), 3u);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 2048, 2048, 1, buffer_).size(), 3u);
  // Stop: trigger mode with no frames pending; continuous: free running.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x7400), 0u);
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x7400), 0xFFFFu);
  // The count alone: 0 refused with nothing written, else 0xEC03 and, in a trigger mode,
  // the frames.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  ASSERT_EQ(d.SetBurstCount(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0x7400), Values{2});
  // The strobe on the I/O part's clock of 50 ticks a microsecond.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(2000), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 100000u);
  // External trigger takes software pulses only when mixed.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC29), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  EXPECT_EQ(ReadFrames(d, 1, 2048, 2048, 1, buffer_).size(), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

// The trigger stop halts the stream; a step that fails inside it is answered, and the
// stream is resumed all the same.
TEST_P(Model1339DriverTest, AFailedTriggerStopStillResumesTheStream) {
  CPid1339& d = Started(0, RAW8);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  // The first register write after the halt fails (the request and its one retry).
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 1;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // halted and resumed
  EXPECT_TRUE(ValuesOf(mark, 0x7400).empty());  // the steps after the failure skipped
}

TEST_P(Model1339DriverTest, TheSequencerPauseAndCameraSideProcessing) {
  CPid1339& d = Started(0, RAW8);
  ASSERT_EQ(d.SetPrecise(10), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 100), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Reg(0xEC42), (20000u * 50 + 267) / 534);
  EXPECT_EQ(Engine(0xEC45, 0xEC46), 1000000u);
  EXPECT_EQ(Reg(0xEC40), 11u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0x7600).empty());  // the ordinary exposure again
  // Pause: trigger mode without triggers, then continuous output; always 0.
  ASSERT_EQ(d.Pause(1), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  ASSERT_EQ(d.Pause(0), S_OK);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x7400), 0xFFFFu);
  // HDR merge, sharpening, denoise, reload, conversion gain.
  ASSERT_EQ(d.SetHdrKb(2089, 1459), S_OK);
  EXPECT_EQ(Reg(0x4300), 2673u);
  ASSERT_EQ(d.SetHdrThreshold(3900), S_OK);
  EXPECT_EQ(Reg(0x4500), 3900u);
  ASSERT_EQ(d.SetSharpen(100), S_OK);
  EXPECT_EQ(Reg(0x4000), 33u);
  EXPECT_EQ(Reg(0x4200), 33u);
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Reg(0xF800), 8u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xE400), Values{0});
  ASSERT_EQ(d.SetConversionGain(2), S_OK);
  EXPECT_EQ(Reg(0xAE00), 2u);
  EXPECT_EQ(Unknown(), 0u);
}

// The still switch reprograms the resolution and leaves continuous output.
TEST_P(Model1339DriverTest, TheStillSwitchChangesTheResolution) {
  CPid1339& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(Reg(0x8200), 1u);
  EXPECT_EQ(Reg(0xA200), 1024u);
  EXPECT_EQ(Reg(0xA400), 2048u);
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{1, 0xFFFF}));
  EXPECT_EQ(ReadFrames(d, 1, 1024, 1024, 1, buffer_).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x8200), 0u);
  EXPECT_EQ(Reg(0xA200), 2048u);
  EXPECT_EQ(ReadFrames(d, 1, 2048, 2048, 1, buffer_).size(), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1339DriverTest, ::testing::ValuesIn(kRecords1339),
                         uncooled_b::testing::SeriesRecordName);

}  // namespace
}  // namespace ostrel::models::uncooled_e
