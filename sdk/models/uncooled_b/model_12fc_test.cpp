// CModel12FC: its arithmetic against the camera's numbers (gain steps and words by
// conversion gain, line extensions and the line length register, exposure lines over
// E + 518 ticks, the window form), then the driver on both records' simulated cameras:
// open, link training on the longer waits and a link that never trains, starts at both
// resolutions and depths with frames stamped at 50 ticks a microsecond, speed, exposure,
// gain, conversion gain, regions, the trigger modes with external trigger armed as
// software trigger, counts and the sequencer, stop.
//
// The line length E + 518 is never 0 and the series takes no frame rate: the exposure's
// zero-divisor row is the shared rounding's (a line length of 0 gives 0 lines, written
// as 1).
#include "models/uncooled_b/model_12fc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "models/common/io_series_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(CModel12FCArithmetic, GainStepsAndTheirWordsByConversionGain) {
  // Neighbouring gains sit on either side of each threshold, and 0 and 0xFFFF hold the two ends.
  // The step jumps from 3 at 369 to 5 at 370, so these rows also catch a table that counts
  // straight through.
  const struct {
    uint16_t gain;
    uint8_t step;
  } steps[] = {{0, 1}, {100, 1}, {248, 1}, {249, 2}, {367, 2}, {368, 3}, {369, 3}, {370, 5},
               {494, 5}, {495, 6}, {724, 6}, {725, 7}, {0xFFFF, 7}};
  for (const auto& c : steps) EXPECT_EQ(GainToStep(c.gain), c.step) << c.gain;
  // The parity of the step picks c, and d packs the step onto the base with s / 2 as an integer.
  // Gain 725 is step 7, so low conversion gain gives (2352 + 7) x 4 + 3 = 9439 and high gives
  // (2048 + 7) x 4 + 3 = 8223.
  const struct {
    uint16_t gain;
    bool low;
    uint32_t c, d;
  } words[] = {
      {248, true, 0xAA69, (0x930 + 1) * 4},       {249, true, 0x2A69, (0x930 + 2) * 4 + 1},
      {725, true, 0xAA69, 9439},                  {725, false, 0xAA69, 8223},
      {370, false, 0xAA69, (0x800 + 5) * 4 + 2},
  };
  for (const auto& w : words) {
    SCOPED_TRACE(::testing::Message() << w.gain << (w.low ? " low" : " high"));
    EXPECT_EQ(PairsOf(GainList12FC(w.gain, w.low)), (Pairs{{0x100C, w.c}, {0x100D, w.d}}));
  }
  // The order of the pairs is checked along with their values, because SetConversionGain picks the
  // words by index.
  EXPECT_EQ(PairsOf(ConversionGainWords12FC(true)), (Pairs{{0x104F, 0x0715}, {0x1048, 0x2A}}));
  EXPECT_EQ(PairsOf(ConversionGainWords12FC(false)), (Pairs{{0x104F, 0x0705}, {0x1048, 0}}));
}

TEST(CModel12FCArithmetic, LineExtensionsExposureLinesAndTheWindow) {
  // Level 7 has to match level 3, and 0xFFFF shows that the clamp holds at the largest level. The
  // four level 0 rows off USB 3 cover each mix of depth and binning.
  const struct {
    uint16_t level;
    bool usb3, deep, binned;
    uint32_t want;
  } extensions[] = {
      {0, true, false, false, 1040}, {1, true, true, true, 518},   {2, true, false, false, 260},
      {3, true, false, false, 30},   {7, true, false, false, 30},  {0, false, false, false, 11100},
      {0, false, true, false, 22716}, {0, false, true, true, 3354}, {0, false, false, true, 1032},
      {3, false, true, false, 5290},  {3, false, false, true, 208}, {0xFFFF, false, true, true, 934},
  };
  for (const auto& c : extensions) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep" : " 8-bit") << (c.binned ? " binned" : ""));
    EXPECT_EQ(LineExtension12FC(c.level, c.usb3, c.deep, c.binned), c.want);
  }
  // Traced for 1000 us at E 0: 21000 ticks / 518 = 40.54, plus 0.5 and truncated is 41. In the
  // last row 0xFFFFFDFA + 518 wraps to exactly 0 in 32 bits, which is how a zero line length
  // reaches the rounding.
  const struct {
    const char* name;
    uint32_t t;
    uint32_t e;
    uint32_t lines;
  } exposures[] = {
      {"the constructor's E 0: 518 ticks a line", 1000, 0, 41},
      {"0 us", 0, 0, 0},
      {"E 11100", 1000000, 11100, 1808},
      {"the longest exposure keeps its lines", 0xFFFFFFFFu, 0, 174120296},
      {"line length 0 never divides", 1000, 0xFFFFFDFAu, 0},
  };
  for (const auto& c : exposures) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf12FC(c.t, 21.0, c.e), c.lines);
  }
  // The words join again as 2656 x 65536 + 56680 = 174120296, a count that needs both registers.
  EXPECT_EQ(PairsOf(ExposureList12FC(174120296)), (Pairs{{0x7C00, 2656}, {0x7600, 56680}}));
  // Full and binned frames give the same 0xA400 and 0x6200: 2048 / 2 + 7 and 1024 + 7 are both
  // 1031. Only the width tells them apart at offset 0.
  EXPECT_EQ(PairsOf(WindowList12FC(2048, 2048, 0, 0, false)),
            (Pairs{{0xA800, 0}, {0xA400, 2048}, {0xA600, 0}, {0xA200, 2048}, {0x8000, 4}, {0x6200, 1031}}));
  EXPECT_EQ(PairsOf(WindowList12FC(1024, 1024, 0, 0, true)),
            (Pairs{{0xA800, 0}, {0xA400, 2048}, {0xA600, 0}, {0xA200, 1024}, {0x8000, 4}, {0x6200, 1031}}));
  // An offset region shows which values binning doubles: h becomes 64 and 0x8000 becomes 2 x 8 + 4
  // = 20, while 0xA800 keeps y at 8 and both x and w stay as given.
  EXPECT_EQ(PairsOf(WindowList12FC(264, 32, 96, 8, true)),
            (Pairs{{0xA800, 8}, {0xA400, 64}, {0xA600, 96}, {0xA200, 264}, {0x8000, 20}, {0x6200, 39}}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

const testing::SeriesRecord kRecords[] = {{"M12FC", 239, "SIM-M12FC", "SIM-M12FC-UNTRAINED", true},
                                          {"M12FC_USB2", 240, "SIM-M12FC-USB2", "SIM-M12FC-UNTRAINED", false}};

class CModel12FCDriverTest : public testing::SeriesSimTest<CModel12FC> {
 protected:
  const SeriesRow& Row() const override { return kCModel12FC; }
};

TEST_P(CModel12FCDriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) { ExpectTheOpen(21.0); }

TEST_P(CModel12FCDriverTest, TrainsTheLinkOnTheLongerWaitsAndAnUntrainedLinkFailsIt) {
  // These are the start and restart waits of the kCModel12FC row, so the two places have to change
  // together.
  ExpectTheTraining(30, 10);
  // The set-up words of the low conversion gain before the training.
  EXPECT_EQ(ValuesOf(0, 0x104F), (Values{0x0715}));
  EXPECT_EQ(ValuesOf(0, 0x1048), (Values{0x2A}));
  // InitSensor appends these two words itself. They are not part of ConversionGainWords12FC, so a
  // later change of conversion gain leaves them alone.
  EXPECT_EQ(ValuesOf(0, 0x1049), (Values{0x2A00}));
  EXPECT_EQ(ValuesOf(0, 0x104C), (Values{0x2A69}));
}

// Each pass unplugs the camera at its end, so reading the trace from 0 sees one start only.
TEST_P(CModel12FCDriverTest, StartsAtBothResolutionsAndDepthsWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CModel12FC& d = Started(index, format);
      const uint32_t side = index == 0 ? 2048 : 1024;
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), side);
      // The same for both sides, since the binned window doubles its 1024 rows.
      EXPECT_EQ(Reg(0xA400), 2048u);
      EXPECT_EQ(Reg(0x8000), 4u);
      EXPECT_EQ(Reg(0x6200), 1031u);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x8800), LineExtension12FC(d.m_speed, GetParam().usb3, deep, index != 0) + 518);
      // The two registers are the low and high words of the frame's size in 512-byte blocks: 2048
      // x 2048 at one byte a sample is 8192, and at two bytes 16384.
      EXPECT_EQ(Reg(0x5C00) | Reg(0x5E00) << 16, side * side / (deep ? 256 : 512));
      // The flush, then start-up done.
      const auto writes = Writes(0);
      const auto done = std::find(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{0xEE00, 1});
      // Two writes must come before the match, or the reads at done - 2 and done - 1 would fall
      // before the list.
      ASSERT_GE(done - writes.begin(), 2);
      EXPECT_EQ(*(done - 2), (std::pair<uint32_t, uint32_t>{0xE800, 1}));
      EXPECT_EQ(*(done - 1), (std::pair<uint32_t, uint32_t>{0xE800, 0}));
      ExpectStampedFrames(d, side, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (Pairs{{0x0A00, 0}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(CModel12FCDriverTest, SpeedExposureGainAndConversionGain) {
  {
    // Before the first speed the line is the constructor's extension 0 + 518 ticks.
    CModel12FC& d = OpenRecord();
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(Lines(), 41u);
    Unplug();
  }
  CModel12FC& d = Started(0, RAW8);
  // The first and last levels of the table. At level 0 on USB 3 one second is 21000000 / 1558, or
  // 13479 lines.
  for (const uint16_t level : {uint16_t(0), uint16_t(3)}) {
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t e = LineExtension12FC(level, GetParam().usb3, false, false);
    EXPECT_EQ(Reg(0x8800), e + 518) << level;
    if (level == 0) {
      // 1040 + 518 on USB 3 and 11100 + 518 on USB 2, written out so that this check does not lean
      // on LineExtension12FC.
      EXPECT_EQ(Reg(0x8800), GetParam().usb3 ? 1558u : 11618u);
    }
    ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
    EXPECT_EQ(Lines(), LinesOf12FC(1000000, 21.0, e)) << level;
  }
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  // The rounding gives 0 lines here; the driver's floor makes it 1.
  EXPECT_EQ(Lines(), 1u);
  ASSERT_EQ(d.SetExpoGainInternal(725), S_OK);
  EXPECT_EQ(Reg(0x100C), 0xAA69u);
  EXPECT_EQ(Reg(0x100D), 9439u);
  // High conversion gain: the register and the set-up words, then gain and exposure.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(1), S_OK);
  // The conversion gain register has to go out before the set-up words.
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xAE00, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x1048), (Values{0}));
  EXPECT_EQ(ValuesOf(mark, 0x104F), (Values{0x0705}));
  EXPECT_EQ(ValuesOf(mark, 0x100D).size(), 2u);  // the gain once, then with the exposure
  EXPECT_FALSE(ValuesOf(mark, 0x7600).empty());
  ASSERT_EQ(d.SetExpoGainInternal(725), S_OK);
  // Still step 7, but on the high conversion gain base: 9439 - 8223 = 1216, four times the 0x130
  // between the bases.
  EXPECT_EQ(Reg(0x100D), 8223u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1048), (Values{0x2A}));
  EXPECT_EQ(ValuesOf(mark, 0x104F), (Values{0x0715}));
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel12FCDriverTest, RegionsWriteTheWindowForm) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CModel12FC& d = Started(index, RAW8);
    const RoiRect r = d.AlignRoi({100, 10, 200, 20});
    // The corners are left, top, right and bottom. The left edge moves from 100 to 96 and the top
    // from 10 to 8, and the region grows to 264 x 32.
    EXPECT_EQ(r, (RoiRect{96, 8, 360, 40}));
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(r);
    const Pairs writes = Writes(mark);
    ASSERT_GE(writes.size(), 6u);
    // Only the first six writes are compared, because SetWindow goes on to the speed, the apply
    // and the exposure after the window pairs.
    EXPECT_EQ(PairsOf(WindowList12FC(264, 32, 96, 8, index != 0)), Pairs(writes.begin(), writes.begin() + 6));
    EXPECT_EQ(ValuesOf(mark, 0x7200), (Values{1}));
    // An empty region brings back the whole frame.
    d.WriteRoiRegisters({});
    EXPECT_EQ(Reg(0xA200), index == 0 ? 2048u : 1024u);
    Unplug();
  }
}

TEST_P(CModel12FCDriverTest, TriggerModesArmExternalTriggerAsSoftwareTrigger) {
  CModel12FC& d = Started(0, RAW8);
  // Video mode's stream start: a short exposure, then the ordinary one again.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  // The max repeats the driver's floor: 100 us is 2100 ticks, which rounds to 0 lines of 11618
  // ticks.
  EXPECT_EQ(ValuesOf(mark, 0x7600).front(), std::max(1u, LinesOf12FC(100, 21.0, uint32_t(d.extension()))));
  EXPECT_GE(ValuesOf(mark, 0x7600).size(), 2u);
  // Video mode must leave the frame count alone.
  EXPECT_TRUE(ValuesOf(mark, 0x7400).empty());
  for (const uint8_t mode : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(mode));
    mark = cam->trace().Mark();
    d.m_trigger_mode = mode;
    d.m_mixed_trigger = mode == 2 ? 1 : 0;
    d.SetTriggerMode(0);
    // The stream is stopped and started once around the mode change.
    EXPECT_EQ(Requests(mark, 0x01), 2u);
    EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 1}));
    // External trigger selects the mix-in's own source again after arming.
    EXPECT_EQ(ValuesOf(mark, 0xEC01), mode == 1 ? Values{5} : (Values{5, 5}));
    EXPECT_EQ(ValuesOf(mark, 0xEC29), mode == 2 ? Values{1} : Values{});
    mark = cam->trace().Mark();
    // A stream start within the mode stops the frames and arms one again, and its flush sends a
    // single stream reset.
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 1}));
    EXPECT_EQ(Requests(mark, 0x2A), 1u);
  }
  ExpectCountsAndTheSequencer(d);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(2, 725), S_OK);
  // At most 41 lines fit in 1000 us, so the high word is 0. Gain 725 is step 7, and the sequencer
  // takes the step plus one.
  EXPECT_EQ(Writes(mark), (Pairs{{0xEC52, 2}, {0xEC41, 0}, {0xEC42, LinesOf12FC(1000, 21.0, uint32_t(d.extension()))},
                                 {0xEC52, 2}, {0xEC40, 8}}));
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  // Back in video mode the frame count returns to free run and the mixed trigger is switched off.
  EXPECT_EQ(Reg(0x7400), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12FCDriverTest, ::testing::ValuesIn(kRecords), testing::SeriesRecordName);

}  // namespace
}  // namespace ostrel::models::uncooled_b
