// The fifth section of the catalogue, from record 1021.
#include <gtest/gtest.h>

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

using catalogue_test::Expected;
using catalogue_test::ExpectHoldsSample;
using catalogue_test::ExpectSameModel;
using catalogue_test::KeyOf;
using catalogue_test::Rec;
using catalogue_test::Sample;

using Family = catalogue_test::FamilyRecords;

// The first group: thirteen USB3 families with their twins, then thirteen single USB2
// cameras.
constexpr size_t kFirst = 1021;
constexpr size_t kFirstGroupEnd = 1060;
const Family kFamilies[] = {
    {1021, "M1365", 2}, {1023, "M138A", 2}, {1025, "M1083", 2}, {1027, "M1082", 2},
    {1029, "M108C", 2}, {1031, "M1090", 2}, {1033, "M1148", 2}, {1035, "M107D", 2},
    {1037, "M1168", 2}, {1039, "M11C8", 2}, {1041, "M113C", 2}, {1043, "M113E", 2},
    {1045, "M1142", 2}, {1047, "M1188", 1}, {1048, "M1237", 1}, {1049, "M1238", 1},
    {1050, "M1189", 1}, {1051, "M1186", 1}, {1052, "M1235", 1}, {1053, "M1345", 1},
    {1054, "M1187", 1}, {1055, "M1236", 1}, {1056, "M1346", 1}, {1057, "M1380", 1},
    {1058, "M11FC", 1}, {1059, "M137B", 1},
};

const Family& FamilyOf(std::string_view key) { return catalogue_test::FindFamily(kFamilies, key); }

const ModelRecord& First(std::string_view key) { return Rec(FamilyOf(key).index); }

std::set<std::string> Keys(std::initializer_list<const char*> keys) {
  return {keys.begin(), keys.end()};
}

template <typename Pred>
std::set<std::string> FamiliesWhere(Pred pred) {
  std::set<std::string> keys;
  for (const Family& f : kFamilies)
    if (pred(Rec(f.index))) keys.insert(f.key);
  return keys;
}

TEST(FifthSection, OrderAndShape) {
  ASSERT_GE(Models().size(), kFirstGroupEnd);
  EXPECT_EQ(Rec(kFirst).pid0, 0x1365);
  size_t next = kFirst;
  for (const Family& f : kFamilies) {
    ASSERT_EQ(f.index, next) << f.key;
    EXPECT_EQ(KeyOf(Rec(f.index).pid0), f.key);
    for (size_t i = f.index; i < f.index + f.records; ++i) {
      EXPECT_STREQ(Rec(i).cls, f.key) << i;
      EXPECT_EQ(Rec(i).factory, Rec(f.index).factory) << i;
      EXPECT_EQ(Rec(i).pid1, 0) << i;
      EXPECT_EQ(Rec(i).pid2, 0) << i;
    }
    next += f.records;
  }
  EXPECT_EQ(next, kFirstGroupEnd);
  // The public list ends with the table.
  const ::ModelInfo* const* all = Ostrel_all_Model();
  ASSERT_NE(all, nullptr);
  for (size_t i = 0; i < Models().size(); ++i) EXPECT_EQ(all[i], &Rec(i).info) << i;
  EXPECT_EQ(all[Models().size()], nullptr);
}

TEST(FifthSection, TwinsOfTheFirstGroup) {
  // The CCDs' USB2 links enumerate 0x14 higher, M107D's 2 higher, the rest 1.
  const std::map<uint16_t, uint16_t> irregular = {
      {0x1083, 0x1097}, {0x1082, 0x1096}, {0x108C, 0x10A0}, {0x1090, 0x10A4}, {0x107D, 0x107F}};
  for (const Family& f : kFamilies) {
    const ModelRecord& first = Rec(f.index);
    SCOPED_TRACE(f.key);
    if (f.records == 1) {
      EXPECT_EQ(first.info.flag & (kFlagUsb3 | kFlagUsb3OverUsb2), 0u);
      EXPECT_EQ(first.blocksize, 262144u);
      continue;
    }
    const ModelRecord& twin = Rec(f.index + 1);
    const auto it = irregular.find(first.pid0);
    EXPECT_EQ(twin.pid0, it != irregular.end() ? it->second : first.pid0 + 1);
    EXPECT_EQ(twin.info.flag, first.info.flag ^ 0x140);
    EXPECT_EQ(std::string(twin.info.name), std::string(first.info.name) + "(USB2.0)");
    EXPECT_EQ(twin.blocksize, 262144u);
    // 524288 on the USB3 record unless the camera is narrower than 1024 (M1365).
    EXPECT_EQ(first.blocksize, std::string_view(f.key) == "M1365" ? 262144u : 524288u);
    ExpectSameModel(first, twin, f.index + 1);
  }
  const ::ModelInfo* info = Ostrel_get_Model(0x0547, 0x1097);
  ASSERT_EQ(info, &Rec(1026).info);
  EXPECT_EQ(info->flag, 0x1081084112u);
  EXPECT_EQ(Rec(1026).factory, Rec(1025).factory);
}

TEST(FifthSection, FirstGroupDerivedValues) {
  const std::set<std::string> five = Keys({"M1148", "M1142", "M1188", "M1237", "M1187",
                                           "M1236", "M1346", "M1380", "M137B"});
  std::map<int, std::set<std::string>> depths;
  for (const Family& f : kFamilies) {
    const ModelRecord& r = Rec(f.index);
    EXPECT_EQ(r.defectnum, five.count(f.key) != 0 ? 5u : r.info.preview) << f.key;
    // The CCDs read back with bit 36.
    if ((r.info.flag & 0x2) != 0) {
      EXPECT_NE(r.info.flag & kFlagCcdMarker, 0u) << f.key;
    }
    depths[r.maxbitdepth].insert(f.key);
  }
  EXPECT_EQ(depths[14], Keys({"M1083", "M1082", "M108C", "M1090"}));
  EXPECT_EQ(depths[12], Keys({"M1365", "M138A", "M1168", "M11C8", "M113C", "M1142"}));
  EXPECT_EQ(depths[10], Keys({"M107D", "M113E"}));
  EXPECT_EQ(depths[8].size(), 14u);  // M1148 and the thirteen single records
  EXPECT_EQ(depths[8].count("M1148"), 1u);
  EXPECT_EQ(FamiliesWhere([](const ModelRecord& r) { return r.info.still == 0; }),
            Keys({"M1365", "M138A", "M1083", "M1082", "M108C", "M1090", "M1238", "M11FC"}));
  EXPECT_EQ(FamiliesWhere([](const ModelRecord& r) { return (r.info.flag & 0x1000000) == 0; }),
            Keys({"M11FC"}));
  EXPECT_EQ(FamiliesWhere([](const ModelRecord& r) {
              return (r.info.flag & kFlagMono) == 0 && r.wbgain[1] != 256;
            }),
            Keys({"M1186", "M1235"}));
  for (const Family& f : kFamilies) {
    const ModelRecord& r = Rec(f.index);
    const bool mono = (r.info.flag & kFlagMono) != 0;
    EXPECT_EQ(mono, r.bayer == 4) << f.key;
    EXPECT_EQ(mono, r.colormatrix == ColorMatrix{} && r.wbgain == WhiteBalanceGains{})
        << f.key;
    EXPECT_EQ(r.defspeed, r.info.maxspeed) << f.key;
    EXPECT_EQ(r.deftec == 1, r.info.maxfanspeed == 1) << f.key;
  }
}

TEST(FifthSection, FirstGroupDisplayNames) {
  const std::map<std::string, std::vector<const char*>> groups = {
      {"M1332", {"M138A"}},
      {"M1188", {"M1188", "M1237"}},
      {"M1186", {"M1186", "M1235"}},
      {"M1187", {"M1187", "M1236", "M1346", "M1380"}},
      {"M107D", {"M107D", "M1168"}},
  };
  std::set<std::string> grouped;
  for (const auto& [name, keys] : groups) {
    std::set<ModelFactory> factories;
    for (const char* key : keys) {
      grouped.insert(key);
      EXPECT_STREQ(First(key).info.name, name.c_str()) << key;
      EXPECT_TRUE(factories.insert(First(key).factory).second) << key;
    }
  }
  for (const Family& f : kFamilies)
    if (grouped.count(f.key) == 0) {
      EXPECT_STREQ(Rec(f.index).info.name, f.key);
    }
}

const Sample kSamples[] = {
    {1021, "M1365", "M1365", 0x1365, 0,
     Expected{.flag = 0x836B24D9, .maxspeed = 2, .maxfanspeed = 1, .xpixsz = 6.9f,
              .ypixsz = 6.9f, .deftec = 1, .defspeed = 2, .deffanspeed = 1,
              .deftecvoltage = 53, .defblacklevel = 1, .deftectarget = 200,
              .tecvoltagemin = 53, .tecvoltagemax = 53, .gainmax = 5000, .expomin = 15,
              .expomax = 3600000000u, .defexpo = 10000},
     {{720, 540, 523, 1, 1}}, 2 * 720 * 540 + 16384, 262144, 12, 1},
    {1023, "M1332", "M138A", 0x138A, 0,
     Expected{.flag = 0x150835B24D9, .maxspeed = 9, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 5.0f, .ypixsz = 5.0f, .deflownoise = 1, .deftec = 1, .defspeed = 9,
              .roinum = 8, .deffanspeed = 1, .deftecvoltage = 96, .defblacklevel = 3,
              .deftectarget = 50, .tecvoltagemin = 96, .tecvoltagemax = 96, .gainmax = 1500,
              .expomin = 15, .expomax = 60000000, .defexpo = 10000},
     {{1280, 1024, 134, 1, 1}, {640, 512, 257, 2, 1}}, 2 * 1280 * 1024 + 16384, 524288, 12, 2},
    {1051, "M1186", "M1186", 0x1186, 0,
     Expected{.flag = 0x81000009, .maxspeed = 5, .still = 3, .xpixsz = 3.2f, .ypixsz = 3.2f,
              .bayer = 0, .supportcurve = 1, .defspeed = 5,
              .colormatrix = {1.464067, -0.603282, 0.139215, -0.285173, 1.233113, 0.05206,
                              -0.059892, -0.868386, 1.928278},
              .wbgain = {115, 100, 122}, .gainmax = 500, .expomin = 244, .expomax = 2000000,
              .defexpo = 94000},
     {{2048, 1536, 11, 1, 1}, {1024, 768, 30, 2, 1}, {680, 510, 43, 3, 1}},
     2048 * 1536 + 8192, 262144, 8, 3},
    {1058, "M11FC", "M11FC", 0x11FC, 0,
     Expected{.flag = 0x80000001, .maxspeed = 2, .xpixsz = 3.75f, .ypixsz = 3.75f, .bayer = 1,
              .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.552267, -0.517315, -0.034953, -0.304876, 1.656014, -0.351138,
                              0.08591, -0.994807, 1.908897},
              .wbgain = {394, 256, 317}, .gainmax = 500, .expomin = 100, .expomax = 2000000,
              .defexpo = 10000},
     {{1280, 960, 20, 1, 1}, {1280, 720, 20, 1, 1}}, 1280 * 960 + 8192, 262144, 8, 2},
};

class FifthSectionRow : public ::testing::TestWithParam<Sample> {};

TEST_P(FifthSectionRow, HoldsEveryValueOfItsRow) { ExpectHoldsSample(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Samples, FifthSectionRow, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           return "Record" + std::to_string(info.param.index);
                         });

}  // namespace
}  // namespace ostrel
