// The receive side without a socket: which datagrams are image packets, how the
// others are counted and answered, the loss simulation, the oversized rule, pause
// and flush.
#include "network/stream_receiver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "network/datagram.h"

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Records what the assembly hands out, so a test can check it after the call. A frame leaves only
// its packet count; a reply is copied, as the span need not outlive the call.
class CountingSink : public AssemblySink {
 public:
  void OnFrame(GPkt* const*, uint32_t count) override { frames.push_back(count); }
  void SendReply(std::span<const uint8_t> d) override { replies.emplace_back(d.begin(), d.end()); }
  std::vector<uint32_t> frames;
  std::vector<Bytes> replies;
};

// Low byte first, the order in which LoadU32 reads the field back.
void PutU32(Bytes& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
}

// A stream datagram: `lead` bytes the library does not read, then the stream header
// and `payload` bytes.
Bytes Packet(uint32_t frame, uint32_t packet, uint32_t count, size_t payload = 8, size_t lead = 0,
             uint8_t kind = 0) {
  // The filler 0x5A also lands in the leading bytes, so with a lead of 2 the datagram does not
  // start with the magic.
  Bytes d(lead + 16 + payload, 0x5A);
  d[lead] = 'X';
  d[lead + 1] = 'W';
  d[lead + 2] = 1;
  d[lead + 3] = kind;
  PutU32(d, lead + 4, frame);
  PutU32(d, lead + 8, packet);
  PutU32(d, lead + 12, count);
  return d;
}

// Eight bytes are the fewest OnDatagram reads a kind from, and too few for an image packet with a
// header of 16 or 18 bytes.
Bytes Control(uint8_t kind, uint32_t frame) {
  Bytes d = {'X', 'W', 1, kind, 0, 0, 0, 0};
  PutU32(d, 4, frame);
  return d;
}

class StreamReceiverTest : public ::testing::Test {
 protected:
  // 4096 image bytes and 8192 extra make 12288, which holds 8 payloads of 1408; (8 + 35) / 32 * 32
  // = 32 slots, so the pool has 128 buffers. A payload of 8000 also gives 32.
  explicit StreamReceiverTest(uint32_t header_bytes = 16, uint32_t payload = 1408) {
    // A small frame: 64 x 64 RAW8 gives maxnum 32.
    EXPECT_EQ(ComputeStreamSizes(64, 64, RAW8, 0, header_bytes + payload, payload, sizes_), 0);
    receiver_ = std::make_unique<StreamReceiver>(sizes_, header_bytes, payload, 1, 0, sink_);
    // A fixed seed makes the loss test draw the same numbers on each run.
    receiver_->Seed(12345);
  }
  // Checks after each test that no buffer leaked: once the baskets are dropped, the free list must
  // hold the whole pool again. A test that takes a buffer itself must therefore hand it to
  // OnDatagram or return it.
  ~StreamReceiverTest() override {
    receiver_->assembly().DropAll();
    EXPECT_EQ(receiver_->free_list().size(), receiver_->pool_buffers()) << "a buffer went missing";
  }

  // Does one turn of the receive loop. The datagram must fit the packet bytes, as the copy is not
  // bounded here.
  StreamFate Receive(const Bytes& d, uint32_t now = 0) {
    GPkt* b = receiver_->TakeBuffer();
    EXPECT_NE(b, nullptr);
    std::memcpy(b->datagram(), d.data(), d.size());
    return receiver_->OnDatagram(b, d.size(), now);
  }
  size_t Acks() const {
    size_t n = 0;
    // Byte 3 is the kind; a resend request carries 'L' there and is not counted.
    for (const Bytes& r : sink_.replies) n += r[3] == 'A';
    return n;
  }

  StreamSizes sizes_;
  // Declared before receiver_, so it is destroyed after the receiver that refers to it.
  CountingSink sink_;
  std::unique_ptr<StreamReceiver> receiver_;
};

// Each of the four near misses breaks just one condition of the image test: frame 0, 16 bytes in
// all, 33 packets where maxnum is 32, and packet 4 of 4. Their kind byte is 0, so they end as
// plain control datagrams. Frame 1 stays incomplete, so no delivery moves the limit for frame 2.
TEST_F(StreamReceiverTest, DatagramsAreSortedByTheImagePacketTest) {
  ASSERT_EQ(sizes_.maxnum, 32u);
  struct Case {
    const char* name;
    Bytes datagram;
    StreamFate fate;
    bool answered;
  };
  const std::vector<Case> cases = {
      {"an image packet", Packet(1, 0, 4), StreamFate::kImage, false},
      {"frame number 0 is never an image packet", Packet(0, 0, 4), StreamFate::kControl, true},
      {"exactly the header bytes", Packet(2, 0, 4, 0), StreamFate::kControl, true},
      {"a packet count above maxnum", Packet(2, 0, 33), StreamFate::kControl, true},
      {"a packet number at its count", Packet(2, 4, 4), StreamFate::kControl, true},
      {"shorter than 8 bytes", {'X', 'W', 1, 'A', 0, 0, 0}, StreamFate::kShort, false},
      {"foreign magic", {'Y', 'W', 1, 'A', 1, 0, 0, 0, 0, 0}, StreamFate::kForeign, false},
      {"a camera acknowledgement", Control('A', 1), StreamFate::kAck, true},
      {"a drop notice", Control('D', 0), StreamFate::kDrop, true},
      {"an unknown kind", Control('Q', 1), StreamFate::kControl, true},
  };
  uint64_t recv = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t acks = Acks();
    EXPECT_EQ(Receive(c.datagram), c.fate);
    EXPECT_EQ(receiver_->counters().recv.load(), ++recv) << "every datagram is counted";
    EXPECT_EQ(Acks() - acks, c.answered ? 1u : 0u);
  }
  // Only the short and the foreign datagram are discards; control datagrams are answered, not
  // counted as thrown away.
  const StreamStatistics s = receiver_->counters().Snapshot();
  EXPECT_EQ(s.discard, 2u);
  EXPECT_EQ(s.ack, 1u);
  EXPECT_EQ(s.drop, 1u);
}

TEST_F(StreamReceiverTest, FramesAtOrBelowTheLastDeliveredAreControlDatagrams) {
  // The third packet completes frame 5 and delivers it, although frames 1 to 4 never came.
  for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(Receive(Packet(5, p, 3)), StreamFate::kImage);
  ASSERT_EQ(sink_.frames, (std::vector<uint32_t>{3}));
  EXPECT_EQ(Receive(Packet(5, 0, 3)), StreamFate::kControl);
  EXPECT_EQ(Receive(Packet(4, 0, 3)), StreamFate::kControl);
  EXPECT_EQ(Receive(Packet(6, 0, 3)), StreamFate::kImage);
}

// Frame 1 has one of its two packets, so the buffer stays in a basket and can still be read after
// the call. The datagram is 116 bytes, less a header of 16.
TEST_F(StreamReceiverTest, ThePayloadLengthIsTheDatagramLessItsHeader) {
  GPkt* b = receiver_->TakeBuffer();
  const Bytes d = Packet(1, 0, 2, 100);
  std::memcpy(b->datagram(), d.data(), d.size());
  receiver_->OnDatagram(b, d.size(), 0);
  EXPECT_EQ(b->length, 100u);
  EXPECT_EQ(b->payload, b->datagram() + 16);
}

TEST_F(StreamReceiverTest, PauseDiscardsImagePacketsAndDropsTheBaskets) {
  Receive(Packet(1, 0, 4));
  receiver_->SetPause(true);
  receiver_->ServePause();
  // A frame number of 0 marks an empty basket.
  EXPECT_EQ(receiver_->assembly().basket(0).frame, 0u);
  EXPECT_EQ(Receive(Packet(1, 1, 4)), StreamFate::kPaused);
  EXPECT_EQ(Receive(Control('A', 1)), StreamFate::kAck) << "control datagrams are still served";
  // Only the packet refused while paused counts; the one dropped with its basket does not.
  EXPECT_EQ(receiver_->counters().discard.load(), 1u);
  receiver_->SetPause(false);
  // Frame 1 was dropped, not delivered, so its number is still above the last delivered and its
  // packets are taken again.
  EXPECT_EQ(Receive(Packet(1, 1, 4)), StreamFate::kImage);
}

TEST_F(StreamReceiverTest, AFlushIsServedOnceAndAcknowledgesFrameZero) {
  // Frame 7 is complete and delivered, frame 8 lacks a packet, so the flush has a basket to empty.
  for (uint32_t p = 0; p < 2; ++p) Receive(Packet(7, p, 2));
  Receive(Packet(8, 0, 2));
  receiver_->RequestFlush();
  sink_.replies.clear();
  receiver_->ServeFlush();
  // The second call finds the request already taken and sends nothing.
  receiver_->ServeFlush();
  ASSERT_EQ(sink_.replies.size(), 1u);
  EXPECT_EQ(LoadU32(&sink_.replies[0][4]), 0u);
  EXPECT_EQ(receiver_->assembly().basket(0).frame, 0u);
}

// At rate 10000 a draw of 65534 gives 655340000, below 655350000, while 65535 gives exactly that
// and is kept. At rate 1, 6 gives 60000, below 65535, and 7 gives 70000.
TEST(StreamLoss, TheRuleLosesRateOfEvery10000) {
  const uint32_t all = 10000u * 65535u;
  EXPECT_TRUE(StreamReceiver::IsSimulatedLoss(0, all));
  EXPECT_TRUE(StreamReceiver::IsSimulatedLoss(65534, all));
  EXPECT_FALSE(StreamReceiver::IsSimulatedLoss(65535, all)) << "gvsplost 10000 keeps draws of 65535";
  EXPECT_FALSE(StreamReceiver::IsSimulatedLoss(0, 0));
  EXPECT_TRUE(StreamReceiver::IsSimulatedLoss(6, 65535));  // rate 1: r x 10000 below 65535
  EXPECT_FALSE(StreamReceiver::IsSimulatedLoss(7, 65535));
}

TEST_F(StreamReceiverTest, SimulatedLossCountsInRecvAndDiscard) {
  receiver_->SetGvspLost(0x10000 + 500);  // only the low 16 bits: 5 %
  EXPECT_EQ(receiver_->gvsplost(), 500);
  uint32_t lost = 0;
  for (int i = 0; i < 20000; ++i) lost += Receive(Control('Q', 1)) == StreamFate::kSimulatedLoss;
  // 5 % of 20000 is 1000; the bounds leave a fifth on either side.
  EXPECT_GT(lost, 800u);
  EXPECT_LT(lost, 1200u);
  EXPECT_EQ(receiver_->counters().discard.load(), lost);
  EXPECT_EQ(receiver_->counters().recv.load(), 20000u);
  // A threshold of 0 skips the draw altogether.
  receiver_->SetGvspLost(0);
  EXPECT_NE(Receive(Control('Q', 1)), StreamFate::kSimulatedLoss);
}

// An 18-byte header: two leading bytes, then the 16 bytes of the stream header.
class HeaderKindOneTest : public StreamReceiverTest {
 protected:
  HeaderKindOneTest() : StreamReceiverTest(18) {}
};

TEST_F(HeaderKindOneTest, TheStreamHeaderFollowsTwoLeadingBytes) {
  // 2 + 16 + 8 = 26 bytes, above the 18 of the header; as the only packet of its frame it is
  // delivered at once.
  EXPECT_EQ(Receive(Packet(1, 0, 1, 8, 2)), StreamFate::kImage);
  EXPECT_EQ(sink_.frames, (std::vector<uint32_t>{1}));
  // 18 bytes long is no image packet; its first bytes are the camera's own.
  EXPECT_EQ(Receive(Packet(2, 0, 1, 0, 2)), StreamFate::kForeign);
  // Acknowledgements are read at offset 0 whatever the header.
  EXPECT_EQ(Receive(Control('A', 3)), StreamFate::kAck);
}

// The fixture's payload is 1408, the largest that still makes an oversized datagram fatal without
// counting a ratio.
TEST_F(StreamReceiverTest, OversizedDatagramsAtTheStandardPayloadEndTheLoopAtOnce) {
  EXPECT_EQ(receiver_->OnOversized(), kFatalReceive);
}

// A payload of 8000 is above 1408, so the ratio rule decides.
class JumboReceiverTest : public StreamReceiverTest {
 protected:
  JumboReceiverTest() : StreamReceiverTest(16, 8000) {}
};

// The loop counts the calls that return 0, so n is one less than emsgsize. The limit of 1000 keeps
// a broken rule from looping forever.
TEST_F(JumboReceiverTest, OversizedDatagramsEndTheLoopOnlyPast100AndTenPercent) {
  // With nothing else received: the 102nd (the 101st is a logged one).
  int n = 0;
  while (receiver_->OnOversized() == 0 && n < 1000) ++n;
  EXPECT_EQ(n, 101);
  EXPECT_EQ(receiver_->counters().emsgsize.load(), 102u);
}

TEST_F(JumboReceiverTest, ManyGoodDatagramsKeepTheRatioBelowTenPercent) {
  // Control datagrams raise recv as image packets do, so they weigh in the ratio without filling
  // baskets.
  for (int i = 0; i < 1000; ++i) Receive(Control('Q', 1));
  int n = 0;
  while (receiver_->OnOversized() == 0 && n < 1000) ++n;
  // 123 x 100 / 1123 = 10; 124 x 100 / 1124 = 11.
  EXPECT_EQ(receiver_->counters().emsgsize.load(), 124u);
}

}  // namespace
}  // namespace ostrel
