// main of the network test programs: enters the private network namespace before
// GoogleTest or anything else can start a thread (a namespace is per thread, and a
// user namespace can only be entered by a single-threaded process).
#include <gtest/gtest.h>

#include <semaphore.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "netcamsim/private_network.h"
#include "test_selection.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define NETCAMSIM_TSAN 1
#endif
#endif

int main(int argc, char** argv) {
#ifdef NETCAMSIM_TSAN
  constexpr int kOwnThreads = 2;  // ThreadSanitizer's background thread
#else
  constexpr int kOwnThreads = 1;
#endif
  if (const int threads = netcamsim::ProcessThreadCount(); threads > kOwnThreads) {
    std::fprintf(stderr, "network test main: %d threads exist before the namespace is entered\n",
                 threads);
    return 1;
  }
  netcamsim::EnterPrivateNetwork();
  // The machine-wide stop object is machine-wide indeed: each program uses one of its
  // own, so that no test takes another's signal.
  const std::string stop_name = "/ostrel-test-stop-" + std::to_string(::getpid());
  ::setenv("OSTREL_GIGE_STOP_NAME", stop_name.c_str(), 0);
  ::testing::InitGoogleTest(&argc, argv);
  if (const int code = ostrel_test::SelectTestsByFile(&argc, argv); code >= 0) return code;
  const int result = RUN_ALL_TESTS();
  ::sem_unlink(stop_name.c_str());
  ostrel_test::CheckLeaksNow();
  return result;
}
