/*
 * Calls the pipeline setters on small pipelines made from fixture models, then checks the result
 * code, the stored settings and, for several setters, the tables rebuilt from them. Most tests
 * share a fixture that holds a 16-bit colour pipeline and therefore look at Tables16; others build
 * a monochrome, RGB-gain or image-processor pipeline of their own. Many tests are sequences in
 * which a step relies on the state left by the one before, so their calls cannot be reordered
 * freely. The last two follow the callbacks to a camera with its own image processor, including a
 * callback that calls a setter again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;

class SettersTest : public ::testing::Test {
 protected:
  ModelRecord colour_ = testing::ColourModel();
  ModelRecord mono_ = testing::MonoModel();
  CallbackRecorder rec_;
  // Declared last because its initialiser uses colour_ and rec_; members are destroyed in reverse
  // order, so both also outlive the pipeline.
  PipelinePtr p_{PL_New16(MakeRecord(colour_, rec_))};
};

TEST_F(SettersTest, ExpoTimeClampsAndRestartsAutoExposure) {
  struct Case {
    uint32_t in;
    uint32_t out;
  };
  // The fixture's exposure limits are 100 and 1000000: one case below, one inside, one above.
  for (Case c : {Case{0, 100}, Case{5000, 5000}, Case{2000000, 1000000}}) {
    // Nonzero on purpose, so that the zero sum checked below can only come from the setter's
    // reset.
    p_->AeFrameCount = p_->AeStatus = 9;
    EXPECT_EQ(PL_SetExpoTime(p_.get(), c.in), S_OK);
    EXPECT_EQ(p_->CurExpoTime, c.out);
    EXPECT_EQ(p_->Settings.ExposureTime, c.out);
    EXPECT_EQ(p_->AeFrameCount + p_->AeStatus, 0u);
  }
}

TEST_F(SettersTest, AutoExpoRange) {
  // All zeros change nothing, so the values checked next are the starting range.
  PL_SetAutoExpoRange(p_.get(), 0, 0, 0, 0);
  EXPECT_EQ(p_->AeTimeMin, 100u);
  EXPECT_EQ(p_->AeTimeMax, 1000000u);
  PL_SetAutoExpoRange(p_.get(), 50, 0, 0, 0);  // below the exposure minimum
  EXPECT_EQ(p_->AeTimeMax, 1000000u);
  // Moves all four ends at once: the maximum time and both gains are cut to the model's limits,
  // while 300 is taken as it is.
  PL_SetAutoExpoRange(p_.get(), 2000000, 300, 9000, 50);
  EXPECT_EQ(p_->AeTimeMax, 1000000u);
  EXPECT_EQ(p_->AeTimeMin, 300u);
  EXPECT_EQ(p_->AeGainMax, 5000);
  EXPECT_EQ(p_->AeGainMin, 100);
  // A maximum below the current minimum would invert the range: refused.
  PL_SetAutoExpoRange(p_.get(), 200, 0, 0, 0);
  // 200 is a legal time, but lies below the minimum of 300 set earlier, so the old pair stays.
  EXPECT_EQ(p_->AeTimeMin, 300u);
  EXPECT_EQ(p_->AeTimeMax, 1000000u);
  // Both gains lie inside 100..5000; they are refused only because the minimum 300 exceeds the
  // maximum 200.
  PL_SetAutoExpoRange(p_.get(), 0, 0, 200, 300);
  EXPECT_EQ(p_->AeGainMin, 100);
  EXPECT_EQ(p_->AeGainMax, 5000);
  // Both ends moved in one call stay ordered.
  PL_SetAutoExpoRange(p_.get(), 200, 150, 300, 200);
  // The new maximum 200 is below the old minimum 300, so this passes only if the pair is compared
  // after both ends are replaced.
  EXPECT_EQ(p_->AeTimeMin, 150u);
  EXPECT_EQ(p_->AeTimeMax, 200u);
  EXPECT_EQ(p_->AeGainMin, 200);
  EXPECT_EQ(p_->AeGainMax, 300);
  // The function returns nothing, so the check is simply that a null pipeline does not crash it.
  PL_SetAutoExpoRange(nullptr, 1, 1, 1, 1);
}

TEST_F(SettersTest, HsbClampsAndSkipsMonochrome) {
  struct Case {
    int32_t in[3];
    int32_t out[3];
  };
  // Covers both sides of every clamp, with 256 as the first saturation above the range.
  for (Case c : {Case{{-500, -5, 999}, {-180, 0, 255}}, Case{{90, 300, -300}, {90, 255, -255}},
                 Case{{10, 256, 3}, {10, 255, 3}}}) {
    EXPECT_EQ(PL_SetHSB(p_.get(), c.in), S_OK);
    EXPECT_EQ(p_->Settings.Hue, c.out[0]);
    EXPECT_EQ(p_->Settings.Saturation, c.out[1]);
    EXPECT_EQ(p_->Settings.Brightness, c.out[2]);
    // The rebuilt tables record the values they were made from, which shows that the rebuild ran
    // after the clamped settings were stored.
    auto m = p_->Tables16.Matrix.load();
    EXPECT_EQ(m->Hue, c.out[0]);
    EXPECT_EQ(m->Saturation, c.out[1]);
    EXPECT_EQ(p_->Tables16.Tone.load()->Brightness, c.out[2]);
  }
  PipelinePtr mono(PL_New16(MakeRecord(mono_, rec_, 64, 48, 4)));
  const int32_t v[3] = {30, 10, 10};
  EXPECT_EQ(PL_SetHSB(mono.get(), v), S_OK);
  // The call above answered S_OK, yet the hue of 30 was not stored.
  EXPECT_EQ(mono->Settings.Hue, 0);
}

TEST_F(SettersTest, ContrastGammaAnswersOneWhenUnchanged) {
  EXPECT_EQ(PL_SetContrastGamma(p_.get(), -300, 10), S_OK);
  EXPECT_EQ(p_->Settings.Contrast, -255);
  EXPECT_EQ(p_->Settings.Gamma, 20);
  EXPECT_EQ(p_->Tables16.Tone.load()->Gamma, 20);
  // The request is out of range again, but clamps to what is already stored; the next call names
  // the stored values directly.
  EXPECT_EQ(PL_SetContrastGamma(p_.get(), -300, 10), S_FALSE);
  EXPECT_EQ(PL_SetContrastGamma(p_.get(), -255, 20), S_FALSE);
}

TEST_F(SettersTest, CorrectionStatusMachine) {
  struct Case {
    uint32_t value;
    HRESULT result;
  };
  // No table yet.
  for (Case c : {Case{0xFF000000u, E_INVALIDARG}, Case{0xFF000100u, E_INVALIDARG}, Case{2, E_INVALIDARG},
                 Case{1, E_UNEXPECTED}, Case{0xFFFFFFFFu, S_FALSE}, Case{0, S_OK}, Case{0xFF0000FFu, S_OK}}) {
    EXPECT_EQ(PL_SetFfcStatus(p_.get(), c.value), c.result) << std::hex << c.value;
    EXPECT_EQ(PL_SetDfcStatus(p_.get(), c.value), c.result) << std::hex << c.value;
    EXPECT_EQ(PL_SetFpncStatus(p_.get(), c.value), c.result) << std::hex << c.value;
  }
  // Left by 0xFF0000FF, the last case of the loop; the refused values before it stored no count.
  EXPECT_EQ(p_->FfcAvgCount, 255u);
  // The clear command was among the cases, but with nothing ready it must not notify.
  EXPECT_EQ(rec_.ffc, 0);
  // Set directly, in place of collecting frames, to reach the states that need a ready correction.
  p_->FfcReady = 1;
  EXPECT_EQ(PL_SetFfcStatus(p_.get(), 1), S_OK);
  EXPECT_EQ(p_->FfcEnable, 1);
  // Clearing calls the callback, which may take the correction's lock itself.
  bool could_lock = false;
  rec_.on_ffc = [&] {
    // Succeeds only if the setter has released FfcMutex before calling back. The lock is given up
    // again at once so that the later calls can take it.
    could_lock = p_->FfcMutex.try_lock();
    if (could_lock) p_->FfcMutex.unlock();
  };
  EXPECT_EQ(PL_SetFfcStatus(p_.get(), 0xFFFFFFFFu), S_OK);
  EXPECT_EQ(rec_.ffc, 1);
  EXPECT_TRUE(could_lock);
  EXPECT_EQ(p_->FfcReady, 0);
  EXPECT_EQ(p_->FfcEnable, 0);
  EXPECT_EQ(p_->FfcAvgCount, 0u);
}

TEST_F(SettersTest, UnsharpMask) {
  struct Case {
    uint32_t packed;
    HRESULT result;
    int32_t strength;
    uint32_t radius;
    uint32_t threshold;
  };
  // The two refused cases expect the values of the accepted case before them, which shows that a
  // refusal stores nothing. They exceed the limits by one: strength 501 and radius 11.
  for (Case c : {Case{0x07000064u, S_OK, 100, 2, 7}, Case{500u | (10u << 16), S_OK, 500, 10, 0},
                 Case{501u, E_INVALIDARG, 500, 10, 0}, Case{1u | (11u << 16), E_INVALIDARG, 500, 10, 0}}) {
    EXPECT_EQ(PL_SetUSM(p_.get(), c.packed), c.result);
    EXPECT_EQ(p_->UsmStrength.load(), c.strength);
    EXPECT_EQ(p_->UsmRadius.load(), c.radius);
    EXPECT_EQ(p_->UsmThreshold.load(), c.threshold);
  }
}

TEST_F(SettersTest, SingleFlagSetters) {
  PL_SetDefectEnable(p_.get(), 0);
  EXPECT_EQ(p_->Settings.Flags & 0x1000u, 0u);
  // 7 instead of 1: any nonzero value has to enable.
  PL_SetDefectEnable(p_.get(), 7);
  EXPECT_NE(p_->Settings.Flags & 0x1000u, 0u);
  EXPECT_EQ(PL_SetRotate(p_.get(), 270), S_OK);
  // 0x38 spans the rotation bits, so this also shows that no other rotation is left set.
  EXPECT_EQ(p_->Settings.Flags & 0x38u, 0x20u);
  EXPECT_EQ(PL_SetRotate(p_.get(), 270), S_FALSE);
  // An unsupported angle clears the rotation, and since 270 was set before, that counts as a
  // change.
  EXPECT_EQ(PL_SetRotate(p_.get(), 45), S_OK);
  EXPECT_EQ(p_->Settings.Flags & 0x38u, 0u);
  EXPECT_EQ(PL_SetNegative(p_.get(), true), S_OK);
  EXPECT_EQ(p_->Settings.Flags & 1u, 1u);
  EXPECT_EQ(PL_SetCG(p_.get(), 2), S_OK);
  // Checks both flags in one mask: value 2 sets 0x200 and must leave 0x40 clear.
  EXPECT_EQ(p_->Settings.Flags & 0x240u, 0x200u);
  EXPECT_EQ(PL_SetLowNoise(p_.get(), true), S_OK);
  EXPECT_EQ(p_->Settings.Flags & 0x4000u, 0x4000u);
  EXPECT_EQ(PL_SetMono(p_.get(), true), S_OK);
  EXPECT_EQ(PL_SetMono(p_.get(), true), S_FALSE);
  EXPECT_EQ(PL_SetCurve(p_.get(), 1), S_OK);
  EXPECT_EQ(p_->Settings.Flags & 0x180u, 0x80u);
  EXPECT_EQ(PL_SetCurve(p_.get(), 1), S_FALSE);
}

TEST_F(SettersTest, MirrorBitsAreSetAndClearedOneByOne) {
  struct Step {
    uint8_t bits;
    bool on;
    HRESULT result;
    uint8_t after;
  };
  // Each step starts from the mask the previous one left: 0, 1, 1, 3, 2, 2, 0. Repeating a step
  // answers S_FALSE and keeps the mask.
  const Step steps[] = {
      {1, true, S_OK, 1}, {1, true, S_FALSE, 1}, {2, true, S_OK, 3},
      {1, false, S_OK, 2}, {1, false, S_FALSE, 2}, {2, false, S_OK, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(PL_SetMirror(p_.get(), s.bits, s.on), s.result) << int(s.bits) << " " << s.on;
    EXPECT_EQ(PL_SettingsSnapshot(*p_).MirrorDirection, s.after);
  }
  EXPECT_EQ(PL_SetMirror(nullptr, 1, true), E_UNEXPECTED);
}

TEST_F(SettersTest, VignetClampsAndRebuildsOnlyWhenEnabled) {
  EXPECT_EQ(PL_SetVignet(p_.get(), 500, -1), S_OK);
  EXPECT_EQ(p_->Settings.VignetAmount, 100.0);
  EXPECT_EQ(p_->Settings.VignetMidPoint, 0.0);
  // The values were stored, but with the correction off no table may have been built.
  EXPECT_TRUE(p_->Vignet.load()->Radius.empty());
  EXPECT_EQ(PL_SetVignetEnable(p_.get(), true), S_OK);
  auto v = p_->Vignet.load();
  EXPECT_EQ(v->Radius.size(), 64u * 48u);
  // The first factor is neutral; a positive amount raises the last one above 1, and the negative
  // amount further down takes it below 1.
  EXPECT_EQ(v->Factor[0], 1.0);
  EXPECT_GT(v->Factor.back(), 1.0);
  EXPECT_EQ(PL_SetVignet(p_.get(), -20, 0.1), S_OK);
  EXPECT_LT(p_->Vignet.load()->Factor.back(), 1.0);
}

TEST_F(SettersTest, ApplySettingsRgbModeClampsGains) {
  // This configuration puts the pipeline in RGB gain mode. It is declared before the pipeline, so
  // it outlives it.
  Implcfg cfg("M", "wb=rgb");
  PlCreateRecord r = MakeRecord(colour_, rec_);
  r.Cfg = &cfg;
  PipelinePtr p(PL_New(r));
  ASSERT_FALSE(PlTempTintMode(*p));
  EXPECT_EQ(p->Settings.WhiteBalanceTemp, 0x00800080u);
  // Packs a first gain of 0 and a second of 300, one beyond each end of 1..255.
  p->Settings.WhiteBalanceTemp = 0u | (300u << 16);
  p->Settings.WhiteBalanceTint = 128;
  PL_ApplySettings(p.get(), 1);
  EXPECT_EQ(p->WbGain[0], 1);
  EXPECT_EQ(p->WbGain[1], 255);
  EXPECT_EQ(p->WbGain[2], 128);
  // Offsets around 0 this time: the setter clamps to -127..127 and adds 128, so 60 is stored as
  // 188.
  const int32_t gains[3] = {-500, 0, 60};
  EXPECT_EQ(PL_SetWhiteBalanceGain(p.get(), gains), S_OK);
  EXPECT_EQ(p->WbGain[0], 1);
  EXPECT_EQ(p->WbGain[1], 128);
  EXPECT_EQ(p->WbGain[2], 188);
  EXPECT_EQ(PL_SetWhiteBalanceTempTint(p.get(), 5000, 1000), E_NOTIMPL);
}

TEST_F(SettersTest, TempTintSetterRebuildsGains) {
  EXPECT_EQ(PL_SetWhiteBalanceTempTint(p_.get(), 15000, 1000), S_OK);
  // In this mode the gains are not bound to 1..255: 15000 and 1000 give 587, 426 and 256.
  EXPECT_EQ(p_->WbGain[0], 587);
  EXPECT_EQ(p_->WbGain[1], 426);
  EXPECT_EQ(p_->WbGain[2], 256);
  EXPECT_EQ(p_->Tables16.Wb.load()->WbActive, 1);
  EXPECT_EQ(PL_SetWhiteBalanceTempTint(p_.get(), 15000, 1000), S_FALSE);
  // One below the lowest temperature accepted.
  EXPECT_EQ(PL_SetWhiteBalanceTempTint(p_.get(), 1999, 1000), E_INVALIDARG);
}

// A camera with its own image processor hears of every gamma, matrix and gain change.
TEST(IspCallbacks, GammaMatrixAndGainReachTheCamera) {
  const ModelRecord isp = testing::IspModel(12);
  CallbackRecorder rec;
  PipelinePtr p(PL_New(MakeRecord(isp, rec, 64, 48, 0)));
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(rec.gamma.empty());
  EXPECT_EQ(rec.gamma.back().first, 12);  // the camera's depth, not the pipeline's
  // One entry for each 12-bit sample value, 2 to the power 12.
  EXPECT_EQ(rec.gamma.back().second.size(), 4096u);
  // Holding the pointer keeps this table alive, so the comparison further down cannot be fooled by
  // a new table at the same address.
  const auto tone_before = p->Tables8.Tone.load();
  ASSERT_FALSE(rec.matrices.empty());
  EXPECT_EQ(rec.matrices.back()[0], 1.0);
  ASSERT_FALSE(rec.wb_gains.empty());
  EXPECT_EQ(rec.wb_gains.back(), (std::array<int32_t, 3>{256, 256, 256}));

  // Without a tone-mapping curve the camera's table is the gamma curve alone.
  EXPECT_EQ(PL_SetCurve(p.get(), 0), S_OK);
  // Drops the tables sent so far, so that the size check counts just the one caused by the next
  // setter.
  rec.gamma.clear();
  EXPECT_EQ(PL_SetContrastGamma(p.get(), 0, 180), S_OK);
  ASSERT_EQ(rec.gamma.size(), 1u);
  // Gamma 180 is an exponent of 1.8: 2048 / 4095 raised to it is about 0.2873, which times 4095 is
  // cut to 1176.
  EXPECT_EQ(rec.gamma[0].second[2048], uint16_t(std::pow(2048.0 / 4095.0, 1.8) * 4095.0));
  EXPECT_EQ(p->Tables8.Tone.load(), tone_before);  // the 8-bit table stays

  const size_t matrices = rec.matrices.size();
  const int32_t hsb[3] = {10, 128, 0};
  EXPECT_EQ(PL_SetHSB(p.get(), hsb), S_OK);
  // One HSB change must send the matrix exactly once.
  EXPECT_EQ(rec.matrices.size(), matrices + 1);

  EXPECT_EQ(PL_SetWhiteBalanceTempTint(p.get(), 15000, 1000), S_OK);
  EXPECT_EQ(rec.wb_gains.back(), (std::array<int32_t, 3>{587, 426, 256}));
}

// Callbacks run after the build lock is released: one may call a setter again.
TEST(IspCallbacks, CallbackMayReenterTheSetters) {
  const ModelRecord isp = testing::IspModel(8);
  CallbackRecorder rec;
  PlCreateRecord r = MakeRecord(isp, rec, 64, 48, 0);
  // Stays null while PL_New runs, so matrix callbacks made during creation neither call a setter
  // nor count.
  Pipeline* self = nullptr;
  int reentered = 0;
  r.Callbacks.ColorMatrixCallback = [&](const double*) {
    // The count limits the nested call to the first callback, so a callback that came round again
    // could not recurse without end.
    if (self != nullptr && reentered++ == 0) PL_SetContrastGamma(self, 10, 100);
  };
  PipelinePtr p(PL_New(r));
  self = p.get();
  const int32_t hsb[3] = {20, 128, 0};
  PL_SetHSB(p.get(), hsb);
  EXPECT_EQ(reentered, 1);
  // Shows that the nested setter ran to its end and stored its value.
  EXPECT_EQ(p->Settings.Contrast, 10);
}

}  // namespace
}  // namespace ostrel
