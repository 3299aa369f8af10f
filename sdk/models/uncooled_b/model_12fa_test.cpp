// CModel12FA and CModel12F4: their arithmetic against the cameras' numbers (exposure
// lines over E + 560 ticks, the fine gain fields and the sequencer's, the output modes,
// line extensions, transfer blocks by version, the window pairs, the region rules),
// then the drivers on both records' simulated cameras: open (12F4 also without its
// version word), link training and a link that never trains, starts at every resolution
// and both depths with frames in 68-byte trailers at the member's divisor, bin and
// skip, speed, exposure, gain, conversion gain and HDR, regions, the trigger modes,
// counts and the sequencer, stop, no unknown request.
//
// The series takes no frame rate: the exposure's zero-divisor row is a line length of
// 0 (an extension of 2^32 - 560), which divides nothing.
#include "models/uncooled_b/model_12fa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "models/common/family_2048_variant_1.h"
#include "models/frame/raw_frame.h"
#include "models/common/io_series_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(CModel12FAArithmetic, ExposureLinesOverTheLineOfExtensionAnd560Ticks) {
  // Each row works out t x clock / (e + 560) to the nearest line: 1000 us x 50 = 50,000 ticks over
  // 16 + 560 = 576 is 86.8, so 87, and 100 us gives 8.68, so 9. The 0xFFFFFFFF row keeps its
  // product in more than 32 bits: 214,748,364,750 ticks over 560 is 383,479,223 lines. In the last
  // row 0xFFFFFDD0 + 560 wraps to 0 in 32 bits, and the result has to be 0 lines instead of a
  // division by zero.
  const struct {
    const char* name;
    uint32_t t;
    double clock;
    uint32_t e;
    uint32_t lines;
  } cases[] = {
      {"1 ms at 50 MHz, E 16", 1000, 50.0, 16, 87},
      {"rounded half up", 100, 50.0, 16, 9},
      {"0 us", 0, 50.0, 16, 0},
      {"60 s at 25 MHz, E 0", 60000000, 25.0, 0, 2678571},
      {"the longest exposure keeps its lines", 0xFFFFFFFFu, 50.0, 0, 383479223},
      {"line length 0 never divides", 1000, 50.0, 0xFFFFFDD0u, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf12AF(c.t, c.clock, c.e), c.lines);
  }
  // The line count is split into a high word at 0xEC41 and a low word at 0xEC42: 5851 x 65536 +
  // 28087 = 383479223. The step number goes to 0xEC52 ahead of both.
  EXPECT_EQ(PairsOf(StepExposureList12AF(2, 383479223)), (Pairs{{0xEC52, 2}, {0xEC41, 5851}, {0xEC42, 28087}}));
}

TEST(CModel12FAArithmetic, FineGainFieldsByFiftyPercentSteps) {
  // The rows sit on the edges where a field changes. 199 still gives the fields of 100 and 200 is
  // the first with new ones; 1650 and 1700 share theirs; by 2100 only the 0x1007 field has moved,
  // from 0x89F1 to 0xA9F1. 2500 and 0xFFFF repeat 2100's row, so a gain beyond the range saturates
  // and does not run on.
  const struct {
    uint16_t gain;
    uint32_t b, a, n9, n7;
  } cases[] = {
      {0, 0xB010, 0, 0x419E, 0x89F1},  // below 100 % as 100 %: no wrap of the step
      {100, 0xB010, 0, 0x419E, 0x89F1},    {199, 0xB010, 0, 0x419E, 0x89F1},
      {200, 0xB020, 0, 0x819E, 0x89F1},    {300, 0xB040, 1, 0x019E, 0x89F1},
      {1650, 0xB1F0, 7, 0xC19E, 0x89F1},   {1700, 0xB1F0, 7, 0xC19E, 0x89F1},
      {2100, 0xB1F0, 7, 0xC19E, 0xA9F1},   {2500, 0xB1F0, 7, 0xC19E, 0xA9F1},
      {0xFFFF, 0xB1F0, 7, 0xC19E, 0xA9F1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainList12AF(c.gain, false)), (Pairs{{0x100B, c.b}, {0x100A, c.a}, {0x1009, c.n9}, {0x1007, c.n7}}));
  }
  // With the flag set, the gain takes other coarse fields: 2100 gives 0xB010 and 4 where the same
  // gain without it gives 0xB1F0 and 7. The driver tests meet the same 4 and 0xC19E after
  // SetCG(2).
  EXPECT_EQ(PairsOf(GainList12AF(2100, true)), (Pairs{{0x100B, 0xB010}, {0x100A, 4}, {0x1009, 0xC19E}, {0x1007, 0xA9F1}}));
  // Sequencer gains are clamped at both ends. The fine field is gain / 50 in the upper range (1800
  // gives 36, 2100 gives 42), rests at 34 in the rows up to 1650 and stays at 42 for 9000; the
  // coarse field runs from 3 to 63.
  const struct {
    uint32_t gain, coarse, fine;
  } steps[] = {{0, 3, 34}, {100, 3, 34}, {150, 3, 34}, {1650, 63, 34}, {1800, 63, 36}, {2100, 63, 42}, {9000, 63, 42}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.gain);
    // The comparison covers order as well as values: the step number comes first, and the {0xFFFF,
    // 1} entry stands between the coarse and the fine field.
    EXPECT_EQ(PairsOf(StepGainList12AF(4, s.gain)),
              (Pairs{{0xEC52, 4}, {0xEC40, s.coarse}, {0xFFFF, 1}, {0xEC43, s.fine}}));
  }
}

TEST(CModel12FAArithmetic, ResolutionsOutputModesAndLineExtensions) {
  // Skip and bin modes of one index differ by 4: index 2 is 1 when skipping and 5 when binning.
  // Side x k is 2048 except at index 2, where 680 x 3 = 2040, so code must not assume that the
  // factor always leads back to the full side.
  const struct {
    uint8_t index;
    uint16_t side;
    uint8_t k, skip, bin;
  } res[] = {{1, 1024, 2, 0, 4}, {2, 680, 3, 1, 5}, {3, 512, 4, 2, 6}, {4, 256, 8, 3, 7}};
  for (const auto& r : res) {
    EXPECT_EQ(Side12FA(r.index), r.side);
    EXPECT_EQ(BinFactor12FA(r.index), r.k);
    EXPECT_EQ(OutputMode12FA(r.index, true), r.skip);
    EXPECT_EQ(OutputMode12FA(r.index, false), r.bin);
  }
  // Index 0 is the full frame and also the fallback: an index outside the table, such as 9, has to
  // give factor 1.
  EXPECT_EQ(Side12FA(0), 2048u);
  EXPECT_EQ(BinFactor12FA(9), 1u);
  // The rows vary level, link, index and depth one against another. On USB 2 at level 0 the full
  // frame needs 11504 deep but 7482 in 8-bit, since the slower link needs longer lines. Levels 9
  // and 7 check that a level past 3 lands on the last entry and not outside the table.
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t fa;
  } ext[] = {{0, true, 0, true, 1048},  {1, true, 4, false, 406}, {2, true, 0, false, 130}, {9, true, 0, false, 0},
             {0, false, 0, true, 11504}, {0, false, 0, false, 7482}, {1, false, 1, false, 646},
             {2, false, 2, true, 406},  {3, false, 2, false, 0},  {0, false, 4, true, 1048}, {7, false, 3, true, 0}};
  for (const auto& c : ext) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.usb3 ? " USB 3 " : " USB 2 ") << int(c.index) << c.deep);
    EXPECT_EQ(LineExtension12FA(c.level, c.usb3, c.index, c.deep), c.fa);
  }
  // The fastest level ends at 0 on USB 3 but keeps 16 for the binned frame on USB 2, so level 3
  // does not mean an extension of 0 on every link.
  EXPECT_EQ(LineExtension12F4(0, true, true, false), 1000u);
  EXPECT_EQ(LineExtension12F4(3, true, false, true), 0u);
  EXPECT_EQ(LineExtension12F4(0, false, true, true), 7936u);
  EXPECT_EQ(LineExtension12F4(3, false, false, true), 16u);
}

TEST(CModel12FAArithmetic, TransferBlocksByVersionAndTheWindow) {
  // 2048 x 2048 + 64 = 4,194,368 bytes make 8192 blocks of 512 with 64 bytes left, which is 8
  // units of 8 bytes.
  EXPECT_EQ(PairsOf(TransferBlocks12FA(2048, 2048, false, 0x0200)), (Pairs{{0x5A00, 8}, {0x5C00, 8192}, {0x5E00, 0}}));
  // Deep frames count in 16-bit samples: 4,194,304 + 32 samples make 16384 blocks of 256, and the
  // 32 left over are 64 bytes, so 0x5A00 is 8 again.
  EXPECT_EQ(PairsOf(TransferBlocks12FA(2048, 2048, true, 0x0200)), (Pairs{{0x5A00, 8}, {0x5C00, 16384}, {0x5E00, 0}}));
  // A frame that doesn't fill its blocks: 462,400 + 64 = 462,464 bytes make 903 blocks with 128
  // bytes left, hence 16 units.
  EXPECT_EQ(PairsOf(TransferBlocks12FA(680, 680, false, 0x0600)), (Pairs{{0x5A00, 16}, {0x5C00, 903}, {0x5E00, 0}}));
  // 0x01FF is the last version below the switch, so this pair and the next line pin the boundary:
  // the old form gives 4 at 0x5A00 for the same frame.
  EXPECT_EQ(PairsOf(TransferBlocks12FA(2048, 2048, false, 0x01FF)), (Pairs{{0x5A00, 4}, {0x5C00, 8192}, {0x5E00, 0}}));
  EXPECT_EQ(PairsOf(TransferBlocks12FA(2048, 2048, false, 0x01FF)), PairsOf(TransferBlocksSeries(2048, 2048, false)));
  // Only the vertical values are scaled by the bin factor: h 680 x 3 = 2040 and 2040 + 12 = 2052.
  // In the second window y 4 x 8 = 32 while x stays 8, so scaling x as well would break it.
  EXPECT_EQ(PairsOf(WindowList12FA(680, 680, 0, 0, 3)),
            (Pairs{{0xA800, 680}, {0xA400, 2040}, {0xA600, 0}, {0xA200, 680}, {0x8000, 0}, {0x6200, 2052}}));
  EXPECT_EQ(PairsOf(WindowList12FA(32, 32, 8, 4, 8)),
            (Pairs{{0xA800, 32}, {0xA400, 256}, {0xA600, 8}, {0xA200, 32}, {0x8000, 32}, {0x6200, 268}}));
}

TEST(CModel12FAArithmetic, RegionRules) {
  // Four rules in turn: a region that is too small grows to 32 x 32; an empty one becomes the
  // whole side; one at the far edge grows and is then pulled back inside, 256 - 32 = 224; and one
  // off the grid snaps, its left edge 10 to 8, its width to 96 (a multiple of 8) and its height to
  // 92 (a multiple of 4).
  EXPECT_EQ(AlignRoi12FA({0, 0, 8, 8}, 2048), (RoiRect{0, 0, 32, 32}));
  EXPECT_EQ(AlignRoi12FA({}, 680), (RoiRect{0, 0, 680, 680}));
  EXPECT_EQ(AlignRoi12FA({250, 250, 256, 256}, 256), (RoiRect{224, 224, 256, 256}));
  EXPECT_EQ(AlignRoi12FA({10, 10, 100, 100}, 2048), (RoiRect{8, 8, 104, 100}));
}

// The 12F4 rows stand on either side of version 0x0200, where the divisor goes from 50 to 100; the
// 12FA keeps 100 even at version 0.
TEST(CModel12FAArithmetic, SixtyEightByteTrailersAtTheMembersDivisor) {
  const struct {
    const SeriesRow* row;
    uint16_t version;
    double divisor;
  } cases[] = {{&kCModel12FA, 0, 100.0}, {&kCModel12FA, 0x0600, 100.0}, {&kCModel12F4, 0x01FF, 50.0},
               {&kCModel12F4, 0x0200, 100.0}, {&kCModel12F4, 0x0600, 100.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " version " << c.version);
    const FrameReadPlan plan = TrailerPlan(c.row->frame.trailer, c.version);
    // Stops the row here, because the next lines read through the pointer.
    ASSERT_NE(plan.trailer, nullptr);
    EXPECT_EQ(plan.trailer->length, 68u);
    EXPECT_EQ(plan.trailer->divisor, c.divisor);
  }
  EXPECT_EQ(kCModel12FA.frame.caps, 0x30000003u);
  EXPECT_EQ(kCModel12F4.frame.caps, 0x30000003u);
}

// ---- Drivers on the simulated cameras --------------------------------------------------------

template <class Driver>
class MemberTest : public testing::SeriesSimTest<Driver> {
 protected:
  // Two frames in 68-byte trailers, consecutive and stamped the simulated camera's
  // 33 ms apart at the divisor the version chose.
  void ExpectFrames(Driver& d, uint32_t side, bool deep) {
    // The helpers are reached through `this->` because the base class depends on the template
    // parameter, and unqualified names would not be looked up in it.
    const std::vector<PlbFrame> frames = this->ReadFrames(d, 2, side, side, deep ? 2 : 1, this->buffer_, 68);
    // Has to be an ASSERT: the checks below index frames[0] and frames[1].
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) EXPECT_EQ(f.trailer_length, 68u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    // The tolerance is narrow enough to catch a divisor wrong by a factor of two, which would put
    // the difference near 16500 or 66000.
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1500.0);
  }
  // Exposure, gain, conversion gain with HDR.
  void ExpectExposureGainAndConversionGain(Driver& d, double clock) {
    ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
    // The expected count uses the extension the driver holds at this moment, so the check holds at
    // whatever speed and resolution the caller has left.
    EXPECT_EQ(this->Lines(), LinesOf12AF(1000000, clock, uint32_t(d.extension())));
    ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
    // LinesOf12AF gives 0 lines for 0 us, yet the camera must read 1: the driver raises the count
    // to at least one line.
    EXPECT_EQ(this->Lines(), 1u);
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(this->Reg(0x100B), 0xB020u);
    EXPECT_EQ(this->Reg(0x1009), 0x819Eu);
    // The mark is a position in the request trace. Helpers given it look only at what came after,
    // so it must be taken just before the call under test.
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetCG(2), S_OK);
    // The conversion gain goes out first, before the gain fields and the exposure that depend on
    // it. A later 0x7600 write shows that the exposure lines are sent again too.
    EXPECT_EQ(this->Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xAE00, 2}));
    EXPECT_EQ(this->Reg(0x100A), 4u);
    EXPECT_EQ(this->Reg(0x1009), 0xC19Eu);
    EXPECT_FALSE(this->ValuesOf(mark, 0x7600).empty());
    // Back at low conversion gain the stored gain's own fields again.
    ASSERT_EQ(d.SetCG(0), S_OK);
    EXPECT_EQ(this->Reg(0x100A), 0u);
    EXPECT_NE(this->Reg(0x1009), 0xC19Eu);
  }
  // Software trigger selects its source without a dummy frame; counts of 3, continuous
  // and 0 (re-armed with the stream stopped and started again, no dummy exposure); the
  // sequencer's steps and switch; video again.
  void ExpectTriggersAndTheSequencer(Driver& d) {
    size_t mark = this->cam->trace().Mark();
    // In the calls here the new mode is put in m_trigger_mode first, and the argument is the mode
    // being left: 0 to 1, then 1 to 2, then 2 back to 0. Calling before setting the field would
    // switch to the old mode.
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_EQ(this->ValuesOf(mark, 0x7400), (Values{0}));
    EXPECT_EQ(this->ValuesOf(mark, 0xEC01), (Values{5}));
    // Two 0x01 requests are one stop and one start of the stream around the switch.
    EXPECT_EQ(this->Requests(mark, 0x01), 2u);
    mark = this->cam->trace().Mark();
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    d.SetTriggerMode(1);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC29), (Values{1}));
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0x7400, 3}));
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->Reg(0x7400), 0xFFFFu);
    mark = this->cam->trace().Mark();
    // A count of 0 takes a longer way than 3 or 0xFFFF: besides writing 0x7400 it stops and
    // restarts the stream and sends one 0x2A flush.
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x7400), (Values{0}));
    EXPECT_EQ(this->Requests(mark, 0x01), 2u);
    EXPECT_EQ(this->Requests(mark, 0x2A), 1u);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(1), S_OK);
    ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
    ASSERT_EQ(d.SetSequencerGain(2, 1800), S_OK);
    EXPECT_EQ(this->Reg(0xEC50), 1u);
    // 1000 us is at most 50,000 / 560 = 89 lines, so the low word alone holds the whole count and
    // can be compared with LinesOf directly.
    EXPECT_EQ(this->Reg(0xEC42), d.LinesOf(1000));
    EXPECT_EQ(this->Reg(0xEC40), 63u);
    // 63 and 36 are the coarse and fine fields of gain 1800, as in the StepGainList12AF rows.
    EXPECT_EQ(this->Reg(0xEC43), 36u);
    ASSERT_EQ(d.SetSequencerMode(0), S_OK);
    EXPECT_EQ(this->Reg(0xEC50), 0u);
    d.m_trigger_mode = 0;
    // Both fields are reset before the switch, so that 0xEC29 returns to 0 with the return to
    // video.
    d.m_mixed_trigger = 0;
    d.SetTriggerMode(2);
    EXPECT_EQ(this->Reg(0x7400), 0xFFFFu);
    EXPECT_EQ(this->Reg(0xEC29), 0u);
  }
  // A refused flush in the re-arm of a count of 0 is answered, and the stream stopped
  // for it is started again with the frame memory released.
  void ExpectAFailedReArmRestartsTheStream(Driver& d) {
    camsim::Faults faults;
    // Stalls just the flush request, so the failure falls between the stop and the restart of the
    // stream.
    faults.stall_request = 0x2A;
    this->cam->SetFaults(faults);
    const size_t mark = this->cam->trace().Mark();
    // The error must reach the caller even though the restart that follows goes through.
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    EXPECT_EQ(this->Requests(mark, 0x01), 2u);  // stopped and started again
    EXPECT_EQ(this->Reg(0xE800), 0u);
    // Faults stay in force until replaced; clearing them lets the caller go on using the same
    // camera.
    this->cam->SetFaults({});
  }
  void ExpectTheStop(Driver& d) {
    const size_t mark = this->cam->trace().Mark();
    d.StopCamera();
    // Compares the whole list of writes, so stopping may write this one register and nothing else.
    EXPECT_EQ(this->Writes(mark), (Pairs{{0x0A00, 0}}));
    EXPECT_EQ(this->Unknown(), 0u);
  }
};

// ---- CModel12FA ----

const testing::SeriesRecord kRecords12FA[] = {{"M12FA", 235, "SIM-M12FA", "SIM-M12FA-UNTRAINED", true},
                                              {"M12FA_USB2", 236, "SIM-M12FA-USB2", "SIM-M12FA-UNTRAINED", false}};

class CModel12FADriverTest : public MemberTest<CModel12FA> {
 protected:
  // Gives the shared fixture the row from which it builds the driver.
  const SeriesRow& Row() const override { return kCModel12FA; }
};

TEST_P(CModel12FADriverTest, OpensWithTheVersionWordAndItsCapabilities) {
  CModel12FA& d = OpenRecord();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0200);
  // The mask takes in bit 0x20 although the expected value lacks it, which is how the absence of
  // that bit is checked.
  EXPECT_EQ(d.GetCaps() & 0x30000023u, 0x30000003u);  // no denoise bit
  EXPECT_EQ(d.m_clock_factor, 50.0);
  Unplug();
  // A chip id the driver does not accept fails the open before a single register is written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1201), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(CModel12FADriverTest, TrainsTheLinkWithTheConfirmWordAndAnUntrainedLinkFailsIt) {
  ExpectTheTraining(100, 2);
}

TEST_P(CModel12FADriverTest, StartsAtEveryResolutionBinnedAndSkippedWithStampedFrames) {
  // Each of the ten combinations opens, streams, stops and unplugs on its own, so no register
  // value carries over from the one before.
  for (uint8_t index = 0; index < 5; ++index) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CModel12FA& d = Started(index, format);
      const uint32_t side = Side12FA(index);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x104D), (Values{0xE2BF}));
      EXPECT_EQ(Reg(0xA200), side);
      EXPECT_EQ(Reg(0xA800), side);
      // 0xA400 is the height in sensor lines, 2040 at index 2 and 2048 at the others.
      EXPECT_EQ(Reg(0xA400), side * BinFactor12FA(index));
      EXPECT_EQ(Reg(0x8200), index == 0 ? 0u : 1u);
      // The record skips by default.
      EXPECT_EQ(Reg(0x8400), index == 0 ? 0u : index - 1u);
      EXPECT_EQ(Reg(0x8800), LineExtension12FA(d.m_speed, GetParam().usb3, index, deep));
      const uint32_t total = side * side + (deep ? 32 : 64);
      // The block count is spread over two registers, low word at 0x5C00 and high word at 0x5E00.
      // At index 1 in 8-bit, 1,048,576 + 64 over 512 is 2048 blocks.
      EXPECT_EQ(Reg(0x5C00) | Reg(0x5E00) << 16, total / (deep ? 256 : 512));
      EXPECT_EQ(ValuesOf(0, 0xF800).front(), 0u);
      // 0xEE00 = 1 marks start-up as done and must be the last write, after all the settings
      // checked above.
      EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
      ExpectFrames(d, side, deep);
      if (index != 0) {
        // Binning and skipping again while streaming.
        d.m_skip = 0;
        // m_skip is set before the call, as the driver's own state, and the argument repeats the
        // choice. At index 2 the register goes to 5 when binning and back to 1 when skipping.
        ASSERT_EQ(d.SetBinSkipMode(0), S_OK);
        EXPECT_EQ(Reg(0x8400), index + 3u);
        d.m_skip = 1;
        ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
        EXPECT_EQ(Reg(0x8400), index - 1u);
      } else {
        // The full frame has nothing to bin or skip, so the call succeeds without touching the
        // camera.
        const size_t mark = cam->trace().Mark();
        EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
        EXPECT_TRUE(Writes(mark).empty());
      }
      ExpectTheStop(d);
      Unplug();
    }
  }
}

TEST_P(CModel12FADriverTest, SpeedExposureGainAndConversionGain) {
  CModel12FA& d = Started(2, RAW8);
  // Takes both ends of the speed range and leaves level 3 set for the exposure checks. On USB 2
  // that is an extension of 0, so 1 s becomes 50,000,000 / 560 = 89,286 lines, more than one
  // 16-bit word holds.
  for (const uint16_t level : {uint16_t(0), uint16_t(3)}) {
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Reg(0x8800), LineExtension12FA(level, GetParam().usb3, 2, false)) << level;
  }
  ExpectExposureGainAndConversionGain(d, 50.0);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel12FADriverTest, RegionsAtLeast32By32OnTheResolutionsGrid) {
  CModel12FA& d = Started(2, RAW8);
  const RoiRect r = d.AlignRoi({0, 0, 8, 8});
  EXPECT_EQ(r, (RoiRect{0, 0, 32, 32}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  const Pairs writes = Writes(mark);
  ASSERT_GE(writes.size(), 6u);
  // The window pairs have to be the first six writes and in list order; 0x7200 = 1 is then written
  // exactly once.
  EXPECT_EQ(PairsOf(WindowList12FA(32, 32, 0, 0, 3)), Pairs(writes.begin(), writes.begin() + 6));
  EXPECT_EQ(ValuesOf(mark, 0x7200), (Values{1}));
  // The whole frame of the resolution, and a region off it as the whole frame.
  d.WriteRoiRegisters(d.AlignRoi({}));
  EXPECT_EQ(Reg(0xA200), 680u);
  EXPECT_EQ(Reg(0xA400), 2040u);
  EXPECT_EQ(Reg(0x6200), 2052u);
  // This rectangle skips AlignRoi and reaches past the 680 side, so WriteRoiRegisters itself has
  // to fall back to the whole frame.
  d.WriteRoiRegisters({600, 600, 900, 900});
  EXPECT_EQ(Reg(0xA200), 680u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel12FADriverTest, TriggerModesCountsAndTheSequencer) {
  CModel12FA& d = Started(0, RAW8);
  ExpectTriggersAndTheSequencer(d);
  // A start in trigger mode arms one frame on 100 us and flushes before start-up done.
  d.m_trigger_mode = 1;
  // The mode is read at the next start, so the stream is stopped and started again for it to take
  // effect.
  d.StopCamera();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{1}));
  // The start may write the exposure more than once; the last value counts and has to be the 100
  // us one.
  EXPECT_EQ(ValuesOf(mark, 0x7600).back(), d.LinesOf(100));
  EXPECT_EQ(Requests(mark, 0x2A), 1u);
  ExpectAFailedReArmRestartsTheStream(d);
  // A refused flush fails that start before start-up done.
  d.StopCamera();
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t refused = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // Start-up done must not be announced when the flush failed, or the camera would be marked as
  // running after a start that returned an error.
  EXPECT_TRUE(ValuesOf(refused, 0xEE00).empty());
  ExpectTheStop(d);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12FADriverTest, ::testing::ValuesIn(kRecords12FA),
                         testing::SeriesRecordName);

// ---- CModel12F4 ----

const testing::SeriesRecord kRecords12F4[] = {{"M12F4", 237, "SIM-M12F4", "SIM-M12F4-UNTRAINED", true},
                                              {"M12F4_USB2", 238, "SIM-M12F4-USB2", "SIM-M12F4-UNTRAINED", false}};

class CModel12F4DriverTest : public MemberTest<CModel12F4> {
 protected:
  // The row differs from the 12FA's, and with it the version's effect on clock and divisor.
  const SeriesRow& Row() const override { return kCModel12F4; }
};

TEST_P(CModel12F4DriverTest, OpensOnTheChipIdAndTakesTheClockOfTheVersion) {
  {
    CModel12F4& d = OpenRecord();
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0200);
    // 0x0200 is the first version with the faster clock, so this record sits right on the
    // boundary.
    EXPECT_EQ(d.m_clock_factor, 50.0);
    EXPECT_EQ(d.GetCaps() & 0x30000023u, 0x30000003u);
    Unplug();
  }
  // A version word that never comes: the open succeeds on the chip id, version 0, the
  // 25 MHz clock.
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  // The first requests get through, enough for the chip id, and the stalls after them cover the
  // read of the version word.
  faults.stall_after = 8;
  faults.stall_next = 1000;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel12F4>(Row(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
  cam->SetFaults({});
  // Starts at 1 so that the 0 checked below must have been written by the call.
  uint16_t version = 1;
  ASSERT_EQ(driver->ReadFpgaVersion(&version), S_OK);
  // The link works again by now, yet the result is 0 and not the camera's 0x0200: the driver
  // answers with what it kept from the open.
  EXPECT_EQ(version, 0u);
  EXPECT_EQ(driver->m_clock_factor, 25.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1201), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(CModel12F4DriverTest, TrainsTheLinkWithTheConfirmWordAndAnUntrainedLinkFailsIt) {
  ExpectTheTraining(100, 2);
  // Unlike the 12FA, which writes 0x104D during a start, this member never sends it.
  EXPECT_TRUE(ValuesOf(0, 0x104D).empty());
}

TEST_P(CModel12F4DriverTest, StartsAtBothResolutionsAndDepthsWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CModel12F4& d = Started(index, format);
      const uint32_t side = index == 0 ? 2048 : 1024;
      EXPECT_EQ(Reg(0xA200), side);
      // Both resolutions cover the same sensor height, 2048 x 1 and 1024 x 2, so 0xA400 is 2048
      // and 0x6200 is 2048 + 12 = 2060 either way.
      EXPECT_EQ(Reg(0xA400), 2048u);
      EXPECT_EQ(Reg(0x6200), 2060u);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x8400), 0u);
      EXPECT_EQ(Reg(0x8800), LineExtension12F4(d.m_speed, GetParam().usb3, deep, index != 0));
      // The record has version 0x0200 but keeps the series' blocks a line; the whole-frame form
      // that the 12FA uses from that version on does not apply here.
      EXPECT_EQ(PairsOf(TransferBlocksSeries(side, side, deep)),
                (Pairs{{0x5A00, Reg(0x5A00)}, {0x5C00, Reg(0x5C00)}, {0x5E00, Reg(0x5E00)}}));
      EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
      ExpectFrames(d, side, deep);
      ExpectTheStop(d);
      Unplug();
    }
  }
}

TEST_P(CModel12F4DriverTest, SpeedExposureGainAndConversionGainAtTheVersionsClock) {
  CModel12F4& d = Started(0, RAW16);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  // The extension feeds straight into the exposure that follows: with 1000 a line is 1560 ticks
  // and 1 s is 32,051 lines; with 20000 it is 20,560 ticks and 2,432 lines.
  EXPECT_EQ(Reg(0x8800), GetParam().usb3 ? 1000u : 20000u);
  ExpectExposureGainAndConversionGain(d, 50.0);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel12F4DriverTest, RegionsOnTheSeriesGrid) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CModel12F4& d = Started(index, RAW8);
    const RoiRect r = d.AlignRoi({10, 10, 100, 100});
    // In the full frame a narrow region is widened to 264 columns (8 to 272), while the binned
    // frame keeps the snapped 96. The next case shows the same width with the height raised to 32
    // lines.
    EXPECT_EQ(r, index == 0 ? (RoiRect{8, 8, 272, 100}) : (RoiRect{8, 8, 104, 100}));
    if (index == 0) {
      EXPECT_EQ(d.AlignRoi({100, 10, 200, 20}), (RoiRect{96, 8, 360, 40}));
      EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 2048, 2048}));
    }
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(r);
    const Pairs writes = Writes(mark);
    ASSERT_GE(writes.size(), 6u);
    // 92 is the snapped height, 100 - 8, the same at both resolutions; only the width and the
    // binned flag change.
    EXPECT_EQ(PairsOf(cooled_d::WindowList1(uint16_t(r.right - r.left), 92, 8, 8, index != 0)),
              Pairs(writes.begin(), writes.begin() + 6));
    // An empty rectangle given straight to the write stands for the whole frame of the current
    // resolution.
    d.WriteRoiRegisters({});
    EXPECT_EQ(Reg(0xA200), index == 0 ? 2048u : 1024u);
    Unplug();
  }
}

TEST_P(CModel12F4DriverTest, TriggerModesCountsAndTheSequencer) {
  CModel12F4& d = Started(0, RAW8);
  ExpectTriggersAndTheSequencer(d);
  // A start in trigger mode re-arms as a count of 0 before start-up done.
  d.m_trigger_mode = 1;
  d.StopCamera();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // Here the start writes a count of 0, where the 12FA arms a count of 1; both send one flush.
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0}));
  EXPECT_EQ(Requests(mark, 0x2A), 1u);
  ExpectAFailedReArmRestartsTheStream(d);
  ExpectTheStop(d);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12F4DriverTest, ::testing::ValuesIn(kRecords12F4),
                         testing::SeriesRecordName);

}  // namespace
}  // namespace ostrel::models::uncooled_b
