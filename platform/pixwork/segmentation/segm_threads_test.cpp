/*
 * Runs one segmentation and split alone, then on four threads at once, and requires the same
 * objects and the same picture bytes from each run. Every run builds its own picture and handle,
 * so the threads share no test data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "segm_test_pictures.h"

namespace {

using namespace segm_test;

// ---- threads ----

TEST(SegmThreads, FourHandlesOnFourThreadsAgreeWithOneThread) {
  const auto work = [](std::vector<SegmObject>& out, std::vector<uint8_t>& shown) {
    ClassesPicture c;
    Handle h(c.picture, {1, 0, 1, 0});
    Segment(h.h, c.picture, {kRedClass, kBlueClass, Ranges(0, 150, 255, 150, 255, 0, 50)});
    const PxopPoint cut[] = {{0, 150}, {399, 150}};
    pxop_segm_split_add(h.h, c.picture.header(), cut, 2, 1);
    out = Objects(h.h);
    shown = c.picture.bytes;
  };
  // OpenCV's own workers run in uninstrumented libraries; one worker keeps the
  // sanitizer's view on the handles' threads (the thread count is tested apart).
  pxop_init(nullptr, nullptr, 1);
  std::vector<SegmObject> alone;
  std::vector<uint8_t> aloneShown;
  work(alone, aloneShown);
  std::vector<std::vector<SegmObject>> results(4);
  std::vector<std::vector<uint8_t>> shown(4);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot; i is captured by copy because the loop changes it while
  // threads start.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { work(results[size_t(i)], shown[size_t(i)]); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    // Asserted first, since memcmp reads alone.size() objects from both vectors.
    ASSERT_EQ(results[size_t(i)].size(), alone.size());
    EXPECT_EQ(std::memcmp(results[size_t(i)].data(), alone.data(), alone.size() * sizeof(SegmObject)), 0);
    EXPECT_TRUE(shown[size_t(i)] == aloneShown);
  }
  pxop_init(nullptr, nullptr, 0);
}

}  // namespace
