#include "catalogue/exposure_range.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_test_support.h"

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
      {kRows, 2, 2, {10, 1000, 100}},  // beyond the preview resolutions: the first row
      {nullptr, 2, 1, {1, 9, 5}},    // no table
  };
  for (const Case& c : cases) {
    const ExposureEntry got = ExposureRangeOf(RecordWith(c.table, c.preview), c.resolution);
    EXPECT_EQ(got.expomin, c.want.expomin) << c.resolution;
    EXPECT_EQ(got.expomax, c.want.expomax) << c.resolution;
    EXPECT_EQ(got.defexpo, c.want.defexpo) << c.resolution;
  }
}

// Catalogue records with per-resolution exposure tables: each resolution has its own
// maximum, and the record's own single range (0) is never answered.
TEST(ExposureRangeOf, CatalogueRecordsWithTables) {
  struct Case {
    size_t index;
    uint32_t resolution;
    ExposureEntry want;
  };
  const Case cases[] = {
      {1060, 0, {244, 8000000, 94000}}, {1060, 1, {244, 2700000, 94000}},  // M3731
      {1061, 1, {244, 2700000, 94000}},                                    // its USB 2.0 twin
      {1100, 1, {244, 2700000, 94000}},                                    // MC312
      {1155, 0, {244, 8000000, 94000}},                                    // M3314
      {1060, 15, {244, 8000000, 94000}},                                   // not a preview size
  };
  for (const Case& c : cases) {
    const ExposureEntry got = ExposureRangeOf(catalogue_test::Rec(c.index), c.resolution);
    EXPECT_EQ(got.expomin, c.want.expomin) << c.index << "/" << c.resolution;
    EXPECT_EQ(got.expomax, c.want.expomax) << c.index << "/" << c.resolution;
    EXPECT_EQ(got.defexpo, c.want.defexpo) << c.index << "/" << c.resolution;
  }
}

}  // namespace
}  // namespace ostrel
