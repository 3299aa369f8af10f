/*
 * Checks single output stages on images small enough to work out by hand: grey expansion,
 * vignetting, table look-ups and the choice of tone table. Each test creates a pipeline through
 * the fixture, changes its fields directly and calls the stage functions on local buffers, without
 * running a frame. Extra samples after a pixel or row show that a stage writes only where it
 * should.
 */
#include "pipeline/output_domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pipeline/colour_tone.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"
#include "pipeline/tone_mapping.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;

class OutputDomainTest : public ::testing::Test {
 protected:
  // The pipeline keeps only a pointer to its model record, so both models are fixture members and
  // outlive the pipelines local to a test. Modes 3 and 4 need mono_, since creation answers null
  // for them on a colour model.
  PipelinePtr Make(uint32_t rgb_mode, bool form16 = false, const ModelRecord* model = nullptr) {
    PlCreateRecord r = MakeRecord(model ? *model : colour_, rec_, 640, 480, form16 ? 2 : 0);
    r.RgbMode = rgb_mode;
    return PipelinePtr(form16 ? PL_New16(r) : PL_New(r));
  }
  ModelRecord colour_ = testing::ColourModel();
  ModelRecord mono_ = testing::MonoModel();
  CallbackRecorder rec_;
};

TEST_F(OutputDomainTest, GreyToOutputRowsAndAlpha) {
  PipelinePtr p = Make(2);  // four samples
  const uint8_t grey[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
  std::vector<uint8_t> out(12 * 2, 0xEE);
  GreyToOutput(*p, 0, 3, 2, grey, out.data());
  // Bottom-up: the first grey row is the last output row.
  EXPECT_EQ(out[12 + 0], 1);
  EXPECT_EQ(out[12 + 2], 1);
  // The fourth sample is written too: 0 replaces the 0xEE filling.
  EXPECT_EQ(out[12 + 3], 0);
  EXPECT_EQ(out[0], 4);
  p->UpsideDown = 1;
  GreyToOutput(*p, 0, 3, 2, grey, out.data());
  EXPECT_EQ(out[0], 1);
  PipelinePtr m = Make(4, true, &mono_);
  const uint16_t grey16[2] = {700, 800};
  std::vector<uint16_t> out16(4, 0);  // rows of one sample padded to two
  GreyToOutput16(*m, 0, 1, 2, grey16, out16.data());
  EXPECT_EQ(out16, (std::vector<uint16_t>{800, 0, 700, 0}));
}

TEST_F(OutputDomainTest, VignetTablesAndNeutralCorrection) {
  PipelinePtr p = Make(0);
  std::vector<int32_t> radius;
  std::vector<double> factor;
  BuildVignetTables(*p, 640, 480, radius, factor);
  // The centre is (320, 240), so the corner lies sqrt(320 x 320 + 240 x 240) = 400 away, and radii
  // 0..400 need 401 factors.
  EXPECT_EQ(radius[0], 400);  // the corner
  EXPECT_EQ(radius[240 * 640 + 320], 0);
  ASSERT_EQ(factor.size(), 401u);
  for (double f : factor) ASSERT_EQ(f, 1.0);  // amount 0
  // Neutral factor: a grey 100 comes out 99 everywhere, 0 stays 0.
  std::vector<uint8_t> img = {100, 100, 100, 0, 0, 0, 0, 0};  // 2 pixels, row padded to 8
  CorrectVignet(*p, img.data(), 2, 1, radius.data(), factor.data(), factor.size(), 8);
  EXPECT_EQ(img, (std::vector<uint8_t>{99, 99, 99, 0, 0, 0, 0, 0}));
  // One sample per pixel: one sample written per pixel, the neighbours untouched.
  PipelinePtr m = Make(3, false, &mono_);
  std::vector<uint8_t> grey = {100, 50, 0, 200, 0xAB, 0xAB, 0xAB, 0xAB};
  CorrectVignet(*m, grey.data(), 4, 1, radius.data(), factor.data(), factor.size(), 8);
  EXPECT_EQ(grey, (std::vector<uint8_t>{99, 49, 0, 199, 0xAB, 0xAB, 0xAB, 0xAB}));
  // A brightening amount raises the corner more than the middle; inside the mid
  // point (400 x 0.125 = 50) nothing changes.
  p->Settings.VignetAmount = 0.5;
  BuildVignetTables(*p, 640, 480, radius, factor);
  EXPECT_EQ(factor[50], 1.0);
  EXPECT_GT(factor[100], 1.0);
  // Only the distance beyond the mid point counts: (400 - 50) / 400 x 0.5 = 0.4375, whose cosine
  // to the fourth power is about 0.673, so the factor is near 1.485.
  EXPECT_DOUBLE_EQ(factor[400], 1.0 / std::pow(std::cos(350.0 / 400.0 * 0.5), 4));
  EXPECT_GT(factor[400], factor[100]);
  std::vector<uint16_t> img16 = {1000, 1000, 1000, 4000};
  // radius[0] belongs to the corner, so this one pixel gets the largest factor.
  CorrectVignet16Rgb(*p, img16.data(), 1, 1, &radius[0], factor.data(), factor.size(), 12);
  EXPECT_GT(img16[0], 1000);
  EXPECT_EQ(img16[3], 4000);
}

TEST_F(OutputDomainTest, LookUpsStepByChannels) {
  uint8_t t[256];
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(255 - i);
  std::vector<uint8_t> four = {10, 20, 30, 40, 50, 60, 70, 80};
  ApplyToneTable(t, 2, 1, four.data(), 4);
  EXPECT_EQ(four, (std::vector<uint8_t>{245, 235, 225, 40, 205, 195, 185, 80}));
  // One look-up fills three samples: sample 0 holds 245 and gives 10, while sample 1 looked up by
  // itself (235) would give 20.
  ApplyGreyLut(t, 2, 1, four.data(), 4);
  EXPECT_EQ(four[1], 10);
  EXPECT_EQ(four[3], 40);
  uint8_t r[256], g[256], b[256];
  for (int i = 0; i < 256; ++i) {
    r[i] = 1;
    g[i] = 2;
    b[i] = 3;
  }
  std::vector<uint8_t> px = {0, 0, 0, 0};
  // Blue goes to sample 0 and red to sample 2; the Rgb variant below does the reverse.
  ApplyLevelLut(r, g, b, 1, 1, px.data(), 3);
  EXPECT_EQ(px, (std::vector<uint8_t>{3, 2, 1, 0}));
  ApplyLevelLutRgb(r, g, b, 1, 1, px.data(), 3);
  EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 0}));
  std::vector<uint16_t> g16(65536);
  for (size_t i = 0; i < g16.size(); ++i) g16[i] = uint16_t(i / 2);
  std::vector<uint16_t> one = {60000, 1000};
  ApplyLevelLutGrey16(g16.data(), 2, 1, one.data(), 1);
  EXPECT_EQ(one, (std::vector<uint16_t>{30000, 500}));
}

TEST_F(OutputDomainTest, SelectToneTable) {
  PipelinePtr p = Make(0);
  const uint8_t map8[4] = {};
  p->Settings.Flags &= ~0x180u;
  EXPECT_EQ(SelectToneTable(*p, 8, map8), nullptr);
  p->Settings.Flags |= 0x100;
  EXPECT_EQ(SelectToneTable(*p, 8, map8), map8);
  // Bit 0x100 is still set, so this also shows that 0x80 wins when both are, except at 12 bits,
  // where the caller's map is returned.
  p->Settings.Flags |= 0x80;
  EXPECT_EQ(SelectToneTable(*p, 8, map8), ToneMapCurveTable8().data());
  EXPECT_EQ(SelectToneTable(*p, 16, map8), ToneMapCurveTable().data());
  EXPECT_EQ(SelectToneTable(*p, 12, map8), map8);
  std::vector<uint16_t> user(65536);
  PL_SetUserCurve(p.get(), nullptr, user.data());
  EXPECT_EQ(SelectToneTable(*p, 12, map8), map8);  // the down-sampled table
  EXPECT_EQ(SelectToneTable(*p, 16, map8), user.data());
  // user is destroyed before p, and the pipeline holds a raw pointer to it, so the curve is
  // removed first.
  PL_SetUserCurve(p.get(), nullptr, nullptr);
}

}  // namespace
}  // namespace ostrel
