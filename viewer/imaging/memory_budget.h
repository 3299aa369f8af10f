#pragma once
// The most bytes one image read from a file may take. The shell sets it at start-up;
// until then it is 4 GiB. Readers refuse a header that claims more before allocating.

#include <cstdint>

namespace kestrix {

inline constexpr uint64_t kDefaultImageMemoryBudget = uint64_t(4) << 30;

uint64_t ImageMemoryBudget();
// 0 restores the default.
void SetImageMemoryBudget(uint64_t bytes);

}  // namespace kestrix
