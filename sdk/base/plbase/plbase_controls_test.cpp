/*
 * Exercises the PlBase setters for white balance, level range, self trigger, sensor switches, the
 * precise value and pixel format against a camera that records its calls. A test first writes the
 * stored settings with WriteIni, then builds a Rig from a model record and a config, and mostly
 * opens it before calling the setters. The outcome is read from the returned HRESULT, the members
 * of the base, the keys in rig.config and the calls listed in rig.cam. Many expectations depend on
 * what earlier calls in the same test stored, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/plbase/plbase_test_support.h"

namespace ostrel {
namespace {

using testing::kColourSensor;
using testing::MakeModel;
using testing::PlBaseTest;
using testing::Rig;
using Calls = std::vector<std::string>;

TEST_F(PlBaseTest, TemperatureAndTint) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  EXPECT_EQ(rig.base->SetTempTint(6503, 1000), E_UNEXPECTED);  // valid, but no pipeline yet
  rig.Open();
  struct Case {
    int32_t temp, tint;
    HRESULT want;
  };
  // The order counts: the second 5000/1200 gives S_FALSE only because the first one was just
  // stored. 1999 and 2501 fall outside the accepted ranges, while 15000 with 200 is still inside
  // them.
  const Case cases[] = {{5000, 1200, S_OK}, {5000, 1200, S_FALSE}, {1999, 1000, E_INVALIDARG},
                        {6503, 2501, E_INVALIDARG}, {15000, 200, S_OK}};
  for (const Case& c : cases) EXPECT_EQ(rig.base->SetTempTint(c.temp, c.tint), c.want) << c.temp << " " << c.tint;
  // The key holds the last accepted temperature; the two refused pairs before it left nothing
  // behind.
  EXPECT_EQ(rig.config->CfgGetInt("WhiteBalanceTemp", 0), 15000);
  Rig rgb(MakeModel(), MakeConfig("wb=rgb;"));
  rgb.Open();
  EXPECT_EQ(rgb.base->SetTempTint(6503, 1000), E_NOTIMPL);
}

TEST_F(PlBaseTest, LevelRangeInThePipeline) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  rig.Open();
  // Channel 0 is inverted on purpose (low 10, high 5) and is expected to come out as the full
  // range 0 to 255. The other three channels are in order and keep 10 and 200.
  const uint16_t low[4] = {10, 10, 10, 10}, high[4] = {5, 200, 200, 200};
  ASSERT_EQ(rig.base->SetLevelRangeV2(0, nullptr, low, high), S_OK);
  const PlSettings& s = rig.base->pipeline()->Settings;
  EXPECT_EQ(s.LevelRangeLow[0], 0);
  EXPECT_EQ(s.LevelRangeHigh[0], 255);
  for (int c = 1; c < 4; ++c) {
    EXPECT_EQ(s.LevelRangeLow[c], 10);
    EXPECT_EQ(s.LevelRangeHigh[c], 200);
  }
  EXPECT_EQ(rig.base->SetLevelRangeV2(0, nullptr, nullptr, high), E_POINTER);
  EXPECT_EQ(rig.base->SetLevelRangeV2(2, nullptr, low, high), E_INVALIDARG);
  EXPECT_EQ(rig.base->SetLevelRangeV2(1, nullptr, nullptr, nullptr), S_OK);  // from the histograms
  // This model lacks kFlagHwLevelRange, so the levels stay in the pipeline settings and the sensor
  // hears nothing.
  EXPECT_TRUE(rig.cam.calls.empty());
}

// A call refused for a missing pointer or an unknown mode changes nothing, the
// rectangle included; automatic mode is accepted also before a pipeline exists.
TEST_F(PlBaseTest, ARefusedLevelRangeLeavesTheSettingsAsTheyWere) {
  WriteIni("");
  Rig rig(MakeModel(kColourSensor | kFlagHwLevelRange), MakeConfig());
  rig.Open();
  const uint16_t low[4] = {1, 2, 3, 4}, high[4] = {200, 201, 202, 203};
  // The two rectangles differ so that a refused call which still stored its rectangle would show
  // up in the comparison with kept.
  const RoiRect kept{0, 0, 32, 24}, other{2, 2, 16, 16};
  ASSERT_EQ(rig.base->SetLevelRangeV2(0, &kept, low, high), S_OK);
  struct Case {
    int16_t mode;
    bool levels;
    HRESULT want;
  };
  for (const Case& c : {Case{0, false, E_POINTER}, Case{-2, false, E_POINTER}, Case{7, true, E_INVALIDARG},
                        Case{-3, true, E_INVALIDARG}}) {
    // Only the low array is ever withheld; one missing array is enough for E_POINTER, and that
    // holds for mode -2 as well as for mode 0.
    EXPECT_EQ(rig.base->SetLevelRangeV2(c.mode, &other, c.levels ? low : nullptr, high), c.want) << c.mode;
    EXPECT_EQ(rig.base->m_level_range_rect, kept) << c.mode;
    EXPECT_EQ(rig.base->m_level_range_mode, 0) << c.mode;
  }

  Rig plain(MakeModel(), MakeConfig());
  ASSERT_EQ(plain.base->pipeline(), nullptr);
  EXPECT_EQ(plain.base->SetLevelRangeV2(1, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(PlBaseTest, HardwareLevelRange) {
  WriteIni("");
  Rig rig(MakeModel(kColourSensor | kFlagHwLevelRange), MakeConfig());
  const uint16_t low[4] = {1, 2, 3, 4}, high[4] = {200, 201, 202, 203};
  EXPECT_EQ(rig.base->SetLevelRangeV2(0, nullptr, low, high), S_FALSE);  // stored, device not open
  rig.Open();
  // One column wider than the 64 by 48 rectangle that is accepted next, so it tests the exact
  // edge.
  const RoiRect too_wide{0, 0, 65, 48};
  EXPECT_EQ(rig.base->SetLevelRangeV2(0, &too_wide, low, high), E_INVALIDARG);
  const RoiRect fits{0, 0, 64, 48};
  EXPECT_EQ(rig.base->SetLevelRangeV2(0, &fits, low, high), S_OK);
  EXPECT_EQ(rig.base->SetLevelRangeV2(-2, nullptr, low, high), S_OK);
  EXPECT_EQ(rig.base->SetLevelRangeV2(5, nullptr, low, high), E_INVALIDARG);
  // Mode 0 sends the given levels, -2 opens the camera's range fully (low 0, high 255).
  EXPECT_EQ(rig.cam.Matching("bWriteLevelRange"), (Calls{"bWriteLevelRange 0 1200", "bWriteLevelRange 0 255"}));
  // The cast to int16_t makes the comparison hold whether the key reads back as -2 or as its
  // unsigned 16-bit form 65534.
  EXPECT_EQ(int16_t(rig.config->CfgGetInt("LevelRange", 9)), -2);
  // The four channel levels are packed one byte each with channel 0 lowest, so 1, 2, 3, 4 reads as
  // 0x04030201.
  EXPECT_EQ(rig.config->CfgGetUInt("LevelRangeLow", 0), 0x04030201u);

  // Automatic once: only the second measured range is kept for the next open.
  ASSERT_EQ(rig.base->SetLevelRangeV2(1, nullptr, nullptr, nullptr), S_OK);
  const uint8_t m_low[4] = {9, 9, 9, 9}, m_high[4] = {99, 99, 99, 99};
  const uint8_t later_low[4] = {7, 7, 7, 7};
  rig.base->SaveLevelRange(later_low, m_high);
  EXPECT_EQ(int16_t(rig.config->CfgGetInt("LevelRange", 9)), -2);  // the first report is not saved
  rig.base->SaveLevelRange(m_low, m_high);
  // The mode is saved as 0, not 1, so the next open takes the measured levels as given ones
  // instead of measuring again.
  EXPECT_EQ(rig.config->CfgGetInt("LevelRange", 9), 0);
  EXPECT_EQ(rig.config->CfgGetUInt("LevelRangeLow", 0), 0x09090909u);
  rig.base->SaveLevelRange(later_low, m_high);
  EXPECT_EQ(rig.config->CfgGetUInt("LevelRangeLow", 0), 0x09090909u);  // later ones are not
}

TEST_F(PlBaseTest, StoredLevelRangeIsAppliedAtStart) {
  struct Case {
    const char* stored;
    int16_t mode;
  };
  // A stored 1 comes back as mode 0, and 65534 is -2 written as an unsigned 16-bit number. The
  // level keys used below unpack to 1 and 200 in all four channels.
  const Case cases[] = {{"1", 0}, {"2", 2}, {"-2", -2}, {"65534", -2}};
  for (const Case& c : cases) {
    WriteIni(std::string("LevelRange=") + c.stored + "\nLevelRangeLow=16843009\nLevelRangeHigh=3368601800\n");
    Rig rig(MakeModel(kColourSensor | kFlagHwLevelRange), MakeConfig());
    rig.Open();
    rig.base->InitPipeLineStep2();
    EXPECT_EQ(rig.base->m_level_range_mode, c.mode) << c.stored;
  }
}

TEST_F(PlBaseTest, SelfTriggerChecksItsParameters) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  rig.Open();
  // Builds the 36-byte parameter block: seven 32-bit words in bytes 0 to 27, with the width at
  // offset 8 and the time at 24, then the gain at 28 and the count at both 30 and 32. The last two
  // bytes stay zero.
  auto make = [](uint32_t width, uint32_t time, uint16_t gain, uint16_t count) {
    std::vector<uint8_t> p(36, 0);
    const uint32_t v[7] = {0, 0, width, 10, 5, 6, time};
    std::memcpy(p.data(), v, sizeof v);
    std::memcpy(p.data() + 28, &gain, 2);
    std::memcpy(p.data() + 30, &count, 2);
    std::memcpy(p.data() + 32, &count, 2);
    return p;
  };
  struct Case {
    std::vector<uint8_t> p;
    HRESULT want;
  };
  // The first and last entries are identical. The last one gives S_FALSE because the first was
  // remembered despite its E_NOTIMPL, and the refused blocks in between did not replace it.
  const Case cases[] = {
      {make(64, 20000, 200, 1), E_NOTIMPL},      // valid; the recording sensor has no slot
      {make(65, 20000, 200, 1), E_INVALIDARG},    // wider than the frame
      {make(64, 1000001, 200, 1), E_INVALIDARG},  // beyond the exposure maximum
      {make(64, 20000, 99, 1), E_INVALIDARG},     // below the gain range
      {make(64, 20000, 200, 0), E_INVALIDARG},
      {make(64, 20000, 200, 1001), E_INVALIDARG},
      {make(64, 20000, 200, 1), S_FALSE},         // the same parameters again
  };
  for (const Case& c : cases) EXPECT_EQ(rig.base->SetSelfTrigger(c.p.data()), c.want);
}

TEST_F(PlBaseTest, SimpleSettingsStoreAndPushWhileOpen) {
  WriteIni("");
  Rig rig(MakeModel(kColourSensor | kFlagBinSkip | kFlagCg | kFlagLowNoise), MakeConfig());
  EXPECT_EQ(rig.base->SetCDS(5), S_FALSE);  // stored, not pushed before the open
  EXPECT_EQ(rig.base->m_cds, 5);
  rig.Open();
  EXPECT_EQ(rig.base->SetBinSkipMode(true), S_OK);  // resolution 0: stored only
  EXPECT_TRUE(rig.cam.calls.empty());
  EXPECT_EQ(rig.base->SetBinSkipMode(true), S_FALSE);
  // Starting at resolution 1 makes the following bin-skip change reach the sensor. The calls made
  // by the start itself are cleared so that the list below holds just the setters' own.
  rig.base->InitPipeLineStep1(1);
  rig.cam.calls.clear();
  EXPECT_EQ(rig.base->SetBinSkipMode(false), S_OK);
  EXPECT_EQ(rig.base->SetCG(3), S_OK);
  EXPECT_EQ(rig.base->PlbGetCG(), 3);
  EXPECT_EQ(rig.base->SetLowNoise(true), S_OK);
  EXPECT_TRUE(rig.base->PlbIsLowNoise());
  EXPECT_EQ(rig.base->SetGlobalReset(true), S_OK);
  EXPECT_EQ(rig.base->SetGlobalReset(true), S_FALSE);
  EXPECT_EQ(rig.base->SetOverclock(2), S_OK);
  // Compares the whole list, order included, so it also proves that the repeated SetGlobalReset
  // sent nothing.
  EXPECT_EQ(rig.cam.calls, (Calls{"SetBinSkipMode 0", "SetConversionGain 3", "SetLowNoiseInternal 1",
                                  "SetGlobalReset 1", "SetOverclock 2"}));
  EXPECT_EQ(rig.config->CfgGetInt("GlobalResetMode", 0), 1);
  EXPECT_EQ(rig.config->CfgGetUInt("Overclock", 0), 2u);
  // Without the model flags these setters answer E_NOTIMPL, even though the device is not open.
  Rig plain(MakeModel(), MakeConfig());
  EXPECT_EQ(plain.base->SetCG(1), E_NOTIMPL);
  EXPECT_EQ(plain.base->SetLowNoise(true), E_NOTIMPL);
  EXPECT_EQ(plain.base->SetBinSkipMode(true), E_NOTIMPL);
  EXPECT_EQ(plain.base->SetLowPower(true), E_NOTIMPL);
}

TEST_F(PlBaseTest, ARefusedBinSkipChangeIsAnsweredAndTheChoiceKept) {
  WriteIni("");
  Rig rig(MakeModel(kFlagBinSkip), MakeConfig());
  rig.Open();
  rig.base->InitPipeLineStep1(1);
  rig.cam.bin_skip_result = HRESULT(0x80004005);
  EXPECT_EQ(rig.base->SetBinSkipMode(true), HRESULT(0x80004005));
  EXPECT_EQ(rig.base->m_skip, 1);  // applied again at the next start
  // The repeat is compared with the kept choice, not with what the sensor accepted, hence S_FALSE
  // instead of the failure again.
  EXPECT_EQ(rig.base->SetBinSkipMode(true), S_FALSE);
}

TEST_F(PlBaseTest, ResolutionOpenRereadsThePreciseValueOnlyWhileZero) {
  WriteIni("Precise01=700\nPrecise00=600\n");
  Rig rig(MakeModel(kColourSensor | kFlagBandwidthMode), MakeConfig());
  // Raises the sensor's ceiling above both stored values, so 600 and 700 are not cut down by the
  // range.
  rig.cam.max_frame_rate = 1000;
  rig.base->PlbFirstOpen2();
  // The last digit of the key follows the resolution: the first open reads Precise00, and the
  // start at resolution 1 below reads Precise01.
  EXPECT_EQ(rig.base->m_precise, 600u);
  rig.base->m_precise = 0;
  rig.base->InitPipeLineStep1(1);
  EXPECT_EQ(rig.base->m_precise, 700u);
  rig.base->InitPipeLineStep1(0);
  EXPECT_EQ(rig.base->m_precise, 700u);  // not zero: kept
}

TEST_F(PlBaseTest, StoredFormatExcludedAtTheResolutionIsIgnored) {
  WriteIni("PixelFormat0=2\n");
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12);
  m.maxbitdepth = 12;
  Rig rig(m, MakeConfig());
  FormatList excluded;
  excluded.values[0] = 2;
  excluded.count = 1;
  // The lists are ordered by resolution: format 2 is excluded at resolution 0, and nothing is
  // excluded at resolution 1.
  rig.cam.excluded = {excluded, FormatList{}};
  rig.base->PlbFirstOpen2();
  EXPECT_EQ(rig.base->m_pixel_format, 0);
  // At start, an excluded format gives way to the stored or the default one.
  rig.base->EpfPixelFormat(0);
  EXPECT_EQ(rig.base->m_pixel_format, 0);
}

TEST_F(PlBaseTest, ThreeFormatsTellTheSensorTheFormat) {
  WriteIni("");
  // With three raw formats on the model the sensor is told the format itself through
  // SetPixelFormat, and SetHighBitDepth is not used.
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw10 | kFlagRaw12);
  m.maxbitdepth = 12;
  Rig rig(m, MakeConfig());
  rig.Open();
  rig.base->PutPixelFormat(2, true);
  EXPECT_EQ(rig.cam.Matching("SetPixelFormat"), (Calls{"SetPixelFormat 2"}));
  EXPECT_TRUE(rig.cam.Matching("SetHighBitDepth").empty());
  rig.cam.calls.clear();
  rig.base->PutPixelFormat(1, false);  // not started: only the format and its key change
  EXPECT_EQ(rig.base->m_pixel_format, 1);
  EXPECT_TRUE(rig.cam.calls.empty());
}

}  // namespace
}  // namespace ostrel
