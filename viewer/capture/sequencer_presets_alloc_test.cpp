// Counts the bytes operator new hands out while a test asks for it, to show
// that a hostile count allocates nothing beyond its value's size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "capture/sequencer_presets.h"
#include "md5_digest.h"

namespace {
thread_local bool g_counting = false;
thread_local size_t g_allocated = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting) g_allocated += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kestrix {
namespace {

TEST(SequencerPresetsAllocation, AHugeCountInFortyBytesAllocatesNothingBeyondThem) {
  std::vector<uint8_t> bytes = SerializeSequencerPresets({});
  bytes.resize(40, 0);
  for (int i = 0; i < 4; ++i) bytes[32 + size_t(i)] = 0xFF;
  const Md5Digest d = md5_of(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 32, bytes.size() - 32));
  std::copy(d.begin(), d.end(), bytes.begin() + 16);

  g_allocated = 0;
  g_counting = true;
  const std::vector<SequencerPreset> read = ParseSequencerPresets(bytes.data(), bytes.size());
  g_counting = false;
  EXPECT_TRUE(read.empty());
  EXPECT_LE(g_allocated, bytes.size());
}

}  // namespace
}  // namespace kestrix
