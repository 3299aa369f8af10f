// The capture engine's hooks read the live geometry on their own thread while
// the user-interface thread changes it: they see whole published copies only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capture/live_geometry_test_rig.h"
#include "view/live_geometry.h"

namespace kestrix {
namespace {

using namespace testing_rig;

TEST(LiveGeometryThreads, HooksReadAConsistentCopyWhileBinningChanges) {
  LiveRig rig;
  PublishLiveGeometry(rig.g);
  std::atomic<bool> done{false};
  std::atomic<int> inconsistent{0};
  std::atomic<int> reads{0};
  std::thread hook([&] {
    do {
      const std::shared_ptr<const LiveGeometry> g = PublishedLiveGeometry();
      // 1000 x 600 binned by 1, 2 or 3: the live width always belongs to its factor.
      const int32_t want = g->digitalBin == 3 ? 332 : g->digitalBin == 2 ? 500 : 1000;
      if (GetLiveWidth(*g) != want || g->videoWidth != 1000) inconsistent.fetch_add(1);
      reads.fetch_add(1);
    } while (!done.load());
  });
  for (int i = 0; i < 1000; ++i) {
    rig.log.clear();
    SetLiveBinning(rig.Link(), 2 + i % 2, true);
  }
  done.store(true);
  hook.join();
  EXPECT_EQ(inconsistent.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(PublishedLiveGeometry()->digitalBin, 3);
}

}  // namespace
}  // namespace kestrix
