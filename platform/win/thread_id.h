#pragma once

#include <cstdint>

namespace win {

// GetCurrentThreadId: the kernel thread id, 32 bits as on Windows.
uint32_t CurrentThreadId();

}  // namespace win
