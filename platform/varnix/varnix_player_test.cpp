// The file player through the exported functions: one frame per Step, the end as
// one call with null rows and header.
#include "mediaio/media_fixtures.h"
#include "varnix.h"
#include "win/clock.h"
#include "win/condition_variable.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Delivery {
  bool end = false;  // null rows and null header
  VarnixBitmapHeader header{};
  std::vector<uint8_t> rows;
  int32_t pos_inside = -1;  // Varnix_get_Pos as the callback sees it
};

// Frames as the stacking dialog receives them, on the player's thread.
class Sink {
 public:
  static void OnFrame(const void* rows, const VarnixBitmapHeader* header, void* ctx) {
    auto* self = static_cast<Sink*>(ctx);
    {
      std::lock_guard lock(self->mu_);
      ++self->entered_;
      self->inside_ = true;
      self->changed_.NotifyAll();
    }
    // A consumer that takes its time over each frame.
    if (self->delay_ms > 0) win::SleepMs(self->delay_ms);
    Delivery d;
    d.end = rows == nullptr || header == nullptr;
    if (!d.end) {
      d.header = *header;
      d.rows.assign(static_cast<const uint8_t*>(rows), static_cast<const uint8_t*>(rows) + header->biSizeImage);
    }
    Varnix_get_Pos(self->player, &d.pos_inside);
    std::lock_guard lock(self->mu_);
    self->got_.push_back(std::move(d));
    self->inside_ = false;
    self->changed_.NotifyAll();
  }
  // Until the n-th callback has begun.
  bool AwaitEntered(size_t n) {
    std::unique_lock lock(mu_);
    return changed_.WaitFor(lock, 60000, [&] { return entered_ >= n; });
  }
  bool Inside() {
    std::lock_guard lock(mu_);
    return inside_;
  }
  // The n-th delivery (from 1), after waiting for it on the clock.
  Delivery Await(size_t n) {
    std::unique_lock lock(mu_);
    EXPECT_TRUE(changed_.WaitFor(lock, 60000, [&] { return got_.size() >= n; })) << n;
    return got_.size() >= n ? got_[n - 1] : Delivery{};
  }
  size_t Count() {
    std::lock_guard lock(mu_);
    return got_.size();
  }

  HVarnix player = nullptr;
  uint32_t delay_ms = 0;

 private:
  std::mutex mu_;
  size_t entered_ = 0;
  bool inside_ = false;
  win::ConditionVariable changed_;
  std::vector<Delivery> got_;
};

class VarnixPlayer : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    dir_ = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
           testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Write(const char* name, const mediaio::FixtureVideo& video) {
    const std::string path = (dir_ / name).string();
    std::string error;
    EXPECT_TRUE(mediaio::MediaFixtures::Write(path, video, &error)) << error;
    return path;
  }

  // A player an assertion left running stops before the sink it calls goes.
  void TearDown() override {
    if (sink_.player != nullptr) Varnix_Stop(sink_.player);
  }

  win::VirtualClockScope clock_;
  fs::path dir_;
  Sink sink_;
};

TEST_F(VarnixPlayer, StepsThroughAThirtyFrameFileAndSaysTheEndOnce) {
  const std::string path = Write("thirty.avi", {.kind = mediaio::FixtureKind::kMjpegAvi, .width = 64, .height = 48,
                                                .frames = 30, .fps = 25});
  Sink& sink = sink_;
  sink.player = Varnix_Open(("*" + path).c_str());
  ASSERT_NE(sink.player, nullptr);
  int32_t duration = -1, w = 0, h = 0, pos = -1;
  EXPECT_EQ(Varnix_get_Duration(sink.player, &duration), 0);
  EXPECT_EQ(duration, 30);
  EXPECT_EQ(Varnix_get_Size(sink.player, &w, &h), 0);
  EXPECT_EQ(w * 1000 + h, 64 * 1000 + 48);
  EXPECT_EQ(Varnix_get_Pos(sink.player, &pos), 0);
  EXPECT_EQ(pos, 0);
  EXPECT_LT(Varnix_Step(sink.player), 0);  // nothing plays before StartPushMode
  ASSERT_GE(Varnix_StartPushMode(sink.player, &Sink::OnFrame, nullptr, &sink), 0);

  for (int n = 1; n <= 30; ++n) {
    ASSERT_EQ(Varnix_Step(sink.player), 0) << n;
    const Delivery d = sink.Await(size_t(n));
    ASSERT_FALSE(d.end) << n;
    EXPECT_EQ(std::tuple(int32_t{d.header.biWidth}, int32_t{d.header.biHeight}, int{d.header.biBitCount},
                         uint32_t{d.header.biCompression}),
              std::tuple(64, 48, 24, 0u));
    EXPECT_EQ(d.pos_inside, n);
    // Bottom-up rows: turn them back for the fixture's frame reader.
    std::vector<uint8_t> top_down(64 * 48 * 3);
    for (int y = 0; y < 48; ++y) std::memcpy(&top_down[size_t(y) * 192], &d.rows[size_t(47 - y) * 192], 192);
    EXPECT_EQ(mediaio::MediaFixtures::FrameNumberOf(top_down.data(), 64, 48), n - 1);
    EXPECT_EQ(Varnix_get_Pos(sink.player, &pos), 0);
    EXPECT_EQ(pos, n);
  }
  ASSERT_EQ(Varnix_Step(sink.player), 0);
  EXPECT_TRUE(sink.Await(31).end);
  EXPECT_LT(Varnix_Step(sink.player), 0);  // the end is said once
  clock_->Advance(1000000000u);
  EXPECT_EQ(sink.Count(), 31u);
  EXPECT_EQ(Varnix_Stop(sink.player), 0);
}

// A width whose rows need padding, in a file that decodes exactly.
TEST_F(VarnixPlayer, RowsAreBottomUpAndPaddedToFourBytes) {
  const int w = 62, h = 48;
  const std::string path = Write("padded.avi", {.kind = mediaio::FixtureKind::kRawAvi, .width = w, .height = h,
                                                .frames = 3, .fps = 25});
  Sink& sink = sink_;
  sink.player = Varnix_Open(("*" + path).c_str());
  ASSERT_NE(sink.player, nullptr);
  ASSERT_GE(Varnix_StartPushMode(sink.player, &Sink::OnFrame, nullptr, &sink), 0);
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(Varnix_Step(sink.player), 0);
    const Delivery d = sink.Await(size_t(n));
    ASSERT_FALSE(d.end);
    const size_t stride = 188;  // 62 x 3 = 186, padded
    ASSERT_EQ(size_t{d.header.biSizeImage}, stride * h);
    ASSERT_EQ(d.rows.size(), stride * h);
    const std::vector<uint8_t> expected = mediaio::MediaFixtures::Pattern(w, h, 24, n - 1);
    size_t wrong = 0;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = &d.rows[size_t(h - 1 - y) * stride];
      wrong += std::memcmp(row, &expected[size_t(y) * w * 3], size_t(w) * 3) != 0;
      wrong += row[186] != 0 || row[187] != 0;
    }
    EXPECT_EQ(wrong, 0u) << n;
  }
  EXPECT_EQ(Varnix_Stop(sink.player), 0);
}

TEST_F(VarnixPlayer, MissingOrUnreadableFilesOpenNothing) {
  std::ofstream(dir_ / "empty.avi").close();
  std::ofstream(dir_ / "text.avi") << "this is not a video file\n";
  const std::string cases[] = {
      "*" + (dir_ / "missing.avi").string(),
      "*" + (dir_ / "empty.avi").string(),
      "*" + (dir_ / "text.avi").string(),
      "*",
  };
  for (const std::string& id : cases) EXPECT_EQ(Varnix_Open(id.c_str()), nullptr) << id;
}

TEST_F(VarnixPlayer, StopWhilePlayingEndsTheCallbacks) {
  const std::string path = Write("stop.avi", {.kind = mediaio::FixtureKind::kMjpegAvi, .frames = 10});
  Sink& sink = sink_;
  sink.player = Varnix_Open(("*" + path).c_str());
  ASSERT_NE(sink.player, nullptr);
  sink.delay_ms = 50;
  ASSERT_GE(Varnix_StartPushMode(sink.player, &Sink::OnFrame, nullptr, &sink), 0);
  ASSERT_EQ(Varnix_Step(sink.player), 0);
  sink.Await(1);
  ASSERT_EQ(Varnix_Step(sink.player), 0);
  ASSERT_EQ(Varnix_Step(sink.player), 0);
  ASSERT_TRUE(sink.AwaitEntered(2));
  EXPECT_EQ(Varnix_Stop(sink.player), 0);  // while the second frame is in the callback
  EXPECT_FALSE(sink.Inside());
  const size_t after_stop = sink.Count();
  EXPECT_EQ(after_stop, 2u);
  clock_->Advance(1000000000u);
  EXPECT_EQ(sink.Count(), after_stop);
  EXPECT_LT(Varnix_Step(sink.player), 0);
}

}  // namespace
