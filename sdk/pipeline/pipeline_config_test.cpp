#include <gtest/gtest.h>

#include <string>

#include "base/config/config_test_support.h"
#include "base/config/implcfg.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"
#include "win/registry_store.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;

class PipelineConfigTest : public ostrel::testing::ConfigTest {
 protected:
  PipelinePtr Load(const std::string& ini, const ModelRecord& model, bool form16 = false,
                   const char* params = "") {
    path_ = WriteFile("p.ini", ini);
    cfg_ = std::make_unique<Implcfg>("M", std::string(params) + "ini=" + path_);
    PlCreateRecord r = MakeRecord(model, rec_, 1920, 1080, form16 ? 2 : 0);
    r.Cfg = cfg_.get();
    return PipelinePtr(form16 ? PL_New16(r) : PL_New(r));
  }
  std::string Saved() {
    EXPECT_EQ(cfg_->dump_to_file(PathOf("out.ini")), S_OK);
    return ReadFile(PathOf("out.ini"));
  }

  ModelRecord colour_ = testing::ColourModel();
  ModelRecord mono_ = testing::MonoModel();
  CallbackRecorder rec_;
  std::string path_;
  std::unique_ptr<Implcfg> cfg_;
};

TEST_F(PipelineConfigTest, KeysLoadClampedToTheirRanges) {
  PipelinePtr p = Load(
      "VideoDemosaic=7\nStillDemosaic=3\nAePercent=250\nHue=-500\nMirrorDirection=9\n"
      "AERectLeft=-5\nAERectRight=20000000\nRotate=45\nToneMapping=0\nPseudoStart=33488896\n"
      "PseudoEnd=2164195328\nPseudoEnable=-7\nGamma=5\nSaturation=400\nAutoExposureTarget=3\n"
      "DefectT2=101\nHZ50=1\nNegative=1\nAeThreshold=99\nExpoTimeDamp=2000\n",
      colour_);
  ASSERT_NE(p, nullptr);
  const PlSettings& s = p->Settings;
  EXPECT_EQ(s.VideoDemosaic, 0);
  EXPECT_EQ(s.StillDemosaic, 3);
  EXPECT_EQ(s.AePercent, 0);
  EXPECT_EQ(s.Hue, -180);
  EXPECT_EQ(s.MirrorDirection, 3);
  EXPECT_EQ(s.AeRect[0], 0u);
  EXPECT_EQ(s.AeRect[2], 10000000u);
  EXPECT_EQ(s.Flags & 0x38u, 0u);
  EXPECT_EQ(s.Flags & 0x180u, 0u);
  EXPECT_EQ(s.PseudoStart, 0u);             // 0x01FF0000: bits 24..30
  EXPECT_EQ(s.PseudoEnd, 0x80FF0000u);
  EXPECT_EQ(s.PseudoEnable, 255);
  EXPECT_EQ(s.Gamma, 20);
  EXPECT_EQ(s.Saturation, 255);
  EXPECT_EQ(s.AutoExposureTarget, 16);
  EXPECT_EQ(s.DefectT2, 100);
  EXPECT_EQ(s.HZ50, 1);
  EXPECT_EQ(s.Flags & 1u, 1u);
  EXPECT_EQ(s.AeThreshold, 15u);
  EXPECT_EQ(s.ExpoTimeDamp, 1000);
  // 10000000 on a 1920-wide frame is the last column.
  EXPECT_EQ(p->AeRectPx[2], 1919);
}

TEST_F(PipelineConfigTest, ToneMappingAndPseudoEnableEdges) {
  PipelinePtr p = Load("ToneMapping=1\nPseudoEnable=40\nRotate=180\n", colour_);
  EXPECT_EQ(p->Settings.Flags & 0x180u, 0x180u);  // mode 1 leaves mode 2's default bit
  EXPECT_EQ(p->Settings.PseudoEnable, 26);
  EXPECT_EQ(p->Settings.Flags & 0x38u, 0x10u);
}

TEST_F(PipelineConfigTest, WithoutTreeTheDefaultsStandEvenWithRegistryValues) {
  auto key = win::RegistryKey::Create(win::Hive::CurrentUser, "Software\\Halvane\\capi\\M");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetDword("Gamma", 10));
  ASSERT_TRUE(key->SetDword("AutoExposureTarget", 200));
  PlCreateRecord r = MakeRecord(colour_, rec_);
  PipelinePtr none(PL_New(r));  // no configuration object at all
  EXPECT_EQ(none->Settings.Gamma, 100);
  Implcfg bare("M", "");
  r.Cfg = &bare;
  PipelinePtr p(PL_New(r));
  EXPECT_EQ(p->Settings.AutoExposureTarget, 120);
  EXPECT_EQ(p->Settings.Gamma, 100);
  EXPECT_EQ(p->Settings.AeRect[0], 4000000u);
  EXPECT_EQ(p->Settings.AeRect[3], 6000000u);
  EXPECT_EQ(p->Settings.Flags & 0x180u, 0x100u);
  // From the registry source, the DWORD is clamped and stored into the tree.
  Implcfg reg("M", "registry");
  r.Cfg = &reg;
  PipelinePtr q(PL_New(r));
  EXPECT_EQ(q->Settings.Gamma, 20);
  ASSERT_TRUE(key->DeleteValue("Gamma"));
  EXPECT_EQ(reg.CfgGetIntSigned("Gamma", 0, 0, 1000), 20);
}

TEST_F(PipelineConfigTest, MonochromeReadsBlackBalanceOfItsFormat) {
  PipelinePtr p = Load("BBG0=300\nHue=50\n", mono_, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Settings.BlackBalance[0], 255);
  EXPECT_EQ(p->Settings.BlackBalance[1], 255);
  EXPECT_EQ(p->Settings.BlackBalance[2], 255);
  EXPECT_EQ(p->Settings.Hue, 0);
  EXPECT_EQ(p->Settings.MonochromeEnable, 1);
  PL_SaveCfg(p.get());
  const std::string saved = Saved();
  // Colour keys are not written for a monochrome model: the stored value stays.
  EXPECT_NE(saved.find("Hue=50\n"), std::string::npos);
  EXPECT_EQ(saved.find("Saturation="), std::string::npos);
  EXPECT_NE(saved.find("BBG0=300"), std::string::npos);  // read, never rewritten
}

TEST_F(PipelineConfigTest, RgbModeGainsLoadAndSave) {
  PipelinePtr p = Load("WBGainR=-200\nWBGainG=5\nWBGainB=100\n", colour_, false, "wb=rgb;");
  ASSERT_FALSE(PlTempTintMode(*p));
  EXPECT_EQ(p->WbGain[0], 1);
  EXPECT_EQ(p->WbGain[1], 133);
  EXPECT_EQ(p->WbGain[2], 228);
  PL_SaveCfg(p.get());
  const std::string saved = Saved();
  EXPECT_NE(saved.find("WBGainR=-127"), std::string::npos);
  EXPECT_NE(saved.find("WBGainG=5"), std::string::npos);
  EXPECT_EQ(saved.find("WhiteBalanceTemp"), std::string::npos);
}

TEST_F(PipelineConfigTest, SaveWritesNormalisedRectanglesAndFlags) {
  PipelinePtr p = Load("", colour_);
  p->AeRectPx[0] = 960;
  p->AeRectPx[1] = -1;
  PL_SetRotate(p.get(), 90);
  PL_SetCurve(p.get(), 0);
  p->Settings.PseudoEnable = 255;
  PL_SaveCfg(p.get());
  EXPECT_EQ(p->Settings.AeRect[0], 5000000u);
  EXPECT_EQ(p->Settings.AeRect[1], 0u);
  const std::string saved = Saved();
  for (const char* line : {"AERectLeft=5000000\n", "AERectTop=0\n", "Rotate=90\n", "ToneMapping=0\n",
                           "PseudoEnable=-1\n", "Gamma=100\n", "ExposureTime=10000\n", "Hue=0\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  }
  // A save and a reload give the same settings.
  PipelinePtr q = Load(saved, colour_);
  EXPECT_EQ(q->Settings.AeRect[0], 5000000u);
  EXPECT_EQ(q->Settings.Flags & 0x1B8u, 0x8u);
  EXPECT_EQ(q->Settings.PseudoEnable, 255);
}

TEST(NormalizeAuxRect, Conversion) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec, 1920, 1080)));
  const int32_t px[4] = {960, 540, -1, 1080 * 1000};
  uint32_t out[4];
  NormalizeAuxRect(out, *p, px);
  EXPECT_EQ(out[0], 5000000u);
  EXPECT_EQ(out[1], 5000000u);
  EXPECT_EQ(out[2], 0u);
  EXPECT_EQ(out[3], 0u);  // beyond 32 bits
  p->Width = 0;
  NormalizeAuxRect(out, *p, px);
  EXPECT_EQ(out[0], 0u);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

class AwbContinuousLoad : public ostrel::testing::ConfigTest {};

// The frame-counting mode negates the stored value: the most negative one must never
// reach it, nor an interval beyond an hour.
TEST_F(AwbContinuousLoad, StoredValueIsClamped) {
  const ModelRecord colour = testing::ColourModel();
  struct Case {
    const char* stored;
    int32_t loaded;
  };
  for (const Case c : {Case{"-2147483648", -1000}, Case{"99999999", 3600000}, Case{"-3", -3}, Case{"1500", 1500}}) {
    testing::CallbackRecorder rec;
    const std::string path = WriteFile("awb.ini", std::string("AwbContinuous=") + c.stored + "\n");
    Implcfg cfg("M", "ini=" + path);
    PlCreateRecord r = testing::MakeRecord(colour, rec, 64, 48, 0);
    r.Cfg = &cfg;
    testing::PipelinePtr p(PL_New(r));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Settings.AwbContinuous, c.loaded) << c.stored;
  }
}

}  // namespace
}  // namespace ostrel
