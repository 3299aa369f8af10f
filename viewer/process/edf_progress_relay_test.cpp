// The relay between the engine's job thread and the progress dialog: a post racing
// the clear, the file job's result buffer, and the callback's answers.
#include "edf_progress_relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrix {
namespace {

// Each round lets a thread send 200 callbacks while this one clears the target, so the clear can
// land before, between or after the posts.
TEST(EdfProgressRelay, NoPostRunsAfterTheClearReturns) {
  for (int round = 0; round < 200; ++round) {
    EdfProgressRelay relay;
    std::atomic<bool> cleared{false};
    std::atomic<int> late{0};
    std::atomic<int> posts{0};
    relay.SetTarget([&](uintptr_t, int32_t) {
      // cleared turns true after ClearTarget has returned, so a post that sees it ran too late.
      if (cleared.load()) ++late;
      ++posts;
    });
    std::atomic<bool> go{false};
    std::thread engine([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 200; ++i)
        EdfProgressRelay::Callback(0, 0, 0, reinterpret_cast<uint64_t>(&relay), i % 100);
    });
    go = true;
    // Yielding in even rounds varies how far the engine thread gets before the clear.
    if (round % 2 == 0) std::this_thread::yield();
    relay.ClearTarget();
    cleared = true;
    // The join comes before the counts are judged and before relay, whose address the thread uses,
    // is destroyed.
    engine.join();
    EXPECT_EQ(late.load(), 0) << "round " << round;
    EXPECT_FALSE(relay.Relay(0, 5));
    // Any number up to 200 is right, since it depends on when the clear won the lock.
    EXPECT_LE(posts.load(), 200);
  }
}

TEST(EdfProgressRelay, HandsOnFirstAndCodeAndAnswersNullOutsideTheResultRequest) {
  EdfProgressRelay relay;
  std::vector<std::pair<uintptr_t, int32_t>> seen;
  relay.SetTarget([&](uintptr_t first, int32_t code) { seen.push_back({first, code}); });
  const auto user = reinterpret_cast<uint64_t>(&relay);
  EXPECT_EQ(EdfProgressRelay::Callback(0, 8, 4, user, 40), nullptr);
  EXPECT_EQ(EdfProgressRelay::Callback(3, 8, 4, user, kEdfFrameTaken), nullptr);
  EXPECT_EQ(EdfProgressRelay::Callback(1, 8, 4, user, kEdfOpenFailed), nullptr);
  // Width and height (8 and 4) are not handed on.
  const std::vector<std::pair<uintptr_t, int32_t>> want = {{0, 40}, {3, kEdfFrameTaken}, {1, kEdfOpenFailed}};
  EXPECT_EQ(seen, want);
}

TEST(EdfProgressRelay, TheResultRequestIsAnsweredWithABufferTheRelayKeeps) {
  EdfProgressRelay relay;
  int posts = 0;
  relay.SetTarget([&](uintptr_t, int32_t) { ++posts; });
  const auto user = reinterpret_cast<uint64_t>(&relay);
  auto* rows = static_cast<uint8_t*>(EdfProgressRelay::Callback(0, 5, 3, user, kEdfAskResult));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(posts, 0) << "the request is answered, not posted";
  Dib taken = relay.TakeFileResult();
  // The same address shows that moving the Dib into the relay and out again left the engine's
  // pointer valid.
  EXPECT_EQ(taken.data(), rows);
  EXPECT_EQ(taken.size(), 40 + 3 * EdfStride(5));
  EXPECT_TRUE(relay.TakeFileResult().empty()) << "taken once";
}

}  // namespace
}  // namespace kestrix
