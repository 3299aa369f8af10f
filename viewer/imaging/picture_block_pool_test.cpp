#include "imaging/picture_block_pool.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "imaging/dib.h"

namespace kestrix {
namespace {

constexpr size_t kMiB = size_t(1) << 20;

void* Filled(size_t bytes, uint8_t value) {
  void* block = std::malloc(bytes);
  std::memset(block, value, bytes);
  return block;
}

TEST(PictureBlockPool, AGivenBlockComesBackOnlyForItsOwnSize) {
  PictureBlockPool pool(16 * kMiB);
  void* block = Filled(2 * kMiB, 0x5A);
  pool.Give(block, 2 * kMiB);
  EXPECT_EQ(pool.HeldBytes(), 2 * kMiB);

  void* other = pool.Take(3 * kMiB);  // another size: a new block
  EXPECT_NE(other, block);
  void* same = pool.Take(2 * kMiB);
  EXPECT_EQ(same, block);
  EXPECT_EQ(static_cast<uint8_t*>(same)[2 * kMiB - 1], 0x5A);  // kept as it was, not cleared
  EXPECT_EQ(pool.HeldBlocks(), 0u);
  void* fresh = pool.Take(2 * kMiB);  // taken blocks are never handed out twice
  EXPECT_NE(fresh, same);
  for (void* b : {other, same, fresh}) std::free(b);
}

TEST(PictureBlockPool, TheNewestBlockOfASizeIsTakenFirst) {
  PictureBlockPool pool(16 * kMiB);
  void* older = Filled(kMiB, 1);
  void* newer = Filled(kMiB, 2);
  pool.Give(older, kMiB);
  pool.Give(newer, kMiB);
  void* first = pool.Take(kMiB);
  void* second = pool.Take(kMiB);
  EXPECT_EQ(first, newer);
  EXPECT_EQ(second, older);
  std::free(first);
  std::free(second);
}

TEST(PictureBlockPool, CapsOnBytesAndBlocksFreeTheOldestFirst) {
  struct Case {
    const char* name;
    size_t cap;
    std::vector<size_t> given;  // MiB (0: half a MiB), oldest first
    std::vector<size_t> kept;   // indexes into `given` of the blocks still held, oldest first
  };
  const size_t many = PictureBlockPool::kMaxBlocks + 2;
  std::vector<size_t> newestEight;
  for (size_t i = many - PictureBlockPool::kMaxBlocks; i < many; ++i) newestEight.push_back(i);
  const Case cases[] = {
      {"all fit", 8 * kMiB, {2, 3, 3}, {0, 1, 2}},
      {"bytes: the oldest go", 8 * kMiB, {4, 3, 2}, {1, 2}},
      {"a block above the cap is freed and flushes nothing", 8 * kMiB, {2, 9}, {0}},
      {"a block below the least size is freed", 8 * kMiB, {0, 2}, {1}},
      {"cap 0 keeps nothing", 0, {1, 2}, {}},
      {"block count", 64 * kMiB, std::vector<size_t>(many, 1), newestEight},
  };
  for (const Case& c : cases) {
    PictureBlockPool pool(c.cap);
    std::vector<void*> blocks;
    std::vector<size_t> sizes;
    for (size_t mib : c.given) {
      sizes.push_back(mib == 0 ? kMiB / 2 : mib * kMiB);
      blocks.push_back(std::malloc(sizes.back()));  // contents do not matter here
      pool.Give(blocks.back(), sizes.back());
    }
    size_t keptBytes = 0;
    for (size_t k : c.kept) keptBytes += sizes[k];
    EXPECT_EQ(pool.HeldBlocks(), c.kept.size()) << c.name;
    EXPECT_EQ(pool.HeldBytes(), keptBytes) << c.name;
    // The held ones come back for their sizes, newest first.
    for (size_t k = c.kept.size(); k-- > 0;) {
      void* taken = pool.Take(sizes[c.kept[k]]);
      EXPECT_EQ(taken, blocks[c.kept[k]]) << c.name << " " << k;
      std::free(taken);
    }
  }
}

TEST(PictureBlockPool, LoweringTheCapAndClearingFreeHeldBlocks) {
  PictureBlockPool pool(16 * kMiB);
  for (size_t mib : {2, 4, 6}) pool.Give(std::malloc(mib * kMiB), mib * kMiB);
  pool.SetCap(10 * kMiB);
  EXPECT_EQ(pool.HeldBytes(), 10 * kMiB);  // the 2 MiB block, the oldest, went
  EXPECT_EQ(pool.HeldBlocks(), 2u);
  pool.Clear();
  EXPECT_EQ(pool.HeldBytes(), 0u);
  EXPECT_EQ(pool.HeldBlocks(), 0u);
  // Blocks still held when the pool ends are freed with it (LeakSanitizer checks).
  pool.Give(std::malloc(3 * kMiB), 3 * kMiB);
}

// GCC announces AddressSanitizer with a macro, clang as a feature; the sanitizer tree
// also says so with a macro of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(OSTREL_TEST_UNDER_ASAN)
#define KX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_TEST_ASAN 1
#endif
#endif

#if defined(KX_TEST_ASAN)
TEST(PictureBlockPool, HeldBlocksArePoisonedSoUseAfterGiveIsCaught) {
  PictureBlockPool pool(16 * kMiB);
  auto* block = static_cast<uint8_t*>(Filled(2 * kMiB, 0));
  pool.Give(block, 2 * kMiB);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  EXPECT_TRUE(__asan_address_is_poisoned(block + 2 * kMiB - 1));
  void* taken = pool.Take(2 * kMiB);
  ASSERT_EQ(taken, block);
  EXPECT_EQ(__asan_region_is_poisoned(block, 2 * kMiB), nullptr);
  std::free(taken);
}
#endif

// The shared pool behind Dib: a large picture's block goes back when the Dib ends and
// serves the next picture of that size; live pictures never share a block.
TEST(PictureBlockPool, DibsReturnLargeBlocksAndNeverShareLiveOnes) {
  PictureBlockPool& shared = PictureBlockPool::Shared();
  shared.Clear();
  const size_t bytes = 3 * kMiB;
  const uint8_t* first = nullptr;
  {
    Dib a = Dib::allocate(bytes);
    ASSERT_TRUE(a);
    first = a.data();
    Dib b = Dib::allocate(bytes);
    EXPECT_NE(b.data(), a.data());
    Dib moved = std::move(a);  // the block moves with its owner and goes back once
    EXPECT_EQ(moved.data(), first);
  }
  EXPECT_EQ(shared.HeldBlocks(), 2u);
  Dib again = Dib::allocate(bytes);
  Dib next = Dib::allocate(bytes);
  EXPECT_TRUE(again.data() == first || next.data() == first);
  EXPECT_EQ(shared.HeldBlocks(), 0u);

  // A released block belongs to the caller, who frees it; the pool does not see it.
  void* released = again.release();
  std::free(released);
  next.reset();
  EXPECT_EQ(shared.HeldBlocks(), 1u);
  // Small pictures are left to the allocator.
  { Dib small = Dib::allocate(kMiB / 4); }
  EXPECT_EQ(shared.HeldBlocks(), 1u);
  shared.Clear();
}

// Threads making and dropping pictures at once each keep their own bytes intact.
TEST(PictureBlockPool, ThreadsTakingAndGivingKeepTheirBlocksToThemselves) {
  PictureBlockPool pool(8 * kMiB);
  constexpr int kThreads = 4, kRounds = 40;
  std::vector<int> faults(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, &faults, t] {
      for (int r = 0; r < kRounds; ++r) {
        const size_t bytes = (1 + size_t(r % 2)) * kMiB;
        auto* block = static_cast<uint8_t*>(pool.Take(bytes));
        const uint8_t mark = uint8_t(t * kRounds + r);
        std::memset(block, mark, bytes);
        std::this_thread::yield();
        for (size_t i = 0; i < bytes; i += 4096) faults[size_t(t)] += block[i] != mark;
        faults[size_t(t)] += block[bytes - 1] != mark;
        pool.Give(block, bytes);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[size_t(t)], 0) << t;
  EXPECT_LE(pool.HeldBytes(), 8 * kMiB);
}

}  // namespace
}  // namespace kestrix
