// Synthetic pictures for the segmentation tests, with the answers the tests expect
// worked out here from the drawing, never from the engine.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <array>
#include <cstdlib>
#include <random>

#include "pixwork/picture_test_support.h"
#include "pixwork/pixwork.h"
#include "segm_engine.h"

namespace segm_test {

struct Rgb {
  unsigned r, g, b;
};

// Displayed rows (0 at the top); samples in the picture's range.
inline void SetRgb(pixwork_test::Picture& p, int x, int y, Rgb c) {
  p.set(x, y, 2, c.r);
  p.set(x, y, 1, c.g);
  p.set(x, y, 0, c.b);
}
inline void Fill(pixwork_test::Picture& p, Rgb c) {
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) SetRgb(p, x, y, c);
}

// The lattice points of a disc (dx^2 + dy^2 <= r^2) inside the picture.
template <typename F>
void ForDisc(int width, int height, double cx, double cy, double r, F&& f) {
  for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
    for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x)
      if (x >= 0 && y >= 0 && x < width && y < height && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) f(x, y);
}

struct Shape {
  double cx, cy;
  int area;
};

inline constexpr Rgb kGrey{128, 128, 128}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kDarkYellow{160, 160, 0};

// 400 x 300 grey: 25 red discs (radius 6), 12 blue 9 x 9 squares and 8 yellow rings
// (outer radius 10, inner 5) whose left half is darker, on a grid of 30-pixel cells.
struct ClassesPicture {
  pixwork_test::Picture picture{400, 300, 24};
  std::vector<Shape> discs, squares, rings;
  std::vector<Shape> ringBrightHalves;  // the bright halves, centred on their own pixels
  std::vector<int> ringFull;

  explicit ClassesPicture(unsigned scale = 1, uint16_t bits = 24) : picture(400, 300, bits) {
    const auto s = [scale](Rgb c) { return Rgb{c.r * scale, c.g * scale, c.b * scale}; };
    Fill(picture, s(kGrey));
    for (int cell = 0; cell < 45; ++cell) {
      const int cx = 15 + 30 * (cell % 13), cy = 15 + 30 * (cell / 13);
      if (cell < 25) {
        int n = 0;
        ForDisc(400, 300, cx, cy, 6, [&](int x, int y) { SetRgb(picture, x, y, s(kRed)), ++n; });
        discs.push_back({double(cx), double(cy), n});
      } else if (cell < 37) {
        for (int y = cy - 4; y <= cy + 4; ++y)
          for (int x = cx - 4; x <= cx + 4; ++x) SetRgb(picture, x, y, s(kBlue));
        squares.push_back({double(cx), double(cy), 81});
      } else {
        int bright = 0, full = 0;
        double sx = 0, sy = 0;
        ForDisc(400, 300, cx, cy, 10, [&](int x, int y) {
          ++full;
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 25) return;
          SetRgb(picture, x, y, x >= cx ? s(kYellow) : s(kDarkYellow));
          if (x >= cx) ++bright, sx += x, sy += y;
        });
        rings.push_back({double(cx), double(cy), full});
        ringBrightHalves.push_back({sx / bright, sy / bright, bright});
        ringFull.push_back(full);
      }
    }
  }
};

// 200 x 120 grey of level 120 with noise and six discs (radius 8) of `level`.
struct OtsuPicture {
  pixwork_test::Picture picture{200, 120, 24};
  std::vector<Shape> discs;
  explicit OtsuPicture(unsigned level) {
    std::mt19937 rng(7);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const unsigned v = 120 + rng() % 21 - 10;
        SetRgb(picture, x, y, {v, v, v});
      }
    for (int i = 0; i < 6; ++i) {
      const int cx = 20 + 32 * i, cy = 30 + 60 * (i % 2);
      int n = 0;
      ForDisc(200, 120, cx, cy, 8, [&](int x, int y) {
        const unsigned v = level + rng() % 11 - 5;
        SetRgb(picture, x, y, {v, v, v});
        ++n;
      });
      discs.push_back({double(cx), double(cy), n});
    }
  }
};

// Ten pairs of white discs (radius 12, centres 18 apart) on black; `shares` is each
// disc's half of its pair's area.
struct Pairs {
  pixwork_test::Picture picture{320, 100, 24};
  std::vector<Shape> discs;
  std::vector<double> shares;
  Pairs() {
    Fill(picture, {0, 0, 0});
    for (int i = 0; i < 10; ++i) {
      const int cx = 20 + 60 * (i % 5), cy = 25 + 50 * (i / 5);
      int n = 0;
      std::vector<uint8_t> seen(320 * 100, 0);
      for (int side = 0; side < 2; ++side) {
        ForDisc(320, 100, cx + 18 * side, cy, 12, [&](int x, int y) {
          if (!seen[size_t(y) * 320 + size_t(x)]++) ++n;
          SetRgb(picture, x, y, {255, 255, 255});
        });
        discs.push_back({double(cx + 18 * side), double(cy), 0});
      }
      shares.push_back(n / 2.0);
      shares.push_back(n / 2.0);
    }
  }
};


// ---- calls ----

constexpr int32_t kInvalid = int32_t(0x80070057u);

inline SegmClassParam Ranges(int method, int rmin, int rmax, int gmin, int gmax, int bmin, int bmax, int enable = 1) {
  return SegmClassParam{enable, method, rmin, rmax, gmin, gmax, bmin, bmax, 0, 0, nullptr};
}
inline SegmClassParam Method(int method) { return Ranges(method, 0, 0, 0, 0, 0, 0); }

inline SegmClassLimits Colour(int r, int g, int b) {
  constexpr double kMax = 3.4028234663852886e38;
  return SegmClassLimits{b, g, r, 0, kMax, 0, kMax, 0, 0, 0};
}
inline const SegmClassLimits kNoLimits = Colour(0, 255, 0);

// Red, blue and the bright yellow in RGB ranges.
inline const SegmClassParam kRedClass = Ranges(0, 200, 255, 0, 50, 0, 50);
inline const SegmClassParam kBlueClass = Ranges(0, 0, 50, 0, 50, 200, 255);

struct Handle {
  void* h;
  Handle(pixwork_test::Picture& p, std::array<int32_t, 4> options = {0, 0, 0, 0}) : h(pxop_segm_init(p.header(), options.data())) {}
  ~Handle() { pxop_segm_fini(h); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  pixwork::segm::Engine& engine() { return *static_cast<pixwork::segm::Engine*>(h); }
};

inline std::vector<SegmObject> Objects(void* h, double* total = nullptr) {
  SegmObject* block = nullptr;
  double area = 0;
  const int n = pxop_segm_result(h, &area, &block);
  std::vector<SegmObject> out(block, block + n);
  std::free(block);
  if (total) *total = area;
  return out;
}

inline int32_t Segment(void* h, pixwork_test::Picture& p, std::vector<SegmClassParam> params, std::vector<SegmClassLimits> limits = {}) {
  if (limits.empty()) limits.assign(params.size(), kNoLimits);
  return pxop_segm_pro(h, p.header(), int32_t(params.size()), params.empty() ? nullptr : params.data(),
                       limits.empty() ? nullptr : limits.data());
}

}  // namespace segm_test
