// Colour equalisation and frame alignment of the pyramid methods: every frame is
// registered against the one before it on coarse-to-fine pyramids, and the frames are
// resampled in their slots so that they match the last frame of the series.
//
// In the costs the reference level is sampled at the grid point and the candidate at
// the mapped point, so (x, y, s) maps the reference onto the candidate; the
// resampling of an earlier frame towards the last one applies the accumulated
// transforms in that direction.
#include "edf_stacker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kOutside = int64_t(1) << 60;
constexpr double kTwoPi = 6.28318;

int32_t Channel(uint32_t word, int shift) { return int32_t((word >> shift) & 0xFF); }

// ---- kernel 26: 2 x 2 colour mean ----

struct MeanArgs {
  const uint32_t* fine;
  int32_t fine_width;
  uint32_t* coarse;
  int32_t width;
  int32_t height;
};

void MeanKernel(const MeanArgs& a, EdfWorkerRecord& r) {
  for (int32_t y = r.first_row; y < a.height; y += r.row_step) {
    const uint32_t* top = a.fine + size_t(2 * y) * size_t(a.fine_width);
    const uint32_t* bottom = top + a.fine_width;
    uint32_t* out = a.coarse + size_t(y) * size_t(a.width);
    for (int32_t x = 0; x < a.width; ++x) {
      uint32_t word = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const int32_t sum = Channel(top[2 * x], shift) + Channel(top[2 * x + 1], shift) +
                            Channel(bottom[2 * x], shift) + Channel(bottom[2 * x + 1], shift);
        word |= uint32_t((sum + 2) / 4) << shift;
      }
      out[x] = word;
    }
  }
}

// ---- kernels 24 and 25: costs ----

struct CostArgs {
  const uint32_t* reference;
  const uint32_t* candidate;
  int32_t n, h;  // level width and height
  int32_t x, y;
  float s;
  int32_t row0, row_step, rows;  // grid rows: row0 + g x row_step, g < rows
  int32_t col0, col1, col_step;  // grid columns: col0, col0 + col_step, ... < col1
  int32_t col_lo, col_hi, row_lo, row_hi;  // clamps of the mapped point
  bool circle;
  int32_t cx, cy, radius;
  // The mapped candidate column of every grid column (they are the same on every
  // row), filled before the kernel runs.
  const int32_t* mapped_columns;
  int32_t columns;
};

int32_t MapAxis(int32_t i, int32_t shift, int32_t half, float s, int32_t lo, int32_t hi) {
  const float mapped = float(i - shift - half) / s + float(half) + 0.5f;
  return std::max(lo, std::min(int32_t(mapped), hi));
}

// The squared channel differences, each divided by 16 (a square is never negative,
// so the shift truncates as the division does).
uint32_t SquaredDifference(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t d = Channel(a, shift) - Channel(b, shift);
    sum += uint32_t(d * d) >> 4;
  }
  return sum;
}

// The grid columns [first, end) of row j that lie inside the circle:
// (i - cx)^2 + (j - cy)^2 < radius^2.
std::pair<int32_t, int32_t> CircleColumns(const CostArgs& a, int32_t j) {
  const int64_t dy = j - a.cy;
  const int64_t room = int64_t(a.radius) * a.radius - dy * dy;
  if (room <= 0) return {0, 0};
  // The largest d with d^2 < room.
  int64_t d = int64_t(std::sqrt(double(room)));
  while (d > 0 && d * d >= room) --d;
  while ((d + 1) * (d + 1) < room) ++d;
  const int64_t low = a.cx - d - a.col0, high = a.cx + d - a.col0;
  if (high < 0) return {0, 0};
  const int64_t first = low <= 0 ? 0 : (low + a.col_step - 1) / a.col_step;
  const int64_t end = std::min<int64_t>(a.columns, high / a.col_step + 1);
  return {int32_t(first), int32_t(std::max(first, end))};
}

void CostKernel(const CostArgs& a, EdfWorkerRecord& r) {
  int64_t sum = 0;
  for (int32_t g = r.first_row; g < a.rows; g += r.row_step) {
    const int32_t j = a.row0 + g * a.row_step;
    const int32_t mj = MapAxis(j, a.y, a.h / 2, a.s, a.row_lo, a.row_hi);
    const uint32_t* ref_row = a.reference + size_t(j) * size_t(a.n) + a.col0;
    const uint32_t* cand_row = a.candidate + size_t(mj) * size_t(a.n);
    const auto [first, end] = a.circle ? CircleColumns(a, j) : std::pair<int32_t, int32_t>{0, a.columns};
    // Fewer than 1,500 grid columns of at most 3 x 4,064 each: a row's sum fits 32 bits.
    uint32_t row_sum = 0;
    for (int32_t c = first; c < end; ++c) {
      row_sum += SquaredDifference(ref_row[size_t(c) * size_t(a.col_step)], cand_row[a.mapped_columns[c]]);
    }
    sum += row_sum;
  }
  r.sum = sum;
}

// ---- kernel 27: shift-and-scale resampling ----

struct ShiftScaleArgs {
  const uint32_t* source;
  uint32_t* target;
  int32_t stride, margin, width, height, padded_width, padded_height;
  int32_t x, y;
  float scale;
};

// The integer part and the 11-bit fraction of a source coordinate clamped to [lo, hi].
std::pair<int32_t, int32_t> SplitCoordinate(float v, int32_t lo, int32_t hi) {
  v = std::max(float(lo), std::min(v, float(std::max(lo, hi))));
  const int32_t whole = int32_t(v);
  return {whole, int32_t((v - float(whole)) * 2048.0f)};
}

void ShiftScaleKernel(const ShiftScaleArgs& a, EdfWorkerRecord& r) {
  for (int32_t v = a.margin + r.first_row; v < a.margin + a.height; v += r.row_step) {
    const auto [sy, fy] = SplitCoordinate(float(v - a.y - a.padded_height / 2) * a.scale + float(a.padded_height / 2),
                                          a.margin, a.margin + a.height - 2);
    const uint32_t* top = a.source + size_t(sy) * size_t(a.stride);
    const uint32_t* bottom = top + a.stride;
    uint32_t* out = a.target + size_t(v) * size_t(a.stride);
    for (int32_t u = a.margin; u < a.margin + a.width; ++u) {
      const auto [sx, fx] = SplitCoordinate(float(u - a.x - a.padded_width / 2) * a.scale + float(a.padded_width / 2),
                                            a.margin, a.margin + a.width - 2);
      const int64_t w00 = int64_t(2048 - fx) * (2048 - fy), w01 = int64_t(fx) * (2048 - fy);
      const int64_t w10 = int64_t(2048 - fx) * fy, w11 = int64_t(fx) * fy;
      uint32_t word = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const int64_t sum = w00 * Channel(top[sx], shift) + w01 * Channel(top[sx + 1], shift) +
                            w10 * Channel(bottom[sx], shift) + w11 * Channel(bottom[sx + 1], shift);
        word |= uint32_t(sum / (2048 * 2048)) << shift;
      }
      out[u] = word;
    }
  }
}

// ---- kernel 28: rotation, scale and shift resampling ----

struct RotationArgs {
  const uint32_t* source;
  uint32_t* target;
  int32_t margin, width, height, padded_width, padded_height;
  double shift_x, shift_y, scale, sin_t, cos_t;
};

int32_t Wrap(int64_t i, int32_t n) {
  const int64_t m = i % n;
  return int32_t(m < 0 ? m + n : m);
}

void RotationKernel(const RotationArgs& a, EdfWorkerRecord& r) {
  const double cw = a.padded_width / 2;
  const double ch = a.padded_height / 2;
  for (int32_t v = a.margin + r.first_row; v < a.margin + a.height; v += r.row_step) {
    uint32_t* out = a.target + size_t(v) * size_t(a.padded_width);
    const double rr = (v - ch) * a.scale;
    for (int32_t u = a.margin; u < a.margin + a.width; ++u) {
      const double o = (u - cw) * a.scale;
      const double sx = rr * a.sin_t + o * a.cos_t + cw - a.shift_x;
      const double sy = rr * a.cos_t - o * a.sin_t + ch - a.shift_y;
      const double fx0 = std::floor(sx), fy0 = std::floor(sy);
      const double fx = sx - fx0, fy = sy - fy0;
      const int32_t x0 = Wrap(int64_t(fx0), a.padded_width), x1 = Wrap(int64_t(fx0) + 1, a.padded_width);
      const uint32_t* row0 = a.source + size_t(Wrap(int64_t(fy0), a.padded_height)) * size_t(a.padded_width);
      const uint32_t* row1 = a.source + size_t(Wrap(int64_t(fy0) + 1, a.padded_height)) * size_t(a.padded_width);
      uint32_t word = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const double value = (1 - fx) * (1 - fy) * Channel(row0[x0], shift) + fx * (1 - fy) * Channel(row0[x1], shift) +
                             (1 - fx) * fy * Channel(row1[x0], shift) + fx * fy * Channel(row1[x1], shift);
        word |= uint32_t(std::clamp(value, 0.0, 255.0)) << shift;
      }
      out[u] = word;
    }
  }
}

// ---- kernel 29: nearest-pixel rotation ----

struct NearestArgs {
  const uint32_t* source;
  uint32_t* target;
  int32_t padded_width, padded_height;
  int64_t cos_fp, sin_fp;  // x 2048
};

// Most samples fall inside the buffer: only the others pay for the remainder.
int32_t WrapNear(int64_t i, int32_t n) { return uint64_t(i) < uint64_t(n) ? int32_t(i) : Wrap(i, n); }

void NearestKernel(const NearestArgs& a, EdfWorkerRecord& r) {
  const int64_t cw = int64_t(a.padded_width / 2) * 2048;
  const int64_t ch = int64_t(a.padded_height / 2) * 2048;
  for (int32_t v = r.first_row; v < a.padded_height; v += r.row_step) {
    const int64_t rr = int64_t(v) * 2048 + 1024 - ch;  // the pixel centre, fixed point
    const int64_t row_x = rr * a.sin_fp, row_y = rr * a.cos_fp;
    uint32_t* out = a.target + size_t(v) * size_t(a.padded_width);
    for (int32_t u = 0; u < a.padded_width; ++u) {
      const int64_t o = int64_t(u) * 2048 + 1024 - cw;
      const int64_t sx = (o * a.cos_fp + row_x) / 2048 + cw;
      const int64_t sy = (row_y - o * a.sin_fp) / 2048 + ch;
      // The arithmetic shift rounds towards minus infinity: the pixel the sample lies in.
      out[u] = a.source[size_t(WrapNear(sy >> 11, a.padded_height)) * size_t(a.padded_width) +
                        size_t(WrapNear(sx >> 11, a.padded_width))];
    }
  }
}

// The fixed-point cosine and sine (x 2048) the nearest-pixel rotation turns by: angles
// closer than about 1/2048 radian give one rotated frame.
std::pair<int64_t, int64_t> NearestTurn(double angle) {
  return {std::llround(std::cos(angle) * 2048.0), std::llround(std::sin(angle) * 2048.0)};
}

}  // namespace

double EdfFirstAngleStep(int32_t max_angle) { return double(max_angle) * 7.284 / 36000.0; }

// ---- colour equalisation ----

void EdfStacker::EqualiseColour() {
  const int32_t count = frame_count_;
  if (count < 1) return;
  const int32_t row_step = padded_height_ / 100 + 1;
  const int32_t col_step = padded_width_ / 100 + 1;
  std::vector<std::array<int64_t, 3>> sums(static_cast<size_t>(count));
  for (int32_t f = 0; f < count; ++f) {
    const uint32_t* words = Acquire<uint32_t>(f);
    std::array<int64_t, 3> s{};
    for (int32_t y = 0; y < padded_height_; y += row_step) {
      for (int32_t x = 0; x < padded_width_; x += col_step) {
        const uint32_t w = words[size_t(y) * size_t(padded_width_) + size_t(x)];
        for (int c = 0; c < 3; ++c) s[size_t(c)] += Channel(w, 16 - 8 * c);  // red, green, blue
      }
    }
    for (int64_t& v : s) v = std::max<int64_t>(v, 1);
    sums[size_t(f)] = s;
    ReleaseBuffer(f);
  }
  const std::array<int64_t, 3> reference = sums[size_t(count - 1)];
  for (int32_t f = 0; f < count; ++f) {
    if (!Running()) return;
    std::array<int64_t, 3> gain{};
    std::array<std::array<uint8_t, 256>, 3> table{};
    for (size_t c = 0; c < 3; ++c) {
      gain[c] = 64 * reference[c] / sums[size_t(f)][c];
      for (int64_t v = 0; v < 256; ++v) table[c][size_t(v)] = uint8_t(std::min<int64_t>(255, v * gain[c] / 64));
    }
    uint32_t* words = Acquire<uint32_t>(f);
    for (size_t p = 0; p < size_t(padded_width_) * size_t(padded_height_); ++p) {
      std::array<int64_t, 3> in{};
      std::array<int64_t, 3> out{};
      for (size_t c = 0; c < 3; ++c) {
        in[c] = Channel(words[p], 16 - 8 * int(c));
        out[c] = table[c][size_t(in[c])];
      }
      if (*std::max_element(out.begin(), out.end()) >= 255) {
        // A saturated pixel keeps its hue: all channels scaled by the largest.
        std::array<int64_t, 3> scaled{};
        for (size_t c = 0; c < 3; ++c) scaled[c] = gain[c] * in[c] / 64;
        const int64_t m = std::max<int64_t>(*std::max_element(scaled.begin(), scaled.end()), 1);
        for (size_t c = 0; c < 3; ++c) out[c] = std::min<int64_t>(255, scaled[c] * 255 / m);
      }
      words[p] = uint32_t(out[0]) << 16 | uint32_t(out[1]) << 8 | uint32_t(out[2]);
    }
    KeepBuffer(f);
  }
}

// ---- pyramids and costs ----

EdfStacker::AlignPyramid EdfStacker::BuildAlignPyramid(const uint32_t* level0, int32_t slot) {
  AlignPyramid pyramid{{level0, padded_width_, padded_height_}};
  uint32_t* packed = Acquire<uint32_t>(slot);
  if (packed == nullptr || level0 == nullptr) return {};
  size_t used = 0;
  while (pyramid.back().width > 32 && pyramid.back().height > 32) {
    const AlignLevel& fine = pyramid.back();
    const MeanArgs args{fine.words, fine.width, packed + used, fine.width / 2, fine.height / 2};
    Run<&MeanKernel>(26, args, args.height);
    pyramid.push_back({args.coarse, args.width, args.height});
    used += size_t(args.width) * size_t(args.height);
  }
  KeepBuffer(slot);
  return pyramid;
}

namespace {

CostArgs GridOf(const EdfStacker::AlignLevel& a, const EdfStacker::AlignLevel& b, int32_t x, int32_t y, float s) {
  const int32_t n = a.width, h = a.height;
  CostArgs c{};
  c.reference = a.words;
  c.candidate = b.words;
  c.n = n;
  c.h = h;
  c.x = x;
  c.y = y;
  c.s = s;
  c.row0 = h / 32;
  c.row_step = std::max(2, h / 1000);
  c.rows = std::max(0, (h - h / 32 - c.row0 + c.row_step - 1) / c.row_step);
  c.col0 = n / 32;
  c.col1 = n - n / 32;
  c.col_step = std::max(2, n / 1000);
  return c;
}

// Maps every grid column once into `table`, for the kernel's rows to share.
void MapColumns(CostArgs& c, std::vector<int32_t>& table) {
  c.columns = std::max(0, (c.col1 - c.col0 + c.col_step - 1) / c.col_step);
  table.resize(size_t(c.columns));
  for (int32_t k = 0; k < c.columns; ++k) {
    table[size_t(k)] = MapAxis(c.col0 + k * c.col_step, c.x, c.n / 2, c.s, c.col_lo, c.col_hi);
  }
  c.mapped_columns = table.data();
}

bool OutsideLimits(int32_t n, int32_t h, int32_t x, int32_t y, float s) {
  return std::abs(x) > n / 8 || std::abs(y) > h / 8 || s < 0.95f || s > 1.05f;
}

}  // namespace

int64_t EdfStacker::ShiftScaleCost(const AlignLevel& a, const AlignLevel& b, int32_t x, int32_t y, float s) {
  if (!Running() || OutsideLimits(a.width, a.height, x, y, s)) return kOutside;
  CostArgs c = GridOf(a, b, x, y, s);
  c.col_lo = (c.n - c.n / 32) / 16;
  c.col_hi = (c.n - c.n / 32) * 15 / 16;
  c.row_lo = c.h / 16;
  c.row_hi = c.h * 15 / 16;
  MapColumns(c, cost_columns_);
  return Run<&CostKernel>(24, c, c.rows);
}

int64_t EdfStacker::CircleCost(const AlignLevel& a, const AlignLevel& b, int32_t x, int32_t y, float s) {
  if (!Running() || OutsideLimits(a.width, a.height, x, y, s)) return kOutside;
  CostArgs c = GridOf(a, b, x, y, s);
  c.circle = true;
  c.cx = c.n / 2 - c.n / 32;
  c.cy = c.h / 2 - c.h / 32;
  const int32_t side = std::min(c.n, c.h);
  c.radius = side / 2 - side / 32 - side / 16;
  // The upper clamps stay inside the level also for the smallest frames.
  c.col_lo = c.row_lo = 2;
  c.col_hi = std::max(2, std::min((c.cx + c.radius) * 17 / 16, c.n - 1));
  c.row_hi = std::max(2, std::min((c.cy + c.radius) * 17 / 16, c.h - 1));
  MapColumns(c, cost_columns_);
  return Run<&CostKernel>(25, c, c.rows);
}

// ---- the shift-and-scale search ----

namespace {

struct SearchState {
  int32_t x = 0, y = 0;
  float s = 1.0f;
  int64_t best = 0;
};

}  // namespace

EdfStacker::Transform EdfStacker::SearchShiftScale(const AlignPyramid& reference, const AlignPyramid& candidate) {
  SearchState st;
  size_t level = reference.size() - 1;
  // The search comes back to candidates it has judged (the centre of every shift and
  // scale step, the final shift search): the costs of the current level are kept.
  struct Judged {
    int32_t x, y;
    float s;
    int64_t cost;
  };
  std::vector<Judged> judged;
  size_t judged_level = level;
  auto cost = [&](int32_t x, int32_t y, float s) {
    if (judged_level != level) {
      judged.clear();
      judged_level = level;
    }
    for (const Judged& j : judged) {
      if (j.x == x && j.y == y && j.s == s) return j.cost;
    }
    const int64_t c = ShiftScaleCost(reference[level], candidate[level], x, y, s);
    // A cancel answers 2^60 for everything; such answers are not kept.
    if (Running()) judged.push_back({x, y, s, c});
    return c;
  };
  // ±1 pixel in x, then in y, until neither moves; the current value wins ties, then
  // the lower side.
  auto shift_search = [&] {
    for (bool moved = true; moved && Running();) {
      moved = false;
      for (int axis = 0; axis < 2; ++axis) {
        int32_t& v = axis == 0 ? st.x : st.y;
        const int32_t at = v;
        v = at - 1;
        const int64_t minus = cost(st.x, st.y, st.s);
        v = at + 1;
        const int64_t plus = cost(st.x, st.y, st.s);
        v = at;
        if (minus < st.best && minus <= plus) {
          v = at - 1;
          st.best = minus;
          moved = true;
        } else if (plus < st.best) {
          v = at + 1;
          st.best = plus;
          moved = true;
        }
      }
    }
  };
  auto scale_search = [&] {
    const AlignLevel& l = reference[level];
    const int32_t g = std::max(l.width, l.height);
    const float delta = float(g + 2) / float(g) - 1.0f;
    const float start = st.s;
    for (float at = start; Running();) {
      const float t = at + delta;
      const int64_t c = cost(st.x, st.y, t);
      if (c >= kOutside || c > st.best) break;
      if (c < st.best) {
        st.best = c;
        st.s = t;
      }
      at = t;
    }
    int64_t previous = cost(st.x, st.y, start);
    for (float at = start; Running();) {
      const float t = at - delta;
      const int64_t c = cost(st.x, st.y, t);
      if (c >= kOutside || c > previous) break;
      if (c < st.best) {
        st.best = c;
        st.s = t;
      }
      previous = c;
      at = t;
    }
  };
  for (;;) {
    st.best = cost(st.x, st.y, st.s);
    for (;;) {
      shift_search();
      const float before = st.s;
      scale_search();
      if (st.s == before || !Running()) break;
    }
    if (level == 0 || !Running()) break;
    const AlignLevel& coarse = reference[level];
    const AlignLevel& fine = reference[level - 1];
    st.x *= fine.width / coarse.width;
    st.y *= fine.height / coarse.height;
    --level;
  }
  st.best = cost(st.x, st.y, st.s);
  shift_search();
  return {st.x, st.y, st.s, 0.0};
}

// ---- resampling ----

bool EdfStacker::ResampleShiftScale(int32_t frame, int32_t x, int32_t y, float scale) {
  if (!CopyBuffer(frame, kEdfSlotAlignCopy)) return false;
  const uint32_t* source = Acquire<uint32_t>(kEdfSlotAlignCopy);
  uint32_t* target = Acquire<uint32_t>(frame);
  std::memset(target, 0, buffer_bytes_);
  const ShiftScaleArgs args{source, target, padded_width_, margin_, width_, height_, padded_width_, padded_height_,
                            x, y, scale};
  Run<&ShiftScaleKernel>(27, args, height_);
  MirrorMargins(target);
  KeepBuffer(frame);
  ReleaseBuffer(kEdfSlotAlignCopy);
  resampled_.push_back(frame);
  return true;
}

bool EdfStacker::ResampleRotation(int32_t frame, int32_t x, int32_t y, float scale, double angle) {
  if (!CopyBuffer(frame, kEdfSlotAlignCopy)) return false;
  const uint32_t* source = Acquire<uint32_t>(kEdfSlotAlignCopy);
  uint32_t* target = Acquire<uint32_t>(frame);
  // The angle in whole hundredths of a degree.
  const double theta = std::trunc(angle * 36000.0 / kTwoPi) * kTwoPi / 36000.0;
  const RotationArgs args{source,        target,         margin_, width_, height_, padded_width_, padded_height_,
                          double(x),     double(y),      double(scale), std::sin(theta), std::cos(theta)};
  Run<&RotationKernel>(28, args, height_);
  MirrorMargins(target);
  KeepBuffer(frame);
  ReleaseBuffer(kEdfSlotAlignCopy);
  resampled_.push_back(frame);
  return true;
}

uint32_t* EdfStacker::RotateNearest(int32_t frame, double angle, int32_t slot) {
  const uint32_t* source = Acquire<uint32_t>(frame);
  uint32_t* target = Acquire<uint32_t>(slot);
  if (source == nullptr || target == nullptr) return nullptr;
  const auto [cos_fp, sin_fp] = NearestTurn(angle);
  const NearestArgs args{source, target, padded_width_, padded_height_, cos_fp, sin_fp};
  Run<&NearestKernel>(29, args, padded_height_);
  ReleaseBuffer(frame);
  KeepBuffer(slot);
  return target;
}

// ---- registration ----

void EdfStacker::AlignFrames(int32_t alignment, int32_t max_angle) {
  EqualiseColour();
  if (!Running() || alignment == 0) return;
  if (alignment == 1) {
    AlignShiftScale();
  } else {
    AlignRotation(max_angle);
  }
}

void EdfStacker::AlignShiftScale() {
  const int32_t count = frame_count_;
  transforms_.assign(size_t(std::max(count, 0)), Transform{});
  resampled_.clear();
  if (count < 2) return;
  int32_t reference_slot = kEdfSlotAlignPyramids;
  AlignPyramid reference = BuildAlignPyramid(Acquire<uint32_t>(0), reference_slot);
  ReleaseBuffer(0);
  if (reference.empty()) return (void)ReportNoMemory();
  for (int32_t i = 1; i < count; ++i) {
    const int32_t candidate_slot = reference_slot ^ 1;  // 520 and 521 swap roles
    AlignPyramid candidate = BuildAlignPyramid(Acquire<uint32_t>(i), candidate_slot);
    ReleaseBuffer(i);
    if (candidate.empty()) return (void)ReportNoMemory();
    transforms_[size_t(i)] = SearchShiftScale(reference, candidate);
    if (!Running()) return;
    reference = std::move(candidate);
    reference_slot = candidate_slot;
  }
  int32_t x = 0, y = 0;
  float scale = 1.0f;
  for (int32_t k = count - 2; k >= 0; --k) {
    const Transform& after = transforms_[size_t(k + 1)];
    x -= after.x;
    y -= after.y;
    scale *= after.scale;
    if (x == 0 && y == 0 && scale > 0.9999f && scale < 1.0001f) continue;
    if (!Running()) return;
    if (!ResampleShiftScale(k, x, y, scale)) return (void)ReportNoMemory();
  }
  for (int32_t f = 0; f < count; ++f) {
    MirrorMargins(Acquire<uint32_t>(f));
    KeepBuffer(f);
  }
}

void EdfStacker::AlignRotation(int32_t max_angle) {
  const int32_t count = frame_count_;
  transforms_.assign(size_t(std::max(count, 0)), Transform{});
  resampled_.clear();
  if (count < 2) return;
  int32_t reference_slot = kEdfSlotAlignPyramids;
  AlignPyramid reference = BuildAlignPyramid(Acquire<uint32_t>(0), reference_slot);
  ReleaseBuffer(0);
  if (reference.empty()) return (void)ReportNoMemory();
  for (int32_t i = 1; i < count; ++i) {
    const int32_t candidate_slot = reference_slot ^ 1;
    AlignPyramid candidate;
    // Angles whose nearest-pixel rotations are the same frame give the same answer,
    // and the later steps of the search are finer than that: each rotated frame is
    // judged once. `built` is the turn whose pyramid the candidate slot holds, `tried`
    // the turn of the last angle tried.
    struct Judged {
      std::pair<int64_t, int64_t> turn;
      Transform t;
      int64_t cost;
    };
    std::vector<Judged> judged;
    std::pair<int64_t, int64_t> built{}, tried{};
    double last_angle = 0.0;
    // One angle tried: rotate, build the pyramid, search shift and scale, and judge
    // the result inside the centred circle at full resolution.
    auto rotate = [&](double angle) {
      candidate = BuildAlignPyramid(RotateNearest(i, angle, kEdfSlotRotated), candidate_slot);
      built = NearestTurn(angle);
      return !candidate.empty();
    };
    auto evaluate = [&](double angle, Transform& t) -> int64_t {
      last_angle = angle;
      tried = NearestTurn(angle);
      for (const Judged& j : judged) {
        if (j.turn == tried) {
          t = j.t;
          return j.cost;
        }
      }
      if (!rotate(angle)) return kOutside;
      t = SearchShiftScale(reference, candidate);
      const int64_t cost = CircleCost(reference[0], candidate[0], t.x, t.y, t.scale);
      if (Running()) judged.push_back({tried, t, cost});
      return cost;
    };
    double step = EdfFirstAngleStep(max_angle);
    double angle = 0.0;
    Transform centre_t;
    int64_t centre = evaluate(angle, centre_t);
    for (int iteration = 0; iteration < 256 && Running(); ++iteration) {
      Transform minus_t, plus_t;
      const int64_t minus = evaluate(angle - step, minus_t);
      const int64_t plus = evaluate(angle + step, plus_t);
      if (candidate.empty()) return (void)ReportNoMemory();
      const double middle = angle;
      bool centre_stays = true;
      bool moved_to_vertex = false;
      if (minus < centre) {
        angle = middle - step;
        centre = minus;
        centre_t = minus_t;
        centre_stays = false;
      }
      if (plus < centre) {
        angle = middle + step;
        centre = plus;
        centre_t = plus_t;
        centre_stays = false;
      }
      const double bend = double(minus) + double(plus) - 2.0 * double(centre);
      if (bend != 0.0) {
        const double vertex = (double(minus) - double(plus)) * (step / 2) / bend + angle;
        if (std::abs(vertex - angle) < step / 2) {
          angle = vertex;
          step /= 2;
          moved_to_vertex = true;
        }
      }
      if (centre_stays) step /= 2;
      if (std::abs(angle) * 36000.0 / kTwoPi > 4500.0) {
        centre_t = Transform{};
        angle = 0.0;
        break;
      }
      const double tolerance = double(centre) / 1000.0;
      if (step * 360000.0 / kTwoPi < 1.0 ||
          (std::abs(double(minus - centre)) <= tolerance && std::abs(double(plus - centre)) <= tolerance)) {
        break;
      }
      // The cost kept belongs to the angle before the jump: the vertex is judged
      // afresh, else its sides would be compared with a stale centre and the search
      // would walk away from the vertex.
      if (moved_to_vertex) centre = evaluate(angle, centre_t);
    }
    if (!Running()) return;
    // The levels of the last angle tried, also when its answer was already known.
    if (!candidate.empty() && built != tried) rotate(last_angle);
    if (candidate.empty()) return (void)ReportNoMemory();
    centre_t.angle = angle;
    transforms_[size_t(i)] = centre_t;
    // The next reference: this frame itself at level 0 over the last rotation's levels.
    candidate[0].words = Acquire<uint32_t>(i);
    ReleaseBuffer(i);
    reference = std::move(candidate);
    reference_slot = candidate_slot;
  }
  int32_t x = 0, y = 0;
  float scale = 1.0f;
  double theta = 0.0;
  for (int32_t k = count - 2; k >= 0; --k) {
    const Transform& after = transforms_[size_t(k + 1)];
    x -= after.x;
    y -= after.y;
    scale *= after.scale;
    theta -= after.angle;
    if (!Running()) return;
    if (!ResampleRotation(k, x, y, scale, theta)) return (void)ReportNoMemory();
  }
  for (int32_t f = 0; f < count; ++f) {
    MirrorMargins(Acquire<uint32_t>(f));
    KeepBuffer(f);
  }
}
