/*
 * Checks that pixwork_resizeV2, given a rectangle inside a larger picture, produces the same
 * pixels as pixwork_resizeV1 does on a packed copy of that rectangle. The first test fills a
 * StridedPicture with seeded random samples, gets the expected bitmap from ReferenceResize and
 * compares it row by displayed row, for both row orders and for tight and loose strides. The
 * second test hands over bad headers, strides, modes, pointers and an overlapping target, expects
 * a negative status, and in most cases compares the target bytes before and after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pixwork/pixwork.h"

namespace {

using dib_layout::LayoutOf;
using dib_layout::MakeHeader;

size_t BytesPerPixel(uint16_t form) {
  return dib_layout::StoredBitsPerPixel(form) / 8;
}

// Pixel rows at an arbitrary stride in a buffer of their own, with displayed row r at
// stored row r (top-down) or height-1-r (bottom-up).
struct StridedPicture {
  int width, height;
  uint16_t form;
  size_t stride;
  bool topDown;
  std::vector<uint8_t> bytes;

  // The buffer holds exactly stride * height bytes, so the stride must be at least rowBytes() or
  // the last stored row would run past the end. The fill also covers the slack after each row,
  // which lets a test see whether those bytes were touched.
  StridedPicture(int w, int h, uint16_t f, size_t s, bool td, uint8_t fill)
      : width(w), height(h), form(f), stride(s), topDown(td), bytes(s * size_t(h), fill) {}
  size_t rowBytes() const { return size_t(width) * BytesPerPixel(form); }
  // Works in one direction for both orders: with height 11 and bottom-up storage, displayed row 0
  // is stored row 10 and displayed row 10 is stored row 0.
  int stored(int displayed) const { return topDown ? displayed : height - 1 - displayed; }
  uint8_t* displayedRow(int r) { return bytes.data() + size_t(stored(r)) * stride; }
};

// Only the pixel bytes are drawn at random; the slack keeps its fill value. The same seed gives
// the same displayed picture in either row order, because rows are visited as displayed.
void FillRandom(StridedPicture& p, uint32_t seed) {
  std::mt19937 rng(seed);
  const unsigned max = dib_layout::DeepSampleMax(p.form);
  const bool deep = dib_layout::IsDeepBitCount(p.form);
  for (int r = 0; r < p.height; ++r) {
    uint8_t* row = p.displayedRow(r);
    if (deep) {
      // Counts on three 16-bit samples per pixel for the deep forms: a width of 13 gives 39
      // samples, or 78 bytes a row.
      for (int i = 0; i < p.width * 3; ++i) {
        const uint16_t v = uint16_t(rng() % (max + 1));
        // Copying through memcpy needs no 16-bit alignment of the byte buffer.
        std::memcpy(row + size_t(i) * 2, &v, 2);
      }
    } else {
      for (size_t i = 0; i < p.rowBytes(); ++i) row[i] = uint8_t(rng());
    }
  }
}

// The reference: the rectangle copied into a packed bitmap of its own, resized whole.
std::vector<uint8_t> ReferenceResize(StridedPicture& src, int x0, int y0, int w, int h, int tw,
                                     int th, int mode) {
  const BITMAPINFOHEADER rh = MakeHeader(w, h, src.form);
  std::vector<uint8_t> rect(size_t(LayoutOf(rh).blockSize));
  std::memcpy(rect.data(), &rh, sizeof rh);
  const size_t rs = size_t(LayoutOf(rh).stride);
  const size_t bpp = BytesPerPixel(src.form);
  // The positive height in the header means bottom-up storage, so the top row of the rectangle
  // goes last: with h = 4, displayed row 0 lands in stored row 3. Row padding keeps the zeros the
  // vector started with.
  for (int r = 0; r < h; ++r) {
    std::memcpy(rect.data() + sizeof rh + size_t(h - 1 - r) * rs,
                src.displayedRow(y0 + r) + size_t(x0) * bpp, size_t(w) * bpp);
  }
  const BITMAPINFOHEADER th_ = MakeHeader(tw, th, src.form);
  std::vector<uint8_t> out(size_t(LayoutOf(th_).blockSize), 0);
  std::memcpy(out.data(), &th_, sizeof th_);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
  // stand in a function that returns a vector.
  EXPECT_EQ(pixwork_resizeV1(reinterpret_cast<BITMAPINFOHEADER*>(rect.data()),
                             reinterpret_cast<BITMAPINFOHEADER*>(out.data()), mode),
            0);
  return out;
}

struct Rect {
  int x, y, w, h;
};

// Sweeps 5 forms, 2 row orders, 2 slacks, 9 rectangles, 4 targets and 6 modes, which makes 4320
// sources, each resized into both target row orders and at two target strides.
TEST(PixworkResizeRegion, EqualsTheWholeResizeOfACopyOfTheRectangle) {
  constexpr int kW = 13, kH = 11;
  const Rect rects[] = {
      {0, 0, kW, kH},                  // the whole picture
      {0, 0, 1, 1},   {12, 10, 1, 1},  // single pixels at opposite corners
      {0, 3, 5, 4},   {8, 2, 5, 7},    // touching the left and the right edge
      {2, 0, 7, 3},   {3, 6, 9, 5},    // touching the top and the bottom edge
      {1, 1, 11, 9},  {4, 5, 2, 3},
  };
  struct Target {
    int w, h;
  };
  // From the whole 13 x 11 picture, 17 x 3 enlarges one axis while it shrinks the other; the
  // others go the same way on both axes.
  const Target targets[] = {{1, 1}, {6, 5}, {17, 3}, {23, 19}};
  const uint16_t forms[] = {24, 32, 30, 36, 48};
  for (uint16_t form : forms)
    for (bool sourceTopDown : {false, true})
      for (size_t slack : {size_t(0), size_t(6)})
        for (const Rect& s : rects)
          for (const Target& t : targets)
            for (int mode = -1; mode <= 4; ++mode) {
              const std::string what = std::to_string(form) +
                                       (sourceTopDown ? " top-down" : " bottom-up") + " slack " +
                                       std::to_string(slack) + " rect " + std::to_string(s.x) +
                                       "," + std::to_string(s.y) + " " + std::to_string(s.w) + "x" +
                                       std::to_string(s.h) + " -> " + std::to_string(t.w) + "x" +
                                       std::to_string(t.h) + " mode " + std::to_string(mode);
              // At 24 bits the strides are 39 and 45 bytes, neither a multiple of 4, so the source
              // is not laid out as a bitmap would be.
              StridedPicture src(kW, kH, form, size_t(kW) * BytesPerPixel(form) + slack,
                                 sourceTopDown, 0x77);
              // The seed comes from the case itself, so a failing case gives the same pixels when
              // it is run alone. Mode -1 cannot make the sum negative.
              FillRandom(src, uint32_t(form * 7 + s.x * 131 + s.w * 17 + t.w + mode));
              const std::vector<uint8_t> want =
                  ReferenceResize(src, s.x, s.y, s.w, s.h, t.w, t.h, mode);
              const BITMAPINFOHEADER wantHeader = MakeHeader(t.w, t.h, form);
              const size_t wantStride = size_t(LayoutOf(wantHeader).stride);
              const size_t rowBytes = size_t(t.w) * BytesPerPixel(form);

              // The header describes the rectangle, not the picture around it, and the sign of its
              // height gives the row order of the source.
              BITMAPINFOHEADER sh = MakeHeader(s.w, sourceTopDown ? -s.h : s.h, form);
              // S's first stored row: its top row when top-down, its bottom row otherwise.
              const int firstDisplayed = sourceTopDown ? s.y : s.y + s.h - 1;
              // The call walks forward in memory from here. For the rectangle at y 3 with height
              // 4, stored bottom-up in 11 rows, the first displayed row is 6, which is stored row
              // 4; the rectangle then takes up stored rows 4 to 7.
              const uint8_t* first =
                  src.displayedRow(firstDisplayed) + size_t(s.x) * BytesPerPixel(form);

              for (bool targetTopDown : {false, true}) {
                const BITMAPINFOHEADER dh = MakeHeader(t.w, targetTopDown ? -t.h : t.h, form);
                // Stride 0: the bitmap stride, padding zeroed.
                StridedPicture zero(t.w, t.h, form, wantStride, targetTopDown, 0xAB);
                ASSERT_EQ(pixwork_resizeV2(&sh, int64_t(src.stride), first, &dh, 0,
                                           zero.bytes.data(), mode),
                          0)
                    << what;
                // An explicit stride with slack: the bytes between the rows stay.
                StridedPicture slackTarget(t.w, t.h, form, rowBytes + 10, targetTopDown, 0xCD);
                ASSERT_EQ(
                    pixwork_resizeV2(&sh, int64_t(src.stride), first, &dh,
                                     int64_t(slackTarget.stride), slackTarget.bytes.data(), mode),
                    0)
                    << what;
                for (int r = 0; r < t.h; ++r) {
                  // The reference is bottom-up whatever the order of the target, so displayed row
                  // r is always its stored row t.h - 1 - r.
                  const uint8_t* w =
                      want.data() + sizeof(BITMAPINFOHEADER) + size_t(t.h - 1 - r) * wantStride;
                  // Compares the whole stride, so the 0xAB fill must have given way to zeros in
                  // the padding as well.
                  ASSERT_EQ(0, std::memcmp(zero.displayedRow(r), w, wantStride))
                      << what << " row " << r;
                  ASSERT_EQ(0, std::memcmp(slackTarget.displayedRow(r), w, rowBytes))
                      << what << " row " << r;
                  // Runs for the last stored row too, so bytes written after the end of the
                  // picture are caught like those between rows.
                  for (size_t i = rowBytes; i < slackTarget.stride; ++i) {
                    ASSERT_EQ(slackTarget.displayedRow(r)[i], 0xCD) << what << " row " << r;
                  }
                }
              }
            }
}

TEST(PixworkResizeRegion, RefusedRequestsLeaveTheTargetUntouched) {
  constexpr int kW = 9, kH = 7;
  StridedPicture src(kW, kH, 24, 32, false, 0);
  FillRandom(src, 5);
  // A source row takes 12 bytes and a target row 15, so the strides 11 and 14 in the table are
  // each one byte short.
  const BITMAPINFOHEADER s24 = MakeHeader(4, 3, 24);
  const BITMAPINFOHEADER d24 = MakeHeader(5, 5, 24);
  const size_t dstride = size_t(LayoutOf(d24).stride);
  struct Case {
    const char* what;
    BITMAPINFOHEADER source;
    int64_t sourceStride;
    BITMAPINFOHEADER target;
    int64_t targetStride;
    int mode;
  };
  // Takes the header by value, so the shared s24 and d24 stay as they are for the other cases.
  auto with = [](BITMAPINFOHEADER h, auto change) {
    change(h);
    return h;
  };
  // Each case departs in one respect from a call with s24, stride 32, d24, stride 0 and mode 1, so
  // that a refusal can be put down to that respect.
  const Case cases[] = {
      {"mode 5", s24, 32, d24, 0, 5},
      {"mode -2", s24, 32, d24, 0, -2},
      {"source stride below the row bytes", s24, 11, d24, 0, 1},
      {"negative source stride", s24, -32, d24, 0, 1},
      {"target stride below the row bytes", s24, 32, d24, 14, 1},
      {"8-bit palette form", MakeHeader(4, 3, 8), 32, MakeHeader(5, 5, 8), 0, 1},
      {"4-bit palette form", MakeHeader(4, 3, 4), 32, MakeHeader(5, 5, 4), 0, 1},
      {"different forms", s24, 32, MakeHeader(5, 5, 32), 0, 1},
      {"different deep counts", MakeHeader(4, 3, 36), 32, MakeHeader(5, 5, 48), 0, 1},
      {"width 0", with(s24, [](auto& h) { h.biWidth = 0; }), 32, d24, 0, 1},
      {"width beyond 65535", s24, 32, with(d24, [](auto& h) { h.biWidth = 65536; }), 0, 1},
      {"height of the smallest int", s24, 32, with(d24, [](auto& h) { h.biHeight = INT32_MIN; }), 0,
       1},
      {"compressed", with(s24, [](auto& h) { h.biCompression = BI_RLE8; }), 32, d24, 0, 1},
      {"header size 12", with(s24, [](auto& h) { h.biSize = 12; }), 32, d24, 0, 1},
      {"deep odd stride", MakeHeader(2, 2, 48), 31, MakeHeader(5, 5, 48), 0, 1},
  };
  for (const Case& c : cases) {
    // With a target stride of 16 this is 224 bytes, enough for the largest 5 x 5 target here (48
    // bits, 160 bytes), so a write by mistake would land in the buffer and show in the comparison.
    std::vector<uint8_t> dst(dstride * 5 * 2 + 64, 0x5C);
    const std::vector<uint8_t> before = dst;
    EXPECT_LT(pixwork_resizeV2(&c.source, c.sourceStride, src.bytes.data(), &c.target,
                               c.targetStride, dst.data(), c.mode),
              0)
        << c.what;
    EXPECT_EQ(dst, before) << c.what;
  }
  std::vector<uint8_t> dst(dstride * 5, 0x5C);
  EXPECT_LT(pixwork_resizeV2(nullptr, 32, src.bytes.data(), &d24, 0, dst.data(), 1), 0);
  EXPECT_LT(pixwork_resizeV2(&s24, 32, nullptr, &d24, 0, dst.data(), 1), 0);
  EXPECT_LT(pixwork_resizeV2(&s24, 32, src.bytes.data(), nullptr, 0, dst.data(), 1), 0);
  EXPECT_LT(pixwork_resizeV2(&s24, 32, src.bytes.data(), &d24, 0, nullptr, 1), 0);

  // Headers of the palette forms stand alone, with no colour table behind them: the
  // refusal must not read one (found by fuzzing).
  for (uint16_t form : {uint16_t(8), uint16_t(4), uint16_t(1)}) {
    // The header has a heap block of exactly its own size, so reading a colour table after it
    // would leave the block, which a memory checker can report.
    const auto lone = std::make_unique<BITMAPINFOHEADER>(MakeHeader(4, 3, form));
    std::vector<uint8_t> target(dstride * 5, 0x5C);
    EXPECT_LT(pixwork_resizeV2(lone.get(), 32, src.bytes.data(), &d24, 0, target.data(), 1), 0)
        << form;
    EXPECT_LT(pixwork_resizeV2(&s24, 32, src.bytes.data(), lone.get(), 0, target.data(), 1), 0)
        << form;
  }

  // The target lying inside the source's rows.
  const std::vector<uint8_t> before = src.bytes;
  // The source rows take bytes 0-11, 32-43 and 64-75 of the buffer. A 2 x 2 target at offset 40
  // with stride 32 would write bytes 40-45 and 72-77, so both of its rows overlap source pixels.
  const BITMAPINFOHEADER d1 = MakeHeader(2, 2, 24);
  EXPECT_LT(pixwork_resizeV2(&s24, 32, src.bytes.data(), &d1, 32, src.bytes.data() + 40, 1), 0);
  EXPECT_EQ(src.bytes, before);
}

}  // namespace
