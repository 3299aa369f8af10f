/*
 * Runs the raw kernels on frames of a few samples and compares the whole result, or the one pixel
 * of interest, with values worked out by hand. The kernels write in place, so each expectation
 * describes the buffer that was handed in. The white-balance report is checked through a pipeline
 * whose callbacks a recorder collects.
 */
#include "pipeline/raw_stage.h"

#include <gtest/gtest.h>

#include <vector>

#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel {
namespace {

TEST(BayerPatternAt, CropParityMovesThePattern) {
  struct Case {
    uint8_t pattern;
    int32_t left, top;
    uint8_t out;
  };
  // The expected codes follow from parity alone: an odd left flips bit 0 and an odd top flips bit
  // 1, so 3 cropped at (1, 1) gives 0, while the even offsets (2, 4) leave 0 as it is.
  for (Case c : {Case{1, 1, 0, 0}, Case{2, 0, 1, 0}, Case{3, 1, 1, 0}, Case{0, 2, 4, 0}, Case{0, 1, 0, 1},
                 Case{0, 0, 1, 2}, Case{1, 1, 1, 2}, Case{2, 3, 0, 3}}) {
    EXPECT_EQ(BayerPatternAt(c.pattern, c.left, c.top), c.out) << int(c.pattern) << " " << c.left << "," << c.top;
  }
}

TEST(SubtractBlackRaw, PerSiteAndSaturatingAtZero) {
  // Pattern 1 (R G / G B), 3 x 3: odd size covers the last row and column.
  std::vector<uint8_t> raw = {5, 50, 5, 50, 50, 50, 5, 50, 5};
  // Levels come in the order red, green, blue: the corners are red, 5 - 10 held at 0, and the
  // centre is blue, 50 - 3 = 47.
  const uint8_t levels[3] = {10, 0, 3};
  SubtractBlackRaw(1, levels, 3, 3, raw.data());
  EXPECT_EQ(raw, (std::vector<uint8_t>{0, 50, 0, 50, 47, 50, 0, 50, 0}));
  std::vector<uint16_t> raw16 = {4000, 100, 100, 900};
  const uint16_t levels16[3] = {5000, 50, 1000};
  SubtractBlackRaw16(2, levels16, 2, 2, raw16.data());  // B G / G R
  EXPECT_EQ(raw16, (std::vector<uint16_t>{3000, 50, 50, 0}));
}

TEST(ApplyWbLutRaw, TableBySite) {
  uint8_t red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    red[i] = uint8_t(i + 1);
    green[i] = uint8_t(i);
    blue[i] = uint8_t(i / 2);
  }
  std::vector<uint8_t> raw = {10, 10, 10, 10};
  ApplyWbLutRaw(0, red, green, blue, 2, 2, raw.data());  // G R / B G
  EXPECT_EQ(raw, (std::vector<uint8_t>{10, 11, 5, 10}));
  std::vector<uint16_t> r16(65536), g16(65536), b16(65536);
  for (size_t i = 0; i < 65536; ++i) {
    // The 3000 at the red site doubles to 6000 and is held at 4095.
    r16[i] = uint16_t(i * 2 > 4095 ? 4095 : i * 2);
    g16[i] = uint16_t(i > 4095 ? 4095 : i);
    b16[i] = 7;
  }
  std::vector<uint16_t> raw16 = {1000, 60000, 3000, 2};  // stray 60000 stays inside the table
  ApplyWbLutRaw16(3, r16.data(), g16.data(), b16.data(), 2, 2, raw16.data());  // G B / R G
  EXPECT_EQ(raw16, (std::vector<uint16_t>{1000, 7, 4095, 2}));
}

TEST(FilterHotPixelsMono, ReplacesLonePixels) {
  std::vector<uint8_t> img(7 * 7, 10);
  img[3 * 7 + 3] = 255;
  auto untouched = img;
  FilterHotPixelsMono(img.data(), 7, 7, 0, 0);
  EXPECT_EQ(img, untouched);
  FilterHotPixelsMono(img.data(), 7, 7, 0, 50);
  EXPECT_EQ(img[3 * 7 + 3], 10);
  // Corner pixel (1, 1): three neighbours (right, below, both); even counts use the
  // mean of the middle two.
  std::vector<uint16_t> small(4 * 4, 100);
  small[1 * 4 + 1] = 1;
  small[1 * 4 + 3] = 300;
  small[3 * 4 + 1] = 200;
  small[3 * 4 + 3] = 400;
  // The neighbours two steps away are 300, 200 and 400; their median, 300, replaces the cold 1.
  FilterHotPixelsMono16(small.data(), 4, 4, 50, 0);
  EXPECT_EQ(small[1 * 4 + 1], 300);
  FilterHotPixelsMono(img.data(), 7, 2, 100, 100);  // height - 1 <= 1: nothing
}

TEST(SubtractFpn16, ClampsToTheDepth) {
  std::vector<uint16_t> raw = {100, 100, 4000, 65535};
  // Entries are subtracted, so -50 raises 100 to 150; 4000 + 1000 passes the 12-bit limit of 4095,
  // and 65535 is limited even with a zero entry.
  const int32_t table[4] = {150, -50, -1000, 0};
  SubtractFpn16(2, 2, raw.data(), table, 12);
  EXPECT_EQ(raw, (std::vector<uint16_t>{0, 150, 4095, 4095}));
}

TEST(ReportWhiteBalance, ModeChoosesTheSlot) {
  testing::CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  testing::PipelinePtr p(PL_New(testing::MakeRecord(colour, rec)));
  p->Settings.WhiteBalanceTemp = 4567;
  p->Settings.WhiteBalanceTint = 383;
  ReportWhiteBalance(*p);
  ASSERT_EQ(rec.temp_tint_done.size(), 1u);
  EXPECT_EQ(rec.temp_tint_done[0], (std::pair<uint32_t, uint32_t>{4567, 383}));
  EXPECT_TRUE(rec.gain_done.empty());
}

}  // namespace
}  // namespace ostrel
