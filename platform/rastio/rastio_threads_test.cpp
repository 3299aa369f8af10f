/*
 * Eight threads save and reopen pictures at the same time, and each file must come back with its
 * own thread's metadata, block and size. The threads share only the scratch folder and the failure
 * counter; pictures, paths and ImageInfo objects belong to one thread.
 */
#include "rastio/rastio_test_support.h"

#include <atomic>
#include <thread>

namespace {

using namespace rastio_test;

// Capture save workers call Rastio from several threads at once.
TEST(Concurrency, ThreadsSaveAndReopenFilesWithMetadataAtOnce) {
  const auto dir = ScratchDir("threads");
  constexpr int kThreads = 8;
  constexpr const char* kExt[] = {"jpg", "png", "tif"};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      DibPtr pic = MakePicture(48 + t, 32, t % 2 ? 24 : 48, false, 8);
      for (int round = 0; round < 3; ++round) {
        // Over three rounds each thread meets all three formats, and neighbouring threads differ
        // within a round: thread 0 starts with jpg, thread 1 with png.
        const char* ext = kExt[(t + round) % 3];
        const std::string path = (dir / ("t" + std::to_string(t) + "_" + std::to_string(round) + "." + ext)).string();
        ImageInfo save{};
        rastio::SetFieldText(save.cameraModel, "Thread " + std::to_string(t));
        save.frameNumber = uint32_t(t * 10 + round);
        save.exposureNumerator = 1;
        save.exposureDenominator = 100;
        save.imageIdFlag = 1;
        std::vector<uint8_t> block(200, uint8_t(t));
        save.measurementBlock = block.data();
        save.measurementSize = uint32_t(block.size());
        if (!Rastio_Save(path.c_str(), pic.get(), &save)) {
          ++failures;
          ADD_FAILURE() << "saving " << path << ": " << save.errorText;
          continue;
        }
        OwnedInfo back;
        back.info.measurementSize = 1;
        OpenedDib dib(Rastio_Open(path.c_str(), &back.info));
        // The order matters: null is ruled out first, the block size before byte 199 is read, and
        // the dimensions before DifferentPixels walks both pictures. JPEG is lossy, so its pixels
        // are not compared.
        const bool ok = dib && dib->biWidth == 48 + t && dib->biHeight == 32 &&
                        std::string(back.info.cameraModel) == "Thread " + std::to_string(t) &&
                        back.info.frameNumber == uint32_t(t * 10 + round) && back.info.measurementSize == 200 &&
                        static_cast<const uint8_t*>(back.info.measurementBlock)[199] == uint8_t(t) &&
                        (std::string(ext) == "jpg" || DifferentPixels(pic.get(), dib.get()) == 0);
        if (!ok) {
          ++failures;
          ADD_FAILURE() << "reopening " << path << ": " << (dib ? "different content" : back.info.errorText);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
