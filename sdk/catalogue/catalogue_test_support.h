// Test helpers shared by the catalogue's section tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "catalogue/model_catalogue.h"
#include "catalogue/model_values.h"

namespace ostrel::catalogue_test {

// Record `index` of the library's table; throws past the last one.
inline const ModelRecord& Rec(size_t index) {
  const ModelRecord* r = Models().at(index);
  if (r == nullptr) throw std::out_of_range("record " + std::to_string(index));
  return *r;
}

// The family key a product id names: "M" and four upper-case hex digits.
inline std::string KeyOf(uint16_t pid) {
  char key[8];
  std::snprintf(key, sizeof key, "M%04X", pid);
  return key;
}

// The first record of a family, as a section's test lists them in registration order.
struct FamilyStart {
  size_t index;
  const char* key;
};

// Records of `families[family]`: up to the next family's first, or to `end`.
inline size_t FamilySize(std::span<const FamilyStart> families, size_t family, size_t end) {
  const size_t next = family + 1 < families.size() ? families[family + 1].index : end;
  return next - families[family].index;
}

// Everything but the display name, product ids, flag word, variant, I/O lines,
// transfer block and legacy block, which twins and GPS variants may change.
inline void ExpectSameModel(const ModelRecord& a, const ModelRecord& b, size_t index) {
  SCOPED_TRACE("record " + std::to_string(index));
  EXPECT_EQ(a.factory, b.factory);
  EXPECT_EQ(a.cls, b.cls);
  EXPECT_EQ(a.restab, b.restab);
  EXPECT_EQ(a.expotab, b.expotab);
  EXPECT_EQ(a.info.maxspeed, b.info.maxspeed);
  EXPECT_EQ(a.info.preview, b.info.preview);
  EXPECT_EQ(a.info.still, b.info.still);
  EXPECT_EQ(a.info.maxfanspeed, b.info.maxfanspeed);
  EXPECT_EQ(a.info.xpixsz, b.info.xpixsz);
  EXPECT_EQ(a.info.ypixsz, b.info.ypixsz);
  EXPECT_EQ(std::memcmp(a.info.res, b.info.res, sizeof a.info.res), 0);
  EXPECT_EQ(a.maxwidth, b.maxwidth);
  EXPECT_EQ(a.maxheight, b.maxheight);
  EXPECT_EQ(a.defectnum, b.defectnum);
  EXPECT_EQ(a.maxbitdepth, b.maxbitdepth);
#define OSTREL_EXPECT_SAME(type, name)                                                  \
  if (std::string_view(#name) != "blocksize" && std::string_view(#name) != "variant") { \
    EXPECT_EQ(a.name, b.name) << #name;                                                 \
  }
  OSTREL_MODEL_RECORD_VALUES(OSTREL_EXPECT_SAME)
#undef OSTREL_EXPECT_SAME
}

}  // namespace ostrel::catalogue_test
