// Reduction of a 24-bit image to 2, 16 or 256 colours with the NeuQuant
// neural-network quantizer (Dekker, 1994), in integer arithmetic throughout.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "dib.h"
#include "dib_pixels.h"

namespace kestrix {
namespace {

constexpr int kCycles = 100;            // learning cycles: the samples form this many groups
constexpr int kSampleFactor = 10;
constexpr int kNetBiasShift = 4;        // colour values carry 4 fraction bits
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kRadiusDec = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);
constexpr std::array<size_t, 3> kPrimes = {499, 491, 487};
constexpr size_t kLastPrime = 503;

class NeuQuant {
 public:
  explicit NeuQuant(int size) : size_(size), net_(size), bias_(size, 0), freq_(size, kIntBias / size) {
    for (int i = 0; i < size; ++i) {
      const int v = (i << (kNetBiasShift + 8)) / size;
      net_[i] = {v, v, v, i};
    }
    radpower_.resize(size_t(size >> 3) + 1);
  }

  // Learns from the flat byte sequence `p` of `length` bytes read as B, G, R triples.
  void Learn(const uint8_t* p, size_t length) {
    const int alphaDec = 30 + (kSampleFactor - 1) / 3;
    size_t samples = length / (3 * kSampleFactor);
    size_t step = 3 * kLastPrime;
    for (size_t prime : kPrimes) {
      if (length % prime != 0) {
        step = 3 * prime;
        break;
      }
    }
    // Too few samples for one per group: learn every pixel once, in order.
    if (samples < size_t(kCycles)) {
      samples = length / 3;
      step = 3;
    }
    const size_t delta = std::max<size_t>(1, samples / kCycles);
    int alpha = kInitAlpha;
    int radius = (size_ >> 3) * kRadiusBias;
    int rad = RadiusOf(radius);
    SetRadPower(rad, alpha);
    size_t pix = 0;
    for (size_t i = 1; i <= samples; ++i) {
      // Reads past the end (row padding leaves a length that is not a multiple
      // of three) wrap to the start instead of leaving the block.
      const int b = p[pix % length] << kNetBiasShift;
      const int g = p[(pix + 1) % length] << kNetBiasShift;
      const int r = p[(pix + 2) % length] << kNetBiasShift;
      const int j = Contest(b, g, r);
      AlterSingle(alpha, j, b, g, r);
      if (rad != 0) AlterNeighbours(rad, j, b, g, r);
      pix = (pix + step) % length;
      if (i % delta == 0) {
        alpha -= alpha / alphaDec;
        radius -= radius / kRadiusDec;
        rad = RadiusOf(radius);
        SetRadPower(rad, alpha);
      }
    }
    for (auto& n : net_) {
      for (int c = 0; c < 3; ++c) n[c] = std::clamp((n[c] + (1 << (kNetBiasShift - 1))) >> kNetBiasShift, 0, 255);
    }
  }

  // Colour i of the table is neuron i.
  RGBQUAD Colour(int i) const {
    return RGBQUAD{uint8_t(net_[i][0]), uint8_t(net_[i][1]), uint8_t(net_[i][2]), 0};
  }

  // Sorts the neurons by green and builds the green index (call once after Learn).
  void BuildIndex() {
    int previous = 0, start = 0;
    for (int i = 0; i < size_; ++i) {
      int smallPos = i, smallVal = net_[i][1];
      for (int j = i + 1; j < size_; ++j) {
        if (net_[j][1] < smallVal) {
          smallPos = j;
          smallVal = net_[j][1];
        }
      }
      std::swap(net_[i], net_[smallPos]);
      if (smallVal != previous) {
        index_[previous] = (start + i) >> 1;
        for (int j = previous + 1; j < smallVal; ++j) index_[j] = i;
        previous = smallVal;
        start = i;
      }
    }
    index_[previous] = (start + size_ - 1) >> 1;
    for (int j = previous + 1; j < 256; ++j) index_[j] = size_ - 1;
  }

  // Colour index of the neuron nearest (sum of absolute differences) to b, g, r.
  int Search(int b, int g, int r) const {
    int bestD = 1000, best = -1;
    int i = index_[g], j = i - 1;
    while (i < size_ || j >= 0) {
      if (i < size_) {
        const auto& n = net_[i];
        int dist = n[1] - g;
        if (dist >= bestD) {
          i = size_;
        } else {
          ++i;
          Consider(n, std::abs(dist), b, r, bestD, best);
        }
      }
      if (j >= 0) {
        const auto& n = net_[j];
        int dist = g - n[1];
        if (dist >= bestD) {
          j = -1;
        } else {
          --j;
          Consider(n, std::abs(dist), b, r, bestD, best);
        }
      }
    }
    return best;
  }

 private:
  static int RadiusOf(int radius) {
    const int rad = radius >> kRadiusBiasShift;
    return rad <= 1 ? 0 : rad;
  }

  void SetRadPower(int rad, int alpha) {
    for (int i = 0; i < rad; ++i) {
      radpower_[size_t(i)] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
    }
  }

  static void Consider(const std::array<int, 4>& n, int dist, int b, int r, int& bestD, int& best) {
    dist += std::abs(n[0] - b);
    if (dist >= bestD) return;
    dist += std::abs(n[2] - r);
    if (dist < bestD) {
      bestD = dist;
      best = n[3];
    }
  }

  int Contest(int b, int g, int r) {
    int bestD = std::numeric_limits<int>::max(), bestBiasD = bestD, bestPos = -1, bestBiasPos = -1;
    for (int i = 0; i < size_; ++i) {
      const auto& n = net_[i];
      const int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
      if (dist < bestD) {
        bestD = dist;
        bestPos = i;
      }
      const int biasDist = dist - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
      if (biasDist < bestBiasD) {
        bestBiasD = biasDist;
        bestBiasPos = i;
      }
      const int betaFreq = freq_[i] >> kBetaShift;
      freq_[i] -= betaFreq;
      bias_[i] += betaFreq << kGammaShift;
    }
    freq_[bestPos] += kBeta;
    bias_[bestPos] -= kBetaGamma;
    return bestBiasPos;
  }

  void AlterSingle(int alpha, int i, int b, int g, int r) {
    auto& n = net_[i];
    n[0] -= (alpha * (n[0] - b)) / kInitAlpha;
    n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
    n[2] -= (alpha * (n[2] - r)) / kInitAlpha;
  }

  void AlterNeighbours(int rad, int i, int b, int g, int r) {
    const int lo = std::max(i - rad, -1), hi = std::min(i + rad, size_);
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
      const int64_t a = radpower_[size_t(m++)];
      if (j < hi) Pull(net_[j++], a, b, g, r);
      if (k > lo) Pull(net_[k--], a, b, g, r);
    }
  }

  static void Pull(std::array<int, 4>& n, int64_t a, int b, int g, int r) {
    n[0] -= int(a * (n[0] - b) / kAlphaRadBias);
    n[1] -= int(a * (n[1] - g) / kAlphaRadBias);
    n[2] -= int(a * (n[2] - r) / kAlphaRadBias);
  }

  int size_;
  std::vector<std::array<int, 4>> net_;  // B, G, R with 4 fraction bits; [3] = colour index
  std::vector<int> bias_;
  std::vector<int> freq_;
  std::vector<int> radpower_;
  std::array<int, 256> index_{};
};

}  // namespace

// Replaces a 24-bit `dib` by its 2-, 16- or 256-colour form.
bool DibQuantize24(Dib& dib, int targetBitCount) noexcept {
  if (!dib || dib.bitCount() != 24) return false;
  const int colours = 1 << targetBitCount;
  try {
    NeuQuant net(colours);
    const size_t stride = DibStride(dib), w = dib.width(), h = dib.height();
    const uint8_t* bits = DibGetBits(dib);
    net.Learn(bits, stride * h);
    Dib out = DibAllocateLike(dib, w, h, targetBitCount);
    if (!out) return false;
    out.header().biClrUsed = uint32_t(colours);
    out.header().biClrImportant = 0;
    RGBQUAD* table = DibColours(out);
    for (int i = 0; i < colours; ++i) table[i] = net.Colour(i);
    net.BuildIndex();
    uint8_t* dbits = DibGetBits(out);
    const size_t ds = DibStride(out);
    for (size_t y = 0; y < h; ++y) {
      const uint8_t* s = pixels::Row(bits, stride, y);
      uint8_t* d = pixels::Row(dbits, ds, y);
      std::memset(d, 0, ds);
      for (size_t x = 0; x < w; ++x) {
        const int index = net.Search(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
        pixels::SetIndex(d, targetBitCount, x, unsigned(std::max(index, 0)));
      }
    }
    dib = std::move(out);
    return true;
  } catch (...) {  // memory for the network: the image stays as it is
    return false;
  }
}

}  // namespace kestrix
