// Region helpers: alignment, multi-region checks, grid split and the region write
// sequence around the hardware level range.
#include "base/sensor/roi.h"

#include <gtest/gtest.h>

#include "base/sensor/isp_level_range.h"
#include "base/sensor/roi_write.h"
#include "base/sensor/sensor_test_support.h"
#include "catalogue/model_record.h"

namespace ostrel {
namespace {

TEST(AlignRoi, RoundsOddEdgesOutwardOnModelsWithEvenRegions) {
  EXPECT_EQ(AlignRoi({3, 5, 101, 99}, kModelFlagEvenRoi), (RoiRect{2, 4, 102, 100}));
  EXPECT_EQ(AlignRoi({2, 4, 100, 98}, kModelFlagEvenRoi), (RoiRect{2, 4, 100, 98}));
  EXPECT_EQ(AlignRoi({-3, -1, 5, 7}, kModelFlagEvenRoi), (RoiRect{-4, -2, 6, 8}));
  EXPECT_EQ(AlignRoi({3, 5, 101, 99}, ~kModelFlagEvenRoi), RoiRect{});
}

struct CheckCase {
  const char* name;
  std::vector<RoiRect> rects;
  uint32_t a, b, c, d;
  HRESULT expected;
  RoiRect result;  // from an all-zero start
};

TEST(CheckRoiN, AcceptsOneColumnOrOneRowAndRefusesGrids) {
  const std::vector<CheckCase> cases = {
      {"one column", {{0, 0, 100, 50}, {0, 60, 100, 110}}, 1, 1, 1, 1, S_OK, {0, 0, 100, 100}},
      {"single rect", {{8, 6, 40, 30}}, 4, 2, 8, 4, S_OK, {8, 6, 40, 30}},
      {"one row", {{0, 10, 40, 30}, {64, 10, 128, 30}}, 8, 2, 8, 2, S_OK, {0, 10, 104, 30}},
      {"2 x 2 grid", {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}}, 1, 1, 1, 1,
       E_INVALIDARG, {}},
      {"misaligned left", {{0, 10, 40, 30}, {66, 10, 130, 30}}, 8, 2, 8, 2, E_INVALIDARG, {}},
      {"width off step", {{0, 10, 40, 30}, {64, 10, 124, 30}}, 4, 2, 8, 2, E_INVALIDARG, {}},
      {"overlapping rows", {{0, 0, 100, 50}, {0, 40, 100, 90}}, 1, 1, 1, 1, E_INVALIDARG, {}},
      {"zero step", {{0, 0, 100, 50}, {0, 60, 100, 110}}, 1, 0, 1, 1, E_INVALIDARG, {}},
  };
  for (const CheckCase& c : cases) {
    RoiRect result{};
    EXPECT_EQ(CheckRoiN(&result, c.rects.data(), uint32_t(c.rects.size()), c.a, c.b, c.c, c.d), c.expected)
        << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST(CheckRoiN, EmptyListLeavesTheResult) {
  RoiRect result{1, 2, 3, 4};
  EXPECT_EQ(CheckRoiN(&result, nullptr, 0, 1, 1, 1, 1), S_OK);
  EXPECT_EQ(result, (RoiRect{1, 2, 3, 4}));
}

TEST(CheckRoiN, SizesAddToTheGivenEdge) {
  RoiRect result{5, 7, 5, 7};
  const RoiRect rects[] = {{0, 0, 100, 50}, {0, 60, 100, 110}};
  ASSERT_EQ(CheckRoiN(&result, rects, 2, 1, 1, 1, 1), S_OK);
  EXPECT_EQ(result, (RoiRect{0, 7, 100, 107}));
}

TEST(SplitRoiGrid, SplitsFullGridsIntoColumnsAndRows) {
  std::vector<RoiRect> six;
  for (int r = 0; r < 2; ++r) {
    for (int k = 0; k < 3; ++k) six.push_back({k * 100, r * 50, k * 100 + 80, r * 50 + 40});
  }
  std::vector<EdgePair> cols;
  std::vector<EdgePair> rows;
  ASSERT_EQ(SplitRoiGrid(six.data(), 6, cols, rows), S_OK);
  EXPECT_EQ(cols, (std::vector<EdgePair>{{0, 80}, {100, 180}, {200, 280}}));
  EXPECT_EQ(rows, (std::vector<EdgePair>{{0, 40}, {50, 90}}));
  // The same grid the region check refuses.
  RoiRect bounding{};
  EXPECT_EQ(CheckRoiN(&bounding, six.data(), 6, 1, 1, 1, 1), E_INVALIDARG);

  std::vector<EdgePair> keep_cols{{1, 2}};
  std::vector<EdgePair> keep_rows{{3, 4}};
  EXPECT_EQ(SplitRoiGrid(six.data(), 5, keep_cols, keep_rows), E_INVALIDARG);
  six[4].right += 2;  // one cell off its column
  EXPECT_EQ(SplitRoiGrid(six.data(), 6, keep_cols, keep_rows), E_INVALIDARG);
  EXPECT_EQ(keep_cols, (std::vector<EdgePair>{{1, 2}}));
  EXPECT_EQ(keep_rows, (std::vector<EdgePair>{{3, 4}}));
  EXPECT_EQ(SplitRoiGrid(nullptr, 0, keep_cols, keep_rows), S_OK);
}

// A driver whose level-range slots are the USB base's, on a recording port.
class LevelRangeDriver : public testing::StubCam {
 public:
  explicit LevelRangeDriver(testing::FakePort& port) : port_(port) {}
  HRESULT bEnableLevelRange(uint8_t on) override { return UsbEnableLevelRange(port_, on); }
  HRESULT bWriteLevelRange(uint16_t mode, const RoiRect* rect, const uint8_t* low, const uint8_t* high) override {
    LevelRangeRegisters regs{};
    UsbLevelRangeRegisters(ModelFlags(), regs);
    return UsbWriteLevelRange(*this, port_, regs, mode, rect, low, high);
  }
  void CalcLevelRangeCounts(const RoiRect& r, int32_t* a, int32_t* b) override {
    *a = (r.right - r.left) * (r.bottom - r.top);
    *b = 0x12345;
  }
  HRESULT bWriteRoi(const RoiRect& rect) override {
    return WriteRoiSequence(*this, rect, [&] {
      SetRoi(rect);
      port_.WriteRegister(0x1234, uint16_t(rect.right - rect.left));
    });
  }

 private:
  testing::FakePort& port_;
};

struct RoiWriteFixture : ::testing::Test {
  testing::FakePort port;
  ModelRecord record;
  int resolution = 0;
  LevelRangeDriver cam{port};
  std::vector<uint32_t> events;

  void SetUp() override {
    record.info.res[0] = {1920, 1080};
    cam.m_model = &record;
    cam.m_resolution_index = &resolution;
    cam.m_event_sink = [this](uint32_t code, uint32_t, const void*) { events.push_back(code); };
  }
};

TEST_F(RoiWriteFixture, LevelRangeModelsRewriteTheRangeAroundTheRegion) {
  record.info.flag = kModelFlagHwLevelRange | kModelFlagMono;
  EXPECT_EQ(cam.bWriteRoi({3, 10, 203, 110}), S_OK);
  ASSERT_EQ(port.ops.size(), 4u);
  EXPECT_EQ(port.ops[0].words, (std::vector<uint16_t>{0x4000, 0}));
  EXPECT_EQ(port.ops[1].reg, 0x1234);
  EXPECT_EQ(port.ops[3].words, (std::vector<uint16_t>{0x4000, 1}));
  // The rewrite: mode 0xFFFF, no levels, the new region aligned to 4 (left 3 -> 4,
  // right 203 -> 200), its counts high half first.
  const std::vector<uint16_t>& req = port.ops[2].words;
  ASSERT_EQ(req.size(), 34u);
  std::vector<uint16_t> regs;
  std::vector<uint16_t> values;
  for (size_t i = 0; i < 34; i += 2) {
    regs.push_back(req[i]);
    values.push_back(req[i + 1]);
  }
  EXPECT_EQ(regs, std::vector<uint16_t>(kUsbLevelRangeRegisters.begin(), kUsbLevelRangeRegisters.end()));
  EXPECT_EQ(values, (std::vector<uint16_t>{0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 4, 10, 196, 100, 0, 19600, 1, 0x2345}));
  EXPECT_EQ(events, (std::vector<uint32_t>{kEventRoiChanged}));
}

TEST_F(RoiWriteFixture, OtherModelsWriteOnlyTheRegion) {
  EXPECT_EQ(cam.bWriteRoi({0, 0, 64, 64}), S_OK);
  ASSERT_EQ(port.ops.size(), 1u);
  EXPECT_EQ(port.ops[0].reg, 0x1234);
  EXPECT_EQ(events, (std::vector<uint32_t>{kEventRoiChanged}));
}

TEST_F(RoiWriteFixture, AnswersZeroEvenWhenTheDeviceFails) {
  record.info.flag = kModelFlagHwLevelRange;
  port.fail_at = 0;
  EXPECT_EQ(cam.bWriteRoi({0, 0, 64, 64}), S_OK);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(RoiWriteFixture, ListWriteRaisesOneEvent) {
  const RoiRect rects[] = {{0, 0, 10, 10}, {20, 0, 30, 10}};
  int writes = 0;
  EXPECT_EQ(WriteRoiListSequence(cam, rects, 2, {0, 0, 30, 10}, [&] { ++writes; }), S_OK);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(RoiWriteFixture, LevelRangeUsesGivenLevelsAndTheFullFrameForAnEmptyRegion) {
  record.info.flag = 0;  // colour: levels interleaved by channel, registers from the driver
  const uint8_t low[4] = {1, 2, 3, 4};
  const uint8_t high[4] = {101, 102, 103, 104};
  const LevelRangeRegisters regs{};
  ASSERT_EQ(UsbWriteLevelRange(cam, port, regs, 2, nullptr, low, high), S_OK);
  const std::vector<uint16_t>& req = port.ops.back().words;
  std::vector<uint16_t> values;
  for (size_t i = 1; i < 34; i += 2) values.push_back(req[i]);
  const int32_t full = 1920 * 1080;
  EXPECT_EQ(values, (std::vector<uint16_t>{2, 1, 101, 2, 102, 3, 103, 4, 104, 0, 0, 1920, 1080,
                                           uint16_t(full >> 16), uint16_t(full), 1, 0x2345}));
  // Mono models repeat channel 3's levels.
  const auto mono = LevelRangeValues(0, {}, low, high, 0, 0, true);
  EXPECT_EQ(std::vector<uint16_t>(mono.begin() + 1, mono.begin() + 9),
            (std::vector<uint16_t>{4, 4, 4, 4, 104, 104, 104, 104}));
}

TEST(LevelRangeRegion, AlignsInwardOnlyLeftAndRight) {
  EXPECT_EQ(LevelRangeRegion(nullptr, {5, 5, 23, 23}, 100, 100, 4), (RoiRect{8, 5, 20, 23}));
  EXPECT_EQ(LevelRangeRegion(nullptr, {5, 5, 23, 23}, 100, 100, 1), (RoiRect{5, 5, 23, 23}));
  const RoiRect given{-6, 0, 10, 10};
  EXPECT_EQ(LevelRangeRegion(&given, {}, 100, 100, 4), (RoiRect{-4, 0, 8, 10}));
}

}  // namespace
}  // namespace ostrel
