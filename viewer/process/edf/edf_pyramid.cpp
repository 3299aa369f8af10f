// The decomposition of a frame into Laplacian and activity pyramids and the per-frame
// selecting and accumulating steps. 32-bit integer arithmetic with truncating
// division, except the accumulating step's sums, which are 64-bit: 512 frames of
// weight up to 65,025 times coefficients up to 4,080 overflow 32 bits.
#include "edf_kernels.h"

#include <cstdlib>
#include <cstring>

namespace {

// ---- kernels (each walks rows first_row, first_row + row_step, ... of its count) ----

struct ExtractArgs {
  const uint32_t* frame;
  int32_t padded_width;
  int32_t padded_height;
  int32_t shift;     // 16 red, 8 green, 0 blue; -1 the luminance
  int32_t scale;     // 16 for channels
  EdfPlane plane;    // level 0
};

void ExtractRows(const ExtractArgs& a, EdfWorkerRecord& r) {
  for (int32_t y = r.first_row; y < a.padded_height; y += r.row_step) {
    const uint32_t* src = a.frame + size_t(y) * size_t(a.padded_width);
    int32_t* dst = &a.plane.at(kEdfBorder, y + kEdfBorder);
    for (int32_t x = 0; x < a.padded_width; ++x) {
      const uint32_t p = src[x];
      dst[x] = a.shift < 0 ? int32_t(((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) / 3)
                           : int32_t(p >> a.shift & 0xFF) * a.scale;
    }
  }
}

struct PlaneArgs {
  EdfPlane src;
  EdfPlane dst;
  EdfPlane copy;     // Halve: the low-pass copy, or words null
  bool squared;      // Laplacian: the activity's squared form
};

// (sum of the 5 x 5 neighbourhood + 12) / 25 into dst's interior.
void BoxMeanRows(const PlaneArgs& a, EdfWorkerRecord& r) {
  const int32_t rows = a.src.height - 2 * kEdfBorder;
  for (int32_t i = r.first_row; i < rows; i += r.row_step) {
    const int32_t y = i + kEdfBorder;
    for (int32_t x = kEdfBorder; x < a.src.width - kEdfBorder; ++x) {
      int32_t sum = 0;
      for (int32_t dy = -2; dy <= 2; ++dy) {
        const int32_t* row = &a.src.at(x, y + dy);
        sum += row[-2] + row[-1] + row[0] + row[1] + row[2];
      }
      a.dst.at(x, y) = (sum + 12) / 25;
    }
  }
}

// Coarse interior (i, j) = mean of fine interior (2i, 2j) .. (2i + 1, 2j + 1).
void HalveRows(const PlaneArgs& a, EdfWorkerRecord& r) {
  const int32_t rows = a.dst.height - 2 * kEdfBorder;
  for (int32_t i = r.first_row; i < rows; i += r.row_step) {
    const int32_t* f0 = &a.src.at(kEdfBorder, 2 * i + kEdfBorder);
    const int32_t* f1 = f0 + a.src.width;
    int32_t* out = &a.dst.at(kEdfBorder, i + kEdfBorder);
    int32_t* copy = a.copy.words ? &a.copy.at(kEdfBorder, i + kEdfBorder) : nullptr;
    for (int32_t j = 0; j < a.dst.width - 2 * kEdfBorder; ++j) {
      const int32_t v = (f0[2 * j] + f0[2 * j + 1] + f1[2 * j] + f1[2 * j + 1]) / 4;
      out[j] = v;
      if (copy) copy[j] = v;
    }
  }
}

// Each coarse value (its interior, and with `far_line` also its first border line on
// the right and bottom) into the corresponding 2 x 2 block of the finer plane, as far
// as that plane reaches. Rows are the coarse rows.
struct ReplicateArgs {
  EdfPlane coarse;
  EdfPlane fine;
  int32_t far_line;
};

void ReplicateRows(const ReplicateArgs& a, EdfWorkerRecord& r) {
  const int32_t rows = a.coarse.height - 2 * kEdfBorder + a.far_line;
  const int32_t columns = a.coarse.width - 2 * kEdfBorder + a.far_line;
  for (int32_t i = r.first_row; i < rows; i += r.row_step) {
    const int32_t* src = &a.coarse.at(kEdfBorder, i + kEdfBorder);
    for (int32_t dy = 0; dy < 2; ++dy) {
      const int32_t y = 2 * i + dy + kEdfBorder;
      if (y >= a.fine.height) break;
      int32_t* dst = &a.fine.at(0, y);
      for (int32_t j = 0; j < columns; ++j) {
        const int32_t x = 2 * j + kEdfBorder;
        if (x < a.fine.width) dst[x] = src[j];
        if (x + 1 < a.fine.width) dst[x + 1] = src[j];
      }
    }
  }
}

// The decomposition's smoothing kernel K over the upsampled plane, divided by 16:
//   0 2 2 / 2 4 2 / 1 2 1 (rows above, same, below). It is not symmetric; the
// fusion's expansion uses the symmetric 1 2 1 / 2 4 2 / 1 2 1.
inline int32_t SmoothK(const EdfPlane& s, int32_t x, int32_t y) {
  const int32_t* up = &s.at(x, y - 1);
  const int32_t* mid = up + s.width;
  const int32_t* down = mid + s.width;
  return (2 * up[0] + 2 * up[1] + 2 * mid[-1] + 4 * mid[0] + 2 * mid[1] + down[-1] + 2 * down[0] + down[1]) / 16;
}

// Each value v of src inside its outermost line becomes v - K(dst)/16, or its square
// for the activity; the outermost line then follows the one inside it, so no border
// word keeps a value of the level before the step (a flat frame has no coefficient
// and no activity anywhere).
void LaplacianRows(const PlaneArgs& a, EdfWorkerRecord& r) {
  const int32_t rows = a.src.height - 2;
  for (int32_t i = r.first_row; i < rows; i += r.row_step) {
    const int32_t y = i + 1;
    int32_t* v = &a.src.at(0, y);
    for (int32_t x = 1; x < a.src.width - 1; ++x) {
      const int32_t d = v[x] - SmoothK(a.dst, x, y);
      v[x] = a.squared ? d * d : d;
    }
  }
}

// The per-frame steps over every word of one level (border included).
struct MergeArgs {
  int32_t width;
  const int32_t* coefficient;   // the frame's
  const int32_t* activity;      // the frame's
  const int32_t* low_pass;      // the frame's low-pass copy, or null (level 0)
  int32_t* kept;                // selection, or low 32 bits of the sums
  int32_t* best;                // best activity, or high 32 bits of the sums
  int32_t* marks;               // labels, or weight sums
  int32_t* kept_low_pass;       // null with level 0
  int32_t label;
};

void SelectRows(const MergeArgs& a, EdfWorkerRecord& r, int32_t rows) {
  for (int32_t y = r.first_row; y < rows; y += r.row_step) {
    const size_t begin = size_t(y) * size_t(a.width);
    for (size_t i = begin; i < begin + size_t(a.width); ++i) {
      const int32_t c = a.coefficient[i];
      if (std::abs(c) > std::abs(a.kept[i])) a.marks[i] = a.label;
      if (std::abs(a.activity[i]) > std::abs(a.best[i])) {
        a.kept[i] = c;
        a.best[i] = a.activity[i];
      }
      if (a.low_pass) a.kept_low_pass[i] = a.low_pass[i];
    }
  }
}

// Activities are squares of luminance differences, so at most 255^2; even 512 frames
// of them keep the weight sums within 32 bits.
static_assert(int64_t(255 * 255) * 512 < int64_t(INT32_MAX));

// Coefficients and low-pass values stay on the x 16 scale of the channels: on the byte
// scale every level floors its coefficients and the rebuild truncates each expansion,
// which darkens a detailed picture by about 9 levels. The 64-bit sums hold the
// unshifted products.
void AccumulateRows(const MergeArgs& a, EdfWorkerRecord& r, int32_t rows) {
  for (int32_t y = r.first_row; y < rows; y += r.row_step) {
    const size_t begin = size_t(y) * size_t(a.width);
    for (size_t i = begin; i < begin + size_t(a.width); ++i) {
      const int32_t w = a.activity[i];
      const int64_t sum = EdfSum64(a.kept, a.best, i) + int64_t(w) * a.coefficient[i];
      a.kept[i] = int32_t(uint32_t(uint64_t(sum)));
      a.best[i] = int32_t(uint32_t(uint64_t(sum) >> 32));
      a.marks[i] += w;
      if (a.low_pass) a.kept_low_pass[i] = a.low_pass[i];
    }
  }
}

struct MergeLevelArgs {
  MergeArgs merge;
  int32_t rows;
};
void SelectLevelRows(const MergeLevelArgs& a, EdfWorkerRecord& r) { SelectRows(a.merge, r, a.rows); }
void AccumulateLevelRows(const MergeLevelArgs& a, EdfWorkerRecord& r) { AccumulateRows(a.merge, r, a.rows); }

// ---- steps ----

// One level of either pyramid: level k+1 from level k's (smoothed) values, the
// upsampled level k+1 smoothed by K taken from level k.
struct PyramidKind {
  int32_t halve_code;
  int32_t replicate_code;
  int32_t laplacian_code;
  bool box_mean;  // the channel pyramid smooths level k before halving it
  bool squared;
};
constexpr PyramidKind kChannelPyramid{kEdfCodeHalve, kEdfCodeReplicate, kEdfCodeLaplacian, true, false};
constexpr PyramidKind kActivityPyramid{kEdfCodeActivityHalve, kEdfCodeActivityReplicate, kEdfCodeActivityLaplacian,
                                       false, true};

void BuildPyramid(const EdfPyramidTable& t, const PyramidKind& kind, int32_t* level0, int32_t* levels,
                  int32_t* low_pass, int32_t* scratch, EdfKernelRunner& runner) {
  for (int32_t k = 0; k <= t.levels; ++k) {
    const EdfPlane level = EdfLevel(t, k == 0 ? level0 : levels, k);
    const EdfPlane work{scratch, level.width, level.height};
    const EdfPlane coarse = EdfLevel(t, levels, k + 1);
    const EdfPlane copy = low_pass ? EdfLevel(t, low_pass, k + 1) : EdfPlane{nullptr, 0, 0};
    // The halving reads the smoothed level for the channels, the level itself for
    // the activity (whose copy into the scratch plane would change nothing).
    EdfPlane halved_from = level;
    if (kind.box_mean) {
      runner.Run<BoxMeanRows>(kEdfCodeBoxMean, PlaneArgs{level, work, {}, false}, level.height - 2 * kEdfBorder);
      halved_from = work;
    }
    runner.Run<HalveRows>(kind.halve_code, PlaneArgs{halved_from, coarse, copy, false}, coarse.height - 2 * kEdfBorder);
    ExtendBorder(coarse, t, k + 1);
    if (copy.words) ExtendBorder(copy, t, k + 1);
    runner.Run<ReplicateRows>(kind.replicate_code, ReplicateArgs{coarse, work, 0}, coarse.height - 2 * kEdfBorder);
    ExtendBorder(work, t, k);
    runner.Run<LaplacianRows>(kind.laplacian_code, PlaneArgs{level, work, {}, kind.squared}, level.height - 2);
    ExtendOuterBorder(level);
  }
}

void ExtractInto(const EdfPyramidTable& t, const uint32_t* frame, int32_t shift, int32_t scale, int32_t code,
                 int32_t* plane, EdfKernelRunner& runner) {
  const int32_t padded_width = t.width[0] - 2 * kEdfBorder;
  const int32_t padded_height = t.height[0] - 2 * kEdfBorder;
  const EdfPlane level0 = EdfLevel(t, plane, 0);
  runner.Run<ExtractRows>(code, ExtractArgs{frame, padded_width, padded_height, shift, scale, level0}, padded_height);
  ExtendBorder(level0, t, 0);
}

// Levels L down to 1, then level 0, of one channel after its pyramid was built.
template <auto Kernel>
void MergeChannel(const EdfPyramidTable& t, const EdfFrameScratch& s, const EdfChannelState& c, int32_t label,
                  int32_t level_code, int32_t level0_code, EdfKernelRunner& runner) {
  const size_t half = size_t(t.half_size);
  for (int32_t k = t.levels; k >= 1; --k) {
    const size_t o = size_t(t.offset[size_t(k)]);
    const MergeArgs m{.width = t.width[size_t(k)],
                      .coefficient = s.pyramid + o,
                      .activity = s.activity + o,
                      .low_pass = s.pyramid + half + o,
                      .kept = c.levels + o,
                      .best = c.best_levels + o,
                      .marks = c.levels + 2 * half + o,
                      .kept_low_pass = c.levels + half + o,
                      .label = label};
    runner.Run<Kernel>(level_code, MergeLevelArgs{m, t.height[size_t(k)]}, t.height[size_t(k)]);
  }
  const MergeArgs m0{.width = t.width[0],
                     .coefficient = s.channel,
                     .activity = s.luminance,
                     .low_pass = nullptr,
                     .kept = c.level0,
                     .best = c.best0,
                     .marks = c.marks0,
                     .kept_low_pass = nullptr,
                     .label = label};
  runner.Run<Kernel>(level0_code, MergeLevelArgs{m0, t.height[0]}, t.height[0]);
}

template <auto Kernel>
void StackFrame(const EdfPyramidTable& t, const uint32_t* frame, int32_t label, const EdfFrameScratch& s,
                const EdfChannelState state[3], int32_t level_code, int32_t level0_code, EdfKernelRunner& runner) {
  BuildActivityPyramid(t, frame, s, runner);
  for (int32_t channel = 0; channel < 3; ++channel) {
    EdfExtractChannel(t, frame, channel, s.channel, runner);
    BuildChannelPyramid(t, s, runner);
    MergeChannel<Kernel>(t, s, state[channel], label, level_code, level0_code, runner);
  }
}

}  // namespace

void ExtendBorder(EdfPlane p, const EdfPyramidTable& t, int32_t k) {
  const int32_t w = p.width;
  const int32_t h = p.height;
  // The last line with data of its own; a raised level's last interior line has none.
  const int32_t last_x = EdfWidthRaised(t, k) ? w - 4 : w - 3;
  const int32_t last_y = EdfHeightRaised(t, k) ? h - 4 : h - 3;
  for (int32_t y = kEdfBorder; y <= last_y; ++y) {
    int32_t* row = &p.at(0, y);
    row[0] = row[1] = row[kEdfBorder];
    for (int32_t x = last_x + 1; x < w; ++x) row[x] = row[last_x];
  }
  const size_t row_bytes = size_t(w) * sizeof(int32_t);
  for (int32_t y = 0; y < kEdfBorder; ++y) std::memcpy(&p.at(0, y), &p.at(0, kEdfBorder), row_bytes);
  for (int32_t y = last_y + 1; y < h; ++y) std::memcpy(&p.at(0, y), &p.at(0, last_y), row_bytes);
}

void ExtendOuterBorder(EdfPlane p) {
  for (int32_t y = 0; y < p.height; ++y) {
    int32_t* row = &p.at(0, y);
    row[0] = row[1];
    row[p.width - 1] = row[p.width - 2];
  }
  const size_t row_bytes = size_t(p.width) * sizeof(int32_t);
  std::memcpy(&p.at(0, 0), &p.at(0, 1), row_bytes);
  std::memcpy(&p.at(0, p.height - 1), &p.at(0, p.height - 2), row_bytes);
}

void EdfReplicate(const EdfPlane& coarse, const EdfPlane& fine, int32_t far_line) {
  EdfWorkerRecord all_rows;
  ReplicateRows(ReplicateArgs{coarse, fine, far_line}, all_rows);
}

void EdfExtractChannel(const EdfPyramidTable& t, const uint32_t* frame, int32_t channel, int32_t* plane,
                       EdfKernelRunner& runner) {
  ExtractInto(t, frame, 16 - 8 * channel, 16, kEdfCodeExtractRed + channel, plane, runner);
}

void BuildChannelPyramid(const EdfPyramidTable& t, const EdfFrameScratch& s, EdfKernelRunner& runner) {
  BuildPyramid(t, kChannelPyramid, s.channel, s.pyramid, s.pyramid + t.half_size, s.scratch, runner);
}

void BuildActivityPyramid(const EdfPyramidTable& t, const uint32_t* frame, const EdfFrameScratch& s,
                          EdfKernelRunner& runner) {
  ExtractInto(t, frame, -1, 1, kEdfCodeLuminance, s.luminance, runner);
  BuildPyramid(t, kActivityPyramid, s.luminance, s.activity, nullptr, s.scratch, runner);
}

void StackFrameSelect(const EdfPyramidTable& t, const uint32_t* frame, int32_t index, const EdfFrameScratch& s,
                      const EdfChannelState state[3], EdfKernelRunner& runner) {
  StackFrame<SelectLevelRows>(t, frame, EdfLabel(index), s, state, kEdfCodeSelectLevel, kEdfCodeSelectLevel0,
                              runner);
}

void StackFrameAccumulate(const EdfPyramidTable& t, const uint32_t* frame, const EdfFrameScratch& s,
                          const EdfChannelState state[3], EdfKernelRunner& runner) {
  StackFrame<AccumulateLevelRows>(t, frame, 0, s, state, kEdfCodeAccumulateLevel, kEdfCodeAccumulateLevel0,
                                  runner);
}

// ---- on the stacker's slots ----

void EdfStackerRunner::Dispatch(int32_t code, void (*thunk)(const void*, EdfWorkerRecord&), const void* args,
                                int32_t rows) {
  struct Thunk {
    void (*call)(const void*, EdfWorkerRecord&);
    const void* args;
  };
  stacker_.Run<[](const Thunk& t, EdfWorkerRecord& r) { t.call(t.args, r); }>(code, Thunk{thunk, args}, rows);
}

std::array<EdfChannelState, 3> EdfChannelStates(EdfSlotHold& hold) {
  std::array<EdfChannelState, 3> state{};
  for (int32_t c = 0; c < 3; ++c) {
    state[size_t(c)] = {hold.Get(kEdfSlotSelection0 + c), hold.Get(kEdfSlotSelectionLevels + c),
                        hold.Get(kEdfSlotLabels0 + c), hold.Get(kEdfSlotBest0 + c), hold.Get(kEdfSlotBestLevels + c)};
  }
  return state;
}

namespace {

// One frame's step over its slot, the temporaries and the kept state.
template <bool kSelect>
bool StackOnSlots(EdfStacker& stacker, int32_t frame) {
  EdfSlotHold hold(stacker);
  const uint32_t* words = hold.Get<uint32_t>(frame);
  const EdfFrameScratch s{hold.Get(kEdfSlotChannelPlane), hold.Get(kEdfSlotChannelPyramid), hold.Get(kEdfSlotScratch),
                          hold.Get(kEdfSlotLuminance), hold.Get(kEdfSlotActivityPyramid)};
  const std::array<EdfChannelState, 3> state = EdfChannelStates(hold);
  if (!hold.Complete()) return stacker.ReportNoMemory();
  EdfStackerRunner runner(stacker);
  if constexpr (kSelect) {
    StackFrameSelect(stacker.levels(), words, frame, s, state.data(), runner);
  } else {
    StackFrameAccumulate(stacker.levels(), words, s, state.data(), runner);
  }
  return true;
}

}  // namespace

bool EdfStackFrameSelect(EdfStacker& stacker, int32_t frame) { return StackOnSlots<true>(stacker, frame); }
bool EdfStackFrameAccumulate(EdfStacker& stacker, int32_t frame) { return StackOnSlots<false>(stacker, frame); }
