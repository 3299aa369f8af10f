// The nosepiece's frames and the reply parser over a receive buffer fed in pieces.
#include "nose_protocol.h"
#include "nose_pty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrix::camera {
namespace {

using testing::Bytes;
using testing::Reply;
using testing::Text;


TEST(NoseFrames, CommandsCarryTheirCheckByte) {
  EXPECT_EQ(NoseReportCommand(), (NoseCommand{0x5A, 0xA5, 0x06, 0x84, 0x10, 0x03, 0x01, 0x00, 0x00, 0x9E}));
  EXPECT_EQ(NoseMoveCommand(3), (NoseCommand{0x5A, 0xA5, 0x06, 0x83, 0x10, 0x03, 0x01, 0x00, 0x03, 0xA0}));
  for (int p = 1; p <= 9; ++p) {
    const NoseCommand c = NoseMoveCommand(p);
    EXPECT_EQ(c[8], p);
    EXPECT_EQ(c[9], uint8_t(0x9D + p)) << p;
  }
}

// Each case feeds its reads one after another and lists what each read applied.
TEST(NoseReplies, ReadsOfAnySizeGiveEachReplyOnce) {
  const struct {
    const char* what;
    std::vector<std::string> reads;
    int objectives;
    std::vector<std::vector<int>> applied;  // per read
    size_t left;
  } kCases[] = {
      {"a whole reply", {Reply(3)}, 5, {{3}}, 0},
      {"split four and three", {Reply(2).substr(0, 4), Reply(2).substr(4)}, 5, {{}, {2}}, 0},
      {"split after the header", {Reply(4).substr(0, 6), Reply(4).substr(6)}, 5, {{}, {4}}, 0},
      {"noise before", {Bytes({0x00, 0xFF, 0x5A}) + Reply(1)}, 5, {{1}}, 0},
      {"two in one read, in order", {Reply(5) + Reply(2)}, 5, {{5, 2}}, 0},
      {"a position beyond the objectives", {Reply(7)}, 5, {{}}, 0},
      {"position zero", {Reply(0)}, 5, {{}}, 0},
      {"bytes after a reply wait", {Reply(1) + Bytes({0x5A, 0xA5})}, 5, {{1}}, 2},
      {"a second header in the first reply's place", {Bytes({0x5A, 0xA5}) + Reply(3)}, 5, {{3}}, 0},
      {"no objectives", {Reply(1)}, 0, {{}}, 0},
  };
  for (const auto& c : kCases) {
    std::string buffer;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      buffer += c.reads[i];
      EXPECT_EQ(TakeNoseReplies(buffer, c.objectives), c.applied[i]) << c.what << " read " << i;
    }
    EXPECT_EQ(buffer.size(), c.left) << c.what;
  }
}

TEST(NoseReplies, AStreamWithoutAHeaderKeepsOnlyItsTail) {
  std::string buffer;
  const std::string chunk(256, '\x5A');  // sync bytes, never a header
  for (int i = 0; i < 4096; ++i) {  // 1 MiB
    buffer += chunk;
    ASSERT_TRUE(TakeNoseReplies(buffer, 9).empty());
    ASSERT_LE(buffer.size(), kNoseKeptTail);
  }
  // A header cut at the end of a read still becomes a reply.
  buffer += Bytes({0x5A, 0xA5, 0x03, 0x82, 0x4F});
  EXPECT_TRUE(TakeNoseReplies(buffer, 9).empty());
  buffer += Bytes({0x4B, 0x06});
  EXPECT_EQ(TakeNoseReplies(buffer, 9), std::vector<int>{6});
}

TEST(NoseReplies, NoiseBeforeAnUnfinishedReplyIsDropped) {
  std::string buffer = std::string(300, '\x11') + Reply(2).substr(0, 6);
  EXPECT_TRUE(TakeNoseReplies(buffer, 5).empty());
  EXPECT_EQ(buffer, Reply(2).substr(0, 6));
}

}  // namespace
}  // namespace kestrix::camera
