#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mediaio/media_fixtures.h"
#include "source.h"
#include "testing/recording_sink.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace vgrab {
namespace {

using mediaio::FixtureKind;
using mediaio::FixtureVideo;
using mediaio::MediaFixtures;

constexpr uint64_t kMs = 1000000;

// Keeps the clock time of every delivery and of the end beside what the recording
// sink keeps.
class TimedSink final : public SourceSink {
 public:
  bool Deliver(SourceFrame&& frame) override {
    {
      std::lock_guard lock(mu_);
      times_.push_back(win::SteadyNs());
      numbers_.push_back(MediaFixtures::FrameNumberOf(frame.data.data(), frame.width, frame.height));
    }
    return inner.Deliver(std::move(frame));
  }
  void CameraEvent(int32_t code, int64_t value) override { inner.CameraEvent(code, value); }
  void Ended(bool lost) override {
    {
      std::lock_guard lock(mu_);
      end_time_ = win::SteadyNs();
    }
    inner.Ended(lost);
  }
  void StillTaken(SourceFrame&& still, int32_t type) override { inner.StillTaken(std::move(still), type); }
  void SizeChanged() override { inner.SizeChanged(); }

  std::vector<uint64_t> Times() {
    std::lock_guard lock(mu_);
    return times_;
  }
  std::vector<int> Numbers() {
    std::lock_guard lock(mu_);
    return numbers_;
  }
  uint64_t EndTime() {
    std::lock_guard lock(mu_);
    return end_time_;
  }

  testing::RecordingSink inner;

 private:
  std::mutex mu_;
  std::vector<uint64_t> times_;
  std::vector<int> numbers_;
  uint64_t end_time_ = 0;
};

class MediaSourceTest : public ::testing::Test {
 protected:
  std::string Fixture(FixtureKind kind, const char* name) {
    const std::string path = dir_ + "/" + name;
    std::string error;
    if (!MediaFixtures::Write(path, FixtureVideo{.kind = kind}, &error)) ADD_FAILURE() << error;
    return path;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  win::VirtualClockScope clock_;
  std::string dir_ = [] {
    const auto d = std::filesystem::temp_directory_path() /
                   ("vgrab_media_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(d);
    return d.string();
  }();
};

std::vector<int> Sequence(int from, int to) {
  std::vector<int> v;
  for (int n = from; n < to; ++n) v.push_back(n);
  return v;
}

TEST_F(MediaSourceTest, FilesPlayEveryFrameAtTheirRateAndEnd) {
  struct Case {
    FixtureKind kind;
    const char* name;
  };
  for (const Case& c : {Case{FixtureKind::kMjpegAvi, "clip.avi"}, Case{FixtureKind::kH264Mp4, "clip.mp4"}}) {
    SCOPED_TRACE(c.name);
    auto source = MakeMediaSource(Fixture(c.kind, c.name), 4);
    ASSERT_NE(source, nullptr);
    TimedSink sink;
    const uint64_t start = win::SteadyNs();
    ASSERT_EQ(source->Start(sink, {}), 0);
    EXPECT_EQ(source->Video().width, 64);
    EXPECT_EQ(source->Video().height, 48);
    ASSERT_NE(source->GetPlayback(), nullptr);
    EXPECT_EQ(source->GetPlayback()->Duration100ns(), 12000000);  // 30 frames at 25 a second
    ASSERT_TRUE(sink.inner.WaitEnded());
    EXPECT_FALSE(sink.inner.Lost());
    EXPECT_EQ(sink.Numbers(), Sequence(0, 30));
    const std::vector<uint64_t> times = sink.Times();
    ASSERT_EQ(times.size(), 30u);
    for (size_t n = 0; n < times.size(); ++n) EXPECT_EQ(times[n] - start, n * 40 * kMs) << "frame " << n;
    // The last frame is shown for its own 40 ms.
    EXPECT_EQ(sink.EndTime() - start, 1200 * kMs);
    const std::vector<SourceFrame> frames = sink.inner.Frames();
    EXPECT_EQ(frames[0].form, PixelForm::kBgr24);
    EXPECT_FALSE(frames[0].bottom_up);
    EXPECT_EQ(frames[29].info.seq, 29u);
    EXPECT_EQ(frames[29].info.timestamp, 29u * 40000);
    EXPECT_EQ(source->GetPlayback()->Position100ns(), 12000000);
    source->Stop();
  }
}

TEST_F(MediaSourceTest, SpeedScalesThePlayingTime) {
  const std::string path = Fixture(FixtureKind::kMjpegAvi, "clip.avi");
  struct Case {
    int32_t speed;
    uint64_t end_ms;  // 1200 ms of video
  };
  for (const Case& c : {Case{0, 1200}, Case{2, 600}, Case{-4, 4800}, Case{-1, 1800}, Case{4, 300}}) {
    SCOPED_TRACE(c.speed);
    auto source = MakeMediaSource(path, 6);
    ASSERT_EQ(source->GetPlayback()->PutSpeed(c.speed), 0);
    EXPECT_EQ(source->GetPlayback()->Speed(), c.speed);
    TimedSink sink;
    const uint64_t start = win::SteadyNs();
    ASSERT_EQ(source->Start(sink, {}), 0);
    ASSERT_TRUE(sink.inner.WaitEnded());
    EXPECT_EQ(sink.Times().size(), 30u);
    EXPECT_EQ(sink.EndTime() - start, c.end_ms * kMs);
  }
  auto source = MakeMediaSource(path, 4);
  EXPECT_EQ(source->GetPlayback()->PutSpeed(5), kEInvalidArg);
  EXPECT_EQ(source->GetPlayback()->PutSpeed(-5), kEInvalidArg);
  EXPECT_EQ(source->GetPlayback()->Speed(), 0);
}

TEST_F(MediaSourceTest, StepShowsOneFrameWhilePaused) {
  auto source = MakeMediaSource(Fixture(FixtureKind::kMjpegAvi, "clip.avi"), 4);
  Playback& playback = *source->GetPlayback();
  TimedSink sink;
  EXPECT_EQ(playback.Step(), kEFail);  // not paused
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.inner.WaitFrames(1));
  playback.Pause(true);
  win::SleepMs(1000);
  EXPECT_EQ(sink.Numbers(), Sequence(0, 1));
  ASSERT_EQ(playback.Step(), 0);
  ASSERT_TRUE(sink.inner.WaitFrames(2));
  win::SleepMs(1000);
  EXPECT_EQ(sink.Numbers(), Sequence(0, 2));
  EXPECT_EQ(playback.Position100ns(), 400000);
  // Playing on paces from now: the remaining 28 frames and the last one's 40 ms.
  const uint64_t resumed = win::SteadyNs();
  playback.Pause(false);
  ASSERT_TRUE(sink.inner.WaitEnded());
  EXPECT_EQ(sink.Numbers(), Sequence(0, 30));
  EXPECT_EQ(sink.EndTime() - resumed, 28 * 40 * kMs + 40 * kMs);
}

TEST_F(MediaSourceTest, SeeksLandOnTheFrameShownThereAndPastTheEndAtTheEnd) {
  auto source = MakeMediaSource(Fixture(FixtureKind::kMjpegAvi, "clip.avi"), 4);
  Playback& playback = *source->GetPlayback();
  TimedSink sink;
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.inner.WaitFrames(1));
  playback.Pause(true);
  // While paused the picture at the new position is shown at once.
  ASSERT_EQ(playback.PutPosition100ns(4800000), 0);
  ASSERT_TRUE(sink.inner.WaitFrames(2));
  EXPECT_EQ(sink.Numbers().back(), 12);
  EXPECT_EQ(playback.Position100ns(), 4800000);

  const int64_t duration = playback.Duration100ns();
  ASSERT_EQ(duration, 12000000);
  ASSERT_EQ(playback.PutPosition100ns(duration * 105 / 100), 0);
  ASSERT_TRUE(sink.inner.WaitEnded());
  EXPECT_FALSE(sink.inner.Lost());
  EXPECT_EQ(playback.Position100ns(), duration);
  EXPECT_LT(sink.Numbers().size(), 30u);
}

TEST_F(MediaSourceTest, StartFailuresAnswerTheirCodes) {
  const std::string text = dir_ + "/notes.avi";
  std::ofstream(text) << "not a video at all\n";
  const auto write = [this](const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  };
  struct Case {
    const char* name;
    std::string path;
    int32_t code;
  };
  const Case cases[] = {
      {"missing file", dir_ + "/missing.avi", kFileNotFound},
      {"text named .avi", text, kFileNotUsable},
      {"sound only", write("sound.wav", MediaFixtures::SoundOnlyWav()), kNoVideoStream},
      {"unknown codec", write("odd.avi", MediaFixtures::UnknownCodecAvi(nullptr)), kUnsupportedCodec},
  };
  for (const Case& c : cases) {
    auto source = MakeMediaSource(c.path, 4);
    ASSERT_NE(source, nullptr);
    testing::RecordingSink sink;
    EXPECT_EQ(source->Start(sink, {}), c.code) << c.name;
    EXPECT_TRUE(sink.Frames().empty());
    EXPECT_FALSE(sink.Ended());
  }
  EXPECT_EQ(MakeMediaSource("", 4), nullptr);
  EXPECT_EQ(MakeMediaSource(text, 3), nullptr);
}

// The log names what the reader refused to open: a URL of a protocol it does not take;
// a playable file logs no refusal.
TEST_F(MediaSourceTest, TheLogNamesWhatTheReaderRefusedToOpen) {
  const std::string playable = dir_ + "/plain.avi";
  std::string error;
  ASSERT_TRUE(MediaFixtures::Write(playable, FixtureVideo{.frames = 2}, &error)) << error;
  struct Case {
    std::string input;
    int32_t kind;
    int32_t started;
    bool refusal_logged;
  };
  const Case cases[] = {
      {"ftp://127.0.0.1/v.avi", 6, kFileNotUsable, true},
      {playable, 4, 0, false},
  };
  for (const Case& c : cases) {
    auto source = MakeMediaSource(c.input, c.kind);
    ASSERT_NE(source, nullptr);
    testing::RecordingSink sink;
    ::testing::internal::CaptureStderr();
    const int32_t started = source->Start(sink, {});
    source->Stop();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, c.started) << c.input;
    const std::string line = "vgrab: playing " + c.input + ": refused to open " + c.input + "\n";
    EXPECT_EQ(log.find(line) != std::string::npos, c.refusal_logged) << c.input << ": " << log;
    EXPECT_EQ(log.find("refused to open") != std::string::npos, c.refusal_logged) << c.input << ": " << log;
  }
}

TEST_F(MediaSourceTest, ALoopbackStreamPlaysAsANetworkSource) {
  std::string error;
  std::vector<uint8_t> ts = MediaFixtures::Encode(FixtureVideo{.kind = FixtureKind::kH264Ts}, &error);
  ASSERT_FALSE(ts.empty()) << error;
  mediaio::LoopbackSender server(std::move(ts));
  ASSERT_NE(server.port(), 0);
  auto source = MakeMediaSource(server.url(), 6);
  ASSERT_NE(source, nullptr);
  TimedSink sink;
  const uint64_t start = win::SteadyNs();
  ASSERT_EQ(source->Start(sink, {}), 0);
  EXPECT_EQ(source->GetPlayback()->Duration100ns(), 0);  // a stream cannot seek
  EXPECT_EQ(source->GetPlayback()->PutPosition100ns(0), kENotImpl);
  ASSERT_TRUE(sink.inner.WaitEnded());
  EXPECT_FALSE(sink.inner.Lost());
  EXPECT_EQ(sink.Numbers(), Sequence(0, 30));
  EXPECT_EQ(sink.EndTime() - start, 1200 * kMs);
}

TEST_F(MediaSourceTest, StopDuringPlaybackEndsWithoutTheEndEvent) {
  auto source = MakeMediaSource(Fixture(FixtureKind::kH264Mp4, "clip.mp4"), 4);
  TimedSink sink;
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.inner.WaitFrames(3));
  source->Stop();
  const size_t seen = sink.Times().size();
  win::SleepMs(2000);
  EXPECT_EQ(sink.Times().size(), seen);
  EXPECT_FALSE(sink.inner.Ended());
  source->Stop();  // twice is harmless
}

}  // namespace
}  // namespace vgrab
