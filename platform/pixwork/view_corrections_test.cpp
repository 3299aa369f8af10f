/*
 * Tests the picture corrections through their C entry points. The first tests run every correction
 * from one table over pixel forms, broken headers and odd header sizes, and expect either success
 * or the invalid-argument code with the bytes untouched. The later ones take the Wiener filter,
 * the Laplacian sharpening and the deinterlacing one by one and compare samples with values worked
 * out by hand or by a plain formula. Samples are set and read by displayed position, so the same
 * expectations serve bottom-up and top-down storage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pixwork/picture_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork_test::FillRandom;
using pixwork_test::Picture;

// The Windows E_INVALIDARG code; as an int32_t it is negative, so it cannot be mistaken for the
// success value 0.
constexpr int32_t kInvalidArg = int32_t(0x80070057u);

// Each correction as one call answering a status; the decolorization's new picture is
// freed here (it is checked in its own tests).
struct Correction {
  const char* name;
  int32_t (*run)(BITMAPINFOHEADER*);
  // True when the result replaces the caller's picture. It also selects which column of kForms
  // applies, and when false the input must stay unchanged even on success.
  bool inPlace;
};

// The code starts at 1, so a call that leaves it unset does not look like a success. A picture
// with an error code, or a success without a picture, gives -1, which matches neither 0 nor
// kInvalidArg.
int32_t RunDecolor(BITMAPINFOHEADER* dib) {
  int32_t code = 1;
  BITMAPINFOHEADER* grey = pxop_decolor(dib, &code);
  std::free(grey);
  return (grey != nullptr) == (code == 0) ? code : -1;
}

const Correction kCorrections[] = {
    {"awf", pxop_awf, true},        {"laplaciansharp", pxop_laplaciansharp, true},
    {"amsr", pxop_amsr, true},      {"deinterlace", pxop_deinterlace, true},
    {"decolor", RunDecolor, false},
};

struct FormCase {
  const char* name;
  uint16_t bitCount;
  bool greyPalette;
  bool classA;  // awf, sharpening, retinex, deinterlace
  bool classE;  // decolorization
};
// The two 8-bit rows differ only in their palette: the same samples are taken with a grey one and
// refused with a colour one. 24 bits is the one form that both classes take.
const FormCase kForms[] = {
    {"1 bit", 1, false, false, false},
    {"4 bits", 4, false, false, false},
    {"8 bits colour palette", 8, false, false, false},
    {"8 bits grey", 8, true, true, false},
    {"24 bits", 24, false, true, true},
    {"32 bits", 32, false, true, false},
    {"30 bits", 30, false, true, false},
    {"36 bits", 36, false, true, false},
    {"48 bits", 48, false, true, false},
};

TEST(PixworkCorrections, FormsAreTakenOrRefusedByClass) {
  for (const Correction& c : kCorrections)
    for (const FormCase& f : kForms)
      for (bool topDown : {false, true}) {
        const std::string what =
            std::string(c.name) + " on " + f.name + (topDown ? " top-down" : "");
        Picture p(13, 9, f.bitCount, topDown, f.greyPalette);
        FillRandom(p, f.bitCount + 17u);
        // The copy covers the whole buffer, so the comparisons below also notice changes to the
        // header, the palette and any row padding.
        const std::vector<uint8_t> before = p.bytes;
        const bool accepted = c.inPlace ? f.classA : f.classE;
        const int32_t status = c.run(p.header());
        if (!accepted) {
          EXPECT_EQ(status, kInvalidArg) << what;
          EXPECT_EQ(p.bytes, before) << what;
          continue;
        }
        ASSERT_EQ(status, 0) << what;
        if (!c.inPlace) {
          EXPECT_EQ(p.bytes, before) << what;
          continue;
        }
        EXPECT_NE(p.bytes, before) << what;  // random samples: every correction changes some
        Picture original(13, 9, f.bitCount, topDown, f.greyPalette);
        // Puts the old bytes behind the same header form, so that old samples can be read by
        // position next to the new ones.
        original.bytes = before;
        size_t fourthChanged = 0;
        unsigned highest = 0;
        p.forEach([&](int x, int y, int ch) {
          if (ch == 3) {
            // Channel 3 is the fourth byte of a 32-bit pixel, which is not a colour and has to
            // survive every in-place correction.
            fourthChanged += p.get(x, y, ch) != original.get(x, y, ch);
          } else {
            // A deep sample is stored in 16 bits but may use fewer, up to 4095 at 36 bits, so a
            // result that was not clamped to its form shows up here.
            highest = std::max(highest, p.get(x, y, ch));
          }
        });
        EXPECT_EQ(fourthChanged, 0u) << what;
        EXPECT_LE(highest, p.maximum()) << what;
        // Header and palette stay as they were.
        const size_t pixels = size_t(dib_layout::PixelOffset(p.h().biSize, f.bitCount));
        EXPECT_TRUE(
            std::equal(before.begin(), before.begin() + std::ptrdiff_t(pixels), p.bytes.begin()))
            << what;
      }
}

TEST(PixworkCorrections, BrokenHeadersAreRefusedUntouched) {
  struct Case {
    const char* what;
    void (*breakIt)(BITMAPINFOHEADER&);
  };
  // Each entry spoils one field of a 24-bit picture, the form that every correction accepts, so
  // the refusal can only come from that field. The smallest int is listed because its negation
  // does not fit in 32 bits, which matters where a top-down height is made positive.
  const Case cases[] = {
      {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"width 65536", [](BITMAPINFOHEADER& h) { h.biWidth = 65536; }},
      {"height 0", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
      {"height of the smallest int", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
      {"header size 12", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"bit count 16", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }},
  };
  for (const Correction& c : kCorrections)
    for (const Case& k : cases) {
      Picture p(6, 5, 24);
      FillRandom(p, 3);
      k.breakIt(*p.header());
      // Taken after the header is broken, so the comparison expects the broken header itself to
      // stay as it is.
      const std::vector<uint8_t> before = p.bytes;
      EXPECT_EQ(c.run(p.header()), kInvalidArg) << c.name << " " << k.what;
      EXPECT_EQ(p.bytes, before) << c.name << " " << k.what;
    }
  for (const Correction& c : kCorrections) EXPECT_EQ(c.run(nullptr), kInvalidArg) << c.name;
}

// A header of 41 bytes places deep rows at odd addresses (found by fuzzing): the
// results are those of the same picture behind a 40-byte header.
TEST(PixworkCorrections, OddHeaderSizesGiveTheSameResults) {
  for (const Correction& c : kCorrections) {
    // The comparison below reads results from the pictures passed in, and the decolorization
    // leaves its result elsewhere.
    if (!c.inPlace) continue;
    for (uint16_t form : {uint16_t(48), uint16_t(24), uint16_t(8)}) {
      Picture even(9, 6, form);
      FillRandom(even, 21);
      Picture odd(9, 6, form, false, true, 41);
      // Copied sample by sample, because the pixels start one byte later behind the longer header
      // and the buffers do not line up.
      even.forEach([&](int x, int y, int ch) { odd.set(x, y, ch, even.get(x, y, ch)); });
      ASSERT_EQ(c.run(even.header()), 0) << c.name << " " << form;
      ASSERT_EQ(c.run(odd.header()), 0) << c.name << " " << form;
      size_t differing = 0;
      even.forEach(
          [&](int x, int y, int ch) { differing += odd.get(x, y, ch) != even.get(x, y, ch); });
      EXPECT_EQ(differing, 0u) << c.name << " " << form;
    }
  }
}

TEST(PixworkCorrections, GreyColourPicturesStayGrey) {
  for (const Correction& c : kCorrections) {
    if (!c.inPlace) continue;
    Picture p(40, 30, 24);
    std::mt19937 rng(9);
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        // The ramp gives 0..199 and the noise adds 0..39, so the highest level is 238 and fits in
        // 8 bits. All three channels get the same value.
        const unsigned v = (x * 5 + y * 3) % 200 + rng() % 40;
        for (int ch = 0; ch < 3; ++ch) p.set(x, y, ch, v);
      }
    ASSERT_EQ(c.run(p.header()), 0) << c.name;
    size_t coloured = 0;
    // Channels 1 and 2 are compared with channel 0, so a channel that is rounded or filtered
    // differently from the others is counted.
    p.forEach(
        [&](int x, int y, int ch) { coloured += ch > 0 && p.get(x, y, ch) != p.get(x, y, 0); });
    EXPECT_EQ(coloured, 0u) << c.name;
  }
}

// ---- Adaptive Wiener filter ----------------------------------------------------------

double Psnr(Picture& a, Picture& b) {
  double squares = 0;
  size_t n = 0;
  a.forEach([&](int x, int y, int c) {
    const double d = double(a.get(x, y, c)) - double(b.get(x, y, c));
    squares += d * d;
    ++n;
  });
  return 10.0 * std::log10(255.0 * 255.0 / (squares / double(n)));
}

TEST(PixworkWiener, FlatPicturesStayAndALonePeakPasses) {
  for (uint16_t form : {uint16_t(8), uint16_t(24), uint16_t(48)}) {
    Picture flat(9, 7, form);
    // Variance and noise are both 0 here, the case in which the filter must not divide and falls
    // back to the window mean, 90 itself.
    flat.forEach([&](int x, int y, int c) { flat.set(x, y, c, 90); });
    const std::vector<uint8_t> before = flat.bytes;
    ASSERT_EQ(pxop_awf(flat.header()), 0);
    EXPECT_EQ(flat.bytes, before) << form;

    // One bright pixel: its window's variance is far above the picture's mean
    // variance, so the filter lets it through almost whole.
    Picture peak(41, 41, form);
    peak.forEach([&](int x, int y, int c) { peak.set(x, y, c, x == 20 && y == 20 ? 250 : 40); });
    ASSERT_EQ(pxop_awf(peak.header()), 0);
    // The window around the peak has mean 48.4 and variance about 1693. Only 25 of the 1681
    // windows contain the peak, so the noise estimate is about 25 and the gain about 0.985: 48.4 +
    // 0.985 x 201.6 gives 247.
    for (int c = 0; c < peak.channels(); ++c) EXPECT_GE(peak.get(20, 20, c), 240u) << form;
    // The corner's window is flat, so its variance lies below the noise and the sample becomes its
    // window mean, still 40.
    EXPECT_EQ(peak.get(0, 0, 0), 40u) << form;
  }
}

TEST(PixworkWiener, GaussianNoiseOnASmoothPictureLosesAtLeast3Db) {
  Picture clean(128, 96, 24);
  clean.forEach([&](int x, int y, int c) {
    // The levels stay within 68..188, more than four standard deviations of the noise from 0 and
    // 255, so the clamping below hardly alters the noise. Adding c shifts the wave, so the
    // channels differ.
    clean.set(x, y, c, unsigned(128 + 60 * std::sin(x / 17.0 + c) * std::cos(y / 13.0)));
  });
  Picture noisy = clean;
  std::mt19937 rng(4);
  std::normal_distribution<double> noise(0.0, 15.0);
  noisy.forEach([&](int x, int y, int c) {
    noisy.set(x, y, c,
              unsigned(std::clamp(std::lround(clean.get(x, y, c) + noise(rng)), 0L, 255L)));
  });
  const double before = Psnr(noisy, clean);
  ASSERT_EQ(pxop_awf(noisy.header()), 0);
  // Both ratios are taken against the clean picture, so their difference is the noise removed less
  // any detail blurred away.
  const double after = Psnr(noisy, clean);
  EXPECT_GE(after - before, 3.0) << before << " dB -> " << after << " dB";
}

// ---- Laplacian sharpening ------------------------------------------------------------

TEST(PixworkLaplacian, ALineGetsItsUndershootAndOvershootClamped) {
  struct Case {
    const char* what;
    uint16_t form;
    int lineX;
    unsigned ground, line;
    unsigned wantLine, wantBeside;
  };
  // A vertical line: its samples see two line and two ground neighbours, the samples
  // beside it three ground and one line neighbour (x - L(x) = 5x - neighbours).
  const Case cases[] = {
      {"mild, in range", 24, 5, 100, 140, 5 * 140 - 280 - 200, 5 * 100 - 300 - 140},
      {"overshoot clamps to 255, undershoot to 0", 24, 5, 100, 255, 255, 0},
      {"undershoot clamps to 0", 24, 5, 20, 60, 5 * 60 - 120 - 40, 0},
      {"36 bits clamps to 4095, not wrapped", 36, 5, 1000, 4000, 4095, 0},
      {"48 bits in range", 48, 5, 10000, 12000, 5 * 12000 - 24000 - 20000,
       5 * 10000 - 30000 - 12000},
      // At the left edge the mirrored neighbour of column 0 is column 1 (ground).
      {"line on the left edge", 24, 0, 100, 140, 5 * 140 - 280 - 200, 5 * 100 - 300 - 140},
  };
  for (const Case& k : cases) {
    Picture p(11, 6, k.form);
    // In the mild case the line becomes 700 - 280 - 200 = 220 and the column beside it 500 - 300 -
    // 140 = 60. For the line on the left edge, repeating the edge sample instead of mirroring
    // would give 700 - 420 - 100 = 180, so that case pins the border rule.
    p.forEach([&](int x, int y, int c) { p.set(x, y, c, x == k.lineX ? k.line : k.ground); });
    ASSERT_EQ(pxop_laplaciansharp(p.header()), 0) << k.what;
    // The first and last rows count too: their mirrored neighbours hold the same column values, so
    // they expect the same results.
    for (int y = 0; y < p.height(); ++y)
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p.get(k.lineX, y, c), k.wantLine) << k.what << " row " << y;
        EXPECT_EQ(p.get(k.lineX + 1, y, c), k.wantBeside) << k.what << " row " << y;
        // Three columns away all neighbours are ground, and 5 x ground - 4 x ground leaves the
        // sample as it was.
        EXPECT_EQ(p.get(k.lineX + 3, y, c), k.ground) << k.what << " row " << y;
      }
  }
}

// ---- Deinterlacing -------------------------------------------------------------------

TEST(PixworkDeinterlace, CombingBecomesTheEvenField) {
  for (uint16_t form : {uint16_t(8), uint16_t(24), uint16_t(32), uint16_t(48)})
    for (bool topDown : {false, true}) {
      Picture p(7, 8, form, topDown);
      p.forEach([&](int x, int y, int c) {
        // Even rows are 0 and odd rows at the maximum. With 8 rows, counting from the wrong end
        // would keep the bright field instead, and any odd row used as a source would leave a
        // value above 0.
        p.set(x, y, c, c == 3 ? 77 : y % 2 == 1 ? p.maximum() : 0);
      });
      ASSERT_EQ(pxop_deinterlace(p.header()), 0);
      size_t wrong = 0;
      p.forEach([&](int x, int y, int c) { wrong += p.get(x, y, c) != (c == 3 ? 77u : 0u); });
      EXPECT_EQ(wrong, 0u) << form << (topDown ? " top-down" : "");
    }
}

// Widths below, at and past the vector widths of the row means, every form.
TEST(PixworkDeinterlace, OddRowsAreRoundedMeansAtEveryWidth) {
  for (uint16_t form : {uint16_t(8), uint16_t(24), uint16_t(32), uint16_t(30), uint16_t(48)})
    for (int width : {1, 3, 5, 6, 11, 16, 17, 33, 67}) {
      Picture p(width, 7, form);
      FillRandom(p, uint32_t(form * 100 + width));
      // The expected means need the samples as they were, since the call overwrites the odd rows.
      Picture before = p;
      ASSERT_EQ(pxop_deinterlace(p.header()), 0);
      size_t wrong = 0;
      p.forEach([&](int x, int y, int c) {
        unsigned want = before.get(x, y, c);
        if (y % 2 == 1 && c != 3) {
          const unsigned below = before.get(x, y + 1 < p.height() ? y + 1 : y - 1, c);
          // The added 1 rounds halves up: 30 and 51 give 41, where plain integer division would
          // give 40.
          want = (before.get(x, y - 1, c) + below + 1) / 2;
        }
        wrong += p.get(x, y, c) != want;
      });
      EXPECT_EQ(wrong, 0u) << form << " bits, width " << width;
    }
}

TEST(PixworkDeinterlace, RowsCountFromTheTop) {
  // Displayed rows with distinct levels, stored bottom-up and top-down. With an even
  // height the stored even rows are the displayed odd ones, so counting from the wrong
  // end shows; a last odd row copies the row above it.
  struct Case {
    std::vector<unsigned> levels;
    std::vector<unsigned> want;
  };
  const Case cases[] = {
      {{10, 200, 30, 250, 51}, {10, (10 + 30 + 1) / 2, 30, (30 + 51 + 1) / 2, 51}},
      {{10, 200, 30, 250, 51, 120}, {10, (10 + 30 + 1) / 2, 30, (30 + 51 + 1) / 2, 51, 51}},
  };
  for (const Case& k : cases)
    for (bool topDown : {false, true}) {
      const int height = int(k.levels.size());
      Picture p(3, height, 24, topDown);
      p.forEach([&](int x, int y, int c) { p.set(x, y, c, k.levels[size_t(y)]); });
      ASSERT_EQ(pxop_deinterlace(p.header()), 0);
      for (int y = 0; y < height; ++y) {
        // One sample per row is enough, because each row was filled with a single level in all
        // columns and channels.
        EXPECT_EQ(p.get(1, y, 2), k.want[size_t(y)])
            << height << " rows, row " << y << (topDown ? " top-down" : "");
      }
    }
  // The only odd row is also the last, so it takes row 0. The levels 60..63 differ by column,
  // which shows that the row is copied and not flattened.
  Picture two(4, 2, 24);
  two.forEach([&](int x, int y, int c) { two.set(x, y, c, y == 0 ? 60u + unsigned(x) : 200u); });
  ASSERT_EQ(pxop_deinterlace(two.header()), 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(two.get(x, 1, 0), 60u + unsigned(x));

  // A single row has no odd row to rebuild, so the call succeeds without changing a byte.
  Picture one(5, 1, 24);
  FillRandom(one, 8);
  const std::vector<uint8_t> before = one.bytes;
  EXPECT_EQ(pxop_deinterlace(one.header()), 0);
  EXPECT_EQ(one.bytes, before);
}

}  // namespace
