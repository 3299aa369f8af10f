// The 128-bit (SSSE3) and 256-bit (AVX2) forms of the colour matrix run. Only the
// functions here are compiled for those instruction sets; they run only when the
// processor has them.
//
// A block is 16 pixels. Its samples are split by byte shuffles into one plane per
// sample position (16-bit lanes) and limited to top; the matrix gives 32-bit sums,
// from 16-bit multiply-adds when every coefficient and top fit in int16, else from
// 32-bit products. The results are clamped, then looked up one by one (on this
// machine's AVX2 cores faster than gathering 32-bit words) or narrowed, and shuffled
// back into pixels. The matrix is applied by position, not by colour: its rows and
// columns are reordered once per run for the sample order, so the blocks know no
// order. 32-bit sums are exact only for matrices MatrixFitsInt32 accepts; other runs,
// and the pixels after the last whole block, go through the plain form.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "kernels/colour_matrix_rows.h"
#include "kernels/demosaic_bilinear_means.h"
#include "kernels/simd_lanes.h"

// Whole functions for an instruction set; the helpers they call are the always-inline
// OSTREL_TARGET_* ones.
#define OSTREL_SSSE3 __attribute__((target("ssse3")))
#define OSTREL_AVX2 __attribute__((target("avx2")))
// The loops over planes, lanes and masks are unrolled so that vectors stay in registers
// and masks are constants; -O2 keeps them as loops over arrays in memory.
#define OSTREL_UNROLL _Pragma("GCC unroll 16")

namespace ostrel {
namespace {

using simd::Lanes128;

constexpr int32_t kBlock = 16;
using Mask = std::array<int8_t, 16>;
constexpr int8_t kNone = -128;  // pshufb: a zero byte

// ---- Shuffle masks, computed at compile time per pixel layout ----

// Pixels of C samples of S bytes to planes of eight 16-bit lanes. Half h of the block
// (pixels 8h..8h+7) lies in the input vectors First(h) .. First(h) + kSpan - 1;
// mask[c][h][i] moves the bytes of sample position c found in vector First(h) + i.
template <int C, int S>
struct SplitMasks {
  static constexpr int First(int h) { return 8 * h * C * S / 16; }
  static constexpr int Span() {
    int span = 0;
    for (int h = 0; h < 2; ++h) {
      const int end = (8 * (h + 1) * C * S + 15) / 16;
      span = end - First(h) > span ? end - First(h) : span;
    }
    return span;
  }
  static constexpr int kSpan = Span();
  std::array<std::array<std::array<Mask, kSpan>, 2>, 3> mask{};
};

template <int C, int S>
constexpr SplitMasks<C, S> MakeSplitMasks() {
  SplitMasks<C, S> m{};
  for (int c = 0; c < 3; ++c)
    for (int h = 0; h < 2; ++h)
      for (int i = 0; i < SplitMasks<C, S>::kSpan; ++i)
        for (int j = 0; j < 16; ++j) {
          const int pixel = 8 * h + j / 2, byte = j % 2;
          const int from = (pixel * C + c) * S + byte - 16 * (SplitMasks<C, S>::First(h) + i);
          const bool inside = byte < S && from >= 0 && from < 16;
          m.mask[c][h][i][j] = inside ? static_cast<int8_t>(from) : kNone;
        }
  return m;
}

// Planes of Out samples (S bytes: one vector of 16 for bytes, two of 8 for 16-bit
// samples) back to pixels of C samples. Output vector o takes position c from plane
// vector PlaneOf(o) through mask[o][c]; keep marks the fourth samples a store keeps.
template <int C, int S>
struct MergeMasks {
  static constexpr int kOut = C * S;
  static constexpr int PlaneOf(int o) { return S == 1 ? 0 : o / C; }
  std::array<std::array<Mask, 3>, kOut> mask{};
  Mask keep{};
};

template <int C, int S>
constexpr MergeMasks<C, S> MakeMergeMasks() {
  MergeMasks<C, S> m{};
  for (int o = 0; o < MergeMasks<C, S>::kOut; ++o)
    for (int j = 0; j < 16; ++j) {
      const int at = 16 * o + j;
      const int pixel = at / (C * S), sample = (at / S) % C, byte = at % S;
      if (o == 0) m.keep[j] = sample == 3 ? int8_t{-1} : int8_t{0};
      for (int c = 0; c < 3; ++c) {
        const int lane = pixel - 8 * MergeMasks<C, S>::PlaneOf(o) * (S - 1);
        m.mask[o][c][j] = sample == c ? static_cast<int8_t>(lane * S + byte) : kNone;
      }
    }
  return m;
}

// The low S bytes of each 32-bit lane, moved to bytes 4 S n .. 4 S n + 4 S - 1; OR-ing
// the results for n = 0, 1, ... packs runs of lanes into samples with truncation.
constexpr Mask NarrowMask(int s, int n) {
  Mask m{};
  for (int j = 0; j < 16; ++j) {
    const int within = j - 4 * s * n;
    m[j] = within >= 0 && within < 4 * s ? static_cast<int8_t>(4 * (within / s) + within % s) : kNone;
  }
  return m;
}

template <int C, int S>
constexpr auto kSplit = MakeSplitMasks<C, S>();
template <int C, int S>
constexpr auto kMerge = MakeMergeMasks<C, S>();
template <int S>
constexpr std::array<Mask, 4> kNarrow = {NarrowMask(S, 0), NarrowMask(S, 1), NarrowMask(S, 2), NarrowMask(S, 3)};

OSTREL_TARGET_SSSE3 inline __m128i Load(const Mask& m) { return Lanes128::Load(m.data()); }
OSTREL_TARGET_SSSE3 inline __m128i Shuffle(__m128i v, const Mask& m) { return _mm_shuffle_epi8(v, Load(m)); }

// ---- Run set-up shared by both forms ----

// The matrix by sample position: row and column p belong to the colour at p. For
// 16-bit products (every coefficient and top within int16: `pairs`), pair[p] holds
// row p's first two coefficients as alternate 16-bit lanes of a 32-bit word and
// third[p] its last one beside a zero. `lanes` repeats each of the 15 words across
// a vector, for either form to load.
constexpr int kPair = 9, kThird = 12, kWords = 15;
struct PositionMatrix {
  int32_t q[9];
  bool pairs;
  alignas(32) int32_t lanes[kWords][8];
};

PositionMatrix ByPosition(const int32_t* q, bool bgr, uint32_t top) {
  const int colour_at[3] = {bgr ? 2 : 0, 1, bgr ? 0 : 2};
  PositionMatrix m{};
  m.pairs = top <= 32767;
  int32_t words[kWords];
  for (int p = 0; p < 3; ++p)
    for (int j = 0; j < 3; ++j) {
      const int32_t c = q[3 * colour_at[p] + colour_at[j]];
      m.q[3 * p + j] = words[3 * p + j] = c;
      m.pairs = m.pairs && c >= -32768 && c <= 32767;
    }
  for (int p = 0; p < 3; ++p) {
    words[kPair + p] = static_cast<int32_t>((uint32_t(m.q[3 * p]) & 0xFFFF) | uint32_t(m.q[3 * p + 1]) << 16);
    words[kThird + p] = static_cast<int32_t>(uint32_t(m.q[3 * p + 2]) & 0xFFFF);
  }
  for (int w = 0; w < kWords; ++w)
    for (int32_t& lane : m.lanes[w]) lane = words[w];
  return m;
}

// Where output sample s of a three-sample block comes from: index[s % 3][Entry[s]].
template <int (*Pixel)(int)>
constexpr std::array<int, 3 * kBlock> MakeEntries() {
  std::array<int, 3 * kBlock> entry{};
  for (int i = 0; i < kBlock; ++i) {
    const int pixel = Pixel == nullptr ? i : Pixel(i);
    for (int p = 0; p < 3; ++p) entry[3 * pixel + p] = i;
  }
  return entry;
}

// Sixteen consecutive byte samples First.. of a three-sample block, each looked up
// straight into its lane (an insert from memory): one load and one vector operation a
// sample, where a byte store per sample kept the memory ports (three a cycle for loads
// and stores together) the limit.
template <int (*Pixel)(int), int First, int... J>
OSTREL_TARGET_AVX2 inline __m128i LookUpVector(const uint8_t* table, const uint32_t (&index)[3][kBlock],
                                                std::integer_sequence<int, J...>) {
  constexpr auto entry = MakeEntries<Pixel>();
  // A pixel pair's entries are neighbours: one 64-bit load serves both.
  using Word = uint64_t __attribute__((may_alias));
  const auto at = [&](int s) {
    const int e = entry[s];
    const uint64_t word = *reinterpret_cast<const Word*>(&index[s % 3][e & ~1]);
    return uint32_t(word >> (32 * (e & 1)));
  };
  // Two chains of inserts, lanes 0..7 and 8..15: each insert waits for the one before.
  __m128i v[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
  ((v[J / 8] = _mm_insert_epi8(v[J / 8], table[at(First + J)], J)), ...);
  return _mm_or_si128(v[0], v[1]);
}

template <typename Out, int C, int (*Pixel)(int) = nullptr>
OSTREL_TARGET_AVX2 inline void LookUpBlock256(Out* dst, const Out* table, const uint32_t (&index)[3][kBlock]);

// Looks up the block's results, index[p][i] for sample position p of pixel i, and
// writes the pixels sample by sample. (Measured: joining a pixel's entries into one
// store, or forcing the indices through memory, is slower here; 64-bit words of
// eight samples built in registers are slower too.)
// `Pixel` maps an entry of index[p] to its pixel in the block.
template <typename Out, int C, int (*Pixel)(int) = nullptr>
OSTREL_LANE_INLINE inline void LookUpBlock(Out* dst, const Out* table, const uint32_t (&index)[3][kBlock]) {
  OSTREL_UNROLL
  for (int i = 0; i < kBlock; ++i) {
    const int at = Pixel == nullptr ? i : Pixel(i);
    OSTREL_UNROLL
    for (int p = 0; p < 3; ++p) dst[at * C + p] = table[index[p][i]];
  }
}

// The 256-bit form's look-up: three-sample byte pixels leave as three 16-byte vectors;
// others as LookUpBlock writes them (a fourth sample keeps its value).
template <typename Out, int C, int (*Pixel)(int)>
OSTREL_TARGET_AVX2 inline void LookUpBlock256(Out* dst, const Out* table, const uint32_t (&index)[3][kBlock]) {
  if constexpr (C == 3 && sizeof(Out) == 1) {
    const auto lanes = std::make_integer_sequence<int, 16>();
    // All looked up before any is stored: a store through dst could be to the indices.
    const __m128i v0 = LookUpVector<Pixel, 0>(table, index, lanes);
    const __m128i v1 = LookUpVector<Pixel, 16>(table, index, lanes);
    const __m128i v2 = LookUpVector<Pixel, 32>(table, index, lanes);
    auto* bytes = reinterpret_cast<uint8_t*>(dst);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), v0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16), v1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 32), v2);
  } else {
    LookUpBlock<Out, C, Pixel>(dst, table, index);
  }
}

// ---- 128-bit form ----

// The block's 16 pixels as planes: planes[c][h] holds pixels 8h..8h+7 of position c
// in 16-bit lanes, limited to top.
template <typename In, int C>
OSTREL_TARGET_SSSE3 inline void SplitBlock128(const In* src, __m128i top16, __m128i planes[3][2]) {
  constexpr int S = sizeof(In);
  constexpr auto& m = kSplit<C, S>;
  __m128i v[C * S];
  OSTREL_UNROLL
  for (int o = 0; o < C * S; ++o) v[o] = Lanes128::Load(reinterpret_cast<const uint8_t*>(src) + 16 * o);
  OSTREL_UNROLL
  for (int c = 0; c < 3; ++c)
    OSTREL_UNROLL
    for (int h = 0; h < 2; ++h) {
      __m128i plane = Shuffle(v[m.First(h)], m.mask[c][h][0]);
      OSTREL_UNROLL
      for (int i = 1; i < m.kSpan; ++i) plane = _mm_or_si128(plane, Shuffle(v[m.First(h) + i], m.mask[c][h][i]));
      planes[c][h] = Lanes128::MinU16(plane, top16);
    }
}

// Writes the planes (Out samples) as pixels; a fourth sample keeps its value.
template <typename Out, int C>
OSTREL_TARGET_SSSE3 inline void MergeBlock(Out* dst, const __m128i planes[3][2]) {
  constexpr int S = sizeof(Out);
  constexpr auto& m = kMerge<C, S>;
  auto* bytes = reinterpret_cast<uint8_t*>(dst);
  OSTREL_UNROLL
  for (int o = 0; o < m.kOut; ++o) {
    const int p = m.PlaneOf(o);
    __m128i v = _mm_or_si128(_mm_or_si128(Shuffle(planes[0][p], m.mask[o][0]), Shuffle(planes[1][p], m.mask[o][1])),
                             Shuffle(planes[2][p], m.mask[o][2]));
    if constexpr (C == 4) v = _mm_or_si128(v, _mm_and_si128(Lanes128::Load(bytes + 16 * o), Load(m.keep)));
    Lanes128::Store(bytes + 16 * o, v);
  }
}

// PositionMatrix::lanes as vectors.
struct Coefficients128 {
  __m128i w[kWords];
};

OSTREL_TARGET_SSSE3 inline __m128i Clamp128(__m128i sum, __m128i top) {
  return Lanes128::Min32(Lanes128::Max32(_mm_srai_epi32(sum, 14), _mm_setzero_si128()), top);
}

// Row results in 32-bit lanes, v[p][n] for pixels 4n..4n+3, clamped. 32-bit products
// (SSSE3 has no 32-bit multiply: two 32 x 32 -> 64-bit ones per vector).
OSTREL_TARGET_SSSE3 inline void Matrix128(const Coefficients128& k, const __m128i planes[3][2], __m128i top,
                                          __m128i v[3][4]) {
  const __m128i zero = _mm_setzero_si128();
  __m128i in[3][4];
  OSTREL_UNROLL
  for (int c = 0; c < 3; ++c)
    OSTREL_UNROLL
    for (int h = 0; h < 2; ++h) {
      in[c][2 * h] = _mm_unpacklo_epi16(planes[c][h], zero);
      in[c][2 * h + 1] = _mm_unpackhi_epi16(planes[c][h], zero);
    }
  OSTREL_UNROLL
  for (int p = 0; p < 3; ++p)
    OSTREL_UNROLL
    for (int n = 0; n < 4; ++n) {
      const __m128i sum = _mm_add_epi32(
          _mm_add_epi32(Lanes128::MulLo32(k.w[3 * p], in[0][n]), Lanes128::MulLo32(k.w[3 * p + 1], in[1][n])),
          Lanes128::MulLo32(k.w[3 * p + 2], in[2][n]));
      v[p][n] = Clamp128(sum, top);
    }
}

// 16-bit products: samples 0 and 1 of a pixel side by side meet a row's pair of
// coefficients in one multiply-add, sample 2 beside a zero meets the third.
OSTREL_TARGET_SSSE3 inline void MatrixPairs128(const Coefficients128& k, const __m128i planes[3][2], __m128i top,
                                               __m128i v[3][4]) {
  const __m128i zero = _mm_setzero_si128();
  OSTREL_UNROLL
  for (int h = 0; h < 2; ++h) {
    const __m128i first[2] = {_mm_unpacklo_epi16(planes[0][h], planes[1][h]),
                              _mm_unpackhi_epi16(planes[0][h], planes[1][h])};
    const __m128i last[2] = {_mm_unpacklo_epi16(planes[2][h], zero), _mm_unpackhi_epi16(planes[2][h], zero)};
    OSTREL_UNROLL
    for (int p = 0; p < 3; ++p)
      OSTREL_UNROLL
      for (int i = 0; i < 2; ++i)
        v[p][2 * h + i] = Clamp128(_mm_add_epi32(_mm_madd_epi16(first[i], k.w[kPair + p]), _mm_madd_epi16(last[i], k.w[kThird + p])), top);
  }
}

template <typename In, typename Out, int C, bool Pairs>
OSTREL_SSSE3 void Blocks128(const MatrixRun<In, Out>& a, const PositionMatrix& pm, int32_t blocks) {
  constexpr int S = sizeof(Out);
  Coefficients128 k;
  OSTREL_UNROLL
  for (int i = 0; i < kWords; ++i) k.w[i] = Lanes128::Load(pm.lanes[i]);
  const __m128i top = _mm_set1_epi32(static_cast<int32_t>(a.top));
  const __m128i top16 = _mm_set1_epi16(static_cast<int16_t>(a.top));
  // Locals: byte stores through dst could otherwise alias the run's fields.
  const Out* const table = a.table;
  const In* src = a.src;
  Out* dst = a.dst;
  for (int32_t n = 0; n < blocks; ++n, src += kBlock * C, dst += kBlock * C) {
    __m128i planes16[3][2], v[3][4];
    SplitBlock128<In, C>(src, top16, planes16);
    if constexpr (Pairs) MatrixPairs128(k, planes16, top, v);
    else Matrix128(k, planes16, top, v);
    if (table != nullptr) {
      alignas(16) uint32_t index[3][kBlock];
      OSTREL_UNROLL
      for (int p = 0; p < 3; ++p)
        OSTREL_UNROLL
        for (int k = 0; k < 4; ++k) Lanes128::Store(&index[p][4 * k], v[p][k]);
      LookUpBlock<Out, C>(dst, table, index);
      continue;
    }
    __m128i planes[3][2];
    OSTREL_UNROLL
    for (int p = 0; p < 3; ++p) {
      if constexpr (S == 1) {
        planes[p][0] = _mm_or_si128(_mm_or_si128(Shuffle(v[p][0], kNarrow<1>[0]), Shuffle(v[p][1], kNarrow<1>[1])),
                                    _mm_or_si128(Shuffle(v[p][2], kNarrow<1>[2]), Shuffle(v[p][3], kNarrow<1>[3])));
      } else {
        planes[p][0] = _mm_or_si128(Shuffle(v[p][0], kNarrow<2>[0]), Shuffle(v[p][1], kNarrow<2>[1]));
        planes[p][1] = _mm_or_si128(Shuffle(v[p][2], kNarrow<2>[0]), Shuffle(v[p][3], kNarrow<2>[1]));
      }
    }
    MergeBlock<Out, C>(dst, planes);
  }
}

// ---- 256-bit form ----

// Both halves of the block side by side: the low 128 bits hold half 0, the high half 1.
// planes[c] holds pixels 0..15 of position c in 16-bit lanes, limited to top.
// The split masks of both halves side by side, one 32-byte load each: built from two
// 16-byte loads in the loop they cost a lane insert per mask and block.
template <int C, int S>
constexpr auto MakeSplitMasks256() {
  constexpr auto& m = kSplit<C, S>;
  std::array<std::array<std::array<int8_t, 32>, SplitMasks<C, S>::kSpan>, 3> wide{};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < SplitMasks<C, S>::kSpan; ++i)
      for (int j = 0; j < 16; ++j) {
        wide[c][i][j] = m.mask[c][0][i][j];
        wide[c][i][16 + j] = m.mask[c][1][i][j];
      }
  return wide;
}
template <int C, int S>
constexpr auto kSplit256 = MakeSplitMasks256<C, S>();

template <typename In, int C>
OSTREL_TARGET_AVX2 inline void SplitBlock256(const In* src, __m256i top16, __m256i planes[3]) {
  constexpr int S = sizeof(In);
  constexpr auto& m = kSplit<C, S>;
  constexpr auto& wide = kSplit256<C, S>;
  const auto* bytes = reinterpret_cast<const uint8_t*>(src);
  __m256i v[m.kSpan];
  OSTREL_UNROLL
  for (int i = 0; i < m.kSpan; ++i)
    v[i] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(bytes + 16 * (m.First(1) + i)),
                               reinterpret_cast<const __m128i*>(bytes + 16 * (m.First(0) + i)));
  OSTREL_UNROLL
  for (int c = 0; c < 3; ++c) {
    __m256i plane = _mm256_setzero_si256();
    OSTREL_UNROLL
    for (int i = 0; i < m.kSpan; ++i) {
      const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wide[c][i].data()));
      plane = _mm256_or_si256(plane, _mm256_shuffle_epi8(v[i], mask));
    }
    planes[c] = _mm256_min_epu16(plane, top16);
  }
}

struct Coefficients256 {
  __m256i w[kWords];
};

// Row results in 32-bit lanes for pixels 0..7 (v[p][0]) and 8..15 (v[p][1]), clamped.
// 32-bit products: each plane widened, nine multiplies per eight pixels.
OSTREL_TARGET_AVX2 inline void Matrix256(const Coefficients256& k, const __m256i planes[3], __m256i top,
                                         __m256i v[3][2]) {
  __m256i in[3][2];
  OSTREL_UNROLL
  for (int c = 0; c < 3; ++c) {
    in[c][0] = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(planes[c]));
    in[c][1] = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(planes[c], 1));
  }
  OSTREL_UNROLL
  for (int p = 0; p < 3; ++p)
    OSTREL_UNROLL
    for (int h = 0; h < 2; ++h) {
      const __m256i sum = _mm256_add_epi32(
          _mm256_add_epi32(_mm256_mullo_epi32(k.w[3 * p], in[0][h]), _mm256_mullo_epi32(k.w[3 * p + 1], in[1][h])),
          _mm256_mullo_epi32(k.w[3 * p + 2], in[2][h]));
      v[p][h] = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(sum, 14), _mm256_setzero_si256()), top);
    }
}

// 16-bit products: samples 0 and 1 of each pixel side by side meet a row's pair of
// coefficients in one multiply-add, sample 2 beside a zero meets the third. The
// quarters are reordered first so that the unpacks give pixels 0..7 and 8..15.
// Unordered: the quarters stay, and v[p][0] holds pixels 0..3, 8..11 and v[p][1]
// pixels 4..7, 12..15 (UnorderedPixel), which a look-up one by one takes as they come.
constexpr int UnorderedPixel(int i) { return (i & 3) + ((i & 4) << 1) + ((i & 8) >> 1); }

template <bool kOrdered = true>
OSTREL_TARGET_AVX2 inline void MatrixPairs256(const Coefficients256& k, const __m256i planes[3], __m256i top,
                                              __m256i v[3][2]) {
  const __m256i p0 = kOrdered ? _mm256_permute4x64_epi64(planes[0], 0xD8) : planes[0];
  const __m256i p1 = kOrdered ? _mm256_permute4x64_epi64(planes[1], 0xD8) : planes[1];
  const __m256i p2 = kOrdered ? _mm256_permute4x64_epi64(planes[2], 0xD8) : planes[2];
  const __m256i zero = _mm256_setzero_si256();
  const __m256i first[2] = {_mm256_unpacklo_epi16(p0, p1), _mm256_unpackhi_epi16(p0, p1)};
  const __m256i last[2] = {_mm256_unpacklo_epi16(p2, zero), _mm256_unpackhi_epi16(p2, zero)};
  OSTREL_UNROLL
  for (int p = 0; p < 3; ++p)
    OSTREL_UNROLL
    for (int h = 0; h < 2; ++h) {
      const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(first[h], k.w[kPair + p]), _mm256_madd_epi16(last[h], k.w[kThird + p]));
      v[p][h] = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(sum, 14), zero), top);
    }
}

// Two runs of eight 32-bit lanes (pixels 0..7, 8..15) as 16 Out samples with
// truncation: planes[0] holds 16 bytes, or planes[0] and [1] eight 16-bit samples.
template <typename Out>
OSTREL_TARGET_AVX2 inline void Narrow256(__m256i lo, __m256i hi, __m128i planes[2]) {
  constexpr int S = sizeof(Out);
  const __m256i m0 = _mm256_broadcastsi128_si256(Load(kNarrow<S>[0]));
  const __m256i m1 = _mm256_broadcastsi128_si256(Load(kNarrow<S>[1]));
  // 128-bit halves: lo's 0..3 and hi's 8..11 | lo's 4..7 and hi's 12..15.
  const __m256i both = _mm256_or_si256(_mm256_shuffle_epi8(lo, m0), _mm256_shuffle_epi8(hi, m1));
  if constexpr (S == 1) {
    const __m256i order = _mm256_permutevar8x32_epi32(both, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    planes[0] = _mm256_castsi256_si128(order);
  } else {
    const __m256i order = _mm256_permute4x64_epi64(both, 0xD8);
    planes[0] = _mm256_castsi256_si128(order);
    planes[1] = _mm256_extracti128_si256(order, 1);
  }
}

// The block's clamped results as table indices, to[p][i] for position p of entry i:
// 16-bit products give them in UnorderedPixel's order, 32-bit ones in pixel order.
template <bool Pairs>
OSTREL_TARGET_AVX2 inline void StoreIndices256(const Coefficients256& k, const __m256i planes[3], __m256i top,
                                               uint32_t (&to)[3][kBlock]) {
  __m256i v[3][2];
  if constexpr (Pairs) MatrixPairs256<false>(k, planes, top, v);
  else Matrix256(k, planes, top, v);
  OSTREL_UNROLL
  for (int p = 0; p < 3; ++p)
    OSTREL_UNROLL
    for (int h = 0; h < 2; ++h) _mm256_store_si256(reinterpret_cast<__m256i*>(&to[p][8 * h]), v[p][h]);
}

template <typename In, typename Out, int C, bool Pairs>
OSTREL_AVX2 void Blocks256(const MatrixRun<In, Out>& a, const PositionMatrix& pm, int32_t blocks) {
  Coefficients256 k;
  OSTREL_UNROLL
  for (int i = 0; i < kWords; ++i) k.w[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(pm.lanes[i]));
  const __m256i top = _mm256_set1_epi32(static_cast<int32_t>(a.top));
  const __m256i top16 = _mm256_set1_epi16(static_cast<int16_t>(a.top));
  const Out* const table = a.table;
  const In* src = a.src;
  Out* dst = a.dst;
  if (table != nullptr) {
    // Block n is looked up while block n + 1's results are worked out: its indices
    // were stored an iteration earlier, so their scalar loads do not wait on the
    // vector stores (the barrier keeps the compiler from taking them out of the
    // registers instead, two operations each). Block n + 1 is read before block n is
    // written, which in place touches only block n.
    alignas(32) uint32_t index[2][3][kBlock];
    const auto results = [&](const In* from, uint32_t (&to)[3][kBlock]) OSTREL_TARGET_AVX2 {
      __m256i planes16[3];
      SplitBlock256<In, C>(from, top16, planes16);
      StoreIndices256<Pairs>(k, planes16, top, to);
    };
    results(src, index[0]);
    for (int32_t n = 0; n < blocks; ++n, src += kBlock * C, dst += kBlock * C) {
      if (n + 1 < blocks) results(src + kBlock * C, index[(n + 1) & 1]);
      asm("" : "+m"(index));
      if constexpr (Pairs) LookUpBlock256<Out, C, UnorderedPixel>(dst, table, index[n & 1]);
      else LookUpBlock256<Out, C>(dst, table, index[n & 1]);
    }
    return;
  }
  for (int32_t n = 0; n < blocks; ++n, src += kBlock * C, dst += kBlock * C) {
    __m256i planes16[3], v[3][2];
    SplitBlock256<In, C>(src, top16, planes16);
    if constexpr (Pairs) MatrixPairs256(k, planes16, top, v);
    else Matrix256(k, planes16, top, v);
    __m128i planes[3][2];
    OSTREL_UNROLL
    for (int p = 0; p < 3; ++p) Narrow256<Out>(v[p][0], v[p][1], planes[p]);
    MergeBlock<Out, C>(dst, planes);
  }
}

// ---- A bilinear row through the matrix ----
// The demosaic's formulas on 16 pixels in 16-bit lanes (the truncated means of
// demosaic_bilinear_means.h); the lanes of the row's green cells take the green cell's
// results. The three planes, by output position, go through the matrix as split
// blocks do.

using bilinear_means::Half;
using bilinear_means::Quarter;

OSTREL_TARGET_AVX2 inline __m256i Load16(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Steps of 16 pixels at x_begin, x_begin + 16, ... and the last at `last`; the look-ups
// of one step run while the next step's results are worked out, as in Blocks256.
// The three planes of 16 pixels at x, by output position: the own colour, green and
// the other colour. NarrowSums: every sample is below 2^14, so sums of four fit the
// lanes, and the sums shared by the cells are added once.
template <bool NarrowSums>
OSTREL_TARGET_AVX2 inline void BilinearPlanes(const uint16_t* up, const uint16_t* mid, const uint16_t* down,
                                              int32_t x, __m256i greenLanes, __m256i one, __m256i planes[3]) {
  const __m256i m = Load16(mid + x), ml = Load16(mid + x - 1), mr = Load16(mid + x + 1);
  const __m256i u = Load16(up + x), ul = Load16(up + x - 1), ur = Load16(up + x + 1);
  const __m256i d = Load16(down + x), dl = Load16(down + x - 1), dr = Load16(down + x + 1);
  __m256i across, greenMean, upDown, ownMean, otherMean;
  if constexpr (NarrowSums) {
    const __m256i lr = _mm256_add_epi16(ml, mr), ud = _mm256_add_epi16(u, d);
    across = _mm256_srli_epi16(lr, 1);
    greenMean = _mm256_srli_epi16(_mm256_add_epi16(m, ul), 1);
    upDown = _mm256_srli_epi16(ud, 1);
    ownMean = _mm256_srli_epi16(_mm256_add_epi16(lr, ud), 2);
    otherMean = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(ul, ur), _mm256_add_epi16(dl, dr)), 2);
  } else {
    across = Half<uint16_t>(ml, mr, one);
    greenMean = Half<uint16_t>(m, ul, one);
    upDown = Half<uint16_t>(u, d, one);
    ownMean = Quarter<uint16_t>(ml, mr, u, d, one);
    otherMean = Quarter<uint16_t>(ul, ur, dl, dr, one);
  }
  planes[0] = _mm256_blendv_epi8(m, across, greenLanes);
  planes[1] = _mm256_blendv_epi8(ownMean, greenMean, greenLanes);
  planes[2] = _mm256_blendv_epi8(otherMean, upDown, greenLanes);
}

template <bool Pairs, bool OwnFirst, bool NarrowSums>
OSTREL_AVX2 void BilinearBlocks256(const BilinearMatrixRow& a, const PositionMatrix& pm, int32_t steps,
                                   int32_t last) {
  Coefficients256 k;
  OSTREL_UNROLL
  for (int i = 0; i < kWords; ++i) k.w[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(pm.lanes[i]));
  const __m256i top = _mm256_set1_epi32(static_cast<int32_t>(a.top));
  const __m256i top16 = _mm256_set1_epi16(static_cast<int16_t>(a.top));
  const __m256i one = _mm256_set1_epi16(1);
  // x is even, so lane parity is column parity.
  const __m256i greenLanes = _mm256_set1_epi32(a.first_green ? 0x0000FFFF : static_cast<int32_t>(0xFFFF0000u));
  const uint16_t* const up = a.up;
  const uint16_t* const mid = a.mid;
  const uint16_t* const down = a.down;
  const uint8_t* const table = a.table;
  uint8_t* const dst = a.dst;
  const auto at = [&](int32_t n) { return n + 1 < steps ? a.x_begin + kBlock * n : last; };
  const auto results = [&](int32_t x, uint32_t (&to)[3][kBlock]) OSTREL_TARGET_AVX2 {
    __m256i cells[3];
    BilinearPlanes<NarrowSums>(up, mid, down, x, greenLanes, one, cells);
    const __m256i planes[3] = {_mm256_min_epu16(cells[OwnFirst ? 0 : 2], top16), _mm256_min_epu16(cells[1], top16),
                               _mm256_min_epu16(cells[OwnFirst ? 2 : 0], top16)};
    StoreIndices256<Pairs>(k, planes, top, to);
  };
  alignas(32) uint32_t index[2][3][kBlock];
  results(at(0), index[0]);
  for (int32_t n = 0; n < steps; ++n) {
    if (n + 1 < steps) results(at(n + 1), index[(n + 1) & 1]);
    asm("" : "+m"(index));
    uint8_t* out = dst + size_t(at(n)) * 3;
    if constexpr (Pairs) LookUpBlock256<uint8_t, 3, UnorderedPixel>(out, table, index[n & 1]);
    else LookUpBlock256<uint8_t, 3>(out, table, index[n & 1]);
  }
}

// Whole steps, and the pixels they leave by one more step ending at x_end (it writes
// some pixels again, the same); runs the vector form cannot compute exactly go
// through the plain form whole.
void BilinearVector(const BilinearMatrixRow& a) {
  const int32_t count = a.x_end - a.x_begin;
  if (count < kBlock || a.top > 0xFFFF || !MatrixFitsInt32(a.q, a.top)) {
    MatrixRunFormsFor(SimdLevel::kPlain).bilinear_row(a);
    return;
  }
  const PositionMatrix pm = ByPosition(a.q, a.bgr, a.top);
  const int32_t steps = (count + kBlock - 1) / kBlock;
  const int32_t last = a.x_end - kBlock;  // even, as x_end is
  using Blocks = void (*)(const BilinearMatrixRow&, const PositionMatrix&, int32_t, int32_t);
  // By 16-bit products, own colour first and narrow sums.
  static constexpr Blocks kBlocks[2][2][2] = {
      {{BilinearBlocks256<false, false, false>, BilinearBlocks256<false, false, true>},
       {BilinearBlocks256<false, true, false>, BilinearBlocks256<false, true, true>}},
      {{BilinearBlocks256<true, false, false>, BilinearBlocks256<true, false, true>},
       {BilinearBlocks256<true, true, false>, BilinearBlocks256<true, true, true>}}};
  kBlocks[pm.pairs][a.own == 0][a.sample_top < (1u << 14)](a, pm, steps, last);
}

// The 128-bit form of the bilinear row: the plain one.
void BilinearPlain(const BilinearMatrixRow& a) { MatrixRunFormsFor(SimdLevel::kPlain).bilinear_row(a); }

// ---- Entry points ----

template <typename In, typename Out>
using BlocksFn = void (*)(const MatrixRun<In, Out>&, const PositionMatrix&, int32_t);

template <typename In, typename Out>
void PlainRun(const MatrixRun<In, Out>& a) {
  const MatrixRunForms& plain = MatrixRunFormsFor(SimdLevel::kPlain);
  if constexpr (sizeof(In) == 1) plain.narrow(a);
  else if constexpr (sizeof(Out) == 1) plain.wide_to_narrow(a);
  else plain.wide(a);
}

// Whole blocks through the vector form (16-bit products where they are exact), then
// the rest of the run through the plain one.
template <typename In, typename Out, BlocksFn<In, Out> Blocks3, BlocksFn<In, Out> Pairs3, BlocksFn<In, Out> Blocks4,
          BlocksFn<In, Out> Pairs4>
void VectorRun(const MatrixRun<In, Out>& a) {
  const int32_t blocks = a.pixels > 0 ? a.pixels / kBlock : 0;
  if (blocks == 0 || a.top > 0xFFFF || !MatrixFitsInt32(a.q, a.top)) {
    PlainRun(a);
    return;
  }
  const PositionMatrix pm = ByPosition(a.q, a.bgr, a.top);
  if (a.channels == 4) (pm.pairs ? Pairs4 : Blocks4)(a, pm, blocks);
  else (pm.pairs ? Pairs3 : Blocks3)(a, pm, blocks);
  MatrixRun<In, Out> rest = a;
  const size_t done = size_t(blocks) * kBlock * size_t(a.channels == 4 ? 4 : 3);
  rest.src += done;
  rest.dst += done;
  rest.pixels -= blocks * kBlock;
  PlainRun(rest);
}

template <typename In, typename Out>
constexpr auto kRun128 = VectorRun<In, Out, Blocks128<In, Out, 3, false>, Blocks128<In, Out, 3, true>,
                                   Blocks128<In, Out, 4, false>, Blocks128<In, Out, 4, true>>;
template <typename In, typename Out>
constexpr auto kRun256 = VectorRun<In, Out, Blocks256<In, Out, 3, false>, Blocks256<In, Out, 3, true>,
                                   Blocks256<In, Out, 4, false>, Blocks256<In, Out, 4, true>>;

}  // namespace

extern const MatrixRunForms kMatrixRun128;
extern const MatrixRunForms kMatrixRun256;
const MatrixRunForms kMatrixRun128 = {SimdLevel::k128, kRun128<uint16_t, uint8_t>, kRun128<uint16_t, uint16_t>,
                                      kRun128<uint8_t, uint8_t>, BilinearPlain};
const MatrixRunForms kMatrixRun256 = {SimdLevel::k256, kRun256<uint16_t, uint8_t>, kRun256<uint16_t, uint16_t>,
                                      kRun256<uint8_t, uint8_t>, BilinearVector};

}  // namespace ostrel
