// The parts later features attach to a handle: a stage sees each received frame
// before conversion, consumers see each published frame and are closed once, after
// their last frame, when detached or when the handle goes.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

class CountingConsumer final : public FrameConsumer {
 public:
  void Consume(const FramePtr& frame) override {
    std::lock_guard lock(mu_);
    EXPECT_FALSE(closed_) << "a frame after Close";
    numbers_.push_back(frame->number);
  }
  void Close() override {
    std::lock_guard lock(mu_);
    ++closes_;
    closed_ = true;
  }
  std::vector<uint64_t> Numbers() {
    std::lock_guard lock(mu_);
    return numbers_;
  }
  int Closes() {
    std::lock_guard lock(mu_);
    return closes_;
  }

 private:
  std::mutex mu_;
  std::vector<uint64_t> numbers_;
  int closes_ = 0;
  bool closed_ = false;
};

// Paints every received BGR24 frame's first byte, so the published frame shows the
// stage ran before conversion.
class MarkingStage final : public SourceStage {
 public:
  void Apply(SourceFrame& frame) override {
    ++applied;
    if (!frame.data.empty()) frame.data[0] = 0xAB;
  }
  std::atomic<int> applied{0};
};

using EnginePartsTest = EngineTest;

TEST_F(EnginePartsTest, ConsumersSeeEveryPublishedFrameAndAreClosedOnce) {
  HVgrab h = Start(Script{});
  auto first = std::make_shared<CountingConsumer>();
  auto second = std::make_shared<CountingConsumer>();
  h->Attach("record", first);
  Stream(3);
  h->Attach("record", second);  // replaces, and closes, the first
  EXPECT_EQ(first->Closes(), 1);
  Stream(2);
  EXPECT_EQ(first->Numbers(), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(second->Numbers(), (std::vector<uint64_t>{4, 5}));
  EXPECT_EQ(h->Attached("record"), second);
  EXPECT_EQ(h->Attached("broadcast"), nullptr);
  handle.reset();  // the handle goes
  EXPECT_EQ(second->Closes(), 1);
  EXPECT_EQ(first->Closes(), 1);
}

TEST_F(EnginePartsTest, TheStageCorrectsFramesBeforeTheyAreConverted) {
  HVgrab h = Start(Script{});
  auto stage = std::make_shared<MarkingStage>();
  h->SetStage(stage);
  Stream(2);
  EXPECT_EQ(stage->applied.load(), 2);
  const PublishedPtr newest = h->Newest();
  ASSERT_NE(newest, nullptr);
  // The first received byte is the top-left pixel's blue; published rows are bottom-up.
  const Frame& f = *newest->frame;
  const size_t top_row = f.stride * size_t(f.height - 1);
  EXPECT_EQ(f.rows[top_row], 0xAB);
  h->SetStage(nullptr);
  Stream(1);
  EXPECT_EQ(stage->applied.load(), 2);
}

}  // namespace
}  // namespace vgrab::testing
