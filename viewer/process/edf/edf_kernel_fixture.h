// Buffers, frames, runners and plain references for the pyramid kernels' tests (test
// code only). The references share no code with the kernels: 64-bit planes, one
// level at a time, the smoothing kernel passed in.
#pragma once

#include "edf_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace edf_test {

inline EdfPyramidTable LevelTable(int32_t padded_width, int32_t padded_height) {
  return EdfMakePyramidTable(padded_width, padded_height);
}

// Zeroed buffers of the size the stacker gives every slot.
struct KernelBuffers {
  // The table's sizes already include the 2-pixel border, so 12 more words a row and 12 more rows
  // leave room beyond level 0.
  explicit KernelBuffers(const EdfPyramidTable& t)
      : words(size_t(t.width[0] + 12) * size_t(t.height[0] + 12)), planes(13, std::vector<int32_t>(words, 0)) {}

  // The pointers lead into this object's own vectors, so it must outlive every kernel that uses
  // them.
  EdfFrameScratch Scratch() {
    return {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), planes[4].data()};
  }
  std::array<EdfChannelState, 3> State() {
    std::array<EdfChannelState, 3> s{};
    for (size_t c = 0; c < 3; ++c) {
      s[c] = {planes[5 + c].data(), planes[8 + c].data(), marks0[c].data(), best0[c].data(), best_levels[c].data()};
    }
    return s;
  }
  // The state planes, for byte-for-byte comparisons.
  std::vector<std::vector<int32_t>> Kept() const {
    // Planes 0 to 4 are temporaries and 11 and 12 spares, so only 5 to 10 and the per-channel
    // vectors take part in a comparison.
    std::vector<std::vector<int32_t>> all(planes.begin() + 5, planes.begin() + 11);
    for (size_t c = 0; c < 3; ++c) {
      all.push_back(marks0[c]);
      all.push_back(best0[c]);
      all.push_back(best_levels[c]);
    }
    return all;
  }

  // Must stay declared ahead of the vectors: members initialise in declaration order, and their
  // sizes are read from it.
  size_t words;
  std::vector<std::vector<int32_t>> planes;  // 5 temporaries, 3 level-0 and 3 level states, 2 spare
  std::array<std::vector<int32_t>, 3> marks0{std::vector<int32_t>(words), std::vector<int32_t>(words),
                                            std::vector<int32_t>(words)};
  std::array<std::vector<int32_t>, 3> best0 = marks0;
  std::array<std::vector<int32_t>, 3> best_levels = marks0;
};

// A frame slot of W' x H' pixel words from `pixel(x, y)` -> {blue, green, red}.
template <class Pixel>
std::vector<uint32_t> FrameWords(int32_t padded_width, int32_t padded_height, Pixel pixel) {
  std::vector<uint32_t> f(size_t(padded_width) * size_t(padded_height));
  for (int32_t y = 0; y < padded_height; ++y) {
    for (int32_t x = 0; x < padded_width; ++x) {
      const auto [b, g, r] = pixel(x, y);
      // Nothing is masked, so a component outside 0..255 would spill into the next colour's bits.
      f[size_t(y) * size_t(padded_width) + size_t(x)] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
    }
  }
  return f;
}

// A fixed-seed texture of pixel words.
inline std::vector<uint32_t> TextureWords(int32_t padded_width, int32_t padded_height, uint32_t seed) {
  return FrameWords(padded_width, padded_height, [seed](int32_t x, int32_t y) {
    std::array<int, 3> v{};
    for (uint32_t c = 0; c < 3; ++c) {
      // The divisions give blocks of 3 x 2 pixels one colour: x 3..5 with y 4..5 all hash (1, 2).
      // The arithmetic is unsigned, so overflow wraps and the texture repeats exactly for a seed.
      uint32_t h = (seed + 1) * 0x9E3779B1u ^ uint32_t(x / 3) * 0x85EBCA77u ^ uint32_t(y / 2) * 0xC2B2AE3Du ^
                   (c + 7) * 0x27D4EB2Fu;
      h ^= h >> 15;
      h *= 0x2C1B3C6Du;
      h ^= h >> 13;
      v[c] = int(h & 0xFF);
    }
    return v;
  });
}

// Runs each kernel on `workers` threads with interleaved rows, as the stacker does.
class ThreadedRunner final : public EdfKernelRunner {
 public:
  explicit ThreadedRunner(int32_t workers) : workers_(workers) {}
  // The job code and row count are ignored, so even a small level is split over all the threads.
  // With 4 workers, thread 1 takes rows 1, 5, 9 and so on.
  void Dispatch(int32_t, void (*thunk)(const void*, EdfWorkerRecord&), const void* args, int32_t) override {
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < workers_; ++i) {
      threads.emplace_back([=, this] {
        EdfWorkerRecord record{i, workers_, 0};
        thunk(args, record);
      });
    }
    // `args` points at the caller's object, so every thread has to end before this returns.
    for (std::thread& t : threads) t.join();
  }

 private:
  int32_t workers_;
};

// ---- references ----

struct RefPlane {
  int32_t w = 0;
  int32_t h = 0;
  std::vector<int64_t> v;
  RefPlane() = default;
  RefPlane(int32_t width, int32_t height) : w(width), h(height), v(size_t(width) * size_t(height), 0) {}
  int64_t& at(int32_t x, int32_t y) { return v[size_t(y) * size_t(w) + size_t(x)]; }
  int64_t at(int32_t x, int32_t y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

using Kernel3 = std::array<std::array<int64_t, 3>, 3>;  // [row][column], rows above, same, below
// Both kernels sum to 16, the divisor in RefBuild, so a flat area gives coefficient 0. This one is
// not symmetric, so a flipped row or column order shows up in the results.
inline constexpr Kernel3 kDecomposition = {{{0, 2, 2}, {2, 4, 2}, {1, 2, 1}}};
inline constexpr Kernel3 kSymmetric = {{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}};

// Rounds towards zero: -5 / 4 gives -1, where an arithmetic shift by 2 would give -2.
inline int64_t Trunc(int64_t a, int64_t b) { return a / b; }

// Works in place because every source lies in the kept interior, which maps to itself. With width
// 10, columns 8 and 9 copy column 7; when raised, columns 7 to 9 copy column 6.
inline void RefBorder(RefPlane& p, bool raised_x, bool raised_y) {
  const int32_t lx = raised_x ? p.w - 4 : p.w - 3;
  const int32_t ly = raised_y ? p.h - 4 : p.h - 3;
  for (int32_t y = 0; y < p.h; ++y) {
    for (int32_t x = 0; x < p.w; ++x) {
      const int32_t sx = x < 2 ? 2 : (x > lx ? lx : x);
      const int32_t sy = y < 2 ? 2 : (y > ly ? ly : y);
      p.at(x, y) = p.at(sx, sy);
    }
  }
}

// Fills the outermost line that the 3 x 3 step in RefBuild cannot compute; a corner takes its
// diagonal neighbour.
inline void RefOuter(RefPlane& p) {
  for (int32_t y = 0; y < p.h; ++y) {
    for (int32_t x = 0; x < p.w; ++x) {
      const int32_t sx = x == 0 ? 1 : (x == p.w - 1 ? p.w - 2 : x);
      const int32_t sy = y == 0 ? 1 : (y == p.h - 1 ? p.h - 2 : y);
      if (sx != x || sy != y) p.at(x, y) = p.at(sx, sy);
    }
  }
}

// Sizes include 4 border pixels, so plain halving gives (size + 4) / 2: 14 (interior 10) becomes 9
// (interior 5), and a stored 10 means raised to 6.
inline bool Raised(const std::vector<int32_t>& size, int32_t k) { return k > 0 && size[size_t(k)] != (size[size_t(k - 1)] + 4) / 2; }

// A Laplacian pyramid as the decomposition defines it, over 64-bit planes.
struct RefPyramid {
  std::vector<RefPlane> level;     // 0..L: coefficients; L+1: low-pass
  std::vector<RefPlane> low_pass;  // 1..L+1
};

// Each pass halves the current level into the next, expands that again, smooths it with `kernel`
// and subtracts it from the current level in place. `squared` affects only the stored
// coefficients; the coarser levels still derive from unsquared values.
inline RefPyramid RefBuild(const EdfPyramidTable& t, RefPlane level0, bool box_mean, bool squared,
                           const Kernel3& kernel = kDecomposition) {
  std::vector<int32_t> ws(t.width.begin(), t.width.begin() + t.levels + 2);
  std::vector<int32_t> hs(t.height.begin(), t.height.begin() + t.levels + 2);
  RefPyramid p;
  p.level.resize(size_t(t.levels) + 2);
  p.low_pass.resize(size_t(t.levels) + 2);
  p.level[0] = std::move(level0);
  RefBorder(p.level[0], false, false);
  for (int32_t k = 0; k <= t.levels; ++k) {
    RefPlane& fine = p.level[size_t(k)];
    // A copy, so that the box mean reads unsmoothed neighbours and the subtraction below still has
    // the original values.
    RefPlane smooth = fine;
    if (box_mean) {
      for (int32_t y = 2; y < fine.h - 2; ++y) {
        for (int32_t x = 2; x < fine.w - 2; ++x) {
          int64_t sum = 0;
          for (int32_t dy = -2; dy <= 2; ++dy) {
            for (int32_t dx = -2; dx <= 2; ++dx) sum += fine.at(x + dx, y + dy);
          }
          // Adding 12 rounds a non-negative mean to nearest: a sum of 37 gives 1, 38 gives 2.
          smooth.at(x, y) = Trunc(sum + 12, 25);
        }
      }
    }
    RefPlane coarse(ws[size_t(k + 1)], hs[size_t(k + 1)]);
    for (int32_t i = 0; i < coarse.h - 4; ++i) {
      for (int32_t j = 0; j < coarse.w - 4; ++j) {
        // On a raised level the last coarse line reads the finer level's border; the RefBorder
        // call below then replaces it.
        const int32_t fx = 2 * j + 2, fy = 2 * i + 2;
        coarse.at(j + 2, i + 2) =
            Trunc(smooth.at(fx, fy) + smooth.at(fx + 1, fy) + smooth.at(fx, fy + 1) + smooth.at(fx + 1, fy + 1), 4);
      }
    }
    RefBorder(coarse, Raised(ws, k + 1), Raised(hs, k + 1));
    RefPlane up(fine.w, fine.h);
    for (int32_t y = 2; y < fine.h; ++y) {
      for (int32_t x = 2; x < fine.w; ++x) {
        // Fine columns 2 and 3 take coarse column 2, 4 and 5 take column 3; whatever lies past the
        // coarse interior is left to RefBorder.
        const int32_t cx = (x - 2) / 2 + 2, cy = (y - 2) / 2 + 2;
        if (cx < coarse.w - 2 && cy < coarse.h - 2) up.at(x, y) = coarse.at(cx, cy);
      }
    }
    RefBorder(up, Raised(ws, k), Raised(hs, k));
    for (int32_t y = 1; y < fine.h - 1; ++y) {
      for (int32_t x = 1; x < fine.w - 1; ++x) {
        int64_t s = 0;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) s += kernel[size_t(dy + 1)][size_t(dx + 1)] * up.at(x + dx, y + dy);
        }
        // With a flat expansion of 96, s is 1536, so a value of 100 leaves 4, or 16 when squared.
        const int64_t d = fine.at(x, y) - Trunc(s, 16);
        fine.at(x, y) = squared ? d * d : d;
      }
    }
    RefOuter(fine);
    // Copied before the move, since the next pass turns the level into coefficients in place.
    // Level L+1 gets no such pass and stays low-pass.
    p.low_pass[size_t(k + 1)] = coarse;
    p.level[size_t(k + 1)] = std::move(coarse);
  }
  return p;
}

// Level 0 of a channel (0 red, 1 green, 2 blue; x 16) or of the luminance (-1).
inline RefPlane RefLevel0(const EdfPyramidTable& t, const std::vector<uint32_t>& frame, int32_t channel) {
  // The border stays zero here; RefBuild fills it before anything reads it.
  RefPlane p(t.width[0], t.height[0]);
  const int32_t pw = t.width[0] - 4;
  for (int32_t y = 0; y < t.height[0] - 4; ++y) {
    for (int32_t x = 0; x < pw; ++x) {
      const uint32_t w = frame[size_t(y) * size_t(pw) + size_t(x)];
      const int64_t b = w & 0xFF, g = w >> 8 & 0xFF, r = w >> 16 & 0xFF;
      // The luminance division drops the remainder: 10 + 20 + 25 gives 18. A colour byte of 255
      // becomes 4080.
      p.at(x + 2, y + 2) = channel < 0 ? (b + g + r) / 3 : 16 * (channel == 0 ? r : channel == 1 ? g : b);
    }
  }
  return p;
}

// Level k of a kernel's packed or level-0 buffer as 64-bit values.
inline std::vector<int64_t> LevelValues(const EdfPyramidTable& t, const int32_t* buffer, int32_t k) {
  // The cast only satisfies EdfLevel's signature; the words are just read. For k of 1 or more,
  // pass the packed buffer's start, as the level's offset is added here. The result includes the
  // border.
  const EdfPlane p = EdfLevel(t, const_cast<int32_t*>(buffer), k);
  return std::vector<int64_t>(p.words, p.words + size_t(p.width) * size_t(p.height));
}

}  // namespace edf_test
