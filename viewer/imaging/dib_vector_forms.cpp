/*
 * Holds one process-wide flag, read afresh on each query, that can switch AVX2 off but never on
 * without processor support.
 */
#include "dib_vector_forms.h"

#include <atomic>

namespace kestrix::vector_forms {
namespace {

bool ProcessorHasAvx2() { return __builtin_cpu_supports("avx2"); }

std::atomic<bool> useAvx2{ProcessorHasAvx2()};

}  // namespace

bool UseAvx2() noexcept { return useAvx2.load(std::memory_order_relaxed); }

void AllowAvx2(bool allow) noexcept { useAvx2.store(allow && ProcessorHasAvx2(), std::memory_order_relaxed); }

}  // namespace kestrix::vector_forms
