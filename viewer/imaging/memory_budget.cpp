/*
 * Keeps the limit in one process-wide atomic, so it can be read and set from different threads
 * without a lock.
 */
#include "imaging/memory_budget.h"

#include <atomic>

namespace kestrix {
namespace {
std::atomic<uint64_t> budget{kDefaultImageMemoryBudget};
}

// Relaxed order is enough, since no other data is published through this number.
uint64_t ImageMemoryBudget() { return budget.load(std::memory_order_relaxed); }

void SetImageMemoryBudget(uint64_t bytes) {
  budget.store(bytes == 0 ? kDefaultImageMemoryBudget : bytes, std::memory_order_relaxed);
}

}  // namespace kestrix
