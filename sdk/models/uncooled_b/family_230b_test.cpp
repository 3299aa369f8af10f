// The roster rows of the family open and read frames as the family's shared operations
// expect; rows of other boards do not pass the check.
#include "models/uncooled_b/family_230b.h"

#include <gtest/gtest.h>

#include <string_view>

#include "models/uncooled_b/frame_rows.h"

namespace ostrel::models::uncooled_b {
namespace {

TEST(Family230bRows, MembersOpenAndReadAsTheFamily) {
  for (std::string_view label : {"CModel115A", "CModel11CA", "CModel115C", "CModel11CC", "CModel1162", "CModel1176",
                                 "CModel1178", "CModel115E", "CModel1160", "CModel117A", "CModel12DE"}) {
    const FrameRow* row = FrameRowOf(label);
    ASSERT_NE(row, nullptr) << label;
    EXPECT_TRUE(FollowsFamily230bFrame(*row)) << label;
  }
}

TEST(Family230bRows, OtherBoardsDoNot) {
  // 1213 reads a versioned trailer, 12CD decodes 68 bytes, 1104 polls every 30 ms, 1007
  // reads the revision byte after the match.
  for (std::string_view label : {"CModel1213", "CModel12CD", "CModel1104", "CModel1007"}) {
    const FrameRow* row = FrameRowOf(label);
    ASSERT_NE(row, nullptr) << label;
    EXPECT_FALSE(FollowsFamily230bFrame(*row)) << label;
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
