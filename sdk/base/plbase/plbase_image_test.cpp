#include <gtest/gtest.h>

#include <vector>

#include "base/plbase/plbase.h"
#include "base/plbase/plbase_test_support.h"
#include "catalogue/model_pixel_format.h"

namespace ostrel {
namespace {

using testing::kColourSensor;
using testing::MakeModel;
using testing::PlBaseTest;
using testing::Rig;

TEST_F(PlBaseTest, PipelineSwitchesNeedAPipeline) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  struct Case {
    const char* what;
    HRESULT got;
  };
  const Case before[] = {{"curve", rig.base->PL_SetCurve(1)},     {"rotate", rig.base->PL_SetRotate(90)},
                         {"vignet", rig.base->PlbSetVignet(true)}, {"ffc", rig.base->SetFfcStatus(true)},
                         {"dfc", rig.base->SetDfcStatus(true)},    {"fpnc", rig.base->SetFpncStatus(true)}};
  for (const Case& c : before) EXPECT_EQ(c.got, E_UNEXPECTED) << c.what;
  rig.Open();
  EXPECT_EQ(rig.base->PL_SetRotate(270), S_OK);
  EXPECT_TRUE(rig.base->PlbIsRotated90());
  EXPECT_EQ(rig.base->PL_SetRotate(270), S_FALSE);
  EXPECT_EQ(rig.base->PL_SetRotate(45), S_OK);  // any other angle: no rotation
  EXPECT_FALSE(rig.base->PlbIsRotated90());
  EXPECT_EQ(rig.base->PlbSetVignet(true), S_OK);
  EXPECT_EQ(rig.base->pipeline()->Settings.VignetEnable, 1);
}

TEST_F(PlBaseTest, CurveChoiceOnlyWhereTheModelOffersIt) {
  WriteIni("");
  ModelRecord m = MakeModel();
  m.supportcurve = 1;
  Rig rig(m, MakeConfig());
  rig.Open();
  rig.base->PL_SetCurve(1);
  EXPECT_EQ(rig.base->PlbGetCurve(), 1);
  EXPECT_EQ(rig.base->PL_SetCurve(2), S_OK);
  EXPECT_EQ(rig.base->PlbGetCurve(), 2);
  EXPECT_EQ(rig.base->PL_SetCurve(2), S_FALSE);
  EXPECT_EQ(rig.base->PL_SetCurve(7), S_OK);  // neither mode
  EXPECT_EQ(rig.base->PlbGetCurve(), 0);
  Rig plain(MakeModel(), MakeConfig());
  plain.Open();
  plain.base->PL_SetCurve(1);
  EXPECT_EQ(plain.base->PlbGetCurve(), 0);
}

TEST_F(PlBaseTest, InitialGainsAndColourMatrixFollowTheirFlags) {
  WriteIni("");
  ModelRecord m = MakeModel();
  m.wbgain = {300, 256, 200};
  m.colormatrix = {2, 0, 0, 0, 1, 0, 0, 0.5, 0.5};
  Rig rig(m, MakeConfig());
  rig.Open();
  rig.base->PlbApplyInitWbGain();
  EXPECT_EQ(rig.base->pipeline()->InitWbGain[0], 300);
  rig.base->m_apply_init_gains = 0;
  rig.base->PlbApplyInitWbGain();
  EXPECT_EQ(rig.base->pipeline()->InitWbGain[0], 256);
  rig.base->PlbApplyColorMatrix();
  const double* c = rig.base->pipeline()->ColorMatrix;
  EXPECT_DOUBLE_EQ(c[0], 1.0);  // row sum 2: divided
  EXPECT_DOUBLE_EQ(c[7], 0.5);  // row sum 1: kept
  rig.base->m_apply_color_matrix = 0;
  rig.base->PlbApplyColorMatrix();
  EXPECT_DOUBLE_EQ(rig.base->pipeline()->ColorMatrix[7], 0.0);
}

TEST_F(PlBaseTest, LevelRangeQueryAndHdr) {
  WriteIni("");
  Rig rig(MakeModel(kColourSensor | kFlagHwLevelRange), MakeConfig());
  int16_t mode = 9;
  RoiRect rect;
  uint16_t low[4], high[4];
  ASSERT_EQ(rig.base->GetLevelRangeV2(&mode, &rect, low, high), S_OK);
  EXPECT_EQ(high[0], 0);  // no pipeline: zero
  EXPECT_EQ(rig.base->GetLevelRangeV2(nullptr, &rect, low, high), E_POINTER);
  rig.Open();
  const uint16_t lo[4] = {1, 2, 3, 4}, hi[4] = {10, 20, 30, 40};
  const RoiRect r{2, 2, 20, 20};
  rig.base->SetLevelRangeV2(0, &r, lo, hi);
  ASSERT_EQ(rig.base->GetLevelRangeV2(&mode, &rect, low, high), S_OK);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(rect, r);
  EXPECT_EQ(low[3], 4);
  EXPECT_EQ(high[1], 20);

  EXPECT_FALSE(rig.base->PlbSupportsHdrFormat());
  rig.base->m_supported[HDR12HL] = 1;
  EXPECT_TRUE(rig.base->PlbSupportsHdrFormat());
  rig.cam.calls.clear();
  rig.base->SetDefHdr(3, 4, 5);
  EXPECT_EQ(rig.base->m_hdr_gain, 3);
  EXPECT_EQ(rig.base->m_def_hdr_threshold, 5);
  EXPECT_TRUE(rig.cam.calls.empty());  // nothing pushed
}

TEST_F(PlBaseTest, RegionsKeptForTheSensor) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  const RoiRect a{0, 0, 32, 24};
  EXPECT_TRUE(rig.base->SetRoi(a));
  EXPECT_EQ(rig.cam.m_roi_changed.load(), 1) << "a changed region is due for writing";
  rig.cam.m_roi_changed = 0;
  EXPECT_FALSE(rig.base->SetRoi(a));
  EXPECT_EQ(rig.cam.m_roi_changed.load(), 0) << "an unchanged one is not";
  EXPECT_EQ(rig.cam.Roi(), a);
  const RoiRect list[2] = {{0, 0, 8, 8}, {8, 8, 16, 16}};
  EXPECT_TRUE(rig.base->SetRoiList(list[0], list, 2));
  EXPECT_EQ(rig.cam.m_roi_changed.load(), 1);
  EXPECT_FALSE(rig.base->SetRoiList(list[0], list, 2));
  EXPECT_EQ(rig.cam.m_roi_list.size(), 2u);
  rig.base->ClearRoi();
  EXPECT_EQ(rig.cam.m_roi_changed.load(), 0);
  EXPECT_TRUE(rig.cam.m_roi_list.empty());
  EXPECT_EQ(rig.cam.Roi(), RoiRect{});
  EXPECT_FALSE(rig.base->SetRoiList(a, nullptr, 0));  // zero count on an empty list
  EXPECT_TRUE(rig.base->SetRoi(a));
}

TEST_F(PlBaseTest, DepthQueries) {
  WriteIni("");
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12);
  m.maxbitdepth = 12;
  Rig rig(m, MakeConfig());
  EXPECT_FALSE(rig.base->PlbIsHighDepth());
  rig.base->m_pixel_format = RAW12;
  EXPECT_TRUE(rig.base->PlbIsHighDepth());
  ModelRecord shallow = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12);
  shallow.maxbitdepth = 8;
  PlBase b(&shallow, nullptr);
  b.m_pixel_format = RAW12;
  EXPECT_FALSE(b.PlbIsHighDepth());
}

TEST_F(PlBaseTest, OneShotCorrectionRequests) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  EXPECT_EQ(rig.base->OnceFfc(), E_UNEXPECTED);
  rig.Open();
  const PipelineRef held = rig.base->pipeline();
  Pipeline& p = *held;
  p.FfcAvgCount = 0;
  p.FfcAccCount = 7;
  p.DfcAvgCount = 5;
  // Sums left by an earlier, unfinished run must not leak into the new one.
  p.FfcRun.Acc.assign(16, 99);
  p.FpncRun.Acc.assign(16, 3);
  ASSERT_EQ(rig.base->OnceFfc(), S_OK);
  ASSERT_EQ(rig.base->OnceDfc(), S_OK);
  ASSERT_EQ(rig.base->OnceFpnc(), S_OK);
  EXPECT_EQ(p.FfcAvgCount, 1u);  // unset: one frame
  EXPECT_EQ(p.FfcAccCount, 0u);
  EXPECT_EQ(p.DfcAvgCount, 5u);  // kept
  EXPECT_EQ(p.FfcRequest, 1);
  EXPECT_EQ(p.DfcRequest, 1);
  EXPECT_EQ(p.FpncRequest, 1);
  EXPECT_EQ(p.FfcRun.Acc, std::vector<uint32_t>(16, 0));
  EXPECT_EQ(p.FpncRun.Acc, std::vector<uint32_t>(16, 0));
}

TEST_F(PlBaseTest, RgbInputForThePipeline) {
  WriteIni("");
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kPixelFormatFlags[RGB888] | kPixelFormatFlags[VUYY]);
  m.info.res[0] = {6, 4};
  Rig rig(m, MakeConfig());
  rig.Open();
  std::vector<uint8_t> frame(6 * 4 * 3);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i + 1);
  std::vector<uint8_t> out(20 * 4, 0);
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(rig.base->PlbPrepareRgbInput(RGB888, frame.data(), out.data(), nullptr, 1, w, h));
  EXPECT_EQ(w, 6u);
  EXPECT_EQ(h, 4u);
  // 18-byte rows padded to 20: row 1 starts at byte 20 with frame byte 18.
  EXPECT_EQ(out[20], frame[18]);
  EXPECT_EQ(out[18], 0);
  const RoiRect region{0, 0, 4, 2};
  ASSERT_TRUE(rig.base->PlbPrepareRgbInput(RGB888, frame.data(), out.data(), &region, 1, w, h));
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(out[12], frame[12]);  // 12-byte rows need no padding: one block
  ASSERT_TRUE(rig.base->PlbPrepareRgbInput(VUYY, frame.data(), out.data(), nullptr, 2, w, h));
  EXPECT_EQ(w, 2u);  // 6 / 2 = 3, rounded down to even
  EXPECT_EQ(h, 2u);
  EXPECT_FALSE(rig.base->PlbPrepareRgbInput(RAW8, frame.data(), out.data(), nullptr, 1, w, h));
}

TEST(IspState, FilledWhenTwoValuesAndOneIsSet) {
  struct Case {
    std::vector<uint16_t> values;
    uint16_t count;
    bool filled;
  };
  const Case cases[] = {{{}, 0, false},           {{7}, 1, false},        {{0, 0}, 2, false},
                        {{0, 3}, 2, true},        {{0, 0, 9}, 3, true},   {{0, 0, 9}, 2, false},
                        {{4, 4}, 0, false},       {{0, 1}, 40, true}};  // a count past the record is bounded
  for (const Case& c : cases) {
    IspStateList s;
    std::copy(c.values.begin(), c.values.end(), s.values.begin());
    s.count = c.count;
    EXPECT_EQ(IspStateFilled(s), c.filled) << c.values.size() << " values, count " << c.count;
  }
  struct StateCam : testing::RecordingCam {
    IspStateList state;
    IspStateList GetIspState() override { return state; }
  } cam;
  ModelRecord m = MakeModel();
  cam.m_model = &m;
  PlBase b(&m, nullptr);
  EXPECT_FALSE(b.IspStateValid());  // no sensor
  b.m_sensor = &cam;
  EXPECT_FALSE(b.IspStateValid());
  cam.state.values[1] = 12;
  cam.state.count = 2;
  EXPECT_TRUE(b.IspStateValid());
}

void DemosaicA(uint32_t, int32_t, int32_t, const void*, void*, uint8_t, void*) {}
void ProcessA(char, int32_t, uint32_t, int32_t, int32_t, const void*, uint8_t, void*) {}
void HistogramA(const uint32_t*, uint32_t, void*) {}
void HistogramB(const float*, const float*, const float*, const float*, void*) {}

// The caller's hooks reach the pipeline that exists and every pipeline built later;
// null takes a hook away.
TEST_F(PlBaseTest, HooksReachCurrentAndLaterPipelines) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  int ctx = 0;
  rig.base->PlbSetDemosaic(DemosaicA, &ctx);  // before any pipeline
  rig.Open();
  const PipelineRef p = rig.base->pipeline();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->DemosaicCallback, &DemosaicA);
  EXPECT_EQ(p->DemosaicContext, &ctx);
  rig.base->PlbSetProcess(ProcessA, &ctx);
  rig.base->PlbSetHistogramV2(HistogramA, &ctx);
  rig.base->PlbSetHistogram(HistogramB, &ctx, 3);
  EXPECT_EQ(p->ProcessCallback, &ProcessA);
  EXPECT_EQ(p->HistogramCallbackV2, &HistogramA);
  EXPECT_EQ(p->HistogramCallback, &HistogramB);
  EXPECT_EQ(p->HistogramContext, &ctx);
  EXPECT_EQ(p->HistogramRequestBits.load(), 3u);
  rig.base->PlbSetDemosaic(nullptr, nullptr);
  EXPECT_EQ(p->DemosaicCallback, nullptr);

  // A rebuilt pipeline (another output orientation) gets the hooks kept.
  rig.base->m_upside_down = 0;
  ASSERT_TRUE(rig.base->PlbInit(RAW8, false));
  const PipelineRef q = rig.base->pipeline();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->ProcessCallback, &ProcessA);
  EXPECT_EQ(q->ProcessContext, &ctx);
  EXPECT_EQ(q->HistogramCallbackV2, &HistogramA);
  EXPECT_EQ(q->HistogramCallback, &HistogramB);
  EXPECT_EQ(q->DemosaicCallback, nullptr);
}

}  // namespace
}  // namespace ostrel
