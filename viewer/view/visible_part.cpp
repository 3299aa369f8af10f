#include "view/visible_part.h"

#include <algorithm>
#include <numeric>

#include "foundation/screen_dpi.h"

namespace kestrix {

namespace {

constexpr int kSourceMargin = 128;

// First of x' - m, x' - m - p, x' - m - 2p at least the margin below x' (the
// last one in any case), never below 0; the whole edge when x' <= p.
int SnapLow(int x, int p) {
  if (x <= p) return 0;
  const int m = x % p;
  int candidate = x - m;
  for (int i = 0; i < 2 && x - candidate < kSourceMargin; ++i) candidate -= p;
  return std::max(0, candidate);
}

// First of x' + (p - m), x' + (2p - m), x' + (3p - m) at least the margin
// above x' (the last one in any case), never beyond `limit`.
int SnapHigh(int x, int p, int limit) {
  const int m = x % p;
  int candidate = x + (p - m);
  for (int i = 0; i < 2 && candidate - x < kSourceMargin; ++i) candidate += p;
  return std::min(limit, candidate);
}

}  // namespace

VisiblePart ComputeVisiblePart(int displayedWidth, int displayedHeight, int pictureWidth, int pictureHeight,
                               ZoomRatio zoom, int clientWidth, int clientHeight, ViewPoint scroll) {
  VisiblePart out;
  if (displayedWidth <= clientWidth || displayedHeight <= clientHeight) {
    out.destination = {0, 0, displayedWidth, displayedHeight};
    out.source = {0, 0, pictureWidth, pictureHeight};
  } else {
    RECT d{scroll.x, scroll.y, scroll.x + clientWidth, scroll.y + clientHeight};
    if (d.right > displayedWidth) {
      d.left -= d.right - displayedWidth;
      d.right = displayedWidth;
    }
    if (d.bottom > displayedHeight) {
      d.top -= d.bottom - displayedHeight;
      d.bottom = displayedHeight;
    }
    const int n = zoom.numerator;
    const int den = zoom.denominator;
    if (n == den || (displayedWidth == pictureWidth && displayedHeight == pictureHeight) || n <= 0 || den <= 0) {
      out.destination = d;
      out.source = d;
    } else {
      const int p = n / std::gcd(n, den);
      RECT s;
      s.left = SnapLow(MulDiv(d.left, den, n), p);
      s.top = SnapLow(MulDiv(d.top, den, n), p);
      s.right = SnapHigh(MulDiv(d.right, den, n), p, pictureWidth);
      s.bottom = SnapHigh(MulDiv(d.bottom, den, n), p, pictureHeight);
      out.source = s;
      out.destination = {MulDiv(s.left, n, den), MulDiv(s.top, n, den), MulDiv(s.right, n, den),
                         MulDiv(s.bottom, n, den)};
    }
  }
  out.sourceBottomUp = out.source;
  out.sourceBottomUp.top = pictureHeight - out.source.bottom;
  out.sourceBottomUp.bottom = pictureHeight - out.source.top;
  return out;
}

}  // namespace kestrix
