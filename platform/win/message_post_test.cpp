/*
 * Exercises the process-wide message hook: posting without one, passing arguments through,
 * refusing, throwing, re-entry, and replacement while other threads post. Several hooks capture
 * locals of their test by reference, so those tests rely on SetPostMessageHook waiting for calls
 * still running in other threads.
 */
#include "win/message_post.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Keeps the arguments of one hook call so that the test can compare them afterwards.
struct Posted {
  void* window;
  uint32_t message;
  uint64_t wparam;
  int64_t lparam;
};

class MessagePostTest : public testing::Test {
 protected:
  // The registration outlives a single test, so it is cleared here. This runs after the test
  // body's locals are gone; a hook that captures them has to be removed in the body itself.
  void TearDown() override { win::SetPostMessageHook(nullptr); }
};

TEST_F(MessagePostTest, DropsMessagesWithoutAHook) {
  EXPECT_FALSE(win::HasPostMessageHook());
  EXPECT_FALSE(win::PostMessage(reinterpret_cast<void*>(0x1234), 0x8001, 1, 0));
}

TEST_F(MessagePostTest, HandsMessagesToTheHook) {
  std::vector<Posted> posted;
  win::SetPostMessageHook([&](void* w, uint32_t m, uint64_t wp, int64_t lp) {
    posted.push_back({w, m, wp, lp});
    return true;
  });
  EXPECT_TRUE(win::HasPostMessageHook());
  int window = 0;
  // An all-ones wparam and a negative lparam would reveal any narrowing to 32 bits or loss of
  // sign.
  EXPECT_TRUE(win::PostMessage(&window, 0x8001, 0xFFFFFFFFFFFFFFFFull, -5));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].window, &window);
  EXPECT_EQ(posted[0].message, 0x8001u);
  EXPECT_EQ(posted[0].wparam, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(posted[0].lparam, -5);

  win::SetPostMessageHook(nullptr);
  EXPECT_FALSE(win::PostMessage(&window, 0x8001, 2, 0));
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(MessagePostTest, AnswersWhatTheHookAnswers) {
  win::SetPostMessageHook([](void*, uint32_t, uint64_t, int64_t) { return false; });
  EXPECT_FALSE(win::PostMessage(nullptr, 1, 0, 0));
  // The running count must drop after a throw too, or the removal in TearDown would wait forever.
  win::SetPostMessageHook([](void*, uint32_t, uint64_t, int64_t) -> bool { throw 42; });
  EXPECT_FALSE(win::PostMessage(nullptr, 1, 0, 0));  // the exception stays inside
}

TEST_F(MessagePostTest, HookMayPostAndReplaceItselfFromInside) {
  int calls = 0;
  // The outer call (wp 0) posts again with wp 1, so the inner call removes the hook while two
  // calls of it run on this thread. Both are in the thread's own list, so the wait for running <=
  // 2 ends at once.
  win::SetPostMessageHook([&](void* w, uint32_t m, uint64_t wp, int64_t lp) {
    ++calls;
    if (wp == 0) return win::PostMessage(w, m, 1, lp);  // re-entrant post
    win::SetPostMessageHook(nullptr);                  // must not wait for itself
    return true;
  });
  EXPECT_TRUE(win::PostMessage(nullptr, 7, 0, 0));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(win::HasPostMessageHook());
}

// Posting threads run while the host swaps hooks: every post reaches a hook that
// is registered, and once removal returns no hook runs again.
TEST_F(MessagePostTest, RegistrationIsThreadSafe) {
  std::atomic<int> delivered_a{0}, delivered_b{0};
  std::atomic<bool> a_removed{false}, late_call{false};
  win::SetPostMessageHook([&](void*, uint32_t, uint64_t, int64_t) {
    // The flag is set only after the swap has returned, so seeing it here would mean the swap did
    // not wait for this call.
    if (a_removed.load()) late_call = true;
    ++delivered_a;
    return true;
  });
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&] {
      while (!stop.load()) {
        win::PostMessage(nullptr, 0x8000, 0, 0);
        ++posted;
      }
    });
  }
  while (delivered_a.load() < 100) std::this_thread::yield();
  win::SetPostMessageHook([&](void*, uint32_t, uint64_t, int64_t) {
    ++delivered_b;
    return true;
  });
  a_removed = true;
  // At most one finished but uncounted post per thread can date from before the swap, so 100 more
  // posts ensure that the second hook was called.
  const int posted_at_swap = posted.load();
  while (posted.load() < posted_at_swap + 100) std::this_thread::yield();
  win::SetPostMessageHook(nullptr);
  // The posters keep running during the yields below; an unchanged count at the end shows that no
  // post reached the removed hook.
  const int b_after_removal = delivered_b.load();
  for (int i = 0; i < 100; ++i) std::this_thread::yield();
  stop = true;
  for (auto& t : posters) t.join();
  EXPECT_FALSE(late_call.load());
  EXPECT_GT(delivered_b.load(), 0);
  EXPECT_EQ(delivered_b.load(), b_after_removal);
}

}  // namespace
