// Setters on one thread, a frame reader on another: each frame takes one snapshot of
// the tables and must find every table whole and consistent with the settings it
// was built from. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pipeline/colour_tone.h"
#include "pipeline/lookup_tables.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel {
namespace {

TEST(PipelineThreads, FramesSeeWholeTablesWhileSettersRun) {
  testing::CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  testing::PipelinePtr p(PL_New(testing::MakeRecord(colour, rec, 16, 8, 0)));
  ASSERT_NE(p, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0};
  std::atomic<int> mismatches{0};

  std::thread reader([&] {
    std::vector<uint8_t> image(16 * 3 * 8);
    while (!stop.load()) {
      const PlFrameTables<uint8_t> t = PL_Snapshot<uint8_t>(*p);
      // The tone table matches the settings it carries.
      uint8_t expected[256];
      CalcLut(expected, 8, 0, t.Tone->Contrast, t.Tone->Brightness, t.Tone->Gamma, nullptr);
      if (!std::equal(expected, expected + 256, t.Tone->ToneLut.begin())) ++mismatches;
      // The matrix tables match its coefficients.
      for (int k = 0; k < 9; ++k) {
        if (t.Matrix->MatrixTables[size_t(k)][255] != int64_t(255) * t.Matrix->MatrixQ14[size_t(k)]) ++mismatches;
      }
      for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
      ColorToneStage(ColorToneArgsOf(*p, t, false, image.data(), 16, 8));
      ++frames;
    }
  });

  for (int i = 0; i < 150; ++i) {
    PL_SetContrastGamma(p.get(), (i * 37) % 200 - 100, 20 + (i * 13) % 160);
    const int32_t hsb[3] = {(i * 11) % 360 - 180, (i * 5) % 256, (i * 3) % 100 - 50};
    PL_SetHSB(p.get(), hsb);
    PL_SetWhiteBalanceTempTint(p.get(), 2000 + (i * 97) % 13000, 500 + i);
    const uint8_t low[4] = {uint8_t(i), 0, 0, 0};
    const uint8_t high[4] = {255, 255, uint8_t(200 + i % 50), 255};
    PL_SetLevelRange(p.get(), low, high);
    PL_SetExpoTime(p.get(), 1000 + uint32_t(i));
  }
  while (frames.load() < 20) std::this_thread::yield();
  stop = true;
  reader.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace ostrel
