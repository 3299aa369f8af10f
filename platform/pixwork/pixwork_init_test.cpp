/*
 * Checks that pxop_init overwrites both feed pointers and that a fused bitmap takes its one block
 * from the caller's allocator, counted in a global.
 */
#include "pixwork/live/live_edf.h"
#include "pixwork/live_stitch.h"
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int g_blocks = 0;

void* CountingAllocate(size_t bytes) {
  ++g_blocks;
  return std::malloc(bytes);
}

// Differs from both live entries, so the pointer checks fail if pxop_init leaves the table as it
// was.
void DummyFeed(void*, void*, int32_t, int32_t, int32_t, int32_t) {}

TEST(PixworkInit, FeedsHoldTheLiveEntriesAndBlocksComeFromTheProgramsAllocator) {
  PixworkFeeds feeds{.stitchFeed = DummyFeed, .edfFeed = DummyFeed};
  pxop_init(CountingAllocate, &feeds, 2);
  EXPECT_EQ(feeds.stitchFeed, &StitchPushFrame);
  EXPECT_EQ(feeds.edfFeed, &EdfPushFrame);
  EXPECT_EQ(cv::getNumThreads(), 2);

  const cv::Mat picture = pixwork_test::TestPicture(40, 30, 3);
  pixwork_test::Dib a = pixwork_test::DibOf(picture, 24);
  pixwork_test::Dib b = pixwork_test::DibOf(picture * 0.5, 24);
  const BITMAPINFOHEADER* inputs[] = {a.header(), b.header()};
  BITMAPINFOHEADER* fused = pxop_hdr(inputs, 2);
  ASSERT_NE(fused, nullptr);
  EXPECT_EQ(g_blocks, 1);
  // Pairs with the std::malloc in CountingAllocate.
  std::free(fused);
  // A count of 0 reaches OpenCV as -1, undoing the process-wide 2 set above; the null table is
  // skipped.
  pxop_init(nullptr, nullptr, 0);
}

}  // namespace
