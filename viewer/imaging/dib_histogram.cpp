/*
 * Counts how often levels occur in a picture and uses the counts to stretch it, binarize it or
 * find its median. The bound finders share one path: count per channel, turn two fractions into
 * counts with TailCount, walk the cumulative counts with FirstAbove and LastWithin, then map
 * colours through pixels::Stretch. Palette pictures are counted by table entry in some functions
 * and by pixel in others, and the total has to match that choice or the bounds move. Pictures that
 * Accepted refuses are left untouched.
 */
#include "dib_histogram.h"

#include <array>
#include <cmath>
#include <cstring>

#include "dib_colour_access.h"
#include "dib_palette.h"
#include "dib_pixels.h"

namespace kestrix {
namespace {

using Counts = std::array<uint64_t, 256>;
using ChannelCounts = std::array<Counts, 3>;  // blue, green, red

bool Accepted(const Dib& dib) { return dib && (DibPaletteCount(dib) != 0 || dib.bitCount() == 24); }

// Per-channel counts of the colour-table entries (palette images) or the pixels.
ChannelCounts CountEntriesOrPixels(Dib& dib, uint64_t& total) {
  ChannelCounts counts{};
  total = 0;
  pixels::ForEachColour(dib, false, [&](uint8_t* p) {
    for (int c = 0; c < 3; ++c) ++counts[size_t(c)][p[c]];
    ++total;
  });
  return counts;
}

// Counts palette pictures by pixel, so an entry weighs as much as the pixels that use it; the
// matching total is width x height, not the number of entries.
ChannelCounts CountPixels(const Dib& dib) {
  ChannelCounts counts{};
  pixels::ForEachPixelColour(dib, [&](const uint8_t* p, size_t, size_t) {
    for (int c = 0; c < 3; ++c) ++counts[size_t(c)][p[c]];
  });
  return counts;
}

// trunc(n x fraction), kept in range for fractions outside 0..1 (or not numbers).
int64_t TailCount(double n, double fraction) {
  const double v = n * fraction;
  // The negated test also catches NaN. As -1 lies below every cumulative count, FirstAbove and
  // LastWithin then both answer 0.
  if (!(v >= 0.0)) return -1;
  // Converting a double beyond the int64_t range is undefined, hence the cap before the cast.
  return v > 4.0e18 ? int64_t(4.0e18) : int64_t(v);
}

// First level whose cumulative count exceeds `limit` (255 when none does).
int FirstAbove(const Counts& counts, int64_t limit) {
  int64_t cum = 0;
  for (int v = 0; v < 256; ++v) {
    cum += int64_t(counts[size_t(v)]);
    if (cum > limit) return v;
  }
  return 255;
}

// Highest level whose cumulative count is at most `limit` (or below it when
// `strict`); 0 when none is.
int LastWithin(const Counts& counts, int64_t limit, bool strict) {
  int64_t cum = 0;
  int last = 0;
  for (int v = 0; v < 256; ++v) {
    cum += int64_t(counts[size_t(v)]);
    // Empty levels leave the sum unchanged, so the answer runs on to just below the next used
    // level: four pixels at 100 with limit 3 give 99.
    if (strict ? cum < limit : cum <= limit) last = v;
  }
  return last;
}

// Grey value of the median threshold and the binarization: the weighted sum
// taken in single precision.
float GreyValue(const uint8_t* bgr) { return float(0.3 * bgr[2] + 0.59 * bgr[1] + 0.11 * bgr[0]); }

}  // namespace

bool DibHistogram(Dib& dib, int* histogram, int kind) noexcept {
  if (!Accepted(dib) || histogram == nullptr) return false;
  std::memset(histogram, 0, 256 * sizeof(int));
  if (kind >= 1 && kind <= 3) {
    // Colours lie in memory as blue, green, red: kind 1 reads byte 2, kind 3 byte 0.
    const int channel = 3 - kind;
    pixels::ForEachPixelColour(dib, [&](const uint8_t* p, size_t, size_t) { ++histogram[p[channel]]; });
    return true;
  }
  if (kind != 4) return dib.bitCount() != 1;
  // Kind 4 turns every pixel (or every entry a pixel uses) grey as it counts.
  pixels::ForEachPixelColour(dib, [&](const uint8_t* p, size_t, size_t) {
    uint8_t* q = const_cast<uint8_t*>(p);
    // A table entry shared by several pixels is already grey at its second visit, so the count
    // relies on a grey colour mapping to its own level.
    const uint8_t grey = uint8_t(pixels::GreyLevel(q[2], q[1], q[0]));
    q[0] = q[1] = q[2] = grey;
    ++histogram[grey];
  });
  return true;
}

bool DibAutoRangeBounds(Dib& dib, int* low, int* high) noexcept {
  if (!Accepted(dib) || low == nullptr || high == nullptr) return false;
  uint64_t n = 0;
  const ChannelCounts counts = CountEntriesOrPixels(dib, n);
  const int64_t l = TailCount(double(n), 0.5 / 100), h = TailCount(double(n), 99.5 / 100);
  int lo = 255, hi = 255;
  for (const Counts& c : counts) {
    lo = std::min(lo, FirstAbove(c, l));
    // The high bound is the smallest of the three channels, where DibAutoContrast takes the
    // largest.
    hi = std::min(hi, LastWithin(c, h, false));
  }
  pixels::ForEachColour(dib, false, [lo, hi](uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = pixels::Stretch(p[c], lo, hi);
  });
  *low = lo;
  *high = hi;
  return true;
}

bool DibAutoContrast(Dib& dib, double lower, double upper) noexcept {
  if (!Accepted(dib)) return false;
  const ChannelCounts counts = CountPixels(dib);
  const double n = double(dib.width()) * double(dib.height());
  const int64_t l = TailCount(n, lower), h = TailCount(n, upper);
  const bool hasTable = DibPaletteCount(dib) != 0;
  int lo = 255, hi = 0;
  for (const Counts& c : counts) {
    lo = std::min(lo, FirstAbove(c, l));
    hi = std::max(hi, LastWithin(c, h, hasTable));
  }
  // Leaves before anything is written, so the picture stays as it was.
  if (lo == hi) return false;
  if (!hasTable) {
    pixels::ForEachColour(dib, false, [lo, hi](uint8_t* p) {
      for (int c = 0; c < 3; ++c) p[c] = pixels::Stretch(p[c], lo, hi);
    });
    return true;
  }
  // Palette images keep their table: each pixel takes the entry nearest to its
  // stretched colour.
  const DibPalette palette = DibCreatePalette(dib);
  const RGBQUAD* table = DibColours(dib);
  uint8_t* base = DibGetBits(dib);
  const size_t stride = DibStride(dib);
  for (size_t y = 0; y < dib.height(); ++y) {
    uint8_t* row = pixels::Row(base, stride, y);
    for (size_t x = 0; x < dib.width(); ++x) {
      const RGBQUAD& e = table[pixels::IndexAt(row, dib.bitCount(), x)];
      pixels::SetIndex(row, dib.bitCount(), x,
                       DibNearestPaletteIndex(palette, pixels::Stretch(e.rgbRed, lo, hi),
                                              pixels::Stretch(e.rgbGreen, lo, hi),
                                              pixels::Stretch(e.rgbBlue, lo, hi)));
    }
  }
  return true;
}

bool DibAutoLevel(Dib& dib, double lower, double upper) noexcept {
  if (!Accepted(dib)) return false;
  uint64_t n = 0;
  const ChannelCounts counts = CountEntriesOrPixels(dib, n);
  const int64_t l = TailCount(double(n), lower), h = TailCount(double(n), upper);
  std::array<int, 3> lo{}, hi{};
  for (size_t c = 0; c < 3; ++c) {
    lo[c] = FirstAbove(counts[c], l);
    hi[c] = LastWithin(counts[c], h, false);
  }
  pixels::ForEachColour(dib, false, [&](uint8_t* p) {
    for (size_t c = 0; c < 3; ++c) p[c] = pixels::Stretch(p[c], lo[c], hi[c]);
  });
  return true;
}

int DibFindThreshold(const Dib& dib) noexcept {
  if (!Accepted(dib)) return 0;
  Counts counts{};
  // The narrowing to float in GreyValue absorbs the rounding error of the double sum, so white
  // gives exactly 255 and stays a valid bin.
  pixels::ForEachPixelColour(dib, [&](const uint8_t* p, size_t, size_t) { ++counts[size_t(GreyValue(p))]; });
  const uint64_t half = uint64_t(dib.width()) * dib.height() / 2;
  std::array<uint64_t, 256> cum{};
  uint64_t running = 0;
  for (size_t v = 0; v < 256; ++v) cum[v] = running += counts[v];
  int g = 255;
  // Starts at 1 so that g - 1 is a valid index below. With 9 pixels all at level 0, half is 4 and
  // g is 1; below is 4 - 9 = -5 and above is 9 - 4 = 5, so the answer is 0.
  for (int v = 1; v < 256; ++v) {
    if (cum[size_t(v)] > half) {
      g = v;
      break;
    }
  }
  const int64_t below = int64_t(half) - int64_t(cum[size_t(g - 1)]);
  const int64_t above = int64_t(cum[size_t(g)]) - int64_t(half);
  return below < above ? g - 1 : g;
}

bool DibToBinary(Dib& dib, int threshold) noexcept {
  if (!Accepted(dib)) return false;
  Dib out = DibAllocateLike(dib, dib.width(), dib.height(), 1);
  if (!out) return false;
  out.header().biClrUsed = 2;
  out.header().biClrImportant = 0;
  RGBQUAD* table = DibColours(out);
  const float t = float(threshold);
  uint8_t* dbits = DibGetBits(out);
  const size_t ds = DibStride(out);
  if (dib.bitCount() == 1) {
    // The pixels stay; each entry turns white or black by its own grey value.
    const RGBQUAD* source = DibColours(dib);
    for (int i = 0; i < 2; ++i) {
      const float grey = GreyValue(reinterpret_cast<const uint8_t*>(&source[i]));
      // Here a tie at 128 turns white; in the branch for other depths it stays black, and ties
      // turn white from 129.
      const bool white = grey > t || (grey == t && threshold >= 128);
      table[i] = white ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
    }
    // Same width and depth give the same stride, so the rows can be copied as one block.
    std::memcpy(dbits, DibGetBits(dib), ds * dib.height());
  } else {
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
    std::memset(dbits, 0, ds * dib.height());
    pixels::ForEachPixelColour(dib, [&](const uint8_t* p, size_t x, size_t y) {
      const float grey = GreyValue(p);
      const bool white = grey > t || (grey == t && threshold > 128);
      if (white) pixels::SetIndex(pixels::Row(dbits, ds, y), 1, x, 1);
    });
  }
  // The picture is replaced last, so a failed allocation leaves it intact.
  dib = std::move(out);
  return true;
}

}  // namespace kestrix
