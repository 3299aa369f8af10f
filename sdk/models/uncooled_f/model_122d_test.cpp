// Camera 122D: the arithmetic against the camera's numbers (exposure lines of the line
// length, ticks and readout count, a line length of 0, gain codes at their thresholds,
// speed rows, the window, regions), then the driver on its simulated camera over both
// records: open on chip id 0x0806 (a wrong id refused) with the reload bit by version, the
// link trained at every start (on the fifth attempt still, never a sixth) in 8-bit and deep
// samples with stamped frames, a link that never trains, speed levels, a region counted
// from the right edge, trigger modes with a count of 3, the cancel and its failure, strobe,
// depth, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/trace_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_f/link_trained_sim_test.h"
#include "models/uncooled_f/model_122d.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using group2::testing::WriteList;
using uncooled_a::testing::ExpectRect;
using uncooled_a::testing::Values;

std::vector<uint16_t> Flat122D(const HwList& list) { return cooled_a::HostPairsOf(list); }

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model122DArithmetic, ExposureLinesTicksAndReadout) {
  const struct {
    const char* name;
    ExposureInputs122D in;
    Exposure122D want;
  } cases[] = {
      {"15 us at 910: (7500 + 5460) / 10920 = 1 line", {15, 910, 5432}, {1, 750, 5935637}},
      {"1000 us at 910: 46 lines", {1000, 910, 5432}, {46, 50000, 5935637}},
      {"1000 us at 1670", {1000, 1670, 5432}, {25, 50000, 10892872}},
      {"a 400-row window", {1000, 910, 400}, {46, 50000, 441132}},
      {"line length 0: no lines, no readout", {1000, 0, 5432}, {0, 50000, 0}},
      {"past 32 bits of lines: 0", {0xFFFFFFFFu, 1, 5432}, {0, 0xFFFFFFFFu, 6522}},
      {"the longest exposure at 910", {0xFFFFFFFFu, 910, 5432}, {196656012, 0xFFFFFFFFu, 5935637}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf122D(c.in), c.want);
  }
  EXPECT_EQ(Flat122D(ExposureList122D({0x00010002, 0x00030004, 0x00050006})),
            (std::vector<uint16_t>{0x7C00, 1, 0x7600, 2, 0xEC05, 3, 0xEC06, 4, 0xEC24, 5, 0xEC25, 6}));
}

TEST(Model122DArithmetic, GainCodesAtTheirThresholds) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{0, 4},    {100, 4},   {229, 4},   {230, 5},   {269, 5},   {270, 6},  {300, 7},
               {330, 8},  {370, 9},   {400, 10},  {430, 11},  {470, 12},  {500, 13}, {530, 14},
               {569, 14}, {570, 15},  {599, 15},  {600, 16},  {6000, 16}, {65535, 16},
               {65536 + 100, 4}};  // the gain taken as 16 bits
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf122D(c.gain), c.code);
  }
  EXPECT_EQ(Flat122D(GainList122D(230)), (std::vector<uint16_t>{0x1115, 21, 0x1116, 5}));
  EXPECT_EQ(Flat122D(GainList122D(600)), (std::vector<uint16_t>{0x1115, 65, 0x1116, 16}));
}

TEST(Model122DArithmetic, SpeedRowsWindowAndRegions) {
  const struct {
    uint16_t level;
    bool usb3, deep;
    Speed122D want;
  } speeds[] = {{0, true, false, {1670, 770}},    {1, true, true, {2470, 1570}},   {2, true, true, {1965, 1065}},
                {3, true, false, {910, 10}},      {7, true, false, {910, 10}},     {7, true, true, {1680, 780}},
                {0, false, true, {31650, 22650}}, {1, false, false, {14835, 13935}}, {2, false, false, {9980, 9060}},
                {9, false, true, {29430, 20430}}};
  for (const auto& c : speeds) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " usb3 " << c.usb3 << " deep " << c.deep);
    EXPECT_EQ(SpeedOf122D(c.level, c.usb3, c.deep), c.want);
  }
  EXPECT_EQ(Flat122D(WindowList122D(7904, 5432, 0, 0)),
            (std::vector<uint16_t>{0xA200, 988, 0xA400, 5434, 0xA600, 0, 0xA800, 0}));
  EXPECT_EQ(Flat122D(WindowList122D(512, 400, 7376, 8)),
            (std::vector<uint16_t>{0xA200, 64, 0xA400, 402, 0xA600, 922, 0xA800, 8}));
  const struct {
    const char* name;
    RoiRect in, want;
  } regions[] = {
      {"all zero: the whole sensor", {0, 0, 0, 0}, {0, 0, 7904, 5432}},
      {"on the grid", {16, 8, 528, 408}, {16, 8, 528, 408}},
      {"snapped out and widened to 32 x 32", {5, 3, 37, 61}, {0, 0, 48, 64}},
      {"in the far corner: grown back onto the sensor", {7900, 5430, 7904, 5432}, {7872, 5400, 7904, 5432}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    ExpectRect(AlignRoi122D(c.in), c.want);
  }
}

// ---- Driver ---------------------------------------------------------------------------------------

const testing::LinkTrainedRecord kRecords122D[] = {
    {"M122D", 940, "SIM-M122D", true},
    {"M122D_USB2", 941, "SIM-M122D-USB2", false},
};

class Model122DDriverTest : public testing::LinkTrainedSimTest<CPid122D, FrameRowCPid122D> {
 protected:
  // The record's camera whose link state reads `states` in turn (each read two requests).
  CPid122D& OpenWithLinkStates(std::span<const uint16_t> states) {
    const camsim::Profile* base = camsim::FindProfile(GetParam().model);
    responders_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& r : responders_) {
      if (r.address == 0x7E00) r.sequence = states;
    }
    profile_ = *base;
    profile_.responders = responders_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CPid122D>(FrameRowCPid122D(), Models().at(GetParam().record), config.get(),
                                        sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // The region {16, 8, 528, 408}: 512 x 400 frames, cheap to read.
  void SmallRegion(CPid122D& d) { d.WriteRoiRegisters(d.AlignRoi({16, 8, 528, 408})); }

 private:
  std::vector<camsim::Responder> responders_;
  camsim::Profile profile_{};
};

TEST_P(Model122DDriverTest, OpensOnItsChipIdWithTheReloadBitByVersion) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M122D"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid122D& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  // Revision byte 60: the base's 0x20000; version 0x0100: reload.
  EXPECT_EQ(d.GetCaps() & 0x1u, 0x1u);
  EXPECT_EQ(d.GetCaps() & 0x40u, 0u);  // no trigger mix
  EXPECT_EQ(d.line_length(), 910u);
  EXPECT_EQ(d.SetBandwidth(50, true), HRESULT(0x80004001));
  EXPECT_EQ(d.SetSequencerMode(1), HRESULT(0x80004001));
  int16_t t = 0;
  EXPECT_EQ(d.GetTemperature(&t), HRESULT(0x80004001));
  EXPECT_EQ(d.GetMaxFrameRate(), 0u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  CPid122D& older = OpenWithVersion(GetParam().record, GetParam().model, FrameRowCPid122D(), 0x00FF, 0xFE00);
  EXPECT_EQ(older.GetCaps() & 0x1u, 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, FrameRowCPid122D(), 0x0807), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// 0xE800 = 0, depth, training (0 then 1: two attempts), the sensor table with its waits,
// the window, 0xEE00; then exposure, gain and frames in each depth, and the stop.
TEST_P(Model122DDriverTest, StartsInBothDepthsWithTheLinkTrained) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CPid122D& d = StartedAt(0, format);
    const WriteList writes = Writes(0);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0], (std::pair<uint32_t, uint32_t>{0xE800, 0}));
    EXPECT_EQ(writes[1], (std::pair<uint32_t, uint32_t>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(ValuesOf(0, 0x7000), (Values{1, 1}));
    EXPECT_EQ(ValuesOf(0, 0x7400), (Values{0xFFFF, 0xFFFF}));
    EXPECT_EQ(Reads(0, 0x7E00), 4u);
    EXPECT_EQ(Reg(0x1103), 0x22u);
    EXPECT_EQ(Reg(0x1104), 0xF3u);
    EXPECT_EQ(Reg(0x1105), 0x5Cu);
    EXPECT_EQ(Reg(0x8000), 1u);
    EXPECT_EQ(Reg(0x7200), 1u);
    EXPECT_EQ(ValuesOf(0, 0xEB00), Values{0});
    EXPECT_EQ(Reg(0xA200), 988u);
    EXPECT_EQ(Reg(0xA400), 5434u);
    EXPECT_EQ(Reg(0xA600), 0u);
    EXPECT_EQ(Reg(0xA800), 0u);
    EXPECT_EQ(Reg(0x8800), 0u);
    EXPECT_EQ(Reg(0x8400), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    const Speed122D speed = SpeedOf122D(d.m_speed, GetParam().usb3, deep);
    EXPECT_EQ(Reg(0x7800), speed.wait);
    EXPECT_EQ(d.line_length(), speed.line_length);
    EXPECT_EQ(Reg(0x5A00), deep ? 0x1C0Fu : 0x2E07u);  // 7904 = 15 x 512 + 28 x 8 = 7 x 1024 + 46 x 16
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    const Exposure122D e = ExposureOf122D({1000, speed.line_length, 5432});
    EXPECT_EQ(Pair(0x7C00, 0x7600), e.lines);
    EXPECT_EQ(Pair(0xEC05, 0xEC06), 50000u);
    EXPECT_EQ(Pair(0xEC24, 0xEC25), e.readout);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(230), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x1115, 21}, {0x1116, 5}}));
    ExpectFramesStamped(d, 2, 7904, 5432, format);
    mark = cam->trace().Mark();
    const uint64_t before = win::SteadyMs();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_GE(win::SteadyMs() - before, 1100u);
    EXPECT_EQ(ValuesOf(mark, 0x8A00), (Values{1, 0}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// Attempts of 0x7400 = 0xFFFF, 0x7000 = 1, 10 ms and a read: the fifth that reads 1 trains
// the link without a line; a link that would answer only at a sixth, or never, fails the
// start with 0x8007001F after five attempts and writes nothing after the training.
TEST_P(Model122DDriverTest, TheLinkTrainsWithinFiveAttemptsOrTheStartFails) {
  static constexpr uint16_t kOnFifth[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  static constexpr uint16_t kOnSixth[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  {
    const ostrel::testing::CollectedTrace trace;
    CPid122D& d = OpenWithLinkStates(kOnFifth);
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(0, 0x7000).size(), 5u);
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, 0"), 0u);
    EXPECT_EQ(Reg(0x1103), 0x22u);
    Unplug();
  }
  for (const char* model : {"sixth", "SIM-M122D-UNTRAINED"}) {
    SCOPED_TRACE(model);
    const ostrel::testing::CollectedTrace trace;
    CPid122D& d = std::string(model) == "sixth" ? OpenWithLinkStates(kOnSixth) : OpenRecord(model);
    const uint64_t before = win::SteadyMs();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    EXPECT_GE(win::SteadyMs() - before, 5u * 10);
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, 0"), 1u);
    EXPECT_EQ(ValuesOf(0, 0x7000).size(), 5u);
    EXPECT_EQ(Reads(0, 0x7E00), 10u);
    EXPECT_TRUE(ValuesOf(0, 0x1103).empty());
    EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
    EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
    Unplug();
  }
}

// Speed 7 uses level 3's row; the exposure follows the new line length.
TEST_P(Model122DDriverTest, SpeedLevelsSetTheLineLength) {
  CPid122D& d = StartedAt(0);
  SmallRegion(d);
  for (const uint16_t level : {uint16_t(0), uint16_t(7)}) {
    SCOPED_TRACE(level);
    const Speed122D want = SpeedOf122D(std::min<uint16_t>(level, 3), GetParam().usb3, false);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x7800), Values{want.wait});
    EXPECT_EQ(d.line_length(), want.line_length);
    // The kept exposure again, in lines of the new length.
    EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
    const uint32_t kept_us = uint32_t(Pair(0xEC05, 0xEC06) / 50);
    EXPECT_EQ(Pair(0x7C00, 0x7600), ExposureOf122D({kept_us, want.line_length, 400}).lines);
  }
  ExpectFramesStamped(d, 2, 512, 400, 0);
}

// {16, 8, 528, 408}: 512 x 400 with the offset counted from the right edge.
TEST_P(Model122DDriverTest, ARegionCountsFromTheRightEdge) {
  CPid122D& d = StartedAt(0);
  const size_t mark = cam->trace().Mark();
  SmallRegion(d);
  const WriteList got = Writes(mark);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(WriteList(got.begin(), got.begin() + 4), (WriteList{{0xA200, 64}, {0xA400, 402}, {0xA600, 922}, {0xA800, 8}}));
  EXPECT_FALSE(ValuesOf(mark, 0x7800).empty());  // the speed and exposure follow
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  ExpectFramesStamped(d, 2, 512, 400, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 988u);
  EXPECT_EQ(Reg(0xA600), 0u);
}

TEST_P(Model122DDriverTest, TriggerModesACountOfThreeTheCancelAndStrobe) {
  CPid122D& d = StartedAt(0);
  SmallRegion(d);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_TRUE(ValuesOf(mark, 0xEC29).empty());
  ExpectCountOfThree(d);
  ExpectFramesStamped(d, 3, 512, 400, 0);
  mark = ExpectTheCancel(d);
  EXPECT_EQ(ValuesOf(mark, 0x7400), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0x7200), Values{1});
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC00, 0}, {0x7400, 0xFFFF}, {0x7200, 1}}));
  ExpectExternalCountWithoutPulse(d);
  mark = ExpectVideoUnderTheLegacyStop(d);
  EXPECT_EQ(ValuesOf(mark, 0x7400), Values{0xFFFF});
  ExpectFramesStamped(d, 2, 512, 400, 0);
}

// A start in a trigger mode enters it again with the kept source.
TEST_P(Model122DDriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPid122D& d = StartedAt(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  SmallRegion(d);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  ExpectFramesStamped(d, 3, 512, 400, 0);
}

// The cancel's flush fails: the failure is answered and the stream started again.
TEST_P(Model122DDriverTest, AFailedCancelStillResumesTheStream) {
  CPid122D& d = StartedAt(0, 0, 1);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
}

TEST_P(Model122DDriverTest, DeepSamplesTakeTheDeepSpeedRow) {
  CPid122D& d = StartedAt(0);
  SmallRegion(d);
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(false);  // the argument is not used
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  const Speed122D deep = SpeedOf122D(d.m_speed, GetParam().usb3, true);
  EXPECT_EQ(ValuesOf(mark, 0x7800), Values{deep.wait});
  EXPECT_EQ(d.line_length(), deep.line_length);
  ExpectFramesStamped(d, 2, 512, 400, 2);
}

// A refused write of the speed (0x7800, the readout wait) is answered, not taken for a speed set.
TEST_P(Model122DDriverTest, TheSpeedAnswersItsFirstFailedWrite) {
  ExpectTheSpeedAnswersItsFirstFailedWrite(StartedAt(0), 3);
}

INSTANTIATE_TEST_SUITE_P(Records, Model122DDriverTest, ::testing::ValuesIn(kRecords122D),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
