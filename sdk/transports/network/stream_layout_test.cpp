// The stream's sizes and the datagrams the engine sends, byte for byte.
#include "network/stream_layout.h"

#include <gtest/gtest.h>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_pixel_format.h"
#include "network/datagram.h"

namespace ostrel {
namespace {

TEST(StreamSizes, MaxnumHoldsTheLargestFrameWithSpareSlots) {
  struct Case {
    int32_t width, height;
    uint8_t format;
    int32_t extrabytes;
    uint32_t payload;
    uint64_t frame_bytes;
    uint32_t maxnum;
  };
  const Case cases[] = {
      {1920, 1080, RAW8, 64, 1408, 2073600 + 8192, 1504},
      {1920, 1080, RAW8, 20000, 1408, 2073600 + 20000, 1504},
      {101, 3, RAW12PACK, 0, 1408, 454 + 8192, 32},
      {100, 10, RGB888, 0, 8000, 3000 + 8192, 32},
      {100, 10, RAW16, 0, 1408, 2000 + 8192, 32},
      {4096, 3000, RAW12, 0, 8800, 24576000 + 8192, 2816},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << int(c.format));
    StreamSizes s;
    ASSERT_EQ(ComputeStreamSizes(c.width, c.height, c.format, c.extrabytes, c.payload + 16, c.payload, s), 0);
    EXPECT_EQ(s.frame_bytes, c.frame_bytes);
    EXPECT_EQ(s.maxnum, c.maxnum);
    EXPECT_EQ(s.maxnum % 32, 0u);
    EXPECT_GE(uint64_t(s.maxnum), s.frame_bytes / c.payload + 4);
    EXPECT_EQ(s.gsize, c.payload + 16 + 64);
    EXPECT_EQ(s.pool_bytes, uint64_t(s.gsize) * s.maxnum * 4);
  }
}

TEST(StreamSizes, SizesThatDoNotFitFailTheStartCleanly) {
  StreamSizes s;
  // 65535 x 65535 x 3: the frame alone is beyond a signed 32-bit count.
  EXPECT_EQ(ComputeStreamSizes(65535, 65535, RGB888, 0, 1424, 1408, s), kStreamOutOfMemory);
  EXPECT_EQ(s.maxnum, 0u);
  // Fits the fields, but the pool would be beyond one allocation.
  EXPECT_EQ(ComputeStreamSizes(46000, 46000, RAW8, 0, 1424, 1408, s), kStreamOutOfMemory);
  EXPECT_EQ(ComputeStreamSizes(1920, 1080, RAW8, 0, 1424, 0, s), kStreamInvalidArg);
  EXPECT_EQ(ComputeStreamSizes(1920, 1080, RAW8, 0, 100, 1408, s), kStreamInvalidArg);
  // A negative dimension from a hostile description is none.
  ASSERT_EQ(ComputeStreamSizes(-5, 1080, RAW8, -100, 1424, 1408, s), 0);
  EXPECT_EQ(s.frame_bytes, 8192u);
}

TEST(StartPacket, FieldsAndRegionsByteForByte) {
  StartPacketFields f;
  f.session = 9;
  f.resolution = 2;
  f.deep = true;
  f.payload_bytes = 4000;
  f.pixel_format = RAW12;
  f.roi = {16, 8, 656, 488};
  f.extra = {{1, 2, 3, 4}, {0x12345, 0x10006, 7, 8}};
  const std::vector<uint8_t> p = BuildStartPacket(f, 0);
  const std::vector<uint8_t> expected = {
      'X', 'W', 9, 'S', 2, 1, 2, RAW12,
      16, 0, 8, 0, 0x80, 2, 0xE0, 1,  // left, top, width 640, height 480
      0, 2,
      1, 0, 2, 0, 3, 0, 4, 0,
      0x45, 0x23, 6, 0, 7, 0, 8, 0};  // the low 16 bits of each value
  EXPECT_EQ(p, expected);
}

TEST(StartPacket, SizeCodeByPayload) {
  const std::pair<uint32_t, uint8_t> cases[] = {
      {1408, 1}, {3999, 1}, {4000, 2}, {7999, 2}, {8000, 0}, {8799, 0}, {8800, 3}, {9000, 3}};
  for (auto [payload, code] : cases) EXPECT_EQ(StartSizeCode(payload), code) << payload;
}

// The area the packet is built in holds 185 extra regions; a longer list used to
// run past it with only the count's low byte sent.
TEST(StartPacket, MoreRegionsThanThePacketOrTheCameraHoldsAreRefused) {
  StartPacketFields f;
  f.extra.assign(185, {1, 1, 2, 2});
  EXPECT_EQ(BuildStartPacket(f, 0).size(), 18u + 8 * 185);
  EXPECT_LE(BuildStartPacket(f, 0).size(), kStartPacketRoom);
  f.extra.assign(186, {1, 1, 2, 2});
  EXPECT_TRUE(BuildStartPacket(f, 0).empty());
  f.extra.assign(9, {1, 1, 2, 2});
  EXPECT_TRUE(BuildStartPacket(f, 8).empty()) << "the camera's maxroi";
  EXPECT_EQ(BuildStartPacket(f, 9)[17], 9);
}

TEST(StreamReplies, HostAcknowledgementAndResendRequest) {
  const auto ack = BuildHostAck(3, 0x01020304);
  EXPECT_EQ(ack.size(), 30u);
  EXPECT_EQ(std::vector<uint8_t>(ack.begin(), ack.begin() + 8),
            (std::vector<uint8_t>{'X', 'W', 3, 'A', 4, 3, 2, 1}));
  for (size_t i = 8; i < ack.size(); ++i) EXPECT_EQ(ack[i], 0) << i;
  const auto r = BuildResendRequest(3, 7, 10, 20);
  EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.end()),
            (std::vector<uint8_t>{'X', 'W', 3, 'L', 7, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0}));
}

}  // namespace
}  // namespace ostrel
