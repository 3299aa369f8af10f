#include "camsim/test_chart.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#include "camsim/frame_encode.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace camsim {
namespace {

bool Inside(float fx, float fy, const ChartPatch& p) { return fx >= p.x0 && fx < p.x1 && fy >= p.y0 && fy < p.y1; }

// Noise stronger than this would overflow the 32-bit arithmetic of NoiseLevels at 16
// bits; far beyond any sensor the simulator stands in for.
constexpr float kMaxNoise = 0.2f;

uint32_t FullScale(uint8_t bits) { return bits >= 16 ? 0xFFFFu : (1u << bits) - 1u; }

// The factor that turns the sum of two bytes less 255 (-255..255, triangular) into
// levels of `bits`, in 1/65536: a triangle of half-width 2.45 has unit spread.
int32_t NoiseFactor(float noise, uint8_t bits) {
  const float n = std::clamp(noise, 0.0f, kMaxNoise);
  return int32_t(n * float(FullScale(bits)) * 2.45f / 255.0f * 65536.0f + 0.5f);
}

// The hash seed of row `y` of frame `frame`.
uint32_t NoiseSeed(uint32_t y, uint64_t frame) {
  return (y + 0x3C6EF372u) * 0x85EBCA77u ^ uint32_t(frame) * 0x27D4EB2Fu ^ uint32_t(frame >> 32) * 0x165667B1u;
}

// Deterministic noise in levels for sample key `s` (3 x + channel) of a row: plain
// integer steps, so the loops over a row vectorise.
inline int32_t NoiseLevels(uint32_t s, uint32_t seed, int32_t factor) {
  uint32_t h = s * 0x9E3779B1u ^ seed;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  const int32_t t = int32_t(h & 0xFF) + int32_t((h >> 8) & 0xFF) - 255;
  return (t * factor + 32768) >> 16;
}

inline uint32_t AddClamped(uint32_t v, int32_t n, int32_t full) {
  return uint32_t(std::clamp(int32_t(v) + n, 0, full));
}

uint16_t Quantise(float v, uint8_t bits) {
  return uint16_t(std::clamp(v, 0.0f, 1.0f) * float(FullScale(bits)) + 0.5f);
}

// The complementary mosaic's cell at (x, y), 3 to 6 (ChartSample's channels).
uint32_t ComplementaryCell(uint32_t x, uint32_t y) { return 3 + 2 * (((y + 1) >> 1) & 1) + (x & 1); }

// The colour a cell of the mosaic sees: 0 red, 1 green, 2 blue, or a complementary cell.
uint32_t CellColour(uint32_t cfa, uint32_t x, uint32_t y) {
  if (cfa == kComplementaryMosaic) return ComplementaryCell(x, y);
  const char c = char(cfa >> (8 * (2 * (x & 1) + (y & 1))));
  return c == 'R' ? 0 : c == 'B' ? 2 : 1;
}

// The red, green and blue a complementary cell (3 to 6) sums: cyan is green + blue,
// yellow red + green, magenta red + blue.
struct CellWeights {
  float r, g, b;
};
constexpr CellWeights kComplementaryWeights[4] = {{1, 1, 2}, {1, 2, 0}, {0, 2, 1}, {2, 1, 1}};
// Through the library's conversion a complementary cell's sum comes out five times a
// primary's light, so the sensor reads a fifth of it; 1 % more, as the conversion's
// halvings round down and would leave white a level short of full scale.
constexpr float kComplementaryScale = 1.01f / 5.0f;

// The sensor's sample of colour `c` in `channel` (mono: luma), without noise.
uint16_t CleanSample(const ChartLayout& layout, const ChartRgb& c, uint32_t channel, uint8_t bits) {
  const float lr = c.r * layout.level, lg = c.g * layout.level, lb = c.b * layout.level;
  if (layout.mono) return Quantise(0.299f * lr + 0.587f * lg + 0.114f * lb, bits);
  if (channel >= 3) {
    const CellWeights& w = kComplementaryWeights[(channel - 3) & 3];
    return Quantise((w.r * lr + w.g * lg + w.b * lb) * kComplementaryScale, bits);
  }
  return Quantise(channel == 0 ? lr : channel == 1 ? lg : lb, bits);
}

// Which feature bands row `y` crosses and its place in the mosaic's rows (two, four
// for the complementary one): rows alike in this have the same samples outside the
// vertical ramp's columns.
uint32_t RowKey(uint32_t y, uint32_t height, bool complementary) {
  const float fy = (float(y) + 0.5f) / float(height);
  uint32_t key = (y & 1) << 7 | (complementary ? (y & 2) << 8 : 0);
  for (size_t i = 0; i < std::size(kChartMarker); ++i)
    if (fy >= kChartMarker[i].y0 && fy < kChartMarker[i].y1) key |= 1u << i;
  if (fy >= kPatchTop && fy < kPatchBottom) key |= 1u << 3;
  if (fy >= 0.30f && fy < 0.50f) key |= 1u << 4;
  if (fy >= 0.55f && fy < 0.65f) key |= 1u << 6;
  if (fy >= 0.30f && fy < 0.95f) key |= 1u << 8;  // the vertical ramp's rows
  return key;
}

bool IsRaw(PixelEncoding e) {
  return e == PixelEncoding::kRaw8 || e == PixelEncoding::kRaw16 || e == PixelEncoding::kRaw16Rotated ||
         e == PixelEncoding::kRaw12Packed;
}

// The scene a picture of `g` shows through `window`: its size and the picture's place in it.
ChartWindow SceneOf(const FrameGeometry& g, const ChartWindow& window) {
  if (window.scene_width == 0 || window.scene_height == 0) return {0, 0, g.width, g.height};
  return window;
}

// The sample of the clean chart the encoder asks for at (x, y) of the scene `s`.
uint16_t EncodedCleanSample(const FrameGeometry& g, const ChartLayout& layout, const ChartWindow& s, uint32_t x,
                            uint32_t y, uint32_t channel, uint8_t bits) {
  const ChartRgb c = ChartColour(x, y, s.scene_width, s.scene_height);
  if (IsRaw(g.encoding)) return CleanSample(layout, c, layout.mono ? 0 : CellColour(layout.cfa, x, y), bits);
  if (g.encoding == PixelEncoding::kRgb888) return CleanSample(layout, c, channel, bits);
  // YUV, full-range BT.601 from the chart's own colour; a mono sensor has no chroma.
  if (layout.mono) return channel == 0 ? CleanSample(layout, c, 0, bits) : uint16_t(1u << (bits - 1));
  const float r = float(CleanSample(layout, c, 0, 16)) / 65535.0f;
  const float gr = float(CleanSample(layout, c, 1, 16)) / 65535.0f;
  const float b = float(CleanSample(layout, c, 2, 16)) / 65535.0f;
  const float luma = 0.299f * r + 0.587f * gr + 0.114f * b;
  const float v = channel == 0 ? luma : channel == 1 ? 0.5f + (b - luma) * 0.564f : 0.5f + (r - luma) * 0.713f;
  return Quantise(v, bits);
}

// The noise of a row, `count` keys: key i = 3 i + `cells`[i & 1] (a raw row; the
// cells' colours, 0 for mono), or i itself with `cells` null (a row of RGB bytes: byte
// i is channel i % 3 of pixel i / 3). The plain form; the vector form below must equal it.
void NoiseRowPlain(int32_t* out, uint32_t count, const uint32_t* cells, uint32_t seed, int32_t factor) {
  for (uint32_t i = 0; i < count; ++i)
    out[i] = NoiseLevels(cells != nullptr ? 3 * i + cells[i & 1] : i, seed, factor);
}

// p[i] += n[i] for bytes (saturating), and for little-endian words clamped to `full`.
void AddBytesPlain(uint8_t* p, const int32_t* n, size_t count) {
  for (size_t i = 0; i < count; ++i) p[i] = uint8_t(AddClamped(p[i], n[i], 255));
}

void AddWordsPlain(uint8_t* p, const int32_t* n, size_t count, int32_t full) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = AddClamped(uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8, n[i], full);
    p[2 * i] = uint8_t(v);
    p[2 * i + 1] = uint8_t(v >> 8);
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void NoiseRowAvx2(int32_t* out, uint32_t count, const uint32_t* cells,
                                                  uint32_t seed, int32_t factor) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Keys of lanes 0..7 at i = 0, and their step per 8 lanes.
  const __m256i first = cells != nullptr
                            ? _mm256_add_epi32(_mm256_mullo_epi32(lane, _mm256_set1_epi32(3)),
                                               _mm256_setr_epi32(int(cells[0]), int(cells[1]), int(cells[0]),
                                                                 int(cells[1]), int(cells[0]), int(cells[1]),
                                                                 int(cells[0]), int(cells[1])))
                            : lane;
  const __m256i step = _mm256_set1_epi32(cells != nullptr ? 24 : 8);
  const __m256i k1 = _mm256_set1_epi32(int(0x9E3779B1u)), k2 = _mm256_set1_epi32(int(0x2C1B3C6Du));
  const __m256i vseed = _mm256_set1_epi32(int(seed)), byte = _mm256_set1_epi32(0xFF);
  const __m256i bias = _mm256_set1_epi32(255), vfactor = _mm256_set1_epi32(factor),
                half = _mm256_set1_epi32(32768);
  __m256i key = first;
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8, key = _mm256_add_epi32(key, step)) {
    __m256i h = _mm256_xor_si256(_mm256_mullo_epi32(key, k1), vseed);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    h = _mm256_mullo_epi32(h, k2);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 13));
    const __m256i t = _mm256_sub_epi32(
        _mm256_add_epi32(_mm256_and_si256(h, byte), _mm256_and_si256(_mm256_srli_epi32(h, 8), byte)), bias);
    const __m256i n = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(t, vfactor), half), 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), n);
  }
  for (; i < count; ++i) out[i] = NoiseLevels(cells != nullptr ? 3 * i + cells[i & 1] : i, seed, factor);
}

__attribute__((target("avx2"))) void AddBytesAvx2(uint8_t* p, const int32_t* n, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i v = _mm256_add_epi32(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i))),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i)));
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(words, words));
  }
  AddBytesPlain(p + i, n + i, count - i);
}

__attribute__((target("avx2"))) void AddWordsAvx2(uint8_t* p, const int32_t* n, size_t count, int32_t full) {
  const __m256i top = _mm256_set1_epi32(full);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i v = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i))),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i)));
    v = _mm256_min_epi32(v, top);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * i),
                     _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
  }
  AddWordsPlain(p + 2 * i, n + i, count - i, full);
}
#endif

std::atomic<bool> g_plain_noise_only{false};

bool VectorNoise() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && !g_plain_noise_only.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

void AddBytes(uint8_t* p, const int32_t* n, size_t count) {
#if defined(__x86_64__)
  if (VectorNoise()) return AddBytesAvx2(p, n, count);
#endif
  AddBytesPlain(p, n, count);
}

void AddWords(uint8_t* p, const int32_t* n, size_t count, int32_t full) {
#if defined(__x86_64__)
  if (VectorNoise()) return AddWordsAvx2(p, n, count, full);
#endif
  AddWordsPlain(p, n, count, full);
}

void NoiseRow(int32_t* out, uint32_t count, const uint32_t* cells, uint32_t seed, int32_t factor) {
#if defined(__x86_64__)
  if (VectorNoise()) return NoiseRowAvx2(out, count, cells, seed, factor);
#endif
  NoiseRowPlain(out, count, cells, seed, factor);
}

}  // namespace

ChartRgb ChartColour(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return {};
  // Pixel centres, so that a feature covers the same pixels at every size.
  const float fx = (float(x) + 0.5f) / float(width), fy = (float(y) + 0.5f) / float(height);
  if (fy < kChartMarker[0].y1) {
    for (const ChartPatch& m : kChartMarker)
      if (Inside(fx, fy, m)) return m.colour;
    if (fy >= kPatchTop && fy < kPatchBottom && fx >= kPatchLeft) {
      const int i = int((fx - kPatchLeft) / kPatchWidth);
      if (i < 8 && Inside(fx, fy, kChartPatches[i])) return kChartPatches[i].colour;
    }
  }
  if (fy >= 0.30f && fy < 0.50f && fx >= 0.30f && fx < 0.80f) {
    const bool on = fx < 0.55f ? (x & 1) == 0 : (y & 1) == 0;
    const float v = on ? 1.0f : 0.0f;
    return {v, v, v};
  }
  if (fy >= 0.55f && fy < 0.65f && fx >= 0.05f && fx < 0.80f) {
    const float v = (fx - 0.05f) / 0.75f;
    return {v, v, v};
  }
  if (fx >= 0.88f && fx < 0.95f && fy >= 0.30f && fy < 0.95f) {
    const float v = (fy - 0.30f) / 0.65f;
    return {v, v, v};
  }
  return {kChartGround, kChartGround, kChartGround};
}

uint16_t ChartSample(const ChartLayout& layout, uint32_t x, uint32_t y, uint32_t channel, uint32_t width,
                     uint32_t height, uint64_t frame, uint8_t bits) {
  const uint16_t clean = CleanSample(layout, ChartColour(x, y, width, height), channel, bits);
  if (layout.noise <= 0) return clean;
  const int32_t n = NoiseLevels(3 * x + channel, NoiseSeed(y, frame), NoiseFactor(layout.noise, bits));
  return uint16_t(AddClamped(clean, n, int32_t(FullScale(bits))));
}

std::vector<uint8_t> EncodeCleanChart(const FrameGeometry& g, const ChartLayout& layout, const ChartWindow& window) {
  const uint32_t w = g.width, h = g.height;
  std::vector<uint8_t> out(PixelBytes(g));  // the packing filler stays 0
  if (w == 0 || h == 0) return out;
  const ChartWindow s = SceneOf(g, window);
  const size_t row_bytes = RowBytes(g);
  const auto sample = [&](uint32_t x, uint32_t y, uint32_t channel, uint8_t bits) {
    return EncodedCleanSample(g, layout, s, s.x + x, s.y + y, channel, bits);
  };
  // The vertical ramp's columns, widened to whole pixel pairs: the only samples that
  // differ between rows of the same key.
  uint32_t ramp_from = w, ramp_to = w;
  for (uint32_t x = 0; x < w; ++x) {
    const float fx = (float(s.x + x) + 0.5f) / float(s.scene_width);
    if (fx >= 0.88f && ramp_from == w) ramp_from = x;
    if (fx >= 0.95f) {
      ramp_to = x;
      break;
    }
  }
  ramp_from &= ~1u;
  ramp_to = std::min(w, (ramp_to + 1) & ~1u);
  // Each distinct row is encoded once and copied to the rows alike: a frame of tens of
  // megapixels costs little more than writing it.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> rows;
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t key = RowKey(s.y + y, s.scene_height, !layout.mono && layout.cfa == kComplementaryMosaic);
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == key; });
    uint8_t* dst = out.data() + size_t(y) * row_bytes;
    if (it == rows.end()) {
      EncodeRowSpan(g, y, 0, w, dst, sample);
      rows.emplace_back(key, std::vector<uint8_t>(dst, dst + row_bytes));
      continue;
    }
    std::memcpy(dst, it->second.data(), row_bytes);
    if ((key & (1u << 8)) != 0 && ramp_from < ramp_to) EncodeRowSpan(g, y, ramp_from, ramp_to, dst, sample);
  }
  return out;
}

void AddChartNoise(const FrameGeometry& g, const ChartLayout& layout, uint64_t frame, std::span<uint8_t> pixels,
                   const ChartWindow& window) {
  if (layout.noise <= 0 || pixels.size() < PixelBytes(g)) return;
  const ChartWindow s = SceneOf(g, window);
  const size_t row_bytes = RowBytes(g);
  const uint32_t w = g.width;
  const bool rgb = g.encoding == PixelEncoding::kRgb888, yuv = g.encoding == PixelEncoding::kUyvy ||
                                                                g.encoding == PixelEncoding::kVuyy;
  const uint8_t bits = g.encoding == PixelEncoding::kRaw16 || g.encoding == PixelEncoding::kRaw16Rotated ? g.bits
                       : g.encoding == PixelEncoding::kRaw12Packed                                         ? 12
                                                                                                          : 8;
  const int32_t factor = NoiseFactor(layout.noise, bits), full = int32_t(FullScale(bits));
  // One row of noise levels, then added to the row's samples.
  std::vector<int32_t> noise(size_t(w) * (rgb || yuv ? 3 : 1));
  int32_t* n = noise.data();
  for (uint32_t y = 0; y < g.height; ++y) {
    uint8_t* p = pixels.data() + size_t(y) * row_bytes;
    // The key of a raw sample is 3 x + its cell's colour (0 for mono).
    const uint32_t cells[2] = {layout.mono ? 0 : CellColour(layout.cfa, s.x, s.y + y),
                               layout.mono ? 0 : CellColour(layout.cfa, s.x + 1, s.y + y)};
    NoiseRow(n, uint32_t(noise.size()), rgb || yuv ? nullptr : cells, NoiseSeed(y, frame), factor);
    switch (g.encoding) {
      case PixelEncoding::kRaw8:
      case PixelEncoding::kRgb888: AddBytes(p, n, noise.size()); break;
      case PixelEncoding::kRaw16: AddWords(p, n, w, full); break;
      case PixelEncoding::kRaw16Rotated:
        for (uint32_t x = 0; x < w; ++x) {
          const uint16_t v = Rotr16(uint16_t(p[2 * x] | p[2 * x + 1] << 8), 12);
          const uint16_t r = Rotr16(uint16_t(AddClamped(v, n[x], full)), 4);
          p[2 * x] = uint8_t(r);
          p[2 * x + 1] = uint8_t(r >> 8);
        }
        break;
      case PixelEncoding::kRaw12Packed:
        for (uint32_t x = 0; x < w; x += 2, p += 3) {
          const uint32_t a = AddClamped(uint32_t(p[0]) | uint32_t(p[1] & 0x0F) << 8, n[x], 4095);
          uint32_t b = uint32_t(p[1] >> 4) | uint32_t(p[2]) << 4;
          if (x + 1 < w) b = AddClamped(b, n[x + 1], 4095);
          p[0] = uint8_t(a);
          p[1] = uint8_t((a >> 8) | ((b & 0x0F) << 4));
          p[2] = uint8_t(b >> 4);
        }
        break;
      case PixelEncoding::kUyvy:
      case PixelEncoding::kVuyy: {
        // Byte offsets of chroma 1 (U), chroma 2 (V), the even and the odd pixel's luma; key
        // 3 x + channel.
        const bool uyvy = g.encoding == PixelEncoding::kUyvy;
        const uint32_t c1 = uyvy ? 0 : 1, c2 = uyvy ? 2 : 0, y0 = uyvy ? 1 : 3, y1 = uyvy ? 3 : 2;
        for (uint32_t x = 0; x < w; x += 2, p += 4) {
          p[y0] = uint8_t(AddClamped(p[y0], n[3 * x], 255));
          if (x + 1 < w) p[y1] = uint8_t(AddClamped(p[y1], n[3 * (x + 1)], 255));
          if (layout.mono) continue;  // a mono sensor has no chroma to disturb
          p[c1] = uint8_t(AddClamped(p[c1], n[3 * x + 1], 255));
          p[c2] = uint8_t(AddClamped(p[c2], n[3 * x + 2], 255));
        }
        break;
      }
    }
  }
}

void SetPlainChartNoiseForTesting(bool plain) { g_plain_noise_only.store(plain, std::memory_order_relaxed); }

std::vector<uint8_t> EncodeChart(const FrameGeometry& g, const ChartLayout& layout, uint64_t frame,
                                 const ChartWindow& window) {
  std::vector<uint8_t> out = EncodeCleanChart(g, layout, window);
  AddChartNoise(g, layout, frame, out, window);
  return out;
}

}  // namespace camsim
