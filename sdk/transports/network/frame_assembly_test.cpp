// Frame assembly fed with scripted packet sequences, no sockets: what is delivered,
// what is asked for again, what the counters say, and that every buffer comes back.
#include "network/frame_assembly.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "network/datagram.h"
#include "network/testing/packet_pool.h"

namespace ostrel {
namespace {

using testing::PacketPool;

struct Request {
  uint32_t frame, first, last;
  bool operator==(const Request&) const = default;
};

struct Delivered {
  uint32_t frame;
  uint32_t count;
  bool operator==(const Delivered&) const = default;
};

class RecordingSink : public AssemblySink {
 public:
  void OnFrame(GPkt* const* packets, uint32_t count) override {
    const uint32_t frame = LoadU32(packets[0]->header + 4);
    for (uint32_t i = 0; i < count; ++i) {
      // In packet order, every packet of this frame, its payload untouched.
      EXPECT_EQ(LoadU32(packets[i]->header + 4), frame);
      EXPECT_EQ(LoadU32(packets[i]->header + 8), i);
      EXPECT_EQ(packets[i]->payload[0], uint8_t(frame + i));
    }
    frames.push_back({frame, count});
  }
  void SendReply(std::span<const uint8_t> d) override {
    ASSERT_GE(d.size(), 8u);
    EXPECT_EQ(d[0], 'X');
    EXPECT_EQ(d[1], 'W');
    EXPECT_EQ(d[2], kSession);
    if (d[3] == 'L') {
      ASSERT_EQ(d.size(), kResendSize);
      requests.push_back({LoadU32(&d[4]), LoadU32(&d[8]), LoadU32(&d[12])});
    } else {
      ASSERT_EQ(d[3], 'A');
      ASSERT_EQ(d.size(), kHostAckSize);
      acks.push_back(LoadU32(&d[4]));
    }
  }
  static constexpr uint8_t kSession = 7;
  std::vector<Delivered> frames;
  std::vector<Request> requests;
  std::vector<uint32_t> acks;
};

class FrameAssemblyTest : public ::testing::Test {
 protected:
  explicit FrameAssemblyTest(uint32_t maxnum = 64)
      : pool_(4 * maxnum, 16 + 8), assembly_(maxnum, RecordingSink::kSession, pool_.free, counters_, sink_) {}

  ~FrameAssemblyTest() override {
    // Whatever happened, every buffer is in the free list or in a basket, once.
    assembly_.DropAll();
    EXPECT_EQ(pool_.free.size(), pool_.count());
  }

  void Put(uint32_t frame, uint32_t packet, uint32_t count) {
    GPkt* p = pool_.Image(frame, packet, count);
    ASSERT_NE(p, nullptr);
    assembly_.Place(p, frame, packet, count);
  }
  void PutAll(uint32_t frame, uint32_t count, std::optional<uint32_t> except = std::nullopt) {
    for (uint32_t i = 0; i < count; ++i) {
      if (i != except) Put(frame, i, count);
    }
  }

  PacketPool pool_;
  StreamCounters counters_;
  RecordingSink sink_;
  FrameAssembly assembly_;
};

struct GapCase {
  const char* name;
  std::vector<uint32_t> packets;  // placed in this order into a frame of 10
  std::vector<Request> expected;
};

TEST_F(FrameAssemblyTest, TheBackwardCheckAsksForTheGapJustBeforeAnArrival) {
  const std::vector<GapCase> cases = {
      {"packet 1 with 0 missing", {5, 1}, {}},
      {"packet 2 with 0 and 1 missing", {5, 2}, {{1, 0, 1}}},
      {"a gap of several packets is one request", {0, 6}, {{1, 1, 5}}},
      {"the gap stops at a placed packet", {0, 3, 7}, {{1, 1, 2}, {1, 4, 6}}},
      {"packets in order ask for nothing", {0, 1, 2, 3}, {}},
      {"the opening packet is never checked", {9}, {}},
      {"a filled neighbour asks for nothing", {0, 1, 3, 2}, {{1, 2, 2}}},
  };
  uint32_t frame = 0;
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.requests.clear();
    ++frame;
    for (uint32_t p : c.packets) Put(frame, p, 10);
    std::vector<Request> expected = c.expected;
    for (Request& r : expected) r.frame = frame;
    EXPECT_EQ(sink_.requests, expected);
    assembly_.DropAll();
  }
  EXPECT_TRUE(sink_.frames.empty());
  EXPECT_EQ(counters_.lost.load(), 0u) << "count lost is off";
}

TEST_F(FrameAssemblyTest, WithCountLostEveryRequestAddsItsGapAgain) {
  assembly_.SetCountLost(true);
  Put(1, 0, 10);
  Put(1, 4, 10);  // asks for [1, 3]
  EXPECT_EQ(counters_.lost.load(), 3u);
  assembly_.CameraAck(1, 100);  // [1, 3] and [5, 9] once more
  EXPECT_EQ(sink_.requests, (std::vector<Request>{{1, 1, 3}, {1, 1, 3}, {1, 5, 9}}));
  EXPECT_EQ(counters_.lost.load(), 3u + 3u + 5u);
}

TEST_F(FrameAssemblyTest, TheForwardScanRunsOnAnAcknowledgementAtMostOncePer5Ms) {
  Put(1, 3, 10);  // frame 1 misses [0, 2] and [4, 9]
  Put(2, 0, 10);  // frame 2 misses [1, 9]
  Put(3, 0, 2);   // frame 3 misses 1
  const std::vector<Request> scan = {{1, 0, 2}, {1, 4, 9}, {2, 1, 9}};
  assembly_.CameraAck(2, 5);  // up to frame 2 only
  EXPECT_EQ(sink_.requests, scan);
  sink_.requests.clear();
  assembly_.CameraAck(3, 9);  // 4 ms later: nothing
  EXPECT_TRUE(sink_.requests.empty());
  assembly_.CameraAck(0, 10);  // due, but no frame is numbered up to 0: the tick stays
  EXPECT_TRUE(sink_.requests.empty());
  assembly_.CameraAck(3, 11);
  EXPECT_EQ(sink_.requests.size(), 4u);
  EXPECT_EQ(sink_.requests.back(), (Request{3, 1, 1}));
}

TEST_F(FrameAssemblyTest, AScanThatSendsNothingLeavesTheNextOneDue) {
  Put(1, 0, 1);  // delivered at once: nothing left to scan
  ASSERT_EQ(sink_.frames, (std::vector<Delivered>{{1, 1}}));
  assembly_.CameraAck(5, 20);
  Put(2, 0, 4);
  assembly_.CameraAck(5, 21);  // one ms after the empty scan: still runs
  EXPECT_EQ(sink_.requests, (std::vector<Request>{{2, 1, 3}}));
}

class LargeFrameAssemblyTest : public FrameAssemblyTest {
 protected:
  LargeFrameAssemblyTest() : FrameAssemblyTest(1024) {}
};

TEST_F(LargeFrameAssemblyTest, TheScanStopsAfter128RequestsForOneFrame) {
  for (uint32_t p = 1; p < 1000; p += 2) Put(1, p, 1000);  // 500 gaps of one
  sink_.requests.clear();
  assembly_.CameraAck(1, 10);
  ASSERT_EQ(sink_.requests.size(), FrameAssembly::kMaxRequestsPerBasket);
  EXPECT_EQ(sink_.requests.front(), (Request{1, 0, 0}));
  EXPECT_EQ(sink_.requests.back(), (Request{1, 254, 254}));
}

TEST_F(LargeFrameAssemblyTest, WaitPercentOneHoldsANewerFrameWhileTheOlderHas990Of1000) {
  assembly_.SetWaitPercent(1);
  for (uint32_t p = 0; p < 990; ++p) Put(1, p, 1000);
  PutAll(2, 5);
  EXPECT_TRUE(sink_.frames.empty()) << "1000 x 1 / 100 + 990 reaches 1000: frame 2 waits";
  EXPECT_EQ(assembly_.basket(1).num, 5u);

  // One packet short of 990 the older frame is given up for the newer one.
  assembly_.DropAll();
  for (uint32_t p = 0; p < 989; ++p) Put(3, p, 1000);
  PutAll(4, 5);
  EXPECT_EQ(sink_.frames, (std::vector<Delivered>{{4, 5}}));
  EXPECT_EQ(assembly_.basket(0).frame, 0u) << "the older frame is dropped, however nearly complete";
}

TEST_F(FrameAssemblyTest, AHeldFrameFollowsTheOlderOneWhenItCompletes) {
  assembly_.SetWaitPercent(100);
  PutAll(1, 6, 2);  // frame 1 misses packet 2
  PutAll(2, 3);
  PutAll(3, 3);
  EXPECT_TRUE(sink_.frames.empty());
  Put(1, 2, 6);  // the resend arrives
  EXPECT_EQ(sink_.frames, (std::vector<Delivered>{{1, 6}, {2, 3}, {3, 3}}));
  EXPECT_EQ(sink_.acks, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(counters_.totalframe.load(), 3u);
  EXPECT_EQ(assembly_.last_delivered(), 3u);
}

TEST_F(FrameAssemblyTest, WaitPercentZeroDeliversAtOnceAndDropsTheOlder) {
  PutAll(1, 6, 2);
  PutAll(2, 3);
  EXPECT_EQ(sink_.frames, (std::vector<Delivered>{{2, 3}}));
  for (int i = 0; i < FrameAssembly::kBaskets; ++i) EXPECT_EQ(assembly_.basket(i).frame, 0u);
}

TEST_F(FrameAssemblyTest, DropNoticesAbandonFramesUpToTheirNumber) {
  assembly_.SetWaitPercent(100);
  PutAll(1, 4, 0);
  PutAll(2, 4, 3);
  PutAll(3, 2);  // complete, waiting for 1 and 2
  assembly_.DropNotice(0);
  EXPECT_EQ(assembly_.basket(0).frame, 1u) << "0 names no frame";
  assembly_.DropNotice(1);
  EXPECT_EQ(assembly_.basket(0).frame, 0u);
  EXPECT_TRUE(sink_.frames.empty()) << "frame 2 still holds 3 back";
  assembly_.DropNotice(2);
  EXPECT_EQ(sink_.frames, (std::vector<Delivered>{{3, 2}}));

  PutAll(4, 4, 1);
  PutAll(5, 4, 2);
  assembly_.DropNotice(0xFFFFFFFFu);
  for (int i = 0; i < FrameAssembly::kBaskets; ++i) EXPECT_EQ(assembly_.basket(i).frame, 0u);
  EXPECT_EQ(sink_.frames.size(), 1u) << "an incomplete frame is never delivered";
}

TEST_F(FrameAssemblyTest, ADuplicateOnlyRaisesDuplicated) {
  Put(1, 0, 3);
  Put(1, 2, 3);
  const auto requests = sink_.requests;
  Put(1, 2, 3);
  Put(1, 0, 3);
  EXPECT_EQ(counters_.duplicated.load(), 2u);
  EXPECT_EQ(counters_.discard.load(), 0u);
  EXPECT_EQ(assembly_.basket(0).num, 2u);
  EXPECT_EQ(sink_.requests, requests);
  Put(1, 1, 3);
  EXPECT_EQ(sink_.frames, (std::vector<Delivered>{{1, 3}}));
}

TEST_F(FrameAssemblyTest, AFifthFrameInFlightIsDiscardedAndNeverAskedFor) {
  for (uint32_t f = 1; f <= 4; ++f) Put(f, 0, 4);
  Put(5, 0, 4);
  Put(5, 3, 4);
  EXPECT_EQ(counters_.discard.load(), 2u);
  sink_.requests.clear();
  assembly_.CameraAck(5, 50);
  for (const Request& r : sink_.requests) EXPECT_NE(r.frame, 5u);
  EXPECT_EQ(sink_.requests.size(), 4u);
}

// A packet numbered beyond the count its basket was opened with would leave a hole in
// the delivered array and a buffer outside it; it is dropped instead.
TEST_F(FrameAssemblyTest, APacketBeyondItsFramesCountIsDiscarded) {
  Put(1, 0, 3);
  Put(1, 5, 8);
  EXPECT_EQ(counters_.discard.load(), 1u);
  Put(1, 1, 3);
  Put(1, 2, 3);
  EXPECT_EQ(sink_.frames, (std::vector<Delivered>{{1, 3}}));
}

TEST_F(FrameAssemblyTest, AFlushDropsEveryBasketAndAcknowledgesFrameZero) {
  PutAll(1, 2);
  PutAll(2, 4, 1);
  PutAll(3, 4, 0);
  assembly_.DropAll();
  assembly_.SendHostAck(0);
  for (int i = 0; i < FrameAssembly::kBaskets; ++i) EXPECT_EQ(assembly_.basket(i).frame, 0u);
  EXPECT_EQ(sink_.acks, (std::vector<uint32_t>{1, 0}));
  assembly_.SendHostAck();  // a control datagram's answer keeps 0 until a delivery
  EXPECT_EQ(sink_.acks.back(), 0u);
  EXPECT_EQ(pool_.free.size(), pool_.count());
}

TEST_F(FrameAssemblyTest, ReturnedBuffersAreReusedFirst) {
  PutAll(1, 3);
  // The free list is last-in first-out: the next packet lands in a buffer of frame 1.
  GPkt* next = pool_.free.PopFront();
  bool reused = false;
  for (uint32_t i = 0; i < 3; ++i) reused |= next == pool_.at(i);
  pool_.free.PushFront(next);
  EXPECT_TRUE(reused);
}

}  // namespace
}  // namespace ostrel
