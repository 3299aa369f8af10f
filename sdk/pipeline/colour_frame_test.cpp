// The colour frame road: a known scene as a Bayer mosaic through PL_ProcessColor /
// PL_ProcessColor16 must give the composition of the stage references over the whole
// image (demosaic reference, then vignetting, colour and tone, level range and tone
// mapping), bit-identical whether the pipeline thread works alone or with one or
// three helpers, and the published histogram must count the whole image once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels/demosaic_reference.h"
#include "kernels/vector_routines.h"
#include "pipeline/band_stages.h"
#include "pipeline/colour_tone.h"
#include "pipeline/histogram.h"
#include "pipeline/output_domain.h"
#include "pipeline/pipeline_host.h"
#include "pipeline/raw_stage.h"

namespace ostrel {
namespace {

using testing::HostOptions;
using testing::PipelineHost;

// Every look setting a frame can carry: white balance, matrix, vignetting, levels,
// tone curve (tone mapping is on by default) and a histogram per frame.
void SetLook(Pipeline* p) {
  const double m[9] = {1.2, -0.1, -0.1, -0.05, 1.1, -0.05, 0.0, -0.2, 1.2};
  PL_SetColorMatrix(p, m);
  // The rest as a loaded preset carries it, derived in one pass.
  PlSettings& s = p->Settings;
  s.WhiteBalanceTemp = 4200;
  s.WhiteBalanceTint = 1150;
  s.Hue = 10;
  s.Saturation = 150;
  s.Brightness = 5;
  s.Contrast = 20;
  s.Gamma = 110;
  s.VignetAmount = 40.0;
  s.VignetMidPoint = 0.1;
  s.VignetEnable = 1;
  const uint8_t low[4] = {4, 6, 8, 0};
  const uint8_t high[4] = {250, 245, 240, 255};
  std::copy(low, low + 4, s.LevelRangeLow);
  std::copy(high, high + 4, s.LevelRangeHigh);
  PL_ApplySettings(p, 1);
  p->HistogramRequestBits.store(2);
}

struct Frame {
  std::vector<uint8_t> out;
  std::vector<float> histogram;
};

size_t OutBytes(const Pipeline& p, int32_t w, int32_t h) {
  const uint32_t sample = (p.RgbMode == 1 || p.RgbMode == 5) ? 2 : 1;
  return QuarterTurnBytes(uint32_t(w), uint32_t(h), p.OutChannels, sample);
}

template <typename S>
Frame RunFrame(Pipeline* p, std::vector<S> raw) {
  Frame f;
  f.out.assign(OutBytes(*p, p->Width, p->Height), 0);
  if constexpr (sizeof(S) == 1) {
    PL_ProcessColor(p, raw.data(), f.out.data(), nullptr, nullptr, 0, false, nullptr);
  } else {
    PL_ProcessColor16(p, raw.data(), f.out.data(), nullptr, nullptr, 0, false, nullptr);
  }
  f.histogram.assign(&p->Histogram[0][0], &p->Histogram[0][0] + 4 * 256);
  return f;
}

// The stages composed over the whole image, from references and the pipeline's tables.
template <typename S>
Frame Reference(Pipeline* p, std::vector<S> raw) {
  const int32_t w = p->Width;
  const int32_t h = p->Height;
  const bool bgr = p->ColorBGR.load() != 0;
  const PlFrameTables<S> t = PL_Snapshot<S>(*p);
  const auto& wb = t.Wb->OutLut;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      S& v = raw[size_t(y) * size_t(w) + size_t(x)];
      v = wb[size_t(BayerColourAt(p->BayerPattern, x, y))][v];
    }
  }
  std::vector<uint32_t> raw32(raw.begin(), raw.end());
  demosaic_reference::RefInput in;
  in.width = w;
  in.height = h;
  in.raw = raw32.data();
  in.bayer_index = p->BayerPattern;
  uint8_t table[16];
  demosaic_reference::RefArrangementTable(bgr, table);
  in.table = table;
  in.bit_depth = p->BitDepth;
  in.wide = sizeof(S) == 2;
  in.channels = p->OutChannels;
  in.bgr = bgr;
  std::vector<uint8_t> demosaiced(demosaic_reference::RefStrideBytes(w, p->OutChannels, in.wide) * size_t(h), 0);
  demosaic_reference::RefDemosaic(0, in, demosaiced);
  // The reference writes samples 0..2; the fourth keeps the output's zero.
  std::vector<S> img(demosaiced.size() / sizeof(S));
  std::memcpy(img.data(), demosaiced.data(), demosaiced.size());
  const size_t row = img.size() / size_t(h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; p->OutChannels == 4 && x < w; ++x) img[row * size_t(y) + size_t(x) * 4 + 3] = 0;
  }

  PlBandJob job;
  PrepareBandJob(*p, job, PL_SettingsSnapshot(*p), w, h, false, true);
  EXPECT_TRUE(job.Vignette);
  int32_t counts[4][256];
  if constexpr (sizeof(S) == 1) RunBandStages8(*p, job, img.data(), 0, h, counts);
  else RunBandStages16(*p, job, img.data(), 0, h, counts);
  Frame f;
  f.histogram.resize(4 * 256);
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 256; ++i) f.histogram[size_t(k) * 256 + size_t(i)] = float(counts[k][i]);
  }
  f.out.assign(OutBytes(*p, w, h), 0);
  if (sizeof(S) == 1 || p->RgbMode == 1 || p->RgbMode == 5) {
    std::memcpy(f.out.data(), img.data(), img.size() * sizeof(S));
  } else {
    Narrow16To8(reinterpret_cast<const uint16_t*>(img.data()), f.out.data(), w, h, p->OutChannels, p->BitDepth, false);
  }
  return f;
}

struct ColourCase {
  uint8_t pixel_format;  // 0 RAW8, 2 RAW12, 4 RAW16
  uint8_t pattern;
  uint32_t rgb_mode;
  bool bgr;
};

class ColourFrame : public ::testing::TestWithParam<ColourCase> {};

template <typename S>
void CheckCase(const ColourCase& c) {
  const uint8_t bits = PlBitDepthOfFormat(c.pixel_format);
  const ModelRecord model = testing::FrameModel(bits);
  // Odd row counts: the driver's band takes the remainder.
  const int32_t w = 40;
  const int32_t h = 31;
  const std::vector<S> raw = testing::BayerScene<S>(w, h, c.pattern, bits);
  HostOptions o;
  o.PixelFormat = c.pixel_format;
  o.Width = w;
  o.Height = h;
  o.RgbMode = c.rgb_mode;
  o.BayerPattern = c.pattern;
  o.ColorBGR = c.bgr;
  o.Form16 = sizeof(S) == 2;
  PipelineHost host(model, o);
  ASSERT_NE(host.get(), nullptr);
  SetLook(host.get());
  // The default path with white balance and matrix active.
  ASSERT_NE(PL_Snapshot<S>(*host).Wb->WbActive, 0);
  ASSERT_NE(PL_Snapshot<S>(*host).Matrix->MatrixActive, 0);
  Frame results[3];
  const uint32_t cpus[3] = {2, 4, 8};
  const uint32_t helpers[3] = {0, 1, 3};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(host.StartHelpers(cpus[k]), helpers[k]);
    results[k] = RunFrame<S>(host.get(), raw);
    PL_Stop(host.get());
  }
  const Frame ref = Reference<S>(host.get(), raw);
  EXPECT_EQ(results[0].out, ref.out) << "composition of the stages";
  EXPECT_EQ(results[0].histogram, ref.histogram);
  EXPECT_EQ(results[1].out, results[0].out) << "one helper";
  EXPECT_EQ(results[2].out, results[0].out) << "three helpers";
  EXPECT_EQ(results[1].histogram, results[0].histogram);
  EXPECT_EQ(results[2].histogram, results[0].histogram);
}

TEST_P(ColourFrame, EqualsStageCompositionWithAnyHelperCount) {
  const ColourCase c = GetParam();
  if (c.pixel_format == 0) CheckCase<uint8_t>(c); else CheckCase<uint16_t>(c);
}

// Four arrangements at 8, 12 and 16 bits, each output mode of the form once.
INSTANTIATE_TEST_SUITE_P(Arrangements, ColourFrame,
                         ::testing::Values(ColourCase{0, 0, 0, true}, ColourCase{0, 1, 2, false},
                                           ColourCase{0, 2, 0, false}, ColourCase{0, 3, 2, true},
                                           ColourCase{2, 0, 1, true}, ColourCase{2, 1, 0, true},
                                           ColourCase{2, 2, 5, false}, ColourCase{2, 3, 2, false},
                                           ColourCase{4, 0, 0, false}, ColourCase{4, 1, 5, true},
                                           ColourCase{4, 2, 1, false}, ColourCase{4, 3, 2, true}));

}  // namespace
}  // namespace ostrel
