// Helpers for tests of the clock and the threads (test code only).
#pragma once

#include <chrono>
#include <thread>

namespace win::testing {

// Spins (in real time, outside any clock) until `condition` holds; false after a
// minute, which only a broken implementation reaches. Used to reach a known state
// ("the worker waits now") before acting, never to measure time.
template <class Condition>
bool SpinUntil(Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
  return true;
}

inline double RealSecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace win::testing
