// CModel132D: the arithmetic against the camera's numbers (exposure lines, frame length
// and shutter around the readout height, sequencer steps, gain codes, line lengths by
// record, readout and depth, the window words of both readouts, the region rule and the
// thermometer), then the driver on both records' simulated cameras: open, starts at both
// readouts and depths with stamped 68-byte frames, speed, exposure, gain, conversion
// gain and HDR, the depth switch, regions, the frame-memory ring and the real-time
// switch, trigger modes, counts and the stream-start re-arm, the sequencer, sharpening,
// denoise, soft restart, thermometer and monitor, stop and close.
//
// The camera takes no frame rate: the line length is the only divisor, and its 0 row is
// in the exposure table. It has no sensor link to train and no still switch.
#include "models/uncooled_b/model_132d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/io_series_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(CModel132DArithmetic, ExposureFrameLengthAndShutter) {
  const struct {
    const char* name;
    uint32_t t, line, rows;
    Exposure132D want;
  } cases[] = {
      {"1000 us at 1600: 31.75 lines", 1000, 1600, 1024, {31, 1055, 1024}},
      {"1025 rows: (1024 - 1025) mod 3 on 32 bits is 0", 1000, 1600, 1025, {31, 1056, 1025}},
      {"1022 rows: 2 more", 1000, 1600, 1022, {31, 1055, 1024}},
      {"binned window of 256 rows", 1000, 1600, 512, {31, 545, 514}},
      {"0 us counts back the whole frame", 0, 1600, 1024, {0, 1055, 1055}},
      {"line length 0 divides nothing", 1000, 0, 1024, {0, 1055, 1055}},
      {"three lines short of the frame", 33664, 1600, 1024, {1052, 1055, 3}},
      {"two short: the frame stretches", 33696, 1600, 1024, {1053, 1055, 0}},
      {"2 s", 2000000, 1600, 1024, {62500, 62502, 0}},
      {"60 s at the fastest line", 60000000, 1580, 1024, {1898734, 1898736, 0}},
      {"the longest frame", 0xFFFFFFFFu, 800, 1024, {0x10000000, 0x0FFFFFFF, 0}},
      // Lines past 32 bits stay the longest exposure, never the shortest.
      {"lines past 32 bits saturate", 0xFFFFFFFFu, 40, 1024, {0xFFFFFFFF, 0x0FFFFFFF, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf132D(c.t, 50.0, c.line, c.rows), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList132D({0, 0x0FFFFFFF, 0x0ABCDEF1})), (Pairs{{0x100B, 0xF1},
                                                                           {0x100C, 0xDE},
                                                                           {0x100D, 0xBC},
                                                                           {0x100E, 0x0A},
                                                                           {0x4000, 0x0FFF},
                                                                           {0x6000, 0xFFFF}}));
}

TEST(CModel132DArithmetic, SequencerStepsCountBackFromTheWindow) {
  EXPECT_EQ(PairsOf(StepExposureList132D(1, 1000, 50.0, 1600, 1024)),
            (Pairs{{0xEC52, 1}, {0xEC38, 0}, {0xEC39, 1023}, {0xEC43, 1054}, {0xEC44, 0}}));
  // 1051 lines: one short of H + 28, still counted back; 1052 stretches the frame.
  EXPECT_EQ(PairsOf(StepExposureList132D(0, 33632, 50.0, 1600, 1024)),
            (Pairs{{0xEC52, 0}, {0xEC38, 0}, {0xEC39, 3}, {0xEC43, 1054}, {0xEC44, 0}}));
  EXPECT_EQ(PairsOf(StepExposureList132D(0, 33664, 50.0, 1600, 1024)),
            (Pairs{{0xEC52, 0}, {0xEC38, 0}, {0xEC39, 0}, {0xEC43, 1054}, {0xEC44, 0}}));
  EXPECT_EQ(PairsOf(StepExposureList132D(7, 4000000, 50.0, 1600, 1024)),
            (Pairs{{0xEC52, 7}, {0xEC38, 0}, {0xEC39, 0}, {0xEC43, 125002 & 0xFFFF}, {0xEC44, 1}}));
  // Line length 0: no lines, the window's frame.
  EXPECT_EQ(PairsOf(StepExposureList132D(0, 1000, 50.0, 0, 512)),
            (Pairs{{0xEC52, 0}, {0xEC38, 0}, {0xEC39, 542}, {0xEC43, 542}, {0xEC44, 0}}));
}

TEST(CModel132DArithmetic, GainCodes) {
  const struct {
    uint16_t gain;
    bool hdr;
    Gain132D want;
  } cases[] = {
      {100, false, {4, 2}},
      {137, false, {4, 3}},
      {150, false, {4, 4}},
      {1000, false, {38, 15}},
      {425, false, {15, 15}},
      {1600, false, {62, 15}},
      {100, true, {40, 4}},
      {1600, true, {40, 4}},
      // Below 100 % the floor: never the wrapped code of a negative value.
      {0, false, {4, 2}},
      {49, false, {4, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << (c.hdr ? " % HDR" : " %"));
    EXPECT_EQ(GainOf132D(c.gain, c.hdr), c.want);
  }
}

TEST(CModel132DArithmetic, LineLengthsByRecordReadoutAndDepth) {
  const struct {
    uint16_t speed;
    bool usb3, binned, deep;
    uint32_t want;
  } cases[] = {
      {0, true, false, false, 4740},      {1, true, false, true, 2370},
      {2, true, true, false, 1896},       {3, true, false, false, 1580},
      {9, true, false, false, 1580},      {0, false, true, true, 4740},
      {3, false, true, false, 1580},      {0, false, false, false, 7900},
      {0, false, false, true, 15800},     {1, false, false, false, 3950},
      {1, false, false, true, 7900},      {2, false, false, false, 2634},
      {2, false, false, true, 5268},      {3, false, false, false, 1936},
      {0xFFFF, false, false, true, 3872},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "speed " << c.speed << (c.usb3 ? " USB 3" : " USB 2")
                 << (c.binned ? " binned" : "") << (c.deep ? " deep" : " 8-bit"));
    EXPECT_EQ(LineLength132D(c.speed, c.usb3, c.binned, c.deep), c.want);
  }
}

TEST(CModel132DArithmetic, WindowWordsRegionsAndThermometer) {
  EXPECT_EQ(PairsOf(WindowList132D(640, 512, 0, 0, true)), (Pairs{{0xA800, 6},
                                                                  {0xA400, 512},
                                                                  {0xA600, 2},
                                                                  {0xA200, 160},
                                                                  {0x6200, 1034},
                                                                  {0x1016, 18},
                                                                  {0x1017, 8224},
                                                                  {0x1018, 32}}));
  EXPECT_EQ(PairsOf(WindowList132D(1280, 1024, 0, 0, false)), (Pairs{{0xA800, 11},
                                                                     {0xA400, 1024},
                                                                     {0xA600, 4},
                                                                     {0xA200, 320},
                                                                     {0x6200, 1034},
                                                                     {0x1016, 18},
                                                                     {0x1017, 8224},
                                                                     {0x1018, 32}}));
  EXPECT_EQ(PairsOf(WindowList132D(128, 32, 256, 300, false)), (Pairs{{0xA800, 11},
                                                                      {0xA400, 32},
                                                                      {0xA600, 68},
                                                                      {0xA200, 32},
                                                                      {0x6200, 42},
                                                                      {0x1016, 318},
                                                                      {0x1017, 1 + (36 << 3)},
                                                                      {0x1018, 1}}));
  EXPECT_EQ(PairsOf(WindowList132D(128, 32, 256, 200, true)), (Pairs{{0xA800, 6},
                                                                     {0xA400, 32},
                                                                     {0xA600, 66},
                                                                     {0xA200, 32},
                                                                     {0x6200, 74},
                                                                     {0x1016, 418},
                                                                     {0x1017, 1 + (34 << 4)},
                                                                     {0x1018, 2}}));

  const struct {
    const char* name;
    RoiRect in;
    uint32_t w, h;
    RoiRect want;
  } regions[] = {
      {"small: rounded and grown", {3, 5, 60, 9}, 1280, 1024, {0, 4, 128, 36}},
      {"all zero: the whole frame", {}, 1280, 1024, {0, 0, 1280, 1024}},
      {"all zero binned", {}, 640, 512, {0, 0, 640, 512}},
      {"at the far corner: grown away from it",
       {1270, 1020, 1275, 1022},
       1280,
       1024,
       {1152, 992, 1280, 1024}},
      {"on the grid", {8, 4, 520, 516}, 1280, 1024, {8, 4, 520, 516}},
  };
  for (const auto& r : regions) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(AlignRoi132D(r.in, r.w, r.h), r.want);
  }

  EXPECT_EQ(Temperature132D(0xCB, 0x03), 248);
  EXPECT_EQ(Temperature132D(0x12CB, 0xFF03), 248);  // the low bytes only
  EXPECT_EQ(Temperature132D(0, 0), -2870);
  // A reading past the 16-bit tenths is held at the largest, never wrapped.
  EXPECT_EQ(Temperature132D(0x53, 0x2B), 32764);  // 11091 counts
  EXPECT_EQ(Temperature132D(0x55, 0x2B), 32767);  // 11093: 32770.9
  EXPECT_EQ(Temperature132D(0xFF, 0xFF), 32767);
}

// ---- Driver on the simulated cameras --------------------------------------------------------

const testing::SeriesRecord kRecords[] = {{"M132D", 223, "SIM-M132D", nullptr, true},
                                          {"M132D_USB2", 224, "SIM-M132D-USB2", nullptr, false}};

class CModel132DDriverTest : public testing::SeriesSimTest<CModel132D> {
 protected:
  const SeriesRow& Row() const override { return kCModel132D; }
  uint32_t Frame() const { return Reg(0x4000) << 16 | Reg(0x6000); }
};

TEST_P(CModel132DDriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  ExpectTheOpen(50.0);
  CModel132D& d = OpenRecord();
  EXPECT_EQ(d.GetCaps() & 0x3000002Bu, 0x3000002Bu);
  EXPECT_EQ(d.window_width(), 1280u);
  EXPECT_EQ(d.readout_height(), 1024u);
  EXPECT_EQ(d.line_length(), 1600u);
}

TEST_P(CModel132DDriverTest, StartsAtBothReadoutsAndDepthsWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CModel132D& d = Started(index, format);
      const uint32_t w = index == 0 ? 1280 : 640, h = index == 0 ? 1024 : 512;
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA800), index == 0 ? 11u : 6u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0x6200), 1034u);
      EXPECT_EQ(d.readout_height(), 1024u);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x8400), 0u);
      EXPECT_EQ(Reg(0xAE00), 0u);
      // The sensor set in one bulk request, then the sensor's own start and free run.
      EXPECT_EQ(Requests(0, 0xDA) >= 1, true);
      EXPECT_EQ(ValuesOf(0, 0x1000), (Values{0x12, 0x10}));
      EXPECT_EQ(ValuesOf(0, 0x11DC), (Values{0}));
      EXPECT_EQ(ValuesOf(0, 0x2000), (Values{1}));
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0x8000), LineLength132D(d.m_speed, GetParam().usb3, index != 0, deep));
      EXPECT_EQ(d.line_length(), Reg(0x8000));
      // Start-up done, then the stream start's flush.
      const Pairs writes = Writes(0);
      ASSERT_GE(writes.size(), 3u);
      EXPECT_EQ(Pairs(writes.end() - 3, writes.end()),
                (Pairs{{0xEE00, 1}, {0xE800, 1}, {0xE800, 0}}));
      // Frames of the window in 68-byte trailers, their time stamps one frame period
      // apart at 37.037 ticks a microsecond.
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      const double period_us = double(Frame()) * Reg(0x8000) / 50.0;
      const size_t before = cam->trace().Mark();
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      for (const PlbFrame& f : frames) {
        EXPECT_EQ(f.trailer_length, 68u);
        EXPECT_EQ(f.info.flag & 3u, 3u);
      }
      // The camera sent the window it was programmed with.
      for (const camsim::Op& op : cam->trace().Since(before, OpKind::kFrame))
        EXPECT_EQ(op.length, size_t(w) * h * (deep ? 2 : 1) + 68);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us,
                  period_us * 0.05);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (Pairs{{0x0A00, 0}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(CModel132DDriverTest, SpeedExposureGainConversionGainAndDepth) {
  CModel132D& d = Started(0, RAW8);
  for (const uint16_t level : {uint16_t(0), uint16_t(3)}) {
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Reg(0x8000), LineLength132D(level, GetParam().usb3, false, false)) << level;
  }
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const Exposure132D e = ExposureOf132D(1000, 50.0, Reg(0x8000), 1024);
  EXPECT_EQ(Frame(), e.frame);
  EXPECT_EQ(Reg(0x100B) | Reg(0x100C) << 8, e.shutter);
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(Frame(), GetParam().usb3 ? 63293u : 51655u);  // 2 s at the line of speed 3
  EXPECT_EQ(Reg(0x100B), 0u);
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Reg(0x111F), 38u);
  EXPECT_EQ(Reg(0x1120), 15u);
  // High conversion gain: the register, then the gain again (not the exposure); HDR
  // writes its fixed codes whatever the gain.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAE00), (Values{1}));
  EXPECT_FALSE(ValuesOf(mark, 0x111F).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x6000).empty());
  ASSERT_EQ(d.SetCG(2), S_OK);
  EXPECT_EQ(Reg(0xAE00), 2u);
  EXPECT_EQ(Reg(0x111F), 40u);
  EXPECT_EQ(Reg(0x1120), 4u);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Reg(0x111F), 40u);
  ASSERT_EQ(d.SetCG(0), S_OK);
  EXPECT_EQ(Reg(0x111F), 4u);
  EXPECT_EQ(Reg(0x1120), 2u);
  // The depth with the frame memory held; on USB 2 the deep line is twice the 8-bit one.
  mark = cam->trace().Mark();
  d.m_pixel_format = RAW16;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), (Values{1}));
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 1580u : 3872u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel132DDriverTest, RegionsAndTheBinnedWindow) {
  CModel132D& d = Started(0, RAW8);
  const RoiRect r = d.AlignRoi({3, 5, 60, 9});
  EXPECT_EQ(r, (RoiRect{0, 4, 128, 36}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xA800, 11}));
  EXPECT_EQ(Reg(0xA200), 32u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(Reg(0x1016), 22u);
  EXPECT_EQ(d.readout_height(), 32u);
  EXPECT_EQ(Requests(mark, 0x2A), 1u);  // flushed
  // The new window's transfer: 128 x 32 8-bit samples and 64 bytes in 512-byte blocks.
  EXPECT_EQ(Reg(0x5C00), 8u);
  EXPECT_EQ(Reg(0x5A00), 8u);
  // The frame length follows the readout height.
  ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
  EXPECT_EQ(Frame(), 32u + 31 + (1024 - 32) % 3);
  // All zero, and a region off the frame, are the whole frame.
  for (const RoiRect whole : {RoiRect{}, RoiRect{3000, 0, 3128, 32}}) {
    d.WriteRoiRegisters(whole);
    EXPECT_EQ(Reg(0xA200), 320u);
    EXPECT_EQ(Reg(0xA400), 1024u);
    EXPECT_EQ(Reg(0xA600), 4u);
  }
  Unplug();
  CModel132D& b = Started(1, RAW8);
  mark = cam->trace().Mark();
  b.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x1016), 18u);
  EXPECT_EQ(Reg(0x1017), 8224u);
  EXPECT_EQ(Reg(0x1018), 32u);
  EXPECT_EQ(Reg(0x6200), 1034u);
  EXPECT_EQ(b.readout_height(), 1024u);
  EXPECT_EQ(b.AlignRoi({}), (RoiRect{0, 0, 640, 512}));
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel132DDriverTest, FrameMemoryRingAndTheRealtimeSwitch) {
  CModel132D& d = Started(0, RAW8);
  // 1280 x 1024 8-bit: D = 1314824 bytes, 388 frames, the ring 388 x D.
  EXPECT_EQ(Reg(0x5000), 388u);
  EXPECT_EQ(d.pacing(), 388u);
  EXPECT_EQ(Reg(0x5200), 1314824u & 0xFFF8);
  EXPECT_EQ(Reg(0x5400), 1314824u >> 16);
  EXPECT_EQ(Reg(0x5600) | Reg(0x5800) << 16, 388u * 1314824);
  EXPECT_EQ(Reg(0x5A00), 8u);
  EXPECT_EQ(Reg(0x5C00), 2560u);
  EXPECT_EQ(Reg(0x5E00), 0u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5000), 0u);
  // A window change while real-time frames are on keeps them unpaced.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x5000), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0x5000), 388u);
  // Deep samples: D = 2625544 bytes, 194 frames; blocks of 256 samples.
  d.m_pixel_format = RAW16;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x5000), 194u);
  EXPECT_EQ(Reg(0x5C00), (1310720u + 32) / 256);
  EXPECT_EQ(Reg(0x5A00), 32u / 4);
  // In a trigger mode the ring does not pace.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SetSpeed(d.m_speed, true), S_OK);
  EXPECT_EQ(Reg(0x5000), 0u);
  EXPECT_EQ(d.pacing(), 194u);
}

TEST_P(CModel132DDriverTest, TriggerModesCountsAndTheStreamStart) {
  CModel132D& d = Started(0, RAW8);
  // Video: the stream start only flushes.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xE800, 1}, {0xE800, 0}}));
  // Into software trigger: stream stopped, a short exposure, one frame a trigger,
  // flushed, the exposure and gain again, started.
  mark = cam->trace().Mark();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x2A), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x6000).size(), 2u);  // 100 us, then the pipeline's exposure
  // Counts.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0x0A00, 0}, {0x0A00, 3}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xE800, 1}, {0xE800, 0}, {0x0A00, 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x2A), 2u);
  // The stream start in a trigger mode re-arms and ends on the short exposure.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1, 1}));
  EXPECT_EQ(Requests(mark, 0x2A), 2u);
  EXPECT_EQ(Frame(), 1055u);
  // Back to video: free run, the sequencer off.
  mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (Values{0}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  // Soft restart: 0xE400 = 0, and 1 in a trigger mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xE400, 0}}));
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xE400, 0}, {0xE400, 1}}));
  EXPECT_EQ(Unknown(), 0u);
}

// A stream reset that fails ends the flush with its failure and still releases the frame
// memory; a failed re-arm starts the stream again.
TEST_P(CModel132DDriverTest, AFailedFlushReleasesTheFrameMemoryAndTheStream) {
  CModel132D& d = Started(0, RAW8);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // stopped and started again
  EXPECT_EQ(Reg(0xE800), 0u);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartSensor()));
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  cam->SetFaults({});
}

TEST_P(CModel132DDriverTest, SequencerSharpenDenoiseThermometerAndMonitor) {
  CModel132D& d = Started(0, RAW8);
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(2, 1000), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0xEC50, 2},
                                 {0xEC52, 2},
                                 {0xEC38, 0},
                                 {0xEC39, GetParam().usb3 ? 1022u : 1028u},
                                 {0xEC43, 1054},
                                 {0xEC44, 0},
                                 {0xEC52, 2},
                                 {0xEC40, (15 << 8) + 38}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (Values{0}));
  EXPECT_FALSE(ValuesOf(mark, 0x6000).empty());  // the ordinary exposure again

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(500), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0x4200, 166}}));
  for (const int32_t bad : {-1, 501}) {
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetSharpen(bad), E_INVALIDARG);
    EXPECT_TRUE(Writes(mark).empty());
  }

  // Strength 0: both tables hold 15 first; the coefficient routine's 8 at 0xF800.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Writes(mark).size(), 29u);
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0xF800, 8}));
  EXPECT_EQ(Reg(0xA000), 15u);
  EXPECT_EQ(Reg(0xDC00), 15u);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);

  int16_t temperature = 0;
  ASSERT_EQ(d.GetTemperature(&temperature), S_OK);
  EXPECT_EQ(temperature, 248);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  camsim::Faults faults;
  faults.stall_after = 0;
  faults.stall_next = 1000;
  cam->SetFaults(faults);
  temperature = 77;
  EXPECT_TRUE(FAILED(d.GetTemperature(&temperature)));
  EXPECT_EQ(temperature, 77);
  cam->SetFaults({});

  // The simulated camera does not answer the monitor request: its failure is answered
  // and the caller's value kept.
  ASSERT_EQ(Unknown(), 0u);
  AllowUnknownRequests();
  int32_t monitor = 1234;
  EXPECT_TRUE(FAILED(d.GetPower(&monitor)));
  EXPECT_EQ(monitor, 1234);
  const auto ops = cam->trace().Since(0, OpKind::kUnknown);
  ASSERT_GE(ops.size(), 1u);
  EXPECT_EQ(ops[0].request, kMonitorRequest);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel132DDriverTest, ::testing::ValuesIn(kRecords),
                         testing::SeriesRecordName);

}  // namespace
}  // namespace ostrel::models::uncooled_b
