#include "base/log/trace_log.h"
#include "ostrel.h"

namespace ostrel {

std::atomic<uint32_t> g_private_flag{0};

}  // namespace ostrel

extern "C" OSTREL_API uint32_t DllputPrivateFlag(uint32_t set, uint32_t clear) {
  // Clear first, then set: a bit in both arguments ends up set.
  uint32_t word = ostrel::g_private_flag.load(std::memory_order_relaxed);
  while (!ostrel::g_private_flag.compare_exchange_weak(word, set | (word & ~clear),
                                                       std::memory_order_relaxed)) {
  }
  return 0;
}

extern "C" OSTREL_API uint32_t DllgetPrivateFlag(void) { return ostrel::PrivateFlag(); }
