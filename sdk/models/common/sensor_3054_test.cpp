// The 0x3054 sensor's row: a build's start table is the shared one with its clock word,
// its own rows and the row it leaves out, in the shared order; the split values follow
// the row's registers and high bits; the frame base by read-out. The cameras' own tests
// and golden traces check the builds they run.
#include "models/common/sensor_3054.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "models/frame/testing/hw_rows.h"

namespace ostrel::models {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

Rows PairsOfTable(std::span<const uint16_t> words) {
  Rows rows;
  for (size_t i = 0; i + 1 < words.size(); i += 2) rows.emplace_back(words[i], words[i + 1]);
  return rows;
}

TEST(Sensor3054, TheStartTableOfEachBuild) {
  const Rows shared = PairsOfTable(kStartTable3054.pairs());
  ASSERT_EQ(shared.size(), 41u);
  EXPECT_EQ(shared.front(), (std::pair<uint16_t, uint16_t>{0x300F, 0x00}));
  EXPECT_EQ(shared[36], (std::pair<uint16_t, uint16_t>{0x305C, 0x2C}));
  EXPECT_EQ(shared[38], (std::pair<uint16_t, uint16_t>{0x305E, 0x2C}));
  EXPECT_EQ(shared.back(), (std::pair<uint16_t, uint16_t>{0xFFFF, 10}));

  // Another clock word changes the two clock rows only.
  const Rows clocked = PairsOfTable(MakeStartTable3054({.clock = 0x20}).pairs());
  ASSERT_EQ(clocked.size(), shared.size());
  for (size_t i = 0; i < shared.size(); ++i) {
    const bool clock = shared[i].first == 0x305C || shared[i].first == 0x305E;
    const std::pair<uint16_t, uint16_t> want = clock ? std::pair<uint16_t, uint16_t>(shared[i].first, 0x20) : shared[i];
    EXPECT_EQ(clocked[i], want) << i;
  }

  // Rows of its own take their place; the row left out closes up the table.
  static constexpr SensorPair3054 kOwn[] = {{0x3016, 0x08}, {0x329B, 0xE1}};
  static constexpr StartTable3054 kBuild = MakeStartTable3054({.own = kOwn, .without = 0x30B8});
  Rows want;
  for (const auto& row : shared) {
    if (row.first == 0x30B8) continue;
    want.push_back(row.first == 0x3016 ? std::pair<uint16_t, uint16_t>(0x3016, 0x08)
                   : row.first == 0x329B ? std::pair<uint16_t, uint16_t>(0x329B, 0xE1)
                                         : row);
  }
  EXPECT_EQ(PairsOfTable(kBuild.pairs()), want);
  EXPECT_EQ(want.size(), 40u);
}

TEST(Sensor3054, SplitValuesFollowTheRowsRegistersAndHighBits) {
  EXPECT_EQ(RowsOf(ShutterList3054(0x3ABCD)), (Rows{{0x3001, 1}, {0x3020, 0xCD}, {0x3021, 0xAB}, {0x3022, 1}, {0x3001, 0}}));
  const SensorRow3054 moved{.hold = 0x3007, .shutter = 0x3034, .gain = 0x301F, .shutter_high = 3, .gain_high = 1};
  EXPECT_EQ(RowsOf(ShutterList3054(0x3ABCD, moved)),
            (Rows{{0x3007, 1}, {0x3034, 0xCD}, {0x3035, 0xAB}, {0x3036, 3}, {0x3007, 0}}));
  // 200 x log10(655.35) = 563 = 0x233: two high bits by default, one in the moved row.
  EXPECT_EQ(RowsOf(GainList3054(65535)), (Rows{{0x3001, 1}, {0x3014, 0x33}, {0x3015, 2}, {0x3001, 0}}));
  EXPECT_EQ(RowsOf(GainList3054(65535, moved)), (Rows{{0x3007, 1}, {0x301F, 0x33}, {0x3020, 0}, {0x3007, 0}}));
  // Below unity the code of unity.
  EXPECT_EQ(GainCode3054(50), 0);
  EXPECT_EQ(GainCode3054(1000), 200);
  // The gain model is the row's law and steps: 16000 / 200 % in whole steps.
  EXPECT_EQ(GainCode3054(200, {.gain_law = GainLaw::kQuotient16000, .gain_steps = 1}), 80);
  // The window at the row's registers with its pad, in its order.
  const SensorRow3054 window{.window_y = 0x3100, .window_h = 0x3102, .window_x = 0x3104, .window_w = 0x3106,
                             .window_pad = 8, .window_yh_high = 0xFF, .window_xw_high = 0xFF};
  EXPECT_EQ(RowsOf(SensorWindow3054(0x500, 0x3C0, 0x104, 0x2FF, window)),
            (Rows{{0x3100, 0xFF}, {0x3101, 2}, {0x3102, 0xC8}, {0x3103, 3}, {0x3104, 0x04}, {0x3105, 1},
                  {0x3106, 0x08}, {0x3107, 5}}));
}

TEST(Sensor3054, FrameBaseByReadout) {
  EXPECT_EQ(FrameBase3054(kSensor3054, 0, 960), 1000u);
  EXPECT_EQ(FrameBase3054(kSensor3054, 0, 120), 160u);
  EXPECT_EQ(FrameBase3054(kSensor3054, 1, 960), 550u);  // the half-size read-out's, whatever the window
  EXPECT_EQ(FrameBase3054(kSensor3054, 0, 0x10000 + 960), 1000u);  // the height is a 16-bit word
  EXPECT_EQ(FrameBase3054({.frame_pad = 100, .half_frame = 2200}, 1, 960), 2200u);
}

}  // namespace
}  // namespace ostrel::models
