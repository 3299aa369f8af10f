#pragma once
// Pictures read from files are large fresh blocks that are written once from end to
// end; touching them page by page costs one page fault per 4 KiB, which dominates the
// read where faults are dear (virtual machines). Asking for large pages on such a block
// makes that one fault per 2 MiB. Only a hint: nothing changes where the system
// declines it.
#include <cstddef>

namespace kestrix {

// Marks the whole 2 MiB pages inside [data, data + bytes) for large pages; blocks
// smaller than a few large pages are left alone.
void PreferLargePages(void* data, size_t bytes) noexcept;

}  // namespace kestrix
