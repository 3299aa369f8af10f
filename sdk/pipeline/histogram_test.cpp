/*
 * Runs the counting and marking functions on tiny hand-made images and checks exact bins, callback
 * flags and changed bytes. Pipelines come from PL_New or PL_New16, as depth and channel count are
 * read from the pipeline and not passed in. The expected values pin down truncation, the top bin
 * for stray samples, plane order and the phase of the blink.
 */
#include "pipeline/histogram.h"

#include <gtest/gtest.h>

#include <vector>

#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;

// Copies the counts while the callback runs, since the array belongs to UserHist and is gone
// afterwards.
struct UserCounts {
  std::vector<uint32_t> counts;
  uint32_t flags = 0;
  static void Callback(const uint32_t* c, uint32_t flags, void* ctx) {
    auto* self = static_cast<UserCounts*>(ctx);
    self->flags = flags;
    // The length comes from the flags alone: 12 copies 3 x 4096 counts, 0x800C copies 4096.
    self->counts.assign(c, c + ((flags & 0x8000) ? 1 : 3) * (size_t(1) << (flags & 0xFF)));
  }
};

TEST(Histogram, ColourLuminanceBins) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec)));
  // Red first, 4 pixels in one row.
  const uint8_t img[12] = {255, 255, 255, 255, 0, 0, 128, 128, 128, 1, 1, 1};
  int32_t l[256], r[256], g[256], b[256];
  CalcHistogramRgb(*p, false, img, 4, 1, true, l, r, g, b);
  EXPECT_EQ(l[255], 1);
  // Pure red weighs 0.299 x 255 = 76.2, truncated to 76. The pixels of 128 and of 1 sum to just
  // under a whole level and so land one bin lower, in 127 and 0.
  EXPECT_EQ(l[76], 1);
  EXPECT_EQ(l[127], 1);
  EXPECT_EQ(l[0], 1);
  EXPECT_EQ(r[255], 2);
  EXPECT_EQ(g[0], 1);
  std::lock_guard<std::mutex> lock(p->FrameMutex);
  EXPECT_EQ(p->Histogram[1][255], 2.0f);
  EXPECT_EQ(p->Histogram[3][0], 1.0f);
}

TEST(Histogram, GreyPublishesFourEqualArrays) {
  CallbackRecorder rec;
  const ModelRecord mono = testing::MonoModel();
  PlCreateRecord rr = MakeRecord(mono, rec, 64, 48, 0);
  rr.RgbMode = 3;
  PipelinePtr p(PL_New(rr));
  const uint8_t img[8] = {3, 3, 200, 9, 0, 0, 0, 0};  // 4 x 1 grey, padded row
  int32_t l[256], r[256], g[256], b[256];
  CalcHistogram(*p, true, img, 4, 1, true, l, r, g, b);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p->Histogram[k][3], 2.0f);
    EXPECT_EQ(p->Histogram[k][200], 1.0f);
  }
}

TEST(Histogram, SixteenBitBinsAndStraySamples) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PlCreateRecord rr = MakeRecord(colour, rec, 64, 48, 2);
  rr.RgbMode = 1;
  PipelinePtr p(PL_New16(rr));
  ASSERT_EQ(p->BitDepth, 12);
  // 4095 and a stray 65535 above the depth.
  const uint16_t img[6] = {4095, 16, 0, 65535, 65535, 65535};
  int32_t l[256], r[256], g[256], b[256];
  CalcHistogram16Rgb(*p, false, img, 2, 1, false, l, r, g, b);
  EXPECT_EQ(r[255], 2);  // 4095 / 16 and the stray sample in the top bin
  EXPECT_EQ(g[1], 1);
  UserCounts u;
  UserHistogram16Rgb(*p, img, 2, 1, false, &UserCounts::Callback, &u);
  EXPECT_EQ(u.flags, 12u);
  ASSERT_EQ(u.counts.size(), 3u * 4096);
  EXPECT_EQ(u.counts[4095], 2u);
  // Green starts at bin 4096 and blue at 8192, so green level 16 is at 4096 + 16 and the stray
  // blue sample in the last bin of its plane.
  EXPECT_EQ(u.counts[4096 + 16], 1u);
  EXPECT_EQ(u.counts[2 * 4096 + 4095], 1u);
  // Reading the same pixels as grey counts their first samples and gives one plane, marked by bit
  // 15.
  UserHistogram16(*p, img, 2, 1, true, &UserCounts::Callback, &u);
  EXPECT_EQ(u.flags, 0x800Cu);
  EXPECT_EQ(u.counts.size(), 4096u);
}

TEST(MarkAeRect, BlinksAndClipsToTheImage) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec, 8, 4, 0)));
  p->AeRectPx[0] = 1;
  p->AeRectPx[1] = 1;
  p->AeRectPx[2] = 3;
  p->AeRectPx[3] = 2;
  std::vector<uint8_t> img(24 * 4, 0);
  std::vector<int> marked;
  for (int frame = 1; frame <= 6; ++frame) {
    std::vector<uint8_t> copy(img);
    MarkAeRect(*p, copy.data(), 8, 4);
    // Image row 1 is stored row 2 (bottom-up).
    const bool changed = copy[2 * 24 + 3] == 0xFF;
    if (changed) marked.push_back(frame);
    if (changed) {
      // The rectangle covers x = 1 and 2 in a single row: two pixels of three samples, six bytes.
      // Offset 9 is the pixel at x = 3, the exclusive right edge.
      EXPECT_EQ(copy[2 * 24 + 6 + 2], 0xFF);
      EXPECT_EQ(copy[2 * 24 + 9], 0);
      EXPECT_EQ(std::count(copy.begin(), copy.end(), 0xFF), 6);
    }
  }
  // Calls 1 and 5 are the plain ones.
  EXPECT_EQ(marked, (std::vector<int>{2, 3, 4, 6}));
  // A region of interest: the rectangle moves by its origin and is clipped to it.
  p->AeMarkCount = 1;
  p->AeRectPx[0] = 0;
  p->AeRectPx[1] = 0;
  p->AeRectPx[2] = 100;
  p->AeRectPx[3] = 100;
  std::vector<uint8_t> roi(8 * 2, 0);  // 2 x 2 pixels of 3 samples, rows of 8 bytes
  MarkAeRect(*p, roi.data(), 2, 2, 5, 2);
  // The region lies wholly inside the rectangle, so its 2 x 2 pixels of three samples change, and
  // the two padding bytes of each row do not.
  EXPECT_EQ(std::count(roi.begin(), roi.end(), 0xFF), 12);
  EXPECT_EQ(roi[6], 0);  // padding untouched
  // Twice restores.
  p->AeMarkCount = 1;
  MarkAeRect(*p, roi.data(), 2, 2, 5, 2);
  EXPECT_EQ(std::count(roi.begin(), roi.end(), 0), 16);
}

}  // namespace
}  // namespace ostrel
