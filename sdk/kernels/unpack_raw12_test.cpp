/*
 * Checks the in-place unpacking against hand-worked values for bit order, offsets and size limits,
 * and against the out-of-place reference on random bytes. The reference and refusal tests compare
 * whole buffers, so a stray write fails there as well as a wrong sample.
 */
#include "kernels/unpack_raw12.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernels/unpack_raw12_reference.h"

namespace ostrel {
namespace {

uint16_t SampleAt(const std::vector<uint8_t>& buffer, size_t index) {
  return uint16_t(buffer[2 * index] | (buffer[2 * index + 1] << 8));
}

TEST(UnpackRaw12Pack, PairsUnpackByTheBitLayout) {
  struct Case {
    uint8_t b0, b1, b2;
    uint16_t first, second;
  };
  // In the first row the middle byte's low nibble D tops the first sample (0xDAB) and its high
  // nibble C ends the second (0xEFC). The last row sets only that high nibble, which must arrive
  // as 15.
  const Case cases[] = {
      {0xAB, 0xCD, 0xEF, 0xDAB, 0xEFC},
      {0xFF, 0xFF, 0xFF, 4095, 4095},
      {0x00, 0xF0, 0x00, 0, 15},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frame(Raw12PackBufferBytes(2, 1, 0), 0);
    frame[0] = c.b0, frame[1] = c.b1, frame[2] = c.b2;
    ASSERT_TRUE(UnpackRaw12Pack(frame.data(), frame.size(), 0, 2, 1));
    EXPECT_EQ(SampleAt(frame, 0), c.first);
    EXPECT_EQ(SampleAt(frame, 1), c.second);
  }
}

TEST(UnpackRaw12Pack, MatchesReferenceOverShapesAndExtraBytes) {
  std::mt19937 rng(7);
  struct Shape {
    uint32_t width, height, extra;
  };
  // Three rows (all overlapping their unpacked place), four, tall and narrow, a
  // tiny frame whose packed layout is longer than the unpacked one, and no rows.
  const Shape shapes[] = {{8, 3, 0},  {8, 4, 5},   {8, 6, 32},  {2, 1, 7},    {2, 40, 3},
                          {30, 7, 64}, {640, 5, 11}, {6, 2, 100}, {10, 0, 9}, {0, 5, 4}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " E=" +
                 std::to_string(s.extra));
    // A few spare bytes past the guarantee must come through untouched.
    std::vector<uint8_t> frame(Raw12PackBufferBytes(s.width, s.height, s.extra) + 19);
    for (uint8_t& b : frame) b = uint8_t(rng());
    // Must run before the call below, which overwrites the packed bytes in frame.
    const auto expected = reference::UnpackRaw12Pack(frame, s.extra, s.width, s.height);
    ASSERT_TRUE(UnpackRaw12Pack(frame.data(), frame.size(), s.extra, s.width, s.height));
    EXPECT_EQ(frame, expected);
    for (size_t i = 0; i < size_t(s.width) * s.height; ++i)
      ASSERT_LE(SampleAt(frame, i), 4095) << i;
  }
}

TEST(UnpackRaw12Pack, ExtraBytesMoveFromTheRoundedPackedEnd) {
  // W = 8, H = 6: 72 packed bytes, extra bytes at 80, moved to 96.
  EXPECT_EQ(Raw12PackExtraOffset(8, 6), 80u);
  std::vector<uint8_t> frame(Raw12PackBufferBytes(8, 6, 32), 0);
  // Source 80..111 and destination 96..127 overlap, and the samples fill 0..95, so these bytes
  // survive only if moved before the unpacking and by a copy that allows overlap.
  for (uint32_t i = 0; i < 32; ++i) frame[80 + i] = uint8_t(0xA0 + i);
  ASSERT_TRUE(UnpackRaw12Pack(frame.data(), frame.size(), 32, 8, 6));
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(frame[96 + i], uint8_t(0xA0 + i)) << i;
}

TEST(UnpackRaw12Pack, WithoutExtraBytesNothingPastTheSamplesIsTouched) {
  std::vector<uint8_t> frame(2 * 8 * 4 + 16, 0x5A);
  ASSERT_TRUE(UnpackRaw12Pack(frame.data(), frame.size(), 0, 8, 4));
  for (size_t i = 64; i < frame.size(); ++i) EXPECT_EQ(frame[i], 0x5A) << i;
}

TEST(UnpackRaw12Pack, RefusesOddWidthsAndShortBuffersWithoutWriting) {
  // The tiny frame needs its padded packed layout: 16 + 7 bytes, not 2WH + E = 11.
  EXPECT_EQ(Raw12PackBufferBytes(2, 1, 7), 23u);
  EXPECT_EQ(Raw12PackBufferBytes(8, 6, 32), 128u);
  struct Case {
    uint32_t width, height, extra;
    size_t buffer;
  };
  // The first case has bytes to spare, so only its odd width refuses it; the others are one byte
  // short of 23, 128 and 96.
  const Case cases[] = {{7, 4, 0, 200}, {2, 1, 7, 22}, {8, 6, 32, 127}, {8, 6, 0, 95}};
  for (const Case& c : cases) {
    // The 8 bytes past the size passed in would show a write beyond it.
    std::vector<uint8_t> frame(c.buffer + 8, 0x33);
    EXPECT_FALSE(UnpackRaw12Pack(frame.data(), c.buffer, c.extra, c.width, c.height));
    EXPECT_EQ(frame, std::vector<uint8_t>(c.buffer + 8, 0x33));
  }
  // A 2 x 2 frame needs 16 bytes, so only the null pointer can refuse this call.
  EXPECT_FALSE(UnpackRaw12Pack(nullptr, 100, 0, 2, 2));
}

}  // namespace
}  // namespace ostrel
