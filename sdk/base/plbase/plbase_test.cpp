/*
 * Drives PlBase against a recording camera and compares the calls that reach the sensor, the
 * returned codes and the fields left behind. The usual path is to write the ini text, build a Rig
 * from a model record, a configuration and capability bits, open it, and then call the method
 * under test. The ini text comes before MakeConfig, and the pipeline exists only after the open,
 * so the cases that check refusals act before it. Recorded calls pile up in cam.calls, so a case
 * clears them after its preparation, and comparing the whole list also catches calls that are
 * superfluous or out of order.
 */
#include "base/plbase/plbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/plbase/plbase_test_support.h"
#include "base/plbase/preset_record_layout.h"
#include "base/sensor/capability.h"
#include "catalogue/model_pixel_format.h"

namespace ostrel {
namespace {

using testing::kColourSensor;
using testing::MakeModel;
using testing::PlBaseTest;
using testing::Rig;
using Calls = std::vector<std::string>;

// Builds the text the camera records for a call with one argument. The long long parameter takes
// signed and unsigned 32-bit values alike without changing them.
std::string Call(const std::string& name, long long a) { return name + " " + std::to_string(a); }

// ---- Construction ----------------------------------------------------------------------------

TEST_F(PlBaseTest, ConstructionTakesModelDefaults) {
  // The first group of fields goes into the model record; black, format, ae_max and trigger are
  // what the constructor must derive from it.
  struct Case {
    const char* what;
    uint64_t flags;
    uint8_t defformat;
    uint32_t expomax;
    uint16_t defblack;
    uint16_t black;
    uint8_t format;
    uint32_t ae_max;
    uint32_t trigger;
  };
  const uint64_t base = kFlagCmos | kFlagBlackLevel;
  // The automatic maximum time is the smaller of 350000 and the model's maximum, and the trigger
  // time the smaller of 5000000 and that maximum: 200000 gives 200000 for both, 10000000 gives
  // 350000 and 5000000. A default format the model does not offer falls back to an offered one,
  // here from 0 to 1, or to 0 when there is no format flag. A default black level of 2 becomes 128
  // or 512, depending on the formats offered.
  const Case cases[] = {
      {"10+12 bit black level", base | kFlagRaw8 | kFlagRaw10 | kFlagRaw12, 0, 1000000, 2, 128, 0, 350000, 1000000},
      {"16-bit black level", base | kFlagRaw16, 4, 1000000, 2, 512, 4, 350000, 1000000},
      {"default format unsupported", base | kFlagRaw10 | kFlagRaw12, 0, 1000000, 0, 0, 1, 350000, 1000000},
      {"no format flag", kFlagCmos, 2, 1000000, 0, 0, 0, 350000, 1000000},
      {"short maximum exposure", kFlagCmos | kFlagRaw8, 0, 200000, 0, 0, 0, 200000, 200000},
      {"long maximum exposure", kFlagCmos | kFlagRaw8, 0, 10000000, 0, 0, 0, 350000, 5000000},
  };
  for (const Case& c : cases) {
    ModelRecord m = MakeModel(c.flags);
    m.defpixelformat = c.defformat;
    m.expomax = c.expomax;
    m.defblacklevel = c.defblack;
    // No configuration is passed: the constructor has to manage with the model record alone.
    PlBase b(&m, nullptr);
    EXPECT_EQ(b.m_black_level, c.black) << c.what;
    EXPECT_EQ(b.m_pixel_format, c.format) << c.what;
    EXPECT_EQ(b.m_ae_max_time, c.ae_max) << c.what;
    EXPECT_EQ(b.m_trigger_time, c.trigger) << c.what;
  }
}

// A row holds minimum, maximum and default time. With defres 1 the second row counts, so the
// limits are 70 and 700000 and the video time starts at 7000.
TEST_F(PlBaseTest, ExposureRangeFromThePerResolutionRowOfTheDefaultResolution) {
  static constexpr ExposureEntry rows[2] = {{50, 500000, 5000}, {70, 700000, 7000}};
  ModelRecord m = MakeModel();
  m.expotab = rows;
  m.defres = 1;
  m.gainmin = 120;
  m.gainmax = 400;
  PlBase b(&m, nullptr);
  EXPECT_EQ(b.m_expo_min, 70u);
  EXPECT_EQ(b.m_expo_max, 700000u);
  EXPECT_EQ(b.m_video_time, 7000u);
  EXPECT_EQ(b.m_ae_max_gain, 400);  // the smaller of 500 and the model's maximum
  EXPECT_EQ(b.m_ae_min_gain, 100);
}

TEST(PlBaseRules, HelperThreadsByProcessorCount) {
  struct Case {
    uint32_t cpus;
    bool mono, isp, multithread;
    uint32_t want;
  };
  // Up to 2 processors give no helper, 4 and 6 give one and 8 give three. A monochrome camera, a
  // camera-side processor or multithreading switched off gives none, however many processors there
  // are: 16 with mono is still 0.
  const Case cases[] = {{2, false, false, true, 0}, {4, false, false, true, 1}, {6, false, false, true, 1},
                        {8, false, false, true, 3}, {16, true, false, true, 0},  {8, false, true, true, 0},
                        {8, false, false, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(HelperThreadCount(c.cpus, c.mono, c.isp, c.multithread), c.want) << c.cpus;
}

TEST(PlBaseRules, BinningReduction) {
  // Bit 7 is a separate mark and is kept, while the low bits are the factor. A factor of 0 or
  // above 8 becomes 1, not 8: 0x8A is the mark plus 10 and gives 0x81, 9 gives 1, and 8 stays 8.
  const std::pair<uint32_t, uint8_t> cases[] = {{0x83, 0x83}, {0x8A, 0x81}, {0x80, 0x81}, {9, 1},
                                                {8, 8},       {0, 1},       {1, 1}};
  for (const auto& [in, want] : cases) EXPECT_EQ(ReduceBinning(in), want) << in;
}

TEST(PlBaseRules, BlackLevelBounds) {
  struct Case {
    uint64_t flags;
    uint16_t deepest, lowest;
  };
  // The bound is 31 shifted left by the depth above 8 bits: 31 for 8 bits, 31 << 2 = 124 for 10,
  // 31 << 4 = 496 for 12 and 31 << 8 = 7936 for 16. The second argument picks the deepest offered
  // format (true) or the shallowest (false), so a model with a single format gives the same bound
  // for both.
  const Case cases[] = {{kFlagRaw10 | kFlagRaw12 | kFlagRaw16, 7936, 124},
                        {kFlagRaw12, 496, 496},
                        {kPixelFormatFlags[GMCY12], 496, 496},
                        {kFlagRaw11 | kFlagRaw14, 1984, 248},
                        {kFlagRaw10, 124, 124},
                        {kFlagRaw8, 31, 31}};
  for (const Case& c : cases) {
    EXPECT_EQ(BlackLevelBoundOf(c.flags, true), c.deepest) << c.flags;
    EXPECT_EQ(BlackLevelBoundOf(c.flags, false), c.lowest) << c.flags;
  }
}

// ---- Exposure ----------------------------------------------------------------------------------

TEST_F(PlBaseTest, UnchangedExposureIsNotPushedAgainButForcedPushesAre) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  int changed = 0;
  rig.base->m_exposure_changed = [&] { ++changed; };
  rig.Open();
  rig.base->PL_SetLightFrquency(2);  // direct current: no rounding
  // Changing the light frequency can itself push the exposure again, so the record and the counter
  // are cleared only after it.
  rig.cam.calls.clear();
  changed = 0;
  EXPECT_EQ(rig.base->SetExpoTime(20000), S_OK);
  EXPECT_EQ(rig.base->SetExpoTime(20000), S_OK);
  EXPECT_EQ(rig.cam.calls, (Calls{"SetExpoTimeInternal 20000"}));
  // The second, equal call neither reached the sensor nor raised a notification, although it also
  // answered S_OK.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(rig.base->m_video_time, 20000u);
  // The forced path ignores what was pushed last. It sends time and gain and notifies once for
  // each, which takes the counter from 1 to 3.
  EXPECT_EQ(rig.base->CallExpoProcBoth(), S_OK);
  EXPECT_EQ(rig.cam.calls, (Calls{"SetExpoTimeInternal 20000", "SetExpoTimeInternal 20000",
                                  Call("SetExpoGainInternal", rig.base->pipeline()->Settings.ExposureAGain)}));
  EXPECT_EQ(changed, 3);
}

TEST_F(PlBaseTest, AntiFlickerRoundsTheTimeThatReachesTheSensor) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  rig.Open();
  rig.base->PL_SetLightFrquency(1);
  ASSERT_EQ(rig.base->m_last_exposure.load(), 10000u);  // the default time, re-rounded
  // At 50 Hz the light period is 10000 microseconds and the time goes to the nearest multiple,
  // with halves rounded up: 15000 is 1.5 periods and becomes 20000, 12000 becomes 10000, and 25000
  // becomes 30000.
  const std::pair<uint32_t, uint32_t> cases[] = {{15000, 20000}, {12000, 10000}, {25000, 30000}};
  for (const auto& [asked, pushed] : cases) {
    rig.cam.calls.clear();
    ASSERT_EQ(rig.base->SetExpoTime(asked), S_OK);
    EXPECT_EQ(rig.cam.calls, (Calls{Call("SetExpoTimeInternal", pushed)})) << asked;
  }
  // Nearest would be zero periods here, but one period is the least that is given.
  EXPECT_EQ(rig.base->RealExpoTimeOf(1), 10000u);
  // Setting the frequency already in force answers S_FALSE; values above 2 are refused.
  EXPECT_EQ(rig.base->PL_SetLightFrquency(1), S_FALSE);
  EXPECT_EQ(rig.base->PL_SetLightFrquency(3), E_INVALIDARG);
}

// The times PlBase answers are the pipeline's own rounding (the one auto exposure
// steps on), including its bounds: one period at least, one less when over the longest.
TEST_F(PlBaseTest, RealExposureTimesFollowThePipelinesLightPeriods) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  rig.Open();
  const PipelineRef p = rig.base->pipeline();
  ASSERT_NE(p, nullptr);
  struct Case {
    uint32_t time;
    uint8_t hz50;  // 0: 60 Hz, 1: 50 Hz, 2: direct current
    uint32_t max;
    uint32_t want;
  };
  // At 60 Hz a period is 25000 / 3 microseconds. 12500 is 1.5 periods, rounds to 2, and gives
  // 50000 / 3 = 16666; a single period gives 8333. At 50 Hz with a maximum of 19999, 15000 would
  // round to 20000, so one period is taken off and 10000 remains. Direct current returns the time
  // untouched, even above the maximum, as 12345 with 100 shows.
  const Case cases[] = {
      {12000, 1, 1000000, 10000},  {15000, 1, 1000000, 20000},   {14999, 1, 1000000, 10000},
      {15000, 1, 19999, 10000},    {1, 1, 1000000, 10000},       {12500, 0, 1000000, 16666},
      {1, 0, 1000000, 8333},       {5000000, 0, 10000000, 5000000},
      {4000000000u, 0, 4000000000u, 4000000000u},  // 3 x time leaves 32 bits
      {15000, 1, 5000, 10000},  // a longest time under one period still gets one period
      {12345, 2, 100, 12345},
  };
  for (const Case& c : cases) {
    // Frequency and maximum are written straight into the pipeline, without a setter.
    // RealExpoTimeOf must therefore read them from there at the time of the call and not from a
    // copy kept in the base.
    p->Settings.HZ50 = c.hz50;
    p->ExpoTimeMax = c.max;
    EXPECT_EQ(rig.base->RealExpoTimeOf(c.time), c.want) << c.time << " " << int(c.hz50);
  }
}

TEST_F(PlBaseTest, BothPushesOnlyWhatChangedAndAnswersOneWhenNothingDid) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  int changed = 0;
  rig.base->m_exposure_changed = [&] { ++changed; };
  rig.Open();
  rig.base->PL_SetLightFrquency(2);
  // A forced push first, so that the values sent last equal the current ones and the next unforced
  // call has nothing to send.
  rig.base->CallExpoProcBoth();
  rig.cam.calls.clear();
  changed = 0;
  const uint16_t gain = rig.base->pipeline()->Settings.ExposureAGain;
  EXPECT_EQ(rig.base->ExpoProcBoth(gain), S_FALSE);
  EXPECT_TRUE(rig.cam.calls.empty());
  EXPECT_EQ(changed, 0);
  // Only the gain differs from what was sent last, so the time is not repeated.
  EXPECT_EQ(rig.base->ExpoProcBoth(300), S_OK);
  EXPECT_EQ(rig.cam.calls, (Calls{"SetExpoGainInternal 300"}));
  // The record was not cleared since the 300, hence the look at the last entry. An excessive gain
  // is limited to 1000 here, whereas SetExpoGain refuses one.
  EXPECT_EQ(rig.base->ExpoProcBoth(5000), S_OK);  // clamped to the model's maximum
  EXPECT_EQ(rig.cam.calls.back(), "SetExpoGainInternal 1000");
  // One notification for 300 and one for the limited 5000; the call that changed nothing added
  // none.
  EXPECT_EQ(changed, 2);
}

TEST_F(PlBaseTest, BothInOneCallWithTheSequencer) {
  WriteIni("");
  // With kCapExpoBoth time and gain travel in one call, and with kCapSequencer the same pair is
  // also written to sequencer entry 0.
  Rig rig(MakeModel(), MakeConfig(), kCapExpoBoth | kCapSequencer);
  rig.Open();
  rig.base->PL_SetLightFrquency(2);
  // Written into the settings without a setter, so nothing is pushed yet. ExpoProcBoth takes the
  // time from here and the gain from its argument.
  rig.base->pipeline()->Settings.ExposureTime = 4321;
  rig.cam.calls.clear();
  EXPECT_EQ(rig.base->ExpoProcBoth(200), S_OK);
  EXPECT_EQ(rig.cam.calls, (Calls{"SetExpoBothInternal 4321 200", "SetSequencerExpoTime 0 4321",
                                  "SetSequencerGain 0 200"}));
}

TEST_F(PlBaseTest, ManualValuesOutsideTheirRanges) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  EXPECT_EQ(rig.base->SetExpoTime(20000), E_UNEXPECTED);  // no pipeline yet
  rig.Open();
  struct Case {
    const char* what;
    HRESULT got, want;
  };
  // The setters run while this array is built, and a braced list is evaluated from left to right.
  // That order matters: the second target of 100 answers S_FALSE only because the first has
  // already been stored.
  const Case cases[] = {
      {"time below", rig.base->SetExpoTime(99), E_INVALIDARG},
      {"time above", rig.base->SetExpoTime(1000001), E_INVALIDARG},
      {"gain below", rig.base->SetExpoGain(99), E_INVALIDARG},
      {"gain above", rig.base->SetExpoGain(1001), E_INVALIDARG},
      {"gain", rig.base->SetExpoGain(1000), S_OK},
      {"target low", rig.base->SetAutoExpoTarget(15), E_INVALIDARG},
      {"target high", rig.base->SetAutoExpoTarget(221), E_INVALIDARG},
      {"target", rig.base->SetAutoExpoTarget(100), S_OK},
      {"target again", rig.base->SetAutoExpoTarget(100), S_FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Refused values never reach the sensor, and the brightness target is not sent to it either, so
  // the one valid gain is all that is recorded.
  EXPECT_EQ(rig.cam.calls, (Calls{"SetExpoGainInternal 1000"}));
}

TEST_F(PlBaseTest, AutoExposureRangeAndLimits) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  rig.Open();
  PlBase& b = *rig.base;
  // Zero means "use the default": 350000 for the longest time, 0 for the shortest, 500 and 100 for
  // the gains.
  EXPECT_EQ(b.SetAutoExpoRange(0, 0, 0, 0), S_OK);
  EXPECT_EQ(b.m_ae_max_time, 350000u);
  EXPECT_EQ(b.m_ae_min_time, 0u);
  EXPECT_EQ(b.m_ae_max_gain, 500);
  EXPECT_EQ(b.m_ae_min_gain, 100);
  struct Case {
    uint32_t max_time, min_time;
    uint16_t max_gain, min_gain;
    HRESULT want;
  };
  // The limits are tried at their edges: a maximum gain of 5000 passes and 5001 fails, a non-zero
  // gain of 99 is too low, and a time of 5000001 is too long. A minimum above its maximum is
  // refused for the time (2000 over 1000) and for the gain (300 over 200).
  const Case cases[] = {
      {0, 0, 99, 0, E_INVALIDARG},     {0, 0, 5000, 0, S_OK},       {0, 0, 5001, 0, E_INVALIDARG},
      {5000001, 0, 0, 0, E_INVALIDARG}, {1000, 2000, 0, 0, E_INVALIDARG}, {0, 0, 200, 300, E_INVALIDARG},
      {0, 0, 0, 99, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b.SetAutoExpoRange(c.max_time, c.min_time, c.max_gain, c.min_gain), c.want)
        << c.max_time << " " << c.min_time << " " << c.max_gain << " " << c.min_gain;
  }
  EXPECT_EQ(b.SetMaxAutoExpoTimeGain(5000001, 0), E_INVALIDARG);
  EXPECT_EQ(b.SetMaxAutoExpoTimeGain(0, 5001), E_INVALIDARG);
  // The maxima go first because the minima are checked against them: a minimum time of 300000 is
  // refused only because the maximum is now 200000.
  EXPECT_EQ(b.SetMaxAutoExpoTimeGain(200000, 800), S_OK);
  EXPECT_EQ(b.pipeline()->AeTimeMax, 200000u);
  EXPECT_EQ(b.pipeline()->AeGainMax, 800);
  EXPECT_EQ(b.SetMinAutoExpoTimeGain(300000, 0), E_INVALIDARG);  // above the maximum time
  EXPECT_EQ(b.SetMinAutoExpoTimeGain(1000, 200), S_OK);
  EXPECT_EQ(b.pipeline()->AeTimeMin, 1000u);
  EXPECT_EQ(b.pipeline()->AeGainMin, 200);
}

TEST_F(PlBaseTest, MaximumAutoExposureIsStoredEvenWithoutAPipeline) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  // E_UNEXPECTED reports the missing pipeline, yet both values are already in the configuration. A
  // caller must not read this code as "nothing was stored".
  EXPECT_EQ(rig.base->SetMaxAutoExpoTimeGain(123456, 700), E_UNEXPECTED);
  EXPECT_EQ(rig.config->CfgGetUInt("AeMaxTime", 0), 123456u);
  EXPECT_EQ(rig.config->CfgGetUInt("AeMaxGain", 0), 700u);
}

TEST_F(PlBaseTest, PreciseBoundsAndSpeedOfBandwidthModels) {
  WriteIni("");
  Rig rig(MakeModel(kFlagCmos | kFlagRaw8 | kFlagBandwidthMode), MakeConfig());
  rig.cam.max_frame_rate = 1000;
  rig.cam.min_frame_rate = 10;
  // With a range of 10 to 1000, 0 asks for the default of 90 percent of the maximum, and other
  // values are brought into the range: 5 becomes 10 and 2000 becomes 1000.
  EXPECT_EQ(rig.base->FixPrecise(0), 900u);
  EXPECT_EQ(rig.base->FixPrecise(5), 10u);
  EXPECT_EQ(rig.base->FixPrecise(2000), 1000u);
  // The maximum is kept at least one above the minimum: a camera reporting 5 with a minimum of 10
  // gives 11. If it reports 0 for both, the minimum becomes 1 and the maximum 2, so the range is
  // never empty.
  rig.cam.max_frame_rate = 5;
  EXPECT_EQ(rig.base->PlbGetMaxPrecise(), 11u);
  rig.cam.min_frame_rate = 0;
  rig.cam.max_frame_rate = 0;
  EXPECT_EQ(rig.base->PlbGetMinPrecise(), 1u);
  EXPECT_EQ(rig.base->PlbGetMaxPrecise(), 2u);

  rig.cam.max_frame_rate = 1000;
  rig.cam.min_frame_rate = 10;
  rig.Open();
  // A new speed sends the bandwidth before anything else and moves the precise value to the
  // camera's maximum of 1000. Asking for the same speed again is answered with S_FALSE.
  EXPECT_EQ(rig.base->SetSpeed(2, false), S_OK);
  ASSERT_FALSE(rig.cam.calls.empty());
  EXPECT_EQ(rig.cam.calls.front(), "SetBandwidth 75 1");
  EXPECT_EQ(rig.base->m_precise, 1000u);
  EXPECT_EQ(rig.base->SetSpeed(2, false), S_FALSE);
}

TEST_F(PlBaseTest, BandwidthModelWithoutPreciseValueHoldsTheTimeBackButNotTheGain) {
  WriteIni("");
  Rig rig(MakeModel(kFlagCmos | kFlagRaw8 | kFlagBandwidthMode), MakeConfig());
  int changed = 0;
  rig.base->m_exposure_changed = [&] { ++changed; };
  rig.Open();
  // With no precise value the time must not reach the sensor. PlbSetExpoTime says so with S_FALSE,
  // while the forced ExpoProcTime answers S_OK and still notifies once. The recorded calls at the
  // end hold the gain alone, which proves that no time went out.
  rig.base->m_precise = 0;
  EXPECT_EQ(rig.base->PlbSetExpoTime(20000), S_FALSE);
  EXPECT_EQ(rig.base->ExpoProcTime(true), S_OK);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(rig.base->ExpoProcGain(300, false), S_OK);
  EXPECT_EQ(rig.cam.calls, (Calls{"SetExpoGainInternal 300"}));
}

// ---- Image controls ------------------------------------------------------------------------------

TEST_F(PlBaseTest, BlackLevelScalesToShallowFormatsAndHasOneBound) {
  WriteIni("");
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12 | kFlagBlackLevel);
  m.maxbitdepth = 12;
  {
    Rig rig(m, MakeConfig());
    rig.Open();
    ASSERT_EQ(rig.base->m_pixel_format, RAW8);
    // The value is given in the scale of the model's deepest format, 12 bits, while the camera
    // runs in RAW8: 160 >> 4 = 10 is sent, and GetBlackLevel answers in that same scale. The bound
    // stays that of 12 bits, 31 << 4 = 496, so 497 is refused even in RAW8.
    EXPECT_EQ(rig.base->PlbSetBlackLevel(160), S_OK);
    EXPECT_EQ(rig.cam.calls, (Calls{"SetBlackLevel 10"}));
    EXPECT_EQ(rig.base->GetBlackLevel(), 10);
    EXPECT_EQ(rig.base->PlbSetBlackLevel(497), E_INVALIDARG);
  }
  // A model with 10-, 12- and 16-bit formats keeps 7936 across a close and reopen.
  ModelRecord deep = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw10 | kFlagRaw12 | kFlagRaw16 | kFlagBlackLevel);
  deep.maxbitdepth = 16;
  {
    Rig rig(deep, MakeConfig());
    rig.Open();
    EXPECT_EQ(rig.base->PlbSetBlackLevel(7937), E_INVALIDARG);
    EXPECT_EQ(rig.base->PlbSetBlackLevel(7936), S_OK);
    // FlushCfg moves the fields into the configuration and dump_to_file writes that to the ini
    // file. Both are needed before the next MakeConfig can find the value.
    rig.base->FlushCfg();
    ASSERT_EQ(rig.config->dump_to_file(ini_), S_OK);
  }
  Rig reopened(deep, MakeConfig());
  reopened.Open();
  EXPECT_EQ(reopened.base->m_black_level, 7936);
  // Without the black-level flag the feature is absent.
  Rig plain(MakeModel(), MakeConfig());
  EXPECT_EQ(plain.base->PlbSetBlackLevel(1), E_NOTIMPL);
}

TEST_F(PlBaseTest, SharpeningValues) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig(), kCapSharpen);
  rig.Open();
  struct Case {
    uint32_t packed;
    HRESULT want;
  };
  // Strength is in bits 0..15, radius in bits 16..23 and threshold from bit 24 on. A radius of 0
  // is replaced by 2, so the second row, which names 2 outright, changes nothing and answers
  // S_FALSE. Radius 11 and strength 501 lie just past the accepted 10 and 500.
  const Case cases[] = {{100 | 0u << 16, S_OK}, {100 | 2u << 16, S_FALSE}, {100 | 11u << 16, E_INVALIDARG},
                        {501, E_INVALIDARG},    {500 | 10u << 16 | 7u << 24, S_OK}};
  for (const Case& c : cases) EXPECT_EQ(rig.base->SetUSM(c.packed, false), c.want) << c.packed;
  EXPECT_EQ(rig.cam.calls, (Calls{Call("SetSharpen", 100 | 2 << 16), Call("SetSharpen", 500 | 10 << 16 | 7 << 24)}));
  EXPECT_EQ(rig.config->CfgGetUInt("UsmRadius", 0), 10u);
}

TEST_F(PlBaseTest, FanAndCoolerGoTogether) {
  WriteIni("");
  ModelRecord m = MakeModel(kColourSensor | kFlagTec | kFlagTecOnOff | kFlagFan);
  Rig rig(m, MakeConfig());
  rig.Open();
  EXPECT_EQ(rig.base->PlbSetFanSpeed(3), E_INVALIDARG);
  // The cooler must not run without its fan: stopping the fan switches the cooler off first.
  EXPECT_EQ(rig.base->PlbSetFanSpeed(0), S_OK);
  EXPECT_EQ(rig.cam.calls, (Calls{"SetTecEnable 0", "SetFanSpeed 0"}));
  rig.cam.calls.clear();
  // The other way round, the fan is brought to its top speed of 2 before the cooler starts,
  // although it had been set to 0.
  EXPECT_EQ(rig.base->PlbSetTec(1), S_OK);
  EXPECT_EQ(rig.cam.calls, (Calls{"SetFanSpeed 2", "SetTecEnable 1"}));
  EXPECT_EQ(rig.base->SetTECTarget(301), E_INVALIDARG);
  // The busy flag is a test-and-set: a second taker fails until it is released.
  ASSERT_TRUE(rig.base->TryTakeTecBusy());
  EXPECT_FALSE(rig.base->TryTakeTecBusy());
  rig.base->ReleaseTecBusy();
  EXPECT_EQ(rig.base->PlbSetTec(0), S_OK);
  EXPECT_TRUE(rig.base->TryTakeTecBusy());  // left free by the switch
}

// ---- Sequences -----------------------------------------------------------------------------------

// A model with cooling, heater, light source, black level and conversion gain, and a
// sensor with readout mode, denoise, HDR and global reset.
ModelRecord RichModel() {
  // The flags give the model the features whose setters the sequence cases expect to see. The
  // defaults mostly differ from one another, so a value sent by the wrong setter or in the wrong
  // argument shows up in the recorded text; the negative cooler target also checks that the sign
  // survives.
  ModelRecord m = MakeModel(kColourSensor | kFlagTec | kFlagTecOnOff | kFlagFan | kFlagHeat | kFlagLightSource |
                            kFlagBlackLevel | kFlagCg);
  m.deftec = 1;
  m.deffanspeed = 1;
  m.defheat = 2;
  m.defdenoise = 3;
  m.deftectarget = -100;
  m.defblacklevel = 5;
  m.defReadoutMode = 1;
  m.defHdrK = 10;
  m.defHdrB = 20;
  m.defHdrThreshold = 30;
  return m;
}
// These capabilities account for SetReadoutMode, SetDenoise, the two HDR calls and SetGlobalReset
// in the expected lists.
constexpr uint32_t kRichCaps = kCapReadoutMode | kCapDenoise | kCapHdr | kCapGlobalReset;

TEST_F(PlBaseTest, StartPushesEverySettingInItsOrder) {
  WriteIni("");
  Rig rig(RichModel(), MakeConfig(), kRichCaps);
  rig.Open();
  rig.base->InitPipeLineStep2();
  // The held reference keeps the pipeline alive for as long as p refers into it.
  const PipelineRef held = rig.base->pipeline();
  const Pipeline& p = *held;
  const uint32_t time = rig.base->PlbGetExpoTime();
  // The whole list is compared, so a new setting pushed at start has to be added here at its exact
  // place. The order carries rules: the fan runs before the cooler is switched on, and the
  // cooler's target is known before that too.
  const Calls want = {
      "SetReadoutMode 1",
      "SetDenoise 3",
      Call("SetExpoTimeInternal", time),  // auto-exposure switch re-pushes the time
      Call("SetHwPercent", p.Settings.AePercent),
      "SetHdrKb 10 20",
      "SetHdrThreshold 30",
      "SetGlobalReset 0",
      Call("SetExpoTimeInternal", time),  // forced: time first
      Call("SetExpoGainInternal", p.Settings.ExposureAGain),
      "SetBlackLevel 5",
      "SetTECTarget -100",
      "SetFanSpeed 1",
      "SetTecEnable 1",
      "SetHeat 2",
      "SetLightSource 50",
      "SetConversionGain 0",
  };
  EXPECT_EQ(rig.cam.calls, want);
}

TEST_F(PlBaseTest, ApplyingTheDefaultsRecordCallsTheSettersInOrder) {
  WriteIni("");
  Rig rig(RichModel(), MakeConfig(), kRichCaps);
  rig.Open();
  // Heat and denoise are moved away from the model's 2 and 3, so the record has real changes to
  // bring back.
  rig.base->SetHeat(7);
  rig.base->SetDenoise(9);
  rig.cam.calls.clear();
  // Index -1 stands for the record of model defaults, not for an entry of the preset list.
  ASSERT_EQ(rig.base->PlbApplyRecord(-1), 0);
  const PipelineRef held = rig.base->pipeline();
  const Pipeline& p = *held;
  // This order is not the one used at start: the cooler's target follows its switch, the readout
  // mode comes last, and the global reset is not sent at all.
  const Calls want = {
      Call("SetExpoTimeInternal", rig.base->PlbGetExpoTime()),
      Call("SetExpoGainInternal", p.Settings.ExposureAGain),
      "SetFanSpeed 1",
      "SetTecEnable 1",
      "SetTECTarget -100",
      "SetHeat 2",
      "SetLightSource 50",
      "SetDenoise 3",
      "SetHdrKb 10 20",
      "SetHdrThreshold 30",
      "SetBlackLevel 5",
      "SetConversionGain 0",
      "SetReadoutMode 1",
  };
  EXPECT_EQ(rig.cam.calls, want);
}

TEST_F(PlBaseTest, ApplyRefusesWithoutPipelineOrForAFreeRecord) {
  WriteIni("");
  Rig rig(RichModel(), MakeConfig(), kRichCaps);
  // The missing pipeline is noticed before the first setter runs, so a refused record leaves the
  // camera untouched.
  EXPECT_EQ(rig.base->PlbApplyRecord(-1), -1);
  EXPECT_TRUE(rig.cam.calls.empty());
  rig.Open();
  EXPECT_EQ(rig.base->PlbApplyRecord(0), -1);  // the list is empty: a free record
}

TEST_F(PlBaseTest, ARecordWithTheCoolerOnRaisesTheFanFirst) {
  WriteIni("");
  Rig rig(RichModel(), MakeConfig(), kRichCaps);
  rig.Open();
  PresetRecord r{};
  rig.base->PlbDefaultRecord(r.data());
  // The record contradicts itself, with the fan at 0 and the cooler on. The cooler wins: applying
  // it must start with fan speed 2 and then switch the cooler on once.
  r[preset::kFan] = 0;
  r[preset::kTecOn] = 1;
  rig.base->presets().push_back(r);
  // Stopping the fan also switches the cooler off, so both have to change when the record is
  // applied.
  rig.base->PlbSetFanSpeed(0);
  rig.cam.calls.clear();
  ASSERT_EQ(rig.base->PlbApplyRecord(0), 0);
  const Calls fan = rig.cam.Matching("SetFan");
  const Calls tec = rig.cam.Matching("SetTecEnable");
  ASSERT_FALSE(fan.empty());
  EXPECT_EQ(fan.front(), "SetFanSpeed 2");
  EXPECT_EQ(tec, (Calls{"SetTecEnable 1"}));
}

TEST_F(PlBaseTest, SanitizingAStoredRecord) {
  WriteIni("");
  ModelRecord m = RichModel();
  m.info.flag |= kFlagHwLevelRange;
  Rig rig(m, MakeConfig(), kRichCaps);
  rig.Open();
  struct Case {
    uint8_t binning, want_binning;
    int8_t level_mode, want_level_mode;
  };
  // A binning factor above 8 is limited to 8 here, whereas ReduceBinning would make it 1: 0x8C is
  // the mark plus 12 and gives 0x88. A factor of 0 becomes 1 and the mark is kept. The level range
  // mode is signed, so -2 passes and 5 is lowered to 2.
  const Case cases[] = {{0x8C, 0x88, -2, -2}, {0x80, 0x81, 5, 2}, {12, 8, 1, 1}, {0, 1, 0, 0}};
  for (const Case& c : cases) {
    PresetRecord r{};
    rig.base->PlbDefaultRecord(r.data());
    r[preset::kBinning] = c.binning;
    // The record is an array of unsigned bytes, so -2 is stored as 0xFE and has to be cast back to
    // int8_t when it is read.
    r[preset::kLevelRangeMode] = uint8_t(c.level_mode);
    r[preset::kAeTarget] = 250;
    r[preset::kGamma] = 5;
    rig.base->PlbSanitizeRecord(r.data(), 0);
    EXPECT_EQ(r[preset::kBinning], c.want_binning) << int(c.binning);
    EXPECT_EQ(int8_t(r[preset::kLevelRangeMode]), c.want_level_mode) << int(c.level_mode);
    // Out-of-range bytes go to the nearest bound: a target of 250 becomes 220 and a gamma of 5
    // becomes 20.
    EXPECT_EQ(r[preset::kAeTarget], 220);
    EXPECT_EQ(r[preset::kGamma], 20);
  }
}

TEST_F(PlBaseTest, OlderRecordTakesItsPixelFormatFromTheFlagWord) {
  WriteIni("");
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12);
  m.maxbitdepth = 12;
  Rig rig(m, MakeConfig());
  rig.Open();
  PresetRecord r{};
  rig.base->PlbDefaultRecord(r.data());
  // Without the mark the record's own format field does not count, and the format is taken from
  // the flag word instead.
  r[preset::kFormatMark] = 0;
  r[preset::kFlags + 2] = 2;  // bits 16..19 hold 2
  rig.base->presets().push_back(r);
  ASSERT_EQ(rig.base->PlbApplyRecord(0), 0);
  EXPECT_EQ(rig.base->m_pixel_format, RAW12);
}

// A damaged or foreign record's pipeline block is bounded before the pipeline takes it,
// and auto exposure starts over from the record's values.
TEST_F(PlBaseTest, AppliedRecordBlockIsBounded) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  rig.Open();
  PresetRecord r{};
  rig.base->PlbSnapshot(r.data());
  // The fields are copied bytewise, since a record is a plain byte array and an offset in it need
  // not suit the alignment of an int32_t or a double.
  const auto put32 = [&r](size_t at, int32_t v) { std::memcpy(r.data() + at, &v, sizeof v); };
  const auto put_double = [&r](size_t at, double v) { std::memcpy(r.data() + at, &v, sizeof v); };
  r[preset::kAeTarget] = 250;
  put32(preset::kHue, 500);
  put32(preset::kSaturation, -7);
  put32(preset::kBrightness, -999);
  put32(preset::kContrast, 400);
  put32(preset::kTemp, 100000);
  put32(preset::kTint, 50);
  // NaN compares false with both bounds, so an ordinary range check written as two comparisons
  // would let it through. It has to end up as 0.
  put_double(preset::kVignetAmount, std::nan(""));
  put_double(preset::kVignetMid, 0.9);
  // Left and top (6000000) lie beyond right and bottom (4000000), so no bounding of single values
  // can repair the rectangle; it has to be replaced as a whole.
  const uint32_t inverted[4] = {6000000, 6000000, 4000000, 4000000};
  std::memcpy(r.data() + preset::kAbbRect, inverted, sizeof inverted);
  // A snapshot leaves the name empty, which marks a free record. Without a first character the
  // record would not be applied.
  r[0] = 'x';
  rig.base->presets().push_back(r);
  const PipelineRef p = rig.base->pipeline();
  // A count other than 0, so that the restart of auto exposure can be seen in it afterwards.
  p->AeFrameCount = 5;
  ASSERT_EQ(rig.base->PlbApplyRecord(0), 0);
  const PlSettings& s = p->Settings;
  // Integer fields land on the bound they overshot: hue 500 on 180, saturation -7 on 0, brightness
  // -999 on -255, temperature 100000 on 15000. The tint of 50 is raised to its lower bound of 200.
  EXPECT_EQ(s.AutoExposureTarget, 220);
  EXPECT_EQ(s.Hue, 180);
  EXPECT_EQ(s.Saturation, 0);
  EXPECT_EQ(s.Brightness, -255);
  EXPECT_EQ(s.Contrast, 255);
  EXPECT_EQ(s.WhiteBalanceTemp, 15000u);
  EXPECT_EQ(s.WhiteBalanceTint, 200u);
  EXPECT_EQ(s.VignetAmount, 0.0);
  EXPECT_EQ(s.VignetMidPoint, 0.25);
  // The inverted rectangle became the default one (aligned to the frame's pixels).
  EXPECT_LT(s.AbbRect[0], s.AbbRect[2]);
  EXPECT_LT(s.AbbRect[1], s.AbbRect[3]);
  EXPECT_EQ(p->AeFrameCount, 0u);
  // Auto exposure goes on from the record's time and not from the one it had reached before.
  EXPECT_EQ(p->CurExpoTime, s.ExposureTime);
}

TEST_F(PlBaseTest, MonochromeRecordsAreNeutral) {
  WriteIni("");
  Rig rig(MakeModel(kFlagCmos | kFlagRaw8 | kFlagMono), MakeConfig());
  rig.Open();
  PresetRecord r{};
  rig.base->PlbSnapshot(r.data());
  // Colour values that a monochrome camera must not take over: applying the record has to give hue
  // 0 and the neutral saturation of 128, with the monochrome switch on.
  r[preset::kHue] = 50;
  r[preset::kSaturation] = 10;
  r[0] = 'm';
  rig.base->presets().push_back(r);
  ASSERT_EQ(rig.base->PlbApplyRecord(0), 0);
  const PlSettings& s = rig.base->pipeline()->Settings;
  EXPECT_EQ(s.Hue, 0);
  EXPECT_EQ(s.Saturation, 128);
  EXPECT_EQ(s.MonochromeEnable, 1);
}

TEST_F(PlBaseTest, FirstOpenReadsTheStoredSettings) {
  // The stored values differ from the model's defaults, so a key that was not read would show up
  // as the default: TEC=0 stands against a default of 1, Heat=4 against 2. Binning=138 is 0x8A and
  // passes through ReduceBinning.
  WriteIni(
      "FrameRate=2\nBinning=138\nFan=1\nTEC=0\nTECTarget=-200\nHeat=4\nLightSource=30\nBlackLevel=20\n"
      "Denoise=40\nUsmStrength=300\nUsmRadius=5\nUsmThreshold=9\nHdrK=11\nHdrB=12\nHdrThreshold=13\n"
      "GlobalResetMode=1\nPreviewSize=1\n");
  Rig rig(RichModel(), MakeConfig(), kRichCaps);
  rig.base->PlbFirstOpen2();
  const PlBase& b = *rig.base;
  EXPECT_EQ(b.m_speed, 2);
  EXPECT_EQ(b.m_binning, 0x81);  // 0x8A reduced
  EXPECT_EQ(b.m_fan_speed, 1);
  EXPECT_EQ(b.m_tec_on, 0u);
  EXPECT_EQ(b.m_tec_target, -200);
  EXPECT_EQ(b.m_heat, 4);
  EXPECT_EQ(b.m_light_source, 30);
  EXPECT_EQ(b.m_black_level, 20);
  EXPECT_EQ(b.m_denoise, 40);
  EXPECT_EQ(b.m_usm_strength, 300);
  EXPECT_EQ(b.m_usm_radius, 5);
  EXPECT_EQ(b.m_usm_threshold, 9);
  EXPECT_EQ(b.m_hdr_gain, 11);
  EXPECT_EQ(b.m_hdr_offset, 12);
  EXPECT_EQ(b.m_hdr_threshold, 13);
  EXPECT_EQ(b.m_global_reset, 1);
  EXPECT_EQ(b.m_resolution, 1);
  // First open also builds the pipeline, so no separate Open is needed in this case.
  ASSERT_NE(b.pipeline(), nullptr);
}

// A sensor with binning choices: the stored index picks the value (its factors and its
// index) and, where there is more than one, the method.
TEST_F(PlBaseTest, FirstOpenPicksTheStoredBinValueAndMethod) {
  // Only the two lists are replaced; the other calls are still recorded as usual. A Rig brings its
  // own camera, so the loop below connects model, camera and base by hand, and this has to be done
  // before PlbFirstOpen2 reads the lists.
  struct BinningCam : testing::RecordingCam {
    NameList values, methods;
    NameList GetBinningList() override { return values; }
    NameList GetBinningMethodList() override { return methods; }
  };
  struct Case {
    const char* what;
    uint16_t method_count;
    uint8_t bin_x, bin_y, index, method;
  };
  // Stored index 2 picks "3x2", so the factors are 3 across and 2 down. With one method there is
  // nothing to choose and the stored method 1 is ignored, leaving 0.
  const Case cases[] = {{"two methods", 2, 3, 2, 2, 1}, {"one method: none to choose", 1, 3, 2, 2, 0}};
  for (const Case& c : cases) {
    WriteIni("BinValue=2\nBinMethod=1\n");
    ModelRecord m = MakeModel();
    auto config = MakeConfig();
    BinningCam cam;
    cam.m_model = &m;
    cam.values.values = {"1x1", "2x2", "3x2"};
    cam.values.count = 3;
    cam.methods.values = {"sum", "average"};
    // The count decides and not the number of names: in the second case both names are present,
    // but only one is offered.
    cam.methods.count = c.method_count;
    PlBase b(&m, config.get());
    b.m_sensor = &cam;
    b.PlbFirstOpen2();
    EXPECT_EQ(cam.m_bin_x.load(), c.bin_x) << c.what;
    EXPECT_EQ(cam.m_bin_y.load(), c.bin_y) << c.what;
    EXPECT_EQ(b.m_bin_index, c.index) << c.what;
    EXPECT_EQ(b.m_bin_method, c.method) << c.what;
  }
}

TEST_F(PlBaseTest, CloseWritesTheSettingsBack) {
  WriteIni("");
  Rig rig(RichModel(), MakeConfig(), kRichCaps | kCapLowPower);
  rig.Open();
  // Written straight to the field, since only the way from the fields to the configuration is of
  // interest here.
  rig.base->m_binning = 0x83;
  rig.base->SetHeat(6);
  rig.base->SetLightSource(70);
  rig.base->SetTECTarget(-250);
  rig.base->PlbSetBlackLevel(17);
  rig.base->FlushCfg();
  Implcfg& c = *rig.config;
  EXPECT_EQ(c.CfgGetUInt("Binning", 0), 0x83u);
  EXPECT_EQ(c.CfgGetUInt("Heat", 0), 6u);
  EXPECT_EQ(c.CfgGetUInt("LightSource", 0), 70u);
  EXPECT_EQ(c.CfgGetInt("TECTarget", 0), -250);
  EXPECT_EQ(c.CfgGetUInt("BlackLevel", 0), 17u);
  // The fallback of 99 tells a missing key from a stored 0: Fan and TEC carry the model's
  // defaults, FrameRate and LowPower are truly written as 0, and a result of 99 means that the key
  // was left out.
  EXPECT_EQ(c.CfgGetUInt("Fan", 99), 1u);
  EXPECT_EQ(c.CfgGetUInt("TEC", 99), 1u);
  EXPECT_EQ(c.CfgGetUInt("FrameRate", 99), 0u);
  EXPECT_EQ(c.CfgGetUInt("LowPower", 99), 0u);
  EXPECT_EQ(c.CfgGetUInt("Skip", 99), 99u);          // no bin/skip choice on this model
  EXPECT_EQ(c.CfgGetUInt("LowPowerTime", 99), 99u);  // no low-power time on this model
  EXPECT_EQ(c.CfgGetUInt("BBG0", 99), 0u);           // the black balance of the format
}

TEST_F(PlBaseTest, RebuildCarriesTheBlackBalanceAcrossDepths) {
  WriteIni("");
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12);
  m.maxbitdepth = 12;
  Rig rig(m, MakeConfig());
  rig.Open();
  // Holding the first pipeline allows the comparison below and keeps it valid after the base has
  // moved on to another one.
  const PipelineRef first = rig.base->pipeline();
  EXPECT_FALSE(rig.base->PlbInit(RAW8, false));  // nothing differs: kept
  EXPECT_EQ(rig.base->pipeline(), first);
  const uint16_t bb[3] = {3, 4, 5};
  PL_SetBlackBalance(first, bb);
  // Going from 8 to 12 bits scales the black balance by 16: 3 becomes 48 and 5 becomes 80. Going
  // back divides by 16 and gives 3 and 4 again. Only one of the 8-bit and 16-bit pipelines exists
  // at a time, so code that uses pipeline8 or pipeline16 has to expect null.
  ASSERT_TRUE(rig.base->PlbInit(RAW12, false));
  ASSERT_NE(rig.base->pipeline16(), nullptr);
  EXPECT_EQ(rig.base->pipeline8(), nullptr);
  EXPECT_EQ(rig.base->pipeline()->Settings.BlackBalance[0], 48);
  EXPECT_EQ(rig.base->pipeline()->Settings.BlackBalance[2], 80);
  ASSERT_TRUE(rig.base->PlbInit(RAW8, false));
  EXPECT_EQ(rig.base->pipeline()->Settings.BlackBalance[0], 3);
  EXPECT_EQ(rig.base->pipeline()->Settings.BlackBalance[1], 4);
}

TEST_F(PlBaseTest, PixelFormatChangesOnlyBetweenSupportedFormats) {
  WriteIni("");
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12);
  m.maxbitdepth = 12;
  Rig rig(m, MakeConfig());
  rig.Open();
  // An unsupported format is ignored without an error: the call returns nothing, so the field is
  // the only place to see it.
  rig.base->PutPixelFormat(RAW16, true);  // not offered
  EXPECT_EQ(rig.base->m_pixel_format, RAW8);
  rig.base->PutPixelFormat(RAW12, true);
  EXPECT_EQ(rig.base->m_pixel_format, RAW12);
  EXPECT_EQ(rig.config->CfgGetUInt("PixelFormat", 99), uint32_t(RAW12));
  // Two formats: the sensor is told the depth.
  EXPECT_EQ(rig.cam.Matching("SetHighBitDepth"), (Calls{"SetHighBitDepth 1"}));
  // One format only: nothing changes.
  Rig single(MakeModel(), MakeConfig());
  single.Open();
  single.base->PutPixelFormat(RAW12, true);
  EXPECT_EQ(single.base->m_pixel_format, RAW8);
}

TEST_F(PlBaseTest, PresetListSurvivesThroughTheConfiguration) {
  WriteIni("");
  // The white-balance option becomes part of the preset key, so lists saved under different modes
  // stay apart.
  Rig rig(MakeModel(), MakeConfig("wb=rgb;"));
  EXPECT_EQ(rig.base->preset_key(), u"TestCam@WBRGB");
  // An empty store is answered with a code of its own and not with 0, which would mean that a list
  // was loaded.
  EXPECT_EQ(rig.base->PlbLoadPresets(), kPresetNoValue);
  PresetRecord r{};
  r[0] = 'p';
  rig.base->presets().push_back(r);
  ASSERT_EQ(rig.base->PlbSavePresets(), 0);
  EXPECT_FALSE(rig.config->CfgGetBlob("pgt@WBRGB").empty());
  // Emptied in memory, so the record found afterwards can only come from the configuration.
  rig.base->presets().clear();
  ASSERT_EQ(rig.base->PlbLoadPresets(), 0);
  ASSERT_EQ(rig.base->presets().size(), 1u);
  uint8_t out[512];
  EXPECT_EQ(rig.base->PresetGetRecord(0, out)[0], 'p');
  // An index past the end yields a record with an empty name, which callers can treat as free.
  EXPECT_EQ(rig.base->PresetGetRecord(5, out)[0], 0);
}

TEST_F(PlBaseTest, DefectTablesLoadOnceAndKeepTheSerialNumber) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  // An empty body: L = 9 + compressed length, U = 0 needs no stream.
  std::vector<uint8_t> s = {9, 0, 0, 0, '2', 0, 0, 0, 0};
  // 14 + 17 = 31 characters, and with the closing zero 32 bytes. Behind the 9-byte record this
  // makes 41 bytes, just enough for the serial number to be looked for.
  const std::string sn = "AB991231235959" "0123456789ABCDEFG";
  s.insert(s.end(), sn.begin(), sn.end());
  s.push_back(0);
  rig.cam.defect_bytes = s;
  EXPECT_EQ(rig.base->PlbInitDefect(), S_OK);
  EXPECT_EQ(rig.base->PlbInitDefect(), S_FALSE);
  // The second PlbInitDefect must stop at the loaded flag, before it reaches the camera's storage.
  EXPECT_EQ(rig.cam.Matching("ReadDefectList").size(), 1u);
  ASSERT_NE(rig.base->SerialNumber(), nullptr);
  EXPECT_EQ(std::string(rig.base->SerialNumber()), sn);
  // A record claiming more bytes than the storage holds is refused.
  Rig lying(MakeModel(), MakeConfig());
  // The length field says 200 while only 10 bytes exist. The refusal comes before the serial
  // number is looked at, so that stays null as well.
  lying.cam.defect_bytes = {200, 0, 0, 0, '2', 0, 0, 0, 0, 0};
  EXPECT_EQ(lying.base->PlbInitDefect(), E_FAIL);
  EXPECT_EQ(lying.base->SerialNumber(), nullptr);
}

TEST_F(PlBaseTest, ConfigurationBlockInDeviceStorage) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  // 128 bytes is the most the reader can unpack, and the repeating six letters compress well, so
  // this is the largest text that makes the round trip.
  std::vector<uint8_t> text(128);
  for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t("ostrel"[i % 6]);
  rig.base->SaveEEPROMCfg(3, text.data(), uint32_t(text.size()), 200);
  const CfgBlock back = rig.base->LoadEEPROMCfg();
  EXPECT_EQ(back.version, 3);
  EXPECT_EQ(back.bytes, text);
  // Bytes that do not compress into 123 are not written, even with room for more:
  // the block would be unreadable.
  std::vector<uint8_t> noise(128);
  // 97 is odd, so the 128 values are all different and bzip2 finds nothing to shorten. There is
  // room for 395 body bytes, but the limit of 123 applies.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 97 + 13);
  rig.cam.calls.clear();
  rig.base->SaveEEPROMCfg(1, noise.data(), uint32_t(noise.size()), 400);
  EXPECT_TRUE(rig.cam.calls.empty());
  // A length of 124 is refused.
  rig.cam.eeprom[3] = 124;
  rig.cam.eeprom[4] = 0;
  EXPECT_TRUE(rig.base->LoadEEPROMCfg().bytes.empty());
  // A compressed body that does not fit is not written.
  rig.cam.calls.clear();
  // A maximum of 20 leaves 15 bytes for the body after the header, too few even for this text.
  rig.base->SaveEEPROMCfg(1, text.data(), uint32_t(text.size()), 20);
  EXPECT_TRUE(rig.cam.calls.empty());
}

TEST_F(PlBaseTest, SnapshotRecordsTheCameraPartAndAppliesBack) {
  WriteIni("");
  const uint32_t caps = kRichCaps | kCapTailLight | kCapCds;
  Rig rig(RichModel(), MakeConfig(), caps);
  rig.Open();
  PlBase& b = *rig.base;
  b.SetHeat(9);
  b.SetLightSource(33);
  b.SetTECTarget(-321);
  b.PlbSetBlackLevel(7);
  b.SetCDS(44);
  // These fields are set without their setters; the snapshot reads the fields, so nothing needs to
  // be pushed first.
  b.m_taillight = 0;
  b.m_binning = 0x82;
  b.m_trigger_time = 123456;
  PresetRecord r{};
  b.PlbSnapshot(r.data());
  // Record fields are little endian. They are put together from single bytes, so neither alignment
  // nor the host's byte order matters.
  auto u16 = [&r](size_t at) { return uint32_t(r[at] | r[at + 1] << 8); };
  auto u32 = [&u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(r[preset::kHeat], 9);
  EXPECT_EQ(r[preset::kLightSource], 33);
  EXPECT_EQ(int32_t(u32(preset::kTecTarget)), -321);
  EXPECT_EQ(u16(preset::kBlackLevel), 7u);
  EXPECT_EQ(r[preset::kCds], 44);
  // The record keeps the taillight inverted: 1 means off, and m_taillight 0 is therefore stored as
  // 1.
  EXPECT_EQ(r[preset::kTaillightOff], 1);
  EXPECT_EQ(r[preset::kBinning], 0x82);
  EXPECT_EQ(u32(preset::kTriggerTime), 123456u);
  EXPECT_EQ(r[preset::kFormatMark], 'F');
  EXPECT_EQ(r[0], 0);  // the name is the caller's

  // Changed afterwards, the snapshot brings them back.
  r[0] = 's';
  b.presets().push_back(r);
  // Each value is moved away from the snapshot. Otherwise the checks after applying would pass
  // even if the record were ignored.
  b.SetHeat(1);
  b.SetTECTarget(0);
  b.m_taillight = 1;
  b.m_binning = 1;
  rig.cam.calls.clear();
  ASSERT_EQ(b.PlbApplyRecord(0), 0);
  EXPECT_EQ(b.m_heat, 9);
  EXPECT_EQ(b.m_tec_target, -321);
  EXPECT_EQ(b.m_binning, 0x82);
  EXPECT_EQ(b.m_taillight, 0);
  EXPECT_EQ(rig.cam.Matching("SetTaillight"), (Calls{"SetTaillight 0"}));
  EXPECT_EQ(rig.cam.Matching("SetHeat"), (Calls{"SetHeat 9"}));
}

TEST_F(PlBaseTest, DevicesThatAreNotUsbCamerasGetTheirOwnSettingsAtFirstOpen) {
  WriteIni("LowPower=1\nCDS=7\nBitRange=12\nTaillight=0\n");
  const uint64_t transport = 1ull << 45;
  // The transport bit makes this a device that is not a USB camera, which is what lets the stored
  // settings go out at first open.
  Rig rig(MakeModel(kColourSensor | transport | kFlagLowNoise), MakeConfig(),
          kCapLowPower | kCapCds | kCapBitRange | kCapTailLight);
  rig.base->PlbFirstOpen2();
  // The defect read is not part of the order under test, so it is taken out of the record before
  // the comparison.
  std::erase(rig.cam.calls, "ReadDefectList");
  // The taillight is pushed at once when read, then the device's own settings in order.
  EXPECT_EQ(rig.cam.calls, (Calls{"SetTaillight 0", "SetLowNoiseInternal 0", "SetLowPower 1", "SetCDS 7",
                                  "SetBitRange 12", "SetTaillight 0"}));
  // A USB camera with the same ini text: the settings are not sent to it at first open, and
  // reading the defect list is its only call.
  Rig usb(MakeModel(kColourSensor | kFlagLowNoise), MakeConfig(), kCapLowPower | kCapCds | kCapBitRange);
  usb.base->PlbFirstOpen2();
  EXPECT_EQ(usb.cam.calls, (Calls{"ReadDefectList"}));
}

TEST_F(PlBaseTest, StartOfABandwidthModel) {
  WriteIni("");
  ModelRecord m = MakeModel(kColourSensor | kFlagBandwidthMode);
  m.info.maxspeed = 3;
  m.defspeed = 1;
  Rig rig(m, MakeConfig());
  rig.cam.max_frame_rate = 1000;
  rig.cam.min_frame_rate = 10;
  rig.Open();
  // Bandwidth mode (the model's default): the stored bandwidth and the fixed precise value.
  ASSERT_EQ(rig.base->m_bandwidth_mode, 1);
  rig.base->InitPipeLineStep2();
  ASSERT_FALSE(rig.cam.calls.empty());
  // In bandwidth mode the stored bandwidth of 100 is sent first, and the speed does not influence
  // it.
  EXPECT_EQ(rig.cam.calls.front(), "SetBandwidth 100 0");
  EXPECT_EQ(rig.base->m_precise, 900u);  // FixPrecise(0): 90 % of the maximum
  // Otherwise the bandwidth follows the speed and the precise value is the maximum.
  rig.cam.calls.clear();
  // With the mode off, the default speed of 1 in a range of 0..3 gives a bandwidth of 50, and the
  // precise value rises from 900 to the camera's maximum of 1000.
  rig.base->m_bandwidth_mode = 0;
  rig.base->InitPipeLineStep2();
  EXPECT_EQ(rig.cam.calls.front(), "SetBandwidth 50 0");
  EXPECT_EQ(rig.base->m_precise, 1000u);
}

TEST_F(PlBaseTest, CameraSideProcessorGetsItsSettingsAtStart) {
  WriteIni("");
  struct Case {
    const char* name;
    bool raw;
    uint8_t depth;
    uint8_t format;
    Calls want;
  };
  // The raw option turns the ISP condition off: white balance, black balance, matrix and
  // gamma are neutralised and nothing else goes out. Otherwise the pipeline drives them:
  // its matrix, then its tone table at the camera's depth (which the camera takes only
  // above 8 bits, from either pipeline) and its white-balance gains, rebuilt although
  // nothing changed.
  const Case cases[] = {
      {"raw", true, 12, RAW8, {"IspSetWB 256", "IspSetBB 0", "IspSetMatrix", "IspSetGamma 12"}},
      {"processed, 8-bit camera", false, 8, RAW8, {"IspSetMatrix", "IspSetWB 256"}},
      {"processed, 12-bit camera in RAW8", false, 12, RAW8, {"IspSetMatrix", "IspSetGamma 12", "IspSetWB 256"}},
      {"processed, 12-bit camera in RAW12", false, 12, RAW12, {"IspSetMatrix", "IspSetGamma 12", "IspSetWB 256"}},
  };
  for (const Case& c : cases) {
    // The 12-bit flag is added only for the deeper camera, so in the 8-bit case the offered
    // formats and maxbitdepth agree.
    ModelRecord m = MakeModel(kColourSensor | kFlagIsp | kFlagRaw8 | (c.depth > 8 ? kFlagRaw12 : 0));
    m.maxbitdepth = c.depth;
    m.defpixelformat = c.format;
    Rig rig(m, MakeConfig());
    // Has to be set before Open, since the pipeline is built from the configuration there.
    rig.config->raw = c.raw;
    rig.Open();
    ASSERT_EQ(rig.base->m_pixel_format, c.format) << c.name;
    // Switched on by hand after the open, and the calls recorded so far are dropped, so only what
    // PlbApplyIspSettings sends is compared.
    rig.base->m_isp = 1;
    rig.cam.calls.clear();
    rig.base->PlbApplyIspSettings();
    EXPECT_EQ(rig.cam.Matching("Isp"), c.want) << c.name;
  }
}

// The rectangles go to the camera in the frame it delivers: the sensor's effective
// rectangle (else the whole binned frame), mirrored in the binned height when the
// output is upside down; a rectangle outside that region is not sent.
TEST_F(PlBaseTest, CameraSideRectanglesAreInTheSensorsWindow) {
  WriteIni("");
  struct Case {
    const char* name;
    RoiRect sensor;
    uint8_t upside_down;
    std::array<int32_t, 4> ae;
    Calls want;  // x, width, y from the region's bottom, height
  };
  // The rectangle is left, top, right, bottom. In the whole frame, 48 rows high, {8, 4, 24, 20}
  // gives x 8, width 16, y 48 - 20 = 28 and height 16. In the window {16, 4, 48, 36}, {20, 14, 40,
  // 30} gives x 20 - 16 = 4, width 20, y 36 - 30 = 6 and height 16. The last row starts at 2, left
  // of the window's 16, so nothing is sent.
  const Case cases[] = {
      {"whole frame", {}, 0, {8, 4, 24, 20}, {"IspSetAERect 8 16 28 16"}},
      {"whole frame upside down", {}, 1, {8, 4, 24, 20}, {"IspSetAERect 8 16 28 16"}},
      {"window", {16, 4, 48, 36}, 0, {20, 14, 40, 30}, {"IspSetAERect 4 20 6 16"}},
      // The window is in the picture's rows whichever way the picture's memory runs.
      {"window upside down", {16, 4, 48, 36}, 1, {20, 14, 40, 30}, {"IspSetAERect 4 20 6 16"}},
      {"outside the window", {16, 4, 48, 36}, 0, {2, 14, 40, 30}, {}},
  };
  for (const Case& c : cases) {
    Rig rig(MakeModel(kColourSensor | kFlagIsp), MakeConfig());
    rig.Open();
    rig.base->m_isp = 1;
    rig.base->m_upside_down = c.upside_down;
    rig.cam.SetRoi(c.sensor);
    // Put straight into the pipeline's pixel rectangle, so no setter can align or limit the
    // numbers before they are converted.
    std::copy(c.ae.begin(), c.ae.end(), rig.base->pipeline()->AeRectPx);
    rig.cam.calls.clear();
    rig.base->PlbSetIspRects();
    EXPECT_EQ(rig.cam.Matching("IspSetAERect"), c.want) << c.name;
  }
}

// Every pipeline is told which raw formats the camera offers.
TEST_F(PlBaseTest, PipelineKeepsTheSupportedFormats) {
  WriteIni("");
  Rig rig(MakeModel(kColourSensor | kFlagRaw8 | kFlagRaw12), MakeConfig());
  rig.Open();
  const auto p = rig.base->pipeline();
  ASSERT_NE(p, nullptr);
  // The comparison runs over the length of m_supported, so the pipeline's array must have at least
  // as many entries.
  EXPECT_TRUE(std::equal(rig.base->m_supported.begin(), rig.base->m_supported.end(), p->SensorInfo));
  EXPECT_EQ(p->SensorInfo[RAW12], 1);
  EXPECT_EQ(p->SensorInfo[RAW16], 0);
}

}  // namespace
// The sensor's overclock maximum (0 = no overclock) bounds the stored value, both when
// first open reads it and when a stored record is sanitized.
TEST_F(PlBaseTest, OverclockIsBoundedByTheSensorsMaximum) {
  struct Case {
    uint8_t maximum, stored, want;
  };
  // The result is the smaller of the stored value and the maximum: 2 with a maximum of 1 gives 1,
  // 7 with 3 gives 3, and a maximum of 0 always gives 0.
  const Case cases[] = {{0, 2, 0}, {1, 2, 1}, {3, 2, 2}, {3, 7, 3}};
  for (const Case& c : cases) {
    WriteIni("Overclock=" + std::to_string(c.stored) + "\n");
    Rig rig(RichModel(), MakeConfig(), kRichCaps);
    // The maximum has to be in place before first open, which applies it while reading the stored
    // value.
    rig.cam.overclock = c.maximum;
    rig.base->PlbFirstOpen2();
    EXPECT_EQ(rig.base->m_overclock, c.want) << "maximum " << int(c.maximum) << ", stored " << int(c.stored);

    rig.base->InitPipeLineStep1(0);
    PresetRecord r{};
    rig.base->PlbDefaultRecord(r.data());
    // The raw value is put back into the record, so the sanitizer has to apply the bound itself
    // and cannot rely on the field that was limited at first open.
    r[preset::kOverclock] = c.stored;
    rig.base->PlbSanitizeRecord(r.data(), 0);
    EXPECT_EQ(r[preset::kOverclock], c.want) << "record, maximum " << int(c.maximum);
  }
}

}  // namespace ostrel
