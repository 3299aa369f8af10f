// What every part of the catalogue states about itself, checked over one table of parts
// (each section's file gives its rows): the families in registration order, the USB2
// twins, the transfer blocks, lookups by product id, the display names families share,
// the values a family's records hold, and records typed from the catalogue's tables. A
// new section adds rows, not a copy of these checks.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_test_support.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using catalogue_test::CataloguePart;
using catalogue_test::ExpectHoldsSample;
using catalogue_test::ExpectSameModel;
using catalogue_test::FamilyRecords;
using catalogue_test::KeyOf;
using catalogue_test::Rec;
using catalogue_test::Sample;

bool IsAccessory(const ModelRecord& r) { return (r.info.flag & kFlagsWithoutImages) != 0; }

// The first record of the family `key` anywhere in the catalogue; null if there is none.
const ModelRecord* FirstOfKey(std::string_view key) {
  for (size_t i = 0; i < Models().size(); ++i)
    if (FamilyKeyOf(Rec(i)) == key) return &Rec(i);
  return nullptr;
}

void ExpectFamiliesInOrder(const CataloguePart& part) {
  ASSERT_GE(Models().size(), part.end);
  for (const auto& [index, pid] : part.anchors) EXPECT_EQ(Rec(index).pid0, pid) << index;
  size_t next = part.first;
  std::map<size_t, size_t> by_size;
  for (const FamilyRecords& f : part.families) {
    ASSERT_EQ(f.index, next) << f.key;
    EXPECT_EQ(KeyOf(Rec(f.index).pid0), f.key);
    for (size_t i = f.index; i < f.index + f.records; ++i) {
      const ModelRecord& r = Rec(i);
      EXPECT_EQ(FamilyKeyOf(r), f.key) << i;
      if (part.class_is_key && !IsAccessory(r)) {
        EXPECT_STREQ(r.cls, f.key) << i;
        EXPECT_EQ(r.factory, Rec(f.index).factory) << i;
      }
      if (part.single_ids) {
        EXPECT_EQ(r.pid1, 0) << i;
        EXPECT_EQ(r.pid2, 0) << i;
      }
    }
    ++by_size[f.records];
    next += f.records;
  }
  EXPECT_EQ(next, part.end);
  if (!part.family_counts.empty()) {
    std::map<size_t, size_t> stated;
    for (const auto& [records, families] : part.family_counts) stated[records] = families;
    EXPECT_EQ(by_size, stated);
  }
  const ::ModelInfo* const* all = Ostrel_all_Model();
  ASSERT_NE(all, nullptr);
  for (size_t i = 0; i < part.end; ++i) EXPECT_EQ(all[i], &Rec(i).info) << i;
}

uint16_t TwinIdOf(const CataloguePart& part, uint16_t usb3) {
  for (const auto& [first, twin] : part.twin_ids)
    if (first == usb3) return twin;
  return uint16_t(usb3 + 1);
}

// A family whose first record is a USB3 camera lists its first records, then their USB2
// twins in the same order; every other family has neither USB3 bit.
void ExpectTwins(const CataloguePart& part) {
  size_t twins = 0;
  for (const FamilyRecords& f : part.families) {
    SCOPED_TRACE(f.key);
    if ((Rec(f.index).info.flag & kFlagUsb3) == 0) {
      for (size_t i = f.index; i < f.index + f.records; ++i)
        EXPECT_EQ(Rec(i).info.flag & (kFlagUsb3 | kFlagUsb3OverUsb2), 0u) << i;
      continue;
    }
    EXPECT_EQ(f.records % 2, 0u);
    const size_t firsts = f.records / 2;
    for (size_t k = 0; k < firsts; ++k) {
      const ModelRecord& usb3 = Rec(f.index + k);
      const ModelRecord& twin = Rec(f.index + firsts + k);
      EXPECT_NE(usb3.info.flag & kFlagUsb3, 0u);
      EXPECT_EQ(usb3.info.flag & kFlagUsb3OverUsb2, 0u);
      EXPECT_EQ(twin.info.flag, (usb3.info.flag & ~kFlagUsb3) | kFlagUsb3OverUsb2);
      EXPECT_EQ(twin.legacy.flag, uint32_t(twin.info.flag));
      EXPECT_EQ(std::string(twin.info.name), std::string(usb3.info.name) + "(USB2.0)");
      // A second hardware variant's twin takes an id of its own the rows give.
      if (k == 0 && part.twin_ids_stated) {
        EXPECT_EQ(twin.pid0, TwinIdOf(part, usb3.pid0));
      }
      EXPECT_EQ(twin.blocksize, 0x40000u);
      EXPECT_EQ(twin.variant, usb3.variant);
      // A twin answers to a second id exactly where its camera does (the id of its own).
      EXPECT_EQ(twin.pid1 == 0, usb3.pid1 == 0);
      EXPECT_EQ(twin.info.ioctrol, usb3.info.ioctrol);
      ExpectSameModel(usb3, twin, f.index + firsts + k);
      ++twins;
    }
  }
  EXPECT_EQ(twins, part.twins);
}

// 0x80000 for a USB3 record at least 1024 pixels wide; 95744 for a two-field CCD; 0x40000
// for every other camera.
void ExpectBlockSizes(const CataloguePart& part) {
  const std::set<std::string_view> narrow(part.narrow.begin(), part.narrow.end());
  size_t wide = 0;
  for (size_t i = part.first; i < part.end; ++i) {
    const ModelRecord& r = Rec(i);
    if (IsAccessory(r)) continue;
    const std::string key = FamilyKeyOf(r);
    const bool usb3 = (r.info.flag & kFlagUsb3) != 0;
    if (narrow.count(key) != 0) {
      EXPECT_LT(r.maxwidth, 1024u) << i;
    } else if (usb3) {
      EXPECT_GE(r.maxwidth, 1024u) << i;
    }
    const bool big = usb3 && narrow.count(key) == 0;
    EXPECT_EQ(r.blocksize, big ? 0x80000u : r.fieldnum == 2 ? 95744u : 0x40000u) << i;
    wide += big;
  }
  if (part.wide_usb3) {
    EXPECT_EQ(wide, *part.wide_usb3);
  }
}

void ExpectLookups(const CataloguePart& part) {
  for (const catalogue_test::Lookup& l : part.lookups) {
    SCOPED_TRACE(::testing::Message() << "product id 0x" << std::hex << l.pid);
    const ::ModelInfo* info = Ostrel_get_Model(0x0547, l.pid);
    EXPECT_EQ(info, &Rec(l.index).info);
    if (info == nullptr) continue;
    if (l.name != nullptr) {
      EXPECT_STREQ(info->name, l.name);
    }
    if (l.flag != 0) {
      EXPECT_EQ(info->flag, l.flag);
    }
    if (l.blocksize) {
      EXPECT_EQ(Rec(l.index).blocksize, *l.blocksize);
    }
  }
  for (uint16_t pid : part.unknown_ids) EXPECT_EQ(Ostrel_get_Model(0x0547, pid), nullptr) << std::hex << pid;
}

void ExpectDisplayNames(const CataloguePart& part) {
  std::set<std::string> grouped;
  for (const catalogue_test::NameGroup& g : part.name_groups) {
    SCOPED_TRACE(g.name);
    std::set<ModelFactory> factories;
    std::set<std::string_view> classes;
    for (const char* key : g.keys) {
      SCOPED_TRACE(key);
      grouped.insert(key);
      const FamilyRecords& f = catalogue_test::FindFamily(part.families, key);
      EXPECT_STREQ(Rec(f.index).info.name, g.name);
      EXPECT_TRUE(factories.insert(Rec(f.index).factory).second);
      EXPECT_TRUE(classes.insert(Rec(f.index).cls).second);
      for (size_t i = f.index; i < f.index + f.records; ++i)
        EXPECT_EQ(Ostrel_get_Model(0x0547, Rec(i).pid0), &Rec(i).info) << i;
    }
    // The family that lends the name, where a family has it as its key, shows it as its
    // own (a variant's second name belongs to no family).
    if (const ModelRecord* lender = FirstOfKey(g.name)) {
      EXPECT_STREQ(lender->info.name, g.name);
    }
  }
  if (!part.others_show_their_key) return;
  for (const FamilyRecords& f : part.families)
    if (grouped.count(f.key) == 0 && !IsAccessory(Rec(f.index))) {
      EXPECT_STREQ(Rec(f.index).info.name, f.key);
    }
}

void ExpectFamilyValues(const CataloguePart& part) {
  for (const catalogue_test::FamilyValues& v : part.family_values) {
    const FamilyRecords& f = catalogue_test::FindFamily(part.families, v.key);
    for (size_t i = f.index; i < f.index + f.records; ++i) {
      SCOPED_TRACE(std::string(v.key) + " record " + std::to_string(i));
      if (v.framesize) {
        EXPECT_EQ(Rec(i).framesize, *v.framesize);
      }
      if (v.maxbitdepth) {
        EXPECT_EQ(Rec(i).maxbitdepth, *v.maxbitdepth);
      }
      if (v.defectnum) {
        EXPECT_EQ(Rec(i).defectnum, *v.defectnum);
      }
    }
  }
}

std::vector<CataloguePart> AllParts() {
  std::vector<CataloguePart> parts;
  for (auto section : {catalogue_test::SecondSectionParts, catalogue_test::ThirdSectionParts,
                       catalogue_test::FourthSectionParts, catalogue_test::FifthSectionParts}) {
    const std::span<const CataloguePart> more = section();
    parts.insert(parts.end(), more.begin(), more.end());
  }
  return parts;
}

std::vector<Sample> AllSamples() {
  std::vector<Sample> samples;
  for (const CataloguePart& part : AllParts()) samples.insert(samples.end(), part.samples.begin(), part.samples.end());
  return samples;
}

// The parts that state what `has` asks for.
std::vector<CataloguePart> PartsWith(bool (*has)(const CataloguePart&)) {
  std::vector<CataloguePart> parts;
  for (const CataloguePart& part : AllParts())
    if (has(part)) parts.push_back(part);
  return parts;
}

std::string PartName(const ::testing::TestParamInfo<CataloguePart>& info) { return info.param.name; }

class CataloguePartTest : public ::testing::TestWithParam<CataloguePart> {};

TEST_P(CataloguePartTest, FamiliesFollowInRegistrationOrder) { ExpectFamiliesInOrder(GetParam()); }
TEST_P(CataloguePartTest, TwinsAreTheSameCameraOnAUsb2Port) { ExpectTwins(GetParam()); }
TEST_P(CataloguePartTest, BlockSizeFollowsUsb3AndWidth) { ExpectBlockSizes(GetParam()); }
TEST_P(CataloguePartTest, LookupsByProductId) { ExpectLookups(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Sections, CataloguePartTest, ::testing::ValuesIn(AllParts()), PartName);

class CataloguePartNamesTest : public CataloguePartTest {};

TEST_P(CataloguePartNamesTest, DisplayNameGroups) { ExpectDisplayNames(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Sections, CataloguePartNamesTest,
                         ::testing::ValuesIn(PartsWith([](const CataloguePart& p) { return !p.name_groups.empty(); })),
                         PartName);

class CataloguePartValuesTest : public CataloguePartTest {};

TEST_P(CataloguePartValuesTest, ValuesEveryRecordOfAFamilyHolds) { ExpectFamilyValues(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Sections, CataloguePartValuesTest,
                         ::testing::ValuesIn(PartsWith([](const CataloguePart& p) { return !p.family_values.empty(); })),
                         PartName);

class CatalogueRecordTest : public ::testing::TestWithParam<Sample> {};

TEST_P(CatalogueRecordTest, HoldsEveryValueOfItsRow) { ExpectHoldsSample(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Samples, CatalogueRecordTest, ::testing::ValuesIn(AllSamples()),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           return "Record" + std::to_string(info.param.index);
                         });

TEST(CataloguePartTable, PartsFollowEachOtherFromTheSecondSection) {
  const std::vector<CataloguePart> parts = AllParts();
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts.front().first, 257u);
  for (size_t k = 1; k < parts.size(); ++k) EXPECT_EQ(parts[k].first, parts[k - 1].end) << parts[k].name;
  EXPECT_LE(parts.back().end, Models().size());
  std::set<std::string_view> names;
  for (const CataloguePart& part : parts) EXPECT_TRUE(names.insert(part.name).second) << part.name;
}

// The shared checks find a row that misstates the catalogue: each doctored copy of a real
// part makes its check fail, where the real part passes.
size_t FailuresOf(const std::function<void()>& check) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    check();
  }
  size_t failures = 0;
  for (int k = 0; k < results.size(); ++k) failures += results.GetTestPartResult(k).failed();
  return failures;
}

TEST(CataloguePartTable, ADoctoredRowFailsItsCheck) {
  const CataloguePart real = catalogue_test::ThirdSectionParts().front();
  ASSERT_EQ(FailuresOf([&] { ExpectFamiliesInOrder(real); }), 0u);
  ASSERT_EQ(FailuresOf([&] { ExpectTwins(real); }), 0u);
  ASSERT_EQ(FailuresOf([&] { ExpectBlockSizes(real); }), 0u);
  ASSERT_EQ(FailuresOf([&] { ExpectDisplayNames(real); }), 0u);
  ASSERT_EQ(FailuresOf([&] { ExpectLookups(real); }), 0u);
  ASSERT_EQ(FailuresOf([&] { ExpectFamilyValues(real); }), 0u);

  // A family said to register one record more than it does.
  std::vector<FamilyRecords> families(real.families.begin(), real.families.end());
  families[0].records += 1;
  CataloguePart doctored = real;
  doctored.families = families;
  EXPECT_GT(FailuresOf([&] { ExpectFamiliesInOrder(doctored); }), 0u);

  // The irregular twin id forgotten: M1009's twin would be 0x100A.
  doctored = real;
  doctored.twin_ids = {};
  EXPECT_GT(FailuresOf([&] { ExpectTwins(doctored); }), 0u);

  // A narrow camera left out of the narrow list would want the large block.
  doctored = real;
  const std::vector<const char*> narrow(real.narrow.begin() + 1, real.narrow.end());
  doctored.narrow = narrow;
  EXPECT_GT(FailuresOf([&] { ExpectBlockSizes(doctored); }), 0u);

  // A family that shows another's name, left out of its group.
  std::vector<catalogue_test::NameGroup> groups(real.name_groups.begin(), real.name_groups.end());
  groups[0].keys.pop_back();
  doctored = real;
  doctored.name_groups = groups;
  EXPECT_GT(FailuresOf([&] { ExpectDisplayNames(doctored); }), 0u);

  // An id said to find the record before its own.
  std::vector<catalogue_test::Lookup> lookups(real.lookups.begin(), real.lookups.end());
  lookups[0].index -= 1;
  doctored = real;
  doctored.lookups = lookups;
  EXPECT_GT(FailuresOf([&] { ExpectLookups(doctored); }), 0u);

  // A frame buffer one byte short of what the family registers.
  std::vector<catalogue_test::FamilyValues> values(real.family_values.begin(), real.family_values.end());
  values[0].framesize = *values[0].framesize - 1;
  doctored = real;
  doctored.family_values = values;
  EXPECT_GT(FailuresOf([&] { ExpectFamilyValues(doctored); }), 0u);
}

}  // namespace
}  // namespace ostrel
