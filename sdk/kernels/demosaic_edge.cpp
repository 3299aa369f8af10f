#include "kernels/demosaic_edge.h"

#include <algorithm>
#include <type_traits>

#include "kernels/bayer_border.h"

namespace ostrel {

namespace {

// The product needs 64 bits only for 16-bit samples; 8-bit samples keep the faster
// 32-bit division (same quotient).
template <typename Wide>
inline int32_t Interp(int32_t v, int32_t g1, int32_t g2, int32_t a1, int32_t a2) {
  if ((g1 < v && v < g2) || (g2 < v && v < g1))
    return int32_t(a1 + Wide(v - g1) * (a2 - a1) / (g2 - g1));
  return (2 * v - g1 - g2) / 4 + ((a1 + a2) >> 1);
}

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

template <typename T>
void Edge(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  if constexpr (sizeof(T) == 1) FillBayerBorder(a); else FillBayerBorder16(a);
  const int32_t max = SampleMax<T>(a.bit_depth);
  const size_t ch = a.out_channels;
  auto clamp = [max](int32_t v) { return T(std::clamp(v, int32_t(0), max)); };
  using Wide = std::conditional_t<sizeof(T) == 1, int32_t, int64_t>;

  // Pass 1: greens (and the own sample) of every inner pixel.
  for (int32_t y = 2; y < a.height - 2; ++y) {
    const T* r[5] = {a.RawRow(y - 2), a.RawRow(y - 1), a.RawRow(y), a.RawRow(y + 1),
                     a.RawRow(y + 2)};
    T* out = a.OutRow(y);
    for (int32_t x = 2; x < a.width - 2; ++x) {
      T* o = out + x * ch;
      const uint8_t c = a.Colour(x, y);
      const int32_t v = r[2][x];
      if (c == 1) {
        o[1] = T(v);
        continue;
      }
      const int32_t up1 = r[1][x], up2 = r[0][x], dn1 = r[3][x], dn2 = r[4][x];
      const int32_t lf1 = r[2][x - 1], lf2 = r[2][x - 2], rt1 = r[2][x + 1], rt2 = r[2][x + 2];
      const int32_t dv = Abs(dn1 - up1), dh = Abs(rt1 - lf1);
      int32_t best = dv + 2 * Abs(up2 - v);
      int32_t estimate = 3 * up1 + dn1 + v - up2;
      const int32_t right = dh + 2 * Abs(v - rt2);
      if (right < best) { best = right; estimate = 3 * rt1 + lf1 + v - rt2; }
      const int32_t left = dh + 2 * Abs(v - lf2);
      if (left < best) { best = left; estimate = 3 * lf1 + rt1 + v - lf2; }
      const int32_t down = 2 * Abs(v - dn2) + dv;
      if (down < best) { estimate = 3 * dn1 + up1 + v - dn2; }
      o[1] = clamp(estimate / 4);
      o[c] = T(v);
    }
  }

  // Pass 2: red and blue at inner green cells, from the neighbours' output.
  for (int32_t y = 2; y < a.height - 2; ++y) {
    const T* up = a.OutRow(y - 1);
    T* mid = a.OutRow(y);
    const T* dn = a.OutRow(y + 1);
    for (int32_t x = 2; x < a.width - 2; ++x) {
      if (a.Colour(x, y) != 1) continue;
      const uint8_t kh = a.Colour(x + 1, y), kv = a.Colour(x, y + 1);
      T* o = mid + x * ch;
      const T* l = o - ch;
      const T* r = o + ch;
      const T* u = up + x * ch;
      const T* d = dn + x * ch;
      const int32_t v = o[1];
      o[kh] = clamp(Interp<Wide>(v, l[1], r[1], l[kh], r[kh]));
      o[kv] = clamp(Interp<Wide>(v, u[1], d[1], u[kv], d[kv]));
    }
  }

  // Pass 3: the other of red and blue at inner red and blue cells along a diagonal.
  for (int32_t y = 2; y < a.height - 2; ++y) {
    const T* u2 = a.OutRow(y - 2);
    const T* u1 = a.OutRow(y - 1);
    T* mid = a.OutRow(y);
    const T* d1 = a.OutRow(y + 1);
    const T* d2 = a.OutRow(y + 2);
    for (int32_t x = 2; x < a.width - 2; ++x) {
      const uint8_t c = a.Colour(x, y);
      if (c == 1) continue;
      const uint8_t k = uint8_t(2 - c);
      T* o = mid + x * ch;
      const int32_t v = o[1];
      const T* ul = u1 + (x - 1) * ch;  // upper left
      const T* ur = u1 + (x + 1) * ch;
      const T* dl = d1 + (x - 1) * ch;
      const T* dr = d1 + (x + 1) * ch;
      const int32_t oc = o[c];
      const int32_t d_main = Abs(oc - d2[(x + 2) * ch + c]) + Abs(u2[(x - 2) * ch + c] - oc) +
                             Abs(ul[k] - dr[k]) + Abs(dr[1] - v) + Abs(ul[1] - v);
      const int32_t d_anti = Abs(oc - d2[(x - 2) * ch + c]) + Abs(u2[(x + 2) * ch + c] - oc) +
                             Abs(dl[k] - ur[k]) + Abs(ur[1] - v) + Abs(dl[1] - v);
      if (d_main < d_anti)
        o[k] = clamp(Interp<Wide>(v, ul[1], dr[1], ul[k], dr[k]));
      else
        o[k] = clamp(Interp<Wide>(v, ur[1], dl[1], ur[k], dl[k]));
    }
  }
}

}  // namespace

int32_t EdgeInterp(int32_t v, int32_t g1, int32_t g2, int32_t a1, int32_t a2) {
  return Interp<int64_t>(v, g1, g2, a1, a2);
}

void DemosaicEdge(const DemosaicArgs8& args) { Edge(args); }
void DemosaicEdge16(const DemosaicArgs16& args) { Edge(args); }

}  // namespace ostrel
