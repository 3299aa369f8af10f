// The job context's thread rules, without Qt: the post function stands in for
// the dialog's window.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "processing_job_context.h"

namespace {

// Collects posts from the worker thread while the test thread may be reading. Take returns a copy
// made under the lock, so the result can be compared without holding it.
struct Received {
  std::mutex mutex;
  std::vector<std::pair<int, bool>> posts;
  void Add(int p, bool d) {
    std::lock_guard lock(mutex);
    posts.emplace_back(p, d);
  }
  std::vector<std::pair<int, bool>> Take() {
    std::lock_guard lock(mutex);
    return posts;
  }
};

TEST(ProcessingJobContext, WorkerEndAlwaysPostsTheEnd) {
  struct Case {
    const char* what;
    ProcessingJobContext::Work work;
    std::vector<std::pair<int, bool>> expected;
    std::string failure;
  };
  // Each case gives the exact posts in order. Whether the work returns or throws, the list ends
  // with kEndPercent and done set.
  const Case cases[] = {
      {"reports then returns", [](ProcessingJobContext& c) { c.Post(42); },
       {{42, false}, {ProcessingJobContext::kEndPercent, true}}, ""},
      {"returns early", [](ProcessingJobContext&) {}, {{ProcessingJobContext::kEndPercent, true}}, ""},
      {"throws", [](ProcessingJobContext& c) {
         c.Post(10);
         // Posts made before the throw are kept, and the exception's text becomes the failure.
         throw std::runtime_error("disk full");
       },
       {{10, false}, {ProcessingJobContext::kEndPercent, true}}, "disk full"},
      {"throws a non-exception", [](ProcessingJobContext&) { throw 7; }, {{ProcessingJobContext::kEndPercent, true}},
       "unknown error"},
  };
  for (const Case& c : cases) {
    Received received;
    ProcessingJobContext context(c.work);
    // Set before Start, so even the first post finds a window. The context is declared after
    // received and goes first, so the captured reference stays valid.
    context.SetWindow([&received](int p, bool d) { received.Add(p, d); });
    context.Start();
    // Once joined, the worker can neither post nor write the failure text, so both can be
    // compared.
    context.Join();
    EXPECT_EQ(received.Take(), c.expected) << c.what;
    EXPECT_EQ(context.Failure(), c.failure) << c.what;
    // The finished flag stays set after the join, so a wait of 0 ms succeeds at once.
    EXPECT_TRUE(context.WaitFinished(0)) << c.what;
  }
}

TEST(ProcessingJobContext, CancelReachesTheWorkerAndClearedWindowGetsNothing) {
  Received received;
  std::atomic<bool> started{false};
  ProcessingJobContext context([&started](ProcessingJobContext& c) {
    // Tells the test that the worker is running, so the window is cleared during the job and not
    // before it.
    started = true;
    while (!c.CancelRequested()) c.Post(1);
  });
  context.SetWindow([&received](int p, bool d) { received.Add(p, d); });
  context.Start();
  while (!started) std::this_thread::yield();
  context.ClearWindow();  // what the dialog does before it goes
  // ClearWindow takes the mutex that is held during each post, so none is under way once it
  // returns and this count is final. It may be 0 if the worker had not posted yet; the test holds
  // either way.
  const size_t seen = received.Take().size();
  context.RequestCancel();
  context.Join();
  const auto posts = received.Take();
  EXPECT_EQ(posts.size(), seen);  // nothing after the window was cleared, not even the end
  // The end would show up as 101 with done set, so finding only 1 and false proves it was not
  // delivered.
  for (const auto& p : posts) EXPECT_EQ(p, std::make_pair(1, false));
}

TEST(ProcessingJobContext, DestroyingTheContextCancelsAndJoinsItsWorker) {
  std::atomic<bool> ended{false};
  {
    ProcessingJobContext context([&ended](ProcessingJobContext& c) {
      while (!c.CancelRequested()) std::this_thread::yield();
      // Reached only after the cancel flag is seen; without the destructor's RequestCancel the
      // join would wait for ever.
      ended = true;
    });
    context.Start();
  }
  // The flag is declared outside the block, so it outlives the worker. It is certain to be set
  // here only because the destructor joined.
  EXPECT_TRUE(ended);
}

TEST(ProcessingJobContext, NotStartedHasNoWorker) {
  ProcessingJobContext context([](ProcessingJobContext&) {});
  EXPECT_FALSE(context.HasWorker());
  // Only Run sets the finished flag, so without a start the wait times out and returns false.
  EXPECT_FALSE(context.WaitFinished(0));
}

}  // namespace
