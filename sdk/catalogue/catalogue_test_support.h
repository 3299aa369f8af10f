// Test helpers shared by the catalogue's section tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/family_drivers.h"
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

// The first record of the family `key`; throws for a key the catalogue does not have.
inline const ModelRecord& FirstOfFamily(std::string_view key) {
  for (size_t i = 0; i < Models().size(); ++i)
    if (FamilyKeyOf(Rec(i)) == key) return Rec(i);
  throw std::out_of_range("family " + std::string(key));
}

// The first record of a family, as a section's test lists them in registration order.
struct FamilyStart {
  size_t index;
  const char* key;
};

// A family of a section's test: its first record and how many it registers.
struct FamilyRecords {
  size_t index;
  const char* key;
  size_t records;
};

inline const FamilyRecords& FindFamily(std::span<const FamilyRecords> families,
                                       std::string_view key) {
  for (const FamilyRecords& f : families)
    if (key == f.key) return f;
  throw std::out_of_range(std::string(key));
}

// Records of `families[family]`: up to the next family's first, or to `end`.
inline size_t FamilySize(std::span<const FamilyStart> families, size_t family, size_t end) {
  const size_t next = family + 1 < families.size() ? families[family + 1].index : end;
  return next - families[family].index;
}

// What a part of the catalogue (a section, or a group of one) states about itself, as
// one row of the section table (models_sections_test.cpp runs the checks every part
// shares over these rows; a part's own facts stay as tests of its file).
struct Anchor {  // a record and the product id it registers first
  size_t index;
  uint16_t pid;
};
struct FamilyCount {  // how many families of the part register `records` records
  size_t records;
  size_t families;
};
struct TwinId {  // a USB3 camera's first id and its USB2 twin's, where that is not the next id
  uint16_t usb3;
  uint16_t twin;
};
struct Lookup {  // what the exported lookup answers for a product id
  uint16_t pid;
  size_t index;
  const char* name = nullptr;             // null: not stated here
  uint64_t flag = 0;                      // 0: not stated here
  std::optional<uint32_t> blocksize = {};
};
struct NameGroup {  // families that show one display name, each with a driver of its own
  const char* name;
  std::vector<const char*> keys;
};
struct FamilyValues {  // what every record of a family holds
  const char* key;
  std::optional<uint32_t> framesize;
  std::optional<uint8_t> maxbitdepth;
  std::optional<uint32_t> defectnum;
};
struct Sample;

// A row names what the part states; what it leaves out is not checked for it.
struct CataloguePart {
  const char* name;  // the row's name in the cases' names
  size_t first;
  size_t end;                                 // one past the last record
  std::span<const FamilyRecords> families;    // every family of the part in registration order
  std::span<const Anchor> anchors = {};
  std::span<const FamilyCount> family_counts = {};
  bool class_is_key = false;  // every camera's narrow name is its family key, one factory a family
  bool single_ids = false;    // no record registers a second or third product id
  size_t twins = 0;           // USB2 twin records of the part
  bool twin_ids_stated = true;          // false: the twins' ids are not stated here
  std::span<const TwinId> twin_ids = {};  // the twins whose id is not the next one
  std::span<const char* const> narrow = {};  // the USB3 families narrower than 1024 pixels
  std::optional<size_t> wide_usb3 = {};      // USB3 records with the large transfer block
  std::span<const Lookup> lookups = {};
  std::span<const uint16_t> unknown_ids = {};  // product ids no record registers
  std::span<const NameGroup> name_groups = {};
  bool others_show_their_key = false;  // every family outside the groups shows its key as its name
  std::span<const FamilyValues> family_values = {};
  std::span<const Sample> samples = {};  // rows typed from the catalogue's tables
};

inline void PrintTo(const CataloguePart& part, std::ostream* out) { *out << part.name; }

// Everything but the display name, product ids, flag word, variant, I/O lines,
// transfer block and legacy block, which twins and GPS variants may change.
inline void ExpectSameModel(const ModelRecord& a, const ModelRecord& b, size_t index) {
  SCOPED_TRACE("record " + std::to_string(index));
  EXPECT_EQ(a.factory, b.factory);
  EXPECT_STREQ(a.cls, b.cls);
  EXPECT_STREQ(a.family, b.family);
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

// Rows typed from the catalogue's tables: every stored value, the resolution table
// and the derived fields. Values a sample leaves out are the values most rows share.
inline constexpr ModelValues kSampleShared{
    .variant = 1,
    .aedelay = 3,
    .bayer = 4,
    .fanstop = 1,
    .fieldnum = 1,
    .denoisemax = 100,
    .usmmax = 500,
    .defHdrK = 1,
    .deftectarget = 100,
    .tectargetmin = -500,
    .tectargetmax = 400,
    .gainmin = 100,
    .defgain = 100,
    .triggertimeout = {102, 4000, 8000},
};
using Expected = ModelValuesOver<kSampleShared>;
inline constexpr ColorMatrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr WhiteBalanceGains kUnitGains = {256, 256, 256};

struct Sample {
  size_t index;
  const char* name;
  const char* cls;
  uint16_t pid0;
  uint16_t pid1;
  ModelValues values;  // flag as read back
  std::vector<ResolutionEntry> restab;
  uint32_t framesize;
  uint32_t blocksize;
  uint8_t maxbitdepth;
  uint32_t defectnum;
  std::vector<ExposureEntry> expotab = {};  // empty: the record has no exposure table
  uint16_t pid2 = 0;
};

inline void PrintTo(const Sample& sample, std::ostream* out) { *out << "record " << sample.index; }

inline void ExpectHoldsSample(const Sample& s) {
  const ModelRecord& r = Rec(s.index);
  EXPECT_STREQ(r.info.name, s.name);
  EXPECT_STREQ(r.cls, s.cls);
  EXPECT_EQ(r.pid0, s.pid0);
  EXPECT_EQ(r.pid1, s.pid1);
  EXPECT_EQ(r.pid2, s.pid2);
  if (s.expotab.empty()) {
    EXPECT_EQ(r.expotab, nullptr);
  } else {
    ASSERT_NE(r.expotab, nullptr);
    for (size_t k = 0; k < s.expotab.size(); ++k) {
      EXPECT_EQ(r.expotab[k].expomin, s.expotab[k].expomin) << "exposure entry " << k;
      EXPECT_EQ(r.expotab[k].expomax, s.expotab[k].expomax) << "exposure entry " << k;
      EXPECT_EQ(r.expotab[k].defexpo, s.expotab[k].defexpo) << "exposure entry " << k;
    }
  }
  const ModelValues& e = s.values;
#define OSTREL_EXPECT_INFO(type, name) EXPECT_EQ(r.info.name, e.name) << #name;
  OSTREL_MODEL_INFO_VALUES(OSTREL_EXPECT_INFO)
#undef OSTREL_EXPECT_INFO
  // framesize and blocksize are checked against the derived values below.
#define OSTREL_EXPECT_RECORD(type, name)                                                  \
  if (std::string_view(#name) != "framesize" && std::string_view(#name) != "blocksize") { \
    EXPECT_EQ(r.name, e.name) << #name;                                                   \
  }
  OSTREL_MODEL_RECORD_VALUES(OSTREL_EXPECT_RECORD)
#undef OSTREL_EXPECT_RECORD
  ASSERT_EQ(r.info.preview, s.restab.size());
  uint32_t width = 0, height = 0;
  for (size_t k = 0; k < s.restab.size(); ++k) {
    const ResolutionEntry& got = r.restab[k];
    const ResolutionEntry& want = s.restab[k];
    EXPECT_TRUE(got.width == want.width && got.height == want.height && got.fps == want.fps &&
                got.numerator == want.numerator && got.denominator == want.denominator)
        << "entry " << k << ": " << got.width << "x" << got.height << " at " << got.fps;
    EXPECT_EQ(r.legacy.res[k].width, want.width);
    width = std::max(width, want.width);
    height = std::max(height, want.height);
  }
  EXPECT_EQ(r.maxwidth, width);
  EXPECT_EQ(r.maxheight, height);
  EXPECT_EQ(r.framesize, s.framesize);
  EXPECT_EQ(r.blocksize, s.blocksize);
  EXPECT_EQ(r.maxbitdepth, s.maxbitdepth);
  EXPECT_EQ(r.defectnum, s.defectnum);
  EXPECT_EQ(r.legacy.flag, uint32_t(e.flag));
  EXPECT_EQ(r.legacy.name, r.info.name);
}

}  // namespace ostrel::catalogue_test

namespace ostrel::catalogue_test {

// The parts of the catalogue, one function per section's file, in registration order.
std::span<const CataloguePart> SecondSectionParts();
std::span<const CataloguePart> ThirdSectionParts();
std::span<const CataloguePart> FourthSectionParts();
std::span<const CataloguePart> FifthSectionParts();

}  // namespace ostrel::catalogue_test
