#include "varnix.h"

#include <atomic>

namespace {

// The library's flag word; each change is one atomic read-modify-write so that
// concurrent callers never lose each other's bits.
std::atomic<uint32_t> g_flags{0};

}  // namespace

extern "C" const char* DllPrefix(void) { return "Varnix"; }

extern "C" uint32_t Varnix_PriFlag(uint32_t value, uint32_t mask) {
  uint32_t old = g_flags.load(std::memory_order_relaxed);
  uint32_t updated;
  do {
    updated = (old & ~mask) | (value & mask);
  } while (!g_flags.compare_exchange_weak(old, updated, std::memory_order_relaxed));
  return updated;
}
