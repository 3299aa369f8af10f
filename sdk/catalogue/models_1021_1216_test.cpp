// The fifth section of the catalogue, from record 1021.
// Its rows of the catalogue's table of parts run in models_sections_test.cpp; the tests
// here state what only this section does.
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
using catalogue_test::Rec;
using catalogue_test::Sample;

using Family = catalogue_test::FamilyRecords;

// The first group: thirteen USB3 families with their twins, then thirteen single USB2
// cameras.
constexpr size_t kFirst = 1021;
// The end is exclusive and doubles as the start of the next group, so the groups join without a
// gap. Moving one boundary moves the range of both neighbours.
constexpr size_t kFirstGroupEnd = 1060;
// Each row gives the family's first record, its key and how many records it owns. {1045, "M1142",
// 2} takes 1045 and 1046, so the next row must start at 1047. Thirteen pairs and thirteen singles
// make 39 records, which is 1060 - 1021. Where a family has two records, the twin is the index
// plus one.
const Family kFamilies[] = {
    {1021, "M1365", 2}, {1023, "M138A", 2}, {1025, "M1083", 2}, {1027, "M1082", 2},
    {1029, "M108C", 2}, {1031, "M1090", 2}, {1033, "M1148", 2}, {1035, "M107D", 2},
    {1037, "M1168", 2}, {1039, "M11C8", 2}, {1041, "M113C", 2}, {1043, "M113E", 2},
    {1045, "M1142", 2}, {1047, "M1188", 1}, {1048, "M1237", 1}, {1049, "M1238", 1},
    {1050, "M1189", 1}, {1051, "M1186", 1}, {1052, "M1235", 1}, {1053, "M1345", 1},
    {1054, "M1187", 1}, {1055, "M1236", 1}, {1056, "M1346", 1}, {1057, "M1380", 1},
    {1058, "M11FC", 1}, {1059, "M137B", 1},
};

// The second group: older CCD and CMOS cameras.
constexpr size_t kSecondGroupEnd = 1102;
// Eight of these families have a twin, and that count is repeated as .twins in the part row below.
// 1060 + 8 * 2 + 26 singles gives 1102, the group's end.
const Family kSecondGroup[] = {
    {1060, "M3731", 2}, {1062, "M8031", 1}, {1063, "M8045", 1}, {1064, "M8047", 1},
    {1065, "M8044", 1}, {1066, "M8046", 1}, {1067, "M8142", 1}, {1068, "M814F", 1},
    {1069, "M8141", 1}, {1070, "M814E", 1}, {1071, "M1007", 2}, {1073, "M100A", 2},
    {1075, "ME317", 2}, {1077, "M1008", 2}, {1079, "M100B", 2}, {1081, "MB121", 1},
    {1082, "MB135", 1}, {1083, "MB124", 1}, {1084, "MB134", 1}, {1085, "MB122", 1},
    {1086, "MB123", 1}, {1087, "MB133", 1}, {1088, "MB310", 1}, {1089, "M1004", 1},
    {1090, "M1003", 1}, {1091, "M1005", 1}, {1092, "MA131", 1}, {1093, "MA310", 1},
    {1094, "MA312", 1}, {1095, "MA010", 1}, {1096, "MA014", 1}, {1097, "MFC15", 1},
    {1098, "MC310", 2}, {1100, "MC312", 2},
};

// The third group: colour CMOS cameras and CCDs.
constexpr size_t kThirdGroupEnd = 1139;
// Eleven pairs and fifteen singles: 1102 + 22 + 15 = 1139. A family added here moves the later
// start indexes and the twin count in the part row as well.
const Family kThirdGroup[] = {
    {1102, "MC510", 2}, {1104, "M1392", 2}, {1106, "MC850", 2}, {1108, "MC010", 2},
    {1110, "MC014", 2}, {1112, "MF132", 1}, {1113, "MF130", 1}, {1114, "MF200", 1},
    {1115, "MF310", 1}, {1116, "MF312", 1}, {1117, "MF510", 1}, {1118, "MF800", 1},
    {1119, "MF900", 1}, {1120, "MF010", 1}, {1121, "MF014", 1}, {1122, "M101A", 2},
    {1124, "M101C", 2}, {1126, "M101B", 2}, {1128, "M1016", 2}, {1130, "M1015", 2},
    {1132, "M1012", 2}, {1134, "M9142", 1}, {1135, "M9143", 1}, {1136, "M9141", 1},
    {1137, "M9146", 1}, {1138, "M9520", 1},
};

// The fourth group: USB3 CCD and CMOS cameras with their twins.
constexpr size_t kFourthGroupEnd = 1165;
// Every family here is a pair, so the start indexes step by two: 1139 + 13 * 2 = 1165.
const Family kFourthGroup[] = {
    {1139, "M4020", 2}, {1141, "M400A", 2}, {1143, "M1085", 2}, {1145, "M4004", 2},
    {1147, "M1089", 2}, {1149, "M2106", 2}, {1151, "M3310", 2}, {1153, "M3312", 2},
    {1155, "M3314", 2}, {1157, "M3510", 2}, {1159, "M1399", 2}, {1161, "M14C6", 2},
    {1163, "M3850", 2},
};

// The fifth group: USB3 CMOS cameras with twins, then single USB2 CMOS cameras.
constexpr size_t kFifthGroupEnd = 1189;
// The records column separates the two halves: six pairs fill 1165 to 1176 and twelve singles fill
// 1177 to 1188. FifthGroup reads that column to choose which families must lack the frame memory
// marker.
const Family kFifthGroup[] = {
    {1165, "M3010", 2}, {1167, "M3014", 2}, {1169, "M3BB4", 2}, {1171, "M3016", 2},
    {1173, "M107C", 2}, {1175, "M3018", 2}, {1177, "M6035", 1}, {1178, "M6121", 1},
    {1179, "M6122", 1}, {1180, "M6131", 1}, {1181, "M6130", 1}, {1182, "M6200", 1},
    {1183, "M6201", 1}, {1184, "M5002", 1}, {1185, "M6310", 1}, {1186, "M5003", 1},
    {1187, "M6511", 1}, {1188, "M6510", 1},
};

// Building sets of std::string makes the comparisons go by text and ignore order, so expected keys
// can be listed in any order. A key written twice would collapse into one.
std::set<std::string> Keys(std::initializer_list<const char*> keys) {
  return {keys.begin(), keys.end()};
}

// Collects the keys of the first group's families whose first record satisfies the predicate.
// Twins are not looked at, and the other groups' tables are not searched; their tests build such
// sets in their own loops.
template <typename Pred>
std::set<std::string> FamiliesWhere(Pred pred) {
  std::set<std::string> keys;
  for (const Family& f : kFamilies)
    if (pred(Rec(f.index))) keys.insert(f.key);
  return keys;
}

TEST(FifthSection, FirstGroupDerivedValues) {
  // These families hold a defectnum of 5 whatever their number of resolutions. For the others it
  // equals info.preview: M1365 has one resolution and a defectnum of 1, M1186 has three and a
  // defectnum of 3.
  const std::set<std::string> five = Keys({"M1148", "M1142", "M1188", "M1237", "M1187",
                                           "M1236", "M1346", "M1380", "M137B"});
  // Maps a bit depth to the families that have it. The four sets checked below hold 4 + 6 + 2 + 14
  // = 26 keys, the whole table, so a family that moved to some fifth depth would show up as
  // missing from one of them.
  std::map<int, std::set<std::string>> depths;
  for (const Family& f : kFamilies) {
    const ModelRecord& r = Rec(f.index);
    EXPECT_EQ(r.defectnum, five.count(f.key) != 0 ? 5u : r.info.preview) << f.key;
    // The CCDs read back with bit 36.
    if ((r.info.flag & 0x2) != 0) {
      // Bit 0x2 is the test for a CCD here and the marker is the consequence. The check runs one
      // way: a record with the marker but without 0x2 would pass unnoticed.
      EXPECT_NE(r.info.flag & kFlagCcdMarker, 0u) << f.key;
    }
    depths[r.maxbitdepth].insert(f.key);
  }
  EXPECT_EQ(depths[14], Keys({"M1083", "M1082", "M108C", "M1090"}));
  EXPECT_EQ(depths[12], Keys({"M1365", "M138A", "M1168", "M11C8", "M113C", "M1142"}));
  EXPECT_EQ(depths[10], Keys({"M107D", "M113E"}));
  EXPECT_EQ(depths[8].size(), 14u);  // M1148 and the thirteen single records
  EXPECT_EQ(depths[8].count("M1148"), 1u);
  // A record with no still resolutions has info.still at 0. The expected set mixes cameras with
  // twins and single ones, so neither the number of records nor the bit depth predicts it.
  EXPECT_EQ(FamiliesWhere([](const ModelRecord& r) { return r.info.still == 0; }),
            Keys({"M1365", "M138A", "M1083", "M1082", "M108C", "M1090", "M1238", "M11FC"}));
  EXPECT_EQ(FamiliesWhere([](const ModelRecord& r) { return (r.info.flag & 0x1000000) == 0; }),
            Keys({"M11FC"}));
  // The mono test has to come first. Mono records keep default white balance gains, so their green
  // entry says nothing about a camera's colour tuning. M1186 is a match with gains {115, 100,
  // 122}.
  EXPECT_EQ(FamiliesWhere([](const ModelRecord& r) {
              return (r.info.flag & kFlagMono) == 0 && r.wbgain[1] != 256;
            }),
            Keys({"M1186", "M1235"}));
  for (const Family& f : kFamilies) {
    const ModelRecord& r = Rec(f.index);
    const bool mono = (r.info.flag & kFlagMono) != 0;
    // Comparing two booleans checks both directions at once: a mono record must have bayer 4, and
    // a colour record must not.
    EXPECT_EQ(mono, r.bayer == 4) << f.key;
    // For a mono record both the matrix and the gains must be the value-initialised defaults. For
    // a colour record at least one of them must differ; the check does not ask that both do.
    EXPECT_EQ(mono, r.colormatrix == ColorMatrix{} && r.wbgain == WhiteBalanceGains{})
        << f.key;
    EXPECT_EQ(r.defspeed, r.info.maxspeed) << f.key;
    // In this group the cooler is on by default exactly where the top fan speed is 1. This does
    // not carry over to the other groups: ME317 has a fan speed of 1, and its sample states no
    // deftec.
    EXPECT_EQ(r.deftec == 1, r.info.maxfanspeed == 1) << f.key;
  }
}

TEST(FifthSection, ExposureTablesReplaceTheRecordRange) {
  // Full size up to 8 s, half size up to 2.7 s; the record's own range stays 0.
  for (size_t index : {1060, 1061, 1100, 1101}) {
    const ModelRecord& r = Rec(index);
    SCOPED_TRACE(index);
    // This has to be an ASSERT, because the next lines index the table and a null pointer would
    // crash the whole run. When it fails the test ends here, and the loop over the other records
    // does not run.
    ASSERT_NE(r.expotab, nullptr);
    // Entry 0 goes with the full size and entry 1 with the half size. The values are microseconds:
    // 8000000 is the 8 s and 2700000 the 2.7 s named above.
    EXPECT_EQ(r.expotab[0].expomin, 244u);
    EXPECT_EQ(r.expotab[0].expomax, 8000000u);
    EXPECT_EQ(r.expotab[0].defexpo, 94000u);
    EXPECT_EQ(r.expotab[1].expomin, 244u);
    EXPECT_EQ(r.expotab[1].expomax, 2700000u);
    EXPECT_EQ(r.expotab[1].defexpo, 94000u);
    // With a table present, the single range in the record is left at zero. Code that needs limits
    // for such a camera has to look at expotab first, since 0 to 0 is not a usable range.
    EXPECT_EQ(r.expomin, 0u);
    EXPECT_EQ(r.expomax, 0u);
    EXPECT_EQ(r.defexpo, 0u);
  }
  // Every other record of the groups so far gives one range.
  for (size_t i = kFirst; i < kSecondGroupEnd; ++i) {
    // The skip list must match the list of the loop above. A new record with a table in these two
    // groups belongs in both.
    if (i == 1060 || i == 1061 || i == 1100 || i == 1101) continue;
    EXPECT_EQ(Rec(i).expotab, nullptr) << i;
    // The strict comparison also rejects a record whose range was left at 0 to 0 without a table
    // to replace it.
    EXPECT_GT(Rec(i).expomax, Rec(i).expomin) << i;
  }
}

TEST(FifthSection, SecondGroupValuesTheRowsState) {
  // Finds a record by family key, so the checks below survive a shift of indexes. The explicit
  // return type matters: without it the lambda would deduce a plain ModelRecord and copy the
  // record on each call. It yields the family's first record, never the twin.
  auto at = [](std::string_view key) -> const ModelRecord& {
    return Rec(catalogue_test::FindFamily(kSecondGroup, key).index);
  };
  // The CCDs with 748-pixel rows: two fields, a preset block, presets above the rule.
  for (const char* key : {"M8045", "M8047", "M8044", "M8046"}) {
    EXPECT_EQ(at(key).fieldnum, 2) << key;
    EXPECT_EQ(at(key).blocksize, 95744u) << key;
    EXPECT_NE(at(key).info.flag & kFlagCcdMarker, 0u) << key;
  }
  // M8045 still follows the one-byte rule with 578 rows: 748 * 578 + 8192 = 440536. The three
  // below are plain presets, more than twice that size, and cannot be worked out from width and
  // height this way.
  EXPECT_EQ(at("M8045").framesize, 748u * 578u + 8192u);
  EXPECT_EQ(at("M8047").framesize, 928944u);
  EXPECT_EQ(at("M8044").framesize, 928944u);
  EXPECT_EQ(at("M8046").framesize, 925952u);
  EXPECT_EQ(at("M8046").defpixelformat, 9);
  // One mask tests two facts: bit 0x100000000 must be set and kFlagRaw8 must be clear. Had the raw
  // flag been set too, the masked value would be larger and the check would fail.
  EXPECT_EQ(at("M8046").info.flag & (kFlagRaw8 | 0x100000000ULL), 0x100000000u);
  // MB134 answers to two ids (the part's lookups) but keeps its third slot empty.
  EXPECT_EQ(Rec(1084).pid2, 0);
  // Start resolutions.
  EXPECT_EQ(at("MA310").defres, 1);
  EXPECT_EQ(at("MA312").defres, 1);
  EXPECT_EQ(at("MFC15").defres, 1);
  EXPECT_EQ(at("MA010").defres, 2);
  EXPECT_EQ(at("MA014").defres, 2);
  EXPECT_EQ(at("MA010").info.res[2].width, 896u);
  EXPECT_EQ(at("MA014").info.res[2].height, 822u);
  // MFC15: the largest width and height come from different entries.
  EXPECT_EQ(at("MFC15").framesize, 1032192u);
  // Colour rows whose green gain is not 256.
  std::set<std::string> green;
  for (const Family& f : kSecondGroup) {
    const ModelRecord& r = Rec(f.index);
    if ((r.info.flag & kFlagMono) == 0 && r.wbgain[1] != 256) green.insert(f.key);
    EXPECT_EQ((r.info.flag & kFlagMono) != 0, r.bayer == 4) << f.key;
  }
  EXPECT_EQ(green, Keys({"MA310", "MA312", "MC312"}));
  // Defaults below the highest speed: ME317 and M1008.
  for (const Family& f : kSecondGroup) {
    const ModelRecord& r = Rec(f.index);
    // Wrapping the key in a string_view makes == compare characters; between two char pointers it
    // would compare addresses.
    const bool slow = std::string_view(f.key) == "ME317" || std::string_view(f.key) == "M1008";
    // The two slow cameras are pinned to speed 1 rather than merely to something below the top.
    // ME317, for example, offers up to 2 and starts at 1.
    EXPECT_EQ(r.defspeed, slow ? 1u : r.info.maxspeed) << f.key;
  }
  // Shared display names.
  const std::pair<const char*, const char*> names[] = {
      {"M814F", "M8142"}, {"M814E", "M8141"}, {"MB135", "MB121"}, {"MB134", "MB124"},
      {"MB123", "MB122"}, {"MB133", "MB122"}, {"MA312", "MA310"}};
  // The second element serves as the expected display name and also as a key, so the family that
  // lends its name must itself be in kSecondGroup. MB123 and MB133 both borrow from MB122.
  for (const auto& [key, name] : names) {
    EXPECT_STREQ(at(key).info.name, name) << key;
    // An equal name does not mean an equal driver. Code that picks a driver by display name could
    // not tell these cameras apart; the class or the id can.
    EXPECT_NE(at(key).factory, at(name).factory) << key;
  }
}

// Order, twins and ids are the part row's.
TEST(FifthSection, ThirdGroup) {
  for (const Family& f : kThirdGroup) {
    const ModelRecord& r = Rec(f.index);
    // Skip mode by default exactly where the flags offer it; the highest speed.
    EXPECT_EQ(r.defskip == 1, (r.info.flag & kFlagBinSkip) != 0) << f.key;
    EXPECT_EQ(r.defspeed, r.info.maxspeed) << f.key;
    // The loop stops at info.preview, the number of resolutions in use, and makes no claim about
    // what lies after them in restab.
    for (uint32_t k = 0; k < r.info.preview; ++k) EXPECT_NE(r.restab[k].fps, 0u) << f.key;
  }
  // One display name, two drivers and two sensors.
  EXPECT_STREQ(Rec(1102).info.name, Rec(1104).info.name);
  EXPECT_NE(Rec(1102).factory, Rec(1104).factory);
  EXPECT_EQ(Rec(1102).info.res[0].width, 2560u);
  EXPECT_EQ(Rec(1104).info.res[0].width, 2592u);
  // MF312: three exposure ranges; it starts at resolution 1.
  const ModelRecord& mf312 = Rec(1116);
  ASSERT_NE(mf312.expotab, nullptr);
  EXPECT_EQ(mf312.defres, 1);
  EXPECT_EQ(mf312.expotab[0].expomax, 8000000u);
  EXPECT_EQ(mf312.expotab[1].expomax, 2700000u);
  EXPECT_EQ(mf312.expotab[2].expomax, 2700000u);
  EXPECT_EQ(mf312.expotab[1].defexpo, 94000u);
  EXPECT_EQ(mf312.expomax, 0u);
  // Preset above the rule; ratios read from the table.
  EXPECT_EQ(Rec(1106).framesize, 8490240u);
  EXPECT_EQ(Rec(1107).framesize, 8490240u);
  // The ratio is stored and must not be computed from the sizes. M9520 goes from 2448 to 816
  // pixels, a factor of 3, yet its table says 1, while MF310's third entry says 3.
  EXPECT_EQ(Rec(1115).restab[2].numerator, 3u);
  EXPECT_EQ(Rec(1138).restab[1].numerator, 1u);
  // Still resolutions, green gains, display names lent by earlier sections.
  std::set<std::string> no_still, green;
  for (const Family& f : kThirdGroup) {
    const ModelRecord& r = Rec(f.index);
    if (r.info.still == 0) no_still.insert(f.key);
    if ((r.info.flag & kFlagMono) == 0 && r.wbgain[1] != 256) green.insert(f.key);
  }
  EXPECT_EQ(no_still, Keys({"MF130", "M101A", "M101C", "M101B", "M1016", "M1015", "M1012",
                            "M9142", "M9143", "M9141", "M9146"}));
  // The gains are relative to each other, so green may lie close to 256 or far from it: MF312 has
  // 252 and M9520 has 50.
  EXPECT_EQ(green, Keys({"MF200", "MF310", "MF312", "M9146", "M9520"}));
  const std::pair<const char*, size_t> lent[] = {{"M13A3", 1106}, {"M1394", 1108},
                                                 {"M13C3", 1116}, {"M1396", 1117},
                                                 {"M13A7", 1118}, {"M13A8", 1119},
                                                 {"M1397", 1120}};
  // Two checks per row: the record in this group shows the borrowed name, and the class called by
  // that name shows it as its own. The second fails if the lender is renamed without its
  // borrowers.
  for (const auto& [name, index] : lent) {
    EXPECT_STREQ(Rec(index).info.name, name) << index;
    EXPECT_STREQ(Models().FindByClass(name)->info.name, name);
  }
  EXPECT_EQ(Rec(1124).info.ioctrol, 2u);  // M101C
}

// Order, twins, transfer blocks and ids are the part row's.
TEST(FifthSection, FourthGroup) {
  for (const Family& f : kFourthGroup) {
    const ModelRecord& r = Rec(f.index);
    const bool ccd = (r.info.flag & 0x2) != 0;
    // In this group one bit settles the depth and the still count: CCDs are 14-bit without still
    // resolutions, and the others are 8-bit with as many still as preview resolutions. M2106 is a
    // sample of the first kind, M3312 of the second.
    EXPECT_EQ(r.maxbitdepth, ccd ? 14 : 8) << f.key;
    if (ccd) {
      EXPECT_NE(r.info.flag & kFlagCcdMarker, 0u) << f.key;
    }
    EXPECT_EQ(r.info.still, ccd ? 0u : r.info.preview) << f.key;
    EXPECT_EQ(r.defspeed, r.info.maxspeed) << f.key;
  }
  // M3510 keeps its second id in the third slot and leaves the second empty. A search over the ids
  // therefore must not stop at the first zero; the lookup of 0x3511 in the part row depends on
  // that.
  EXPECT_EQ(Rec(1157).pid1, 0);
  EXPECT_EQ(Rec(1157).pid2, 0x3511);
  EXPECT_EQ(Rec(1158).pid2, 0x4511);
  // Some of these agree with the one-byte rule and some do not. M3510 gives 2560 * 1922 + 8192 =
  // 4928512 exactly, while M3312 gives 1920 * 1080 + 8192 = 2081792 and its preset is 7680 more,
  // the size of four rows.
  const std::pair<size_t, uint32_t> sizes[] = {
      {1153, 2089472}, {1163, 8491264}, {1151, 3149824}, {1139, 2801664},
      {1159, 5047040}, {1157, 4928512}, {1161, 4928512}};
  for (const auto& [index, framesize] : sizes) EXPECT_EQ(Rec(index).framesize, framesize) << index;
  // The three revisions have a defectnum of 5, which for M3510 exceeds its three resolutions.
  // M3850 is at 3.
  EXPECT_EQ(Rec(1157).defectnum, 5u);
  EXPECT_EQ(Rec(1159).defectnum, 5u);
  EXPECT_EQ(Rec(1161).defectnum, 5u);
  EXPECT_EQ(Rec(1163).defectnum, 3u);
  // Both records of M3314 are covered, the camera and its twin.
  for (size_t index : {1155, 1156}) {
    ASSERT_NE(Rec(index).expotab, nullptr);
    EXPECT_EQ(Rec(index).expotab[0].expomax, 8000000u);
    EXPECT_EQ(Rec(index).expotab[1].expomax, 2700000u);
  }
  // Revisions under one name, each with its own driver; a name lent by section 4.
  for (size_t index : {1159, 1161}) {
    EXPECT_STREQ(Rec(index).info.name, Rec(1157).info.name);
    EXPECT_NE(Rec(index).factory, Rec(1157).factory);
  }
  // The twin's name is the first record's with a suffix, so the borrowed name has to be changed in
  // both places.
  EXPECT_STREQ(Rec(1163).info.name, "M13A1");
  EXPECT_STREQ(Rec(1164).info.name, "M13A1(USB2.0)");
}

// Order, twins, transfer blocks and ids are the part row's.
TEST(FifthSection, FifthGroup) {
  std::set<std::string> skip, slow, green;
  for (const Family& f : kFifthGroup) {
    const ModelRecord& r = Rec(f.index);
    // The limit to single records is deliberate in effect: families with a twin are left out of
    // this check, and nothing is stated here about their marker.
    if (f.records == 1) {
      EXPECT_EQ(r.info.flag & kFlagFrameMemoryMarker, 0u) << f.key;
    }
    if ((r.info.flag & kFlagBinSkip) != 0) skip.insert(f.key);
    EXPECT_EQ(r.defskip == 1, (r.info.flag & kFlagBinSkip) != 0) << f.key;
    // The skip flag decides defectnum in this group. M3014 has it and holds 5 with three
    // resolutions; M3016 lacks it and holds 3, the number of its resolutions.
    EXPECT_EQ(r.defectnum, (r.info.flag & kFlagBinSkip) != 0 ? 5u : r.info.preview) << f.key;
    if (r.defspeed != r.info.maxspeed) slow.insert(f.key);
    if ((r.info.flag & kFlagMono) == 0 && r.wbgain[1] != 256) green.insert(f.key);
  }
  // The sets are compared after the loop, so a wrong family is reported by key, along with the
  // ones expected. M6200 is in the slow set because it starts at 5 with a top speed of 6.
  EXPECT_EQ(skip, Keys({"M3010", "M3014", "M3BB4", "M3018", "M6511", "M6510"}));
  EXPECT_EQ(slow, Keys({"M3BB4", "M6200"}));
  EXPECT_EQ(green, Keys({"M3018", "M6201", "M5002", "M6310", "M5003"}));
  // The twin differs from its first record in two bits: 0x40 is clear and 0x100 is set, which
  // turns 0x81000061 into 0x81000121. M3731 shows the same change, from 0x81002041 to 0x81002101.
  EXPECT_EQ(Rec(1166).info.flag, 0x81000121u);
  EXPECT_EQ(Rec(1165).info.flag, 0x81000061u);
  // Two bytes a pixel bring the larger margin as well: 2 * 1600 * 1200 + 16384 = 3856384. The
  // sample still gives a depth of 8, so depth alone does not decide the frame size.
  EXPECT_EQ(Rec(1182).framesize, 3856384u);  // UYVY only: two bytes a pixel
  EXPECT_EQ(Rec(1182).info.flag & kFlagRaw8, 0u);
  // A depth above 8 bits also means two bytes a pixel: 2 * 4632 * 3488 + 16384 = 32329216 for
  // M3016.
  EXPECT_EQ(Rec(1171).framesize, 32329216u);
  EXPECT_EQ(Rec(1171).maxbitdepth, 12);
  EXPECT_EQ(Rec(1165).framesize, 9849856u);
  EXPECT_EQ(Rec(1165).maxbitdepth, 8);
  // Names lent by the first group of this section.
  EXPECT_STREQ(Rec(1181).info.name, Rec(1058).info.name);  // M6130 and M11FC
  EXPECT_STREQ(Rec(1188).info.name, Rec(1059).info.name);  // M6510 and M137B
  EXPECT_STREQ(Rec(1173).info.name, Rec(1039).info.name);  // M107C and M11C8
  EXPECT_NE(Rec(1188).factory, Rec(1059).factory);
}

// The last group and the whole catalogue.
TEST(FifthSection, LastGroupAndTheWholeCatalogue) {
  // An ASSERT, because the checks below use fixed indexes up to 1216. A record added or removed
  // anywhere in the catalogue shifts them, and this line says so first.
  ASSERT_EQ(Models().size(), 1217u);
  // The public list ends with the table.
  const ::ModelInfo* const* all = Ostrel_all_Model();
  ASSERT_NE(all, nullptr);
  // Addresses are compared, not contents: the list must point at the info inside the catalogue's
  // own records, in the same order, and not at copies.
  for (size_t i = 0; i < Models().size(); ++i) EXPECT_EQ(all[i], &Rec(i).info) << i;
  EXPECT_EQ(all[1216], &Rec(1216).info);
  EXPECT_EQ(all[1217], nullptr);
  EXPECT_EQ(Rec(1189).pid0, 0x6518);
  EXPECT_EQ(Rec(1216).pid0, 0x0A51);
  // Every record of the last group is a single registration.
  for (size_t i = kFifthGroupEnd; i < 1217; ++i) {
    const ModelRecord& r = Rec(i);
    EXPECT_EQ(r.info.flag & (kFlagUsb3 | kFlagUsb3OverUsb2), 0u) << i;
    // USB2 transfer blocks but for the six CCDs that register their own (1205-1210).
    if (i < 1205 || i > 1210) {
      // The excluded range takes in both revisions of three cameras. The values of the three first
      // revisions are pinned further down.
      EXPECT_EQ(r.blocksize, 262144u) << i;
    }
    if ((r.info.flag & 0x2) != 0) {
      EXPECT_NE(r.info.flag & kFlagCcdMarker, 0u) << i;
    }
  }
  // The value read back is the registered one plus bit 36: 0x1000000000 + 0x80000002. Comparing
  // with the registered number would fail.
  EXPECT_EQ(Rec(1196).info.flag, 0x1080000002u);  // M8080, registered as 0x80000002
  EXPECT_EQ(Ostrel_get_Model(0x0547, 0x7808), &Rec(1191).info);  // M6801's second id
  // Second revisions show their first revision's name with a driver of their own.
  const std::pair<size_t, size_t> revisions[] = {{1198, 1199}, {1201, 1202}, {1203, 1204},
                                                 {1205, 1206}, {1207, 1208}, {1209, 1210},
                                                 {1212, 1213}};
  for (const auto& [first, second] : revisions) {
    EXPECT_STREQ(Rec(second).info.name, Rec(first).info.name) << second;
    EXPECT_NE(Rec(second).factory, Rec(first).factory) << second;
  }
  // Presets and fields of the revision CCDs.
  EXPECT_EQ(Rec(1209).fieldnum, 3);
  EXPECT_EQ(Rec(1209).blocksize, 331776u);
  EXPECT_EQ(Rec(1209).expomax, 77503u);
  EXPECT_EQ(Rec(1207).blocksize, 327680u);
  EXPECT_EQ(Rec(1205).blocksize, 524288u);
  // The guide port only on M0A12 in this group; M0A12 has two resolutions.
  for (size_t i = kFifthGroupEnd; i < 1217; ++i)
    EXPECT_EQ((Rec(i).info.flag & 0x200) != 0, i == 1215) << i;
  // Here defectnum again equals the number of resolutions, 1280 x 960 and 640 x 480.
  EXPECT_EQ(Rec(1215).defectnum, 2u);
  // Start resolutions.
  EXPECT_EQ(Rec(1189).info.res[Rec(1189).defres].width, 1280u);
  EXPECT_EQ(Rec(1216).info.res[Rec(1216).defres].height, 960u);
  EXPECT_EQ(Rec(1195).info.res[Rec(1195).defres].width, 1024u);
  EXPECT_EQ(Rec(1196).defres, 0);
  // No product id in two records and no internal name in two families.
  std::map<uint16_t, size_t> pids;
  std::map<std::string, ModelFactory> factories;
  for (size_t i = 0; i < Models().size(); ++i) {
    const ModelRecord& r = Rec(i);
    for (uint16_t pid : {r.pid0, r.pid1, r.pid2}) {
      // Zero marks an unused slot and occurs in many records, so it has to be skipped before the
      // uniqueness check.
      if (pid == 0) continue;
      // emplace does not insert when the key is there already, and .second is then false. A repeat
      // between two slots of one record is caught the same way as one between two records.
      EXPECT_TRUE(pids.emplace(pid, i).second) << std::hex << pid;
    }
    // The first record of a class stores its factory and later ones find it unchanged, since
    // emplace does not overwrite. Twins sharing a class and a driver pass; one class with two
    // different factories fails.
    const auto [it, fresh] = factories.emplace(r.cls, r.factory);
    EXPECT_EQ(it->second, r.factory) << r.cls;
  }
}

// A row states index, display name, class, first two ids, expected fields, resolutions, frame
// size, block size, bit depth and defectnum, then optionally the exposure table and the third id.
// Fields left out of Expected keep its defaults, and those given must follow its declaration
// order. The rows reach past the first group up to record 1215, though just the first part refers
// to them. They are not sorted, so the index in the row is what identifies the record.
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
    {1060, "M3731", "M3731", 0x3731, 0,
     Expected{.flag = 0x81002041, .maxspeed = 2, .still = 2, .xpixsz = 2.5f, .ypixsz = 2.5f,
              .bayer = 1, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.312434, -0.372064, 0.059631, -0.156365, 1.366028, -0.209663,
                              0.028925, -0.523472, 1.494546},
              .wbgain = {421, 256, 379}, .gainmax = 400, .expomin = 0, .expomax = 0,
              .defexpo = 0},
     {{2048, 1536, 28, 1, 1}, {1024, 768, 28, 2, 1}}, 2 * 2048 * 1536 + 16384, 524288, 12, 2,
     {{244, 8000000, 94000}, {244, 2700000, 94000}}},
    {1066, "M8046", "M8046", 0x8046, 0,
     Expected{.flag = 0x1100000004, .maxspeed = 1, .xpixsz = 8.6f, .ypixsz = 8.3f,
              .defpixelformat = 9, .bayer = 1, .fieldnum = 2, .defspeed = 1,
              .colormatrix = {1.003128, -0.281329, 0.278201, -0.165548, 1.248416, -0.082868,
                              -0.074785, -0.279399, 1.354184},
              .wbgain = {298, 256, 480}, .gainmax = 500, .expomin = 203,
              .expomax = 3600000000u, .defexpo = 50000},
     {{748, 576, 25, 1, 1}}, 925952, 95744, 8, 1},
    {1084, "MB124", "MB134", 0xB134, 0xB136,
     Expected{.flag = 0x80682219, .maxspeed = 4, .xpixsz = 3.75f, .ypixsz = 3.75f,
              .defspeed = 4, .defblacklevel = 1, .gainmax = 1000, .expomin = 180,
              .expomax = 800000000, .defexpo = 85000, .triggertimeout = {102, 12000, 20000}},
     {{1280, 960, 18, 1, 1}, {640, 480, 30, 2, 1}}, 2 * 1280 * 960 + 16384, 262144, 12, 2},
    {1075, "ME317", "ME317", 0xE317, 0,
     Expected{.flag = 0x81492241, .maxspeed = 2, .maxfanspeed = 1, .xpixsz = 3.75f,
              .ypixsz = 3.75f, .bayer = 3, .defspeed = 1, .deffanspeed = 1,
              .colormatrix = catalogue_test::kIdentity, .wbgain = catalogue_test::kUnitGains,
              .gainmax = 5000, .expomin = 25, .expomax = 1000000000, .defexpo = 94000},
     {{1920, 1200, 30, 1, 1}, {960, 600, 65, 2, 1}}, 2 * 1920 * 1200 + 16384, 524288, 12, 2},
    {1097, "MFC15", "MFC15", 0xFC15, 0,
     Expected{.flag = 0x81000001, .maxspeed = 1, .xpixsz = 1.4f, .ypixsz = 1.4f, .defres = 1,
              .bayer = 0, .supportcurve = 1, .defspeed = 1,
              .colormatrix = {2.068172, -0.947522, -0.121386, -0.326285, 1.577588, -0.213528,
                              0.022662, -0.813646, 1.760265},
              .wbgain = {256, 256, 256}, .gainmax = 300, .expomin = 400, .expomax = 2000000,
              .defexpo = 85000},
     {{1280, 720, 24, 1, 1}, {1280, 720, 24, 1, 1}, {1100, 800, 24, 1, 1},
      {1100, 800, 28, 1, 1}, {1100, 800, 28, 1, 1}, {1024, 768, 28, 1, 1},
      {1024, 768, 28, 1, 1}, {1024, 768, 28, 1, 1}},
     1032192, 262144, 8, 8},
    {1116, "M13C3", "MF312", 0xF312, 0,
     Expected{.flag = 0x81000001, .maxspeed = 2, .still = 3, .xpixsz = 2.5f, .ypixsz = 2.5f,
              .defres = 1, .bayer = 1, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.277592, -0.365244, 0.087652, -0.20856, 1.316861, -0.108301,
                              -0.02804, -0.556305, 1.584345},
              .wbgain = {230, 252, 255}, .gainmax = 400, .expomin = 0, .expomax = 0,
              .defexpo = 0},
     {{2048, 1536, 13, 1, 1}, {1024, 768, 33, 2, 1}, {684, 512, 45, 3, 1}},
     2048 * 1536 + 8192, 262144, 8, 3,
     {{244, 8000000, 94000}, {244, 2700000, 94000}, {244, 2700000, 94000}}},
    {1110, "MC014", "MC014", 0xC014, 0xCB14,
     Expected{.flag = 0x81000061, .maxspeed = 3, .still = 3, .xpixsz = 1.4f, .ypixsz = 1.4f,
              .bayer = 0, .supportcurve = 1, .defskip = 1, .defspeed = 3,
              .colormatrix = {2.068172, -0.947522, -0.121386, -0.326285, 1.577588, -0.213528,
                              0.022662, -0.813646, 1.760265},
              .wbgain = {256, 256, 256}, .gainmax = 300, .expomin = 100, .expomax = 2000000,
              .defexpo = 85000},
     {{4096, 3286, 7, 1, 1}, {2048, 1644, 22, 2, 1}, {1024, 822, 60, 4, 1}},
     4096 * 3286 + 8192, 524288, 8, 5},
    {1106, "M13A3", "MC850", 0xC850, 0,
     Expected{.flag = 0x81000061, .maxspeed = 3, .still = 2, .xpixsz = 1.67f, .ypixsz = 1.67f,
              .bayer = 0, .supportcurve = 1, .defskip = 1, .defspeed = 3,
              .colormatrix = {2.08355, -1.15422, 0.0706676, -0.373879, 1.91444, -0.540561,
                              -0.0656124, -0.981795, 2.04741},
              .wbgain = {256, 256, 256}, .gainmax = 300, .expomin = 100, .expomax = 2000000,
              .defexpo = 150000},
     {{3328, 2548, 9, 1, 1}, {1664, 1272, 26, 2, 1}}, 8490240, 524288, 8, 3},
    {1138, "M9520", "M9520", 0x9520, 0,
     Expected{.flag = 0x1080000082, .maxspeed = 1, .still = 2, .xpixsz = 3.45f,
              .ypixsz = 3.45f, .bayer = 0, .supportcurve = 1, .defspeed = 1,
              .colormatrix = {1.035416, -0.201492, 0.166076, -0.241309, 1.310634, -0.069325,
                              -0.048737, -0.257595, 1.306332},
              .wbgain = {78, 50, 87}, .gainmax = 500, .expomin = 224, .expomax = 240000000,
              .defexpo = 12000},
     {{2448, 2040, 4, 1, 1}, {816, 680, 30, 1, 1}}, 2448 * 2040 + 8192, 262144, 8, 2},
    {1157, "M3510", "M3510", 0x3510, 0,
     Expected{.flag = 0x81000061, .maxspeed = 6, .still = 3, .xpixsz = 2.2f, .ypixsz = 2.2f,
              .defres = 1, .bayer = 1, .supportcurve = 1, .defskip = 1, .defspeed = 6,
              .colormatrix = {1.568188, -0.353323, -0.214865, -0.287717, 1.377412, -0.089695,
                              -0.013719, -0.478024, 1.491743},
              .wbgain = {327, 256, 356}, .gainmax = 300, .expomin = 50, .expomax = 2000000,
              .defexpo = 70000},
     {{2560, 1922, 15, 1, 1}, {1280, 960, 38, 2, 1}, {640, 480, 102, 4, 1}}, 4928512, 524288,
     8, 5, {}, 0x3511},
    {1155, "M3314", "M3314", 0x3314, 0,
     Expected{.flag = 0x81000041, .maxspeed = 2, .still = 2, .xpixsz = 2.5f, .ypixsz = 2.5f,
              .bayer = 1, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.277592, -0.365244, 0.087652, -0.20856, 1.316861, -0.108301,
                              -0.02804, -0.556305, 1.584345},
              .wbgain = {230, 252, 255}, .gainmax = 500, .expomin = 0, .expomax = 0,
              .defexpo = 0},
     {{2048, 1536, 13, 1, 1}, {1024, 768, 33, 2, 1}}, 2048 * 1536 + 8192, 524288, 8, 2,
     {{244, 8000000, 94000}, {244, 2700000, 94000}}},
    {1149, "M2106", "M2106", 0x2106, 0x1088,
     Expected{.flag = 0x1081084042, .maxspeed = 1, .xpixsz = 4.54f, .ypixsz = 4.54f,
              .defpixelformat = 3, .bayer = 3, .supportcurve = 1, .defspeed = 1,
              .colormatrix = {1.47234, -0.482594, 0.010254, -0.233591, 1.405095, -0.171505,
                              0.189322, -0.81178, 1.622458},
              .wbgain = {379, 256, 408}, .gainmax = 4700, .expomin = 60,
              .expomax = 1000000000, .defexpo = 100000},
     {{2748, 2200, 7, 1, 1}, {2748, 1092, 13, 1, 1}}, 2 * 2748 * 2200 + 16384, 524288, 14, 2},
    {1153, "M3312", "M3312", 0x3312, 0,
     Expected{.flag = 0x81000041, .maxspeed = 2, .still = 2, .xpixsz = 2.2f, .ypixsz = 2.2f,
              .bayer = 0, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.80786, -0.802389, -0.0054749, -0.491062, 1.71535, -0.224286,
                              -0.1532, -1.11831, 2.27151},
              .wbgain = {115, 100, 122}, .gainmax = 300, .expomin = 100, .expomax = 2000000,
              .defexpo = 94000},
     {{1920, 1080, 28, 1, 1}, {1280, 720, 60, 1, 1}}, 2089472, 524288, 8, 2},
    {1182, "M6200", "M6200", 0x6200, 0,
     Expected{.flag = 0x400000001, .maxspeed = 6, .xpixsz = 2.8f, .ypixsz = 2.8f, .bayer = 0,
              .defspeed = 5, .colormatrix = catalogue_test::kIdentity,
              .wbgain = catalogue_test::kUnitGains, .gainmax = 300, .expomin = 163,
              .expomax = 2000000, .defexpo = 200816},
     {{1600, 1200, 8, 1, 1}, {800, 600, 18, 2, 1}}, 3856384, 262144, 8, 2},
    {1167, "M3014", "M3014", 0x3014, 0x3B14,
     Expected{.flag = 0x81000061, .maxspeed = 3, .still = 3, .xpixsz = 1.4f, .ypixsz = 1.4f,
              .bayer = 0, .supportcurve = 1, .defskip = 1, .defspeed = 3,
              .colormatrix = {2.068172, -0.947522, -0.121386, -0.326285, 1.577588, -0.213528,
                              0.022662, -0.813646, 1.760265},
              .wbgain = {256, 256, 256}, .gainmax = 300, .expomin = 100, .expomax = 2000000,
              .defexpo = 85000},
     {{4096, 3286, 7, 1, 1}, {2048, 1644, 22, 2, 1}, {1024, 822, 60, 4, 1}},
     4096 * 3286 + 8192, 524288, 8, 5},
    {1173, "M11C8", "M107C", 0x107C, 0,
     Expected{.flag = 0x81001041, .maxspeed = 2, .still = 3, .xpixsz = 3.8f, .ypixsz = 3.8f,
              .bayer = 2, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.617108, -0.351213, -0.265895, -0.265127, 1.827275, -0.562148,
                              0.049028, -0.681882, 1.632853},
              .wbgain = {454, 256, 390}, .gainmax = 2000, .expomin = 244,
              .expomax = 15000000, .defexpo = 10000},
     {{4648, 3506, 6, 1, 1}, {2304, 1750, 15, 2, 1}, {1536, 1168, 30, 3, 1}},
     2 * 4648 * 3506 + 16384, 524288, 10, 3},
    {1171, "M3016", "M3016", 0x3016, 0,
     Expected{.flag = 0x81002041, .maxspeed = 2, .still = 3, .xpixsz = 1.335f,
              .ypixsz = 1.335f, .bayer = 2, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.707849, -0.624353, -0.083496, -0.263264, 1.775968, -0.512704,
                              0.113383, -0.844923, 1.73154},
              .wbgain = {552, 256, 446}, .gainmax = 1400, .expomin = 244, .expomax = 2000000,
              .defexpo = 94000},
     {{4632, 3488, 6, 1, 1}, {2320, 1740, 15, 2, 1}, {1536, 1160, 26, 3, 1}}, 32329216,
     524288, 12, 3},
    {1189, "M6518", "M6518", 0x6518, 0,
     Expected{.flag = 0x80000029, .maxspeed = 6, .still = 3, .xpixsz = 2.2f, .ypixsz = 2.2f,
              .defres = 1, .bayer = 0, .supportcurve = 1, .defskip = 1, .defspeed = 6,
              .colormatrix = {2.05365, -1.15287, 0.0992214, -0.420908, 1.83723, -0.41632,
                              -0.180996, -1.2638, 2.4448},
              .wbgain = {256, 256, 256}, .gainmax = 300, .expomin = 294, .expomax = 2000000,
              .defexpo = 70000},
     {{2592, 1944, 5, 1, 1}, {1280, 960, 18, 2, 1}, {640, 480, 60, 4, 1}},
     2592 * 1944 + 8192, 262144, 8, 5},
    {1209, "M8510", "M8510", 0x8510, 0,
     Expected{.flag = 0x1080000004, .maxspeed = 1, .xpixsz = 2.775f, .ypixsz = 2.775f,
              .bayer = 2, .supportcurve = 1, .fieldnum = 3, .defspeed = 1,
              .colormatrix = {1.493814, -0.469627, -0.066095, -0.185461, 1.452483, -0.345314,
                              0.060192, -0.581342, 1.465509},
              .wbgain = {397, 256, 371}, .gainmax = 500, .expomin = 212, .expomax = 77503,
              .defexpo = 77503},
     {{2592, 1944, 4, 1, 1}}, 5218112, 331776, 8, 1},
    {1191, "M6801", "M6801", 0x6801, 0x7808,
     Expected{.flag = 0x80000029, .maxspeed = 5, .still = 3, .xpixsz = 1.67f, .ypixsz = 1.67f,
              .defres = 2, .bayer = 0, .supportcurve = 1, .defskip = 1, .defspeed = 5,
              .colormatrix = {2.08355, -1.15422, 0.0706676, -0.373879, 1.91444, -0.540561,
                              -0.0656124, -0.981795, 2.04741},
              .wbgain = {256, 256, 256}, .gainmax = 300, .expomin = 400, .expomax = 2000000,
              .defexpo = 6400},
     {{3264, 2448, 2, 1, 1}, {1600, 1200, 8, 2, 1}, {800, 600, 27, 4, 1}},
     3264 * 2448 + 8192, 262144, 8, 5},
    {1215, "M0A12", "M0A12", 0x0A12, 0,
     Expected{.flag = 0x80000209, .maxspeed = 4, .xpixsz = 3.75f, .ypixsz = 3.75f,
              .bayer = 0, .supportcurve = 1, .defspeed = 4,
              .colormatrix = catalogue_test::kIdentity, .wbgain = catalogue_test::kUnitGains,
              .gainmax = 1000, .expomin = 180, .expomax = 800000000, .defexpo = 85000},
     {{1280, 960, 19, 1, 1}, {640, 480, 38, 2, 1}}, 1280 * 960 + 8192, 262144, 8, 2},
};

// Ties the section's start to a known camera: record 1021 must have the id 0x1365. If earlier
// sections change length, this shows the shift at once.
const catalogue_test::Anchor kAnchors[] = {{kFirst, 0x1365}};
// The CCDs' USB2 links enumerate 0x14 higher, M107D's 2 higher, the rest 1.
const catalogue_test::TwinId kFirstGroupTwinIds[] = {
    {0x1083, 0x1097}, {0x1082, 0x1096}, {0x108C, 0x10A0}, {0x1090, 0x10A4}, {0x107D, 0x107F}};
// The USB3 camera narrower than 1024 pixels.
const char* const kFirstGroupNarrow[] = {"M1365"};
// An id, the record it must find and, in the last place, the flags expected there. 0x1097 is
// 0x1083 + 0x14 and leads to 1026, the twin of M1083 at 1025.
const catalogue_test::Lookup kFirstGroupLookups[] = {{0x1097, 1026, nullptr, 0x1081084112u}};
// A display name followed by the families that show it. The lender is listed too when it is in the
// group, as M1188 is; M1332 is no key of this table, so M138A stands alone. Families in none of
// these rows must show their own key.
const catalogue_test::NameGroup kFirstGroupNames[] = {
    {"M1332", {"M138A"}},
    {"M1188", {"M1188", "M1237"}},
    {"M1186", {"M1186", "M1235"}},
    {"M1187", {"M1187", "M1236", "M1346", "M1380"}},
    {"M107D", {"M107D", "M1168"}},
};
// The USB2 ids: 0x1000 higher for M3731, MC310, MC312; 5 for the fan cameras;
// 0x100 lower for ME317.
const catalogue_test::TwinId kSecondGroupTwinIds[] = {
    {0x3731, 0x4731}, {0x1007, 0x100C}, {0x100A, 0x100F}, {0xE317, 0xE217},
    {0x1008, 0x100D}, {0x100B, 0x1010}, {0xC310, 0xD310}, {0xC312, 0xD312}};
// 0xB134 and 0xB136 both lead to 1084, the single record of MB134. 0xE217 finds the twin of ME317
// although it is lower than the camera's own id.
const catalogue_test::Lookup kSecondGroupLookups[] = {
    {0x4731, 1061, nullptr, 0x81002101u}, {0xB134, 1084}, {0xB136, 1084}, {0xE217, 1076}};
// Unused id slots hold 0, as MB134's third one does, so a lookup of 0 must not match the first
// record with an empty slot.
const uint16_t kSecondGroupUnknownIds[] = {0};
// This group's part row states no twin ids, so the offsets appear here: 0x1000 for MC510 and for
// both ids of MC014, 1 for M1392, and 0x14 for M101A and M101C.
const catalogue_test::Lookup kThirdGroupLookups[] = {
    {0xD510, 1103}, {0x1393, 1105}, {0x102E, 1123}, {0x1030, 1125},
    {0xC014, 1110}, {0xCB14, 1110}, {0xD014, 1111}, {0xDB14, 1111}};
// USB2 ids: 0x14 higher for M1085 and M1089 (and M2106's second id), 0x1000 for the
// CMOS cameras but the two revisions, 1 for the rest.
const catalogue_test::TwinId kFourthGroupTwinIds[] = {
    {0x1085, 0x1099}, {0x1089, 0x109D}, {0x3310, 0x4310}, {0x3312, 0x4312},
    {0x3314, 0x4314}, {0x3510, 0x4510}, {0x3850, 0x4850}};
// M2106's two ids move by different amounts in the twin: 0x2106 + 1 = 0x2107 and 0x1088 + 0x14 =
// 0x109C, both leading to 1150. M4020's pair of flags shows the twin's change again, 0x40 cleared
// and 0x100 set.
const catalogue_test::Lookup kFourthGroupLookups[] = {
    {0x2106, 1149}, {0x1088, 1149}, {0x2107, 1150}, {0x109C, 1150},
    {0x3511, 1157}, {0x4511, 1158}, {0x4021, 1140, nullptr, 0x10811B4582u},
    {0x4020, 1139, nullptr, 0x10811B44C2u}};
// USB2 ids 0x1000 higher, M107C's 2.
const catalogue_test::TwinId kFifthGroupTwinIds[] = {
    {0x3010, 0x4010}, {0x3014, 0x4014}, {0x3BB4, 0x4BB4}, {0x3016, 0x4016},
    {0x107C, 0x107E}, {0x3018, 0x4018}};
// M3014 has two ids and so has its twin, each 0x1000 higher: 0x3B14 becomes 0x4B14. M6510 has two
// ids on one record and no twin.
const catalogue_test::Lookup kFifthGroupLookups[] = {
    {0x4010, 1166}, {0x3014, 1167}, {0x3B14, 1167}, {0x4014, 1168}, {0x4B14, 1168},
    {0x6510, 1188}, {0x6512, 1188}, {0x107E, 1174}};

}  // namespace

// Defined outside the unnamed namespace, because the tests that run these rows are in another
// source file and need to link to it.
std::span<const catalogue_test::CataloguePart> catalogue_test::FifthSectionParts() {
  // The span returned does not own the rows, so the array has to be static; a local one would be
  // gone when the caller reads it. The rows cover 1021 up to 1189 without a gap, each starting
  // where the previous one ends. The records from 1189 on have no row and are checked by the last
  // test above.
  static const CataloguePart parts[] = {
      {.name = "FifthSectionFirstGroup",
       .first = kFirst,
       .end = kFirstGroupEnd,
       .families = kFamilies,
       .anchors = kAnchors,
       .class_is_key = true,
       .single_ids = true,
       .twins = 13,
       .twin_ids = kFirstGroupTwinIds,
       .narrow = kFirstGroupNarrow,
       .lookups = kFirstGroupLookups,
       .name_groups = kFirstGroupNames,
       .others_show_their_key = true,
       .samples = kSamples},
      {.name = "FifthSectionSecondGroup",
       .first = kFirstGroupEnd,
       .end = kSecondGroupEnd,
       .families = kSecondGroup,
       .class_is_key = true,
       .twins = 8,
       .twin_ids = kSecondGroupTwinIds,
       .lookups = kSecondGroupLookups,
       .unknown_ids = kSecondGroupUnknownIds},
      {.name = "FifthSectionThirdGroup",
       .first = kSecondGroupEnd,
       .end = kThirdGroupEnd,
       .families = kThirdGroup,
       .class_is_key = true,
       .twins = 11,
       .twin_ids_stated = false,
       .lookups = kThirdGroupLookups},
      {.name = "FifthSectionFourthGroup",
       .first = kThirdGroupEnd,
       .end = kFourthGroupEnd,
       .families = kFourthGroup,
       .class_is_key = true,
       .twins = 13,
       .twin_ids = kFourthGroupTwinIds,
       .lookups = kFourthGroupLookups},
      {.name = "FifthSectionFifthGroup",
       .first = kFourthGroupEnd,
       .end = kFifthGroupEnd,
       .families = kFifthGroup,
       .class_is_key = true,
       .twins = 6,
       .twin_ids = kFifthGroupTwinIds,
       .lookups = kFifthGroupLookups},
  };
  return parts;
}

}  // namespace ostrel
