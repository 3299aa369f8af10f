#include "kernels/demosaic_ahd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/bayer_border.h"

namespace ostrel {

template <typename T>
void AhdWorkBuffers<T>::Reserve(size_t pixels) {
  if (pixels <= capacity_) return;
  const size_t n = std::max(pixels, largest_pixels_);
  horz = std::make_unique_for_overwrite<T[]>(3 * n);
  vert = std::make_unique_for_overwrite<T[]>(3 * n);
  ycc_horz = std::make_unique_for_overwrite<T[]>(3 * n);
  ycc_vert = std::make_unique_for_overwrite<T[]>(3 * n);
  eps_l = std::make_unique_for_overwrite<T[]>(n);
  eps_c = std::make_unique_for_overwrite<uint32_t[]>(n);
  hom_horz = std::make_unique_for_overwrite<uint8_t[]>(n);
  hom_vert = std::make_unique_for_overwrite<uint8_t[]>(n);
  capacity_ = n;
}

template class AhdWorkBuffers<uint8_t>;
template class AhdWorkBuffers<uint16_t>;

namespace {

template <typename T>
void ToYcc(int32_t r, int32_t g, int32_t b, T& y, T& cb, T& cr, uint8_t bit_depth) {
  const int32_t max = SampleMax<T>(bit_depth);
  const int32_t s = max / 255;
  const double R = r, G = g, B = b;
  auto store = [max](double v) {
    if (v > max) return T(max);
    if (v < 0) return T(0);
    return T(int32_t(v));
  };
  y = store(0.2567882352941176 * R + 0.5041294117647058 * G + 0.09790588235294118 * B + 16 * s);
  cb = store(-0.1482235294117647 * R - 0.2909921568627451 * G + 0.4392156862745098 * B +
             128 * s);
  cr = store(0.4392156862745098 * R - 0.36778823529411764 * G - 0.07142745098039215 * B +
             128 * s);
}

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Sorts eight values with a fixed network of 19 compare-exchanges (no branches).
[[gnu::always_inline]] inline void Sort8(int32_t d[8]) {
  static constexpr int kPairs[19][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6},
                                        {3, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}, {2, 4}, {3, 5},
                                        {1, 4}, {3, 6}, {1, 2}, {3, 4}, {5, 6}};
#pragma GCC unroll 19
  for (const auto& p : kPairs) {
    const int32_t lo = std::min(d[p[0]], d[p[1]]), hi = std::max(d[p[0]], d[p[1]]);
    d[p[0]] = lo;
    d[p[1]] = hi;
  }
}

// The second plus the third smallest of four values: the sum without the extremes.
int32_t MiddleTwo(const int32_t v[4]) {
  const int32_t lo = std::min(std::min(v[0], v[1]), std::min(v[2], v[3]));
  const int32_t hi = std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
  return v[0] + v[1] + v[2] + v[3] - lo - hi;
}

// Integer part of the square root.
uint32_t FloorSqrt(uint64_t n) {
  uint64_t r = uint64_t(std::sqrt(double(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return uint32_t(r);
}

template <typename T>
class Ahd {
 public:
  Ahd(const DemosaicArgs<T>& a, bool bgr, AhdWorkBuffers<T>& w)
      : a_(a), bgr_(bgr), w_(w), W_(size_t(a.width)), max_(SampleMax<T>(a.bit_depth)) {}

  void Run() {
    if constexpr (sizeof(T) == 1) FillBayerBorder(a_); else FillBayerBorder16(a_);
    if (a_.width < 5 || a_.height < 5) return;
    w_.Reserve(W_ * size_t(a_.height));
    CopyBorderToCandidates();
    DirectionalGreens();
    DirectionalColours(w_.horz.get());
    DirectionalColours(w_.vert.get());
    Ycc(w_.horz.get(), w_.ycc_horz.get());
    Ycc(w_.vert.get(), w_.ycc_vert.get());
    Thresholds();
    Homogeneity(w_.ycc_horz.get(), w_.hom_horz.get());
    Homogeneity(w_.ycc_vert.get(), w_.hom_vert.get());
    Select();
    MedianRefine();
  }

 private:
  int32_t P(int32_t x, int32_t y) const { return a_.RawRow(y)[x]; }
  T* Cell(T* img, int32_t x, int32_t y) const { return img + 3 * Index(x, y); }
  const T* Cell(const T* img, int32_t x, int32_t y) const { return img + 3 * Index(x, y); }
  size_t Index(int32_t x, int32_t y) const { return size_t(y) * W_ + size_t(x); }
  T Clamp(int32_t v) const { return T(std::clamp(v, int32_t(0), max_)); }
  bool Inner(int32_t x, int32_t y) const {
    return x >= 2 && y >= 2 && x < a_.width - 2 && y < a_.height - 2;
  }

  // The inner steps read the candidates' band next to the inner area; it holds the
  // border fill's values of this frame.
  void CopyBorderToCandidates() {
    for (int32_t y = 0; y < a_.height; ++y) {
      const T* out = a_.OutRow(y);
      for (int32_t x = 0; x < a_.width; ++x) {
        if (Inner(x, y)) x = a_.width - 2;  // jump over the inner run of this row
        const T* o = out + size_t(x) * a_.out_channels;
        std::memcpy(Cell(w_.horz.get(), x, y), o, 3 * sizeof(T));
        std::memcpy(Cell(w_.vert.get(), x, y), o, 3 * sizeof(T));
      }
    }
  }

  void DirectionalGreens() {
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      for (int32_t x = 2; x < a_.width - 2; ++x) {
        T* h = Cell(w_.horz.get(), x, y);
        T* v = Cell(w_.vert.get(), x, y);
        const int32_t p = P(x, y);
        if (a_.Colour(x, y) == 1) {
          h[1] = v[1] = T(p);
          continue;
        }
        h[1] = Clamp((P(x - 1, y) >> 1) + (P(x + 1, y) >> 1) + (p >> 1) - (P(x + 2, y) >> 2) -
                     (P(x - 2, y) >> 2));
        v[1] = Clamp((P(x, y - 1) >> 1) + (P(x, y + 1) >> 1) + (p >> 1) - (P(x, y - 2) >> 2) -
                     (P(x, y + 2) >> 2));
      }
    }
  }

  void DirectionalColours(T* d) {
    auto diff = [&](int32_t x, int32_t y) { return P(x, y) - int32_t(Cell(d, x, y)[1]); };
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      for (int32_t x = 2; x < a_.width - 2; ++x) {
        T* o = Cell(d, x, y);
        const int32_t g = o[1];
        const uint8_t c = a_.Colour(x, y);
        if (c != 1) {
          o[c] = T(P(x, y));
          o[2 - c] = Clamp(g + diff(x - 1, y + 1) / 4 + diff(x + 1, y - 1) / 4 +
                           diff(x - 1, y - 1) / 4 + diff(x + 1, y + 1) / 4);
        } else {
          const uint8_t kh = a_.Colour(x + 1, y), kv = a_.Colour(x, y + 1);
          o[kh] = Clamp(g + diff(x - 1, y) / 2 + diff(x + 1, y) / 2);
          o[kv] = Clamp(g + diff(x, y - 1) / 2 + diff(x, y + 1) / 2);
        }
      }
    }
  }

  // Every pixel, the band included (its candidate values are the border fill's).
  void Ycc(const T* d, T* ycc) {
    const size_t n = W_ * size_t(a_.height);
    const int r = bgr_ ? 2 : 0, b = 2 - r;
    for (size_t i = 0; i < n; ++i) {
      const T* s = d + 3 * i;
      T* o = ycc + 3 * i;
      ToYcc<T>(s[r], s[1], s[b], o[0], o[1], o[2], a_.bit_depth);
    }
  }

  static uint64_t Dist(const T* n, const T* c) {
    const int64_t cb = int64_t(n[1]) - c[1], cr = int64_t(n[2]) - c[2];
    return uint64_t(cb * cb + cr * cr);
  }

  void Thresholds() {
    T* yh = w_.ycc_horz.get();
    T* yv = w_.ycc_vert.get();
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      for (int32_t x = 2; x < a_.width - 2; ++x) {
        const T* h = Cell(yh, x, y);
        const T* hl = Cell(yh, x - 1, y);
        const T* hr = Cell(yh, x + 1, y);
        const T* v = Cell(yv, x, y);
        const T* vu = Cell(yv, x, y - 1);
        const T* vd = Cell(yv, x, y + 1);
        const int32_t lv = std::max(Abs(vu[0] - v[0]), Abs(vd[0] - v[0]));
        const int32_t lh = std::max(Abs(hr[0] - h[0]), Abs(hl[0] - h[0]));
        w_.eps_l[Index(x, y)] = T(std::min(lv, lh));
        const uint64_t cv = std::max(Dist(vu, v), Dist(vd, v));
        const uint64_t ch = std::max(Dist(hr, h), Dist(hl, h));
        w_.eps_c[Index(x, y)] = FloorSqrt(std::min(cv, ch));
      }
    }
  }

  void Homogeneity(const T* ycc, uint8_t* hom) {
    std::memset(hom, 0, W_ * size_t(a_.height));
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      for (int32_t x = 2; x < a_.width - 2; ++x) {
        const T* c = Cell(ycc, x, y);
        const int32_t el = w_.eps_l[Index(x, y)];
        const uint64_t ec = w_.eps_c[Index(x, y)];
        const uint64_t ec2 = ec * ec;
        // (x, y) itself always counts.
        // Both conditions are evaluated for every neighbour: no branch to mispredict.
        int count = 1;
        for (const T* n : {c + 3 * W_, c + 3, c - 3, c - 3 * W_})
          count += int(Abs(int32_t(n[0]) - c[0]) <= el) & int(Dist(n, c) <= ec2);
        hom[Index(x, y)] = uint8_t(count);
      }
    }
  }

  int32_t Sum3x3(const uint8_t* hom, int32_t x, int32_t y) const {
    int32_t s = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
      const uint8_t* row = hom + Index(x - 1, y + dy);
      s += row[0] + row[1] + row[2];
    }
    return s;
  }

  void Select() {
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      T* out = a_.OutRow(y);
      for (int32_t x = 2; x < a_.width - 2; ++x) {
        const bool horz = Sum3x3(w_.hom_horz.get(), x, y) > Sum3x3(w_.hom_vert.get(), x, y);
        const T* src = Cell(horz ? w_.horz.get() : w_.vert.get(), x, y);
        std::memcpy(out + size_t(x) * a_.out_channels, src, 3 * sizeof(T));
      }
    }
  }

  void MedianRefine() {
    const size_t ch = a_.out_channels;
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      T* rows[3] = {a_.OutRow(y - 1), a_.OutRow(y), a_.OutRow(y + 1)};
      for (int32_t x = 2; x < a_.width - 2; ++x) {
        T* o = rows[1] + size_t(x) * ch;
        for (int pos : {2, 0}) {
          int32_t d[8];
          int i = 0;
          for (int dy = 0; dy < 3; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
              if (dy == 1 && dx == 0) continue;
              const T* n = rows[dy] + size_t(x + dx) * ch;
              d[i++] = int32_t(n[pos]) - n[1];
            }
          }
          Sort8(d);
          o[pos] = Clamp((d[3] + d[4]) / 2 + o[1]);
        }
        int32_t av[4], bv[4];
        const T* n4[4] = {rows[0] + size_t(x) * ch, o - ch, o + ch, rows[2] + size_t(x) * ch};
        for (int i = 0; i < 4; ++i) {
          av[i] = int32_t(n4[i][1]) - n4[i][0];
          bv[i] = int32_t(n4[i][1]) - n4[i][2];
        }
        o[1] = Clamp((MiddleTwo(av) / 2 + o[2] + o[0] + MiddleTwo(bv) / 2) / 2);
      }
    }
  }

  const DemosaicArgs<T>& a_;
  const bool bgr_;
  AhdWorkBuffers<T>& w_;
  const size_t W_;
  const int32_t max_;
};

}  // namespace

void RgbToYcc(int32_t r, int32_t g, int32_t b, uint8_t& y, uint8_t& cb, uint8_t& cr,
              uint8_t bit_depth) {
  ToYcc<uint8_t>(r, g, b, y, cb, cr, bit_depth);
}

void RgbToYcc16(int32_t r, int32_t g, int32_t b, uint16_t& y, uint16_t& cb, uint16_t& cr,
                uint8_t bit_depth) {
  ToYcc<uint16_t>(r, g, b, y, cb, cr, bit_depth);
}

void DemosaicAhd(const DemosaicArgs8& args, bool color_bgr, AhdWorkBuffers8& work) {
  if (!DemosaicArgsUsable(args)) return;
  Ahd<uint8_t>(args, color_bgr, work).Run();
}

void DemosaicAhd16(const DemosaicArgs16& args, bool color_bgr, AhdWorkBuffers16& work) {
  if (!DemosaicArgsUsable(args)) return;
  Ahd<uint16_t>(args, color_bgr, work).Run();
}

}  // namespace ostrel
