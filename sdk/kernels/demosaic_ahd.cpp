#include "kernels/demosaic_ahd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "kernels/bayer_border.h"
#include "kernels/demosaic_ahd_forms.h"
#include "kernels/demosaic_column_planes.h"

// The plain form of the vector step: its formulas over one 32-bit lane.
#define OSTREL_LANES_TARGET
#include "kernels/demosaic_ahd_body.h"

namespace ostrel {

namespace ahd_detail {

// The vector forms, compiled for their instruction sets in their own files.
extern const AhdRowForms kAhdRow128;
extern const AhdRowForms kAhdRow256;
constexpr AhdRowForms kAhdRowPlain = AhdRowFormsOf<simd::LanesScalar>(SimdLevel::kPlain);

const AhdRowForms& AhdRowFormsFor(SimdLevel level) {
  return FormsOfLevel(level, kAhdRowPlain, kAhdRow128, kAhdRow256);
}

}  // namespace ahd_detail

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

// The conversion's constants of one bit depth, worked out once per frame (the offsets'
// integer products, as doubles, are the values the sums add).
struct YccScale {
  explicit YccScale(int32_t max_) : max(max_), y(16 * (max_ / 255)), c(128 * (max_ / 255)) {}
  int32_t max;
  double y, c;
};

template <typename T>
[[gnu::always_inline]] inline void ToYcc(int32_t r, int32_t g, int32_t b, T& y, T& cb, T& cr,
                                         const YccScale& k) {
  const double R = r, G = g, B = b;
  const int32_t max = k.max;
  auto store = [max](double v) {
    if (v > max) return T(max);
    if (v < 0) return T(0);
    return T(int32_t(v));
  };
  y = store(0.2567882352941176 * R + 0.5041294117647058 * G + 0.09790588235294118 * B + k.y);
  cb = store(-0.1482235294117647 * R - 0.2909921568627451 * G + 0.4392156862745098 * B + k.c);
  cr = store(0.4392156862745098 * R - 0.36778823529411764 * G - 0.07142745098039215 * B + k.c);
}

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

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
    const YccScale scale(max_);
    for (size_t i = 0; i < n; ++i) {
      const T* s = d + 3 * i;
      T* o = ycc + 3 * i;
      ToYcc<T>(s[r], s[1], s[b], o[0], o[1], o[2], scale);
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

  // A pixel and its neighbour are compared both ways (each with its own thresholds)
  // but the luminance difference and the chroma distance are the same both ways: each
  // is computed once per pair, for the pair to the right and the pair below, and read
  // again by the right and the lower pixel.
  struct Edges {
    std::vector<int32_t> luma;
    std::vector<uint64_t> chroma;
    explicit Edges(size_t n) : luma(n), chroma(n) {}
  };

  // Pairs (x, y)-(x + step, y) of row y, x in [x0, x1); step 1 to the right, W to below.
  void PairsOf(const T* ycc, int32_t y, size_t step, int32_t x0, int32_t x1, Edges& e) const {
    for (int32_t x = x0; x < x1; ++x) {
      const T* c = Cell(ycc, x, y);
      const T* n = c + 3 * step;
      e.luma[size_t(x)] = Abs(int32_t(n[0]) - c[0]);
      e.chroma[size_t(x)] = Dist(n, c);
    }
  }

  void Homogeneity(const T* ycc, uint8_t* hom) {
    std::memset(hom, 0, W_ * size_t(a_.height));
    const int32_t x1 = a_.width - 2;
    Edges right(W_), above(W_), below(W_);
    PairsOf(ycc, 1, W_, 2, x1, below);  // rows 1 and 2: the pairs above row 2
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      std::swap(above, below);
      PairsOf(ycc, y, W_, 2, x1, below);
      PairsOf(ycc, y, 1, 1, x1, right);
      for (int32_t x = 2; x < x1; ++x) {
        const int32_t el = w_.eps_l[Index(x, y)];
        const uint64_t ec = w_.eps_c[Index(x, y)];
        const uint64_t ec2 = ec * ec;
        const size_t i = size_t(x);
        // (x, y) itself always counts.
        // Both conditions are evaluated for every neighbour: no branch to mispredict.
        int count = 1;
        count += int(below.luma[i] <= el) & int(below.chroma[i] <= ec2);
        count += int(right.luma[i] <= el) & int(right.chroma[i] <= ec2);
        count += int(right.luma[i - 1] <= el) & int(right.chroma[i - 1] <= ec2);
        count += int(above.luma[i] <= el) & int(above.chroma[i] <= ec2);
        hom[Index(x, y)] = uint8_t(count);
      }
    }
  }

  // The horizontal candidate where its 3 x 3 count sum is larger: where the sum of the
  // counts' differences is positive, from the differences' column sums of the three rows.
  void Select() {
    const uint8_t* hh = w_.hom_horz.get();
    const uint8_t* hv = w_.hom_vert.get();
    std::vector<int32_t> column(W_);
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      for (size_t x = 1; x < W_ - 1; ++x) {
        int32_t d = 0;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          const size_t i = Index(int32_t(x), y + dy);
          d += int32_t(hh[i]) - int32_t(hv[i]);
        }
        column[x] = d;
      }
      T* out = a_.OutRow(y);
      for (int32_t x = 2; x < a_.width - 2; ++x) {
        const size_t i = size_t(x);
        const bool horz = column[i - 1] + column[i] + column[i + 1] > 0;
        const T* src = Cell(horz ? w_.horz.get() : w_.vert.get(), x, y);
        std::memcpy(out + size_t(x) * a_.out_channels, src, 3 * sizeof(T));
      }
    }
  }

  // Sample 2 and sample 0 minus green of every pixel of output row `row`.
  void Differences(int32_t row, int32_t* d2, int32_t* d0) const {
    const T* o = a_.OutRow(row);
    const size_t ch = a_.out_channels;
    for (size_t x = 0; x < W_; ++x, o += ch) {
      d2[x] = int32_t(o[2]) - o[1];
      d0[x] = int32_t(o[0]) - o[1];
    }
  }

  // Per pixel and sample 2 then 0, the median of the colour differences of its 8
  // neighbours added to its green; then green from its own two new samples and the
  // middle two differences of its 4 neighbours. Row by row, left to right, a pixel
  // seeing its refined left neighbour and row above: the settled neighbours are sorted
  // for the whole row at once, then the left neighbour's difference is placed among
  // them pixel by pixel (among seven sorted values s, the 4th and 5th smallest of eight
  // are v clamped to [s2, s3] and to [s3, s4]; among three sorted, the middle two of
  // four are t1 and v clamped to [t0, t2]).
  void MedianRefine() {
    const size_t ch = a_.out_channels;
    // Differences of rows y - 1 .. y + 1 (ring slot row % 3), sample 2 and sample 0.
    std::vector<int32_t> store(W_ * 18);
    auto diff = [&](int32_t row, int s) { return store.data() + W_ * size_t(2 * (row % 3) + s); };
    int32_t* bounds = store.data() + W_ * 6;  // 12 arrays: 6 per sample
    ahd_detail::MedianRow median{};
    for (int s = 0; s < 2; ++s) {
      ahd_detail::MedianPlane& p = median.plane[s];
      int32_t* b = bounds + W_ * size_t(6 * s);
      p.low = b;
      p.middle = b + W_;
      p.high = b + 2 * W_;
      p.cross_low = b + 3 * W_;
      p.cross_middle = b + 4 * W_;
      p.cross_high = b + 5 * W_;
    }
    const ahd_detail::AhdRowForms& plain = ahd_detail::AhdRowFormsFor(SimdLevel::kPlain);
    const ahd_detail::AhdRowForms& form = ahd_detail::AhdRowFormsFor(demosaic_detail::DemosaicFormLevel());
    Differences(1, diff(1, 0), diff(1, 1));
    Differences(2, diff(2, 0), diff(2, 1));
    const size_t end = W_ - 2;
    for (int32_t y = 2; y < a_.height - 2; ++y) {
      Differences(y + 1, diff(y + 1, 0), diff(y + 1, 1));
      for (int s = 0; s < 2; ++s) {
        median.plane[s].up = diff(y - 1, s);
        median.plane[s].mid = diff(y, s);
        median.plane[s].down = diff(y + 1, s);
      }
      const size_t x0 = form.median_bounds(median, 2, end);
      if (x0 < end) plain.median_bounds(median, x0, end);
      // The row's own differences become the refined ones as the pass goes.
      int32_t* d2 = diff(y, 0);
      int32_t* d0 = diff(y, 1);
      const ahd_detail::MedianPlane& p2 = median.plane[0];
      const ahd_detail::MedianPlane& p0 = median.plane[1];
      T* o = a_.OutRow(y) + 2 * ch;
      for (size_t x = 2; x < end; ++x, o += ch) {
        const int32_t g = o[1];
        const int32_t l2 = d2[x - 1], l0 = d0[x - 1];
        const int32_t r2 = Clamp(MiddleTwoOfEight(l2, p2.low[x], p2.middle[x], p2.high[x]) / 2 + g);
        const int32_t r0 = Clamp(MiddleTwoOfEight(l0, p0.low[x], p0.middle[x], p0.high[x]) / 2 + g);
        // The green differences are the negated ones: so are their middle two.
        const int32_t a = -(p0.cross_middle[x] + std::clamp(l0, p0.cross_low[x], p0.cross_high[x]));
        const int32_t b = -(p2.cross_middle[x] + std::clamp(l2, p2.cross_low[x], p2.cross_high[x]));
        const int32_t r1 = Clamp((a / 2 + r2 + r0 + b / 2) / 2);
        o[2] = T(r2);
        o[0] = T(r0);
        o[1] = T(r1);
        d2[x] = r2 - r1;
        d0[x] = r0 - r1;
      }
    }
  }

  // The 4th plus the 5th smallest of v and seven sorted values whose 3rd, 4th and 5th
  // smallest are s2 <= s3 <= s4.
  static int32_t MiddleTwoOfEight(int32_t v, int32_t s2, int32_t s3, int32_t s4) {
    return std::min(std::max(v, s2), s3) + std::min(std::max(v, s3), s4);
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
  ToYcc<uint8_t>(r, g, b, y, cb, cr, YccScale(SampleMax<uint8_t>(bit_depth)));
}

void RgbToYcc16(int32_t r, int32_t g, int32_t b, uint16_t& y, uint16_t& cb, uint16_t& cr,
                uint8_t bit_depth) {
  ToYcc<uint16_t>(r, g, b, y, cb, cr, YccScale(SampleMax<uint16_t>(bit_depth)));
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
