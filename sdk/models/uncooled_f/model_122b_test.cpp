// Camera 122B: the arithmetic against the camera's numbers (exposure in 560-tick lines,
// gain words by half-unity step with the floor and conversion gain 2, readout waits by
// speed level, readout time, the window doubled when binned, regions at both
// resolutions), then the driver on its simulated camera over both records: open on chip
// id 0x1200 (a wrong id refused), the link trained at every start in 8-bit and deep
// samples with stamped frames, a link that never trains, speed levels, a binned region,
// trigger modes with a count of 3, the cancel and its failure, strobe, global reset,
// conversion gain, the flush that never leaves the memory held, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/trace_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/uncooled_f/link_trained_sim_test.h"
#include "models/uncooled_f/model_122b.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::ExpectRect;
using uncooled_a::testing::Values;
using group2::testing::WriteList;

std::vector<uint16_t> Flat122B(const HwList& list) { return cooled_a::HostPairsOf(list); }

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model122BArithmetic, ExposureInWholeLinesOf560TicksAndTicks) {
  const struct {
    uint32_t time_us;
    double k;
    Exposure122B want;
  } cases[] = {
      {1000, 50.0, {89, 50000}},          // (50,000 + 280) / 560 = 89.8
      {5, 50.0, {0, 250}},                // below 6 us no whole line
      {6, 50.0, {1, 300}},
      {0, 50.0, {0, 0}},
      {1000, 0.0, {89, 0}},               // no tick factor: no count, lines unchanged
      {0xFFFFFFFFu, 50.0, {383479223, 0xFFFFFFFFu}},  // the count saturates at 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time_us);
    EXPECT_EQ(ExposureOf122B(c.time_us, c.k), c.want);
  }
  EXPECT_EQ(Flat122B(ExposureList122B({0x00012345, 0x00056789})),
            (std::vector<uint16_t>{0x7C00, 0x0001, 0x7600, 0x2345, 0xEC05, 0x0005, 0xEC06, 0x6789}));
}

TEST(Model122BArithmetic, GainWordsByHalfUnityStepWithTheFloor) {
  const struct {
    uint32_t gain;
    uint8_t cg;
    std::vector<uint16_t> words;  // 0x104B, 0x104A, 0x1049, 0x1047
  } cases[] = {
      {100, 0, {0xB010, 0, 0x419E, 0x89F1}},
      {200, 0, {0xB040, 1, 0x019E, 0x89F1}},      // b = 4
      {1100, 0, {0xB1F0, 7, 0xC19E, 0x89F1}},     // b = 31, the last of the first rows
      {1134, 0, {0xB1F0, 7, 0xC19E, 0x89F1}},     // b = 32
      {1200, 0, {0xB1F0, 7, 0xC19E, 0x91F1}},     // b = 34
      {1433, 0, {0xB1F0, 7, 0xC19E, 0xA9F1}},     // b = 40
      {1434, 0, {0xB1F0, 7, 0xC19E, 0xA9F1}},     // b = 41: past the table
      {100, 2, {0xB010, 4, 0xC19E, 0x89F1}},      // conversion gain 2
      {1200, 2, {0xB010, 4, 0xC19E, 0x91F1}},
      // Below 100 % the law's step would be negative and give the highest gain words.
      {33, 0, {0xB010, 0, 0x419E, 0x89F1}},
      {0, 0, {0xB010, 0, 0x419E, 0x89F1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % cg " << int(c.cg));
    EXPECT_EQ(Flat122B(GainList122B(c.gain, c.cg)),
              (std::vector<uint16_t>{0x104B, c.words[0], 0x104A, c.words[1], 0x1049, c.words[2], 0x1047, c.words[3]}));
  }
}

TEST(Model122BArithmetic, ReadoutWaitsBySpeedLevelAndReadoutTime) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint16_t want;
  } cases[] = {
      {0, true, 0, false, 2416}, {1, true, 1, true, 928},     {2, true, 0, false, 184},
      {3, true, 0, true, 0},     {7, true, 0, false, 0},      {0, false, 0, false, 42600},
      {0, false, 0, true, 65534}, {1, false, 0, false, 20270}, {2, false, 1, true, 6880},
      {3, false, 1, false, 1010}, {9, false, 1, true, 4150},  {3, false, 0, true, 22960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " usb3 " << c.usb3 << " index " << int(c.resolution)
                                      << " deep " << c.deep);
    EXPECT_EQ(ReadoutWait122B(c.level, c.usb3, c.resolution, c.deep), c.want);
  }
  EXPECT_EQ(ReadoutTicks122B(2046), 2047u * 560);
  EXPECT_EQ(ReadoutTicks122B(1022), 1023u * 560);
  EXPECT_EQ(ReadoutTicks122B(2046, 0.0), 0u);  // no tick factor: nothing counted
}

TEST(Model122BArithmetic, TheWindowIsDoubledWhenBinned) {
  EXPECT_EQ(Flat122B(WindowList122B(208, 200, 96, 100, true)),
            (std::vector<uint16_t>{0xA800, 200, 0xA400, 400, 0xA600, 192, 0xA200, 416, 0x8000, 200, 0x6200, 402}));
  EXPECT_EQ(Flat122B(WindowList122B(2048, 2046, 0, 0, false)),
            (std::vector<uint16_t>{0xA800, 0, 0xA400, 2046, 0xA600, 0, 0xA200, 2048, 0x8000, 0, 0x6200, 2048}));
}

// Columns on 16, rows even; at least 32 x 32 whole, 16 x 16 binned; all zero the readout.
TEST(Model122BArithmetic, RegionsAtBothResolutions) {
  const struct {
    const char* name;
    uint8_t resolution;
    RoiRect in, want;
  } cases[] = {
      {"binned: {100, 100, 300, 300}", 1, {100, 100, 300, 300}, {96, 100, 304, 300}},
      {"odd rows widened to even ones", 0, {5, 3, 37, 61}, {0, 2, 48, 62}},
      {"all zero: the whole readout", 0, {0, 0, 0, 0}, {0, 0, 2048, 2046}},
      {"all zero binned", 1, {0, 0, 0, 0}, {0, 0, 1024, 1022}},
      {"too short, room below", 0, {1000, 1000, 1010, 1010}, {992, 1000, 1024, 1032}},
      {"too narrow at the right edge", 0, {2040, 0, 2048, 100}, {2016, 0, 2048, 100}},
      {"binned: rows grown to 16 upwards near the bottom", 1, {0, 1000, 16, 1010}, {0, 994, 16, 1010}},
      {"binned: columns grown to 16", 1, {512, 0, 520, 64}, {512, 0, 528, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRect(AlignRoi122B(c.in, c.resolution), c.want);
  }
}

// ---- Driver ---------------------------------------------------------------------------------------

const testing::LinkTrainedRecord kRecords122B[] = {
    {"M122B", 938, "SIM-M122B", true},
    {"M122B_USB2", 939, "SIM-M122B-USB2", false},
};

using Model122BDriverTest = testing::LinkTrainedSimTest<CPid122B, FrameRowCPid122B>;

TEST_P(Model122BDriverTest, OpensOnItsChipIdAndReadsTheVersionAtEveryCall) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M122B"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid122B& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word at open
  EXPECT_EQ(Requests(0, 0x10), 0u);
  EXPECT_EQ(d.GetCaps() & 0x400u, 0x400u);  // global reset
  EXPECT_EQ(d.GetCaps() & ~0x30400u, 0u);   // no trigger mix, sequencer, reload or uart bit
  EXPECT_EQ(d.m_clock_factor, 50.0);
  for (int call = 1; call <= 2; ++call) {
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0100);
    EXPECT_EQ(Reads(0, 0xFEFF), 2u * call);  // one read is two requests
  }
  EXPECT_EQ(d.SetBandwidth(50, true), HRESULT(0x80004001));
  EXPECT_EQ(d.SetSequencerMode(1), HRESULT(0x80004001));
  EXPECT_EQ(d.StartSensor(), S_FALSE);
  EXPECT_EQ(d.GetMaxFrameRate(), 0u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, FrameRowCPid122B(), 0x1201), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// Every start trains the link (1, confirmed, then 3), then writes the window of the index,
// binning, the shutter with global reset off, the conversion gain and the stream enable.
TEST_P(Model122BDriverTest, StartsAtEveryResolutionInBothDepthsWithTheLinkTrained) {
  const struct {
    uint8_t resolution;
    uint8_t format;
    uint32_t w, h;
  } cases[] = {{0, 0, 2048, 2046}, {0, 2, 2048, 2046}, {1, 0, 1024, 1022}, {1, 2, 1024, 1022}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.resolution) << " format " << int(c.format));
    const uint32_t deep = c.format != 0 ? 1 : 0;
    const uint32_t k = c.resolution != 0 ? 2 : 1;
    CPid122B& d = StartedAt(c.resolution, c.format);
    EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep);
    EXPECT_EQ(ValuesOf(0, 0x7000), Values{deep});        // one attempt
    EXPECT_EQ(Reads(0, 0x7E00), 4u);                     // 1, then 3 after the confirmation
    EXPECT_EQ(ValuesOf(0, 0x1041), Values{0x3B32});
    EXPECT_EQ(ValuesOf(0, 0x7200), Values{deep});
    EXPECT_EQ(Reg(0xA200), k * c.w);
    EXPECT_EQ(Reg(0xA400), k * c.h);
    EXPECT_EQ(Reg(0x6200), k * c.h + 2);
    EXPECT_EQ(Reg(0x8200), c.resolution);
    EXPECT_EQ(Reg(0x8400), 0u);
    EXPECT_EQ(Reg(0x1040), 0x7503u);
    EXPECT_EQ(Reg(0x1042), 0x29E6u);
    EXPECT_EQ(Reg(0xAE00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_TRUE(ValuesOf(0, 0x8800).empty());
    // The window's speed: packing, readout wait, readout time.
    const uint32_t blocks = deep != 0 ? c.w / 512 : c.w / 1024;
    EXPECT_EQ(Reg(0x5A00), blocks);
    EXPECT_EQ(Reg(0x5C00), (blocks * c.h) & 0xFFFF);
    EXPECT_EQ(Reg(0x7800), ReadoutWait122B(d.m_speed, GetParam().usb3, c.resolution, deep != 0));
    EXPECT_EQ(Pair(0xEC24, 0xEC25), (c.h + 1) * 560u);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    EXPECT_EQ(Pair(0x7C00, 0x7600), 89u);
    EXPECT_EQ(Pair(0xEC05, 0xEC06), 50000u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x104B), Values{0xB010});
    EXPECT_EQ(ValuesOf(mark, 0x1047), Values{0x89F1});
    ExpectFramesStamped(d, 3, c.w, c.h, c.format);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// Ten attempts of 2 ms each that never see state 3: the start fails with 0x8007001F and
// the time-out line, and nothing after the training is written.
TEST_P(Model122BDriverTest, ALinkThatNeverTrainsFailsTheStart) {
  const ostrel::testing::CollectedTrace trace;
  CPid122B& d = OpenRecord("SIM-M122B-UNTRAINED");
  const uint64_t before = win::SteadyMs();
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_EQ(trace.Count("InitSensor: train state timeout, 0"), 1u);
  EXPECT_EQ(ValuesOf(0, 0x7000).size(), 10u);
  EXPECT_EQ(Reads(0, 0x7E00), 20u);
  EXPECT_GE(win::SteadyMs() - before, 10u * 2);
  EXPECT_TRUE(ValuesOf(0, 0x1041).empty());
  EXPECT_TRUE(ValuesOf(0, 0x7200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

// Speed 7 uses level 3's wait; every level re-applies the exposure.
TEST_P(Model122BDriverTest, SpeedLevelsPastThreeUseTheLastRow) {
  CPid122B& d = StartedAt(0);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  for (const uint16_t level : {uint16_t(1), uint16_t(7)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x7800), Values{ReadoutWait122B(std::min<uint16_t>(level, 3), GetParam().usb3, 0, false)});
    EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  }
  ExpectFramesStamped(d, 2, 2048, 2046, 0);
}

TEST_P(Model122BDriverTest, ABinnedRegionIsWrittenInUnbinnedPixels) {
  CPid122B& d = StartedAt(1);
  const RoiRect aligned = d.AlignRoi({100, 100, 300, 300});
  ExpectRect(aligned, {96, 100, 304, 300});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  const WriteList want = {{0xA800, 200}, {0xA400, 400}, {0xA600, 192}, {0xA200, 416}, {0x8000, 200}, {0x6200, 402}};
  const WriteList got = Writes(mark);
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(WriteList(got.begin(), got.begin() + 6), want);
  EXPECT_EQ(d.window_width(), 208u);
  EXPECT_EQ(d.window_height(), 200u);
  EXPECT_FALSE(ValuesOf(mark, 0x7800).empty());  // the speed follows
  ExpectFramesStamped(d, 2, 208, 200, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 2048u);
  EXPECT_EQ(Reg(0xA400), 2044u);
}



TEST_P(Model122BDriverTest, TriggerModesACountOfThreeTheCancelAndStrobe) {
  CPid122B& d = StartedAt(0);
  size_t mark = ExpectSoftwareTriggerEntered(d, 0x7400);
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));  // the model's own flush
  EXPECT_TRUE(ValuesOf(mark, 0xEC29).empty());
  ExpectCountOfThree(d);
  ExpectFramesStamped(d, 3, 2048, 2046, 0);
  mark = ExpectTheCancel(d);
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x7200), Values{1});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 0xFFFF}));
  EXPECT_TRUE(LegacySteps(mark).empty());
  ExpectExternalCountWithoutPulse(d);
  // Video again: the trigger mode left, the run restarted.
  mark = ExpectVideoUnderTheLegacyStop(d);
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 0xFFFF}));
  ExpectFramesStamped(d, 2, 2048, 2046, 0);
}

// A start in a trigger mode enters it again with the kept source.
TEST_P(Model122BDriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPid122B& d = StartedAt(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x7400), 0u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  ExpectFramesStamped(d, 3, 2048, 2046, 0);
}

// The flush's stream reset fails: the memory is released all the same and the failure
// answered; a cancel over it still starts the stream again.
TEST_P(Model122BDriverTest, AFailedFlushReleasesTheMemoryAndTheCancelResumesTheStream) {
  CPid122B& d = StartedAt(0, 0, 1);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
}

TEST_P(Model122BDriverTest, GlobalResetConversionGainAndDepth) {
  CPid122B& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  EXPECT_GE(win::SteadyMs() - before, 200u);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1040, 0x7103}, {0x1042, 0xD9E6}, {0x8800, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1040, 0x7503}, {0x1042, 0x29E6}, {0x8800, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAE00), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0x1047).size(), 1u);  // the gain words follow
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);  // the argument is not used
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{4});
  ExpectFramesStamped(d, 2, 2048, 2046, 2);
}

// The trailer follows the request's own trailer length as the pipeline left it; a length
// left by another format (68 bytes, past this model's 20) is refused, not read past the
// frame buffer.
TEST_P(Model122BDriverTest, APresetTrailerLengthPastTheModelsIsRefused) {
  CPid122B& d = StartedAt(0);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 64, 32}));
  for (const uint32_t preset : {0u, 68u}) {
    SCOPED_TRACE(preset);
    std::vector<uint8_t> buffer(64 * 32 + 20 + 100, 0xAB);
    PlbFrame frame;
    frame.data = buffer.data();
    frame.trailer_length = preset;
    const int32_t got = d.ReadFrame(frame, 64, 32, nullptr);
    if (preset == 0) {
      EXPECT_EQ(got, 1);
    } else {
      EXPECT_NE(got, 1);
      EXPECT_TRUE(std::all_of(buffer.begin() + 64 * 32 + 20, buffer.end(), [](uint8_t b) { return b == 0xAB; }));
    }
  }
}

// A refused write of the speed (0x5E00, the packing's last write) is answered, not taken for a speed set.
TEST_P(Model122BDriverTest, TheSpeedAnswersItsFirstFailedWrite) {
  ExpectTheSpeedAnswersItsFirstFailedWrite(StartedAt(0), 2);
}

INSTANTIATE_TEST_SUITE_P(Records, Model122BDriverTest, ::testing::ValuesIn(kRecords122B),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
