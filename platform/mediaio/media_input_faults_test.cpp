#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "mediaio/media_fixtures.h"
#include "mediaio/media_reader.h"
#include "mediaio/media_test_support.h"
#include "xlate/scratch_folder.h"

namespace mediaio {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encoded(const FixtureVideo& video) {
  std::string error;
  Bytes b = MediaFixtures::Encode(video, &error);
  EXPECT_FALSE(b.empty()) << error;
  return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }


struct BadInput {
  const char* name;
  const char* file;
  std::function<Bytes()> make;
  MediaStatus status;
  const char* neighbour = nullptr;  // a playable video written beside the file
};

// Each bad file gives its own error, from a path and from memory alike, and the
// reader opens nothing but the file it was given.
const BadInput kBadInputs[] = {
    {"Empty", "empty.avi", [] { return Bytes{}; }, MediaStatus::kUnreadable},
    {"TextNamedAvi", "notes.avi", [] { return Text("These are notes, not a video.\nSecond line.\n"); },
     MediaStatus::kUnreadable},
    {"TruncatedAvi", "cut.avi",
     [] {
       Bytes b = Encoded(FixtureVideo{.kind = FixtureKind::kMjpegAvi});
       b.resize(200);  // inside the header list
       return b;
     },
     MediaStatus::kUnreadable},
    {"Claims20000x20000", "huge.avi", [] { return MediaFixtures::ClaimedSizeAvi(20000, 20000, nullptr); },
     MediaStatus::kTooLarge},
    {"SoundOnly", "sound.wav", [] { return MediaFixtures::SoundOnlyWav(); }, MediaStatus::kNoVideo},
    {"UnknownCodec", "odd.avi", [] { return MediaFixtures::UnknownCodecAvi(nullptr); }, MediaStatus::kUnsupported},
    {"ConcatPlaylistNamingPasswd", "list.ffconcat", [] { return Text(MediaFixtures::ConcatPlaylist("/etc/passwd")); },
     MediaStatus::kRefused},
    // A name the playlist reader itself counts as safe: only our checks stand between.
    {"ConcatPlaylistNamingAVideoBesideIt", "list.ffconcat",
     [] { return Text(MediaFixtures::ConcatPlaylist("beside.avi")); }, MediaStatus::kRefused, "beside.avi"},
};

class BadInputs : public testing::TestWithParam<BadInput> {};
INSTANTIATE_TEST_SUITE_P(Files, BadInputs, testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(BadInputs, GiveTheirErrorAndOpenNothingElse) {
  const BadInput& c = GetParam();
  ScratchFolder dir("media_input_faults_test");
  const Bytes bytes = c.make();
  const std::string path = (dir.path() / c.file).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (c.neighbour != nullptr) {
    std::string error;
    ASSERT_TRUE(MediaFixtures::Write((dir.path() / c.neighbour).string(), FixtureVideo{.frames = 2}, &error)) << error;
  }

  OpenLog file_log;
  MediaStatus status = MediaStatus::kOk;
  EXPECT_EQ(MediaReader::Open(path, file_log.Options(), &status), nullptr);
  EXPECT_EQ(status, c.status) << StatusText(status);
  ASSERT_EQ(file_log.entries.size(), 1u) << file_log.Text();
  EXPECT_EQ(file_log.entries[0].url, path);

  OpenLog memory_log;
  status = MediaStatus::kOk;
  EXPECT_EQ(MediaReader::OpenMemory(bytes, memory_log.Options(kMaxMemoryPixels), &status), nullptr);
  EXPECT_EQ(status, c.status) << "from memory: " << StatusText(status);
  EXPECT_TRUE(memory_log.entries.empty()) << memory_log.Text();
}

TEST(MediaInputRefusals, PathsAndUrlsOutsideTheirProtocols) {
  struct Case {
    std::string input;
    MediaStatus status;
  };
  const Case cases[] = {
      {"/nonexistent/folder/video.avi", MediaStatus::kNotFound},
      // A URL naming a local file or another scheme is refused before anything opens.
      {"file:///etc/passwd", MediaStatus::kRefused},
      {"ftp://127.0.0.1/v.avi", MediaStatus::kRefused},
      // Without "://" this is a file name, never FFmpeg's concatenation protocol.
      {"concat:/etc/passwd|/etc/hostname", MediaStatus::kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    OpenLog log;
    MediaStatus status = MediaStatus::kOk;
    EXPECT_EQ(MediaReader::Open(c.input, log.Options(), &status), nullptr);
    EXPECT_EQ(status, c.status) << StatusText(status);
    for (const OpenLog::Entry& e : log.entries) EXPECT_EQ(e.url, c.input) << log.Text();
  }
}

TEST(MediaInputLimits, MemoryFramesAreHeldToSixteenMegapixels) {
  // Frames of the claimed size hold 16 bytes, so a frame that passes the size check
  // then fails to decode: unreadable rather than too large.
  struct Case {
    int width, height;
    MediaStatus memory, file;
  };
  const Case cases[] = {
      {4096, 4096, MediaStatus::kUnreadable, MediaStatus::kUnreadable},
      {4097, 4096, MediaStatus::kTooLarge, MediaStatus::kUnreadable},
      {16385, 16, MediaStatus::kTooLarge, MediaStatus::kTooLarge},
  };
  ScratchFolder dir("media_input_faults_test");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Bytes bytes = MediaFixtures::ClaimedSizeAvi(c.width, c.height, nullptr);
    ASSERT_FALSE(bytes.empty());
    MediaStatus status = MediaStatus::kOk;
    EXPECT_EQ(MediaReader::OpenMemory(bytes, &status), nullptr);
    EXPECT_EQ(status, c.memory) << StatusText(status);
    const std::string path = (dir.path() / "claim.avi").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(MediaReader::Open(path, &status), nullptr);
    EXPECT_EQ(status, c.file) << StatusText(status);
  }
}

// Offset of the JPEG data of AVI video chunk `n` ("00dc" chunks in file order).
size_t ChunkData(const Bytes& avi, int n) {
  for (size_t i = 0; i + 8 < avi.size(); ++i) {
    if (std::memcmp(avi.data() + i, "00dc", 4) == 0 && avi[i + 8] == 0xFF && avi[i + 9] == 0xD8 && n-- == 0) {
      return i + 8;
    }
  }
  return 0;
}

TEST(MediaInputDamage, AFrameThatFailsToDecodeIsDroppedAndReadingGoesOn) {
  Bytes avi = Encoded(FixtureVideo{.kind = FixtureKind::kMjpegAvi});
  const size_t at = ChunkData(avi, 10);
  ASSERT_NE(at, 0u);
  uint32_t size = 0;
  std::memcpy(&size, avi.data() + at - 4, 4);  // the chunk's little-endian length
  ASSERT_LE(at + size, avi.size());
  std::memset(avi.data() + at, 0, size);  // no marker left: not a JPEG any more
  MediaStatus status = MediaStatus::kDecodeError;
  auto reader = MediaReader::OpenMemory(avi, &status);
  ASSERT_EQ(status, MediaStatus::kOk);
  MediaFrame frame;
  std::vector<int> seen;
  while (reader->Read(frame) == MediaStatus::kOk) {
    seen.push_back(MediaFixtures::FrameNumberOf(frame.data.data(), frame.width, frame.height));
  }
  std::vector<int> want;
  for (int n = 0; n < 30; ++n) {
    if (n != 10) want.push_back(n);
  }
  EXPECT_EQ(seen, want);
  EXPECT_EQ(reader->Read(frame), MediaStatus::kEnd);
}

TEST(MediaInputDamage, ATruncatedFileEndsWithTheFramesItHolds) {
  Bytes avi = Encoded(FixtureVideo{.kind = FixtureKind::kMjpegAvi});
  const size_t cut = ChunkData(avi, 20) + 100;  // inside frame 20
  ASSERT_GT(cut, 100u);
  avi.resize(cut);
  MediaStatus status = MediaStatus::kDecodeError;
  auto reader = MediaReader::OpenMemory(avi, &status);
  ASSERT_EQ(status, MediaStatus::kOk);
  MediaFrame frame;
  int last = -1, count = 0;
  MediaStatus rc;
  while ((rc = reader->Read(frame)) == MediaStatus::kOk) {
    last = MediaFixtures::FrameNumberOf(frame.data.data(), frame.width, frame.height);
    ++count;
  }
  EXPECT_EQ(rc, MediaStatus::kEnd);
  // Frames 0..19 are whole; the cut one may come out partly decoded.
  EXPECT_GE(count, 20);
  EXPECT_LE(count, 21);
  EXPECT_GE(last, 19);
  EXPECT_EQ(reader->Read(frame), MediaStatus::kEnd);
}

}  // namespace
}  // namespace mediaio
