/*
 * Renders a synthetic radiance at three exposure times, packs the exposures into bitmaps and fuses
 * them with pxop_hdr. The result is compared with OpenCV's own exposure fusion and, by rank, with
 * the radiance it came from. Further cases check which bit depth each input form yields and which
 * inputs give null. Pictures are flipped on the way in and out, because the bitmaps store their
 * bottom row first.
 */
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace {

using pixwork_test::Dib;
using pixwork_test::DibOf;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// Releases a result with std::free, so it fits blocks from the default allocator; a block from an
// allocator set through pxop_init would need that allocator's own release.
struct FreeBlock {
  void operator()(BITMAPINFOHEADER* p) const { std::free(p); }
};
using Block = std::unique_ptr<BITMAPINFOHEADER, FreeBlock>;

// Radiance spanning about seven stops (the longest exposure clips its bright half): a textured horizontal ramp in log space, a bright
// disc and a dark square, slightly tinted per channel.
cv::Mat Radiance() {
  cv::Mat r(kHeight, kWidth, CV_64FC3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The ramp doubles five times across the width, from 0.05 to 1.6 before the vertical gain
      // and the ripple of 15 percent.
      double v = 0.05 * std::pow(2.0, 5.0 * x / (kWidth - 1)) * (1.0 + 0.3 * y / kHeight) *
                 (1.0 + 0.15 * std::sin(x * 1.3) * std::cos(y * 0.9));
      if (std::hypot(x - 30, y - 30) < 12) v *= 2.5;
      if (x > 60 && x < 80 && y > 10 && y < 30) v *= 0.3;
      r.at<cv::Vec3d>(y, x) = cv::Vec3d(v * 0.9, v, v * 1.1);
    }
  }
  return r;
}

cv::Mat Exposure(const cv::Mat& radiance, double time) {
  cv::Mat e;
  radiance.convertTo(e, CV_8UC3, 40.0 * time);  // saturates at 255
  return e;
}

// Ranks count from 0 and equal values share the mean of their places: {5, 3, 5} gives {1.5, 0,
// 1.5}. Sharing also makes the order in which the sort leaves equal values irrelevant.
std::vector<double> Ranks(const std::vector<double>& v) {
  std::vector<size_t> order(v.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
  std::vector<double> ranks(v.size());
  for (size_t i = 0; i < order.size();) {
    size_t j = i;
    while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
    for (size_t k = i; k <= j; ++k) ranks[order[k]] = (double(i) + double(j)) / 2.0;
    i = j + 1;
  }
  return ranks;
}

// The correlation coefficient of the two rank lists, which must be equally long. It is 1 for any
// strictly rising relation, so the tone curve of the fusion does not count against it. A list of
// equal values has no spread and gives NaN.
double Spearman(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> ra = Ranks(a);
  const std::vector<double> rb = Ranks(b);
  const double n = double(a.size());
  // Sharing places between ties keeps the sum of the ranks, so the mean of 0..n-1 holds with ties
  // too.
  const double mean = (n - 1) / 2.0;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < ra.size(); ++i) {
    sab += (ra[i] - mean) * (rb[i] - mean);
    saa += (ra[i] - mean) * (ra[i] - mean);
    sbb += (rb[i] - mean) * (rb[i] - mean);
  }
  return sab / std::sqrt(saa * sbb);
}

cv::Mat RowsOfBlock(BITMAPINFOHEADER* b) {
  // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in a
  // function that returns one.
  pixwork::DibView v;
  EXPECT_EQ(pixwork::ViewOf(b, pixwork::kFormAny, v), pixwork::kDone);
  return v.rows;
}

// Pictures are compared as seen (top-down); bitmaps store them bottom-up.
Dib DibOfPicture(const cv::Mat& picture, uint16_t bitCount) {
  cv::Mat stored;
  cv::flip(picture, stored, 0);
  return DibOf(stored, bitCount);
}

cv::Mat PictureOfBlock(BITMAPINFOHEADER* b) {
  cv::Mat picture;
  cv::flip(RowsOfBlock(b), picture, 0);
  return picture;
}

TEST(PixworkHdr, ExposuresFuseToAPictureOrderedLikeTheRadiance) {
  const cv::Mat radiance = Radiance();
  std::vector<cv::Mat> exposures;
  std::vector<Dib> dibs;
  for (const double t : {0.25, 1.0, 4.0}) {
    exposures.push_back(Exposure(radiance, t));
    dibs.push_back(DibOfPicture(exposures.back(), 24));
  }
  const BITMAPINFOHEADER* inputs[] = {dibs[0].header(), dibs[1].header(), dibs[2].header()};
  // The array holds pointers to these headers, so the call sees the values set here. The first
  // input alone gets them, as the result takes its resolution from there, and they differ so that
  // swapped axes would show.
  dibs[0].header()->biXPelsPerMeter = 3780;
  dibs[0].header()->biYPelsPerMeter = 3781;
  Block fused(pxop_hdr(inputs, 3));
  ASSERT_NE(fused, nullptr);
  EXPECT_EQ(fused->biBitCount, 24);
  EXPECT_EQ(fused->biWidth, kWidth);
  EXPECT_EQ(fused->biHeight, kHeight);
  EXPECT_EQ(fused->biXPelsPerMeter, 3780);
  EXPECT_EQ(fused->biYPelsPerMeter, 3781);
  const cv::Mat out = PictureOfBlock(fused.get());

  cv::Mat expected;
  // Fusing the unpacked exposures directly gives the expected picture; one level of difference per
  // sample is tolerated.
  cv::createMergeMertens(1.f, 1.f, 1.f)->process(exposures, expected);
  expected.convertTo(expected, CV_8UC3, 255.0);
  EXPECT_LE(pixwork_test::MaxDifference(out, expected), 1.0);

  std::vector<double> luma;
  std::vector<double> truth;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const cv::Vec3b p = out.at<cv::Vec3b>(y, x);
      const cv::Vec3d r = radiance.at<cv::Vec3d>(y, x);
      // The weights follow the BGR channel order and are the same for both lists, so the ranks
      // compare like with like.
      luma.push_back(0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]);
      truth.push_back(0.114 * r[0] + 0.587 * r[1] + 0.299 * r[2]);
      // A pixel with some sample in 11..244 in some exposure carries usable detail and must not
      // end up black or saturated in any channel. Pixels clipped in all exposures are exempt.
      bool wellExposedSomewhere = false;
      for (const cv::Mat& e : exposures) {
        for (int c = 0; c < 3; ++c) {
          const int v = e.at<cv::Vec3b>(y, x)[c];
          wellExposedSomewhere = wellExposedSomewhere || (v > 10 && v < 245);
        }
      }
      if (wellExposedSomewhere) {
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(p[c] > 0 && p[c] < 255) << x << "," << y;
      }
    }
  }
  EXPECT_GE(Spearman(luma, truth), 0.99);
}

TEST(PixworkHdr, ResultsKeepTheInputsForm) {
  const cv::Mat radiance = Radiance();
  struct Case {
    const char* name;
    uint16_t bitCount;
    bool colourPalette;
    uint16_t resultBits;
  };
  // Only a grey palette keeps 8 bits: a colour palette has to be expanded to BGR, and 32-bit input
  // loses its fourth channel, so both come back as 24 bits.
  for (const Case c : {Case{"grey", 8, false, 8}, Case{"palette", 8, true, 24}, Case{"36 bits", 36, false, 36},
                       Case{"48 bits", 48, false, 48}, Case{"32 bits", 32, false, 24}}) {
    SCOPED_TRACE(c.name);
    std::vector<Dib> dibs;
    for (const double t : {0.25, 1.0, 4.0}) {
      const cv::Mat e = Exposure(radiance, t);
      Dib d = pixwork_test::BlankDib(kWidth, kHeight, c.bitCount, c.colourPalette);
      // The conversions below must match the size and type of `rows`: OpenCV then writes into the
      // existing pixels, whereas a mismatch would make it allocate a new buffer and leave the
      // bitmap blank.
      cv::Mat rows = pixwork_test::RowsOf(d);
      if (c.bitCount == 8) {
        cv::cvtColor(e, rows, cv::COLOR_BGR2GRAY);
      } else if (c.bitCount == 32) {
        cv::cvtColor(e, rows, cv::COLOR_BGR2BGRA);
      } else {
        // Maps the 256 levels onto the deep range: with a sample maximum of 4095 the factor is 16,
        // and 255 becomes 4080.
        const double scale = (dib_layout::DeepSampleMax(c.bitCount) + 1) / 256.0;
        e.convertTo(rows, CV_16UC3, scale);
      }
      dibs.push_back(std::move(d));
    }
    const BITMAPINFOHEADER* inputs[] = {dibs[0].header(), dibs[1].header(), dibs[2].header()};
    Block fused(pxop_hdr(inputs, 3));
    ASSERT_NE(fused, nullptr);
    EXPECT_EQ(fused->biBitCount, c.resultBits);
    const cv::Mat out = RowsOfBlock(fused.get());
    if (c.resultBits == 8) {
      const auto* palette = reinterpret_cast<const RGBQUAD*>(fused.get() + 1);
      // Entry i must be the grey i, so that the stored indices are the grey values themselves.
      for (int i = 0; i < 256; ++i) ASSERT_TRUE(palette[i].rgbBlue == i && palette[i].rgbGreen == i && palette[i].rgbRed == i);
    }
    if (dib_layout::IsDeepBitCount(c.resultBits)) {
      double lo = 0;
      double hi = 0;
      cv::minMaxIdx(out.reshape(1), &lo, &hi);
      EXPECT_LE(hi, dib_layout::DeepSampleMax(c.resultBits));
      // A maximum above 255 shows that the samples were scaled back to the deep range; the upper
      // limit matters because they sit in 16-bit words that could hold more.
      EXPECT_GT(hi, 255.0);
    }
  }
}

TEST(PixworkHdr, InputsThatCannotBeFusedGiveNull) {
  const cv::Mat picture = pixwork_test::TestPicture(kWidth, kHeight, 1);
  Dib a = DibOf(picture, 24);
  Dib b = DibOf(picture, 24);
  Dib smaller = DibOf(picture(cv::Rect(0, 0, kWidth - 1, kHeight)).clone(), 24);
  cv::Mat deep;
  picture.convertTo(deep, CV_16UC3, 16.0);
  Dib wide = DibOf(deep, 36);
  Dib broken = DibOf(picture, 24);
  // Too small for any bitmap header, so the block cannot be parsed.
  broken.header()->biSize = 7;
  const BITMAPINFOHEADER* one[] = {a.header()};
  const BITMAPINFOHEADER* sizes[] = {a.header(), smaller.header()};
  const BITMAPINFOHEADER* forms[] = {a.header(), wide.header()};
  const BITMAPINFOHEADER* withNull[] = {a.header(), nullptr};
  const BITMAPINFOHEADER* withBroken[] = {a.header(), broken.header()};
  EXPECT_EQ(pxop_hdr(one, 1), nullptr);
  EXPECT_EQ(pxop_hdr(sizes, 2), nullptr);
  EXPECT_EQ(pxop_hdr(forms, 2), nullptr);
  EXPECT_EQ(pxop_hdr(withNull, 2), nullptr);
  EXPECT_EQ(pxop_hdr(withBroken, 2), nullptr);
  EXPECT_EQ(pxop_hdr(nullptr, 2), nullptr);

  const BITMAPINFOHEADER* two[] = {a.header(), b.header()};
  // This allocator fails each request, so two good inputs still give null. The setting outlasts
  // the call and must be replaced before the next one.
  pxop_init([](size_t) -> void* { return nullptr; }, nullptr, 0);
  EXPECT_EQ(pxop_hdr(two, 2), nullptr);
  pxop_init(nullptr, nullptr, 0);
  // The same inputs now fuse, which ties the null above to the failed allocation and shows that it
  // left nothing behind.
  Block fused(pxop_hdr(two, 2));
  EXPECT_NE(fused, nullptr);
}

}  // namespace
