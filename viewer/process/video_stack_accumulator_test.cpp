// The sums of image stacking: the first frame is the reference, matched frames are
// added, the average rounds down per channel with the pixels-per-metre fields 0; a
// first frame that cannot be the reference fails the start; and the player's thread
// never posts to a dialog that has cleared its target.
#include "video_stack_accumulator.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "rastio/dib_layout.h"

namespace kestrix {
namespace {

// One delivery of a player: a header and rows of that header's layout.
struct Frame {
  VarnixBitmapHeader header{};
  std::vector<uint8_t> rows;

  // Pixel (x, y) of the stored rows is (b + x, g + y, r + x + y); row padding 0xEE.
  static Frame Make(int width, int height, int bits, int b, int g, int r) {
    Frame f;
    f.header.biSize = 40;
    f.header.biWidth = width;
    f.header.biHeight = height;
    f.header.biPlanes = 1;
    f.header.biBitCount = uint16_t(bits);
    f.header.biXPelsPerMeter = f.header.biYPelsPerMeter = 3780;
    const size_t stride = size_t(dib_layout::Stride(width, uint32_t(bits)));
    f.header.biSizeImage = uint32_t(stride * size_t(height));
    f.rows.assign(stride * size_t(height), 0xEE);
    const size_t pixel = size_t(bits) / 8;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width && pixel >= 3; ++x) {
        uint8_t* p = &f.rows[size_t(y) * stride + size_t(x) * pixel];
        p[0] = uint8_t(b + x);
        p[1] = uint8_t(g + y);
        p[2] = uint8_t(r + x + y);
      }
    return f;
  }
  void DeliverTo(VideoStackAccumulator& a) const { VideoStackAccumulator::OnFrame(rows.data(), &header, &a); }
};

int32_t AcceptAll(uint8_t*, const uint8_t*, int, int) { return 0; }
// Refuses frames whose first blue byte is 200 or more.
int32_t RefuseBright(uint8_t* frame, const uint8_t*, int, int) { return frame[0] >= 200 ? -1 : 0; }

struct Steps {
  std::vector<int> seen;
  VideoStackAccumulator::Post Post() {
    return [this](int step) { seen.push_back(step); };
  }
};

TEST(VideoStackAccumulator, MatchedFramesAreAveragedPerChannelRoundingDown) {
  VideoStackAccumulator sums(&RefuseBright);
  Steps steps;
  sums.SetTarget(steps.Post());
  const int w = 5, h = 3;  // rows of 15 bytes padded to 16
  Frame::Make(w, h, 24, 10, 20, 30).DeliverTo(sums);
  Frame::Make(w, h, 24, 13, 21, 36).DeliverTo(sums);
  Frame::Make(w, h, 24, 250, 0, 0).DeliverTo(sums);  // not matched: left out
  Frame::Make(w, h, 24, 14, 25, 40).DeliverTo(sums);
  VideoStackAccumulator::OnFrame(nullptr, nullptr, &sums);
  EXPECT_EQ(steps.seen, (std::vector<int>{3, 3, 3, 3, 2}));
  EXPECT_EQ(sums.FrameCount(), 3);

  const Dib average = sums.BuildAverageImage();
  ASSERT_TRUE(average);
  const BITMAPINFOHEADER& hd = average.header();
  EXPECT_EQ(hd.biSize, 40u);
  EXPECT_EQ(hd.biWidth, w);
  EXPECT_EQ(hd.biHeight, h);
  EXPECT_EQ(hd.biBitCount, 24);
  EXPECT_EQ(hd.biSizeImage, 16u * h);
  EXPECT_EQ(hd.biXPelsPerMeter, 0);
  EXPECT_EQ(hd.biYPelsPerMeter, 0);
  ASSERT_EQ(average.size(), 40u + 16u * h);
  const uint8_t* rows = DibGetBits(average);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = rows + y * 16 + x * 3;
      // (10 + 13 + 14) / 3 = 12.33, (20 + 21 + 25) / 3 = 22, (30 + 36 + 40) / 3 = 35.33
      EXPECT_EQ(p[0], 12 + x) << x << "," << y;
      EXPECT_EQ(p[1], 22 + y) << x << "," << y;
      EXPECT_EQ(p[2], 35 + x + y) << x << "," << y;
    }
    EXPECT_EQ(rows[y * 16 + 15], 0) << "row padding is cleared, not copied";
  }
}

TEST(VideoStackAccumulator, AFirstFrameThatCannotBeTheReferenceFailsTheStart) {
  Frame compressed = Frame::Make(8, 4, 24, 1, 2, 3);
  compressed.header.biCompression = 1;
  Frame flat = Frame::Make(8, 4, 24, 1, 2, 3);
  flat.header.biHeight = 0;
  const struct {
    const char* name;
    Frame first;
  } cases[] = {
      {"8-bit rows", Frame::Make(8, 4, 8, 0, 0, 0)},
      {"32-bit rows", Frame::Make(8, 4, 32, 1, 2, 3)},
      {"compressed", compressed},
      {"no height", flat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoStackAccumulator sums(&AcceptAll);
    Steps steps;
    sums.SetTarget(steps.Post());
    c.first.DeliverTo(sums);
    Frame::Make(8, 4, 24, 1, 2, 3).DeliverTo(sums);  // nothing more is summed
    EXPECT_EQ(steps.seen, std::vector<int>{1});
    EXPECT_EQ(sums.FrameCount(), 0);
    EXPECT_FALSE(sums.BuildAverageImage());
  }
}

TEST(VideoStackAccumulator, NothingIsPostedAfterTheTargetIsCleared) {
  VideoStackAccumulator sums(&AcceptAll);
  Steps steps;
  sums.SetTarget(steps.Post());
  Frame::Make(4, 2, 24, 1, 2, 3).DeliverTo(sums);
  sums.ClearTarget();
  Frame::Make(4, 2, 24, 1, 2, 3).DeliverTo(sums);
  VideoStackAccumulator::OnFrame(nullptr, nullptr, &sums);
  EXPECT_EQ(steps.seen, std::vector<int>{3});
  EXPECT_EQ(sums.FrameCount(), 2) << "frames delivered before the player stopped still count";
}

// A player as the sibling library runs one: its own thread delivers one frame per
// step request, until stopped.
class PlayerThread {
 public:
  PlayerThread(VideoStackAccumulator& sums, int frames) : sums_(sums), frames_(frames) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PlayerThread() { Stop(); }
  void Step() {
    std::lock_guard lock(mu_);
    ++requests_;
    wake_.notify_all();
  }
  // Returns once the thread is done with the accumulator.
  void Stop() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
      wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    const Frame frame = Frame::Make(16, 8, 24, 40, 50, 60);
    for (int n = 0; n <= frames_; ++n) {
      {
        std::unique_lock lock(mu_);
        wake_.wait(lock, [this] { return stop_ || requests_ > 0; });
        if (stop_) return;
        --requests_;
      }
      if (n < frames_)
        frame.DeliverTo(sums_);
      else
        VideoStackAccumulator::OnFrame(nullptr, nullptr, &sums_);
    }
  }

  VideoStackAccumulator& sums_;
  const int frames_;
  std::mutex mu_;
  std::condition_variable wake_;
  int requests_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

// The dialog's side: posted steps land in a queue that the user-interface thread
// works through, asking for the next frame after each one, and cancelling after
// `cancel_after` frames (or running to the end).
TEST(VideoStackAccumulator, APlayerThreadFeedsWhileTheUserInterfaceStepsAndCancels) {
  constexpr int kFrames = 12;
  for (int cancel_after = 0; cancel_after <= kFrames + 1; ++cancel_after) {
    SCOPED_TRACE(cancel_after);
    VideoStackAccumulator sums(&AcceptAll);
    std::mutex mu;
    std::condition_variable posted;
    std::deque<int> queue;
    bool cleared = false;
    int late_posts = 0;
    sums.SetTarget([&](int step) {
      std::lock_guard lock(mu);
      if (cleared) ++late_posts;
      queue.push_back(step);
      posted.notify_all();
    });
    PlayerThread player(sums, kFrames);
    player.Step();
    int handled = 0;
    bool ended = false;
    while (!ended && handled < cancel_after) {
      int step;
      {
        std::unique_lock lock(mu);
        posted.wait(lock, [&] { return !queue.empty(); });
        step = queue.front();
        queue.pop_front();
      }
      ++handled;
      if (step == VideoStackAccumulator::kEnded) ended = true;
      else player.Step();
    }
    // Cancel: a frame may be in work on the player's thread right now.
    sums.ClearTarget();
    {
      std::lock_guard lock(mu);
      cleared = true;
    }
    player.Stop();
    EXPECT_EQ(late_posts, 0);
    const int32_t count = sums.FrameCount();
    EXPECT_GE(count, std::min(handled, kFrames));
    EXPECT_LE(count, std::min(handled + 1, kFrames));
    const Dib average = sums.BuildAverageImage();
    ASSERT_EQ(bool(average), count > 0);
    if (average) {
      EXPECT_EQ(DibGetBits(average)[0], 40);
    }
  }
}

}  // namespace
}  // namespace kestrix
