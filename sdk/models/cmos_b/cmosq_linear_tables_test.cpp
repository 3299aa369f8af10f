#include "models/cmos_b/cmosq_linear_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "base/plbase/plbase_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

size_t CmosQLeadingZeros(const CmosQLinearTable& t) {
  return size_t(std::find_if(t.begin(), t.end(), [](uint8_t v) { return v != 0; }) - t.begin());
}

// Each table rises from 0 to 255 without a step down, in the shape of its group; the
// groups share tables, and rows 2, 7 and 17 have none.
TEST(CmosQLinearTablesTest, TablesRiseInTheirGroupsShape) {
  const std::set<int> half_start = {1, 3, 4, 5, 6, 8, 9, 18};
  const std::set<int> none = {2, 7, 17};
  for (int row = 1; row <= kCmosQRows; ++row) {
    SCOPED_TRACE(row);
    const CmosQLinearTable* t = kCmosQLinearTables[row - 1];
    if (none.contains(row)) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(std::is_sorted(t->begin(), t->end()));
    EXPECT_EQ(t->front(), 0);
    EXPECT_EQ(t->back(), 255);
    if (half_start.contains(row)) {
      EXPECT_TRUE(std::equal(t->begin(), t->begin() + 6, std::begin({0, 0, 1, 1, 2, 2})));
    } else {
      EXPECT_GE(CmosQLeadingZeros(*t), 4u);
      EXPECT_LE(CmosQLeadingZeros(*t), 8u);
    }
  }
  const auto* tables = kCmosQLinearTables.data();
  for (int row : {4, 5, 6}) EXPECT_EQ(tables[row - 1], tables[2]);
  for (int row : {9, 18}) EXPECT_EQ(tables[row - 1], tables[7]);
  for (int row : {13, 14, 16}) EXPECT_EQ(tables[row - 1], tables[10]);
  const std::set<const CmosQLinearTable*> own = {tables[0], tables[2], tables[7], tables[9], tables[10], tables[11],
                                                 tables[14]};
  EXPECT_EQ(own.size(), 7u);
}

// The ramp builder draws straight lines between its knots, truncating.
TEST(CmosQLinearTablesTest, RampPassesThroughItsKnots) {
  constexpr CmosQLinearTable t = LinearTableThrough(std::to_array<CmosQLinearKnot>({{0, 0}, {4, 2}, {255, 255}}));
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[3], 1);
  EXPECT_EQ(t[4], 2);
  EXPECT_EQ(t[5], 3);  // 2 + 253 / 251
  EXPECT_EQ(t[255], 255);
}

// Row 8's matrix: each row sums to 1.
TEST(CmosQLinearTablesTest, ColourMatrixRowsSumToOne) {
  for (int r = 0; r < 3; ++r) {
    const double sum = kCmosQ08ColourMatrix[3 * r] + kCmosQ08ColourMatrix[3 * r + 1] + kCmosQ08ColourMatrix[3 * r + 2];
    EXPECT_NEAR(sum, 1.0, 1e-5) << r;
  }
}

class CmosQPipelineTest : public testing::PlBaseTest {};

// The matrix goes in on product 0x6510 only, and the pending white balance is taken once.
TEST_F(CmosQPipelineTest, ColourMatrixOnlyOnItsProduct) {
  testing::Rig rig(testing::MakeModel(), MakeConfig());
  rig.Open();
  const std::array<double, 9> before = rig.base->m_color_matrix;
  bool pending = true;
  EXPECT_FALSE(ApplyCmosQ08ColourMatrix(*rig.base, 0x6511, pending));
  EXPECT_EQ(rig.base->m_color_matrix, before);
  EXPECT_TRUE(pending);
  EXPECT_TRUE(ApplyCmosQ08ColourMatrix(*rig.base, 0x6510, pending));
  EXPECT_EQ(rig.base->m_color_matrix, kCmosQ08ColourMatrix);
  EXPECT_FALSE(pending);
  rig.base->m_color_matrix = before;
  EXPECT_TRUE(ApplyCmosQ08ColourMatrix(*rig.base, 0x6510, pending));
  EXPECT_EQ(rig.base->m_color_matrix, kCmosQ08ColourMatrix);
}

// A row's table becomes the pipeline's 8-bit table; a row without one leaves it.
TEST_F(CmosQPipelineTest, RowsInstallTheirTable) {
  testing::Rig rig(testing::MakeModel(), MakeConfig());
  InstallCmosQLinearTable(*rig.base, 13);
  EXPECT_EQ(rig.base->m_linear8, cmosq_linear::kRows11.data());
  InstallCmosQLinearTable(*rig.base, 17);
  InstallCmosQLinearTable(*rig.base, 0);
  EXPECT_EQ(rig.base->m_linear8, cmosq_linear::kRows11.data());
}

}  // namespace
}  // namespace ostrel::models::cmos_b
