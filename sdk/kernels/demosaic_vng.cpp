#include "kernels/demosaic_vng.h"

#include <algorithm>

#include "kernels/bayer_border.h"

namespace ostrel {
namespace {

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
inline int32_t Half(int32_t v) { return Abs(v) >> 1; }

// The 5 x 5 window around one pixel: p(dx, dy) = P(x + dx, y + dy).
template <typename T>
struct Window {
  const T* rows[5];
  int32_t x;
  int32_t operator()(int32_t dx, int32_t dy) const { return rows[dy + 2][x + dx]; }
};

// Gradients N, E, W, S (same for every cell colour).
template <typename W>
void StraightGradients(const W& p, int32_t g[8]) {
  g[0] = Abs(p(0, -1) - p(0, 1)) + Abs(p(0, -2) - p(0, 0)) + Half(p(-1, -1) - p(-1, 1)) +
         Half(p(1, -1) - p(1, 1)) + Half(p(-1, -2) - p(-1, 0)) + Half(p(1, -2) - p(1, 0));
  g[1] = Abs(p(1, 0) - p(-1, 0)) + Abs(p(2, 0) - p(0, 0)) + Half(p(1, -1) - p(-1, -1)) +
         Half(p(1, 1) - p(-1, 1)) + Half(p(2, -1) - p(0, -1)) + Half(p(2, 1) - p(0, 1));
  g[2] = Abs(p(-1, 0) - p(1, 0)) + Abs(p(-2, 0) - p(0, 0)) + Half(p(-1, 1) - p(1, 1)) +
         Half(p(-1, -1) - p(1, -1)) + Half(p(-2, 1) - p(0, 1)) + Half(p(-2, -1) - p(0, -1));
  g[3] = Abs(p(0, 1) - p(0, -1)) + Abs(p(0, 2) - p(0, 0)) + Half(p(1, 1) - p(1, -1)) +
         Half(p(-1, 1) - p(-1, -1)) + Half(p(1, 2) - p(1, 0)) + Half(p(-1, 2) - p(-1, 0));
}

// Threshold of the selection: the smallest gradient plus half the largest.
inline int32_t Threshold(const int32_t g[8]) {
  const auto [lo, hi] = std::minmax_element(g, g + 8);
  return *lo + (*hi >> 1);
}

// Sums of the three terms over the selected directions (gradient within the threshold).
struct Selection {
  const int32_t* g;
  int32_t t;
  int32_t s0 = 0, s1 = 0, s2 = 0, n = 0;
  void Add(int d, int32_t a, int32_t b, int32_t c) {
    if (g[d] > t) return;
    s0 += a;
    s1 += b;
    s2 += c;
    ++n;
  }
};

// Red or blue cell of colour c: green and the other colour k = 2 - c.
template <typename T, typename W>
void ColourCell(const W& p, T* o, uint8_t c, int32_t max) {
  int32_t g[8];
  StraightGradients(p, g);
  g[4] = Abs(p(1, -1) - p(-1, 1)) + Abs(p(2, -2) - p(0, 0)) + Half(p(0, -1) - p(-1, 0)) +
         Half(p(1, 0) - p(0, 1)) + Half(p(1, -2) - p(0, -1)) + Half(p(2, -1) - p(1, 0));
  g[5] = Abs(p(1, 1) - p(-1, -1)) + Abs(p(2, 2) - p(0, 0)) + Half(p(1, 0) - p(0, -1)) +
         Half(p(0, 1) - p(-1, 0)) + Half(p(2, 1) - p(1, 0)) + Half(p(1, 2) - p(0, 1));
  g[6] = Abs(p(-1, -1) - p(1, 1)) + Abs(p(-2, -2) - p(0, 0)) + Half(p(-1, 0) - p(0, 1)) +
         Half(p(0, -1) - p(1, 0)) + Half(p(-2, -1) - p(-1, 0)) + Half(p(-1, -2) - p(0, -1));
  g[7] = Abs(p(-1, 1) - p(1, -1)) + Abs(p(-2, 2) - p(0, 0)) + Half(p(0, 1) - p(1, 0)) +
         Half(p(-1, 0) - p(0, -1)) + Half(p(-2, 1) - p(-1, 0)) + Half(p(-1, 2) - p(0, 1));
  const int32_t v = p(0, 0);
  Selection sel{g, Threshold(g)};
  sel.Add(0, (v + p(0, -2)) >> 1, p(0, -1), (p(-1, -1) + p(1, -1)) >> 1);
  sel.Add(1, (v + p(2, 0)) >> 1, p(1, 0), (p(1, -1) + p(1, 1)) >> 1);
  sel.Add(2, (p(-2, 0) + v) >> 1, p(-1, 0), (p(-1, -1) + p(-1, 1)) >> 1);
  sel.Add(3, (v + p(0, 2)) >> 1, p(0, 1), (p(-1, 1) + p(1, 1)) >> 1);
  sel.Add(4, (v + p(2, -2)) >> 1, (p(1, -2) + p(0, -1) + p(2, -1) + p(1, 0)) >> 2, p(1, -1));
  sel.Add(5, (p(2, 2) + v) >> 1, (p(1, 0) + p(0, 1) + p(2, 1) + p(1, 2)) >> 2, p(1, 1));
  sel.Add(6, (v + p(-2, -2)) >> 1, (p(-1, -2) + p(0, -1) + p(-2, -1) + p(-1, 0)) >> 2, p(-1, -1));
  sel.Add(7, (p(-2, 2) + v) >> 1, (p(-1, 0) + p(0, 1) + p(-2, 1) + p(-1, 2)) >> 2, p(-1, 1));
  // The smallest gradient is always within the threshold, so n >= 1.
  o[c] = T(v);
  o[1] = T(std::clamp((sel.s1 - sel.s0) / sel.n + v, 0, max));
  o[2 - c] = T(std::clamp((sel.s2 - sel.s0) / sel.n + v, 0, max));
}

// Green cell: kh is the colour of its left/right neighbours, kv of its upper/lower ones.
template <typename T, typename W>
void GreenCell(const W& p, T* o, uint8_t kh, uint8_t kv, int32_t max) {
  int32_t g[8];
  StraightGradients(p, g);
  g[4] = Abs(p(1, -1) - p(-1, 1)) + Abs(p(2, -2) - p(0, 0)) + Abs(p(1, -2) - p(-1, 0)) +
         Abs(p(2, -1) - p(0, 1));
  g[5] = Abs(p(1, 1) - p(-1, -1)) + Abs(p(2, 2) - p(0, 0)) + Abs(p(2, 1) - p(0, -1)) +
         Abs(p(1, 2) - p(-1, 0));
  g[6] = Abs(p(-1, -1) - p(1, 1)) + Abs(p(-2, -2) - p(0, 0)) + Abs(p(-1, -2) - p(1, 0)) +
         Abs(p(-2, -1) - p(0, 1));
  g[7] = Abs(p(-1, 1) - p(1, -1)) + Abs(p(-2, 2) - p(0, 0)) + Abs(p(-2, 1) - p(0, -1)) +
         Abs(p(-1, 2) - p(1, 0));
  const int32_t v = p(0, 0);
  Selection sel{g, Threshold(g)};
  sel.Add(0, (p(0, -2) + v) >> 1, (p(-1, -2) + p(1, -2) + p(-1, 0) + p(1, 0)) >> 2, p(0, -1));
  sel.Add(1, (v + p(2, 0)) >> 1, p(1, 0), (p(0, -1) + p(2, -1) + p(0, 1) + p(2, 1)) >> 2);
  sel.Add(2, (p(-2, 0) + v) >> 1, p(-1, 0), (p(-2, -1) + p(0, -1) + p(-2, 1) + p(0, 1)) >> 2);
  sel.Add(3, (v + p(0, 2)) >> 1, (p(-1, 0) + p(1, 0) + p(-1, 2) + p(1, 2)) >> 2, p(0, 1));
  sel.Add(4, p(1, -1), (p(1, -2) + p(1, 0)) >> 1, (p(0, -1) + p(2, -1)) >> 1);
  sel.Add(5, p(1, 1), (p(1, 0) + p(1, 2)) >> 1, (p(0, 1) + p(2, 1)) >> 1);
  sel.Add(6, p(-1, -1), (p(-1, -2) + p(-1, 0)) >> 1, (p(-2, -1) + p(0, -1)) >> 1);
  sel.Add(7, p(-1, 1), (p(-1, 0) + p(-1, 2)) >> 1, (p(-2, 1) + p(0, 1)) >> 1);
  o[1] = T(v);
  o[kh] = T(std::clamp((sel.s1 - sel.s0) / sel.n + v, 0, max));
  o[kv] = T(std::clamp((sel.s2 - sel.s0) / sel.n + v, 0, max));
}

template <typename T>
void Vng(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  if constexpr (sizeof(T) == 1) FillBayerBorder(a); else FillBayerBorder16(a);
  const int32_t max = SampleMax<T>(a.bit_depth);
  for (int32_t y = 2; y < a.height - 2; ++y) {
    Window<T> p{{a.RawRow(y - 2), a.RawRow(y - 1), a.RawRow(y), a.RawRow(y + 1), a.RawRow(y + 2)},
                0};
    T* out = a.OutRow(y);
    for (int32_t x = 2; x < a.width - 2; ++x) {
      p.x = x;
      T* o = out + size_t(x) * a.out_channels;
      const uint8_t c = a.Colour(x, y);
      if (c == 1)
        GreenCell(p, o, a.Colour(x + 1, y), a.Colour(x, y + 1), max);
      else
        ColourCell(p, o, c, max);
    }
  }
}

}  // namespace

void DemosaicVng(const DemosaicArgs8& args) { Vng(args); }
void DemosaicVng16(const DemosaicArgs16& args) { Vng(args); }

}  // namespace ostrel
