// Method 3: an explicit depth map (per pixel the frame, with a fraction, in which it is
// sharpest) from the labels the selecting step kept, cleaned of islands, filled where
// no frame answered, low-passed; the picture is blended from the two frames around
// each depth, sharpened in the frequency domain and its contrast stretched.
#include "edf_fft_filter.h"
#include "edf_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kValid = 0x20000;

bool IsValid(uint32_t word) { return (word & kValid) != 0; }
int32_t DepthOf(uint32_t word) { return int32_t(word & 0xFFFF); }
int32_t Rounded(int32_t depth) { return (depth + 128) >> 8; }

// ---- labels ----

// The label of level k's parent in level k + 1, when that parent is strong enough and
// labelled and stronger than the pixel's own coefficient; else 0.
struct Cascade {
  const int32_t* coefficient;  // the parent level
  const int32_t* label;
  int32_t width;
  int32_t threshold;

  int32_t Parent(int32_t x, int32_t y, int32_t own, int32_t* parent_coefficient) const {
    const size_t p = size_t((y - 2) / 2 + 2) * size_t(width) + size_t((x - 2) / 2 + 2);
    const int32_t c = coefficient[p];
    if (std::abs(c) <= threshold || label[p] == 0 || std::abs(own) >= std::abs(c)) return 0;
    *parent_coefficient = c;
    return label[p];
  }
};

// ---- island removal ----

// Grows 4-connected regions from every valid pixel not yet in one; a region of fewer
// than `least` pixels becomes invalid. `joins(seed_depth, depth)` says whether a
// neighbour joins the seed's region.
template <class Joins>
void RemoveRegions(uint32_t* depth, int32_t w, int32_t h, int32_t least, Joins joins) {
  // 0 not reached, 1 in the region being grown, 2 in a finished region.
  std::vector<uint8_t> mark(size_t(w) * size_t(h), 0);
  std::vector<int32_t> stack, region;
  for (size_t seed = 0; seed < mark.size(); ++seed) {
    if (mark[seed] != 0 || !IsValid(depth[seed])) continue;
    const int32_t seed_depth = DepthOf(depth[seed]);
    region.clear();
    stack.assign(1, int32_t(seed));
    mark[seed] = 1;
    while (!stack.empty()) {
      const int32_t p = stack.back();
      stack.pop_back();
      region.push_back(p);
      const int32_t x = p % w, y = p / w;
      const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
        const size_t q = size_t(n[1]) * size_t(w) + size_t(n[0]);
        if (mark[q] != 0 || !IsValid(depth[q]) || !joins(seed_depth, DepthOf(depth[q]))) continue;
        mark[q] = 1;
        stack.push_back(int32_t(q));
      }
    }
    const bool small = int32_t(region.size()) < least;
    for (const int32_t p : region) {
      mark[size_t(p)] = 2;
      if (small) depth[p] = kEdfInvalidDepth;
    }
  }
}

// ---- hole filling ----
//
// Every step is a kernel over rows, so the stacker can spread it over its workers: a
// row reads only what the step before wrote (the depth map, the previous values, the
// other level) and writes only itself.

struct FillPlane {
  int32_t* value;
  uint8_t* known;
  int32_t w;
  int32_t h;
  int32_t& at(int32_t x, int32_t y) const { return value[size_t(y) * size_t(w) + size_t(x)]; }
  uint8_t& flag(int32_t x, int32_t y) const { return known[size_t(y) * size_t(w) + size_t(x)]; }
};

struct FillLevel {
  int32_t w;
  int32_t h;
  std::vector<int32_t> value;
  std::vector<uint8_t> known;
  FillPlane plane() { return {value.data(), known.data(), w, h}; }
};

// The rows walked by a step over the inner rows 1 .. h - 2 of a plane.
int32_t InnerRows(int32_t h) { return std::max(0, h - 2); }

// Code 17: every inner pixel of the map: a valid one is known; an invalid one with
// valid neighbours takes their rounded mean and is marked as filled.
struct FirstFillArgs {
  const uint32_t* depth;
  int32_t w;
  int32_t h;
  FillPlane l0;
  uint8_t* filled;
};

void FirstFillRows(const FirstFillArgs& a, EdfWorkerRecord& r) {
  for (int32_t y = 1 + r.first_row; y < a.h - 1; y += r.row_step) {
    for (int32_t x = 1; x < a.w - 1; ++x) {
      const size_t i = size_t(y) * size_t(a.w) + size_t(x);
      if (IsValid(a.depth[i])) {
        a.l0.at(x + 1, y + 1) = DepthOf(a.depth[i]) * 256;
        a.l0.flag(x + 1, y + 1) = 1;
        continue;
      }
      int32_t sum = 0, known = 0;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const uint32_t n = a.depth[size_t(y + dy) * size_t(a.w) + size_t(x + dx)];
          if ((dx != 0 || dy != 0) && IsValid(n)) {
            sum += DepthOf(n) * 256;
            ++known;
          }
        }
      }
      if (known == 0) continue;
      a.l0.at(x + 1, y + 1) = (sum + known / 2) / known;
      a.l0.flag(x + 1, y + 1) = 1;
      a.filled[i] = 1;
    }
  }
}

// Code 18: the filled pixels into the map, once the whole first pass has seen it as
// it was; code 20: every pixel neither valid nor filled from the final values.
struct FillMapArgs {
  uint32_t* depth;
  int32_t w;
  int32_t h;
  FillPlane l0;
  const uint8_t* filled;
  int32_t last;  // the last frame's depth x 256
};

void WriteBackRows(const FillMapArgs& a, EdfWorkerRecord& r) {
  for (int32_t y = r.first_row; y < a.h; y += r.row_step) {
    for (int32_t x = 0; x < a.w; ++x) {
      const size_t i = size_t(y) * size_t(a.w) + size_t(x);
      if (a.filled[i]) a.depth[i] = uint32_t((a.l0.at(x + 1, y + 1) + 128) >> 8) | kValid;
    }
  }
}

void FinalFillRows(const FillMapArgs& a, EdfWorkerRecord& r) {
  for (int32_t y = r.first_row; y < a.h; y += r.row_step) {
    for (int32_t x = 0; x < a.w; ++x) {
      if (a.l0.flag(x + 1, y + 1)) continue;
      const int32_t v = a.l0.at(x + 1, y + 1);
      a.depth[size_t(y) * size_t(a.w) + size_t(x)] = uint32_t(v < 0 ? 0 : (std::min(v, a.last) + 128) >> 8) | kValid;
    }
  }
}

// Codes 19 and 23: every unknown inner pixel from the previous values around it:
// `weights` over the 3 x 3 neighbourhood, (sum + round) / divisor.
struct SmoothArgs {
  const int32_t* previous;
  FillPlane l;
  const int32_t (*weights)[3];
  int32_t round;
  int32_t divisor;
};

void SmoothRows(const SmoothArgs& a, EdfWorkerRecord& r) {
  const size_t w = size_t(a.l.w);
  for (int32_t y = 1 + r.first_row; y < a.l.h - 1; y += r.row_step) {
    for (int32_t x = 1; x < a.l.w - 1; ++x) {
      if (a.l.flag(x, y)) continue;
      int32_t sum = 0;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          sum += a.weights[dy + 1][dx + 1] * a.previous[size_t(y + dy) * w + size_t(x + dx)];
        }
      }
      a.l.at(x, y) = (sum + a.round) / a.divisor;
    }
  }
}

// Code 21: the coarse level's inner rows from the fine level: the fine pixel at
// (2x - 1, 2y - 1) (clamped to the last inner line) where it is known, else the
// rounded 3 x 3 mean around it, unknown; the border columns repeat their inner
// neighbours, unknown.
struct LevelPairArgs {
  FillPlane fine;
  FillPlane coarse;
};

void RestrictRows(const LevelPairArgs& a, EdfWorkerRecord& r) {
  const FillPlane& fine = a.fine;
  const FillPlane& coarse = a.coarse;
  for (int32_t y = 1 + r.first_row; y < coarse.h - 1; y += r.row_step) {
    for (int32_t x = 1; x < coarse.w - 1; ++x) {
      const int32_t fx = std::min(2 * x - 1, fine.w - 2);
      const int32_t fy = std::min(2 * y - 1, fine.h - 2);
      if (fine.flag(fx, fy)) {
        coarse.at(x, y) = fine.at(fx, fy);
        coarse.flag(x, y) = 1;
        continue;
      }
      int32_t sum = 0;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) sum += fine.at(fx + dx, fy + dy);
      }
      coarse.at(x, y) = (sum + 5) / 9;
      coarse.flag(x, y) = 0;
    }
    coarse.at(0, y) = coarse.at(1, y);
    coarse.at(coarse.w - 1, y) = coarse.at(coarse.w - 2, y);
    coarse.flag(0, y) = coarse.flag(coarse.w - 1, y) = 0;
  }
}

// Code 22: every unknown inner fine pixel from the coarse level, bilinearly: an odd
// fine position lies on a coarse pixel, an even one between two; negative values
// become 0.
void ProlongRows(const LevelPairArgs& a, EdfWorkerRecord& r) {
  const FillPlane& fine = a.fine;
  const FillPlane& coarse = a.coarse;
  for (int32_t y = 1 + r.first_row; y < fine.h - 1; y += r.row_step) {
    for (int32_t x = 1; x < fine.w - 1; ++x) {
      if (fine.flag(x, y)) continue;
      const int32_t cx = (x + 1) / 2, cy = (y + 1) / 2;
      const bool on_x = x % 2 == 1, on_y = y % 2 == 1;
      int32_t v;
      if (on_x && on_y) {
        v = coarse.at(cx, cy);
      } else if (on_y) {
        v = (coarse.at(cx, cy) + coarse.at(cx + 1, cy) + 1) / 2;
      } else if (on_x) {
        v = (coarse.at(cx, cy) + coarse.at(cx, cy + 1) + 1) / 2;
      } else {
        v = (coarse.at(cx, cy) + coarse.at(cx + 1, cy) + coarse.at(cx, cy + 1) + coarse.at(cx + 1, cy + 1) + 2) / 4;
      }
      fine.at(x, y) = std::max(v, 0);
    }
  }
}

constexpr int32_t kBox[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
constexpr int32_t kCross[3][3] = {{0, 1, 0}, {1, 1, 1}, {0, 1, 0}};

// The fill's levels (preallocated once per fill), a plane for the previous values of
// a smoothing pass, and where the kernels run.
struct Fill {
  std::vector<FillLevel> levels;
  std::vector<int32_t> previous;
  EdfKernelRunner& runner;

  void Smooth(FillPlane l, const int32_t (&weights)[3][3], int32_t round, int32_t divisor, int32_t code) {
    std::memcpy(previous.data(), l.value, size_t(l.w) * size_t(l.h) * sizeof(int32_t));
    runner.Run<SmoothRows>(code, SmoothArgs{previous.data(), l, weights, round, divisor}, InnerRows(l.h));
  }

  void Multigrid(size_t at) {
    const FillPlane fine = levels[at].plane();
    if (std::max(fine.w, fine.h) <= 63 || fine.w / 2 <= 13 || fine.h / 2 <= 13 || at + 1 >= levels.size()) return;
    const FillPlane coarse = levels[at + 1].plane();
    runner.Run<RestrictRows>(kEdfCodeFillRestrict, LevelPairArgs{fine, coarse}, InnerRows(coarse.h));
    // The coarse border rows repeat their inner neighbours, unknown.
    const size_t row = size_t(coarse.w);
    std::memcpy(coarse.value, coarse.value + row, row * sizeof(int32_t));
    std::memcpy(coarse.value + (size_t(coarse.h) - 1) * row, coarse.value + (size_t(coarse.h) - 2) * row,
                row * sizeof(int32_t));
    std::memset(coarse.known, 0, row);
    std::memset(coarse.known + (size_t(coarse.h) - 1) * row, 0, row);
    for (int pass = 0; pass < 3; ++pass) Multigrid(at + 1);
    runner.Run<ProlongRows>(kEdfCodeFillProlong, LevelPairArgs{fine, coarse}, InnerRows(fine.h));
    Smooth(fine, kCross, 3, 5, kEdfCodeFillCrossMean);
  }
};

// ---- frequency-domain filtering of float planes (the image stored transposed) ----

// Row length of a transform row in floats: room for H' / 2 + 1 complex values.
size_t TransformRow(int32_t h) { return size_t(h / 2 * 2 + 2); }

// One float per complex value of the W' x (H' / 2 + 1) spectrum from
// `shape(rho)`, rho the normalised distance from the highest frequency (1 at zero
// frequency); rows k and W' - k share the value.
template <class Shape>
void BuildWindow(float* window, int32_t w, int32_t h, Shape shape) {
  const size_t columns = size_t(h / 2 + 1);
  for (int32_t k = 0; k <= w / 2; ++k) {
    const double r = 1.0 - double(k) / double(w / 2);
    for (int32_t j = 0; j <= h / 2; ++j) {
      const double q = 1.0 - double(j) / double(h / 2);
      const float rho = float(std::sqrt(r * r + q * q) / 1.4142135);
      const float v = shape(rho);
      window[size_t(k) * columns + size_t(j)] = v;
      if (k > 0 && k < w - k) window[size_t(w - k) * columns + size_t(j)] = v;
    }
  }
}

// Forward transform, weighting by window / window(0) (window alone when its zero
// frequency term is below 2^-10), backward transform, in place.
void Filter(const EdfStacker::Fft& fft, float* plane, const float* window, int32_t w, int32_t h) {
  auto* spectrum = reinterpret_cast<fftwf_complex*>(plane);
  fftwf_execute_dft_r2c(fft.forward, plane, spectrum);
  const float gain = window[0] > 1.0f / 1024.0f ? 1.0f / window[0] : 1.0f;
  const size_t count = size_t(w) * size_t(h / 2 + 1);
  for (size_t i = 0; i < count; ++i) {
    const float f = window[i] * gain;
    spectrum[i][0] *= f;
    spectrum[i][1] *= f;
  }
  fftwf_execute_dft_c2r(fft.backward, spectrum, plane);
}

// Pixel (x, y) of a W' x H' map at transform row x, column y.
template <class Value>
void Load(float* plane, int32_t w, int32_t h, Value value) {
  const size_t row = TransformRow(h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) plane[size_t(x) * row + size_t(y)] = value(size_t(y) * size_t(w) + size_t(x));
  }
}
float Stored(const float* plane, int32_t h, int32_t x, int32_t y) { return plane[size_t(x) * TransformRow(h) + size_t(y)]; }

}  // namespace

void RecoverDepthMap(const EdfPyramidTable& t, const EdfChannelState state[3], int32_t recovery,
                     const EdfDepthScratch& s, uint32_t* depth) {
  const int32_t threshold = 16 * recovery;
  const int32_t n = std::max(3, std::min(t.levels, recovery));
  const size_t half = size_t(t.half_size);
  const EdfPlane level0 = EdfLevel(t, s.labels0[0], 0);
  const size_t words0 = size_t(level0.width) * size_t(level0.height);
  for (int32_t c = 0; c < 3; ++c) {
    const EdfChannelState& st = state[c];
    int32_t* labels0 = s.labels0[c];
    for (size_t i = 0; i < words0; ++i) labels0[i] = std::abs(st.level0[i]) > 2 * threshold ? st.marks0[i] : 0;
    std::memcpy(s.coefficients, st.levels, half * sizeof(int32_t));
    std::memcpy(s.labels, st.levels + 2 * half, half * sizeof(int32_t));
    for (int32_t k = n - 1; k >= 2; --k) {
      const size_t po = size_t(t.offset[size_t(k)]);
      const Cascade parent{s.coefficients + po, s.labels + po, t.width[size_t(k)], threshold * k};
      const EdfPlane coefficient = EdfLevel(t, s.coefficients, k - 1);
      const EdfPlane label = EdfLevel(t, s.labels, k - 1);
      for (int32_t y = 2; y < coefficient.height - 2; ++y) {
        for (int32_t x = 2; x < coefficient.width - 2; ++x) {
          int32_t strong = 0;
          if (const int32_t l = parent.Parent(x, y, coefficient.at(x, y), &strong)) {
            label.at(x, y) = l;
            coefficient.at(x, y) = strong;
          }
        }
      }
    }
    const size_t o1 = size_t(t.offset[1]);
    const Cascade parent{s.coefficients + o1, s.labels + o1, t.width[1], threshold};
    for (int32_t y = 2; y < level0.height - 2; ++y) {
      for (int32_t x = 2; x < level0.width - 2; ++x) {
        const size_t i = size_t(y) * size_t(level0.width) + size_t(x);
        int32_t strong = 0;
        if (const int32_t l = parent.Parent(x, y, st.level0[i], &strong)) labels0[i] = l;
      }
    }
  }
  // Two channels agreeing on a frame give the depth; red-green first.
  const int32_t w = t.width[0] - 4, h = t.height[0] - 4;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y + 2) * size_t(level0.width) + size_t(x + 2);
      const int32_t r = s.labels0[0][i], g = s.labels0[1][i], b = s.labels0[2][i];
      const int32_t agreed = r != 0 && r == g ? r : (g != 0 && g == b ? g : (r != 0 && r == b ? r : 0));
      depth[size_t(y) * size_t(w) + size_t(x)] =
          agreed == 0 ? kEdfInvalidDepth : kValid | uint32_t(agreed >> 16 & 0xFF) * 256;
    }
  }
}

void RemoveIslands(uint32_t* depth, int32_t w, int32_t h, int32_t frames, int32_t island) {
  RemoveRegions(depth, w, h, 3 * island, [frames](int32_t seed, int32_t d) {
    const int32_t s = Rounded(seed);
    const int32_t low = seed < 128 ? -1 : s - 2;
    const int32_t r = Rounded(d);
    return r > low && r < std::min(frames, s + 2);
  });
  RemoveRegions(depth, w, h, island, [](int32_t seed, int32_t d) { return Rounded(d) == Rounded(seed); });
}

void FillDepthMap(uint32_t* depth, int32_t w, int32_t h, int32_t frames, EdfKernelRunner& runner) {
  // Level 0 has a line around the map; each coarser level half the size plus 2.
  Fill fill{{}, {}, runner};
  for (int32_t lw = w + 2, lh = h + 2; fill.levels.size() < 64; lw = lw / 2 + 2, lh = lh / 2 + 2) {
    fill.levels.push_back({lw, lh, std::vector<int32_t>(size_t(lw) * size_t(lh), 0),
                           std::vector<uint8_t>(size_t(lw) * size_t(lh), 0)});
    if (std::max(lw, lh) <= 63 || lw / 2 <= 13 || lh / 2 <= 13) break;
  }
  const FillPlane l0 = fill.levels[0].plane();
  fill.previous.resize(fill.levels[0].value.size());
  std::vector<uint8_t> filled(size_t(w) * size_t(h), 0);
  runner.Run<FirstFillRows>(kEdfCodeFillFirst, FirstFillArgs{depth, w, h, l0, filled.data()}, InnerRows(h));
  const FillMapArgs map{depth, w, h, l0, filled.data(), frames * 65536 - 65536};
  runner.Run<WriteBackRows>(kEdfCodeFillWriteBack, map, h);
  for (int pass = 0; pass < 4; ++pass) fill.Multigrid(0);
  for (int pass = 0; pass < 2; ++pass) fill.Smooth(l0, kBox, 5, 9, kEdfCodeFillBoxMean);
  runner.Run<FinalFillRows>(kEdfCodeFillFinal, map, h);
}

float EdfLowPassWindow(float rho, int32_t low_pass) {
  // The raised sine falling from 1 at zero frequency to 0 at l / 1000 of the way.
  return EdfHighBoostWindow(1.0f - rho, 0.0f, float(low_pass) / 1000.0f);
}

void LowPassDepthMap(const EdfStacker::Fft& fft, uint32_t* depth, int32_t w, int32_t h, int32_t frames,
                     int32_t low_pass, float* plane, float* window) {
  BuildWindow(window, w, h, [low_pass](float rho) { return EdfLowPassWindow(rho, low_pass); });
  Load(plane, w, h, [depth](size_t i) { return float(depth[i] & 0xFFFF); });
  Filter(fft, plane, window, w, h);
  const float area = float(w) * float(h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t d = int32_t(Stored(plane, h, x, y) / area);
      depth[size_t(y) * size_t(w) + size_t(x)] = uint32_t(std::clamp(d, 0, frames * 255)) | kValid;
    }
  }
}

void BlendByDepth(const uint32_t* depth, const uint32_t* const* frames, int32_t count, size_t pixels, uint32_t* out) {
  for (size_t i = 0; i < pixels; ++i) {
    if (!IsValid(depth[i])) {
      out[i] = 0;
      continue;
    }
    const int32_t f = DepthOf(depth[i]) >> 8;
    const uint32_t u = uint32_t(depth[i] & 0xFF);
    if (f + 1 >= count) {
      out[i] = frames[std::min(f, count - 1)][i];
      continue;
    }
    const uint32_t a = frames[f][i], b = frames[f + 1][i];
    uint32_t word = 0;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
      word |= ((b >> shift & 0xFF) * u + (a >> shift & 0xFF) * (255 - u)) / 255 << shift;
    }
    out[i] = word;
  }
}

void SharpenColour(const EdfStacker::Fft& fft, const uint32_t* source, int32_t w, int32_t h, int32_t high_pass,
                   float* const planes[3], float* window, uint32_t* out) {
  BuildWindow(window, w, h,
              [high_pass](float rho) { return EdfHighBoostWindow(rho, float(high_pass) / 1000.0f, 1.0f); });
  const float area = float(w) * float(h);
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t shift = 16 - 8 * c;
    Load(planes[c], w, h, [source, shift](size_t i) { return float(source[i] >> shift & 0xFF); });
    Filter(fft, planes[c], window, w, h);
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t word = 0;
      for (int32_t c = 0; c < 3; ++c) {
        const float v = Stored(planes[c], h, x, y) / area + 0.5f;
        word |= uint32_t(std::clamp(int32_t(v), 0, 255)) << (16 - 8 * c);
      }
      out[size_t(y) * size_t(w) + size_t(x)] = word;
    }
  }
}

EdfStretch EdfContrastStretch(const uint32_t* pixels, size_t count, int32_t contrast) {
  int64_t histogram[256] = {};
  for (size_t i = 0; i < count; ++i) {
    for (uint32_t shift = 0; shift <= 16; shift += 8) ++histogram[pixels[i] >> shift & 0xFF];
  }
  const int64_t e = int64_t(count) / 1000 + 10;
  int32_t f = 0;
  while (f < 256 && histogram[f] <= e) ++f;
  int32_t j = 255;
  while (j > e && histogram[j] == 0) --j;
  const double c = contrast;
  EdfStretch s;
  s.black = std::min(c, c / 2 + f);
  const double span = j - (c + 1) / 2 - s.black;
  s.scale = span == 0 ? 255.0 : 255.0 / span;
  return s;
}

void StretchContrast(uint32_t* pixels, size_t count, int32_t contrast) {
  const EdfStretch s = EdfContrastStretch(pixels, count, contrast);
  for (size_t i = 0; i < count; ++i) {
    uint32_t word = 0;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
      const double v = (double(pixels[i] >> shift & 0xFF) - s.black) * s.scale;
      word |= uint32_t(std::clamp(int64_t(v), int64_t(0), int64_t(255))) << shift;
    }
    pixels[i] = word;
  }
}

// ---- on the stacker's slots ----

// A cleared running flag ends the fusion between its stages; the job thread then
// reports -4.
bool EdfFuseDepthMap(EdfStacker& stacker, const EdfOptions& options) {
  const int32_t frames = stacker.frame_count();
  if (frames < 1 || stacker.levels().levels < 1) return true;
  if (!stacker.fft.plans_exist) return stacker.ReportNoMemory();
  const int32_t w = stacker.padded_width(), h = stacker.padded_height();
  const size_t pixels = size_t(w) * size_t(h);
  // Options outside the method's ranges are taken at the nearest end.
  const int32_t recovery = std::clamp(options.word[0], 1, 5);
  const int32_t island = std::clamp(options.word[1], 1, 9);
  const int32_t low_pass = std::clamp(options.word[2], 100, 400);
  const int32_t high_pass = std::clamp(options.word[3], 600, 900);
  const int32_t contrast = std::clamp(options.word[4], 1, 9);
  EdfSlotHold hold(stacker);
  uint32_t* depth = hold.Get<uint32_t>(kEdfSlotDepthMap);
  uint32_t* out = hold.Get<uint32_t>(kEdfSlotOutput);
  float* planes[3] = {hold.Get<float>(kEdfSlotFftPlanes), hold.Get<float>(kEdfSlotFftPlanes + 1),
                      hold.Get<float>(kEdfSlotFftPlanes + 2)};
  float* window = hold.Get<float>(kEdfSlotFftWindow);
  {
    EdfSlotHold labels(stacker);
    const std::array<EdfChannelState, 3> state = EdfChannelStates(labels);
    const EdfDepthScratch s{{labels.Get(kEdfSlotChannelPlane), labels.Get(kEdfSlotScratch),
                             labels.Get(kEdfSlotLuminance)},
                            labels.Get(kEdfSlotChannelPyramid),
                            labels.Get(kEdfSlotActivityPyramid)};
    if (!hold.Complete() || !labels.Complete()) return stacker.ReportNoMemory();
    RecoverDepthMap(stacker.levels(), state.data(), recovery, s, depth);
  }
  if (!stacker.Running()) return true;
  RemoveIslands(depth, w, h, frames, island);
  if (!stacker.Running()) return true;
  EdfStackerRunner runner(stacker);
  FillDepthMap(depth, w, h, frames, runner);
  if (!stacker.Running()) return true;
  LowPassDepthMap(stacker.fft, depth, w, h, frames, low_pass, planes[0], window);
  if (!stacker.Running()) return true;
  {
    EdfSlotHold frame_slots(stacker);
    std::vector<const uint32_t*> f(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) f[size_t(i)] = frame_slots.Get<uint32_t>(i);
    if (!frame_slots.Complete()) return stacker.ReportNoMemory();
    BlendByDepth(depth, f.data(), frames, pixels, out);
  }
  const int32_t blended = stacker.TakeSnapshot();
  if (blended < 0) return stacker.ReportNoMemory();
  if (!stacker.Running()) return true;
  {
    EdfSlotHold snapshot(stacker);
    const uint32_t* source = snapshot.Get<uint32_t>(blended);
    if (source == nullptr) return stacker.ReportNoMemory();
    SharpenColour(stacker.fft, source, w, h, high_pass, planes, window, out);
  }
  if (!stacker.Running()) return true;
  if (!stacker.CopyBuffer(kEdfSlotOutput, blended)) return stacker.ReportNoMemory();
  StretchContrast(out, pixels, contrast);
  if (!stacker.CopyBuffer(kEdfSlotOutput, blended)) return stacker.ReportNoMemory();
  return true;
}
