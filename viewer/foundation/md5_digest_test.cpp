/*
 * Tests the MD5 wrapper against fixed digests, against Qt's own MD5 and against itself when one
 * message is fed in different pieces. Further tests cover the cleared context and the reading of
 * hexadecimal text.
 */
#include "md5_digest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the message in pieces whose sizes are taken from `pieces` in rotation, the last one cut to
// what is left. The list must not be empty, since its size is the divisor, and needs a nonzero
// entry, or the loop would not end.
std::string digest_in_pieces(const std::string& message, const std::vector<size_t>& pieces) {
  Md5Context context;
  md5_init(&context);
  size_t at = 0;
  size_t i = 0;
  while (at < message.size()) {
    const size_t n = std::min(pieces[i++ % pieces.size()], message.size() - at);
    md5_update(&context, message.data() + at, static_cast<uint32_t>(n));
    at += n;
  }
  Md5Digest digest{};
  md5_final(digest.data(), &context);
  return md5_to_hex(digest);
}

struct Vector {
  std::string message;
  // Lower case, because the test compares it with the output of md5_to_hex as text.
  const char* hex;
};

std::vector<Vector> rfc1321_suite() {
  std::string eight;
  // Eight times ten digits make 80 bytes, more than one 64-byte block.
  for (int i = 0; i < 8; ++i) eight += "1234567890";
  return {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {eight, "57edf4a22be3c955ac49da2e2107b67a"},
  };
}

TEST(Md5Digest, ReproducesTheReferenceSuite) {
  for (const Vector& v : rfc1321_suite()) {
    EXPECT_EQ(md5_to_hex(md5_of(v.message)), v.hex) << '"' << v.message << '"';
  }
}

TEST(Md5Digest, AnySplitOfTheMessageGivesTheWholeDigest) {
  std::string message;
  // The values repeat after 256 bytes, not after 64, so neighbouring blocks differ and a block
  // that is skipped or taken twice would show.
  for (int i = 0; i < 1000; ++i) message.push_back(static_cast<char>(i * 7 + 3));
  const std::string whole = md5_to_hex(md5_of(message));
  // The sizes lie around the 64-byte block. In the mixed list 1 and 63 together fill one block
  // exactly, and the 0 checks that an empty update changes nothing.
  const std::vector<std::vector<size_t>> splits = {{1}, {63}, {64}, {65}, {1, 63, 64, 65, 0, 127, 3}};
  for (const auto& pieces : splits) {
    EXPECT_EQ(digest_in_pieces(message, pieces), whole) << "first piece " << pieces[0];
  }
}

TEST(Md5Digest, PaddingCrossesIntoASecondBlockFrom56Bytes) {
  // 55 bytes leave room for 0x80 and the 8-byte length in one block; 56 do not.
  // Both must agree with an independent implementation.
  for (size_t n : {55u, 56u, 63u, 64u, 119u, 120u}) {
    // 119 and 120 are 55 and 56 plus a full block, so the same edge is met again after one block
    // has been processed.
    const std::string message(n, 'x');
    const QByteArray peer =
        QCryptographicHash::hash(QByteArray(message.data(), qsizetype(n)), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(md5_to_hex(md5_of(message)), peer.toStdString()) << n << " bytes";
  }
}

TEST(Md5Digest, FinalLeavesEveryByteOfTheContextZero) {
  Md5Context context;
  md5_init(&context);
  // The text is 42 bytes long, less than a block, so it is still waiting in the context when
  // md5_final starts.
  md5_update(&context, "some message that fills part of the buffer", 42);
  Md5Digest digest{};
  md5_final(digest.data(), &context);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&context);
  for (size_t i = 0; i < sizeof(context); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(Md5Digest, HexTextComparesInEitherCase) {
  const Md5Digest d = md5_of("abc");
  EXPECT_TRUE(md5_matches_hex(d, "900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_TRUE(md5_matches_hex(d, "900150983CD24FB0D6963F7D28E17F72"));
  // Differs from the right digest in the last digit alone.
  EXPECT_FALSE(md5_matches_hex(d, "900150983cd24fb0d6963f7d28e17f73"));
  EXPECT_FALSE(md5_matches_hex(d, "900150983cd24fb0d6963f7d28e17f7"));     // short
  EXPECT_FALSE(md5_matches_hex(d, "900150983cd24fb0d6963f7d28e17f7g"));    // not a digit
  Md5Digest untouched{};
  // A nonzero fill makes a stray write visible; "zz" is refused for its length before a digit is
  // read.
  untouched.fill(0xAA);
  EXPECT_FALSE(md5_from_hex("zz", &untouched));
  EXPECT_EQ(untouched[0], 0xAA);
}

TEST(Md5Digest, RandomBuffersAgreeWithQtHash) {
  // The fixed seed gives the same buffers on each run, so a failure can be repeated.
  std::mt19937 rng(1321);
  for (int round = 0; round < 40; ++round) {
    // Lengths run from 0 to 4999 bytes.
    std::string message(rng() % 5000, '\0');
    for (char& c : message) c = static_cast<char>(rng());
    const QByteArray peer = QCryptographicHash::hash(QByteArray(message.data(), qsizetype(message.size())),
                                                     QCryptographicHash::Md5);
    const Md5Digest ours = md5_of(message);
    ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(ours.data()), 16), peer) << message.size() << " bytes";
  }
}

}  // namespace
