// A library with thread-local data, loaded by leak_check_test as programs load Mesa
// and the camera library: its thread-local block is one glibc malloc()s per thread.
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// Small, so each thread's block is an allocator chunk of a small size class: the
// first of those in a thread starts 16 bytes past a page, the form the checker misread.
thread_local std::unique_ptr<char[]> held;
}  // namespace

// Allocates a block whose only pointer stays in this thread's thread-local data and
// answers where that data lies.
extern "C" __attribute__((visibility("default"))) uintptr_t HoldInThreadLocal() {
  held.reset(new char[100]);
  return reinterpret_cast<uintptr_t>(&held);
}
