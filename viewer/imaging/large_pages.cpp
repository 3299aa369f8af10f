/*
 * Advises the kernel to back large blocks with huge pages, touching only whole pages inside the
 * block.
 */
#include "imaging/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace kestrix {

void PreferLargePages(void* data, size_t bytes) noexcept {
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  // Blocks under 8 MiB are skipped.
  if (data == nullptr || bytes < 4 * kLargePage) return;
  // The start rounds up and the end rounds down, so neighbouring memory is not included: 10 MiB at
  // 0x201000 gives 0x400000 to 0xC00000, four pages.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLargePage - 1);
  if (end > begin)
    madvise(reinterpret_cast<void*>(begin), end - begin,
            MADV_HUGEPAGE);  // a hint; failure is harmless
}

}  // namespace kestrix
