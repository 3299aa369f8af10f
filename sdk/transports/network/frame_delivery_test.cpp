// The frame checks of the network camera's frame path: received lengths against the
// format and region, and the trailer items read into the frame header.
#include "network/frame_delivery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/plbase/frame_trailer.h"
#include "catalogue/model_pixel_format.h"

namespace ostrel {
namespace {

// A frame without region or binning; the cases below change single fields of it.
FrameGeometry Full(int32_t w, int32_t h, uint8_t format) {
  FrameGeometry g;
  g.width = w;
  g.height = h;
  g.pixel_format = format;
  return g;
}

// Each case passes a trailer_in of 0, so the expected length is the image plus either the camera's
// extrabytes or up to 8192 other bytes.
TEST(FixExtraBytes, ReceivedLengthsAgainstTheFrame) {
  const uint32_t image = 1920 * 1080;
  FrameGeometry region = Full(1920, 1080, RAW8);
  region.roi = true;
  // 740 - 100 by 530 - 50 gives 640 x 480 pixels, well below the full image, so the case fails if
  // the rectangle is ignored.
  region.left = 100;
  region.top = 50;
  region.right = 740;
  region.bottom = 530;
  FrameGeometry inverted = region;
  // The width becomes 10 - 100 = -90, which makes the geometry invalid whatever length is
  // received.
  inverted.right = 10;  // left of its left edge
  FrameGeometry binned = Full(1000, 1000, RAW8);
  // 1000 / 3 is 333, rounded down to 332 lines. The horizontal factor stays 1, so the lines keep
  // 1000 pixels.
  binned.vbin = 3;
  struct Case {
    const char* name;
    FrameGeometry g;
    int32_t extrabytes;
    uint32_t received;
    FrameLength expected;
  };
  // An empty expected value means length 0 and trailer 0, the answer for a bad length. The
  // boundary is covered from both sides: 8192 extra bytes pass, 9000 do not, and a frame 10 bytes
  // short fails.
  const Case cases[] = {
      {"the camera's extrabytes", Full(1920, 1080, RAW8), 64, image + 64, {image + 64, 64}},
      {"another trailer up to 8192", Full(1920, 1080, RAW8), 64, image + 100, {image + 100, 100}},
      {"exactly 8192 more", Full(1920, 1080, RAW8), 64, image + 8192, {image + 8192, 8192}},
      {"more than 8192", Full(1920, 1080, RAW8), 64, image + 9000, {}},
      {"10 bytes short", Full(1920, 1080, RAW8), 64, image - 10, {}},
      {"RAW12PACK 101 x 3", Full(101, 3, RAW12PACK), 0, 454, {454, 0}},
      {"RAW12 two bytes a pixel", Full(10, 10, RAW12), 16, 216, {216, 16}},
      {"RGB888 three bytes", Full(10, 10, RGB888), 0, 300, {300, 0}},
      {"vertical binning 3 on 1000 lines", binned, 0, 1000 * 332, {1000 * 332, 0}},
      {"the region's rectangle", region, 8, 640 * 480 + 8, {640 * 480 + 8, 8}},
      {"an inverted rectangle is a bad length", inverted, 0, 0x7FFFFFFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameLength r = fix_extrabytes(c.g, 0, c.extrabytes, c.received);
    EXPECT_EQ(r.length, c.expected.length);
    EXPECT_EQ(r.trailer, c.expected.trailer);
  }
}

// The true size is 2^33 bytes, more than a 32-bit received count can express, so no length can
// match this geometry.
TEST(FixExtraBytes, HugeFramesAreCountedIn64Bits) {
  // 65536 x 65536 x 2 wraps a 32-bit count to 0: an empty datagram must not fit.
  EXPECT_EQ(fix_extrabytes(Full(65536, 65536, RAW16), 0, 0, 0).length, 0u);
}

// Supplies a zeroed 256-byte frame and a zeroed header. The tests write values at offsets from the
// frame's end, the way ReadFrameTrailer looks them up.
class TrailerTest : public ::testing::Test {
 protected:
  static constexpr size_t kLength = 256;
  TrailerTest() : frame_(kLength, 0) {}
  void PutAt(int16_t offset, const void* value, size_t size) {
    // Offset 8 writes from byte 248 on. The offset must be at least the value's size and at most
    // 256, or the copy leaves the buffer.
    std::memcpy(&frame_[kLength - size_t(offset)], value, size);
  }
  std::vector<uint8_t> frame_;
  FrameInfo info_{};
};

TEST_F(TrailerTest, ItemsFillTheirFieldsAndFlags) {
  const uint32_t seq = 77, expo = 1234, lum = 99, meany = 5, peaky = 250, f10 = 10, f12 = 12;
  const uint64_t ts = 5000000, fv = 0x1122334455667788ULL, e11 = 0xAABBCCDDULL;
  const uint16_t gain = 300, after = 7;
  const uint32_t a5 = 55;
  // The offsets leave no overlap between values: the time stamp takes the last 8 bytes, seq bytes
  // 240 to 243, and so on down to byte 184 at offset 72. A value read from a wrong place therefore
  // shows up as a mismatch.
  PutAt(16, &seq, 4);
  PutAt(8, &ts, 8);
  PutAt(24, &expo, 4);
  PutAt(28, &gain, 2);
  PutAt(30, &after, 2);
  PutAt(36, &a5, 4);
  PutAt(40, &lum, 4);
  PutAt(48, &fv, 8);
  PutAt(52, &meany, 4);
  PutAt(56, &peaky, 4);
  PutAt(60, &f10, 4);
  PutAt(68, &e11, 8);
  PutAt(72, &f12, 4);
  const std::vector<FrameInfoItem> items = {{0, 16}, {1, 8},  {2, 24}, {3, 28}, {4, 30},  {5, 36}, {6, 40},
                                            {7, 48}, {8, 52}, {9, 56}, {10, 60}, {11, 68}, {12, 72}};
  ReadFrameTrailer(info_, items, 1000.0, frame_.data(), kLength);
  EXPECT_EQ(info_.seq, seq);
  // A tsclock of 1000 turns 5000000 into 5000.
  EXPECT_EQ(info_.timestamp, ts / 1000);
  EXPECT_EQ(info_.valueB, expo);
  EXPECT_EQ(info_.valueC, gain);
  EXPECT_EQ(info_.valueD, after);
  EXPECT_EQ(info_.valueA, a5);
  EXPECT_EQ(info_.lum, lum);
  EXPECT_EQ(info_.fv, fv);
  EXPECT_EQ(info_.brightness[0], meany);
  EXPECT_EQ(info_.brightness[1], peaky);
  EXPECT_EQ(info_.valueF, f10);
  EXPECT_EQ(info_.valueE, e11);
  EXPECT_EQ(info_.valueG, f12);
  // Bit 0x40 is absent because the list has no item 13. Items 6 and 7 both add 0x80, and 10, 11
  // and 12 all add 0x100.
  EXPECT_EQ(info_.flag, 0x1u | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x100);
}

// The frame holds zeros here, so the bits are shown to follow from an item being read, not from
// its value.
TEST_F(TrailerTest, FlagsByItem) {
  struct Case {
    std::vector<FrameInfoItem> items;
    uint32_t flag;
  };
  const Case cases[] = {
      {{{0, 16}, {1, 8}}, 0x3},
      {{{6, 16}}, 0x80},
      {{{7, 16}}, 0x80},
      {{{10, 16}}, 0x100},
      {{{11, 16}}, 0x100},
      {{{12, 16}}, 0x100},
      {{{8, 16}, {9, 8}}, 0},
      {{{14, 16}}, 0},  // unknown ids are ignored
  };
  for (const Case& c : cases) {
    // A fresh header for each case, since the reader adds bits and does not clear old ones.
    FrameInfo info{};
    ReadFrameTrailer(info, c.items, 1.0, frame_.data(), kLength);
    EXPECT_EQ(info.flag, c.flag) << c.items[0].id;
  }
}

TEST_F(TrailerTest, ValuesOutsideTheFrameAreSkipped) {
  const uint64_t big = ~0ULL;
  // Ones in the last 8 bytes make a time stamp wrongly read from there stand out from the zeroed
  // frame.
  PutAt(8, &big, 8);
  // An offset below the value's width, beyond the frame, or not positive.
  ReadFrameTrailer(info_, {{1, 4}, {0, 300}, {0, 0}, {0, -4}, {13, 40}}, 1.0, frame_.data(), kLength);
  EXPECT_EQ(info_.flag, 0u);
  // Offset 256 equals the length, so the value starts at byte 0. This is the largest offset
  // accepted; the same header is used again because its flag was still 0.
  ReadFrameTrailer(info_, {{0, 256}}, 1.0, frame_.data(), kLength);
  EXPECT_EQ(info_.flag, 0x1u) << "the first byte of the frame is inside";
}

TEST_F(TrailerTest, TimeStampsScaleByTsclockOrStayRaw) {
  // 2^63 is a power of two and exact as a double, so the scaled results can be compared for
  // equality: divided by 0.5 it reaches 2^64 and saturates, divided by 2 it gives 2^62.
  const uint64_t raw = 1ULL << 63;
  PutAt(8, &raw, 8);
  ReadFrameTrailer(info_, {{1, 8}}, 0.0, frame_.data(), kLength);
  EXPECT_EQ(info_.timestamp, raw) << "tsclock 0 keeps the raw value";
  // A negative clock takes the same path as 0; it neither flips nor scales the value.
  ReadFrameTrailer(info_, {{1, 8}}, -5.0, frame_.data(), kLength);
  EXPECT_EQ(info_.timestamp, raw);
  ReadFrameTrailer(info_, {{1, 8}}, 0.5, frame_.data(), kLength);
  EXPECT_EQ(info_.timestamp, ~0ULL) << "twice 2^63 does not fit: the largest value";
  ReadFrameTrailer(info_, {{1, 8}}, 2.0, frame_.data(), kLength);
  EXPECT_EQ(info_.timestamp, raw / 2);
}

TEST_F(TrailerTest, AGpsBlockThatDoesNotParseLeavesItsBitClear) {
  // The block's "present" byte (53) is 0: absent.
  ReadFrameTrailer(info_, {{13, 60}}, 1.0, frame_.data(), kLength);
  // Tests the one bit that item 13 sets, which the reader adds after a successful parse.
  EXPECT_EQ(info_.flag & 0x40, 0u);
}

}  // namespace
}  // namespace ostrel
