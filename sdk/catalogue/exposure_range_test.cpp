#include "catalogue/exposure_range.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr ExposureEntry kRows[2] = {{10, 1000, 100}, {20, 2000, 200}};

ModelRecord RecordWith(const ExposureEntry* table, uint32_t preview) {
  ModelRecord r;
  r.info.preview = preview;
  r.expotab = table;
  r.expomin = 1;
  r.expomax = 9;
  r.defexpo = 5;
  return r;
}

TEST(ExposureRangeOf, TakesTheRowOfTheResolutionOrTheSingleRange) {
  struct Case {
    const ExposureEntry* table;
    uint32_t preview;
    uint32_t resolution;
    ExposureEntry want;
  };
  const Case cases[] = {
      {kRows, 2, 0, {10, 1000, 100}},
      {kRows, 2, 1, {20, 2000, 200}},
      {kRows, 2, 2, {1, 9, 5}},      // beyond the preview resolutions
      {nullptr, 2, 1, {1, 9, 5}},    // no table
  };
  for (const Case& c : cases) {
    const ExposureEntry got = ExposureRangeOf(RecordWith(c.table, c.preview), c.resolution);
    EXPECT_EQ(got.expomin, c.want.expomin) << c.resolution;
    EXPECT_EQ(got.expomax, c.want.expomax) << c.resolution;
    EXPECT_EQ(got.defexpo, c.want.defexpo) << c.resolution;
  }
}

}  // namespace
}  // namespace ostrel
