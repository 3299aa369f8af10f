/*
 * Tests EncodeOpenFrame and OpenFrameReader against each other and against bytes built by hand.
 * The helpers assemble raw headers and UTF-16LE bodies, so a test can feed frames the encoder
 * refuses to make. Well-formed streams are fed in pieces of several sizes, and each malformed
 * frame is followed by a good one, which shows whether the reader stops or goes on.
 */
#include "hand_over_frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// Neither number is checked, so a case can claim a count the encoder would not write.
Bytes Header(uint32_t tag, uint32_t count) {
  Bytes b(8);
  std::memcpy(b.data(), &tag, 4);  // little-endian machine, as the frames are
  std::memcpy(b.data() + 4, &count, 4);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Utf16(const std::u16string& text, bool terminate) {
  Bytes b;
  for (char16_t c : text) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8)});
  if (terminate) b.insert(b.end(), {0, 0});
  return b;
}

TEST(OpenFrame, EncodesTagCountAndTerminatedText) {
  const Bytes frame = EncodeOpenFrame(u"a\u00e4");
  // Two characters and the terminating zero are three units of two bytes, hence the count 6.
  EXPECT_EQ(frame, (Bytes{0x4F, 0x50, 0x45, 0x4E, 6, 0, 0, 0, 'a', 0, 0xE4, 0, 0, 0}));
  EXPECT_TRUE(EncodeOpenFrame(u"").empty());
  EXPECT_TRUE(EncodeOpenFrame(std::u16string(u"a\0b", 3)).empty());
  // 32,767 units and the zero make 32,768 units, or 65,536 bytes: exactly the limit. One more unit
  // gives 65,538 and no frame.
  EXPECT_EQ(EncodeOpenFrame(std::u16string(32767, u'x')).size(), 8u + 65536u);
  EXPECT_TRUE(EncodeOpenFrame(std::u16string(32768, u'x')).empty());
}

TEST(OpenFrame, FramesArriveWhateverPiecesTheyComeIn) {
  const Bytes stream = Concat({EncodeOpenFrame(u"/data/one.jpg"), EncodeOpenFrame(u"two.ser")});
  // Pieces of 1 and 3 split the header, 8 ends right after the first header and 9 reaches one byte
  // into its body; the last size puts both frames in one call.
  for (size_t piece : {size_t(1), size_t(3), size_t(8), size_t(9), stream.size()}) {
    SCOPED_TRACE(piece);
    OpenFrameReader reader;
    std::vector<std::u16string> paths;
    for (size_t at = 0; at < stream.size(); at += piece)
      reader.Feed(stream.data() + at, std::min(piece, stream.size() - at), &paths);
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"/data/one.jpg", u"two.ser"}));
    EXPECT_FALSE(reader.InsideFrame());
  }
}

// A header without a trustworthy length ends the connection; a body that is not a
// terminated path is skipped and the next frame still counts.
TEST(OpenFrame, MalformedFramesAreDropped) {
  const Bytes good = EncodeOpenFrame(u"next.png");
  // 65538 and 0xFFFFFFFE are even, so only the upper limit can refuse them.
  const struct {
    const char* name;
    Bytes bad;
    bool breaks;
  } cases[] = {
      {"odd count", Concat({Header(kOpenFrameTag, 7), Bytes(7, 'a')}), true},
      {"count 0", Header(kOpenFrameTag, 0), true},
      {"count above 65,536", Header(kOpenFrameTag, 65538), true},
      {"count 2^32-2", Header(kOpenFrameTag, 0xFFFFFFFE), true},
      {"other tag", Concat({Header(0x45564153, 4), Utf16(u"a", true)}), true},
      {"no terminating zero", Concat({Header(kOpenFrameTag, 4), Utf16(u"ab", false)}), false},
      {"zero inside", Concat({Header(kOpenFrameTag, 6), Utf16(std::u16string(u"a\0b", 3), false)}), false},
      {"only the zero", Concat({Header(kOpenFrameTag, 2), Utf16(u"", true)}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFrameReader reader;
    std::vector<std::u16string> paths;
    const Bytes stream = Concat({c.bad, good});
    const auto state = reader.Feed(stream.data(), stream.size(), &paths);
    if (c.breaks) {
      EXPECT_EQ(state, OpenFrameReader::State::kBroken);
      EXPECT_TRUE(paths.empty());
    } else {
      EXPECT_EQ(state, OpenFrameReader::State::kReading);
      EXPECT_EQ(reader.DroppedFrames(), 1);
      EXPECT_EQ(paths, std::vector<std::u16string>{u"next.png"});
    }
  }
}

TEST(OpenFrame, LargestFrameIsRead) {
  const std::u16string longest(32767, u'p');
  const Bytes frame = EncodeOpenFrame(longest);
  OpenFrameReader reader;
  std::vector<std::u16string> paths;
  // Without its last byte, half of the terminating zero, the frame has to stay pending.
  reader.Feed(frame.data(), frame.size() - 1, &paths);
  EXPECT_TRUE(reader.InsideFrame());
  reader.Feed(frame.data() + frame.size() - 1, 1, &paths);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], longest);
}

}  // namespace
}  // namespace kestrix
