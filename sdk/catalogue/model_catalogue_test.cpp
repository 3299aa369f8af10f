/*
 * Checks the registered model table: the order and pairing of the first section's records, their
 * derived sizes and flags, the lookups by id and by narrow name, and the link from each record to
 * its family's maker. Expected values are written out by record index, so inserting or moving a
 * record in the first section shifts the tables here. The tests read one shared table, which the
 * first call of Models() fills; only the registration test builds a second one. The factory and
 * binding tests at the end run over the whole catalogue, not just the first section.
 */
#include "catalogue/model_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_test_support.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_binding.h"
#include "catalogue/model_pixel_format.h"
#include "ostrel.h"

namespace ostrel {
namespace {

// These tests cover the first catalogue section, records 0 to 256; the later
// sections have tests of their own.
constexpr size_t kRecords = 257;

using catalogue_test::ExpectSameModel;
using catalogue_test::FamilyStart;
using catalogue_test::KeyOf;
using catalogue_test::Rec;

// First record of every family, in registration order, as the catalogue lists them.
constexpr FamilyStart kFamilies[] = {
    {0, "M15D3"},   {2, "M12A9"},   {4, "M15CE"},   {6, "M157C"},   {8, "M15BA"},
    {10, "M1556"},  {12, "M15B2"},  {14, "M1558"},  {16, "M157E"},  {18, "M15B4"},
    {20, "M15D0"},  {21, "M1541"},  {22, "M155C"},  {24, "M10C6"},  {26, "M157A"},
    {28, "M1570"},  {30, "M158C"},  {32, "M1552"},  {34, "M1554"},  {36, "M150B"},
    {38, "M1576"},  {40, "M1582"},  {42, "M153D"},  {44, "M1453"},  {46, "M1572"},
    {48, "M1580"},  {50, "M15C0"},  {52, "M153B"},  {54, "M1578"},  {56, "M1574"},
    {58, "M152F"},  {60, "M15BC"},  {62, "M156C"},  {64, "M1565"},  {66, "M1567"},
    {68, "M156A"},  {70, "M15A4"},  {72, "M15C6"},  {74, "M15AE"},  {76, "M15B0"},
    {78, "M15A8"},  {80, "M15A2"},  {82, "M1537"},  {84, "M154A"},  {86, "M152B"},
    {88, "M1542"},  {90, "M154E"},  {92, "M1544"},  {94, "M1550"},  {96, "M151C"},
    {98, "M158F"},  {100, "M15B8"}, {102, "M15D1"}, {104, "M14FD"}, {108, "M1529"},
    {110, "M152D"}, {112, "M1527"}, {114, "M159E"}, {118, "M15CA"}, {120, "M15C8"},
    {122, "M15B6"}, {124, "M15AA"}, {126, "M15A6"}, {128, "M155E"}, {130, "M1562"},
    {132, "M155A"}, {134, "M15CC"}, {136, "M15BE"}, {138, "M1548"}, {140, "M1535"},
    {142, "M1531"}, {144, "M1533"}, {146, "M1564"}, {147, "M103A"}, {149, "M1039"},
    {151, "M124D"}, {153, "M14DF"}, {155, "M1249"}, {157, "M1465"}, {159, "M1509"},
    {161, "M1485"}, {163, "M1245"}, {165, "M1241"}, {167, "M1441"}, {169, "M1435"},
    {171, "M13AF"}, {173, "M1424"}, {175, "M12BB"}, {177, "M1426"}, {179, "M12CF"},
    {181, "M143F"}, {183, "M11FD"}, {185, "M121A"}, {187, "M1433"}, {189, "M106D"},
    {191, "M11F6"}, {193, "M106B"}, {195, "M11EA"}, {197, "M11E0"}, {199, "M11D2"},
    {201, "M1445"}, {203, "M1114"}, {205, "M1443"}, {207, "M1258"}, {209, "M1473"},
    {211, "M12BF"}, {213, "M1428"}, {215, "M12B7"}, {217, "M13DA"}, {219, "M1330"},
    {221, "M13C1"}, {223, "M132D"}, {225, "M1205"}, {227, "M12FE"}, {229, "M1203"},
    {231, "M12AF"}, {233, "M12D6"}, {235, "M12FA"}, {237, "M12F4"}, {239, "M12FC"},
    {241, "M1239"}, {243, "M149B"}, {245, "M120F"}, {247, "M1375"}, {249, "M12AD"},
    {251, "M123B"}, {253, "M1377"}, {255, "M1379"},
};

// Binds the shared helper to this section's family list and record count. The argument is a
// position in kFamilies, not a record index.
size_t FamilySize(size_t family) {
  return catalogue_test::FamilySize(kFamilies, family, kRecords);
}

TEST(ModelCatalogue, FirstSectionHolds257RecordsInFamilyOrder) {
  // At least, not exactly: later sections append their records to the same table.
  ASSERT_GE(Models().size(), kRecords);
  // The index at which the next family has to start. Checking each start against it proves that
  // families lie side by side without gaps or overlap: M14FD starts at 104 and holds four records,
  // so the next family must start at 108.
  size_t next = 0;
  for (size_t f = 0; f < std::size(kFamilies); ++f) {
    const FamilyStart& family = kFamilies[f];
    ASSERT_EQ(family.index, next) << family.key;
    // The key is "M" and the product id of the family's first record.
    EXPECT_EQ(KeyOf(Rec(family.index).pid0), family.key);
    // Twins and GPS variants have product ids of their own but keep the narrow name of the
    // family's first record.
    for (size_t i = family.index; i < family.index + FamilySize(f); ++i)
      EXPECT_STREQ(Rec(i).cls, family.key) << i;
    next += FamilySize(f);
  }
  EXPECT_EQ(next, kRecords);
}

// Callers of the public function get no count, so the closing null is the only mark of the array's
// end.
TEST(ModelCatalogue, PublicArrayListsEveryRecordThenNull) {
  const ::ModelInfo* const* all = Ostrel_all_Model();
  ASSERT_NE(all, nullptr);
  // Compares addresses: the array must point at the info inside each record, not at a copy of it.
  for (size_t i = 0; i < Models().size(); ++i) EXPECT_EQ(all[i], &Rec(i).info) << i;
  EXPECT_EQ(all[Models().size()], nullptr);
}

// A USB3 model is registered again for its USB 2.0 connection, and that twin may differ from the
// first record only by fixed rules. The size of a family decides which records form a pair.
TEST(ModelCatalogue, TwinRuleForEveryUsb3Family) {
  // Twins whose product id is not the first record's id plus one. The regular case is 0x15D3 with
  // 0x15D4; here 0x10C6 goes with 0x10D3.
  const std::map<uint16_t, uint16_t> irregular_twin_ids = {
      {0x10C6, 0x10D3}, {0x103A, 0x104E}, {0x1039, 0x104D}, {0x106D, 0x1076}, {0x106B, 0x1075}};
  auto expect_twin = [&](size_t first_index, size_t twin_index) {
    const ModelRecord& first = Rec(first_index);
    const ModelRecord& twin = Rec(twin_index);
    // Names both records in any failure below, including those raised inside the shared helper.
    SCOPED_TRACE("records " + std::to_string(first_index) + ", " + std::to_string(twin_index));
    EXPECT_EQ(std::string(twin.info.name), std::string(first.info.name) + "(USB2.0)");
    const auto irregular = irregular_twin_ids.find(first.pid0);
    // The sum is computed as int, so the cast brings it back to the width of a product id.
    EXPECT_EQ(twin.pid0, irregular != irregular_twin_ids.end() ? irregular->second
                                                               : uint16_t(first.pid0 + 1));
    EXPECT_NE(first.info.flag & kFlagUsb3, 0u);
    EXPECT_EQ(first.info.flag & kFlagUsb3OverUsb2, 0u);
    // The twin swaps one speed flag for the other and keeps the rest. Records 147 and 148 show it:
    // 0x10815B44D2 loses 0x40 and gains 0x100, which gives 0x10815B4592.
    EXPECT_EQ(twin.info.flag, (first.info.flag & ~kFlagUsb3) | kFlagUsb3OverUsb2);
    // The legacy flag word has 32 bits and holds the low half of the full flag.
    EXPECT_EQ(twin.legacy.flag, uint32_t(twin.info.flag));
    // On USB3 the block size follows the sensor width: 0x80000 from 1024 pixels up, 0x40000 below.
    // Record 2 is 8256 wide and takes the larger one, while its twin stays at 0x40000 whatever the
    // width.
    EXPECT_EQ(first.blocksize, first.maxwidth >= 1024 ? 0x80000u : 0x40000u);
    EXPECT_EQ(twin.blocksize, 0x40000u);
    EXPECT_EQ(twin.variant, first.variant);
    EXPECT_EQ(twin.info.ioctrol, first.info.ioctrol);
    ExpectSameModel(first, twin, twin_index);
  };

  size_t pairs = 0, singles = 0, quads = 0;
  for (size_t f = 0; f < std::size(kFamilies); ++f) {
    const size_t i = kFamilies[f].index;
    switch (FamilySize(f)) {
      case 1:  // an older USB2 camera
        ++singles;
        // A lone record has neither speed flag, which is why it needs no twin; records 20, 21 and
        // 146 are of this kind.
        EXPECT_EQ(Rec(i).info.flag & (kFlagUsb3 | kFlagUsb3OverUsb2), 0u) << i;
        EXPECT_EQ(Rec(i).blocksize, 0x40000u) << i;
        break;
      case 2:
        ++pairs;
        expect_twin(i, i + 1);
        break;
      // The twins follow both first-speed records, so partners lie two apart, not one: in the
      // family at 104, record 106 belongs to 104 and 107 to 105.
      case 4: {  // first name, GPS variant, then their twins
        ++quads;
        expect_twin(i, i + 2);
        expect_twin(i + 1, i + 3);
        const ModelRecord& first = Rec(i);
        const ModelRecord& gps = Rec(i + 1);
        EXPECT_EQ(first.variant, 1);
        EXPECT_EQ(gps.variant, 2);
        // The GPS variant gives up the I/O controls and the external trigger flag; all its other
        // flags equal those of the first record.
        EXPECT_EQ(gps.info.ioctrol, 0u);
        EXPECT_NE(first.info.flag & kFlagTrigExternal, 0u);
        EXPECT_EQ(gps.info.flag, first.info.flag & ~kFlagTrigExternal);
        ExpectSameModel(first, gps, i + 1);
        break;
      }
      default:
        // Any other size fails by name, so a new family shape cannot pass unchecked.
        ADD_FAILURE() << "family at " << i << " has " << FamilySize(f) << " records";
    }
  }
  // The three counts account for the whole section: 123 x 2 + 3 + 2 x 4 = 257 records.
  EXPECT_EQ(pairs, 123u);
  EXPECT_EQ(singles, 3u);
  EXPECT_EQ(quads, 2u);
}

// Spells out the literal names and ids of some four-record families' variants, which the twin rule
// above checks only relative to one another.
TEST(ModelCatalogue, GpsVariantsAndIrregularTwins) {
  EXPECT_STREQ(Rec(105).info.name, "M14FD-B");
  EXPECT_STREQ(Rec(107).info.name, "M14FD-B(USB2.0)");
  EXPECT_EQ(Rec(105).pid0, 0x159A);
  EXPECT_EQ(Rec(107).pid0, 0x159B);
  EXPECT_STREQ(Rec(117).info.name, "M159E-B(USB2.0)");
  EXPECT_EQ(Rec(117).variant, 2);
  EXPECT_EQ(Rec(117).info.ioctrol, 0u);
  EXPECT_EQ(Rec(117).info.flag, 0x000000C0870B2599ULL);
  // Record 25 is the twin of 0x10C6, one of the irregular ids.
  EXPECT_EQ(Rec(25).pid0, 0x10D3);
}

// Values that no record of this section overrides. A record that needs a different one has to be
// taken out of this loop on purpose.
TEST(ModelCatalogue, CommonDefaultsHoldInEveryRecord) {
  for (size_t i = 0; i < kRecords; ++i) {
    const ModelRecord& r = Rec(i);
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(r.pid2, 0);
    EXPECT_EQ(r.expotab, nullptr);
    EXPECT_EQ(r.lutmode, 0);
    EXPECT_EQ(r.fieldnum, 1);
    EXPECT_EQ(r.denoisemax, 100);
    EXPECT_EQ(r.usmmax, 500);
    EXPECT_EQ(r.tectargetmin, -500);
    EXPECT_EQ(r.tectargetmax, 400);
    EXPECT_EQ(r.gainmin, 100);
    EXPECT_EQ(r.defgain, 100);
    EXPECT_EQ(r.triggertimeout, (TriggerTimeouts{102, 4000, 8000}));
    EXPECT_EQ(r.lowpowertime, 0u);
    // Bytes 172 to 175 of the public structure are read through a byte pointer, so the check
    // depends on the layout of ModelInfo: a field added or resized before them moves what is
    // tested.
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r.info)[172 + k], 0);
    // The same resolutions are held in three places, the public info, the legacy structure and the
    // record's own table, and they must agree for every preview entry.
    for (uint32_t k = 0; k < r.info.preview; ++k) {
      EXPECT_EQ(r.info.res[k].width, r.restab[k].width);
      EXPECT_EQ(r.legacy.res[k].height, r.restab[k].height);
      EXPECT_EQ(r.restab[k].denominator, 1u);
    }
    // Entries beyond the preview count must be zero. The OR of width and height is zero only when
    // both are.
    for (uint32_t k = r.info.preview; k < kMaxResolutions; ++k)
      EXPECT_EQ(r.info.res[k].width | r.info.res[k].height, 0u);
    // Monochrome sensors have no colour filter, matrix or white balance.
    const bool mono = (r.info.flag & kFlagMono) != 0;
    // Comparing two truth values checks both directions: each monochrome record has bayer 4, and
    // no colour record does. The gains and the matrix below follow the same pattern, so a colour
    // record without tuned values still needs non-zero ones, as record 102 has with 256 and 1.
    EXPECT_EQ(mono, r.bayer == 4);
    EXPECT_EQ(mono, r.wbgain == (WhiteBalanceGains{}));
    EXPECT_EQ(mono, r.colormatrix == (ColorMatrix{}));
  }
}

// Derived values the catalogue states for individual records.
TEST(ModelCatalogue, DerivedSizes) {
  // Expected sizes come as plain numbers or as the product they stand for. Record 20 is 2 x 1920 x
  // 1200 + 16384 = 4624384.
  struct Case {
    size_t index;
    uint32_t framesize;
  };
  const Case cases[] = {
      {2, 92747776},  // 2 x 8256 x 5616 + 0x4000
      {20, 4624384},
      {21, 799744},
      {32, 6036096},
      {33, 6036096},
      {36, (1920 * 1464 + 8192) * 3},
      {52, 50029568},
      {53, 50029568},
      {64, 3536384},
      {66, 5304576},
      {88, 122104064},
      {91, 122104064},
      {122, 1114128384},  // 2 x 27200 x 20480 + 0x4000
      {123, 1114128384},
      {132, 671744},
      {135, 671744},
      {136, 94388224},
      {146, 2081792},
      {171, 18112512},
      {174, 18112512},
      {183, 4096 * 2778 * 2 + 16384},
      {189, 32849024},  // preset, not the 4640 x 3506 rule
      {196, 32849024},
      {197, 32567680},  // preset
      {198, 32567680},
      {219, 4096 * 2808 * 2 + 16384},
      {222, 4096 * 2808 * 2 + 16384},
      {241, 2304 * 1536 + 8192},
  };
  // Presets win over the size rule: for records 189 and 196 the two-byte rule at 4640 x 3506 would
  // give 32552064, not 32849024.
  for (const Case& c : cases) EXPECT_EQ(Rec(c.index).framesize, c.framesize) << c.index;

  EXPECT_EQ(Rec(2).maxwidth, 8256u);
  EXPECT_EQ(Rec(2).maxheight, 5616u);
  EXPECT_EQ(Rec(183).maxwidth, 4096u);
  EXPECT_EQ(Rec(183).maxheight, 2778u);
  EXPECT_EQ(Rec(219).maxwidth, 4096u);
  EXPECT_EQ(Rec(219).maxheight, 2808u);
  // Two bytes per pixel plus 16384 for this run of records, whose bit depths are all above 8.
  for (size_t i = 217; i <= 240; ++i)
    EXPECT_EQ(Rec(i).framesize, Rec(i).maxwidth * Rec(i).maxheight * 2 + 16384) << i;
  // These are the 8-bit records, so one byte per pixel and a smaller addition of 8192: record 241
  // is 2304 x 1536 + 8192 = 3547136.
  for (size_t i = 241; i <= 256; ++i)
    EXPECT_EQ(Rec(i).framesize, Rec(i).maxwidth * Rec(i).maxheight + 8192) << i;

  // Samples from both sides of the 1024-pixel limit and both speeds. Record 120 is 640 wide and
  // stays at 0x40000 even on USB3; record 20 is 1920 wide but has no USB3 flag.
  struct Block {
    size_t index;
    uint32_t blocksize;
  };
  const Block blocks[] = {
      {2, 0x80000},   {3, 0x40000},   {20, 0x40000},  {21, 0x40000},  {58, 0x80000},
      {59, 0x40000},  {120, 0x40000}, {121, 0x40000}, {124, 0x40000}, {125, 0x40000},
      {126, 0x80000}, {127, 0x40000}, {132, 0x40000}, {133, 0x40000}, {134, 0x40000},
      {135, 0x40000}, {146, 0x40000},
  };
  for (const Block& b : blocks) EXPECT_EQ(Rec(b.index).blocksize, b.blocksize) << b.index;
}

TEST(ModelCatalogue, MaxBitDepthByRecord) {
  // Both ends belong to the range, so a pair of twins is written as {2, 3} and a lone record as
  // {146, 146}.
  struct Range {
    size_t first, last;
    uint8_t depth;
  };
  const Range ranges[] = {
      {0, 1, 16},     {2, 3, 12},
      {20, 21, 12},   {22, 23, 16},   {24, 43, 12},   {44, 45, 16},   {46, 51, 12},
      {52, 53, 16},   {54, 57, 12},   {58, 59, 16},   {60, 61, 12},   {62, 63, 14},
      {64, 65, 16},   {66, 81, 12},   {82, 91, 16},   {92, 95, 16},   {96, 97, 12},
      {98, 99, 16},   {100, 101, 12}, {102, 103, 14}, {104, 117, 16}, {118, 119, 16},
      {120, 121, 14}, {122, 123, 10}, {124, 127, 14}, {128, 131, 12}, {132, 135, 14},
      {136, 137, 16}, {138, 145, 12}, {146, 146, 8},  {147, 150, 14}, {151, 158, 12},
      {159, 162, 14}, {163, 168, 12}, {169, 170, 16}, {171, 174, 14}, {175, 188, 14},
      {189, 196, 12}, {197, 198, 14}, {199, 210, 12}, {211, 218, 16}, {219, 222, 12},
      {223, 224, 16}, {225, 236, 12}, {237, 238, 16}, {239, 240, 12}, {241, 256, 8},
  };
  for (const Range& range : ranges)
    for (size_t i = range.first; i <= range.last; ++i)
      EXPECT_EQ(Rec(i).maxbitdepth, range.depth) << i;
}

// Two values worked out at registration: the number of defect slots, and the flag bits added to
// what the catalogue row states.
TEST(ModelCatalogue, DefectSlotsAndFlagFixUps) {
  // Records whose slot count differs from their number of preview resolutions. Record 197 previews
  // 2 resolutions but has 3 slots, and record 236 previews 5 and has 9.
  const std::map<size_t, uint32_t> skip_modes = {
      {28, 5},  {29, 5},  {34, 3},  {35, 3},  {197, 3}, {198, 3}, {235, 9}, {236, 9},
      {245, 5}, {246, 5}, {247, 5}, {248, 5}, {251, 5}, {252, 5}};
  for (size_t i = 0; i < kRecords; ++i) {
    const auto skip = skip_modes.find(i);
    // Any record not listed above must have one slot per preview resolution.
    EXPECT_EQ(Rec(i).defectnum, skip != skip_modes.end() ? skip->second : Rec(i).info.preview)
        << i;
  }
  EXPECT_EQ(Rec(70).defectnum, 8u);
  EXPECT_EQ(Rec(0).defectnum, 1u);
  // CCD records gain bit 36 from the derivation; their legacy word cannot show it.
  const std::map<size_t, uint64_t> ccd = {{147, 0x00000010815B44D2ULL},
                                          {148, 0x00000010815B4592ULL},
                                          {149, 0x00000010815B44C2ULL},
                                          {150, 0x00000010815B4582ULL}};
  for (const auto& [index, flag] : ccd) {
    EXPECT_EQ(Rec(index).info.flag, flag) << index;
    // The cast drops bit 36 along with the rest of the upper half: 0x10815B44D2 becomes
    // 0x815B44D2.
    EXPECT_EQ(Rec(index).legacy.flag, uint32_t(flag)) << index;
  }
  // Every record carries bit 24, and every one with bit 25 must.
  for (size_t i = 0; i < kRecords; ++i) EXPECT_NE(Rec(i).info.flag & kFlagFrameMemoryMarker, 0u) << i;
}

// Rows read from the catalogue, a few per section. Unnamed fields hold the common
// registration defaults.
struct Sample {
  // The record's position in the table; it also forms the test's name, so two rows must not share
  // it.
  size_t index;
  const char* name;
  const char* cls;
  uint16_t pid0;
  // A second product id that finds the same record, 0 when there is none. Record 87 answers to
  // both 0x152C and 0x1540.
  uint16_t pid1 = 0;
  uint16_t variant = 1;
  // Fields without a default, such as this one, are meant to be named in every row; one left out
  // would silently be expected as zero.
  uint64_t flag;
  uint32_t maxspeed;
  uint32_t preview;
  uint32_t still;
  uint32_t maxfanspeed;
  uint32_t ioctrol;
  // One number for both directions: it is compared with the horizontal and the vertical pixel
  // size.
  float pixel;
  // The first and the last preview resolution stand for the whole table; with a single resolution,
  // as in record 20, both hold the same entry.
  ResolutionEntry first;
  ResolutionEntry last;
  uint32_t aedelay = 3;
  uint8_t defpixelformat = 0;
  // 4 is the value of a monochrome record, so a colour row has to state its own, together with
  // matrix and white balance values.
  uint8_t bayer = 4;
  uint8_t supportcurve = 0;
  uint8_t deflownoise = 0;
  uint8_t deftec = 0;
  uint8_t defskip = 0;
  uint8_t fanstop = 1;
  uint8_t defcg = 0;
  uint8_t defspeed = 9;
  uint16_t roinum = 0;
  uint16_t deffanspeed = 0;
  // Also the expected lower and upper limit of the voltage, since the test compares all three with
  // this value.
  uint16_t deftecvoltage = 0;
  uint16_t defHdrK = 1;
  uint16_t defblacklevel = 0;
  int32_t deftectarget = 100;
  // Only the corner elements of the matrix are listed. Zero fits a monochrome record, whose matrix
  // is empty.
  double matrix_first = 0;
  double matrix_last = 0;
  uint32_t wb_red = 0;
  uint32_t wb_blue = 0;
  uint16_t gainmax = 5000;
  uint16_t heatmax = 0;
  uint16_t defheat = 0;
  uint32_t expomin = 100;
  uint32_t expomax = 15000000;
  uint32_t defexpo = 10000;
};

// Designated initialisers have to follow the order in which Sample declares its fields, so a new
// field must take the same place in the rows that name it. The name and the narrow name can
// differ: record 44 is shown as M153D but belongs to family M1453.
const Sample kSamples[] = {
    {.index = 2, .name = "M12A9", .cls = "M12A9", .pid0 = 0x12A9, .flag = 0x00000080876B24D9,
     .maxspeed = 2, .preview = 5, .still = 0, .maxfanspeed = 1, .ioctrol = 0, .pixel = 2.315f,
     .first = {8256, 5616, 9, 1, 1}, .last = {1360, 720, 95, 6, 1}, .deftec = 1, .defspeed = 2,
     .deffanspeed = 1, .deftecvoltage = 61, .defblacklevel = 1, .gainmax = 16000, .heatmax = 4,
     .defheat = 4, .expomax = 1000000000},
    {.index = 5, .name = "M15CE(USB2.0)", .cls = "M15CE", .pid0 = 0x15CF,
     .flag = 0x00000090876B2599, .maxspeed = 2, .preview = 2, .still = 0, .maxfanspeed = 1,
     .ioctrol = 0, .pixel = 4.5f, .first = {3200, 2200, 51, 1, 1}, .last = {1600, 1100, 133, 1, 1},
     .deftec = 1, .defcg = 1, .defspeed = 2, .deffanspeed = 1, .deftecvoltage = 61,
     .defblacklevel = 1, .gainmax = 25000, .heatmax = 4, .defheat = 4, .expomax = 1000000000},
    {.index = 10, .name = "M1556", .cls = "M1556", .pid0 = 0x1556, .flag = 0x0000000081042049,
     .maxspeed = 2, .preview = 3, .still = 3, .maxfanspeed = 0, .ioctrol = 0, .pixel = 2.4f,
     .first = {5440, 3648, 15, 1, 1}, .last = {1824, 1216, 60, 3, 1}, .bayer = 1,
     .supportcurve = 1, .defspeed = 2, .matrix_first = 1.376664, .matrix_last = 1.510545,
     .wb_red = 502, .wb_blue = 436, .expomin = 264},
    {.index = 20, .name = "M15D0", .cls = "M15D0", .pid0 = 0x15D0, .flag = 0x0000000081282219,
     .maxspeed = 2, .preview = 1, .still = 0, .maxfanspeed = 0, .ioctrol = 0, .pixel = 5.86f,
     .first = {1920, 1200, 16, 1, 1}, .last = {1920, 1200, 16, 1, 1}, .defspeed = 2,
     .gainmax = 4800, .expomin = 42, .expomax = 1000000000},
    {.index = 31, .name = "M158C(USB2.0)", .cls = "M158C", .pid0 = 0x158D,
     .flag = 0x00000440875C2109, .maxspeed = 9, .preview = 2, .still = 2, .maxfanspeed = 0,
     .ioctrol = 4, .pixel = 3.75f, .first = {1280, 960, 60, 1, 1}, .last = {640, 480, 120, 1, 1},
     .bayer = 1, .supportcurve = 1, .defcg = 1, .matrix_first = 0.943121,
     .matrix_last = 1.367502, .wb_red = 456, .wb_blue = 456, .gainmax = 30000, .expomin = 8},
    {.index = 44, .name = "M153D", .cls = "M1453", .pid0 = 0x1453, .flag = 0x00000450875C8449,
     .maxspeed = 9, .preview = 3, .still = 0, .maxfanspeed = 0, .ioctrol = 3, .pixel = 3.45f,
     .first = {2448, 4096, 35, 1, 1}, .last = {1224, 1024, 140, 2, 1}, .bayer = 1,
     .supportcurve = 1, .defcg = 1, .defHdrK = 1616, .defblacklevel = 4,
     .matrix_first = 1.237851, .matrix_last = 1.50277, .wb_red = 456, .wb_blue = 493,
     .gainmax = 2510, .expomin = 15, .defexpo = 2000},
    {.index = 54, .name = "M153B", .cls = "M1578", .pid0 = 0x1578, .flag = 0x00000440871C2049,
     .maxspeed = 9, .preview = 2, .still = 2, .maxfanspeed = 0, .ioctrol = 4, .pixel = 2.0f,
     .first = {3536, 3536, 30, 1, 1}, .last = {1760, 1760, 60, 2, 1}, .bayer = 1,
     .supportcurve = 1, .defcg = 1, .matrix_first = 1.497918, .matrix_last = 1.909623,
     .wb_red = 482, .wb_blue = 449, .expomin = 13},
    {.index = 64, .name = "M1565", .cls = "M1565", .pid0 = 0x1565, .flag = 0x0040045087182459,
     .maxspeed = 9, .preview = 1, .still = 0, .maxfanspeed = 0, .ioctrol = 4, .pixel = 9.0f,
     .first = {1600, 1100, 180, 1, 1}, .last = {1600, 1100, 180, 1, 1}, .defcg = 1,
     .roinum = 8, .defHdrK = 393, .expomin = 1, .defexpo = 2000},
    {.index = 70, .name = "M15A4", .cls = "M15A4", .pid0 = 0x15A4, .flag = 0x00000500875C2449,
     .maxspeed = 2, .preview = 8, .still = 8, .maxfanspeed = 0, .ioctrol = 4, .pixel = 4.63f,
     .first = {8176, 5616, 8, 1, 1}, .last = {1360, 720, 87, 3, 1}, .bayer = 1,
     .supportcurve = 1, .deflownoise = 1, .defcg = 1, .defspeed = 2, .matrix_first = 1.636122,
     .matrix_last = 1.508398, .wb_red = 517, .wb_blue = 432, .expomax = 60000000},
    {.index = 87, .name = "M152B(USB2.0)", .cls = "M152B", .pid0 = 0x152C, .pid1 = 0x1540,
     .flag = 0x00000440879C8109, .maxspeed = 9, .preview = 3, .still = 3, .maxfanspeed = 0,
     .ioctrol = 4, .pixel = 3.76f, .first = {6224, 4168, 14, 1, 1}, .last = {2064, 1386, 110, 3, 1},
     .bayer = 0, .supportcurve = 1, .defcg = 1, .matrix_first = 1.520098,
     .matrix_last = 1.458693, .wb_red = 544, .wb_blue = 426, .gainmax = 10000, .expomin = 150},
    {.index = 102, .name = "M15D1", .cls = "M15D1", .pid0 = 0x15D1, .flag = 0x00000180876B44C9,
     .maxspeed = 9, .preview = 3, .still = 0, .maxfanspeed = 1, .ioctrol = 0, .pixel = 5.94f,
     .first = {6064, 4040, 15, 1, 1}, .last = {2016, 1342, 116, 3, 1}, .bayer = 1,
     .deflownoise = 1, .deftec = 1, .defcg = 1, .deffanspeed = 1, .deftecvoltage = 61,
     .matrix_first = 1, .matrix_last = 1, .wb_red = 256, .wb_blue = 256, .gainmax = 15000,
     .heatmax = 4, .defheat = 4, .expomax = 3600000000u},
    {.index = 105, .name = "M14FD-B", .cls = "M14FD", .pid0 = 0x159A, .variant = 2,
     .flag = 0x000000C0870B24D9, .maxspeed = 9, .preview = 2, .still = 0, .maxfanspeed = 4,
     .ioctrol = 0, .pixel = 9.0f, .first = {4096, 4096, 20, 1, 1}, .last = {2048, 2048, 80, 1, 1},
     .deftec = 1, .deffanspeed = 4, .deftecvoltage = 160, .defHdrK = 1899, .gainmax = 1650,
     .heatmax = 4, .defheat = 4, .expomin = 12, .expomax = 3600000000u},
    {.index = 120, .name = "M15C8", .cls = "M15C8", .pid0 = 0x15C8, .flag = 0x01200040871B44D9,
     .maxspeed = 9, .preview = 1, .still = 0, .maxfanspeed = 4, .ioctrol = 4, .pixel = 15.0f,
     .first = {640, 512, 724, 1, 1}, .last = {640, 512, 724, 1, 1}, .defpixelformat = 3,
     .deftec = 1, .fanstop = 0, .defcg = 2, .deffanspeed = 4, .deftecvoltage = 60,
     .deftectarget = 0, .gainmax = 100, .expomin = 16, .expomax = 50000000, .defexpo = 2000},
    {.index = 132, .name = "M155A", .cls = "M155A", .pid0 = 0x155A, .flag = 0x01200040871B44D9,
     .maxspeed = 9, .preview = 1, .still = 0, .maxfanspeed = 1, .ioctrol = 4, .pixel = 15.0f,
     .first = {640, 512, 724, 1, 1}, .last = {640, 512, 724, 1, 1}, .defpixelformat = 3,
     .deftec = 1, .fanstop = 0, .defcg = 2, .deffanspeed = 1, .deftecvoltage = 60,
     .deftectarget = 0, .gainmax = 100, .expomin = 16, .expomax = 50000000, .defexpo = 2000},
    {.index = 146, .name = "M1564", .cls = "M1564", .pid0 = 0x1564, .flag = 0x0000000081000001,
     .maxspeed = 2, .preview = 2, .still = 2, .maxfanspeed = 0, .ioctrol = 0, .pixel = 2.9f,
     .first = {1920, 1080, 15, 1, 1}, .last = {960, 540, 43, 1, 1}, .bayer = 2,
     .supportcurve = 1, .defspeed = 2, .matrix_first = 2.042382, .matrix_last = 2.13991,
     .wb_red = 416, .wb_blue = 419, .gainmax = 800, .expomin = 200, .expomax = 1900000,
     .defexpo = 70000},
    {.index = 149, .name = "M1039", .cls = "M1039", .pid0 = 0x1039, .flag = 0x00000010815B44C2,
     .maxspeed = 1, .preview = 2, .still = 0, .maxfanspeed = 4, .ioctrol = 4, .pixel = 4.54f,
     .first = {2748, 2200, 7, 1, 1}, .last = {2748, 1092, 13, 1, 1}, .defpixelformat = 3,
     .bayer = 3, .deftec = 1, .defspeed = 1, .deffanspeed = 4, .deftecvoltage = 106,
     .matrix_first = 1, .matrix_last = 1, .wb_red = 256, .wb_blue = 256, .gainmax = 4700,
     .expomin = 60, .expomax = 3600000000u, .defexpo = 100000},
    {.index = 159, .name = "M1509", .cls = "M1509", .pid0 = 0x1509, .flag = 0x00000488876B44D9,
     .maxspeed = 2, .preview = 2, .still = 0, .maxfanspeed = 1, .ioctrol = 0, .pixel = 12.0f,
     .first = {1920, 1200, 120, 1, 1}, .last = {960, 600, 240, 2, 1}, .aedelay = 5,
     .deftec = 1, .defcg = 1, .defspeed = 2, .deffanspeed = 1, .deftecvoltage = 61,
     .defblacklevel = 1, .heatmax = 4, .defheat = 4, .expomax = 300000000},
    {.index = 189, .name = "M106D", .cls = "M106D", .pid0 = 0x106D, .flag = 0x00000000816B24D9,
     .maxspeed = 3, .preview = 3, .still = 0, .maxfanspeed = 1, .ioctrol = 0, .pixel = 3.8f,
     .first = {4640, 3506, 19, 1, 1}, .last = {1536, 1160, 40, 3, 1}, .deftec = 1,
     .defspeed = 3, .deffanspeed = 1, .deftecvoltage = 61, .defblacklevel = 1, .gainmax = 2000,
     .expomin = 150, .expomax = 3600000000u},
    {.index = 197, .name = "M11E0", .cls = "M11E0", .pid0 = 0x11E0, .flag = 0x00000000836B44E1,
     .maxspeed = 2, .preview = 2, .still = 0, .maxfanspeed = 1, .ioctrol = 0, .pixel = 4.78f,
     .first = {4944, 3260, 10, 1, 1}, .last = {1640, 1060, 20, 2, 1}, .bayer = 1, .deftec = 1,
     .defskip = 1, .defspeed = 2, .deffanspeed = 1, .deftecvoltage = 61, .matrix_first = 1,
     .matrix_last = 1, .wb_red = 256, .wb_blue = 256, .gainmax = 2500, .expomin = 150,
     .expomax = 3600000000u},
    {.index = 210, .name = "M1258(USB2.0)", .cls = "M1473", .pid0 = 0x1474,
     .flag = 0x00000480876B2589, .maxspeed = 3, .preview = 5, .still = 5, .maxfanspeed = 1,
     .ioctrol = 0, .pixel = 3.3f, .first = {5280, 3954, 5, 1, 1}, .last = {576, 438, 215, 9, 1},
     .bayer = 1, .deftec = 1, .defcg = 1, .defspeed = 3, .deffanspeed = 1, .deftecvoltage = 61,
     .matrix_first = 1, .matrix_last = 1, .wb_red = 256, .wb_blue = 256, .gainmax = 2000,
     .heatmax = 4, .defheat = 2, .expomax = 3600000000u},
    {.index = 217, .name = "M12B7", .cls = "M13DA", .pid0 = 0x13DA, .flag = 0x00000580876B8CC9,
     .maxspeed = 9, .preview = 3, .still = 0, .maxfanspeed = 1, .ioctrol = 0, .pixel = 3.76f,
     .first = {6224, 4168, 14, 1, 1}, .last = {2064, 1386, 110, 3, 1}, .bayer = 1,
     .deflownoise = 1, .deftec = 1, .defcg = 1, .deffanspeed = 1, .deftecvoltage = 61,
     .matrix_first = 1, .matrix_last = 1, .wb_red = 256, .wb_blue = 256, .gainmax = 10000,
     .heatmax = 4, .defheat = 2, .expomax = 3600000000u},
    {.index = 236, .name = "M12FA(USB2.0)", .cls = "M12FA", .pid0 = 0x12FB,
     .flag = 0x0000000887182139, .maxspeed = 3, .preview = 5, .still = 0, .maxfanspeed = 0,
     .ioctrol = 4, .pixel = 6.5f, .first = {2048, 2048, 22, 1, 1}, .last = {256, 256, 22, 8, 1},
     .defskip = 1, .defspeed = 3, .gainmax = 2100, .expomin = 150, .expomax = 60000000},
    {.index = 243, .name = "M149B", .cls = "M149B", .pid0 = 0x149B, .flag = 0x0000000085000049,
     .maxspeed = 2, .preview = 4, .still = 4, .maxfanspeed = 0, .ioctrol = 0, .pixel = 2.9f,
     .first = {2688, 1520, 26, 1, 1}, .last = {1344, 760, 106, 1, 1}, .bayer = 3,
     .supportcurve = 1, .defspeed = 2, .matrix_first = 1.536909, .matrix_last = 1.562344,
     .wb_red = 447, .wb_blue = 447, .expomin = 200, .expomax = 2000000, .defexpo = 70000},
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe a
// failing parameter; without it, the message would show the raw bytes of the structure.
void PrintTo(const Sample& sample, std::ostream* out) { *out << "record " << sample.index; }

// Holds no state; it only carries the parameter type, so that each row of kSamples runs and fails
// as a test of its own.
class CatalogueRow : public ::testing::TestWithParam<Sample> {};

TEST_P(CatalogueRow, HoldsTheListedValues) {
  const Sample& s = GetParam();
  const ModelRecord& r = Rec(s.index);
  EXPECT_STREQ(r.info.name, s.name);
  EXPECT_STREQ(r.cls, s.cls);
  EXPECT_EQ(r.pid0, s.pid0);
  EXPECT_EQ(r.pid1, s.pid1);
  EXPECT_EQ(r.variant, s.variant);
  EXPECT_EQ(r.info.flag, s.flag);
  EXPECT_EQ(r.info.maxspeed, s.maxspeed);
  EXPECT_EQ(r.info.preview, s.preview);
  EXPECT_EQ(r.info.still, s.still);
  EXPECT_EQ(r.info.maxfanspeed, s.maxfanspeed);
  EXPECT_EQ(r.info.ioctrol, s.ioctrol);
  // An exact comparison of floats works because the expected value is a float literal, not the
  // result of a calculation.
  EXPECT_EQ(r.info.xpixsz, s.pixel);
  EXPECT_EQ(r.info.ypixsz, s.pixel);
  const ResolutionEntry& first = r.restab[0];
  // Needs a preview count of at least 1, which every row of kSamples states; the last used entry
  // lies at count minus one.
  const ResolutionEntry& last = r.restab[r.info.preview - 1];
  // Comparing the bytes covers every member of the entry at once, including those no test here
  // names; the message prints only the size.
  EXPECT_EQ(std::memcmp(&first, &s.first, sizeof first), 0) << first.width << "x" << first.height;
  EXPECT_EQ(std::memcmp(&last, &s.last, sizeof last), 0) << last.width << "x" << last.height;
  EXPECT_EQ(r.aedelay, s.aedelay);
  EXPECT_EQ(r.defpixelformat, s.defpixelformat);
  EXPECT_EQ(r.bayer, s.bayer);
  EXPECT_EQ(r.supportcurve, s.supportcurve);
  EXPECT_EQ(r.deflownoise, s.deflownoise);
  EXPECT_EQ(r.deftec, s.deftec);
  EXPECT_EQ(r.defskip, s.defskip);
  EXPECT_EQ(r.fanstop, s.fanstop);
  EXPECT_EQ(r.defcg, s.defcg);
  EXPECT_EQ(r.defspeed, s.defspeed);
  EXPECT_EQ(r.roinum, s.roinum);
  EXPECT_EQ(r.deffanspeed, s.deffanspeed);
  EXPECT_EQ(r.deftecvoltage, s.deftecvoltage);
  // Minimum and maximum both equal the default, so for these records the voltage has a single
  // allowed value.
  EXPECT_EQ(r.tecvoltagemin, s.deftecvoltage);
  EXPECT_EQ(r.tecvoltagemax, s.deftecvoltage);
  EXPECT_EQ(r.defHdrK, s.defHdrK);
  EXPECT_EQ(r.defblacklevel, s.defblacklevel);
  EXPECT_EQ(r.deftectarget, s.deftectarget);
  // Elements 0 and 8 are the first and last of the nine in the 3 x 3 matrix.
  EXPECT_EQ(r.colormatrix[0], s.matrix_first);
  EXPECT_EQ(r.colormatrix[8], s.matrix_last);
  // Red and blue sit at positions 0 and 2; the element between them is not compared.
  EXPECT_EQ(r.wbgain[0], s.wb_red);
  EXPECT_EQ(r.wbgain[2], s.wb_blue);
  EXPECT_EQ(r.gainmax, s.gainmax);
  EXPECT_EQ(r.heatmax, s.heatmax);
  EXPECT_EQ(r.defheat, s.defheat);
  EXPECT_EQ(r.expomin, s.expomin);
  EXPECT_EQ(r.expomax, s.expomax);
  EXPECT_EQ(r.defexpo, s.defexpo);
}

// Turns each row into a separate test named after its record, such as Record44. GoogleTest
// requires these names to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Sections, CatalogueRow, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           return "Record" + std::to_string(info.param.index);
                         });

TEST(ModelCatalogue, LookupByVendorAndProductId) {
  // Zero fills the unused product id fields of a record, so a search for product 0 must find
  // nothing instead of the first record with an empty field.
  EXPECT_EQ(Ostrel_get_Model(0x0547, 0), nullptr);
  EXPECT_EQ(Ostrel_get_Model(0, 0x15D3), nullptr);
  EXPECT_EQ(Ostrel_get_Model(0, 0), nullptr);
  // The product id exists, but under another vendor: both ids must match.
  EXPECT_EQ(Ostrel_get_Model(0x0548, 0x15D3), nullptr);
  EXPECT_EQ(Ostrel_get_Model(0x0547, 0xFFFF), nullptr);
  struct Case {
    uint16_t pid;
    size_t index;
  };
  // Twins, GPS variants and second product ids each lead to their own record: 0x152B and 0x153F
  // both find record 86, 0x152C and 0x1540 its twin 87.
  const Case cases[] = {
      {0x15D3, 0},   {0x15D4, 1},   {0x10D3, 25},  {0x1453, 44},  {0x153D, 42},
      {0x1578, 54},  {0x152B, 86},  {0x153F, 86},  {0x152C, 87},  {0x1540, 87},
      {0x159A, 105}, {0x15A1, 117}, {0x104E, 148}, {0x104D, 150}, {0x1564, 146},
      {0x1076, 190}, {0x1075, 194}, {0x1426, 177}, {0x13C1, 221}, {0x12AF, 231},
      {0x12D6, 233}, {0x137A, 256},
  };
  // Comparing the address shows that the public call returns the info inside the table's record,
  // so it is the same pointer the public array lists.
  for (const Case& c : cases) EXPECT_EQ(Ostrel_get_Model(0x0547, c.pid), &Rec(c.index).info) << std::hex << c.pid;
  EXPECT_STREQ(Ostrel_get_Model(0x0547, 0x15D4)->name, "M15D3(USB2.0)");
}

// A display name does not identify a family: records 44 and 42 carry the same one. The narrow
// name, the factory and the product id must still tell them apart.
TEST(ModelCatalogue, SharedDisplayNamesStillSelectTheirOwnFamily) {
  struct Case {
    size_t index;
    // Index of the record from the other family that carries the same display name.
    size_t shown_as;
  };
  const Case cases[] = {{44, 42}, {54, 52}, {144, 138}, {163, 4}, {177, 175}, {221, 219},
                        {231, 229}, {233, 229}, {217, 215}};
  for (const Case& c : cases) {
    const ModelRecord& own = Rec(c.index);
    const ModelRecord& other = Rec(c.shown_as);
    EXPECT_STREQ(own.info.name, other.info.name) << c.index;
    EXPECT_STRNE(own.cls, other.cls) << c.index;
    EXPECT_NE(own.factory, other.factory) << c.index;
    // Finding the record by its own id must not end at the other one: 0x1453 leads to 44, though
    // 42 shows the same name.
    EXPECT_EQ(Models().FindByProductId(own.pid0), &own) << c.index;
  }
}

TEST(ModelCatalogue, KernelNameAndNarrowNameLookups) {
  // A kernel device name gives no vendor: the product id alone finds the record.
  EXPECT_EQ(Models().FindByProductId(0x15D0), &Rec(20));
  EXPECT_EQ(Models().FindByProductId(0x1541), &Rec(21));
  // The search by product id alone also covers a record's second id.
  EXPECT_EQ(Models().FindByProductId(0x153F), &Rec(86));
  // The narrow name finds the family's first record.
  EXPECT_EQ(Models().FindByClass("M1453"), &Rec(44));
  // Four records share this narrow name; the answer is the first of them, not the GPS variant at
  // 105.
  EXPECT_EQ(Models().FindByClass("M14FD"), &Rec(104));
  EXPECT_EQ(Models().FindByClass("M1379"), &Rec(255));
  // Narrow names match exactly, including case, and a display name such as M14FD-B is not accepted
  // in their place.
  EXPECT_EQ(Models().FindByClass("m1453"), nullptr);
  EXPECT_EQ(Models().FindByClass("M14FD-B"), nullptr);
}

// The starting format comes from the record's default, the offered formats from its flags. They
// are separate catalogue values, so they can drift apart when only one is edited.
TEST(ModelCatalogue, EveryRecordStartsInAFormatItOffers) {
  for (size_t i = 0; i < kRecords; ++i)
    EXPECT_TRUE(FlagOffersPixelFormat(Rec(i).info.flag, StartPixelFormat(Rec(i)))) << i;
  EXPECT_EQ(StartPixelFormat(Rec(132)), RAW14);  // defpixelformat 3
  EXPECT_EQ(StartPixelFormat(Rec(149)), RAW14);
  // With the default format number left at 0, a record starts in RAW8.
  EXPECT_EQ(StartPixelFormat(Rec(0)), RAW8);
}

TEST(ModelCatalogue, LoadStepVisitsEveryRecord) {
  size_t usb3 = 0, visited = 0;
  ForEachModelRecord([&](ModelRecord& r) {
    // The increment stands first in the condition, so it runs for every record even when the rest
    // is skipped. Swapping the two sides would count only the USB3 records as visited.
    if (visited++ < kRecords && (r.info.flag & kFlagUsb3) != 0) ++usb3;
  });
  EXPECT_EQ(visited, Models().size());
  // Each pair has one USB3 record and each four-record family two, the first and its GPS variant:
  // 123 + 2 x 2 = 127.
  EXPECT_EQ(usb3, 127u);  // first section: 123 pairs and two four-record families
}

// Runs the pass on a table of its own, apart from the run-once guard, which protects only the
// library's table. It shows that the result depends on the sections alone and not on an earlier
// run.
TEST(ModelCatalogue, RegistrationPassFillsAFreshTableTheSameWay) {
  auto table = std::make_unique<ModelTable>();
  // The pass counts only the seeds the table accepted, so equal numbers mean that the fresh table
  // took as many as the shared one.
  EXPECT_EQ(RegisterAllModels(*table), Models().size());
  ASSERT_EQ(table->size(), Models().size());
  for (size_t i = 0; i < table->size(); ++i) {
    // Compares the pointers, not the text: records of both tables refer to the same stored name.
    EXPECT_EQ(table->at(i)->info.name, Rec(i).info.name);
    EXPECT_EQ(table->at(i)->framesize, Rec(i).framesize);
  }
}


TEST(ModelCatalogue, EachFamilyRecordPointsAtItsOwnFactory) {
  // Every record has a factory; records of one family share it, families differ.
  const ModelTable& table = Models();
  for (size_t i = 0; i < table.size(); ++i) {
    const ModelRecord* r = table.at(i);
    // Ends the test before the inner loop, so that two records without a factory cannot count as
    // sharing one.
    ASSERT_NE(r->factory, nullptr) << i;
    for (size_t j = 0; j < i; ++j) {
      const ModelRecord* other = table.at(j);
      // Both sides are truth values, so this checks two rules at once: the same narrow name means
      // the same factory, and different names mean different ones. Every record is compared with
      // all those before it, so the work grows with the square of the catalogue's size.
      EXPECT_EQ(std::string_view(other->cls) == r->cls, other->factory == r->factory) << i << " " << j;
    }
  }
}

TEST(ModelBindings, EveryRowBindsOneCatalogueFamilyOnce) {
  // A row whose key no record carries binds nothing; a key bound twice opens whichever
  // row the pass meets first.
  std::set<std::string> families;
  // The keys come from FamilyKeyOf, as in the registration pass, because the narrow name of an
  // accessory is not its family key.
  for (size_t i = 0; i < Models().size(); ++i) families.insert(FamilyKeyOf(*Models().at(i)));
  std::set<std::string_view> bound;
  for (std::span<const ModelBinding> table : CatalogueBindings())
    for (const ModelBinding& binding : table) {
      EXPECT_NE(binding.maker, nullptr) << binding.key;
      EXPECT_TRUE(families.contains(std::string(binding.key))) << binding.key;
      // The set spans all groups, so a key bound in two different tables is reported just like one
      // repeated within a table.
      EXPECT_TRUE(bound.insert(binding.key).second) << binding.key << " is bound twice";
    }
}

TEST(ModelBindings, EveryRecordOfABoundFamilyOpensThroughItsRow) {
  // emplace keeps the first maker of a repeated key, the same choice the registration pass makes,
  // so both agree on which row counts.
  std::map<std::string_view, ModelFactory> makers;
  for (std::span<const ModelBinding> table : CatalogueBindings())
    for (const ModelBinding& binding : table) makers.emplace(binding.key, binding.maker);
  size_t bound = 0;
  for (size_t i = 0; i < Models().size(); ++i) {
    const ModelRecord* r = Models().at(i);
    const std::string key = FamilyKeyOf(*r);
    const auto it = makers.find(key);
    // A family without a row is passed over here; the factory test above is the one that demands a
    // factory for every record.
    if (it == makers.end()) continue;
    ++bound;
    EXPECT_EQ(r->factory, it->second) << i << " " << key;
  }
  // Each bound family has at least one record, so the matches cannot be fewer than the keys. This
  // also keeps the loop from passing when it matched nothing.
  EXPECT_GE(bound, makers.size());
}

}  // namespace
}  // namespace ostrel
