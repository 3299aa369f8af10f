/*
 * Drives the pxop filters through whole bitmap blocks in memory and judges them by status and
 * bytes. The table from Filters() feeds the tests of picture forms, broken headers and thread
 * counts, so a filter added there is covered by all three. Refused calls must return kInvalidArg
 * and leave the block as it was. Accepted calls are measured against the OpenCV call behind them
 * or, for deep pictures, against the 8-bit result of the same filter.
 */
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <functional>
#include <string>

namespace {

using pixwork_test::BlankDib;
using pixwork_test::Dib;
using pixwork_test::DibOf;
using pixwork_test::FillRandom;
using pixwork_test::MaxDifference;
using pixwork_test::RowsOf;
using pixwork_test::TestPicture;

// `forms` is a mask of the kForm bits the filter must accept; a form outside it has to be refused.
// `run` fixes the parameters, so tests need to supply only a header.
struct FilterCase {
  const char* name;
  uint32_t forms;
  std::function<int32_t(BITMAPINFOHEADER*)> run;
};

// Each filter with ordinary dialog values; small windows keep the tests quick.
const std::vector<FilterCase>& Filters() {
  // Built on the first call and kept for the life of the process, so references into it stay valid
  // in the tests' loops.
  static const std::vector<FilterCase> filters = {
      {"nlm", pixwork::kFormsColourOrGrey, [](BITMAPINFOHEADER* d) { return pxop_nlm(d, 5.f, 5.f, 3, 7); }},
      {"bm3d", pixwork::kFormsGrey, [](BITMAPINFOHEADER* d) { return pxop_bm3d(d, 2.f, 4, 9); }},
      {"bilateral", pixwork::kFormsAll, [](BITMAPINFOHEADER* d) { return pxop_bilateral(d, 5, 20); }},
      {"clahe", pixwork::kFormsColourOrGrey, [](BITMAPINFOHEADER* d) { return pxop_clahe(d, 10); }},
      {"unsharp", pixwork::kFormsAll, [](BITMAPINFOHEADER* d) { return pxop_unsharp_mask(d, 2, 5, 20); }},
      {"llc", pixwork::kFormsColourOrGrey, [](BITMAPINFOHEADER* d) { return pxop_llc(d, 51); }},
      {"edgepreserving", pixwork::kFormsColourOrDeep,
       [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 1, 20, 40); }},
      {"detailenhance", pixwork::kFormsColourOrDeep, [](BITMAPINFOHEADER* d) { return pxop_detailenhance(d, 20, 40); }},
  };
  return filters;
}

// `form` is the bit looked up in FilterCase::forms. `colourPalette` tells the two 8-bit rows
// apart, which share a bit count but count as different forms.
struct FormCase {
  const char* name;
  uint16_t bitCount;
  bool colourPalette;
  uint32_t form;
};

// The three deep bit counts share kFormDeep, so a filter has to take all of them or none.
constexpr FormCase kForms[] = {
    {"1", 1, false, pixwork::kForm1},          {"4", 4, false, pixwork::kForm4},
    {"8colour", 8, true, pixwork::kForm8Palette}, {"8grey", 8, false, pixwork::kForm8Grey},
    {"24", 24, false, pixwork::kForm24},       {"32", 32, false, pixwork::kForm32},
    {"30", 30, false, pixwork::kFormDeep},     {"36", 36, false, pixwork::kFormDeep},
    {"48", 48, false, pixwork::kFormDeep},
};

TEST(PixworkFilterForms, EachFilterTakesItsFormsAndRefusesTheRestUntouched) {
  for (const FilterCase& f : Filters()) {
    for (const FormCase& form : kForms) {
      SCOPED_TRACE(std::string(f.name) + " on " + form.name);
      Dib dib = BlankDib(23, 17, form.bitCount, form.colourPalette);
      FillRandom(dib, 7);
      // A copy of the whole block, header and palette included, so a refusal that touched any byte
      // shows up.
      const std::vector<uint8_t> before = dib.bytes;
      const int32_t status = f.run(dib.header());
      // For example, bm3d is listed with kFormsGrey, so the 24-bit row lands here and must come
      // back refused.
      if ((f.forms & form.form) == 0) {
        EXPECT_EQ(status, pixwork::kInvalidArg);
        EXPECT_EQ(dib.bytes, before);
        continue;
      }
      ASSERT_EQ(status, pixwork::kDone);
      // Rows begin at this offset; the bytes before it are the header and the palette.
      const size_t pixels = dib.pixelOffset();
      // Header and palette never change.
      EXPECT_TRUE(std::equal(before.begin(), before.begin() + ptrdiff_t(pixels), dib.bytes.begin()));
      const cv::Mat rows = RowsOf(dib);
      // The fourth byte of a 32-bit pixel must survive the filter. The old value is looked up by
      // hand in the copy: rows of 23 pixels take 92 bytes, so pixel x = 2, y = 1 has its fourth
      // byte at pixels + 92 + 8 + 3.
      if (form.bitCount == 32) {
        for (int y = 0; y < rows.rows; ++y) {
          for (int x = 0; x < rows.cols; ++x) {
            ASSERT_EQ(rows.at<cv::Vec4b>(y, x)[3], before[pixels + size_t(y) * dib.stride() + size_t(x) * 4 + 3]);
          }
        }
      }
      // A deep sample may sit in a wider integer than its bit count uses, so a filter that
      // overshoots could store a value above the form's maximum. reshape(1) lays the channels side
      // by side, and the maximum then covers every sample.
      if (dib_layout::IsDeepBitCount(form.bitCount)) {
        double lo = 0;
        double hi = 0;
        cv::minMaxIdx(rows.reshape(1), &lo, &hi);
        EXPECT_LE(hi, dib_layout::DeepSampleMax(form.bitCount));
      }
    }
  }
}

// A case spoils one argument and keeps the others valid. Its bit count must be a form the filter
// accepts; otherwise the refusal would come from the form check and prove nothing about the
// parameter.
TEST(PixworkFilterForms, ParametersOutsideTheirRangesAreRefusedUntouched) {
  struct Case {
    const char* name;
    uint16_t bitCount;
    std::function<int32_t(BITMAPINFOHEADER*)> run;
  };
  const Case cases[] = {
      {"nlm even template", 24, [](BITMAPINFOHEADER* d) { return pxop_nlm(d, 5.f, 5.f, 4, 21); }},
      {"nlm even search", 24, [](BITMAPINFOHEADER* d) { return pxop_nlm(d, 5.f, 5.f, 7, 20); }},
      {"nlm zero strength", 8, [](BITMAPINFOHEADER* d) { return pxop_nlm(d, 0.f, 5.f, 7, 21); }},
      {"bm3d block 3", 8, [](BITMAPINFOHEADER* d) { return pxop_bm3d(d, 2.f, 3, 16); }},
      {"bm3d search equal to block", 8, [](BITMAPINFOHEADER* d) { return pxop_bm3d(d, 2.f, 8, 8); }},
      {"bm3d strength 0", 8, [](BITMAPINFOHEADER* d) { return pxop_bm3d(d, 0.f, 8, 16); }},
      {"bilateral value 11", 24, [](BITMAPINFOHEADER* d) { return pxop_bilateral(d, 11, 20); }},
      {"bilateral space 0", 24, [](BITMAPINFOHEADER* d) { return pxop_bilateral(d, 5, 0); }},
      {"clahe strength 0", 24, [](BITMAPINFOHEADER* d) { return pxop_clahe(d, 0); }},
      {"clahe strength 201", 8, [](BITMAPINFOHEADER* d) { return pxop_clahe(d, 201); }},
      {"unsharp radius 6", 24, [](BITMAPINFOHEADER* d) { return pxop_unsharp_mask(d, 6, 5, 20); }},
      {"unsharp threshold 0", 24, [](BITMAPINFOHEADER* d) { return pxop_unsharp_mask(d, 2, 0, 20); }},
      {"unsharp amount 256", 48, [](BITMAPINFOHEADER* d) { return pxop_unsharp_mask(d, 2, 5, 256); }},
      {"llc 0", 24, [](BITMAPINFOHEADER* d) { return pxop_llc(d, 0); }},
      {"llc 101", 8, [](BITMAPINFOHEADER* d) { return pxop_llc(d, 101); }},
      {"edge flags 3", 24, [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 3, 60, 40); }},
      {"edge range -1", 24, [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 1, 60, -1); }},
      {"edge spatial 201", 36, [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 2, 201, 40); }},
      {"detail range -1", 24, [](BITMAPINFOHEADER* d) { return pxop_detailenhance(d, 60, -1); }},
      {"detail range 101", 48, [](BITMAPINFOHEADER* d) { return pxop_detailenhance(d, 60, 101); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib = BlankDib(19, 13, c.bitCount);
    FillRandom(dib, 3);
    const std::vector<uint8_t> before = dib.bytes;
    EXPECT_EQ(c.run(dib.header()), pixwork::kInvalidArg);
    EXPECT_EQ(dib.bytes, before);
  }
}

// Headers that must be refused before a pixel is read: the block holds only the
// header, so a read of the rows would be caught by the address sanitiser.
TEST(PixworkFilterForms, BrokenHeadersAreRefusedBeforeAnyPixelIsRead) {
  struct Case {
    const char* name;
    // Changes an otherwise valid 64 x 64, 24-bit header. The extreme values also probe the
    // arithmetic of the header check: INT32_MIN has no positive counterpart in 32 bits, and
    // INT32_MAX times the bit count overflows an int.
    void (*spoil)(BITMAPINFOHEADER&);
  };
  const Case cases[] = {
      {"header size 12", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"header size 5000", [](BITMAPINFOHEADER& h) { h.biSize = 5000; }},
      {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"width 65536", [](BITMAPINFOHEADER& h) { h.biWidth = 65536; }},
      {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -5; }},
      {"height 0", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
      {"top-down height -65536", [](BITMAPINFOHEADER& h) { h.biHeight = -65536; }},
      {"most negative height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
      {"huge sides", [](BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = INT32_MAX; }},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
      {"bit count 16", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }},
  };
  for (const Case& c : cases) {
    for (const FilterCase& f : Filters()) {
      SCOPED_TRACE(std::string(c.name) + " with " + f.name);
      BITMAPINFOHEADER h = dib_layout::MakeHeader(64, 64, 24);
      c.spoil(h);
      // Exactly the size of the header, with no spare bytes behind it that could hide a stray
      // read.
      std::vector<uint8_t> block(sizeof h);
      std::memcpy(block.data(), &h, sizeof h);
      EXPECT_EQ(f.run(reinterpret_cast<BITMAPINFOHEADER*>(block.data())), pixwork::kInvalidArg);
      EXPECT_EQ(std::memcmp(block.data(), &h, sizeof h), 0);
    }
    // A null pointer has no header to spoil, so it is tried apart from the table, on one filter.
    EXPECT_EQ(pxop_nlm(nullptr, 5.f, 5.f, 3, 7), pixwork::kInvalidArg);
  }
}

// The three channels start equal in every pixel and must end equal, although the filters work on a
// colour picture. A filter that goes through Lab can bring a grey pixel back a level off grey,
// which is why pxop_clahe writes such pixels back as the mean of their channels.
TEST(PixworkFilterForms, AGreyColourPictureStaysGrey) {
  cv::Mat grey(40, 50, CV_8UC1);
  cv::randu(grey, 0, 256);
  cv::GaussianBlur(grey, grey, cv::Size(5, 5), 1.5);
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  const std::pair<const char*, std::function<int32_t(BITMAPINFOHEADER*)>> filters[] = {
      {"clahe", [](BITMAPINFOHEADER* d) { return pxop_clahe(d, 40); }},
      {"unsharp", [](BITMAPINFOHEADER* d) { return pxop_unsharp_mask(d, 2, 3, 30); }},
      {"llc", [](BITMAPINFOHEADER* d) { return pxop_llc(d, 51); }},
  };
  for (const auto& [name, run] : filters) {
    SCOPED_TRACE(name);
    Dib dib = DibOf(colour, 24);
    ASSERT_EQ(run(dib.header()), pixwork::kDone);
    const cv::Mat rows = RowsOf(dib);
    // A filter that left the picture alone would keep it grey too, so a change is required first.
    EXPECT_GT(MaxDifference(rows, colour), 0.0);
    for (int y = 0; y < rows.rows; ++y) {
      for (int x = 0; x < rows.cols; ++x) {
        const cv::Vec3b p = rows.at<cv::Vec3b>(y, x);
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      }
    }
  }
}

// Each wrapper against the OpenCV call it stands on, on the stored (bottom-up) rows of
// an odd-sized picture.
TEST(PixworkFilterMapping, WrappersMatchTheOpenCvCallsTheyStandOn) {
  const cv::Mat picture = TestPicture(97, 61, 11);
  // `expected` repeats the wrapper's work with the converted parameters written out, which pins
  // the mapping from dialog values to OpenCV's. `tolerance` is 0 where the result is OpenCV's own
  // output. CLAHE gets 1 because the wrapper replaces pixels that were grey by the mean of their
  // three channels.
  struct Case {
    const char* name;
    std::function<int32_t(BITMAPINFOHEADER*)> run;
    std::function<cv::Mat(const cv::Mat&)> expected;
    double tolerance;
  };
  const Case cases[] = {
      {"nlm", [](BITMAPINFOHEADER* d) { return pxop_nlm(d, 7.f, 9.f, 5, 13); },
       [](const cv::Mat& in) {
         cv::Mat out;
         cv::fastNlMeansDenoisingColored(in, out, 7.f, 9.f, 5, 13);
         return out;
       },
       0.0},
      {"bilateral", [](BITMAPINFOHEADER* d) { return pxop_bilateral(d, 4, 30); },
       [](const cv::Mat& in) {
         cv::Mat out;
         // Value 4 gives a colour sigma of 10 x 4 = 40 at 8 bits, and space 30 gives 30 / 4 = 7.5.
         // The diameter 0 lets OpenCV derive the window from the space sigma.
         cv::bilateralFilter(in, out, 0, 40.0, 7.5);
         return out;
       },
       0.0},
      {"edge preserving, recursive", [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 1, 30, 40); },
       [](const cv::Mat& in) {
         cv::Mat out;
         // The spatial value passes through as pixels, while the range is a percentage: 40 / 100 =
         // 0.4.
         cv::edgePreservingFilter(in, out, cv::RECURS_FILTER, 30.f, 0.4f);
         return out;
       },
       0.0},
      {"edge preserving, normalised", [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 2, 10, 20); },
       [](const cv::Mat& in) {
         cv::Mat out;
         cv::edgePreservingFilter(in, out, cv::NORMCONV_FILTER, 10.f, 0.2f);
         return out;
       },
       0.0},
      {"detail enhance", [](BITMAPINFOHEADER* d) { return pxop_detailenhance(d, 30, 15); },
       [](const cv::Mat& in) {
         cv::Mat out;
         cv::detailEnhance(in, out, 30.f, 0.15f);
         return out;
       },
       0.0},
      {"clahe", [](BITMAPINFOHEADER* d) { return pxop_clahe(d, 20); },
       [](const cv::Mat& in) {
         cv::Mat lab;
         cv::cvtColor(in, lab, cv::COLOR_BGR2Lab);
         std::vector<cv::Mat> ch;
         cv::split(lab, ch);
         // Strength 20 becomes a clip limit of 20 / 5 = 4.
         cv::createCLAHE(4.0, cv::Size(8, 8))->apply(ch[0], ch[0]);
         cv::merge(ch, lab);
         cv::Mat out;
         cv::cvtColor(lab, out, cv::COLOR_Lab2BGR);
         return out;
       },
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib = DibOf(picture, 24);
    // Cloned before the run, since the filter overwrites the rows in the block. Row order matters
    // for the comparison: neither 97 nor 61 divides by 8, so CLAHE pads the picture at its far
    // edges, and a flipped input would be tiled differently.
    const cv::Mat stored = RowsOf(dib).clone();
    ASSERT_EQ(c.run(dib.header()), pixwork::kDone);
    const cv::Mat expected = c.expected(stored);
    EXPECT_GT(MaxDifference(expected, stored), 0.0) << "the call changes the picture";
    EXPECT_LE(MaxDifference(RowsOf(dib), expected), c.tolerance);
  }
}

// A 36-bit picture made of the 24-bit one times 16 ends near 16 x the 24-bit result.
TEST(PixworkFilterDeep, DeepPicturesFollowTheirEightBitResults) {
  const cv::Mat picture = TestPicture(64, 48, 5);
  cv::Mat deep;
  // The largest 8-bit sample becomes 255 x 16 = 4080, so nothing saturates.
  picture.convertTo(deep, CV_16UC3, 16.0);
  struct Case {
    const char* name;
    std::function<int32_t(BITMAPINFOHEADER*)> run;
    // Counted in deep samples, where 16 make one 8-bit level: 2 * 16 allows two levels and 3 * 16
    // three. Part of that room is needed because the 8-bit result is rounded to whole levels
    // before it is scaled up.
    double tolerance;
  };
  const Case cases[] = {
      {"bilateral", [](BITMAPINFOHEADER* d) { return pxop_bilateral(d, 5, 20); }, 2 * 16},
      {"unsharp", [](BITMAPINFOHEADER* d) { return pxop_unsharp_mask(d, 2, 5, 20); }, 2 * 16},
      {"edge preserving, recursive", [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 1, 30, 40); }, 3 * 16},
      {"edge preserving, normalised", [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 2, 10, 30); }, 3 * 16},
      {"detail enhance", [](BITMAPINFOHEADER* d) { return pxop_detailenhance(d, 30, 15); }, 3 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib narrow = DibOf(picture, 24);
    Dib wide = DibOf(deep, 36);
    ASSERT_EQ(c.run(narrow.header()), pixwork::kDone);
    ASSERT_EQ(c.run(wide.header()), pixwork::kDone);
    cv::Mat scaled;
    RowsOf(narrow).convertTo(scaled, CV_16UC3, 16.0);
    // More than one 8-bit level of change is asked for, so that a filter which merely disturbs the
    // low bits does not count as working.
    EXPECT_GT(MaxDifference(RowsOf(wide), deep), 16.0) << "the filter changes the deep picture";
    EXPECT_LE(MaxDifference(RowsOf(wide), scaled), c.tolerance);
  }
}

// The filters give the same bytes whatever OpenCV's thread count.
TEST(PixworkFilterThreads, ResultsDoNotDependOnTheThreadCount) {
  const cv::Mat picture = TestPicture(131, 97, 9);
  cv::Mat grey;
  cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
  cv::Mat deep;
  // 255 x 64 = 16320 still fits the 16-bit samples.
  picture.convertTo(deep, CV_16UC3, 64.0);
  for (const FilterCase& f : Filters()) {
    SCOPED_TRACE(f.name);
    // Colour where the filter takes it, else the grey picture at 8 bits, as for bm3d.
    const cv::Mat& input = (f.forms & pixwork::kForm24) ? picture : grey;
    const uint16_t bits = (f.forms & pixwork::kForm24) ? 24 : 8;
    std::vector<uint8_t> results[2];
    std::vector<uint8_t> deepResults[2];
    for (int i = 0; i < 2; ++i) {
      // One thread in the first round and four in the second; both rounds build their pictures
      // afresh from the same input.
      pxop_init(nullptr, nullptr, i == 0 ? 1 : 4);
      Dib dib = DibOf(input, bits);
      ASSERT_EQ(f.run(dib.header()), pixwork::kDone);
      results[i] = dib.bytes;
      if (f.forms & pixwork::kFormDeep) {
        Dib wide = DibOf(deep, 48);
        ASSERT_EQ(f.run(wide.header()), pixwork::kDone);
        deepResults[i] = wide.bytes;
      }
    }
    EXPECT_EQ(results[0], results[1]);
    // For a filter without a deep form both vectors are still empty, and the check passes
    // trivially.
    EXPECT_EQ(deepResults[0], deepResults[1]);
  }
  pxop_init(nullptr, nullptr, 0);
}

}  // namespace
