/*
 * Checks the family driver table against the registered catalogue: the keys found among the
 * records and the keys of the table must be the same set, with no key twice. The tests walk the
 * table's rows, fixed keys, or the families that CatalogueFamilies draws from the records, and
 * join records to rows through FamilyKeyOf and FindFamilyDriver. Label numbers and section bounds
 * depend on registration order, so moving a record or adding a family changes the values expected
 * here.
 */
#include "catalogue/family_drivers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_test_support.h"
#include "catalogue/model_catalogue.h"

namespace ostrel {
namespace {

using catalogue_test::Rec;

// Family keys of the catalogue in registration order, each with its first record.
std::vector<std::pair<std::string, size_t>> CatalogueFamilies() {
  // The vector keeps registration order, which the sorted set beside it loses; the numbering tests
  // below count along this order.
  std::vector<std::pair<std::string, size_t>> families;
  std::set<std::string> seen;
  for (size_t i = 0; i < Models().size(); ++i) {
    const std::string key = FamilyKeyOf(Rec(i));
    // The second member of insert's result is true only for a key not met before, so a family is
    // listed once, with its first record: M124F has four records and one entry.
    if (seen.insert(key).second) families.emplace_back(key, i);
  }
  return families;
}

TEST(FamilyDrivers, OneRowForEveryFamilyOfTheCatalogue) {
  std::set<std::string_view> table_keys;
  // A map or set comparison alone would hide a key written in two rows, so each insertion is
  // checked as well.
  for (const FamilyDriver& driver : FamilyDrivers())
    EXPECT_TRUE(table_keys.insert(driver.key).second) << "twice: " << driver.key;
  std::set<std::string_view> catalogue_keys;
  // The list needs a name of its own: catalogue_keys holds views into its strings, which must
  // still exist when the two sets are compared.
  const auto families = CatalogueFamilies();
  for (const auto& [key, index] : families) catalogue_keys.insert(key);
  EXPECT_EQ(table_keys, catalogue_keys);
  EXPECT_EQ(FindFamilyDriver("M15D3")->subsystem, 6);
  // A key that the catalogue lacks answers null, and the match is case-sensitive, so the
  // lower-case form of an existing key is not found either.
  EXPECT_EQ(FindFamilyDriver("M9999"), nullptr);
  EXPECT_EQ(FindFamilyDriver("m15d3"), nullptr);
}

// Counts records, not families: a family with a USB 2.0 twin adds two. The three base counts, 245
// + 12 + 10, make up the 267 records from 257 to 523, so no record of the section can have another
// base.
TEST(FamilyDrivers, SecondSectionSensorBasesAndIoMixin) {
  std::map<SensorBase, size_t> bases;
  size_t io = 0;
  for (size_t i = 257; i < 524; ++i) {
    const FamilyDriver* driver = FindFamilyDriver(FamilyKeyOf(Rec(i)));
    // Stops the test at a record without a row, since the lines after it dereference the pointer.
    ASSERT_NE(driver, nullptr) << i;
    ++bases[driver->base];
    io += driver->io == IoMixin::kIoUsb;
    EXPECT_NE(driver->io, IoMixin::kUnstated) << i;
  }
  EXPECT_EQ(bases[SensorBase::kSonyCmos], 245u);
  EXPECT_EQ(bases[SensorBase::kCmos], 12u);
  EXPECT_EQ(bases[SensorBase::kCcd], 10u);
  EXPECT_EQ(io, 94u);
}

// The number at the end of a label ("Ua07" -> 7).
int LabelNumber(std::string_view label) {
  // Walks back from the end while it sees digits. For "Ua07" it stops at 2, so "07" is parsed and
  // gives 7.
  size_t digits = label.size();
  while (digits > 0 && label[digits - 1] >= '0' && label[digits - 1] <= '9') --digits;
  // from_chars leaves n untouched when there are no digits to parse, so a label without a number
  // answers -1, which no expected count equals.
  int n = -1;
  std::from_chars(label.data() + digits, label.data() + label.size(), n);
  return n;
}

TEST(FamilyDrivers, NumberedLabelsFollowRegistrationOrder) {
  // Per subsystem and label prefix, the families in registration order count 1, 2, ...
  const std::set<std::string> numbered = {"31/TB", "32/CCooledC", "33/CCooledD", "34/Ua",
                                           "35/Oc", "43/CcdA",    "43/CcdB",     "42/CmosQ",
                                           "6/A",   "6/C",        "6/D"};
  // The last number seen under each prefix. A new prefix starts at 0, so its first family must
  // carry 1.
  std::map<std::string, int> last;
  for (const auto& [key, index] : CatalogueFamilies()) {
    const FamilyDriver& driver = *FindFamilyDriver(key);
    // Only kLabel rows have a label to number; the other namings build the class name from the
    // product id.
    if (driver.naming != ClassNaming::kLabel) continue;
    const std::string_view label = driver.label;
    // The subsystem is part of the prefix, so equal letters in two groups are counted apart. TB10
    // in subsystem 31 gives "31/TB"; a label without digits is taken whole.
    const std::string prefix = std::to_string(driver.subsystem) + "/" +
                               std::string(label.substr(0, label.find_first_of("0123456789")));
    // Device classes of the accessories and of group A are named, not numbered; Cd14
    // continues the group-D count under a prefix of its own.
    if (numbered.count(prefix) == 0) continue;
    // The count goes up before the comparison, so a skipped, repeated or swapped label fails at
    // the family where the order breaks.
    EXPECT_EQ(LabelNumber(label), ++last[prefix]) << key << " " << label;
  }
  // The totals catch families missing from the end of a series, which the running comparison
  // cannot notice: a series ending at TB47 would still count without a gap.
  EXPECT_EQ(last["31/TB"], 48);
  EXPECT_EQ(last["32/CCooledC"], 29);
  EXPECT_EQ(last["33/CCooledD"], 13);
  EXPECT_EQ(last["34/Ua"], 37);
  EXPECT_EQ(last["35/Oc"], 31);
  EXPECT_EQ(last["43/CcdA"], 42);
  EXPECT_EQ(last["43/CcdB"], 23);
  EXPECT_EQ(last["42/CmosQ"], 18);
  EXPECT_EQ(last["6/A"], 9);
  EXPECT_EQ(last["6/C"], 2);
  EXPECT_EQ(last["6/D"], 21);
}

TEST(FamilyDrivers, AnchorsTheDriversGive) {
  // Ua01: the colour 5440 x 3648 model with processing in the camera.
  const ModelRecord* ua01 = Models().FindByClass("M14FB");
  // The record is dereferenced below, so a missing one must end the test here.
  ASSERT_NE(ua01, nullptr);
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M14FB")), "Ua01");
  EXPECT_NE(ua01->info.flag & (1ULL << 18), 0u);
  EXPECT_EQ(ua01->info.res[0].width, 5440u);
  EXPECT_EQ(ua01->info.res[0].height, 3648u);
  // Oc20: four resolutions with bin or skip.
  const ModelRecord* oc20 = Models().FindByClass("M12C7");
  ASSERT_NE(oc20, nullptr);
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M12C7")), "Oc20");
  EXPECT_EQ(oc20->info.preview, 4u);
  EXPECT_NE(oc20->info.flag & kFlagBinSkip, 0u);
  // The CcdA classes are the CCcd families, numbered in registration order.
  std::vector<std::string> ccd;
  // Picks the families by sensor base, not by label, so the numbering is checked from the other
  // side: a CCcd family with a different label breaks the sequence.
  for (const auto& [key, index] : CatalogueFamilies())
    if (FindFamilyDriver(key)->base == SensorBase::kCcd)
      ccd.push_back(DriverClassName(*FindFamilyDriver(key)));
  // A minimum, not an exact count, so that the loop below cannot pass on an empty list.
  ASSERT_GE(ccd.size(), 10u);
  for (size_t i = 0; i < ccd.size(); ++i) {
    char label[32];
    // Index 0 gives "CcdA01": numbers start at 1 and are padded to two digits.
    std::snprintf(label, sizeof label, "CcdA%02zu", i + 1);
    EXPECT_EQ(ccd[i], label);
  }
  // The first family of the uncooled group C drivers is 0x150F.
  for (const auto& [key, index] : CatalogueFamilies()) {
    // Families come in registration order, so the first match is the one wanted and the loop ends
    // there.
    if (FindFamilyDriver(key)->subsystem == 37) {
      EXPECT_EQ(key, "M150F");
      break;
    }
  }
}

TEST(FamilyDrivers, ThirdSectionAnchors) {
  // TB10 to TB19: the later-board models in the order of the earlier board's sensors.
  struct Board {
    const char* label;
    uint32_t width;
    uint32_t height;
    bool mono;
  };
  const Board boards[] = {
      {"TB10", 1600, 1100, false}, {"TB11", 1920, 1200, true},  {"TB12", 1920, 1200, false},
      {"TB13", 3200, 2200, false}, {"TB14", 2992, 3000, true},  {"TB15", 2992, 3000, false},
      {"TB16", 4128, 2808, true},  {"TB17", 6224, 4168, true},  {"TB18", 6224, 4168, false},
      {"TB19", 8256, 5616, true},
  };
  for (const Board& b : boards) {
    const FamilyDriver* driver = nullptr;
    // FindFamilyDriver searches by key only, so a label has to be found by walking the rows. The
    // comparison is of text, as the row's label is a string_view.
    for (const FamilyDriver& d : FamilyDrivers())
      if (d.label == b.label) driver = &d;
    ASSERT_NE(driver, nullptr) << b.label;
    // The row's key serves as the narrow name here, which holds for these camera families but not
    // for the accessories.
    const ModelRecord* r = Models().FindByClass(driver->key);
    ASSERT_NE(r, nullptr) << b.label;
    EXPECT_EQ(r->maxwidth, b.width) << b.label;
    EXPECT_EQ(r->maxheight, b.height) << b.label;
    EXPECT_EQ((r->info.flag & kFlagMono) != 0, b.mono) << b.label;
  }
  // CCooledD04 to D06: the 11648 x 8742 and 14176 x 10640 models; D07 forces 16 bits.
  EXPECT_EQ(Models().FindByClass("M1507")->maxwidth, 11648u);
  EXPECT_EQ(Models().FindByClass("M1594")->maxwidth, 11648u);
  EXPECT_EQ(Models().FindByClass("M1515")->maxwidth, 14176u);
  // CcdB03: the only CCD with the I/O mix-in.
  size_t ccd_io = 0;
  for (const FamilyDriver& d : FamilyDrivers()) {
    // The count and the label check work together: the count proves there is exactly one such row,
    // the label that it is the expected one.
    if ((d.base == SensorBase::kCcd || d.base == SensorBase::kSonyCcd) &&
        d.io == IoMixin::kIoUsb) {
      ++ccd_io;
      EXPECT_EQ(d.label, "CcdB03");
    }
  }
  EXPECT_EQ(ccd_io, 1u);
  // The accessories are the device object's, keyed like every family.
  for (const char* key : {"M14D4", "M158E", "M14AD", "MBF10"})
    EXPECT_EQ(FindFamilyDriver(key)->subsystem, 2) << key;
}

TEST(FamilyDrivers, ThirdSectionSubsystemCounts) {
  std::map<int, size_t> families;
  // A family belongs to the section in which its first record lies, here records 524 to 773.
  // Comparing whole maps also fails when a subsystem appears that is not listed.
  for (const auto& [key, index] : CatalogueFamilies())
    if (index >= 524 && index < 774) ++families[FindFamilyDriver(key)->subsystem];
  // M1002 counts with subsystem 42, whose driver it has.
  EXPECT_EQ(families, (std::map<int, size_t>{{2, 4}, {31, 10}, {32, 6}, {33, 7}, {36, 32},
                                             {38, 24}, {39, 23}, {41, 29}, {42, 1}, {43, 1}}));
}

TEST(FamilyDrivers, FourthSectionAnchors) {
  // TB28: the only later-board model with four records.
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M124F")), "TB28");
  size_t records = 0;
  // The comparison adds 1 for each record whose key matches, so this counts records where the
  // other totals count families.
  for (size_t i = 0; i < Models().size(); ++i) records += FamilyKeyOf(Rec(i)) == "M124F";
  EXPECT_EQ(records, 4u);
  // Cd14: the 9552 x 6336 model closes group D's fourteen classes.
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M138C")), "Cd14");
  EXPECT_EQ(Models().FindByClass("M138C")->maxwidth, 9552u);
  size_t group_d = 0;
  // Group D's total by subsystem is one more than the 13 labels counted under the CCooledD prefix,
  // because Cd14 is a member too.
  for (const FamilyDriver& d : FamilyDrivers()) group_d += d.subsystem == 33;
  EXPECT_EQ(group_d, 14u);
  // CCooledC28: the one group-C class without the I/O mix-in on the 1280 x 1024 sensor.
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M1332")), "CCooledC28");
  EXPECT_EQ(FindFamilyDriver("M1332")->io, IoMixin::kNone);
  // The cooled group-A classes by sensor and revision.
  const std::pair<const char*, const char*> tec[] = {{"M12E4", "CTecA11Color"},
                                                     {"M12E0", "CTecA12Color"},
                                                     {"M12E2", "CTecA12Mono"},
                                                     {"M146B", "CTecA12ColorRev4"},
                                                     {"M1469", "CTecA12MonoRev4"}};
  for (const auto& [key, label] : tec) {
    EXPECT_EQ(DriverClassName(*FindFamilyDriver(key)), label) << key;
    const bool rev4 = std::string_view(label).ends_with("Rev4");
    // The three expected to reach speed 9 are the two Rev4 classes and M12E4; M12E0 and M12E2 stop
    // at 2.
    const bool fast = rev4 || std::string_view(key) == "M12E4";
    EXPECT_EQ(Models().FindByClass(key)->info.maxspeed, fast ? 9u : 2u) << key;
  }
}

TEST(FamilyDrivers, CountsPerDriverGroupOfTheCompleteCatalogue) {
  std::map<int, size_t> families;
  // Counts the table's rows directly, so these totals do not depend on the records or their order.
  for (const FamilyDriver& d : FamilyDrivers()) ++families[d.subsystem];
  EXPECT_EQ(families[31], 48u);
  EXPECT_EQ(families[32], 29u);
  EXPECT_EQ(families[33], 14u);
  EXPECT_EQ(families[34], 37u);
  EXPECT_EQ(families[37], 37u);
  EXPECT_EQ(families[43], 65u);
  size_t ccd = 0, sony_ccd = 0;
  for (const FamilyDriver& d : FamilyDrivers()) {
    ccd += d.base == SensorBase::kCcd;
    sony_ccd += d.base == SensorBase::kSonyCcd;
  }
  // The two CCD bases together give 42 + 23 = 65, the number of families in subsystem 43.
  EXPECT_EQ(ccd, 42u);
  EXPECT_EQ(sony_ccd, 23u);
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M6510")), "CmosQ08");
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M101C")), "CcdB13");
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M13B7")), "CcdB03");
  EXPECT_EQ(DriverClassName(*FindFamilyDriver("M124F")), "TB28");
}

TEST(FamilyDrivers, ClassNames) {
  // The pairs cover the ways a name is formed: a label taken as it stands (TB01), or a "CModel" or
  // "CPid" prefix followed by the digits of the key (CModel1256, CPid14F9).
  const std::pair<const char*, const char*> cases[] = {
      {"M139D", "TB01"},       {"M13FC", "TB09"},   {"M13EA", "CCooledC01"},
      {"M1410", "CCooledC16"}, {"M114E", "Ua36"},   {"M14B8", "Oc31"},
      {"M1256", "CModel1256"}, {"M150F", "CModel150F"}, {"M1500", "CModel1500"},
      {"M1330", "CModel1330"}, {"M1239", "CModel1239"}, {"M814D", "CcdA10"},
      {"M1039", "CcdB02"},     {"M15D3", "A1"},     {"M1541", "C2"},
      {"M15BC", "D21"},        {"M156C", "CM2801"}, {"M13DA", "CTecA10ColorRev4"},
      {"M14F1", "TB10"},       {"M143D", "TB19"},   {"M13F8", "CCooledC17"},
      {"M14E7", "CCooledC22"}, {"M13C4", "CCooledD01"}, {"M14A5", "CCooledD07"},
      {"M13B7", "CcdB03"},     {"M14F9", "CPid14F9"}, {"M14C4", "CPid14C4"},
      {"M13A3", "CModel13A3"}, {"M129E", "CModel129E"}, {"M12DE", "CModel12DE"},
      {"MBF10", "CFILTERWHEEL"}, {"M14D4", "CLEDLIGHTSOURCE"}, {"M14AD", ""},
      {"M1351", "CPid1351"},   {"M1291", "CPid1291"}, {"M1207", "CModel1207"},
      {"M11D4", "CcdB04"},     {"M1021", "CcdB07"},   {"M12AB", "TB47"},
  };
  for (const auto& [key, name] : cases) {
    const FamilyDriver* driver = FindFamilyDriver(key);
    ASSERT_NE(driver, nullptr) << key;
    EXPECT_EQ(DriverClassName(*driver), name) << key;
  }
}

}  // namespace
}  // namespace ostrel
