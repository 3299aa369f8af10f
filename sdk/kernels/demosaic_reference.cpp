/*
 * Computes the four demosaic methods pixel by pixel in plain arithmetic, as the expected result
 * for the kernel tests. RefDemosaic joins the input and the output buffer in a Ctx, and the chosen
 * method first fills the two-pixel border and then the interior. Later passes read greens and
 * colours back from the output image, so the border fill and the order of passes are part of the
 * result. Raw reads, image reads and image writes go through accessors that throw on a bad
 * position, and writes also throw on a value the sample type cannot hold.
 */
#include "demosaic_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace demosaic_reference {
namespace {

// Letters of each arrangement: first row (x even, x odd), second row (x even, x odd).
constexpr const char* kPatterns[4] = {"GRBG", "RGGB", "BGGR", "GBRG"};

// A view of the caller's output bytes, which it neither owns nor resizes. Coordinates are top-down
// whatever the stored row order, so the methods never deal with that order themselves.
struct Image {
  std::vector<uint8_t>& buf;
  int w, h, ch;
  bool wide, ud;
  size_t stride;

  // With ud false the rows are stored bottom-up: for h = 9, y = 0 lands in stored row 8. The
  // accessors check the result against the end of the buffer, not the end of the row, so x must
  // already be below w.
  size_t Offset(int x, int y, int k) const {
    const int row = ud ? y : h - 1 - y;
    return size_t(row) * stride + (size_t(x) * ch + k) * (wide ? 2 : 1);
  }
  int Get(int x, int y, int k) const {
    const size_t o = Offset(x, y, k);
    if (o + (wide ? 2 : 1) > buf.size()) throw std::out_of_range("reference read");
    if (!wide) return buf[o];
    uint16_t v;
    // Copying the two bytes avoids reading a uint16_t through a byte pointer, which would break
    // aliasing rules and may be misaligned.
    std::memcpy(&v, &buf[o], 2);
    return v;
  }
  // Takes a wide integer and throws instead of wrapping, so a forgotten clamp surfaces as an
  // exception. The limit is that of the sample type, not of the bit depth: a 12-bit frame may
  // still store a raw value of 5000.
  void Set(int x, int y, int k, long long v) {
    const size_t o = Offset(x, y, k);
    if (o + (wide ? 2 : 1) > buf.size()) throw std::out_of_range("reference write");
    if (k > 2) throw std::logic_error("fourth sample written");
    if (!wide) {
      if (v < 0 || v > 255) throw std::range_error("8-bit sample out of range");
      buf[o] = uint8_t(v);
    } else {
      if (v < 0 || v > 65535) throw std::range_error("16-bit sample out of range");
      const uint16_t s = uint16_t(v);
      std::memcpy(&buf[o], &s, 2);
    }
  }
};

struct Ctx {
  const RefInput& in;
  Image img;
  int maxv;

  int P(int x, int y) const {
    if (x < 0 || y < 0 || x >= in.width || y >= in.height) throw std::out_of_range("raw read");
    return int(in.raw[size_t(y) * in.width + x]);
  }
  // Output position (0, 1 or 2) of the colour sampled at a pixel; 1 is green. Column parity weighs
  // 2 and row parity 1: arrangement 1 at odd x and odd y reads entry 4 + 2 + 1 = 7.
  int Col(int x, int y) const { return in.table[4 * in.bayer_index + 2 * (x & 1) + (y & 1)]; }
  // True for the outer two pixels on each side. The interior methods read up to two pixels away,
  // so outside this band those reads stay in the frame. A side of 4 or less has no interior.
  bool Border(int x, int y) const {
    return x < 2 || x >= in.width - 2 || y < 2 || y >= in.height - 2;
  }
  // Limits to the bit depth's maximum, which for 10 to 14 bits is lower than what Set accepts.
  long long Clamp(long long v) const { return v < 0 ? 0 : (v > maxv ? maxv : v); }
};

// Gives each border pixel its raw sample and, for the other two colours, the mean of the 3 x 3
// neighbours inside the frame. Frames with a side below 4 keep their output bytes untouched.
void BorderFill(Ctx& c) {
  const int w = c.in.width, h = c.in.height;
  if (std::min(w, h) < 4) return;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!c.Border(x, y)) continue;
      const int own = c.Col(x, y);
      long long sum[3] = {0, 0, 0};
      int count[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int k = c.Col(nx, ny);
          // Neighbours of the pixel's own colour are ignored, such as the green diagonals of a
          // green pixel, because its own raw sample is used as it is.
          if (k == own) continue;
          sum[k] += c.P(nx, ny);
          ++count[k];
        }
      }
      c.img.Set(x, y, own, c.P(x, y));
      for (int k = 0; k < 3; ++k) {
        if (k == own) continue;
        // Cannot happen with a valid table: even a corner has one horizontal, one vertical and one
        // diagonal neighbour, and these include both missing colours.
        if (count[k] == 0) throw std::logic_error("border pixel without neighbour colour");
        // The fraction is dropped: 10 and 13 give 11. The cap matters when raw samples exceed the
        // bit depth; the pixel's own sample above is stored without it.
        const double mean = double(sum[k]) / double(count[k]);
        c.img.Set(x, y, k, mean > c.maxv ? c.maxv : (long long)mean);
      }
    }
  }
}

void Bilinear(Ctx& c) {
  BorderFill(c);
  const int w = c.in.width, h = c.in.height;
  if (h - 2 <= 2 || w - 2 <= 2) return;
  // Blocks of 2 x 2 start at (2, 2), and their number is rounded up for odd sizes. Width 7 gives
  // two blocks covering x = 2 to 5, so column 5, which belongs to the border band, is overwritten
  // after the border fill. The reads still end at column 6.
  const int rows = ((h - 5) >> 1) + 1, cols = ((w - 5) >> 1) + 1;
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < cols; ++bx) {
      for (int y = 2 + 2 * by; y < 4 + 2 * by; ++y) {
        for (int x = 2 + 2 * bx; x < 4 + 2 * bx; ++x) {
          const int col = c.Col(x, y);
          if (col == 1) {
            // Green here is the mean of the sample and its upper-left neighbour, which is green
            // too: 10 and 13 give 11. The raw green is therefore not kept, unlike in Vng and Edge.
            c.img.Set(x, y, 1, (c.P(x, y) + c.P(x - 1, y - 1)) >> 1);
            c.img.Set(x, y, c.Col(x - 1, y), (c.P(x - 1, y) + c.P(x + 1, y)) >> 1);
            c.img.Set(x, y, c.Col(x, y - 1), (c.P(x, y - 1) + c.P(x, y + 1)) >> 1);
          } else {
            c.img.Set(x, y, col, c.P(x, y));
            c.img.Set(x, y, 1,
                      (c.P(x - 1, y) + c.P(x + 1, y) + c.P(x, y - 1) + c.P(x, y + 1)) >> 2);
            // Red and blue sit at positions 0 and 2, so 2 - col is the opposite colour; the four
            // diagonals carry it.
            c.img.Set(x, y, 2 - col,
                      (c.P(x - 1, y - 1) + c.P(x + 1, y - 1) + c.P(x - 1, y + 1) +
                       c.P(x + 1, y + 1)) >> 2);
          }
        }
      }
    }
  }
}

// Measures gradients in eight directions, keeps the smooth ones and adds their mean colour
// difference to the centre sample. Both passes read raw samples only, so their order does not
// affect the result: red and blue cells come first, then green cells.
void Vng(Ctx& c) {
  BorderFill(c);
  const int w = c.in.width, h = c.in.height;
  auto A = [](int v) { return std::abs(v); };
  // Halves each difference before it is summed, so two differences of 3 add 1 + 1 = 2, not 3.
  auto H = [](int v) { return std::abs(v) / 2; };
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 2; y < h - 2; ++y) {
      for (int x = 2; x < w - 2; ++x) {
        const int col = c.Col(x, y);
        if ((pass == 0) != (col != 1)) continue;
        auto p = [&](int dx, int dy) { return c.P(x + dx, y + dy); };
        int g[8];
        g[0] = A(p(0, -1) - p(0, 1)) + A(p(0, -2) - p(0, 0)) + H(p(-1, -1) - p(-1, 1)) +
               H(p(1, -1) - p(1, 1)) + H(p(-1, -2) - p(-1, 0)) + H(p(1, -2) - p(1, 0));
        g[1] = A(p(1, 0) - p(-1, 0)) + A(p(2, 0) - p(0, 0)) + H(p(1, -1) - p(-1, -1)) +
               H(p(1, 1) - p(-1, 1)) + H(p(2, -1) - p(0, -1)) + H(p(2, 1) - p(0, 1));
        g[2] = A(p(-1, 0) - p(1, 0)) + A(p(-2, 0) - p(0, 0)) + H(p(-1, 1) - p(1, 1)) +
               H(p(-1, -1) - p(1, -1)) + H(p(-2, 1) - p(0, 1)) + H(p(-2, -1) - p(0, -1));
        g[3] = A(p(0, 1) - p(0, -1)) + A(p(0, 2) - p(0, 0)) + H(p(1, 1) - p(1, -1)) +
               H(p(-1, 1) - p(-1, -1)) + H(p(1, 2) - p(1, 0)) + H(p(-1, 2) - p(-1, 0));
        // Diagonal gradients differ by cell kind because same-coloured pairs lie elsewhere. Red
        // and blue cells add four halved green pairs, green cells two full pairs of red or blue.
        // Either way the weights total 4, as in the straight directions, so all eight compare
        // fairly.
        if (col != 1) {
          g[4] = A(p(1, -1) - p(-1, 1)) + A(p(2, -2) - p(0, 0)) + H(p(0, -1) - p(-1, 0)) +
                 H(p(1, 0) - p(0, 1)) + H(p(1, -2) - p(0, -1)) + H(p(2, -1) - p(1, 0));
          g[5] = A(p(1, 1) - p(-1, -1)) + A(p(2, 2) - p(0, 0)) + H(p(1, 0) - p(0, -1)) +
                 H(p(0, 1) - p(-1, 0)) + H(p(2, 1) - p(1, 0)) + H(p(1, 2) - p(0, 1));
          g[6] = A(p(-1, -1) - p(1, 1)) + A(p(-2, -2) - p(0, 0)) + H(p(-1, 0) - p(0, 1)) +
                 H(p(0, -1) - p(1, 0)) + H(p(-2, -1) - p(-1, 0)) + H(p(-1, -2) - p(0, -1));
          g[7] = A(p(-1, 1) - p(1, -1)) + A(p(-2, 2) - p(0, 0)) + H(p(0, 1) - p(1, 0)) +
                 H(p(-1, 0) - p(0, -1)) + H(p(-2, 1) - p(-1, 0)) + H(p(-1, 2) - p(0, 1));
        } else {
          g[4] = A(p(1, -1) - p(-1, 1)) + A(p(2, -2) - p(0, 0)) + A(p(1, -2) - p(-1, 0)) +
                 A(p(2, -1) - p(0, 1));
          g[5] = A(p(1, 1) - p(-1, -1)) + A(p(2, 2) - p(0, 0)) + A(p(2, 1) - p(0, -1)) +
                 A(p(1, 2) - p(-1, 0));
          g[6] = A(p(-1, -1) - p(1, 1)) + A(p(-2, -2) - p(0, 0)) + A(p(-1, -2) - p(1, 0)) +
                 A(p(-2, -1) - p(0, 1));
          g[7] = A(p(-1, 1) - p(1, -1)) + A(p(-2, 2) - p(0, 0)) + A(p(-2, 1) - p(0, -1)) +
                 A(p(-1, 2) - p(1, 0));
        }
        const int gmin = *std::min_element(g, g + 8), gmax = *std::max_element(g, g + 8);
        // For gradients from 4 to 20 the threshold is 4 + 10 = 14. The smallest gradient always
        // passes, so n is at least 1 in the divisions below; on a flat area all eight pass.
        const int t = gmin + gmax / 2;
        // Terms per direction N, E, W, S, NE, SE, NW, SW: three sums each.
        int t0[8], t1[8], t2[8];
        // t0 estimates the centre's own colour in a direction, t1 and t2 the two missing colours.
        // Only the differences t1 - t0 and t2 - t0 reach the output.
        if (col != 1) {
          // own, green, other
          t0[0] = (p(0, 0) + p(0, -2)) >> 1; t1[0] = p(0, -1); t2[0] = (p(-1, -1) + p(1, -1)) >> 1;
          t0[1] = (p(0, 0) + p(2, 0)) >> 1;  t1[1] = p(1, 0);  t2[1] = (p(1, -1) + p(1, 1)) >> 1;
          t0[2] = (p(-2, 0) + p(0, 0)) >> 1; t1[2] = p(-1, 0); t2[2] = (p(-1, -1) + p(-1, 1)) >> 1;
          t0[3] = (p(0, 0) + p(0, 2)) >> 1;  t1[3] = p(0, 1);  t2[3] = (p(-1, 1) + p(1, 1)) >> 1;
          t0[4] = (p(0, 0) + p(2, -2)) >> 1;
          t1[4] = (p(1, -2) + p(0, -1) + p(2, -1) + p(1, 0)) >> 2; t2[4] = p(1, -1);
          t0[5] = (p(2, 2) + p(0, 0)) >> 1;
          t1[5] = (p(1, 0) + p(0, 1) + p(2, 1) + p(1, 2)) >> 2; t2[5] = p(1, 1);
          t0[6] = (p(0, 0) + p(-2, -2)) >> 1;
          t1[6] = (p(-1, -2) + p(0, -1) + p(-2, -1) + p(-1, 0)) >> 2; t2[6] = p(-1, -1);
          t0[7] = (p(-2, 2) + p(0, 0)) >> 1;
          t1[7] = (p(-1, 0) + p(0, 1) + p(-2, 1) + p(-1, 2)) >> 2; t2[7] = p(-1, 1);
        } else {
          // green, h colour, v colour
          t0[0] = (p(0, -2) + p(0, 0)) >> 1;
          t1[0] = (p(-1, -2) + p(1, -2) + p(-1, 0) + p(1, 0)) >> 2; t2[0] = p(0, -1);
          t0[1] = (p(0, 0) + p(2, 0)) >> 1; t1[1] = p(1, 0);
          t2[1] = (p(0, -1) + p(2, -1) + p(0, 1) + p(2, 1)) >> 2;
          t0[2] = (p(-2, 0) + p(0, 0)) >> 1; t1[2] = p(-1, 0);
          t2[2] = (p(-2, -1) + p(0, -1) + p(-2, 1) + p(0, 1)) >> 2;
          t0[3] = (p(0, 0) + p(0, 2)) >> 1;
          t1[3] = (p(-1, 0) + p(1, 0) + p(-1, 2) + p(1, 2)) >> 2; t2[3] = p(0, 1);
          // A green cell's diagonal neighbours are green themselves, so one sample serves as the
          // own-colour term.
          t0[4] = p(1, -1); t1[4] = (p(1, -2) + p(1, 0)) >> 1; t2[4] = (p(0, -1) + p(2, -1)) >> 1;
          t0[5] = p(1, 1); t1[5] = (p(1, 0) + p(1, 2)) >> 1; t2[5] = (p(0, 1) + p(2, 1)) >> 1;
          t0[6] = p(-1, -1); t1[6] = (p(-1, -2) + p(-1, 0)) >> 1;
          t2[6] = (p(-2, -1) + p(0, -1)) >> 1;
          t0[7] = p(-1, 1); t1[7] = (p(-1, 0) + p(-1, 2)) >> 1; t2[7] = (p(-2, 1) + p(0, 1)) >> 1;
        }
        int s0 = 0, s1 = 0, s2 = 0, n = 0;
        for (int d = 0; d < 8; ++d) {
          if (g[d] > t) continue;
          s0 += t0[d];
          s1 += t1[d];
          s2 += t2[d];
          ++n;
        }
        if (n == 0) throw std::logic_error("no direction selected");
        const int v = p(0, 0);
        if (col != 1) {
          c.img.Set(x, y, col, v);
          // With v = 100, n = 2, s0 = 190 and s1 = 230 the green is 40 / 2 + 100 = 120. Division
          // truncates toward zero, so -5 / 2 adds -2; a shift would give -3.
          c.img.Set(x, y, 1, c.Clamp((s1 - s0) / n + v));
          c.img.Set(x, y, 2 - col, c.Clamp((s2 - s0) / n + v));
        } else {
          c.img.Set(x, y, 1, v);
          c.img.Set(x, y, c.Col(x - 1, y), c.Clamp((s1 - s0) / n + v));
          c.img.Set(x, y, c.Col(x, y - 1), c.Clamp((s2 - s0) / n + v));
        }
      }
    }
  }
}

// Interpolates between a1 and a2 by where v lies between g1 and g2: v = 12 in 10..18 with 50 and
// 90 gives 50 + 2 * 40 / 8 = 60. The strict comparisons also rule out g1 == g2 and thus a zero
// divisor. Otherwise the mean is corrected by a quarter of the green's curvature: v = 30 gives 32
// / 4 + 70 = 78. The product needs 64 bits for 16-bit samples.
long long Interp(long long v, long long g1, long long g2, long long a1, long long a2) {
  if ((g1 < v && v < g2) || (g2 < v && v < g1)) return a1 + (v - g1) * (a2 - a1) / (g2 - g1);
  return (2 * v - g1 - g2) / 4 + ((a1 + a2) >> 1);
}

// The first pass must cover the whole interior before the other two start, since they read greens
// from the right and from below as well. Near the frame's edge they read the border fill's values
// instead.
void Edge(Ctx& c) {
  BorderFill(c);
  const int w = c.in.width, h = c.in.height;
  auto G = [&](int x, int y) { return c.img.Get(x, y, 1); };
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      const int col = c.Col(x, y);
      if (col == 1) {
        c.img.Set(x, y, 1, c.P(x, y));
        continue;
      }
      const int v = c.P(x, y);
      const int dv = std::abs(c.P(x, y + 1) - c.P(x, y - 1));
      const int dh = std::abs(c.P(x + 1, y) - c.P(x - 1, y));
      // Order is up, right, left, down, the same as in est. Each adds the change across the cell
      // to twice the change toward the like-coloured sample two away.
      const int grad[4] = {dv + 2 * std::abs(c.P(x, y - 2) - v),
                           dh + 2 * std::abs(v - c.P(x + 2, y)),
                           dh + 2 * std::abs(v - c.P(x - 2, y)),
                           2 * std::abs(v - c.P(x, y + 2)) + dv};
      // Estimates are four times the green, to delay rounding. Upper green 80, lower 60, centre
      // 100 and 90 two above give (240 + 60 + 100 - 90) / 4 = 77.
      const int est[4] = {3 * c.P(x, y - 1) + c.P(x, y + 1) + v - c.P(x, y - 2),
                          3 * c.P(x + 1, y) + c.P(x - 1, y) + v - c.P(x + 2, y),
                          3 * c.P(x - 1, y) + c.P(x + 1, y) + v - c.P(x - 2, y),
                          3 * c.P(x, y + 1) + c.P(x, y - 1) + v - c.P(x, y + 2)};
      int best = 0;
      // The strict comparison keeps the earliest direction on a tie, so up wins over right, then
      // left, then down.
      for (int i = 1; i < 4; ++i) if (grad[i] < grad[best]) best = i;
      c.img.Set(x, y, 1, c.Clamp(est[best] / 4));
      // The own colour has to be stored as well, because the later passes read it through the
      // image and not from raw.
      c.img.Set(x, y, col, v);
    }
  }
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      if (c.Col(x, y) != 1) continue;
      const int v = G(x, y);
      const int kh = c.Col(x - 1, y), kv = c.Col(x, y - 1);
      c.img.Set(x, y, kh, c.Clamp(Interp(v, G(x - 1, y), G(x + 1, y), c.img.Get(x - 1, y, kh),
                                          c.img.Get(x + 1, y, kh))));
      c.img.Set(x, y, kv, c.Clamp(Interp(v, G(x, y - 1), G(x, y + 1), c.img.Get(x, y - 1, kv),
                                          c.img.Get(x, y + 1, kv))));
    }
  }
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      const int col = c.Col(x, y);
      if (col == 1) continue;
      const int k = 2 - col, v = G(x, y);
      auto O = [&](int xx, int yy, int kk) { return c.img.Get(xx, yy, kk); };
      // Sums five differences along the diagonal from upper left to lower right; danti does the
      // same along the other one. The colours read are those the cells sampled themselves, so the
      // second pass does not influence this one.
      const int dmain = std::abs(O(x, y, col) - O(x + 2, y + 2, col)) +
                        std::abs(O(x - 2, y - 2, col) - O(x, y, col)) +
                        std::abs(O(x - 1, y - 1, k) - O(x + 1, y + 1, k)) +
                        std::abs(G(x + 1, y + 1) - v) + std::abs(G(x - 1, y - 1) - v);
      const int danti = std::abs(O(x, y, col) - O(x - 2, y + 2, col)) +
                        std::abs(O(x + 2, y - 2, col) - O(x, y, col)) +
                        std::abs(O(x - 1, y + 1, k) - O(x + 1, y - 1, k)) +
                        std::abs(G(x + 1, y - 1) - v) + std::abs(G(x - 1, y + 1) - v);
      // A tie goes to the other diagonal, with its upper-right end first. The order of the ends
      // matters, as truncation works from a1: greens 0 and 3, colours 0 and 10 and v = 1 give 3,
      // but 4 with the ends swapped.
      if (dmain < danti)
        c.img.Set(x, y, k, c.Clamp(Interp(v, G(x - 1, y - 1), G(x + 1, y + 1),
                                           O(x - 1, y - 1, k), O(x + 1, y + 1, k))));
      else
        c.img.Set(x, y, k, c.Clamp(Interp(v, G(x + 1, y - 1), G(x - 1, y + 1),
                                           O(x + 1, y - 1, k), O(x - 1, y + 1, k))));
    }
  }
}

// Largest integer whose square does not exceed n, found by bisection, so no floating-point
// rounding enters: 10 gives 3. Rounding mid up guarantees progress when lo = mid. The first probe,
// 2^31, squares to 2^62 and fits; the colour distances passed in are far smaller, so the search
// only goes down from there.
long long FloorSqrt(long long n) {
  long long lo = 0, hi = 1LL << 32;
  while (lo < hi) {
    const long long mid = (lo + hi + 1) / 2;
    if (mid * mid <= n) lo = mid; else hi = mid - 1;
  }
  return lo;
}

// Builds a full horizontal candidate (0) and a vertical one (1), picks per pixel the one that is
// more uniform around it, then smooths colour differences with medians. Without an interior only
// the border fill is done.
void Ahd(Ctx& c) {
  BorderFill(c);
  const int w = c.in.width, h = c.in.height;
  if (w < 5 || h < 5) return;
  // Candidates and their Y'CbCr, top-down, [candidate][y][x][sample].
  std::vector<long long> cand[2], ycc[2];
  for (int d = 0; d < 2; ++d) {
    // Real samples are never negative, so -1 marks an entry not yet computed; the conversion below
    // throws if it meets one.
    cand[d].assign(size_t(w) * h * 3, -1);
    ycc[d].assign(size_t(w) * h * 3, -1);
  }
  auto D = [&](int d, int x, int y, int k) -> long long& {
    return cand[d][(size_t(y) * w + x) * 3 + k];
  };
  auto Y = [&](int d, int x, int y, int k) -> long long& {
    return ycc[d][(size_t(y) * w + x) * 3 + k];
  };
  // Border band of both candidates: the border fill's values.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c.Border(x, y))
        for (int d = 0; d < 2; ++d)
          for (int k = 0; k < 3; ++k) D(d, x, y, k) = c.img.Get(x, y, k);
  // Directional greens.
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      if (c.Col(x, y) == 1) {
        D(0, x, y, 1) = D(1, x, y, 1) = c.P(x, y);
      } else {
        // Each term is divided on its own before summing, and the order of operations counts: five
        // samples of 101 give 50 + 50 + 50 - 25 - 25 = 100.
        D(0, x, y, 1) = c.Clamp(c.P(x - 1, y) / 2 + c.P(x + 1, y) / 2 + c.P(x, y) / 2 -
                                c.P(x + 2, y) / 4 - c.P(x - 2, y) / 4);
        D(1, x, y, 1) = c.Clamp(c.P(x, y - 1) / 2 + c.P(x, y + 1) / 2 + c.P(x, y) / 2 -
                                c.P(x, y - 2) / 4 - c.P(x, y + 2) / 4);
      }
    }
  }
  // Directional colours.
  for (int d = 0; d < 2; ++d) {
    // Both directional greens are complete by now, which the colours need because they read the
    // greens of neighbours on all sides.
    auto Gd = [&](int x, int y) { return D(d, x, y, 1); };
    for (int y = 2; y < h - 2; ++y) {
      for (int x = 2; x < w - 2; ++x) {
        const int col = c.Col(x, y);
        if (col != 1) {
          D(d, x, y, col) = c.P(x, y);
          // Adds the mean of colour minus green over the four diagonals, each quarter truncated
          // separately: four differences of 7 add 4, not 7.
          D(d, x, y, 2 - col) = c.Clamp(Gd(x, y) + (c.P(x - 1, y + 1) - Gd(x - 1, y + 1)) / 4 +
                                        (c.P(x + 1, y - 1) - Gd(x + 1, y - 1)) / 4 +
                                        (c.P(x - 1, y - 1) - Gd(x - 1, y - 1)) / 4 +
                                        (c.P(x + 1, y + 1) - Gd(x + 1, y + 1)) / 4);
        } else {
          const int kh = c.Col(x - 1, y), kv = c.Col(x, y - 1);
          D(d, x, y, kh) = c.Clamp(Gd(x, y) + (c.P(x - 1, y) - Gd(x - 1, y)) / 2 +
                                   (c.P(x + 1, y) - Gd(x + 1, y)) / 2);
          D(d, x, y, kv) = c.Clamp(Gd(x, y) + (c.P(x, y - 1) - Gd(x, y - 1)) / 2 +
                                   (c.P(x, y + 1) - Gd(x, y + 1)) / 2);
        }
      }
    }
  }
  // Y'CbCr of every pixel of both candidates (border band from the border fill's values).
  const int s = c.maxv / 255;
  auto Store = [&](double v) -> long long {
    if (v > c.maxv) return c.maxv;
    if (v < 0) return 0;
    return (long long)v;
  };
  for (int d = 0; d < 2; ++d) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double R = double(D(d, x, y, c.in.bgr ? 2 : 0));
        const double Gv = double(D(d, x, y, 1));
        const double B = double(D(d, x, y, c.in.bgr ? 0 : 2));
        if (R < 0 || Gv < 0 || B < 0) throw std::logic_error("candidate sample not set");
        Y(d, x, y, 0) = Store(0.2567882352941176 * R + 0.5041294117647058 * Gv +
                              0.09790588235294118 * B + 16 * s);
        Y(d, x, y, 1) = Store(-0.1482235294117647 * R - 0.2909921568627451 * Gv +
                              0.4392156862745098 * B + 128 * s);
        Y(d, x, y, 2) = Store(0.4392156862745098 * R - 0.36778823529411764 * Gv -
                              0.07142745098039215 * B + 128 * s);
      }
    }
  }
  // Squared distance in the two chroma samples, left without a root so that comparisons stay in
  // integers.
  auto Dist = [&](int d, int nx, int ny, int x, int y) {
    const long long a = Y(d, nx, ny, 1) - Y(d, x, y, 1), b = Y(d, nx, ny, 2) - Y(d, x, y, 2);
    return a * a + b * b;
  };
  std::vector<long long> el(size_t(w) * h, 0), ec(size_t(w) * h, 0);
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      const long long lv = std::max(std::llabs(Y(1, x, y - 1, 0) - Y(1, x, y, 0)),
                                    std::llabs(Y(1, x, y + 1, 0) - Y(1, x, y, 0)));
      const long long lh = std::max(std::llabs(Y(0, x + 1, y, 0) - Y(0, x, y, 0)),
                                    std::llabs(Y(0, x - 1, y, 0) - Y(0, x, y, 0)));
      // Each candidate is measured along its own direction only, and the smaller of the two
      // largest steps becomes the limit for both: 9 and 4 give 4.
      el[size_t(y) * w + x] = std::min(lv, lh);
      const long long cv = std::max(Dist(1, x, y - 1, x, y), Dist(1, x, y + 1, x, y));
      const long long ch = std::max(Dist(0, x + 1, y, x, y), Dist(0, x - 1, y, x, y));
      // The root is floored and squared again when compared, so a squared distance of 10 sets a
      // limit of 9, and a neighbour at exactly 10 fails.
      ec[size_t(y) * w + x] = FloorSqrt(std::min(cv, ch));
    }
  }
  std::vector<int> hom[2];
  for (int d = 0; d < 2; ++d) {
    // Border pixels keep a count of 0, so they add nothing to the 3 x 3 sums below.
    hom[d].assign(size_t(w) * h, 0);
    for (int y = 2; y < h - 2; ++y) {
      for (int x = 2; x < w - 2; ++x) {
        // The pixel itself is in the list at distance zero, so an interior count runs from 1 to 5.
        const int nb[5][2] = {{x, y + 1}, {x + 1, y}, {x, y}, {x - 1, y}, {x, y - 1}};
        int count = 0;
        for (auto& n : nb) {
          const long long e = ec[size_t(y) * w + x];
          if (std::llabs(Y(d, n[0], n[1], 0) - Y(d, x, y, 0)) <= el[size_t(y) * w + x] &&
              Dist(d, n[0], n[1], x, y) <= e * e)
            ++count;
        }
        hom[d][size_t(y) * w + x] = count;
      }
    }
  }
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      int sh = 0, sv = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          sh += hom[0][size_t(y + dy) * w + x + dx];
          sv += hom[1][size_t(y + dy) * w + x + dx];
        }
      // Equal sums choose the vertical candidate.
      const int d = sh > sv ? 0 : 1;
      for (int k = 0; k < 3; ++k) c.img.Set(x, y, k, D(d, x, y, k));
    }
  }
  auto O = [&](int x, int y, int k) { return (long long)c.img.Get(x, y, k); };
  // Refines in place: the neighbours above and to the left are already refined, those to the right
  // and below are not. The scan order is therefore part of the expected result.
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      for (int pos : {2, 0}) {
        long long diffs[8];
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) diffs[n++] = O(x + dx, y + dy, pos) - O(x + dx, y + dy, 1);
        // With eight differences the median is the mean of the fourth and fifth, added to the
        // pixel's green.
        std::sort(diffs, diffs + 8);
        c.img.Set(x, y, pos, c.Clamp((diffs[3] + diffs[4]) / 2 + O(x, y, 1)));
      }
      long long a[4], b[4];
      const int nb[4][2] = {{x, y - 1}, {x - 1, y}, {x + 1, y}, {x, y + 1}};
      for (int i = 0; i < 4; ++i) {
        a[i] = O(nb[i][0], nb[i][1], 1) - O(nb[i][0], nb[i][1], 0);
        b[i] = O(nb[i][0], nb[i][1], 1) - O(nb[i][0], nb[i][1], 2);
      }
      std::sort(a, a + 4);
      std::sort(b, b + 4);
      // Uses the colours just refined above. Samples 50 and 70 with median differences 10 and -8
      // suggest greens 60 and 62, and the result is 122 / 2 = 61.
      c.img.Set(x, y, 1,
                c.Clamp(((a[1] + a[2]) / 2 + O(x, y, 2) + O(x, y, 0) + (b[1] + b[2]) / 2) / 2));
    }
  }
}

}  // namespace

// Rows are padded to a multiple of four bytes: five pixels of three samples take 16 bytes at 8
// bits and 32 bytes at 16 bits.
size_t RefStrideBytes(int width, int channels, bool wide) {
  if (!wide) return size_t((size_t(width) * channels * 8 + 31) / 32) * 4;
  return ((size_t(width) * channels + 1) / 2) * 2 * 2;
}

void RefArrangementTable(bool bgr, uint8_t table[16]) {
  for (int i = 0; i < 4; ++i) {
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < 2; ++y) {
        const char letter = kPatterns[i][2 * y + x];
        // Green is 1; red is 2 in blue-first order and 0 otherwise, blue the reverse. For pattern
        // 0, x = 1, y = 0 holds R, so the BGR table gets a 2 at index 2.
        const int pos = letter == 'G' ? 1 : (letter == 'R') == bgr ? 2 : 0;
        table[4 * i + 2 * x + y] = uint8_t(pos);
      }
    }
  }
}

void RefDemosaic(int method, const RefInput& in, std::vector<uint8_t>& out) {
  // Shifting the full range down gives the largest sample: 12 bits yield 65535 >> 4 = 4095. The
  // depth must not exceed 16 or 8 respectively, or the shift count turns negative.
  const int maxv = in.wide ? (65535 >> (16 - in.bit_depth)) : (255 >> (8 - in.bit_depth));
  Ctx c{in, Image{out, in.width, in.height, in.channels, in.wide, in.upside_down,
                  RefStrideBytes(in.width, in.channels, in.wide)},
        maxv};
  switch (method) {
    case 1: Vng(c); break;
    case 2: Edge(c); break;
    case 3: Ahd(c); break;
    default: Bilinear(c); break;
  }
}

}  // namespace demosaic_reference
