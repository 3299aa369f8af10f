// Save workers name and write pictures at the same time: every picture must get a
// file of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "auto_save_path.h"
#include "imaging/dib_fixtures.h"
#include "rastio/rastio.h"

namespace kestrix {
namespace {

// The parameter is passed on as unique_memory, so the same race runs with the flag off and on.
class AutoSaveThreads : public ::testing::TestWithParam<bool> {};

TEST_P(AutoSaveThreads, ThreeWorkersGetThreeNamesAndKeepTheirPictures) {
  // The process id and the letter m or p keep simultaneous runs and the two parameter cases in
  // separate folders.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kx-auto-save-" + std::to_string(getpid()) + (GetParam() ? "m" : "p"));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  AutoSaveSettings s;
  s.base_folder = dir.string();
  s.picture_ext = "tif";
  AutoSaveNamer namer(s);

  constexpr int kWorkers = 3;
  constexpr int kRounds = 8;
  std::vector<std::vector<std::string>> paths(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int round = 0; round < kRounds; ++round) {
        AutoSaveRequest r;
        // All requests ask for one name, so distinct paths can only come from the namer.
        r.name = "same";
        r.unique_memory = GetParam();
        const AutoSavePath p = namer.BuildAutoSavePath(r);
        // A failed naming or save is skipped without a message here; it shows later as a list
        // shorter than kRounds.
        if (!p.ok) continue;
        // Values run from 1 to 24 without repeats: worker 2 in round 7 writes 2 * 8 + 7 + 1 = 24.
        const uint8_t value = uint8_t(w * kRounds + round + 1);
        const Dib picture = fixtures::Grey8Filled(4, 2, value);
        // Each worker appends only to its own list, and the outer vector no longer grows, so no
        // lock is needed.
        if (Rastio_Save(p.path.c_str(), &picture.header(), nullptr)) paths[size_t(w)].push_back(p.path);
      }
    });
  }
  for (std::thread& t : workers) t.join();

  std::set<std::string> distinct;
  for (int w = 0; w < kWorkers; ++w) {
    // Fatal on purpose: the loop below indexes kRounds entries.
    ASSERT_EQ(paths[size_t(w)].size(), size_t(kRounds)) << "worker " << w;
    for (int round = 0; round < kRounds; ++round) {
      const std::string& path = paths[size_t(w)][size_t(round)];
      distinct.insert(path);
      BITMAPINFOHEADER* back = Rastio_Open(path.c_str(), nullptr);
      ASSERT_NE(back, nullptr) << path;
      // The pixels follow the header and the palette; at 8 bits the palette takes 4 << 8 = 1024
      // bytes.
      const size_t palette = back->biBitCount <= 8 ? size_t(4) << back->biBitCount : 0;
      const uint8_t* bits = reinterpret_cast<const uint8_t*>(back) + back->biSize + palette;
      EXPECT_EQ(bits[0], uint8_t(w * kRounds + round + 1)) << path << " holds another worker's picture";
      Rastio_Free(back);
    }
  }
  EXPECT_EQ(distinct.size(), size_t(kWorkers * kRounds));
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutMemory, AutoSaveThreads, ::testing::Bool());

}  // namespace
}  // namespace kestrix
