/*
 * Plays an encoded transport stream from a local sender through the reader's URL path and checks
 * the stream's properties, the order and pixels of its frames, and which addresses were opened.
 */
#include <gtest/gtest.h>

#include "mediaio/media_fixtures.h"
#include "mediaio/media_reader.h"
#include "mediaio/media_test_support.h"

namespace mediaio {
namespace {

TEST(MediaStream, LoopbackMpegTsPlaysToTheEnd) {
  std::string error;
  std::vector<uint8_t> ts = MediaFixtures::Encode(FixtureVideo{.kind = FixtureKind::kH264Ts}, &error);
  ASSERT_FALSE(ts.empty()) << error;
  LoopbackSender server(std::move(ts));
  ASSERT_NE(server.port(), 0);

  OpenLog log;
  MediaStatus status = MediaStatus::kDecodeError;
  auto reader = MediaReader::Open(server.url(), log.Options(), &status);
  ASSERT_EQ(status, MediaStatus::kOk) << StatusText(status);
  EXPECT_EQ(reader->Info().width, 64);
  EXPECT_EQ(reader->Info().height, 48);
  EXPECT_DOUBLE_EQ(reader->Info().fps, 25.0);
  EXPECT_FALSE(reader->Info().seekable);
  // The refused seek must not disturb the stream: the loop below still expects every frame from 0.
  EXPECT_EQ(reader->Seek(0), MediaStatus::kUnsupported);

  MediaFrame frame;
  std::vector<int> seen;
  while (reader->Read(frame) == MediaStatus::kOk) {
    EXPECT_EQ(frame.index, int64_t(seen.size()));
    EXPECT_LE(CompareBytes(frame.data, MediaFixtures::Pattern(64, 48, 24, int(seen.size()))).mean, 1.5);
    seen.push_back(MediaFixtures::FrameNumberOf(frame.data.data(), frame.width, frame.height));
  }
  std::vector<int> want(30);
  for (int n = 0; n < 30; ++n) want[size_t(n)] = n;
  // Comparing the whole list catches lost, repeated and reordered frames alike.
  EXPECT_EQ(seen, want);
  EXPECT_EQ(reader->Read(frame), MediaStatus::kEnd);
  // Without this check an empty log would pass the loop below unnoticed.
  ASSERT_FALSE(log.entries.empty());
  for (const OpenLog::Entry& e : log.entries) {
    EXPECT_TRUE(e.allowed) << log.Text();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(e.url.rfind("tcp://127.0.0.1:", 0), 0u) << log.Text();
  }
}

}  // namespace
}  // namespace mediaio
