/*
 * Checks the encoders and the trailer writer by decoding their bytes with arithmetic written out
 * here and comparing the result with PatternSample, GpsByte or fixed numbers. EncodePattern
 * supplies the bytes and SharedPattern must hand out the same ones. Since the decoding does not
 * use the encoder's helpers, a changed byte order shows up here instead of cancelling out. The
 * sizes are small enough to work through by hand.
 */
#include "camsim/frame_pattern.h"

#include <gtest/gtest.h>

#include <set>

#include "camsim/trailer.h"

namespace camsim {
namespace {

// Among 256 samples of 12 bits about 8 chance repeats are expected (256 * 255 / 2 / 4096), so the
// bound of 240 leaves room for them and still fails on a pattern with a short period.
TEST(FramePattern, SamplesDifferAcrossPositionsChannelsAndFramesAndKeepTheirBits) {
  std::set<uint16_t> seen;
  for (uint32_t x = 0; x < 16; ++x) {
    for (uint32_t y = 0; y < 16; ++y) {
      const uint16_t v = PatternSample(x, y, 0, 0, 12);
      EXPECT_LT(v, 4096);
      seen.insert(v);
    }
  }
  EXPECT_GT(seen.size(), 240u);  // a shifted or mirrored window cannot match by chance
  EXPECT_NE(PatternSample(3, 4, 0, 0, 16), PatternSample(3, 4, 1, 0, 16));
  EXPECT_NE(PatternSample(3, 4, 0, 0, 16), PatternSample(3, 4, 0, 1, 16));
  EXPECT_EQ(PatternSample(3, 4, 2, 7, 10), PatternSample(3, 4, 2, 7, 10));
}

TEST(FramePattern, EachEncodingDecodesBackToThePattern) {
  const uint32_t w = 6, h = 3;
  for (PixelEncoding e : {PixelEncoding::kRaw8, PixelEncoding::kRaw16, PixelEncoding::kRaw16Rotated,
                          PixelEncoding::kRaw12Packed, PixelEncoding::kRgb888, PixelEncoding::kUyvy,
                          PixelEncoding::kVuyy}) {
    // The 14 bits matter to the two 16-bit encodings; the 8-bit ones ask the pattern for 8 bits
    // whatever the geometry says.
    const FrameGeometry g{w, h, e, uint8_t(e == PixelEncoding::kRaw12Packed ? 12 : 14)};
    const std::vector<uint8_t> bytes = EncodePattern(g, 5);
    ASSERT_EQ(bytes.size(), PixelBytes(g));
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const size_t i = size_t(y) * w + x;
        // Counting pairs across rows works because the width is even: at x = 3, y = 1 the pixel
        // index is 9 and the pair starts at byte 16, which is the 12 bytes of row 0 plus 4.
        const size_t pair = (size_t(y) * w + x) / 2 * 4;
        switch (e) {
          case PixelEncoding::kRaw8: EXPECT_EQ(bytes[i], PatternSample(x, y, 0, 5, 8)); break;
          case PixelEncoding::kRaw16:
            EXPECT_EQ(bytes[2 * i] | bytes[2 * i + 1] << 8, PatternSample(x, y, 0, 5, 14));
            break;
          case PixelEncoding::kRaw16Rotated: {
            const uint16_t wire = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
            // Rotating left by 4 undoes the wire's rotation to the right: 0x1234 travels as 0x4123
            // and comes back as 0x1234.
            EXPECT_EQ(uint16_t(wire << 4 | wire >> 12), PatternSample(x, y, 0, 5, 14));
            break;
          }
          case PixelEncoding::kRaw12Packed: {
            const uint8_t* p = &bytes[i / 2 * 3];
            // The middle byte is shared: its low nibble is the top of the even pixel, its high
            // nibble the bottom of the odd one.
            const uint16_t v = (x & 1) == 0 ? uint16_t(p[0] | (p[1] & 0x0F) << 8) : uint16_t(p[1] >> 4 | p[2] << 4);
            EXPECT_EQ(v, PatternSample(x, y, 0, 5, 12));
            break;
          }
          case PixelEncoding::kRgb888:
            for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(bytes[3 * i + c], PatternSample(x, y, c, 5, 8));
            break;
          case PixelEncoding::kUyvy:
            EXPECT_EQ(bytes[pair + 1 + 2 * (x & 1)], PatternSample(x, y, 0, 5, 8));
            EXPECT_EQ(bytes[pair], PatternSample(x & ~1u, y, 1, 5, 8));
            EXPECT_EQ(bytes[pair + 2], PatternSample(x & ~1u, y, 2, 5, 8));
            break;
          case PixelEncoding::kVuyy:
            // Luma runs backwards here, the even pixel at byte 3 and the odd one at byte 2.
            EXPECT_EQ(bytes[pair + 3 - (x & 1)], PatternSample(x, y, 0, 5, 8));
            EXPECT_EQ(bytes[pair], PatternSample(x & ~1u, y, 2, 5, 8));
            EXPECT_EQ(bytes[pair + 1], PatternSample(x & ~1u, y, 1, 5, 8));
            break;
        }
      }
    }
  }
}

TEST(FramePattern, SharedPatternIsTheEncodedPatternOncePerGeometryAndFrame) {
  // The odd width leaves half a pair at each row's end: 17 pairs make 51 bytes, 7 rows 357, padded
  // to 368.
  const FrameGeometry g{33, 7, PixelEncoding::kRaw12Packed, 12};
  const auto first = SharedPattern(g, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, EncodePattern(g, 2));
  EXPECT_EQ(SharedPattern(g, 2), first);  // the same bytes, not encoded again
  const auto other_frame = SharedPattern(g, 3);
  EXPECT_NE(other_frame, first);
  EXPECT_EQ(*other_frame, EncodePattern(g, 3));
  // Width, height, bits and frame match the first request, so a cache key without the encoding
  // would return the packed bytes.
  const FrameGeometry deeper{33, 7, PixelEncoding::kRaw16, 12};
  EXPECT_EQ(*SharedPattern(deeper, 2), EncodePattern(deeper, 2));
}

TEST(FramePattern, Raw12PackIsPaddedToSixteenBytes) {
  EXPECT_EQ(PixelBytes({6, 3, PixelEncoding::kRaw12Packed, 12}), 32u);  // 27 bytes of pairs
  EXPECT_EQ(PixelBytes({8, 4, PixelEncoding::kRaw12Packed, 12}), 48u);
}

TEST(Trailer, FieldsSitWhereTheLayoutSaysCountedFromEitherEnd) {
  TrailerLayout layout;
  layout.length = 32;
  layout.sequence = {.offset = 4, .from_end = false, .bytes = 4};
  layout.timestamp = {.offset = 2, .from_end = true, .bytes = 8};
  layout.tick_hz = 90000;
  layout.gps = {.offset = 10, .from_end = false, .bytes = 6};
  layout.level_range = {.offset = 16, .from_end = false, .bytes = 3};
  layout.level_range_value = 0x7E;
  // The non-zero fill lets the check of byte 0 tell cleared bytes from untouched ones.
  std::vector<uint8_t> t(32, 0xEE);
  WriteTrailer(layout, {0x01020304, 2000000000}, t);  // 2 s
  EXPECT_EQ(t[4], 0x04);
  EXPECT_EQ(t[7], 0x01);
  uint64_t v = 0;
  ASSERT_TRUE(ReadTrailerField(layout, layout.timestamp, t, v));
  EXPECT_EQ(v, 180000u);
  EXPECT_EQ(t[22], uint8_t(180000 & 0xFF));  // 32 - 2 - 8
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(t[10 + i], GpsByte(i));
  EXPECT_EQ(t[16], 0x7E);
  EXPECT_EQ(t[18], 0x7E);
  EXPECT_EQ(t[0], 0);  // untouched bytes are cleared
  // A field that does not fit is left out rather than written past the trailer.
  layout.sequence = {.offset = 30, .from_end = false, .bytes = 4};
  // Four bytes from offset 30 would end at 34, past the 32 of the trailer.
  EXPECT_FALSE(ReadTrailerField(layout, layout.sequence, t, v));
}

}  // namespace
}  // namespace camsim
