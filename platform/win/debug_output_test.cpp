/*
 * Drives win::OutputDebugText to its two destinations, an installed sink and stderr, and checks
 * the parser behind the debugger test on fixed text. The sink and the environment variable belong
 * to the whole process, so a test that sets one clears it again before it ends. The replacement
 * test holds a call inside the sink with atomic flags while a second thread tries to remove that
 * sink.
 */
#include "win/debug_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DebugOutput, SinkReceivesEveryTextUnchanged) {
  std::vector<std::string> got;
  // The sink refers to the local vector, so it has to be removed before the test returns.
  win::SetDebugSinkForTesting([&](std::string_view t) { got.emplace_back(t); });
  win::OutputDebugText("InitDll: log: none\n");
  win::OutputDebugText("no newline");
  win::OutputDebugText("");
  // nullptr becomes an empty DebugSink, which leaves no sink installed, so the next text is not
  // recorded.
  win::SetDebugSinkForTesting(nullptr);
  win::OutputDebugText("after the sink is gone");
  EXPECT_EQ(got, (std::vector<std::string>{"InitDll: log: none\n", "no newline", ""}));
}

// A capture that goes away while another thread is still writing through it: the
// replacement must wait, or the writer touches freed memory.
TEST(DebugOutput, ReplacingTheSinkWaitsForACallStillInIt) {
  std::atomic<bool> inside{false}, release{false}, replaced{false};
  win::SetDebugSinkForTesting([&](std::string_view) {
    inside = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  std::thread writer([] { win::OutputDebugText("slow line"); });
  while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Needs its own thread: the replacement blocks until the writer has left the sink, and this
  // thread has yet to set release.
  std::thread replacer([&] {
    win::SetDebugSinkForTesting(nullptr);
    replaced = true;
  });
  // Gives the replacer time to reach its wait; checked at once, replaced could be false merely
  // because the thread had not run.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(replaced) << "the sink was replaced while a call was still inside it";
  // Must come before the joins, as both threads wait on it: the writer directly, the replacer
  // through the writer's call.
  release = true;
  replacer.join();
  writer.join();
  EXPECT_TRUE(replaced);
}

TEST(DebugOutput, WritesToStderrOnlyWhenAsked) {
  // Without a tracer and without the variable nothing reaches stderr.
  if (win::IsDebuggerPresent()) GTEST_SKIP() << "running under a debugger";
  unsetenv("OSTREL_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  win::OutputDebugText("silent\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Only the exact value "1" turns output on, and it is read again on each call without a sink, so
  // setenv takes effect at once.
  setenv("OSTREL_DEBUG_OUTPUT", "0", 1);
  testing::internal::CaptureStderr();
  win::OutputDebugText("still silent\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  setenv("OSTREL_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  win::OutputDebugText("heard\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "heard\n");
  unsetenv("OSTREL_DEBUG_OUTPUT");
}

TEST(DebugOutput, ReadsTracerPidFromStatusText) {
  // The key must start a line, so the Pid and PPid lines are passed over; the tab after the colon
  // is skipped before the number is read.
  const char* traced =
      "Name:\tkestrix\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t4242\nPid:\t4242\n"
      "PPid:\t1\nTracerPid:\t31337\nUid:\t1000\t1000\t1000\t1000\n";
  EXPECT_EQ(win::TracerPidFromStatus(traced), 31337u);
  EXPECT_EQ(win::TracerPidFromStatus("Name:\tx\nTracerPid:\t0\n"), 0u);
  EXPECT_EQ(win::TracerPidFromStatus("Name:\tx\n"), 0u);
  // Text that is no number counts as no tracer.
  EXPECT_EQ(win::TracerPidFromStatus("TracerPid:\tgarbage\n"), 0u);
  EXPECT_EQ(win::TracerPidFromStatus(""), 0u);
  EXPECT_EQ(win::TracerPidFromStatus("TracerPid: 12"), 12u);  // no final newline
}

}  // namespace
