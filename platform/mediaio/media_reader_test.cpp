/*
 * Round trips through the reader: the tests have MediaFixtures write or encode a numbered test
 * pattern, open it from a path or from memory, and check the frames that come back against that
 * pattern, its frame number or a second reader. Times and pixels are checked apart, so a frame
 * with the right time but the wrong picture still fails. The fixture defaults are 64x48 and 30
 * frames at 25 per second, which makes one frame 400,000 units of 100 ns. Encoded bytes are
 * declared before the reader that uses them, so they are destroyed after it.
 */
#include "mediaio/media_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "mediaio/media_fixtures.h"
#include "mediaio/media_test_support.h"
#include "xlate/scratch_folder.h"

namespace mediaio {
namespace {

// ffprobe's view of the first video stream, as an oracle for what the fixtures wrote.
std::map<std::string, std::string> Probe(const std::string& path) {
  // With -count_frames ffprobe decodes the stream to fill nb_read_frames, so the count does not
  // rest on the container's header. nw=1 drops the section wrappers and leaves plain key=value
  // lines.
  const std::string cmd = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=width,height,nb_read_frames,avg_frame_rate:format=duration -of default=nw=1 '" +
                          path + "'";
  std::map<std::string, std::string> out;
  // pclose as the deleter closes the pipe on every return and waits for ffprobe to exit; it is not
  // called when popen gave null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  char line[256];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t eq = s.find('=');
    // Splits at the first '=', so "width=64" becomes out["width"] = "64". Without any output from
    // ffprobe the map stays empty.
    if (eq != std::string::npos) out[s.substr(0, eq)] = s.substr(eq + 1);
  }
  return out;
}

struct ReadBackCase {
  // Ends up in the generated test name, so it must be unique among the cases and hold only
  // letters, digits or underscores.
  const char* name;
  FixtureKind kind;
  const char* file;
  // Stated decoding error against the written pattern, per channel value.
  double max_mean_error;
  // Largest difference allowed for any single byte; 0 together with a mean of 0.0 demands an exact
  // match.
  int max_error;
};

class WrittenFilesReadBack : public testing::TestWithParam<ReadBackCase> {};

// MJPEG at quantiser 2 and H.264 at CRF 12 stay within a few levels on these smooth
// gradients; the raw file decodes to exactly what was written.
INSTANTIATE_TEST_SUITE_P(Kinds, WrittenFilesReadBack,
                         testing::Values(ReadBackCase{"MjpegAvi", FixtureKind::kMjpegAvi, "a.avi", 1.5, 12},
                                         ReadBackCase{"RawAvi", FixtureKind::kRawAvi, "b.avi", 0.0, 0},
                                         ReadBackCase{"H264Mp4", FixtureKind::kH264Mp4, "c.mp4", 1.5, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(WrittenFilesReadBack, WithTheirSizeCountRateDurationAndPixels) {
  const ReadBackCase& c = GetParam();
  ScratchFolder dir("media_reader_test");
  const std::string path = (dir.path() / c.file).string();
  std::string error;
  // Only the kind is set here; size, count and rate come from the FixtureVideo defaults, and the
  // numbers below depend on them.
  ASSERT_TRUE(MediaFixtures::Write(path, FixtureVideo{.kind = c.kind}, &error)) << error;

  // The oracle agrees that the fixture holds what it was asked to write.
  const auto probe = Probe(path);
  // count() comes first because at() would throw on a missing key; this way a failed probe shows
  // up as "" against "64".
  EXPECT_EQ(probe.count("width") ? probe.at("width") : "", "64");
  EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", "30");

  // Starts as a failure, so an Open that never set the status could not pass for kOk.
  MediaStatus status = MediaStatus::kDecodeError;
  auto reader = MediaReader::Open(path, &status);
  ASSERT_EQ(status, MediaStatus::kOk) << StatusText(status);
  ASSERT_NE(reader, nullptr);
  const MediaInfo& info = reader->Info();
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  EXPECT_EQ(info.bits, 24);
  EXPECT_DOUBLE_EQ(info.fps, 25.0);
  EXPECT_EQ(info.frames, 30);
  // 30 frames / 25 per second = 1.2 s, which is 12,000,000 units of 100 ns.
  EXPECT_EQ(info.duration_100ns, 12'000'000);
  EXPECT_TRUE(info.seekable);

  MediaFrame frame;
  int n = 0;
  for (; reader->Read(frame) == MediaStatus::kOk; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    // Ends the test if the reader hands out more frames than were written, instead of looping on.
    ASSERT_LT(n, 30);
    EXPECT_EQ(frame.index, n);
    EXPECT_EQ(frame.pts_100ns, int64_t(n) * 400'000);
    ASSERT_EQ(frame.stride, 64u * 3);
    ASSERT_EQ(frame.data.size(), 64u * 3 * 48);
    const ErrorStats e = CompareBytes(frame.data, MediaFixtures::Pattern(64, 48, 24, n));
    EXPECT_LE(e.mean, c.max_mean_error);
    EXPECT_LE(e.max, c.max_error);
  }
  // The loop stops on any status but kOk, so only the count shows that no read failed early.
  EXPECT_EQ(n, 30);
  // The end stays the end.
  EXPECT_EQ(reader->Read(frame), MediaStatus::kEnd);
  EXPECT_EQ(reader->Read(frame), MediaStatus::kEnd);
}

// swscale's vector converters work in whole blocks of pixels; widths that are not a
// multiple of one must still convert every column, the last ones included.
TEST(MediaReaderWidths, RowsThatAreNotWholeBlocksConvertToTheLastColumn) {
  ScratchFolder dir("media_reader_test");
  for (const FixtureKind kind : {FixtureKind::kMjpegAvi, FixtureKind::kH264Mp4}) {
    // None is a multiple of 16: 118, for one, is 7 x 16 + 6.
    for (const int width : {104, 118, 230}) {
      SCOPED_TRACE((kind == FixtureKind::kMjpegAvi ? "MJPEG " : "H.264 ") + std::to_string(width));
      const int height = 18;
      std::string error;
      const auto bytes = MediaFixtures::Encode(FixtureVideo{.kind = kind, .width = width, .height = height, .frames = 3}, &error);
      ASSERT_FALSE(bytes.empty()) << error;
      MediaStatus status = MediaStatus::kDecodeError;
      auto reader = MediaReader::OpenMemory(bytes, &status);
      ASSERT_NE(reader, nullptr) << StatusText(status);
      MediaFrame frame;
      for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(reader->Read(frame), MediaStatus::kOk);
        ASSERT_EQ(frame.stride, size_t(width) * 3);
        ASSERT_EQ(frame.data.size(), frame.stride * height);
        const std::vector<uint8_t> want = MediaFixtures::Pattern(width, height, 24, n);
        // The rightmost 8 columns alone, where a short conversion would leave old bytes.
        std::vector<uint8_t> got_edge, want_edge;
        for (int y = 0; y < height; ++y) {
          // Width 104 gives a stride of 312, so in row 0 the edge starts at byte 96 x 3 = 288, and
          // 24 bytes (8 pixels of 3) end exactly at the row's end.
          const size_t from = size_t(y) * frame.stride + size_t(width - 8) * 3;
          got_edge.insert(got_edge.end(), frame.data.begin() + from, frame.data.begin() + from + 24);
          want_edge.insert(want_edge.end(), want.begin() + from, want.begin() + from + 24);
        }
        // Measured apart because the whole-frame mean would dilute a bad edge: at width 230 the
        // edge is 432 of 12,420 bytes.
        const ErrorStats edge = CompareBytes(got_edge, want_edge);
        EXPECT_LE(edge.mean, 3.0) << "frame " << n;
        EXPECT_LE(edge.max, 24) << "frame " << n;
        const ErrorStats all = CompareBytes(frame.data, want);
        EXPECT_LE(all.mean, 2.0) << "frame " << n;
      }
    }
  }
}

TEST(MediaReaderDepth, SixteenBitSourceReadsAsBgr48WithNothingLost) {
  ScratchFolder dir("media_reader_test");
  const std::string path = (dir.path() / "deep.nut").string();
  std::string error;
  ASSERT_TRUE(MediaFixtures::Write(path, FixtureVideo{.kind = FixtureKind::kRaw48Nut, .frames = 5}, &error)) << error;
  MediaStatus status = MediaStatus::kDecodeError;
  auto reader = MediaReader::Open(path, &status);
  ASSERT_EQ(status, MediaStatus::kOk) << StatusText(status);
  EXPECT_EQ(reader->Info().bits, 48);
  MediaFrame frame;
  for (int n = 0; n < 5; ++n) {
    ASSERT_EQ(reader->Read(frame), MediaStatus::kOk);
    EXPECT_EQ(frame.bits, 48);
    EXPECT_EQ(frame.stride, 64u * 6);
    // No tolerance here, unlike the lossy kinds: all 384 x 48 = 18,432 bytes must match, the low
    // byte of each 16-bit value included.
    EXPECT_EQ(frame.data, MediaFixtures::Pattern(64, 48, 48, n)) << "frame " << n;
  }
  EXPECT_EQ(reader->Read(frame), MediaStatus::kEnd);
}

struct SeekCase {
  FixtureKind kind;
  int64_t time_100ns;
  // The time divided by 400,000, rounded down, since a frame is shown until the next one starts:
  // 6,390,000 gives 15.975, so frame 15.
  int frame;  // the frame shown at that time
};

class SeekLandsOnTheFrameAtThatTime : public testing::TestWithParam<SeekCase> {};

// 25 frames per second: frame n is shown from n x 40 ms. The H.264 file has a key
// frame every 10 frames and B-frames, so a seek decodes forward from a key frame.
INSTANTIATE_TEST_SUITE_P(
    Targets, SeekLandsOnTheFrameAtThatTime,
    testing::Values(SeekCase{FixtureKind::kH264Mp4, 6'000'000, 15}, SeekCase{FixtureKind::kMjpegAvi, 6'000'000, 15},
                    SeekCase{FixtureKind::kRawAvi, 6'000'000, 15}, SeekCase{FixtureKind::kH264Mp4, 6'390'000, 15},
                    SeekCase{FixtureKind::kH264Mp4, 0, 0}, SeekCase{FixtureKind::kH264Mp4, 11'600'000, 29},
                    SeekCase{FixtureKind::kH264Mp4, 4'400'000, 11}));

TEST_P(SeekLandsOnTheFrameAtThatTime, AndReadingGoesOnFromThere) {
  const SeekCase& c = GetParam();
  std::string error;
  const std::vector<uint8_t> bytes = MediaFixtures::Encode(FixtureVideo{.kind = c.kind}, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  MediaStatus status = MediaStatus::kDecodeError;
  auto reader = MediaReader::OpenMemory(bytes, &status);
  ASSERT_EQ(status, MediaStatus::kOk) << StatusText(status);
  MediaFrame frame;
  // Read a little first: a seek must work from anywhere, backwards too.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(reader->Read(frame), MediaStatus::kOk);
  // Frame 20 would be next, so targets 0, 11 and 15 lie behind the reader and 29 lies ahead.
  ASSERT_EQ(reader->Seek(c.time_100ns), MediaStatus::kOk);
  ASSERT_EQ(reader->Read(frame), MediaStatus::kOk);
  EXPECT_EQ(frame.index, c.frame);
  EXPECT_EQ(frame.pts_100ns, int64_t(c.frame) * 400'000);
  // The index is derived from the time, so only the number read back from the pixels proves that
  // the right picture was decoded.
  EXPECT_EQ(MediaFixtures::FrameNumberOf(frame.data.data(), frame.width, frame.height), c.frame);
  int rest = 0;
  while (reader->Read(frame) == MediaStatus::kOk) ++rest;
  // Frames after the target up to 29 must still follow: 14 of them after frame 15, none after
  // frame 29.
  EXPECT_EQ(rest, 29 - c.frame);
}

TEST(MediaReaderMemory, ReadsWhatTheFileReadsAndOpensNothing) {
  ScratchFolder dir("media_reader_test");
  const std::string path = (dir.path() / "m.avi").string();
  std::string error;
  const std::vector<uint8_t> bytes = MediaFixtures::Encode(FixtureVideo{.kind = FixtureKind::kMjpegAvi}, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  OpenLog opened;
  MediaStatus status = MediaStatus::kDecodeError;
  // The memory limit is passed explicitly because Options() defaults to the larger one for files.
  // The log is declared before the reader, whose callback points into it.
  auto from_memory = MediaReader::OpenMemory(bytes, opened.Options(kMaxMemoryPixels), &status);
  ASSERT_EQ(status, MediaStatus::kOk);
  auto from_file = MediaReader::Open(path, &status);
  ASSERT_EQ(status, MediaStatus::kOk);
  EXPECT_EQ(from_memory->Info().frames, from_file->Info().frames);
  MediaFrame a, b;
  int n = 0;
  while (from_file->Read(a) == MediaStatus::kOk) {
    ASSERT_EQ(from_memory->Read(b), MediaStatus::kOk);
    EXPECT_EQ(a.data, b.data) << "frame " << n;
    EXPECT_EQ(a.pts_100ns, b.pts_100ns);
    ++n;
  }
  EXPECT_EQ(n, 30);
  // The loop is driven by the file reader, so this shows that the memory reader has no extra
  // frames.
  EXPECT_EQ(from_memory->Read(b), MediaStatus::kEnd);
  EXPECT_TRUE(opened.entries.empty()) << opened.Text();
}

}  // namespace
}  // namespace mediaio
