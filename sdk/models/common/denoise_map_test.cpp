// The one denoise coefficient writer over a board's map: the weights go to the map's
// registers in its order, the spatial ones are the weights at squared distances 0, 1,
// 2, 4, 5 and 8 whichever table cell holds them, the range ones fall from 15, and the
// control register takes the routine's answer or the strength as the map says. The
// boards' own maps are checked by their drivers' tests and golden traces.
#include "models/common/denoise_map.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "models/frame/testing/hw_rows.h"

namespace ostrel::models {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

// Registers that tell every row apart: range weight i at 0x1000 + i, spatial j at 0x2000 + j.
DenoiseMap DistinctMap(DenoiseControl control) {
  DenoiseMap m{.control_reg = 0x3000, .control = control};
  for (size_t i = 0; i < m.range.size(); ++i) m.range[i] = uint16_t(0x1000 + i);
  for (size_t j = 0; j < m.spatial.size(); ++j) m.spatial[j] = uint16_t(0x2000 + j);
  return m;
}

TEST(DenoiseCoefficientList, OffSendsTheIdentityFilterAndTheOffAnswer) {
  const Rows off = RowsOf(DenoiseCoefficientList(DistinctMap(DenoiseControl::kAnswer), 0), kTargetFpga);
  ASSERT_EQ(off.size(), 29u);
  for (size_t i = 0; i < 22; ++i) EXPECT_EQ(off[i], (std::pair<uint16_t, uint16_t>(0x1000 + i, i == 0 ? 15 : 0)));
  for (size_t j = 0; j < 6; ++j) EXPECT_EQ(off[22 + j], (std::pair<uint16_t, uint16_t>(0x2000 + j, j == 0 ? 15 : 0)));
  EXPECT_EQ(off[28], (std::pair<uint16_t, uint16_t>{0x3000, 8}));
}

TEST(DenoiseCoefficientList, WeightsByDistanceAndTheControlTheMapAsksFor) {
  for (const uint8_t strength : {1, 40, 255}) {
    SCOPED_TRACE(int(strength));
    const Rows on = RowsOf(DenoiseCoefficientList(DistinctMap(DenoiseControl::kAnswer), strength));
    ASSERT_EQ(on.size(), 29u);
    const DenoiseWeights w = DenoiseWeightsOf(strength);
    EXPECT_EQ(w.answer, 0);
    EXPECT_EQ(on[28].second, 0);
    // The range weights are the table's R0-R10, R13 ... R31, R36 ... R51: falling, R0 15.
    EXPECT_EQ(on[0].second, 15);
    EXPECT_EQ(on[10].second, uint16_t(w.range[10]));
    EXPECT_EQ(on[11].second, uint16_t(w.range[13]));
    EXPECT_EQ(on[17].second, uint16_t(w.range[31]));
    EXPECT_EQ(on[21].second, uint16_t(w.range[51]));
    for (size_t i = 1; i < 22; ++i) EXPECT_LE(on[i].second, on[i - 1].second) << i;
    // The spatial table is 5 x 5 by row: distance 1 is also cell 5 (1, 0), distance 4
    // cell 2 (0, 2), distance 5 cell 7 (1, 2), distance 8 cell 12 (2, 2).
    const uint8_t same_distance[] = {0, 5, 6, 2, 7, 12};
    for (size_t j = 0; j < 6; ++j) EXPECT_EQ(on[22 + j].second, uint16_t(w.spatial[same_distance[j]])) << j;
    EXPECT_EQ(on[22].second, 15);
    for (size_t j = 23; j < 28; ++j) EXPECT_LE(on[j].second, on[j - 1].second) << j;
    EXPECT_EQ(RowsOf(DenoiseCoefficientList(DistinctMap(DenoiseControl::kStrength), strength)).back(),
              (std::pair<uint16_t, uint16_t>(0x3000, strength)));
  }
  EXPECT_EQ(RowsOf(DenoiseCoefficientList(DistinctMap(DenoiseControl::kStrength), 0)).back().second, 0);
}

TEST(DenoiseCoefficientList, TheSharedMapsRunOneRegisterApartOrOverTheImageBlock) {
  const Rows burst = RowsOf(DenoiseCoefficientList(kDenoiseBurstMap, 0));
  ASSERT_EQ(burst.size(), 29u);
  for (size_t i = 0; i < 28; ++i) EXPECT_EQ(burst[i].first, 0x8100 + 0x100 * i) << i;
  EXPECT_EQ(burst[28], (std::pair<uint16_t, uint16_t>{0x8000, 8}));
  const Rows block = RowsOf(DenoiseCoefficientList(kDenoiseImageBlockMap, 0));
  EXPECT_EQ(block[0], (std::pair<uint16_t, uint16_t>{0x6000, 15}));
  EXPECT_EQ(block[22], (std::pair<uint16_t, uint16_t>{0xDC00, 15}));
  EXPECT_EQ(block[28], (std::pair<uint16_t, uint16_t>{0xF800, 8}));
}

}  // namespace
}  // namespace ostrel::models
