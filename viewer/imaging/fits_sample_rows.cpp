/*
 * Converts rows between separate sample planes and pixels of three interleaved samples, and flips
 * chosen bits of 16-bit samples by XOR. The public functions at the end choose the form to run:
 * where AVX2 is usable, grey spreading and channel taking work in blocks of 16 sample bytes and
 * leave the rest of the row to the scalar tail loops, which otherwise do the whole row. Both ways
 * give the same bytes. The sample size must be 1 or 2, and flip has no effect on one-byte samples.
 */
#include "imaging/fits_sample_rows.h"

#include <immintrin.h>

#include <cstring>

#include "dib_vector_forms.h"

namespace kestrix {
namespace {

// memcpy allows any alignment: a sample's address in a byte row need not be a multiple of its
// size.
template <class T>
T Load(const uint8_t* p) noexcept {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Store(uint8_t* p, T v) noexcept {
  std::memcpy(p, &v, sizeof v);
}

// Pixels [from, w) one at a time: each sample is loaded before its pixel is stored, and
// pixel x ends at or before sample x + 1 when the samples are the row's last third.
template <class T>
void SpreadTail(uint8_t* row, const uint8_t* samples, size_t from, size_t w,
                uint16_t flip) noexcept {
  // The order must be ascending when working in place. With w = 4 and one-byte samples at row + 8,
  // pixel 0 fills bytes 0 to 2, pixel 2 fills 6 to 8, and the last sample at byte 11 is still
  // intact when pixel 3 reads it.
  for (size_t x = from; x < w; ++x) {
    const T v = T(Load<T>(samples + x * sizeof(T)) ^ flip);
    uint8_t* pixel = row + 3 * x * sizeof(T);
    Store(pixel, v);
    Store(pixel + sizeof(T), v);
    Store(pixel + 2 * sizeof(T), v);
  }
}

// 16 bytes of samples become 48 bytes of pixels: three byte shuffles. A block at x
// (16 bytes of samples) is loaded before its 48 bytes are stored, and those end at or
// before the next block's samples whenever the block lies within the row.
KX_AVX2 void SpreadAvx2(uint8_t* row, const uint8_t* samples, size_t w, size_t sampleSize,
                        uint16_t flip) noexcept {
  const size_t perBlock = 16 / sampleSize;
  size_t x = 0;
  if (sampleSize == 1) {
    // Output byte i takes sample i / 3. As 16 is not a multiple of 3, sample 5 is split: one copy
    // ends this mask and two begin the next.
    const __m128i m0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i m1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i m2 =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    // Only whole blocks run here, so neither the load nor the 48 stored bytes pass the end of the
    // row. With w = 20 one block covers 16 pixels and the tail does 4.
    for (; x + perBlock <= w; x += perBlock) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + x));
      uint8_t* d = row + 3 * x;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(s, m0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_shuffle_epi8(s, m1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_shuffle_epi8(s, m2));
    }
    SpreadTail<uint8_t>(row, samples, x, w, 0);
    return;
  }
  // The same pattern in byte pairs: sample 2 has two copies here and its third at the start of the
  // next mask.
  const __m128i m0 = _mm_setr_epi8(0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5);
  const __m128i m1 = _mm_setr_epi8(4, 5, 6, 7, 6, 7, 6, 7, 8, 9, 8, 9, 8, 9, 10, 11);
  const __m128i m2 = _mm_setr_epi8(10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15);
  const __m128i flips = _mm_set1_epi16(int16_t(flip));
  for (; x + perBlock <= w; x += perBlock) {
    // Flipping before the shuffles needs one XOR for the block instead of one for each of the
    // three stores.
    const __m128i s =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 2 * x)), flips);
    uint8_t* d = row + 6 * x;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(s, m0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_shuffle_epi8(s, m1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_shuffle_epi8(s, m2));
  }
  SpreadTail<uint16_t>(row, samples, x, w, flip);
}

[[gnu::always_inline]] inline void WeaveBody(uint8_t* row, const uint8_t* red, const uint8_t* green,
                                             const uint8_t* blue, size_t w, size_t sampleSize,
                                             uint16_t flip) {
  if (sampleSize == 1) {
    for (size_t x = 0; x < w; ++x) {
      // Blue comes first in a pixel and red last, so channel 0 of a row woven here is blue.
      row[3 * x] = blue[x];
      row[3 * x + 1] = green[x];
      row[3 * x + 2] = red[x];
    }
    return;
  }
  for (size_t x = 0; x < w; ++x) {
    uint8_t* pixel = row + 6 * x;
    Store(pixel, uint16_t(Load<uint16_t>(blue + 2 * x) ^ flip));
    Store(pixel + 2, uint16_t(Load<uint16_t>(green + 2 * x) ^ flip));
    Store(pixel + 4, uint16_t(Load<uint16_t>(red + 2 * x) ^ flip));
  }
}
KX_VECTOR_FORMS(Weave, WeaveBody,
                (uint8_t * row, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                 size_t w, size_t sampleSize, uint16_t flip),
                (row, red, green, blue, w, sampleSize, flip))

// Byte shuffles gathering one channel: for sample size s (index s-1), channel c and the
// j-th 16 bytes of 48 bytes of pixels, the source byte of each of the 16 output bytes
// (0x80: none, the byte comes from another of the three loads).
struct ChannelMasks {
  // Indexed by sample size less one, channel, load and output byte.
  uint8_t bytes[2][3][3][16];
};
constexpr ChannelMasks MakeChannelMasks() {
  ChannelMasks m{};
  for (size_t s = 1; s <= 2; ++s)
    for (size_t c = 0; c < 3; ++c)
      for (size_t j = 0; j < 3; ++j)
        for (size_t o = 0; o < 16; ++o) {
          // For s = 2, c = 1, o = 5 this is (3 * 2 + 1) * 2 + 1 = 15, the last byte of the first
          // load. For o = 6 it is (3 * 3 + 1) * 2 = 20, byte 4 of the second load.
          const size_t from = (3 * (o / s) + c) * s + o % s;
          // A shuffle writes 0 where the mask byte has its top bit set. Each output byte has a
          // real index in exactly one of the three masks, so OR-ing the three results puts the
          // channel together.
          m.bytes[s - 1][c][j][o] =
              from >= 16 * j && from < 16 * j + 16 ? uint8_t(from - 16 * j) : uint8_t(0x80);
        }
  return m;
}
constexpr ChannelMasks kChannelMasks = MakeChannelMasks();

template <class T>
void TakeTail(uint8_t* to, const uint8_t* row, size_t from, size_t w, size_t channel) noexcept {
  for (size_t x = from; x < w; ++x)
    Store(to + x * sizeof(T), Load<T>(row + (3 * x + channel) * sizeof(T)));
}

void TakeBase(uint8_t* to, const uint8_t* row, size_t w, size_t sampleSize,
              size_t channel) noexcept {
  if (sampleSize == 1) {
    TakeTail<uint8_t>(to, row, 0, w, channel);
  } else {
    TakeTail<uint16_t>(to, row, 0, w, channel);
  }
}

// 48 bytes of pixels give 16 bytes of one channel: three loads, three shuffles.
KX_AVX2 void TakeAvx2(uint8_t* to, const uint8_t* row, size_t w, size_t sampleSize,
                      size_t channel) noexcept {
  // A sample size other than 1 or 2, or a channel above 2, would index outside the table.
  const auto& masks = kChannelMasks.bytes[sampleSize - 1][channel];
  const __m128i m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks[0]));
  const __m128i m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks[1]));
  const __m128i m2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks[2]));
  const size_t perBlock = 16 / sampleSize;
  size_t x = 0;
  for (; x + perBlock <= w; x += perBlock) {
    // The three loads cover exactly the 48 bytes of this block's pixels, so the last block does
    // not read past the row.
    const uint8_t* p = row + 3 * x * sampleSize;
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), m0);
    const __m128i b =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), m1);
    const __m128i c =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), m2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x * sampleSize),
                     _mm_or_si128(_mm_or_si128(a, b), c));
  }
  if (sampleSize == 1) {
    TakeTail<uint8_t>(to, row, x, w, channel);
  } else {
    TakeTail<uint16_t>(to, row, x, w, channel);
  }
}

[[gnu::always_inline]] inline void FlipBody(uint16_t* samples, size_t count, uint16_t flip) {
  // Applying the same flip twice restores the samples, so one function serves both directions:
  // with 0x8000, 0x0001 becomes 0x8001 and then 0x0001 again.
  for (size_t i = 0; i < count; ++i) samples[i] = uint16_t(samples[i] ^ flip);
}
KX_VECTOR_FORMS(Flip, FlipBody, (uint16_t * samples, size_t count, uint16_t flip),
                (samples, count, flip))

}  // namespace

void SpreadGreyRow(uint8_t* row, const uint8_t* samples, size_t w, size_t sampleSize,
                   uint16_t flip) noexcept {
  if (vector_forms::UseAvx2()) {
    SpreadAvx2(row, samples, w, sampleSize, flip);
  } else if (sampleSize == 1) {
    // One-byte samples get 0 in place of the caller's flip, as in the AVX2 form.
    SpreadTail<uint8_t>(row, samples, 0, w, 0);
  } else {
    SpreadTail<uint16_t>(row, samples, 0, w, flip);
  }
}

void WeaveColourRow(uint8_t* row, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                    size_t w, size_t sampleSize, uint16_t flip) noexcept {
  Weave(row, red, green, blue, w, sampleSize, flip);
}

void TakeChannelRow(uint8_t* to, const uint8_t* row, size_t w, size_t sampleSize,
                    size_t channel) noexcept {
  if (vector_forms::UseAvx2()) {
    TakeAvx2(to, row, w, sampleSize, channel);
  } else {
    TakeBase(to, row, w, sampleSize, channel);
  }
}

void FlipSampleSigns(uint16_t* samples, size_t count, uint16_t flip) noexcept {
  Flip(samples, count, flip);
}

}  // namespace kestrix
