// The leak check that every test program ends with, over threads that hold
// thread-local data of a dlopen()ed library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OSTREL_TEST_HAS_LSAN 1
#include <sanitizer/lsan_interface.h>
#endif
#endif

namespace {

// The check runs while the threads still hold their blocks: it must finish, and the
// blocks their thread-local data points to are reachable, not leaks.
TEST(LeakCheck, FinishesOverThreadLocalDataOfALoadedLibraryAndCountsWhatItHoldsReachable) {
#if !defined(OSTREL_TEST_HAS_LSAN)
  GTEST_SKIP() << "built without the leak checker";
#else
  void* module = dlopen(OSTREL_THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_NODELETE);
  ASSERT_NE(module, nullptr) << dlerror();
  auto hold = reinterpret_cast<uintptr_t (*)()>(dlsym(module, "HoldInThreadLocal"));
  ASSERT_NE(hold, nullptr);

  constexpr int kThreads = 32;
  std::mutex mu;
  std::condition_variable cv;
  int holding = 0, pastAPage = 0;
  bool release = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      const uintptr_t data = hold();
      std::unique_lock lock(mu);
      ++holding;
      pastAPage += data % 4096 == 16;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    });
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return holding == kThreads; });
  }
  // Without a block in the misread form the check below would pass either way.
  EXPECT_GT(pastAPage, 0) << "no thread-local block starts 16 bytes past a page";
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  {
    std::lock_guard lock(mu);
    release = true;
  }
  cv.notify_all();
  for (std::thread& t : threads) t.join();
#endif
}

}  // namespace
