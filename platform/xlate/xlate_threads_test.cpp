/*
 * Three reader threads look texts up in a loop while the main thread loads German and English in
 * turn, and count every text that belongs to neither table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string_view>
#include <thread>
#include <vector>

#include "xlate.h"

namespace {

// Look-ups run on any thread while the user-interface thread switches languages:
// each read sees one whole table, and texts read earlier stay readable.
TEST(XlateThreads, LookUpsDuringASwitchSeeOneWholeTable) {
  ASSERT_TRUE(xlate_init(XLATE_TESTDATA, "en"));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      std::vector<const char*> kept;
      while (!stop.load(std::memory_order_relaxed)) {
        const std::string_view camera = xlate_string("ids_camera");
        const std::string_view folders = xlate_string("ids_folders");
        const std::string_view current = xlate_current();
        if (camera != "Camera" && camera != "Kamera") ++bad;
        // English only: after a switch to German this read goes through the fallback.
        if (folders != "Folders") ++bad;
        if (current != "en" && current != "de") ++bad;
        // 64 pointers are enough to hold texts from before later switches, and the cap bounds
        // memory.
        if (kept.size() < 64) kept.push_back(camera.data());
      }
      for (const char* k : kept)
        if (std::string_view(k) != "Camera" && std::string_view(k) != "Kamera") ++bad;
    });
  }
  for (int i = 0; i < 40; ++i) xlate_init(XLATE_TESTDATA, i % 2 == 0 ? "de" : "en");
  // Set after the last switch, so readers check their kept pointers once tables have been
  // replaced.
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
