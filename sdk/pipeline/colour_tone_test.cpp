/*
 * Checks the colour and tone stage against results worked out in the tests themselves, for 8-bit
 * and 16-bit pipelines and for both sample orders. Sample builds a small image of known pixels,
 * RunStage runs the matching stage function on it in place with a snapshot of the pipeline's
 * tables, and MatrixRef computes what the matrix road must give. Check takes one pipeline through
 * a sequence of settings, so each step inherits the matrix and curve set before it.
 */
#include "pipeline/colour_tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/log/global_options.h"
#include "pipeline/hue_saturation.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;

TEST(HueSaturation, MatrixAndTables) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Fixed point has 14 fraction bits here, so 1.0 is 16384. Hue 0 with saturation 128 is neutral,
  // and the product with the identity keeps 16384 at indices 0, 4 and 8, the ones divisible by 4.
  const auto q = MatrixQ14Of(HsbMatrixOf(0, 128), identity);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(q[size_t(k)], k % 4 == 0 ? 16384 : 0) << k;
  const auto grey = HsbMatrixOf(0, 0);
  // At saturation 0 the three rows are the same luminance weights, so the three outputs are the
  // same grey.
  for (int r = 0; r < 3; ++r) {
    EXPECT_DOUBLE_EQ(grey[size_t(3 * r)], 0.299);
    EXPECT_DOUBLE_EQ(grey[size_t(3 * r + 1)], 0.587);
    EXPECT_DOUBLE_EQ(grey[size_t(3 * r + 2)], 0.114);
  }
  const auto turned = HsbMatrixOf(180, 128);
  // Half a turn makes each diagonal term w - (1 - w) for its weight w: -0.402 for red, 0.174 for
  // green and -0.772 for blue.
  EXPECT_NEAR(turned[0], 0.299 - 0.701, 1e-12);
  EXPECT_NEAR(turned[4], 0.587 - 0.413, 1e-12);
  EXPECT_NEAR(turned[8], 0.114 - 0.886, 1e-12);
  // A stored matrix of any size keeps the fixed-point value defined.
  const double huge[9] = {1e30, 0, 0, 0, -1e30, 0, 0, 0, NAN};
  // Converting an out-of-range double or a NaN straight to an integer is undefined in C++, so
  // large values must end at the int32 limits and NaN at 0.
  const auto qh = MatrixQ14Of(HsbMatrixOf(0, 128), huge);
  EXPECT_EQ(qh[0], INT32_MAX);
  EXPECT_EQ(qh[4], INT32_MIN);
  EXPECT_EQ(qh[8], 0);

  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec)));
  auto m = p->Tables8.Matrix.load();
  // The first index is the matrix element, the second the sample value: 2 x 16384 = 32768 on the
  // diagonal, and 0 off the diagonal even for sample 255.
  EXPECT_EQ(m->MatrixTables[0][2], 32768);
  EXPECT_EQ(m->MatrixTables[1][255], 0);
}

// Image helpers: w x h pixels of `ch` samples, padded rows.
template <typename S>
struct Image {
  int32_t w, h;
  uint8_t ch;
  std::vector<S> data;
  Image(int32_t width, int32_t height, uint8_t channels)
      : w(width), h(height), ch(channels),
        data((sizeof(S) == 1 ? OutputRowSamples8(width, channels) : OutputRowSamples16(width, channels)) *
             size_t(height)) {}
  S* px(int32_t x, int32_t y) {
    // The row length must come from the function that sized data: with padded rows, width x
    // channels would miss the start of the second row.
    const size_t row = sizeof(S) == 1 ? OutputRowSamples8(w, ch) : OutputRowSamples16(w, ch);
    return data.data() + row * size_t(y) + size_t(x) * ch;
  }
};

// Six pixels given as red, green, blue, stored in the image's order.
template <typename S>
Image<S> Sample(uint8_t ch, uint32_t top, bool bgr) {
  Image<S> img(3, 2, ch);
  // The first pixel has three different values, so swapped channels show up. The second is
  // full-scale red, which drives the clamps in Check.
  const uint32_t v[6][3] = {{10, 20, 30}, {top, 0, 0}, {0, top, top}, {top / 2, top / 3, top / 5},
                            {1, 1, 1},    {top, top, top}};
  for (int i = 0; i < 6; ++i) {
    S* p = img.px(i % 3, i / 3);
    p[bgr ? 2 : 0] = S(v[i][0]);
    p[1] = S(v[i][1]);
    p[bgr ? 0 : 2] = S(v[i][2]);
    // The fourth sample carries a marker, so a stage that writes past samples 0 to 2 is noticed.
    if (ch == 4) p[3] = S(0x5A);
  }
  return img;
}

template <typename S>
void RunStage(const Pipeline& p, Image<S>& img, bool mono, bool bgr) {
  // The snapshot stays in scope until the stage has run, because the arguments refer to its tables
  // through plain pointers.
  const PlFrameTables<S> t = PL_Snapshot<S>(p);
  const ColorToneArgs<S> a = ColorToneArgsOf(p, t, mono, img.data.data(), img.w, img.h);
  if constexpr (sizeof(S) == 1) {
    if (bgr) ColorToneStage(a); else ColorToneStageRgb(a);
  } else {
    if (bgr) ColorToneStage16(a); else ColorToneStage16Rgb(a);
  }
}

// Reference of the matrix road: quantised matrix, 64-bit sums, clamped.
template <typename S>
std::array<uint32_t, 3> MatrixRef(const std::array<int32_t, 9>& q, const S* px, bool bgr, uint32_t top) {
  const int64_t in[3] = {px[bgr ? 2 : 0], px[1], px[bgr ? 0 : 2]};
  std::array<uint32_t, 3> out{};
  for (int k = 0; k < 3; ++k) {
    // The 64-bit inputs make each product 64-bit. The shift rounds negative sums down and the
    // clamp then lifts them to 0. With the first matrix of Check, pixel 10, 20, 30 gives (32768 x
    // 10) >> 14 = 20 for red and (-16384 x 10 + 8192 x 20) >> 14 = 0 for green.
    const int64_t s = (q[size_t(3 * k)] * in[0] + q[size_t(3 * k + 1)] * in[1] + q[size_t(3 * k + 2)] * in[2]) >> 14;
    out[size_t(k)] = uint32_t(std::clamp<int64_t>(s, 0, top));
  }
  return out;
}

struct StageCase {
  const char* name;
  bool form16;
  uint8_t pixel_format;
  uint32_t rgb_mode;
  bool bgr;
};

class ColourToneStageTest : public ::testing::TestWithParam<StageCase> {
 protected:
  template <typename S>
  void Check() {
    const StageCase& c = GetParam();
    CallbackRecorder rec;
    const ModelRecord colour = testing::ColourModel();
    PlCreateRecord r = MakeRecord(colour, rec, 8, 8, c.pixel_format);
    r.RgbMode = c.rgb_mode;
    r.ColorBGR = c.bgr;
    PipelinePtr p(c.form16 ? PL_New16(r) : PL_New(r));
    ASSERT_NE(p, nullptr);
    const uint32_t top = (1u << p->BitDepth) - 1;
    const uint8_t ch = p->OutChannels;

    // Neutral: unchanged.
    Image<S> img = Sample<S>(ch, top, c.bgr);
    // Sample returns the same pixels each time, so this copy also serves the switched-off check at
    // the end.
    const auto before = img.data;
    RunStage(*p, img, false, c.bgr);
    EXPECT_EQ(img.data, before);

    // Matrix that doubles red and takes red away from green: clamps at the top and at 0.
    const double m[9] = {2, 0, 0, -1, 0.5, 0, 0, 0, 1};
    PL_SetColorMatrix(p.get(), m);
    img = Sample<S>(ch, top, c.bgr);
    // Read after the setter so that it holds the new matrix; auto copies the array, so q does not
    // depend on later settings.
    const auto q = p->Tables<S>().Matrix.load()->MatrixQ14;
    // Holds the unprocessed input; the reference is computed from it pixel by pixel.
    Image<S> expected = img;
    RunStage(*p, img, false, c.bgr);
    for (int i = 0; i < 6; ++i) {
      S* e = expected.px(i % 3, i / 3);
      const auto ref = MatrixRef(q, e, c.bgr, top);
      S* o = img.px(i % 3, i / 3);
      EXPECT_EQ(o[c.bgr ? 2 : 0], ref[0]) << i;
      EXPECT_EQ(o[1], ref[1]) << i;
      EXPECT_EQ(o[c.bgr ? 0 : 2], ref[2]) << i;
      if (ch == 4) {
        EXPECT_EQ(o[3], 0x5A);
      }
    }
    EXPECT_EQ(img.px(1, 0)[c.bgr ? 2 : 0], top);  // red doubled: clamped
    EXPECT_EQ(img.px(1, 0)[1], 0);                // negative sum: 0

    // Matrix and curve: the curve reads the matrix outputs.
    PL_SetContrastGamma(p.get(), 0, 50);
    const auto tone = p->Tables<S>().Tone.load();
    img = Sample<S>(ch, top, c.bgr);
    RunStage(*p, img, false, c.bgr);
    const auto ref = MatrixRef(q, expected.px(0, 0), c.bgr, top);
    EXPECT_EQ(img.px(0, 0)[1], tone->ToneLut[ref[1]]);

    // Monochrome: grey through the tone curve in all three samples.
    img = Sample<S>(ch, top, c.bgr);
    RunStage(*p, img, true, c.bgr);
    S* g = img.px(0, 0);
    const uint32_t red = 10, blue = 30;
    // 2.99 + 11.74 + 3.42 = 18.15, cut to 18. The colour matrix is still set but takes no part in
    // the grey.
    const uint32_t grey = uint32_t(red * 0.299 + 20 * 0.587 + blue * 0.114);
    EXPECT_EQ(g[0], tone->ToneLut[grey]);
    EXPECT_EQ(g[1], g[0]);
    EXPECT_EQ(g[2], g[0]);
    // Grey of 1, 1, 1 is 0: the weights add up to just below 1.
    EXPECT_EQ(img.px(1, 1)[0], tone->ToneLut[0]);

    // Monochrome with hue set scales the grey by the first row of the matrix.
    const int32_t hsb[3] = {0, 64, 0};
    PL_SetHSB(p.get(), hsb);
    img = Sample<S>(ch, top, c.bgr);
    RunStage(*p, img, true, c.bgr);
    const auto row = p->Tables<S>().Matrix.load()->HsbMatrix;
    // The grey is already a whole number, and the scaled value is cut a second time before it
    // indexes the curve.
    const double v = grey * (row[0] + row[1] + row[2]);
    EXPECT_EQ(img.px(0, 0)[1], tone->ToneLut[uint32_t(v)]);

    // Switched off by the global option: nothing at all, monochrome included.
    g_options.pipeline_matrix = false;
    img = Sample<S>(ch, top, c.bgr);
    RunStage(*p, img, true, c.bgr);
    EXPECT_EQ(img.data, before);
    g_options.pipeline_matrix = true;
  }
};

TEST_P(ColourToneStageTest, ColourMonoAndSwitch) {
  // The sample type must match the pipeline form, since Check reads the tables of S and picks the
  // stage function by its size.
  if (GetParam().form16) Check<uint16_t>(); else Check<uint8_t>();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ColourToneStageTest,
    ::testing::Values(StageCase{"Bgr8", false, 0, 0, true}, StageCase{"Rgb8Alpha", false, 0, 2, false},
                      StageCase{"Bgr12", true, 2, 1, true}, StageCase{"Rgb12Alpha", true, 2, 5, false},
                      StageCase{"Rgb16", true, 4, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A 16-bit sample times a coefficient above 2 leaves the 32-bit range.
TEST(ColourToneStage16, WideCoefficientsDoNotWrap) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PlCreateRecord r = MakeRecord(colour, rec, 8, 8, 4);
  r.RgbMode = 1;
  PipelinePtr p(PL_New16(r));
  // 60000 x 3 x 16384 = 2,949,120,000 is above 2,147,483,647. In the second row each product,
  // 1,228,800,000, still fits, but their sum does not.
  const double m[9] = {3, 0, 0, 0, 1.5, 1.5, 0, 0, 1};
  PL_SetColorMatrix(p.get(), m);
  Image<uint16_t> img(1, 1, 3);
  img.px(0, 0)[0] = 60000;
  img.px(0, 0)[1] = 50000;
  img.px(0, 0)[2] = 50000;
  RunStage(*p, img, false, false);
  EXPECT_EQ(img.px(0, 0)[0], 65535);
  EXPECT_EQ(img.px(0, 0)[1], 65535);
  EXPECT_EQ(img.px(0, 0)[2], 50000);
}

// Cameras with their own image processor: only the tone curve or the grey conversion.
TEST(ColourToneStageIsp, CurveOrGreyOnly) {
  CallbackRecorder rec;
  const ModelRecord isp = testing::IspModel(8);
  for (uint8_t soft : {uint8_t(0), uint8_t(1)}) {
    PlCreateRecord r = MakeRecord(isp, rec, 8, 8, 0);
    r.SoftToneCurve = soft;
    r.ColorBGR = 1;
    PipelinePtr p(PL_New(r));
    PL_SetContrastGamma(p.get(), 0, 60);
    // Swaps red and green, so applying it by mistake would turn the first pixel from 10, 20, 30
    // into 20, 10, 30.
    const double m[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    PL_SetColorMatrix(p.get(), m);  // the camera applies it; the stage must not
    const auto tone = p->Tables8.Tone.load();
    Image<uint8_t> img = Sample<uint8_t>(3, 255, true);
    const auto before = img.data;
    RunStage(*p, img, false, true);
    if (soft) {
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(img.px(0, 0)[i], tone->ToneLut[before[i]]);
    } else {
      EXPECT_EQ(img.data, before);
    }
    img = Sample<uint8_t>(3, 255, true);
    RunStage(*p, img, true, true);
    const uint32_t grey = uint32_t(10 * 0.299 + 20 * 0.587 + 30 * 0.114);
    // Without the soft curve the grey is stored as it is, 18 here, although a gamma is set.
    EXPECT_EQ(img.px(0, 0)[0], soft ? tone->ToneLut[grey] : grey);
    EXPECT_EQ(img.px(0, 0)[2], img.px(0, 0)[0]);
  }
}

}  // namespace
}  // namespace ostrel
