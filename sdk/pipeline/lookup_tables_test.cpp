/*
 * Compares the tables and curves with values worked out separately here: a floating-point
 * reference for the tone tables, a small lambda for the level ranges, and fixed points for
 * rectangles and tone curves. Functions that need only plain arguments are called directly. Where
 * a table depends on settings, a test makes a pipeline from a model record, changes a setting
 * through its PL_ function and loads the published table set. The set is loaded again after each
 * change, because the earlier one was taken before the rebuild.
 */
#include "pipeline/lookup_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"
#include "pipeline/tone_mapping.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;

// Reference tone table, written from the rule: contrast, brightness, gamma, curve.
std::vector<uint32_t> ReferenceLut(int bits, int form, int contrast, int brightness, int gamma,
                                   const std::vector<uint32_t>* curve) {
  const long top = (1L << bits) - 1;
  auto clamp = [top](double v) -> long { return v > top ? top : v < 0 ? 0 : long(v); };
  std::vector<uint32_t> out(size_t(top) + 1);
  for (long i = 0; i <= top; ++i) {
    long c = i;
    if (contrast != 0) {
      const double half = (top + 1) / 2.0;
      // Form 0 turns about the middle of the scale, which stays put: at 8 bits, i = 128 gives 128
      // for every contrast. Form 1 shifts the scale instead: contrast 100 moves i = 51 by (51 -
      // 12800) / 255 = -49.996, and the remaining 1.004 is cut to 1.
      c = form == 0 ? clamp((i - half) * contrast / 255.0 + i) : clamp((i - half * contrast) / 255.0 + i);
    }
    long b;
    if (brightness <= 0) {
      // Integer division cuts towards zero: c = 100 at brightness -50 loses 5000 / 255 = 19 and
      // gives 81.
      b = std::min(top, c + (c * brightness) / 255);
    } else if (brightness == 255) {
      b = c == 0 ? 0 : top;  // the stated result of full brightness
    } else {
      // The divisor 255 - brightness is why 255 has its own branch above. Brightness 50 scales by
      // 255 / 205, so 100 becomes 124.
      b = clamp((255.0 / (255 - brightness) - 1) * c + c);
    }
    long g = b;
    if (gamma != 100) {
      const double x = std::pow(double(b) / top, gamma / 100.0) * top;
      g = x > top ? top : long(x);
    }
    out[size_t(i)] = curve ? (*curve)[size_t(g)] : uint32_t(g);
  }
  return out;
}

TEST(CalcLut, MatchesReferenceOverSettingsGrid) {
  std::vector<uint32_t> curve12(4096);
  // A falling curve, so that a table built without the final look-up cannot match.
  for (size_t i = 0; i < curve12.size(); ++i) curve12[i] = uint32_t(4095 - i);
  std::vector<uint16_t> curve12_16(curve12.begin(), curve12.end());
  for (int form : {0, 1}) {
    for (int contrast : {-255, -100, 0, 37, 255}) {
      for (int brightness : {-255, -50, 0, 50, 254, 255}) {
        for (int gamma : {20, 100, 180}) {
          SCOPED_TRACE(::testing::Message() << form << " " << contrast << " " << brightness << " " << gamma);
          uint8_t t8[256];
          CalcLut(t8, 8, uint8_t(form), contrast, brightness, gamma, nullptr);
          const auto r8 = ReferenceLut(8, form, contrast, brightness, gamma, nullptr);
          for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], r8[size_t(i)]) << i;
          std::vector<uint16_t> t12(4096);
          CalcLut16(t12.data(), 12, uint8_t(form), contrast, brightness, gamma, curve12_16.data());
          const auto r12 = ReferenceLut(12, form, contrast, brightness, gamma, &curve12);
          for (int i = 0; i < 4096; ++i) ASSERT_EQ(t12[size_t(i)], r12[size_t(i)]) << i;
        }
      }
    }
  }
}

TEST(CalcLut, DocumentedPoints) {
  uint8_t t[256];
  CalcLut(t, 8, 0, 0, 0, 100, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
  CalcLut(t, 8, 1, 100, 0, 100, nullptr);
  EXPECT_EQ(t[50], 0);
  EXPECT_EQ(t[51], 1);
  EXPECT_EQ(t[255], 205);
  CalcLut(t, 8, 0, 0, -255, 100, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], 0);
  CalcLut(t, 8, 0, 0, 255, 100, nullptr);
  EXPECT_EQ(t[0], 0);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(t[i], 255);
  CalcLut(t, 8, 0, 0, 0, 180, nullptr);
  // (128 / 255)^1.8 x 255 is 73.7, which is cut to 73.
  EXPECT_EQ(t[128], 73);
}

TEST(LevelRange, TablesFollowTheRangeInEveryForm) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New16(MakeRecord(colour, rec)));
  // Four cases in one set: red has a normal range, green equal ends, blue a high end below its low
  // end, and index 3 is the grey range.
  const uint8_t low[4] = {10, 20, 30, 40};
  const uint8_t high[4] = {200, 20, 10, 250};
  PL_SetLevelRange(p.get(), low, high);
  auto set = p->Tables16.Level.load();
  // Reference for channel c at 12 bits (s = 4).
  auto ref = [](int i, int lo, int hi) -> uint32_t {
    // Limits are on the 8-bit scale, so the low end is multiplied by 16 to suit 12 bits. Red at i
    // = 500: 500 - 160 = 340, and 340 x 255 / 190 gives 456.
    double f = i - lo * 16.0;
    if (f < 1) f = 0;
    if (hi == lo) return f > 0 ? 4095 : 0;
    const double v = f * 255 / (hi - lo);
    return v > 4095 ? 4095 : v < 0 ? 0 : uint32_t(v);
  };
  // Red-first output: table 1 red, 2 green, 3 blue; table 0 grey.
  const int channel[4] = {3, 0, 1, 2};
  for (int t = 0; t < 4; ++t) {
    const int c = channel[t];
    for (int i = 0; i < 4096; i += 7) ASSERT_EQ(set->LevelLut[size_t(t)][size_t(i)], ref(i, low[c], high[c])) << t << " " << i;
    EXPECT_EQ(set->LevelLut[size_t(t)][65535], set->LevelLut[size_t(t)][4095]);  // above the depth: the top
  }
  EXPECT_EQ(set->LevelLut[2][320], 0);     // equal ends: a step at 20 x 16
  EXPECT_EQ(set->LevelLut[2][321], 4095);
  EXPECT_EQ(set->LevelLut[3][4000], 0);    // high below low: zeros
  PL_SetByteOrder(p.get(), true);
  PL_ApplySettings(p.get(), 0);
  EXPECT_EQ(p->Tables16.Level.load()->LevelLut[3][500], ref(500, low[0], high[0]));  // blue-first: red last
}

TEST(RectToPixels, ScalesRoundsAndOrders) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec, 1920, 1080)));
  int32_t px[4];
  const uint32_t centre[4] = {4000000, 4000000, 6000000, 6000000};
  RectToPixels(*p, px, centre);
  EXPECT_EQ(px[0], 768);
  EXPECT_EQ(px[1], 432);
  EXPECT_EQ(px[2], 1152);
  EXPECT_EQ(px[3], 648);
  const uint32_t odd[4] = {10000000, 0xFFFFFFFFu, 0, 20000000};
  RectToPixels16(*p, px, odd);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[2], 1919);  // exchanged
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[3], 1079);
}

TEST(ToneMapping, CurveTablePassesTheRows) {
  const auto& t = ToneMapCurveTable();
  const std::pair<int, int> rows[] = {{263, 0},     {264, 1},     {1000, 724},  {2048, 2554},
                                      {4096, 6907}, {8192, 15356}, {32768, 49730}, {62000, 65278},
                                      {63987, 65535}, {65535, 65535}};
  for (auto [in, out] : rows) EXPECT_EQ(t[size_t(in)], out) << in;
  for (size_t i = 1; i < t.size(); ++i) ASSERT_GE(t[i], t[i - 1]) << i;
  // An 8-bit index is spread over 16 bits by multiplying by 257, so 128 looks up entry 32896 and
  // 255 would look up 65535.
  EXPECT_EQ(ToneMapCurveTable8()[128], t[257 * 128] >> 8);
}

TEST(ToneMapping, ComputedCurves) {
  uint8_t c8[256];
  ToneMapCurve8(0.5, 1, 1, c8);
  for (int i = 1; i < 256; ++i) ASSERT_GE(c8[i], c8[i - 1]);
  EXPECT_EQ(c8[255], 255);
  // The first entry encodes 10^L: one 255th of full scale (0 or 1 after truncation,
  // by the last bit of the power).
  EXPECT_NEAR(SrgbEncode(0.0003035269835488375) * 255.0, 1.0, 1e-4);
  EXPECT_LE(c8[0], 1);
  std::vector<uint16_t> c12(4096);
  ToneMapCurve16(0.5, 1, 1, 12, c12.data());
  EXPECT_EQ(c12[4095], 4095);
  for (size_t i = 1; i < c12.size(); ++i) ASSERT_GE(c12[i], c12[i - 1]);
  EXPECT_EQ(SrgbEncode(1.0 - 1e-17), 1.0);
  // 0.001 lies in the straight part of the sRGB curve near black, where encoding is a plain factor
  // of 12.92.
  EXPECT_DOUBLE_EQ(SrgbEncode(0.001), 12.92 * 0.001);
}

TEST(ToneMapping, BuildAtTwelveBitsDownsamplesModeOne) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New16(MakeRecord(colour, rec)));
  ASSERT_EQ(PL_SetCurve(p.get(), 1), S_OK);
  auto set = p->Tables16.ToneMap.load();
  // Index and value are both scaled by 16: entry 4095 is read from entry 65520 of the full table,
  // and its value is shifted down to 12 bits.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(set->ToneMapLut[size_t(i)], ToneMapCurveTable()[size_t(16 * i)] >> 4) << i;
  // A 16-bit user curve at 12 bits is down-sampled the same way.
  std::vector<uint16_t> user(65536);
  for (size_t i = 0; i < user.size(); ++i) user[i] = uint16_t(65535 - i);
  PL_SetUserCurve(p.get(), nullptr, user.data());
  set = p->Tables16.ToneMap.load();
  EXPECT_EQ(set->ToneMapLut[0], 4095);
  EXPECT_EQ(set->ToneMapLut[4095], (65535 - 16 * 4095) >> 4);
  // `user` is declared after `p` and so is destroyed first; the curve is cleared while the vector
  // still exists.
  PL_SetUserCurve(p.get(), nullptr, nullptr);
}

}  // namespace
}  // namespace ostrel
