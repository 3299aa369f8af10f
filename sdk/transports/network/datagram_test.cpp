/*
 * Checks the header test, the padding of sends, the receive limit and the counted-array readers.
 * The socket tests pass real datagrams over loopback and compare what arrives with what was sent.
 * The array tests need no socket: they read bodies that often end too early and check two things,
 * the returned byte count and the vector, which has the requested size however little the body
 * held.
 */
#include "network/datagram.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <vector>

#include "netcamsim/datagram_tap.h"
#include "netcamsim/private_network.h"
#include "network/gige_socket.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(GigeDatagram, OnlyHeadersBeginningXWAreLookedAt) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool taken;
  } cases[] = {
      {"three bytes", {'X', 'W', 0}, false},
      {"second byte not W", {'X', 'V', 0, 'R'}, false},
      {"first byte not X", {'Y', 'W', 0, 'R'}, false},
      {"empty", {}, false},
      {"bare header", {'X', 'W', 0, 'R'}, true},
      {"header and body", {'X', 'W', 7, 'E', 1, 2, 3}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsGigeDatagram(c.bytes), c.taken) << c.what;
}

TEST(GigeDatagram, SendsShorterThanThirtyBytesArePaddedWithZeros) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  win::ScaledClockScope clock(1.0);
  netcamsim::DatagramTap camera(INADDR_LOOPBACK, 0);
  ASSERT_EQ(camera.error(), 0);
  const sockaddr_in to = MakeAddress(INADDR_LOOPBACK, camera.port());

  int plain = socknew(MakeAddress(INADDR_LOOPBACK, 0), false);
  ASSERT_GE(plain, 0);
  const Bytes stop = {'X', 'W', 3, 'T'};
  // The call reports the padded length, 30, and not the 4 bytes handed in.
  EXPECT_EQ(socksendto(plain, stop, to), 30);
  auto got = camera.Receive(1000);
  ASSERT_TRUE(got);
  Bytes expected(30, 0);
  std::copy(stop.begin(), stop.end(), expected.begin());
  EXPECT_EQ(got->bytes, expected);

  // At 30 bytes and above a datagram leaves as it is.
  Bytes long_one(31, 0x5A);
  EXPECT_EQ(socksendto(plain, long_one, to), 31);
  got = camera.Receive(1000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, long_one);

  // The connected form pads the same way.
  ASSERT_EQ(::connect(plain, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
  EXPECT_EQ(socksend(plain, Bytes{'X', 'W', 0, 'A', 9}), 30);
  got = camera.Receive(1000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes.size(), 30u);
  // The byte after the header is still in its place, and the last byte is padding.
  EXPECT_EQ(got->bytes[4], 9);
  EXPECT_EQ(got->bytes[29], 0);
  sockclose(plain);
  // sockclose also resets the caller's variable, so the old descriptor is not left in it.
  EXPECT_EQ(plain, -1);
}

TEST(GigeDatagram, ReceiveTakesAtMostFifteenHundredBytes) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  win::ScaledClockScope clock(1.0);
  int host = socknew(MakeAddress(INADDR_LOOPBACK, 0), false);
  ASSERT_GE(host, 0);
  sockaddr_in bound{};
  socklen_t n = sizeof bound;
  ASSERT_EQ(::getsockname(host, reinterpret_cast<sockaddr*>(&bound), &n), 0);
  int peer = socknew(MakeAddress(INADDR_LOOPBACK, 0), false);
  ASSERT_GE(peer, 0);
  const Bytes big(2000, 0x33);
  ASSERT_EQ(socksendto(peer, big, bound), 2000);
  // The 16 spare bytes hold a marker value, so a write past the limit would show.
  std::vector<uint8_t> buffer(gige::kMaxDatagram + 16, 0xEE);
  pollfd p{host, POLLIN, 0};
  // Waits for the datagram to arrive, because sockrecv answers -1 when there is none.
  ASSERT_EQ(::poll(&p, 1, netcamsim::RealWaitMs(1000)), 1);
  sockaddr_in from{};
  EXPECT_EQ(sockrecv(host, buffer.data(), &from), long(gige::kMaxDatagram));
  EXPECT_EQ(buffer[gige::kMaxDatagram], 0xEE);  // nothing written past the limit
  EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  // The rest of the 2000 bytes is gone with the first read and does not come back as a second
  // datagram. The sender's address may be left out with a null pointer.
  EXPECT_EQ(sockrecv(host, buffer.data(), nullptr), -1);  // none waiting
  sockclose(host);
  sockclose(peer);
}

// Little-endian words as a body.
Bytes Words32(std::initializer_list<uint32_t> words, size_t extra = 0) {
  Bytes b;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(w >> (8 * i)));
  }
  // The filler is not zero, so stray bytes copied by mistake differ from elements that were left
  // zero.
  b.resize(b.size() + extra, 0xAB);
  return b;
}

TEST(CountedArray, CopiesWholeElementsAndZeroesTheRest) {
  const Bytes body = Words32({11, 22}, 2);  // 10 bytes
  // The old sevens must vanish: the third element, for which only 2 bytes remain, has to read 0.
  std::vector<uint32_t> u32 = {7, 7, 7, 7, 7};
  EXPECT_EQ(ReadCountedArray(u32, 3, body.data(), body.size()), 8u);
  EXPECT_EQ(u32, (std::vector<uint32_t>{11, 22, 0}));

  std::vector<uint16_t> u16;
  // The 10 bytes give five whole elements, the fifth from the filler; the sixth is beyond the
  // body.
  EXPECT_EQ(ReadCountedArray(u16, 6, body.data(), body.size()), 10u);
  EXPECT_EQ(u16, (std::vector<uint16_t>{11, 0, 22, 0, 0xABAB, 0}));

  std::vector<uint8_t> u8 = {1, 2, 3};
  // A count of 0 empties the vector and uses nothing, although bytes are there.
  EXPECT_EQ(ReadCountedArray(u8, 0, body.data(), body.size()), 0u);
  EXPECT_TRUE(u8.empty());
}

TEST(CountedArray, APartialCompositeElementKeepsOnlyItsWholeFields) {
  const Bytes nine = Words32({1, 2}, 1);
  std::vector<U32Quad> quads;
  // A quad needs 16 bytes. Nine hold two of its fields, which are kept, but the element is not
  // whole and so adds nothing to the result.
  EXPECT_EQ(ReadCountedArray(quads, 1, nine.data(), nine.size()), 0u);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0], (U32Quad{{1, 2, 0, 0}}));

  const Bytes six = {1, 0, 2, 0, 3, 0};
  std::vector<U16Pair> pairs;
  // One whole pair counts 4 bytes; the second gets only its first field.
  EXPECT_EQ(ReadCountedArray(pairs, 3, six.data(), six.size()), 4u);
  EXPECT_EQ(pairs, (std::vector<U16Pair>{{1, 2}, {3, 0}, {0, 0}}));
}

TEST(CountedArray, NestedRecordsStopAtTheFirstRefusal) {
  // Records of a length byte and that many bytes; a length of 0xFF refuses.
  const Bytes body = {2, 'a', 'b', 1, 'c', 0xFF, 1, 'd'};
  std::vector<std::string> out;
  auto reader = [](std::string& e, const uint8_t* p, size_t left) -> long {
    // `left` is tested before p[0] is read, since the reader is also called at the end of a body.
    if (left < 1 || p[0] == 0xFF || left < 1u + p[0]) return -1;
    e.assign(reinterpret_cast<const char*>(p + 1), p[0]);
    return 1 + p[0];
  };
  // The records "ab" and "c" take 3 + 2 bytes. The refusal stops the copy there, so "d" is not
  // reached and the last two strings stay empty.
  EXPECT_EQ(ReadCountedArray(out, 4, body.data(), body.size(), reader), 5u);
  EXPECT_EQ(out, (std::vector<std::string>{"ab", "c", "", ""}));
}

}  // namespace
}  // namespace ostrel
