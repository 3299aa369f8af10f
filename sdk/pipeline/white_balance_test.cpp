/*
 * Checks the conversion between temperature/tint and gains, the table and camera-gain arithmetic,
 * and the pipeline calls that apply them. The arithmetic tests compare fixed vectors, while the
 * fixture tests build a pipeline with a callback recorder and a configuration, then look at the
 * published tables, the recorded camera gains and the saved settings. A PlBuild has to go out of
 * scope before its camera callback is checked.
 */
#include "pipeline/white_balance.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "base/config/config_test_support.h"
#include "base/config/implcfg.h"
#include "ostrel.h"
#include "pipeline/colour_temperature.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;
using Gains = std::array<int32_t, 3>;

// Temperatures of 1000 and 2000 give identical gains because the input is held at the lower limit.
// The return value is the green gain.
TEST(TempTint, ToGainVectors) {
  struct Case {
    int32_t temp, tint;
    Gains gains;
  };
  const Case cases[] = {
      {6503, 1000, {256, 256, 256}}, {6503, 500, {256, 128, 256}},  {6500, 1000, {256, 256, 256}},
      {1000, 1000, {256, 1014, 11267}}, {2000, 1000, {256, 1014, 11267}}, {15000, 1000, {587, 426, 256}},
      {5000, 1000, {256, 308, 417}},  {3000, 200, {256, 106, 1737}},
  };
  for (const Case& c : cases) {
    Gains g{};
    EXPECT_EQ(TempTintToGain(c.temp, c.tint, g.data()), c.gains[1]);
    EXPECT_EQ(g, c.gains) << c.temp << ", " << c.tint;
  }
  // Out-of-range input has to match the upper corner, 15000 and 2500, in all three gains.
  Gains clamped{}, edge{};
  TempTintToGain(20000, 3000, clamped.data());
  TempTintToGain(15000, 2500, edge.data());
  EXPECT_EQ(clamped, edge);
}

// Only ratios matter, so 128 each and 256 each both give 6503 and 1000. The last case shows that a
// rejected result is still written: its tint of 198 lies just under the limit of 200.
TEST(TempTint, FromGainVectors) {
  struct Case {
    Gains gains;
    int32_t temp, tint;
    bool valid;
  };
  const Case cases[] = {
      {{256, 256, 256}, 6503, 1000, true}, {{128, 128, 128}, 6503, 1000, true},
      {{256, 1014, 11267}, 2003, 1005, true}, {{256, 106, 1737}, 2999, 198, false},
  };
  for (const Case& c : cases) {
    int32_t temp = 0, tint = 0;
    EXPECT_EQ(GainToTempTint(c.gains.data(), &temp, &tint), c.valid);
    EXPECT_EQ(temp, c.temp);
    EXPECT_EQ(tint, c.tint);
  }
  // Zero and negative gains give some answer, never a crash or overflow.
  const Gains odd = {0, -5, 256};
  int32_t temp = 0, tint = 0;
  GainToTempTint(odd.data(), &temp, &tint);
  EXPECT_GE(temp, 2000);
  EXPECT_LE(temp, 15000);
}

// The exported forms add null checks and turn the validity result into S_OK or E_INVALIDARG; the
// outputs are filled in even for the latter.
TEST(TempTint, Exports) {
  int32_t g[3] = {};
  EXPECT_EQ(Ostrel_TempTint2Gain(5000, 1000, g), 308);
  EXPECT_EQ(g[2], 417);
  EXPECT_EQ(Ostrel_TempTint2Gain(5000, 1000, nullptr), E_POINTER);
  int32_t temp = 0, tint = 0;
  const int32_t ok[3] = {256, 1014, 11267};
  EXPECT_EQ(Ostrel_Gain2TempTint(ok, &temp, &tint), S_OK);
  EXPECT_EQ(temp, 2003);
  const int32_t edge[3] = {256, 106, 1737};
  EXPECT_EQ(Ostrel_Gain2TempTint(edge, &temp, &tint), E_INVALIDARG);
  EXPECT_EQ(tint, 198);
  EXPECT_EQ(Ostrel_Gain2TempTint(ok, nullptr, &tint), E_POINTER);
}

TEST(WbLut, RatiosOfTheSmallestGain) {
  uint8_t r[256], g[256], b[256];
  // Red is twice the minimum, so its table doubles each index until it caps at 255; the other two
  // are identity tables.
  const int64_t gains[3] = {512 * 256, 256 * 256, 256 * 256};
  BuildWbLut(gains, r, g, b, 8);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(r[i], std::min(255, 2 * i));
    ASSERT_EQ(g[i], i);
    ASSERT_EQ(b[i], i);
  }
  // A minimum of 0 makes every factor 1, hence green passes 200 through despite its gain of 300.
  const int64_t bad[3] = {0, 300, 200};
  BuildWbLut(bad, r, g, b, 8);
  EXPECT_EQ(g[200], 200);
}

TEST(WbLut, CameraGainsIn64Bits) {
  struct Case {
    std::array<int64_t, 3> e;
    Gains out;
  };
  const Case cases[] = {
      {{300, 200, 100}, {768, 512, 256}},
      {{70000, 256, 256}, {256, 256, 256}},
      {{0, 256, 512}, {256, 256, 256}},
      // 2^23 and more: E x 256 does not fit 32 bits, the ratio is still 2.
      {{int64_t(1) << 24, int64_t(1) << 23, int64_t(1) << 23}, {512, 256, 256}},
      // The product of two full i32 gains.
      {{int64_t(INT32_MAX) * 3, int64_t(INT32_MAX) * 2, int64_t(INT32_MAX) * 2}, {384, 256, 256}},
  };
  for (const Case& c : cases) {
    Gains out{};
    CameraWbGains(c.e.data(), out.data());
    EXPECT_EQ(out, c.out);
  }
}

class WhiteBalanceTest : public ostrel::testing::ConfigTest {
 protected:
  PipelinePtr Make(const ModelRecord& model, const char* params) {
    // The pipeline record keeps a plain pointer to this configuration, so a second Make in one
    // test would free the one an earlier pipeline uses.
    cfg_ = std::make_unique<Implcfg>("M", std::string(params) + "ini=" + WriteFile("w.ini", "\n"));
    PlCreateRecord r = MakeRecord(model, rec_);
    r.Cfg = cfg_.get();
    return PipelinePtr(PL_New(r));
  }
  CallbackRecorder rec_;
  std::unique_ptr<Implcfg> cfg_;
};

TEST_F(WhiteBalanceTest, UpdateOnIspModelSendsCameraGains) {
  const ModelRecord isp = testing::IspModel(8);
  PipelinePtr p = Make(isp, "");
  // Drops whatever creation recorded, so that the size check below counts just this update.
  rec_.wb_gains.clear();
  p->WbGain[0] = 512;
  {
    // The inner scope ends the build, and with it the deferred callback has run before the checks.
    PlBuild build(*p);
    UpdateWBGain(*p, build);
  }
  auto wb = p->Tables8.Wb.load();
  EXPECT_EQ(wb->WbActive, 1);
  EXPECT_EQ(wb->OutLut[0][127], 254);
  EXPECT_EQ(wb->OutLut[0][128], 255);
  ASSERT_EQ(rec_.wb_gains.size(), 1u);
  EXPECT_EQ(rec_.wb_gains[0], (Gains{512, 256, 256}));
  // Equal gains again: the active flag drops and the camera gets unit gains, while the doubled
  // table remains.
  p->WbGain[0] = 256;
  {
    PlBuild build(*p);
    UpdateWBGain(*p, build);
  }
  EXPECT_EQ(p->Tables8.Wb.load()->WbActive, 0);
  EXPECT_EQ(p->Tables8.Wb.load()->OutLut[0][128], 255);  // tables kept
  EXPECT_EQ(rec_.wb_gains.back(), (Gains{256, 256, 256}));
  // Initial gains of 2^23 and more: the effective product needs 64 bits.
  const int32_t big[3] = {1 << 24, 1 << 23, 1 << 23};
  PL_SetInitWbGain(p.get(), big);
  EXPECT_EQ(rec_.wb_gains.back(), (Gains{512, 256, 256}));
  EXPECT_EQ(p->Tables8.Wb.load()->OutLut[0][100], 200);
}

TEST_F(WhiteBalanceTest, FinishAwbOnceInRgbMode) {
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p = Make(colour, "wb=rgb;");
  // The means are 100, 200 and 50, giving gains 512, 256 and 1024. Scaled so that the largest is
  // 128, they become 64, 32 and 128.
  FinishAwbOnce(*p, 100.0 * 10, 200.0 * 10, 50.0 * 10, 10, 10, 10);
  EXPECT_EQ((Gains{p->WbGain[0], p->WbGain[1], p->WbGain[2]}), (Gains{64, 32, 128}));
  EXPECT_EQ(cfg_->CfgGetInt("WBGainR", 0), -64);
  EXPECT_EQ(cfg_->CfgGetInt("WBGainG", 0), -96);
  EXPECT_EQ(cfg_->CfgGetInt("WBGainB", 9), 0);
  struct Case {
    Gains in, out;
  };
  // Covers rounding (200 of 300 is 85.3, so 85), equal gains, and a negative gain that becomes 0.
  for (Case c : {Case{{100, 300, 200}, {43, 128, 85}}, Case{{7, 7, 7}, {128, 128, 128}},
                 Case{{-5, 10, 20}, {0, 64, 128}}}) {
    Gains g = c.in;
    ApplyAwbGain(*p, g.data());
    EXPECT_EQ(g, c.out);
  }
  // A red mean of 0 and a zero count give unit gains.
  FinishAwbOnce(*p, 0, 100, 100, 10, 10, 10);
  EXPECT_EQ(p->WbGain[1], 128);
  EXPECT_EQ(p->WbGain[0], 128);
  FinishAwbOnce(*p, 100, 100, 100, 0, 10, 10);
  EXPECT_EQ(p->WbGain[0], 128);
}

TEST_F(WhiteBalanceTest, ApplyAwbGainInTempTintMode) {
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p = Make(colour, "");
  // This pair is in range, so the gains come back untouched.
  Gains g = {512, 256, 1024};
  ApplyAwbGain(*p, g.data());
  EXPECT_EQ(p->Settings.WhiteBalanceTemp, 4567u);
  EXPECT_EQ(p->Settings.WhiteBalanceTint, 383u);
  EXPECT_EQ(g, (Gains{512, 256, 1024}));
  EXPECT_EQ(cfg_->CfgGetInt("WhiteBalanceTemp", 0), 4567);
  // These gains fall outside the tint range: tint is clamped to 200 and the gains are replaced by
  // those of the clamped pair.
  g = {2000, 256, 256};
  ApplyAwbGain16(*p, g.data());  // the 16-bit member shares the rule
  EXPECT_EQ(p->Settings.WhiteBalanceTemp, 14996u);
  EXPECT_EQ(p->Settings.WhiteBalanceTint, 200u);
  EXPECT_EQ(g, (Gains{587, 85, 256}));
}

}  // namespace
}  // namespace ostrel
