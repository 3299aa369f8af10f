// Records 257 to 523: the second catalogue section, and the whole table it completes.
// Its rows of the catalogue's table of parts run in models_sections_test.cpp; the tests
// here state what only this section does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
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
using catalogue_test::FirstOfFamily;
using catalogue_test::kIdentity;
using catalogue_test::kUnitGains;
using catalogue_test::Rec;
using catalogue_test::Sample;

using Family = catalogue_test::FamilyRecords;

// The section is the half-open range [kFirst, kEnd), 524 - 257 = 267 records. The flag helpers
// below take an inclusive last index instead, so the last group ends at 523, not at kEnd. Adding
// or removing a record shifts the later indices written as literals throughout these tests.
constexpr size_t kFirst = 257;
constexpr size_t kEnd = 524;  // one past the last record of the section

// Every family of the section in registration order: two records for a USB3 camera and
// its USB2 twin, one for a USB2 camera.
constexpr Family kFamilies[] = {
    {257, "M139D", 2}, {259, "M139F", 2}, {261, "M147B", 2}, {263, "M147D", 2},
    {265, "M13EC", 2}, {267, "M13EE", 2}, {269, "M13F0", 2}, {271, "M13F2", 2},
    {273, "M13FC", 2}, {275, "M14FB", 2}, {277, "M116E", 2}, {279, "M1170", 2},
    {281, "M110D", 2}, {283, "M11F8", 2}, {285, "M11CE", 2}, {287, "M1144", 2},
    {289, "M14D2", 2}, {291, "M3723", 2}, {293, "M4006", 2}, {295, "M1174", 2},
    {297, "M4008", 2}, {299, "M10A9", 2}, {301, "M1172", 2}, {303, "M10A8", 2},
    {305, "M14B2", 2}, {307, "M10F8", 2}, {309, "M136E", 1}, {310, "M4000", 2},
    {312, "M4002", 2}, {314, "M1201", 2}, {316, "M14B6", 2}, {318, "M11DE", 2},
    {320, "M1110", 2}, {322, "M1233", 2}, {324, "M14BA", 2}, {326, "M12E6", 2},
    {328, "M1343", 2}, {330, "M11D0", 2}, {332, "M11C0", 2}, {334, "M1304", 2},
    {336, "M1138", 2}, {338, "M113A", 2}, {340, "M111C", 2}, {342, "M114C", 2},
    {344, "M14B0", 2}, {346, "M111A", 2}, {348, "M1217", 2}, {350, "M134B", 2},
    {352, "M1314", 2}, {354, "M116C", 2}, {356, "M11FA", 2}, {358, "M12CB", 2},
    {360, "M1388", 2}, {362, "M13A9", 2}, {364, "M14A9", 2}, {366, "M116A", 2},
    {368, "M11E4", 2}, {370, "M12C7", 2}, {372, "M1134", 2}, {374, "M132B", 2},
    {376, "M14CA", 2}, {378, "M118A", 2}, {380, "M14B4", 2}, {382, "M128D", 2},
    {384, "M1252", 2}, {386, "M1122", 2}, {388, "M1254", 2}, {390, "M1328", 2},
    {392, "M14B8", 2}, {394, "M1256", 2}, {396, "M13AD", 2}, {398, "M1312", 2},
    {400, "M1324", 2}, {402, "M1300", 2}, {404, "M1322", 2}, {406, "M138E", 2},
    {408, "M132A", 1}, {409, "M110F", 1}, {410, "M1106", 1}, {411, "M1107", 1},
    {412, "M1381", 1}, {413, "M1208", 1}, {414, "M128C", 1}, {415, "M1108", 1},
    {416, "M117D", 1}, {417, "M117C", 1}, {418, "M117E", 2}, {420, "M1180", 2},
    {422, "M1152", 2}, {424, "M400C", 2}, {426, "M1154", 2}, {428, "M1150", 2},
    {430, "M1100", 2}, {432, "M114E", 2}, {434, "M8306", 1}, {435, "M8307", 1},
    {436, "M8309", 1}, {437, "M830A", 1}, {438, "M804D", 1}, {439, "M804C", 1},
    {440, "M804B", 1}, {441, "M804A", 1}, {442, "M805A", 1}, {443, "M814D", 1},
    {444, "M1495", 2}, {446, "M14D0", 2}, {448, "M14AB", 2}, {450, "M14C2", 2},
    {452, "M1487", 2}, {454, "M14AE", 2}, {456, "M14BC", 2}, {458, "M14C8", 2},
    {460, "M14FF", 1}, {461, "M1500", 1}, {462, "M150F", 2}, {464, "M1511", 2},
    {466, "M14E5", 2}, {468, "M13BD", 2}, {470, "M14D9", 2}, {472, "M14D5", 2},
    {474, "M1513", 2}, {476, "M1522", 2}, {478, "M1483", 2}, {480, "M150D", 2},
    {482, "M14EB", 2}, {484, "M13B9", 2}, {486, "M1598", 2}, {488, "M1457", 2},
    {490, "M1481", 2}, {492, "M13EA", 2}, {494, "M14EF", 2}, {496, "M14ED", 2},
    {498, "M14F7", 2}, {500, "M14F5", 2}, {502, "M1308", 2}, {504, "M130C", 2},
    {506, "M1416", 2}, {508, "M1414", 2}, {510, "M1437", 2}, {512, "M140E", 2},
    {514, "M141A", 2}, {516, "M1418", 2}, {518, "M1471", 2}, {520, "M1412", 2},
    {522, "M1410", 2},
};

// The shift binds tighter than the mask, so this reads (flag >> bit) & 1. For flag 0x1080000012 it
// is true for bits 1, 4, 31 and 36. The tests ask for bits up to 54, so the flag must stay a
// 64-bit value.
bool Has(const ModelRecord& r, int bit) { return (r.info.flag >> bit & 1) != 0; }

// Returns a reference, so a family without a driver row cannot be reported as null. It throws with
// the family key in the message, which ends the calling test at that record rather than comparing
// a made-up driver.
const FamilyDriver& DriverOf(const ModelRecord& r) {
  const FamilyDriver* driver = FindFamilyDriver(FamilyKeyOf(r));
  if (driver == nullptr) throw std::out_of_range("no driver row for " + FamilyKeyOf(r));
  return *driver;
}

// The frame buffer rule of the registration, over the record's largest size.
uint64_t RuleFrameSize(const ModelRecord& r) {
  // Widened before multiplying, so the product is not limited to 32 bits. The largest width and
  // the largest height may come from different resolutions: M11E4 lists 3704 x 2778 and 4096 x
  // 2160, and its sample expects a buffer for 4096 x 2778.
  const uint64_t a = uint64_t(r.maxwidth) * r.maxheight;
  const uint64_t f = r.info.flag;
  // Bits 29 and 30 must be tested before the two-byte bits, because a record can carry both kinds.
  // Record 486 has bits 30 and 13: this branch gives (2304000 + 8192) x 3 = 6936576, while the
  // next one would give only 4624384.
  if ((f & (1ULL << 29 | 1ULL << 30)) != 0) return (a + 8192) * 3;
  // One of these bits is enough to double the pixel area. Bits 12 to 15 are the depth bits checked
  // by ExpectDepthBits; the others bring in records that need the larger buffer for another
  // reason, such as bit 53 on M1522.
  for (int bit : {12, 13, 14, 15, 27, 28, 33, 34, 53})
    if ((f >> bit & 1) != 0) return 2 * a + 16384;
  // One byte per pixel when none of the bits above is set. Record 417, flag 0x81000009, has bits
  // 0, 3, 24 and 31, so its buffer is 3840 x 2160 + 8192 = 8302592.
  return a + 8192;
}

// 0x1500 follows 0x14FF but is a camera of its own, not its USB2 twin; 0x3724 would be
// M3723's twin by the rule, but its twin enumerates as 0x4723.
TEST(SecondSection, AnIdAfterACameraIsNotAlwaysItsTwin) {
  // Twin ids usually follow the camera's own id by one, so a rule applied blindly would invent
  // this product. The lookup has to come back empty.
  EXPECT_EQ(Models().FindByProductId(0x3724), nullptr);
  const ModelRecord& m14ff = Rec(460);
  const ModelRecord& m1500 = Rec(461);
  EXPECT_STREQ(m1500.info.name, "M1500");
  EXPECT_STREQ(m1500.cls, "M1500");
  EXPECT_NE(m1500.factory, m14ff.factory);
  // The two flag words are merged first, so a zero result proves that neither record has either
  // USB3 bit. That makes both plain USB2 cameras, each a family of one record.
  EXPECT_EQ((m14ff.info.flag | m1500.info.flag) & (kFlagUsb3 | kFlagUsb3OverUsb2), 0u);
}

// Compares values worked out during registration with literals written by hand, so a change to the
// derivation shows up here even if the rule in RuleFrameSize were changed along with it.
TEST(SecondSection, DerivedValuesTheCatalogueStates) {
  struct Block {
    size_t index;
    uint32_t maxwidth;
    uint32_t blocksize;
  };
  // Records 368 and 369 are one family at the same width of 4096, yet the USB3 record has a block
  // of 0x80000 and its USB2 twin 0x40000. The 720 and 800 pixel families have 0x40000 in both
  // records.
  const Block blocks[] = {
      {257, 720, 0x40000},  {258, 720, 0x40000},  {259, 800, 0x40000},  {260, 800, 0x40000},
      {277, 720, 0x40000},  {278, 720, 0x40000},  {279, 720, 0x40000},  {280, 720, 0x40000},
      {418, 720, 0x40000},  {419, 720, 0x40000},  {420, 720, 0x40000},  {421, 720, 0x40000},
      {492, 800, 0x40000},  {493, 800, 0x40000},  {309, 3072, 0x40000}, {368, 4096, 0x80000},
      {369, 4096, 0x40000}, {438, 748, 95744},    {439, 748, 95744},    {440, 748, 95744},
      {441, 748, 95744},    {442, 748, 95744},
  };
  for (const Block& b : blocks) {
    EXPECT_EQ(Rec(b.index).maxwidth, b.maxwidth) << b.index;
    EXPECT_EQ(Rec(b.index).blocksize, b.blocksize) << b.index;
  }
  // Record 309 has the 0x40000 block at a width of 3072, so a narrow picture does not account for
  // it. This line pins the other half of the case: the record carries neither USB3 bit.
  EXPECT_EQ(Rec(309).info.flag & (kFlagUsb3 | kFlagUsb3OverUsb2), 0u);

  struct Frame {
    size_t index;
    uint32_t framesize;
  };
  // Records 438 and 439 differ only in where the number comes from. The derived one is 748 x 578 +
  // 8192 = 440536; the preset 928944 is kept although the rule would ask for less.
  const Frame frames[] = {
      {376, 25022976},  // 2 x 3536 x 3536 + 16384
      {486, 6936576},   // (1920 x 1200 + 8192) x 3: bit 30
      {484, 4624384},   // 2 x 1920 x 1200 + 16384
      {408, 396992},    // 720 x 540 + 8192
      {273, 91849216},  // 2 x 8176 x 5616 + 16384
      {439, 928944},    // preset
      {438, 440536},    // same size and flags, derived: 748 x 578 + 8192
      {440, 925952},  {441, 925952}, {442, 925952},  // preset
  };
  for (const Frame& f : frames) EXPECT_EQ(Rec(f.index).framesize, f.framesize) << f.index;

  struct Depth {
    size_t index;
    uint8_t maxbitdepth;
    uint32_t defectnum;
  };
  // The second number is the depth in bits, the third the defect count, which is 2n - 1 for n
  // resolutions when bit 5 is set: M14E5 has nine, so 17. Record 464 reads 16 bits although its
  // depth bit is 13, the bit that goes with 12 bits in record 257.
  const Depth depths[] = {
      {283, 10, 2}, {281, 12, 3}, {273, 12, 8},  {316, 12, 5}, {324, 12, 5}, {370, 14, 7},
      {409, 8, 3},  {466, 12, 17}, {464, 16, 1}, {465, 16, 1}, {462, 12, 1},
  };
  for (const Depth& d : depths) {
    EXPECT_EQ(Rec(d.index).maxbitdepth, d.maxbitdepth) << d.index;
    EXPECT_EQ(Rec(d.index).defectnum, d.defectnum) << d.index;
  }

  // M13FC fills eight resolutions, in its public and its legacy information.
  const ModelRecord& m13fc = Rec(273);
  // Index 7 is the eighth and last filled entry, 1360 x 720 in the sample of record 273. The zero
  // width at index 8 shows that nothing was written past the count.
  EXPECT_EQ(m13fc.info.res[7].width, 1360u);
  EXPECT_EQ(m13fc.legacy.res[7].height, 720u);
  EXPECT_EQ(m13fc.info.res[8].width, 0u);
  EXPECT_EQ(m13fc.legacy.preview, 8u);

  // CCD records gain bit 36; their legacy word keeps only the low 32 bits.
  const std::pair<size_t, uint64_t> ccd[] = {{434, 0x1080000012ULL},
                                             {438, 0x1080080014ULL},
                                             {440, 0x1100080004ULL},
                                             {442, 0x1300080004ULL}};
  for (const auto& [index, flag] : ccd) {
    EXPECT_EQ(Rec(index).info.flag, flag) << index;
    // The cast drops bits 32 and up, as the 32-bit legacy word does. For record 440, 0x1100080004
    // becomes 0x00080004, so bits 32 and 36 can be read only from the public flag.
    EXPECT_EQ(Rec(index).legacy.flag, uint32_t(flag)) << index;
  }
}

// Walks the whole section once and writes each exception as an index or family test beside the
// common value. The totals after the loop back up the conditional checks: they fail if a property
// disappears from a record together with everything that depends on it.
TEST(SecondSection, ValuesEveryRecordShares) {
  size_t mono = 0, fan = 0, cooler = 0, heater = 0, warm_target = 0, two_fields = 0;
  // Two families, M14D0 and M14AB, with both records of each. They are the ones expected to have
  // an aedelay of 4 instead of 3.
  const std::set<size_t> slow_ae = {446, 447, 448, 449};
  // Classes whose default speed is below their highest.
  const std::set<std::string_view> slower_default = {"M3723", "M4006", "M12CB", "M1388",
                                                     "M13A9", "M14A9", "M1134", "M400C"};
  for (size_t i = kFirst; i < kEnd; ++i) {
    const ModelRecord& r = Rec(i);
    // Adds the record number to any failure inside this iteration, so the checks below need no
    // message of their own.
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(r.pid2, 0);
    // Record 417 is the one camera here that answers to two product ids, 0x117C and 0x1220. The
    // lookup table at the end of the file expects both to lead to it.
    EXPECT_EQ(r.pid1, i == 417 ? 0x1220 : 0);
    EXPECT_EQ(r.variant, 1);
    EXPECT_EQ(r.expotab, nullptr);
    EXPECT_EQ(r.lowpowertime, 0u);
    // A bitwise OR is zero only when each operand is zero, so one check covers all eight defaults.
    // When it fails, the printed value does not say which field was set; look at the record
    // itself.
    EXPECT_EQ(r.defhighfullwell | r.deflowpower | r.defdenoise | r.defAntiShutter |
                  r.defReadoutMode | r.deftriggercancelmode | r.defCDS | r.defusm,
              0);
    EXPECT_EQ(r.fanstop, 1);
    EXPECT_EQ(r.denoisemax, 100);
    EXPECT_EQ(r.usmmax, 500);
    EXPECT_EQ(r.tectargetmin, -500);
    EXPECT_EQ(r.tectargetmax, 400);
    EXPECT_EQ(r.gainmin, 100);
    EXPECT_EQ(r.defgain, 100);
    // The outer parentheses are required: without them the preprocessor would take the commas
    // inside the braces as separators between macro arguments.
    EXPECT_EQ(r.triggertimeout, (TriggerTimeouts{102, 4000, 8000}));
    EXPECT_EQ(r.deffanspeed, r.info.maxfanspeed);
    // Minimum, maximum and default voltage are the same number, so the range holds a single value.
    // A record that widens it breaks this line or the next.
    EXPECT_EQ(r.tecvoltagemin, r.deftecvoltage);
    EXPECT_EQ(r.tecvoltagemax, r.deftecvoltage);
    EXPECT_TRUE(std::set<int>({0, 11, 15, 16, 53, 61}).count(r.deftecvoltage))
        << r.deftecvoltage;
    EXPECT_EQ(r.aedelay, slow_ae.count(i) != 0 ? 4u : 3u);
    // Compares two truth values, so it fails both for a listed class whose default is already its
    // highest speed and for an unlisted one whose default is lower. M3723 is listed because its
    // highest speed is 2 and its default 1.
    EXPECT_EQ(r.info.maxspeed > r.defspeed, slower_default.count(FamilyKeyOf(r)) != 0);
    // Needed beside the check above: for an unlisted class, "not greater" would also hold if the
    // default speed lay beyond the highest one.
    EXPECT_GE(r.info.maxspeed, r.defspeed);
    EXPECT_EQ(r.lutmode, i == 394 || i == 395 ? 1 : 0);
    EXPECT_EQ(r.zerooffset, i == 466 || i == 467 ? 1 : 0);
    EXPECT_EQ(r.roinum, i == 464 || i == 465 ? 8 : 0);
    EXPECT_EQ(r.lightsourcemax, i == 309 ? 100 : 0);
    // With bit 5 the count is 2n - 1, otherwise n. Nine resolutions give 17 for M14E5 and two give
    // 3 for M110F; with a single resolution both forms give 1.
    EXPECT_EQ(r.defectnum, Has(r, 5) ? 2 * r.info.preview - 1 : r.info.preview);
    // Only the first `preview` entries are in use, so the loop stops there and makes no claim
    // about the rest of the table.
    for (uint32_t k = 0; k < r.info.preview; ++k) EXPECT_EQ(r.restab[k].denominator, 1u);

    // Bit 4, bayer code 4, empty gains and an empty matrix have to appear together. Since each
    // check compares truth values, a colour record left without a calibration fails just as a mono
    // record with one does.
    const bool is_mono = Has(r, 4);
    EXPECT_EQ(is_mono, r.bayer == 4);
    EXPECT_EQ(is_mono, r.wbgain == (WhiteBalanceGains{}));
    EXPECT_EQ(is_mono, r.colormatrix == (ColorMatrix{}));
    if (!is_mono) {
      // The middle gain is the fixed reference of 256 and the outer two are set against it, as in
      // {465, 256, 498} for M147D.
      EXPECT_EQ(r.wbgain[1], 256u);
    }

    // Records with bit 17 default to a target of 200, apart from the M1471 pair, which keeps the
    // 100 that uncooled records have. Hence 50 cooled records but a warm_target of 48.
    if (Has(r, 17)) {
      ++cooler;
      if (r.deftectarget == 200) ++warm_target;
      EXPECT_EQ(r.deftectarget, FamilyKeyOf(r) == "M1471" ? 100 : 200);
    } else {
      EXPECT_EQ(r.deftectarget, 100);
    }
    mono += is_mono;
    fan += Has(r, 16);
    heater += Has(r, 39);
    EXPECT_EQ(Has(r, 39), r.heatmax == 4);
    two_fields += r.fieldnum == 2;
    // Two fields are expected for records 438 to 442 and no others. The comparison works in both
    // directions, so a neighbour such as 443 that gained a second field would fail.
    EXPECT_EQ(r.fieldnum == 2, i >= 438 && i <= 442);
  }
  EXPECT_EQ(mono, 94u);
  // 18 records of the first group, M114E and its twin in the third, and 34 of the fourth (492 to
  // 523 plus 444 and 445) make 54. That leaves none for records 309 to 367, whose own test does
  // not look at bit 16.
  EXPECT_EQ(fan, 54u);
  // Nine families of two in the first group and records 492 to 523 make 18 + 32 = 50. The second
  // group's test does not check bit 17, so this total is what rules out a cooled record there.
  EXPECT_EQ(cooler, 50u);
  EXPECT_EQ(warm_target, 48u);
  EXPECT_EQ(heater, 32u);
  EXPECT_EQ(two_fields, 5u);
}

// Asserts over records [first, last] that `bit` is set in exactly the families `keys`.
void ExpectBitIn(size_t first, size_t last, int bit, const std::set<std::string_view>& keys) {
  for (size_t i = first; i <= last; ++i)
    EXPECT_EQ(Has(Rec(i), bit), keys.count(FamilyKeyOf(Rec(i))) != 0) << "bit " << bit << ", " << i;
}

void ExpectBitEverywhere(size_t first, size_t last, int bit) {
  for (size_t i = first; i <= last; ++i)
    EXPECT_TRUE(Has(Rec(i), bit)) << "bit " << bit << ", " << i;
}

// The one depth bit of every record in [first, last]: 13 unless listed.
void ExpectDepthBits(size_t first, size_t last, const std::map<std::string_view, int>& other) {
  // Tests all four bits for each record, so a second depth bit fails as well as a missing one. A
  // record with none of them, such as 417, could pass only if its family were mapped to a number
  // outside 12 to 15.
  for (size_t i = first; i <= last; ++i) {
    const auto it = other.find(FamilyKeyOf(Rec(i)));
    const int depth = it != other.end() ? it->second : 13;
    for (int bit : {12, 13, 14, 15})
      EXPECT_EQ(Has(Rec(i), bit), bit == depth) << "bit " << bit << ", " << i;
  }
}

// Ties a registered flag to the family's driver row instead of a list of names, so changing one
// side alone fails. The first two groups use it for bit 19, the fourth for bit 20. Each family in
// the range needs a driver row, or DriverOf throws.
void ExpectBitWithIoMixin(size_t first, size_t last, int bit) {
  for (size_t i = first; i <= last; ++i)
    EXPECT_EQ(Has(Rec(i), bit), DriverOf(Rec(i)).io == IoMixin::kIoUsb) << bit << ", " << i;
}

// Bit 26 and a default of 1 must go together. Record 273, flag 0x500875B24D9, has the bit and
// defcg 1; record 257, flag 0x450831B24D9, has neither.
void ExpectConversionGainBit(size_t first, size_t last) {
  for (size_t i = first; i <= last; ++i) EXPECT_EQ(Has(Rec(i), 26), Rec(i).defcg == 1) << i;
}

TEST(SecondSection, FlagsOfTheFirstGroup) {
  // The four flag tests use the ranges 257-308, 309-367, 368-443 and 444-523, which adjoin without
  // gap or overlap. kAnchors pins the product id at both ends of each, so a shifted record is
  // caught there too.
  constexpr size_t a = 257, b = 308;
  for (int bit : {0, 24, 31}) ExpectBitEverywhere(a, b, bit);
  ExpectBitWithIoMixin(a, b, 19);
  const std::set<std::string_view> cooled = {"M139D", "M139F", "M147B", "M147D", "M13EC",
                                             "M13EE", "M13F0", "M13F2", "M13FC"};
  // In this group the four bits come as a set: a family has all of them or none. That does not
  // carry over to the fourth group, where bit 20 follows the driver's io and bit 16 also appears
  // on an uncooled family.
  for (int bit : {7, 16, 17, 20}) ExpectBitIn(a, b, bit, cooled);
  ExpectBitIn(a, b, 18, {"M147D", "M13EE", "M13F2", "M14FB"});
  ExpectBitIn(a, b, 25, {"M139D", "M139F", "M147B", "M147D", "M13EC", "M13EE", "M13F0",
                         "M13F2", "M13FC", "M14D2", "M14B2", "M14FB"});
  ExpectBitIn(a, b, 38, {"M139D", "M139F", "M147B", "M147D", "M13EC", "M13EE", "M13F0",
                         "M13F2", "M14FB", "M14B2"});
  ExpectBitIn(a, b, 5, {"M110D", "M10A9", "M14B2"});
  ExpectBitIn(a, b, 22, {"M13FC"});
  ExpectBitIn(a, b, 40, {"M13FC"});
  ExpectBitIn(a, b, 37, {"M14FB"});
  for (size_t i = a; i <= b; ++i) {
    const std::string key = FamilyKeyOf(Rec(i));
    // Written as a list of exceptions because most families here have bit 3; a new family without
    // it has to be added to the condition.
    EXPECT_EQ(Has(Rec(i), 3), key != "M3723" && key != "M4006" && key != "M4008" && key != "M10F8")
        << i;
    EXPECT_EQ(Rec(i).defskip, Has(Rec(i), 5) ? 1 : 0) << i;
  }
  ExpectDepthBits(a, b, {{"M11F8", 12}, {"M4008", 14}, {"M10F8", 14}});
  ExpectConversionGainBit(a, b);
}

TEST(SecondSection, FlagsOfTheSecondGroup) {
  constexpr size_t a = 309, b = 367;
  for (int bit : {0, 24, 31}) ExpectBitEverywhere(a, b, bit);
  for (size_t i = a; i <= b; ++i) {
    // The bit starts at record 330, M11D0, and runs to the end of this group. The third group
    // continues it up to record 407.
    EXPECT_EQ(Has(Rec(i), 18), i >= 330) << i;  // the image-processing family
    EXPECT_FALSE(Has(Rec(i), 20)) << i;
    EXPECT_EQ(Rec(i).info.ioctrol, 0u) << i;
    const std::string key = FamilyKeyOf(Rec(i));
    EXPECT_EQ(Has(Rec(i), 3), key != "M4000" && key != "M4002" && key != "M1110" && key != "M1233")
        << i;
  }
  ExpectBitWithIoMixin(a, b, 19);
  ExpectBitIn(a, b, 25, {"M136E", "M14B6", "M14BA", "M12E6", "M1343", "M14B0", "M1217",
                         "M134B", "M1314"});
  ExpectBitIn(a, b, 38, {"M14B6", "M14BA", "M14B0", "M134B"});
  ExpectBitIn(a, b, 5, {"M14B6", "M14BA"});
  ExpectBitIn(a, b, 22, {"M12E6", "M1343", "M111A", "M1217", "M134B", "M11FA", "M1388",
                         "M13A9", "M14A9", "M116A"});
  ExpectBitIn(a, b, 37, {"M136E"});
  ExpectBitIn(a, b, 43, {"M136E"});
  ExpectBitIn(a, b, 40, {"M1343"});
  // Seven families depart from bit 13. The samples show what that means for the depth: M136E and
  // M11C0 have bit 12 and read 10 bits, while M111A keeps bit 13 and reads 12.
  ExpectDepthBits(a, b, {{"M136E", 12}, {"M11C0", 12}, {"M1304", 12}, {"M1217", 12},
                         {"M134B", 12}, {"M4000", 14}, {"M1314", 14}});
  ExpectConversionGainBit(a, b);
}

TEST(SecondSection, FlagsOfTheThirdGroup) {
  constexpr size_t a = 368, b = 443;
  for (size_t i = a; i <= b; ++i) {
    const ModelRecord& r = Rec(i);
    // Record 407 is the USB2 twin of M138E, the last record with bit 18 here. The single-record
    // families from 408 on, and the pairs after them, do not have it.
    EXPECT_EQ(Has(r, 18), i <= 407) << i;
    const bool wide_ccd = i >= 440 && i <= 442;  // M804B, M804A, M805A
    // In the three wide CCD records bit 32 takes the place of bit 31. Flag 0x1100080004 of record
    // 440 shows it: bits 2, 19, 32 and 36 are set and bit 31 is clear.
    EXPECT_EQ(Has(r, 31), !wide_ccd) << i;
    EXPECT_EQ(Has(r, 32), wide_ccd) << i;
    EXPECT_EQ(Has(r, 33), i == 442) << i;
    EXPECT_FALSE(Has(r, 17)) << i;
    EXPECT_EQ(r.info.ioctrol, 0u) << i;
    // The CCD rows register bit 1 or bit 2, and the registration adds bit 36.
    const bool ccd = i >= 434;
    EXPECT_EQ(Has(r, 1), ccd && (i <= 437 || i == 443)) << i;
    EXPECT_EQ(Has(r, 2), i >= 438 && i <= 442) << i;
    // An implication: it demands bit 36 of records 434 to 443 and says nothing about the ones
    // before them.
    EXPECT_TRUE(!ccd || Has(r, 36)) << i;
  }
  ExpectBitIn(a, b, 5, {"M12C7", "M110F"});
  ExpectBitIn(a, b, 16, {"M114E"});
}

TEST(SecondSection, FlagsOfTheFourthGroup) {
  constexpr size_t a = 444, b = 523;
  for (int bit : {0, 3, 19, 24, 31}) ExpectBitEverywhere(a, b, bit);
  for (size_t i = a; i <= b; ++i) {
    const ModelRecord& r = Rec(i);
    // The cooled cameras are the tail of the section, from M13EA at record 492. Inserting a family
    // before it means moving this boundary along with the indices in the samples and lookups.
    const bool cooled = i >= 492;
    EXPECT_EQ(Has(r, 25), i != 460 && i != 461) << i;
    EXPECT_EQ(Has(r, 9), i <= 461) << i;
    for (int bit : {7, 17, 39}) EXPECT_EQ(Has(r, bit), cooled) << bit << ", " << i;
    // Records 444 and 445, M1495 and its twin, have a fan without a cooler, so bit 16 cannot join
    // bits 7, 17 and 39 in the loop above.
    EXPECT_EQ(Has(r, 16), cooled || i == 444 || i == 445) << i;
    EXPECT_EQ(r.deftec, cooled ? 1 : 0) << i;
    // Cooled records start with a heater setting of 2 or 4: M1471 uses 2 and M13EA uses 4, both
    // within the heatmax of 4 that goes with bit 39.
    EXPECT_EQ(r.defheat == 2 || r.defheat == 4, cooled) << i;
  }
  ExpectBitWithIoMixin(a, b, 20);
  ExpectBitIn(a, b, 5, {"M14E5"});
  // Bit 30 selects the three-byte branch of RuleFrameSize, so a family added to this list also
  // needs a buffer of (area + 8192) x 3.
  ExpectBitIn(a, b, 30, {"M1483", "M150D", "M1598", "M1481"});
  ExpectBitIn(a, b, 53, {"M1522"});
  ExpectBitIn(a, b, 54, {"M1511"});
}

TEST(SecondSection, LookupsByClass) {
  // 0x10AA and 0x10AB interleave two families: colour M10A8 and mono M10A9.
  EXPECT_STREQ(Rec(304).cls, "M10A8");
  // Under the usual "next id" rule 0x10A9 would be the twin of 0x10A8. The two class names show
  // that each belongs to its own camera, with twins two ids further on.
  EXPECT_STREQ(Rec(300).cls, "M10A9");
  // M12E6 and its later revision share a display name; the narrow name tells them apart.
  EXPECT_EQ(Models().FindByClass("M12E6R2"), &Rec(328));
  EXPECT_EQ(Models().FindByClass("M12E6"), &Rec(326));
  // M1343 is the key under which this test knows the family, not a class name. The camera's class
  // is M12E6R2, so a search by key finds nothing.
  EXPECT_EQ(Models().FindByClass("M1343"), nullptr);
  EXPECT_STREQ(Rec(328).info.name, "M12E6");
}

TEST(SecondSection, NarrowNames) {
  // The classes whose narrow name carries the revision suffix, with that name.
  const std::map<std::string_view, std::string_view> revisions = {
      // First group: the later class of each pair.
      {"M11F8", "M110DR2"}, {"M14D2", "M1144R2"}, {"M1172", "M10A9R2"},
      // Second group: the later class of each pair.
      {"M1343", "M12E6R2"}, {"M114C", "M111CR2"}, {"M134B", "M1217R2"}, {"M14A9", "M13A9R2"},
      // Third group: the later class of three pairs, and every CCD class but M830A.
      {"M1324", "M1312R2"}, {"M1322", "M1300R2"}, {"M1381", "M1107R2"},
      {"M8306", "M8306R1"}, {"M8307", "M8306R2"}, {"M8309", "M8306R3"},
      {"M804D", "M804DR1"}, {"M804C", "M804CR1"}, {"M804B", "M804BR1"},
      {"M804A", "M804AR1"}, {"M805A", "M804AR2"}, {"M814D", "M814DR1"},
      // Fourth group: twelve uncooled classes and every cooled one.
      {"M1495", "M1495R1"}, {"M150F", "M150FR1"}, {"M1511", "M1511R1"}, {"M14E5", "M14E5R1"},
      {"M1513", "M1513R1"}, {"M1522", "M1522R1"}, {"M1483", "M1483R1"}, {"M150D", "M150DR1"},
      {"M14EB", "M14EBR1"}, {"M1598", "M13B9R2"}, {"M1457", "M1457R1"}, {"M1481", "M1481R1"},
      {"M13EA", "M13EAR1"}, {"M14EF", "M14EFR1"}, {"M14ED", "M14EDR1"}, {"M14F7", "M14F7R1"},
      {"M14F5", "M14F5R1"}, {"M1308", "M1308R1"}, {"M130C", "M130CR1"}, {"M1416", "M1416R1"},
      {"M1414", "M1414R1"}, {"M1437", "M1437R1"}, {"M140E", "M140ER1"}, {"M141A", "M141AR1"},
      {"M1418", "M1418R1"}, {"M1471", "M1471R1"}, {"M1412", "M1412R1"}, {"M1410", "M1410R1"},
  };
  // Guards the list itself. The walk below only looks up keys of this section, so an entry that
  // belongs elsewhere would otherwise go unused without a failure.
  for (const auto& [key, cls] : revisions) {
    // The distance from record 0 gives the index, which relies on the records lying next to each
    // other in one table. A record before the section fails the lower bound and one after it the
    // upper.
    const size_t index = size_t(&FirstOfFamily(key) - &Rec(0));
    EXPECT_TRUE(index >= kFirst && index < kEnd) << key << " is another section's";
  }
  // Every record, twins included: the display name without "(USB2.0)", followed by the
  // two-character suffix in the classes above.
  std::map<std::string_view, std::string> family_of;
  for (size_t i = kFirst; i < kEnd; ++i) {
    const ModelRecord& r = Rec(i);
    const std::string key = FamilyKeyOf(r);
    SCOPED_TRACE(key + ", record " + std::to_string(i));
    std::string_view plain = r.info.name;
    // Only the USB2 twins carry this ending: "M3723(USB2.0)" shrinks to "M3723", while other names
    // pass through unchanged. The view is shortened, not the record's name.
    if (plain.ends_with("(USB2.0)")) plain.remove_suffix(std::string_view("(USB2.0)").size());
    const std::string_view cls = r.cls;
    const auto revision = revisions.find(key);
    if (revision == revisions.end()) {
      EXPECT_EQ(cls, plain);
    } else {
      EXPECT_EQ(cls, revision->second);
      // This and the size check split the name into display name and suffix: M12E6R2 has to start
      // with M12E6 and be exactly two characters longer. Equality with the list alone would not
      // tie it to the name the record shows.
      EXPECT_EQ(cls.substr(0, plain.size()), plain);
      EXPECT_EQ(cls.size(), plain.size() + 2);
    }
    // A narrow name belongs to one family.
    const auto [owner, fresh] = family_of.emplace(cls, key);
    EXPECT_EQ(owner->second, key);
  }
}

TEST(SecondSection, SharedColourCalibrations) {
  // The return type is written out because a plain lambda would deduce a value and copy the whole
  // record on each call.
  auto by_key = [](const char* key) -> const ModelRecord& { return FirstOfFamily(key); };
  // Families that register one calibration: the same matrix and the same gains.
  const std::pair<const char*, const char*> shared[] = {
      {"M1110", "M13F2"}, {"M14FB", "M13F2"}, {"M113A", "M4008"}, {"M1312", "M1324"},
      {"M14B4", "M14B8"}, {"M128D", "M1256"}, {"M1122", "M1328"}, {"M1107", "M1381"},
      {"M128C", "M1108"}, {"M804B", "M804A"}, {"M1483", "M147D"}, {"M130C", "M13EE"},
      {"M13B9", "M1598"}, {"M11E4", "M1300"},
  };
  // Order within a pair has no meaning, and pairs can chain: M1110 and M14FB are both compared
  // with M13F2, so all three must agree. Changing the calibration of one means changing its
  // partners.
  for (const auto& [a, b] : shared) {
    EXPECT_EQ(by_key(a).colormatrix, by_key(b).colormatrix) << a << " " << b;
    EXPECT_EQ(by_key(a).wbgain, by_key(b).wbgain) << a << " " << b;
  }
  // The same matrix with gains of their own.
  EXPECT_EQ(by_key("M4000").colormatrix, by_key("M111A").colormatrix);
  // M111A has the same matrix but gains of 516 and 418 in its sample, so the gains of M4000 are
  // pinned as numbers rather than compared with its partner.
  EXPECT_EQ(by_key("M4000").wbgain, (WhiteBalanceGains{514, 256, 414}));
  EXPECT_EQ(by_key("M1388").colormatrix, by_key("M12CB").colormatrix);
  EXPECT_EQ(by_key("M1388").wbgain, (WhiteBalanceGains{458, 256, 474}));
  EXPECT_EQ(by_key("M12CB").wbgain, (WhiteBalanceGains{441, 256, 414}));
  // Colour families that register the identity matrix and unit gains.
  for (const char* key : {"M1180", "M400C", "M1154", "M1100", "M114E", "M830A", "M805A",
                          "M1495", "M14D0", "M1487", "M14AE", "M14C8", "M14FF"}) {
    // Being a colour record is what sets these apart from mono ones, which hold an empty matrix
    // and empty gains. An identity matrix with gains of 256 leaves the colours as they are.
    EXPECT_EQ(by_key(key).colormatrix, (ColorMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1})) << key;
    EXPECT_EQ(by_key(key).wbgain, (WhiteBalanceGains{256, 256, 256})) << key;
  }
}

TEST(WholeCatalogue, ProductIdsAreUniqueAndFrameBuffersLargeEnough) {
  std::map<uint16_t, size_t> owner;
  for (size_t i = 0; i < Models().size(); ++i) {
    const ModelRecord& r = Rec(i);
    // All three id slots share one map, so an id reused as another record's second id is caught
    // too. Zero marks an unused slot and has to be skipped, or the second record with an empty
    // slot would count as a duplicate.
    for (uint16_t pid : {r.pid0, r.pid1, r.pid2}) {
      if (pid == 0) continue;
      const auto [it, fresh] = owner.emplace(pid, i);
      // On a clash the map still holds the first owner, so the message can name both records. The
      // stream stays in hex until told otherwise, hence the switch back to decimal before the
      // indices.
      EXPECT_TRUE(fresh) << std::hex << pid << std::dec << " in " << it->second << " and " << i;
    }
    // A preset frame buffer below the derived size would let a frame overrun it.
    // (Accessories have no frames and no buffer.)
    if ((r.info.flag & kFlagsWithoutImages) == 0) {
      // At least, not equal: a preset may be larger than the rule asks for, as with 928944 against
      // 440536 for record 439.
      EXPECT_GE(uint64_t(r.framesize), RuleFrameSize(r)) << i;
    }
  }
}

// Covers the table from record 0, whereas the section's own test sees only records 257 to 523. A
// class name here that repeats one from another section fails only in this test.
TEST(WholeCatalogue, NarrowNamesTellFamiliesApart) {
  std::map<std::string_view, std::string> family_of;
  for (size_t i = 0; i < Models().size(); ++i) {
    const std::string key = FamilyKeyOf(Rec(i));
    const auto [owner, fresh] = family_of.emplace(Rec(i).cls, key);
    EXPECT_EQ(owner->second, key) << Rec(i).cls << ", record " << i;
  }
}

// Full records picked for their special cases: a second product id (417), a preset buffer (439,
// 440), the lut mode (394), the eight ROIs (464), nine resolutions with bit 5 (466) and the
// three-byte buffer (486). The designated initialisers must keep the order in which Expected
// declares its fields. Frame sizes written as products show which branch of the rule applies: 2 x
// 720 x 540 + 16384 for record 257.
const Sample kSamples[] = {
    {257, "M139D", "M139D", 0x139D, 0,
     Expected{.flag = 0x450831B24D9, .maxspeed = 9, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 6.9f, .ypixsz = 6.9f, .deftec = 1, .defspeed = 9, .deffanspeed = 1,
              .deftecvoltage = 53, .deftectarget = 200, .tecvoltagemin = 53,
              .tecvoltagemax = 53, .gainmax = 5000, .expomin = 16, .expomax = 300000000,
              .defexpo = 2000},
     {{720, 540, 20, 1, 1}}, 2 * 720 * 540 + 16384, 0x40000, 12, 1},
    {292, "M3723(USB2.0)", "M3723", 0x4723, 0,
     Expected{.flag = 0x81002101, .maxspeed = 2, .still = 2, .xpixsz = 3.75f, .ypixsz = 3.75f,
              .bayer = 3, .supportcurve = 1, .defspeed = 1, .colormatrix = kIdentity,
              .wbgain = kUnitGains, .gainmax = 5000, .expomin = 244, .expomax = 2000000,
              .defexpo = 94000},
     {{1920, 1200, 30, 1, 1}, {960, 600, 65, 2, 1}}, 4624384, 0x40000, 12, 2},
    {273, "M13FC", "M13FC", 0x13FC, 0,
     Expected{.flag = 0x500875B24D9, .maxspeed = 2, .still = 8, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 4.63f, .ypixsz = 4.63f, .deflownoise = 1, .deftec = 1, .defcg = 1,
              .defspeed = 2, .deffanspeed = 1, .deftecvoltage = 16, .defblacklevel = 1,
              .deftectarget = 200, .tecvoltagemin = 16, .tecvoltagemax = 16, .gainmax = 5000,
              .expomin = 100, .expomax = 60000000, .defexpo = 10000},
     {{8176, 5616, 8, 1, 1},
      {4080, 2808, 30, 1, 1},
      {7408, 5556, 9, 1, 1},
      {3696, 2778, 36, 1, 1},
      {8176, 4320, 10, 1, 1},
      {4096, 2160, 34, 1, 1},
      {2048, 1080, 64, 2, 1},
      {1360, 720, 97, 3, 1}},
     91849216, 0x80000, 12, 8},
    {263, "M147D", "M147D", 0x147D, 0,
     Expected{.flag = 0x450871F24C9, .maxspeed = 9, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 9.0f, .ypixsz = 9.0f, .bayer = 1, .supportcurve = 1, .deftec = 1,
              .defcg = 1, .defspeed = 9, .deffanspeed = 1, .deftecvoltage = 16,
              .deftectarget = 200, .tecvoltagemin = 16, .tecvoltagemax = 16,
              .colormatrix = {1.636978, -0.326912, -0.310066, -0.427237, 1.981837, -0.5546,
                              0.145297, -0.739285, 1.593988},
              .wbgain = {465, 256, 498}, .gainmax = 5000, .expomin = 6, .expomax = 60000000,
              .defexpo = 2000},
     {{1600, 1100, 98, 1, 1}}, 2 * 1600 * 1100 + 16384, 0x80000, 12, 1},
    {309, "M136E", "M136E", 0x136E, 0,
     Expected{.flag = 0x82083001419, .maxspeed = 2, .still = 2, .xpixsz = 2.4f, .ypixsz = 2.4f,
              .defspeed = 2, .gainmax = 5000, .lightsourcemax = 100, .expomin = 8,
              .expomax = 15000000, .defexpo = 10000},
     {{3072, 2048, 60, 1, 1}, {1536, 1024, 60, 2, 1}}, 2 * 3072 * 2048 + 16384, 0x40000, 10, 2},
    {328, "M12E6", "M12E6R2", 0x1343, 0,
     Expected{.flag = 0x10087402459, .maxspeed = 2, .still = 8, .xpixsz = 4.63f,
              .ypixsz = 4.63f, .deflownoise = 1, .defcg = 1, .defspeed = 2, .defblacklevel = 1,
              .gainmax = 5000, .expomin = 100, .expomax = 15000000, .defexpo = 10000},
     {{8176, 5616, 8, 1, 1},
      {4080, 2808, 9, 1, 1},
      {7408, 5556, 30, 1, 1},
      {3696, 2778, 36, 1, 1},
      {8176, 4320, 10, 1, 1},
      {4096, 2160, 34, 1, 1},
      {2048, 1080, 62, 2, 1},
      {1360, 720, 86, 3, 1}},
     91849216, 0x80000, 12, 8},
    {346, "M111A", "M111A", 0x111A, 0,
     Expected{.flag = 0x81442049, .maxspeed = 2, .still = 2, .xpixsz = 2.4f, .ypixsz = 2.4f,
              .bayer = 3, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.575507, -0.44845, -0.127056, -0.282863, 1.76596, -0.483097,
                              0.107493, -0.632901, 1.525408},
              .wbgain = {516, 256, 418}, .gainmax = 5000, .expomin = 244, .expomax = 15000000,
              .defexpo = 10000},
     {{3072, 2048, 30, 1, 1}, {1536, 1024, 38, 2, 1}}, 2 * 3072 * 2048 + 16384, 0x80000, 12, 2},
    {332, "M11C0", "M11C0", 0x11C0, 0,
     Expected{.flag = 0x81041449, .maxspeed = 2, .xpixsz = 3.75f, .ypixsz = 3.75f, .bayer = 0,
              .supportcurve = 1, .defspeed = 2, .colormatrix = kIdentity, .wbgain = kUnitGains,
              .gainmax = 5000, .expomin = 30, .expomax = 15000000, .defexpo = 5000},
     {{1920, 1080, 125, 1, 1}}, 2 * 1920 * 1080 + 16384, 0x80000, 10, 1},
    {417, "M117C", "M117C", 0x117C, 0x1220,
     Expected{.flag = 0x81000009, .maxspeed = 2, .still = 2, .xpixsz = 1.62f, .ypixsz = 1.62f,
              .bayer = 1, .supportcurve = 1, .defspeed = 2, .colormatrix = kIdentity,
              .wbgain = kUnitGains, .gainmax = 5000, .expomin = 105, .expomax = 15000000,
              .defexpo = 10000},
     {{3840, 2160, 4, 1, 1}, {1920, 1080, 16, 2, 1}}, 3840 * 2160 + 8192, 0x40000, 8, 2},
    {439, "M804C", "M804CR1", 0x804C, 0,
     Expected{.flag = 0x1080080014, .maxspeed = 1, .xpixsz = 8.6f, .ypixsz = 8.3f,
              .framesize = 928944, .blocksize = 95744, .fieldnum = 2, .defspeed = 1,
              .gainmax = 500, .expomin = 203, .expomax = 3600000000u, .defexpo = 50000},
     {{748, 578, 25, 1, 1}}, 928944, 95744, 8, 1},
    {440, "M804B", "M804BR1", 0x804B, 0,
     Expected{.flag = 0x1100080004, .maxspeed = 1, .xpixsz = 8.6f, .ypixsz = 8.3f,
              .framesize = 925952, .blocksize = 95744, .defpixelformat = 9, .bayer = 1,
              .fieldnum = 2, .defspeed = 1,
              .colormatrix = {1.003128, -0.281329, 0.278201, -0.165548, 1.248416, -0.082868,
                              -0.074785, -0.279399, 1.354184},
              .wbgain = {298, 256, 480}, .gainmax = 500, .expomin = 203,
              .expomax = 3600000000u, .defexpo = 50000},
     {{748, 576, 25, 1, 1}}, 925952, 95744, 8, 1},
    {394, "M1256", "M1256", 0x1256, 0,
     Expected{.flag = 0x85042049, .maxspeed = 3, .still = 5, .xpixsz = 3.3f, .ypixsz = 3.3f,
              .bayer = 1, .supportcurve = 1, .lutmode = 1, .defcg = 1, .defspeed = 3,
              .colormatrix = kIdentity, .wbgain = kUnitGains, .gainmax = 3000, .expomin = 100,
              .expomax = 15000000, .defexpo = 50000},
     {{5280, 3954, 17, 1, 1},
      {3952, 3952, 17, 1, 1},
      {2640, 1976, 56, 2, 1},
      {1760, 1316, 67, 3, 1},
      {584, 438, 190, 9, 1}},
     2 * 5280 * 3954 + 16384, 0x80000, 12, 5},
    {368, "M11E4", "M11E4", 0x11E4, 0,
     Expected{.flag = 0x81042449, .maxspeed = 2, .still = 5, .xpixsz = 4.63f, .ypixsz = 4.63f,
              .bayer = 1, .supportcurve = 1, .defspeed = 2,
              .colormatrix = {1.636122, -0.283151, -0.352971, -0.384706, 1.974871, -0.590165,
                              0.051587, -0.559986, 1.508398},
              .wbgain = {517, 256, 432}, .gainmax = 16000, .expomin = 100, .expomax = 15000000,
              .defexpo = 10000},
     {{3704, 2778, 30, 1, 1},
      {4096, 2160, 40, 1, 1},
      {2760, 2072, 34, 1, 1},
      {2048, 1080, 65, 2, 1},
      {1360, 720, 85, 3, 1}},
     2 * 4096 * 2778 + 16384, 0x80000, 12, 5},
    {464, "M1511", "M1511R1", 0x1511, 0,
     Expected{.flag = 0x40045087182459, .maxspeed = 9, .ioctrol = 3, .xpixsz = 9.0f,
              .ypixsz = 9.0f, .defcg = 1, .defspeed = 9, .roinum = 8, .defHdrK = 393,
              .defHdrB = 47, .defHdrThreshold = 4000, .gainmax = 5000, .expomin = 1,
              .expomax = 15000000, .defexpo = 2000},
     {{1600, 1100, 180, 1, 1}}, 2 * 1600 * 1100 + 16384, 0x80000, 16, 1},
    {466, "M14E5", "M14E5R1", 0x14E5, 0,
     Expected{.flag = 0x45083582079, .maxspeed = 9, .ioctrol = 3, .xpixsz = 5.86f,
              .ypixsz = 5.86f, .defskip = 1, .zerooffset = 1, .defspeed = 9,
              .defblacklevel = 1, .gainmax = 4800, .expomin = 15, .expomax = 15000000,
              .defexpo = 2000},
     {{1920, 1200, 82, 1, 1},
      {960, 1200, 128, 1, 1},
      {480, 1200, 128, 1, 1},
      {1920, 600, 128, 1, 1},
      {960, 600, 128, 2, 1},
      {480, 600, 128, 1, 1},
      {1920, 300, 128, 1, 1},
      {960, 300, 128, 1, 1},
      {480, 300, 128, 4, 1}},
     2 * 1920 * 1200 + 16384, 0x80000, 12, 17},
    {492, "M13EA", "M13EAR1", 0x13EA, 0,
     Expected{.flag = 0x5C8871B84D9, .maxspeed = 9, .still = 2, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 16.0f, .ypixsz = 16.0f, .deftec = 1, .defspeed = 9, .deffanspeed = 1,
              .deftecvoltage = 61, .deftectarget = 200, .tecvoltagemin = 61,
              .tecvoltagemax = 61, .gainmax = 1600, .heatmax = 4, .defheat = 4, .expomin = 27,
              .expomax = 1000000000, .defexpo = 10000},
     {{800, 600, 60, 1, 1}, {400, 300, 60, 2, 1}}, 2 * 800 * 600 + 16384, 0x40000, 16, 2},
    {518, "M1471", "M1471R1", 0x1471, 0,
     Expected{.flag = 0x4C0871F24C9, .maxspeed = 9, .still = 5, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 3.3f, .ypixsz = 3.3f, .bayer = 1, .supportcurve = 1, .deftec = 1,
              .defcg = 1, .defspeed = 9, .deffanspeed = 1, .deftecvoltage = 61,
              .deftectarget = 100, .tecvoltagemin = 61, .tecvoltagemax = 61,
              .colormatrix = kIdentity, .wbgain = kUnitGains, .gainmax = 2000, .heatmax = 4,
              .defheat = 2, .expomin = 100, .expomax = 3600000000u, .defexpo = 10000},
     {{5280, 3954, 5, 1, 1},
      {3952, 3952, 5, 1, 1},
      {2640, 1976, 15, 2, 1},
      {1760, 1316, 30, 3, 1},
      {576, 438, 215, 9, 1}},
     2 * 5280 * 3954 + 16384, 0x80000, 12, 5},
    {486, "M13B9", "M13B9R2", 0x1598, 0,
     Expected{.flag = 0x50C31C2049, .maxspeed = 9, .ioctrol = 3, .xpixsz = 5.86f,
              .ypixsz = 5.86f, .bayer = 1, .supportcurve = 1, .defspeed = 9,
              .colormatrix = {1.612665, -0.296923, -0.315742, -0.419163, 1.933209, -0.514046,
                              0.132316, -0.67096, 1.538644},
              .wbgain = {457, 256, 482}, .gainmax = 4800, .expomin = 42, .expomax = 15000000,
              .defexpo = 2000},
     {{1920, 1200, 30, 1, 1}}, 6936576, 0x80000, 12, 1},
};

// Index and product id at both ends of the four flag groups. The closing ids are those of USB2
// twins where the last family has one: 0x10F9 follows M10F8 and 0x1411 follows M1410.
const catalogue_test::Anchor kAnchors[] = {{257, 0x139D}, {308, 0x10F9}, {309, 0x136E}, {367, 0x116B},
                                           {368, 0x11E4}, {443, 0x814D}, {444, 0x1495}, {523, 0x1411}};
// Records per family, then the number of such families: 23 x 1 + 122 x 2 = 267, the size of the
// section. A family added to kFamilies changes one of these counts.
const catalogue_test::FamilyCount kFamilyCounts[] = {{1, 23}, {2, 122}};
// The pairs whose twin id is not the camera's id plus one: 0x4723 for 0x3723, and two ids further
// on for the interleaved 0x10A8 and 0x10A9.
const catalogue_test::TwinId kTwinIds[] = {{0x3723, 0x4723}, {0x10A9, 0x10AB}, {0x10A8, 0x10AA}};
// The USB3 families narrower than 1024 pixels.
const char* const kNarrow[] = {"M139D", "M139F", "M116E", "M1170", "M117E", "M1180", "M13EA"};
// Product ids with the record each must lead to, some with the display name as well. Record 417
// appears under both of its ids, and 0x14FF and 0x1500 lead to different records.
const catalogue_test::Lookup kLookups[] = {
    {0x139E, 258}, {0x4723, 292, "M3723(USB2.0)"}, {0x10AB, 300}, {0x10AA, 304}, {0x117C, 417},
    {0x1220, 417}, {0x11E5, 369}, {0x14FF, 460},   {0x1500, 461}, {0x1512, 465},
    {0x13EA, 492}, {0x1496, 445}, {0x1411, 523},   {0x136E, 309}};
const uint16_t kUnknownIds[] = {0x3724};
// A display name, then the keys of the families that show it. M1598, for example, shows M13B9, and
// only its class M13B9R2 tells it from the other.
const catalogue_test::NameGroup kNameGroups[] = {
    {"M110D", {"M110D", "M11F8"}},          {"M1144", {"M1144", "M14D2"}},
    {"M10A9", {"M10A9", "M1172"}},          {"M12E6", {"M12E6", "M1343"}},
    {"M111C", {"M111C", "M114C"}},          {"M1217", {"M1217", "M134B"}},
    {"M13A9", {"M13A9", "M14A9"}},          {"M1312", {"M1312", "M1324"}},
    {"M1300", {"M1300", "M1322"}},          {"M1107", {"M1107", "M1381"}},
    {"M8306", {"M8306", "M8307", "M8309"}}, {"M804A", {"M804A", "M805A"}},
    {"M13B9", {"M13B9", "M1598"}},          {"M1495", {"M1495"}},
    {"M1457", {"M1457"}},
};

}  // namespace

// Defined after the unnamed namespace closes, because a function declared in catalogue_test must
// be defined in a namespace that encloses it. The tables it hands out stay private to this file.
std::span<const catalogue_test::CataloguePart> catalogue_test::SecondSectionParts() {
  // Static, because the returned span only points at the array and must remain valid after the
  // call. The twins count has to match the 122 two-record families in kFamilyCounts.
  static const CataloguePart parts[] = {{
      .name = "SecondSection",
      .first = kFirst,
      .end = kEnd,
      .families = kFamilies,
      .anchors = kAnchors,
      .family_counts = kFamilyCounts,
      .twins = 122,
      .twin_ids = kTwinIds,
      .narrow = kNarrow,
      .lookups = kLookups,
      .unknown_ids = kUnknownIds,
      .name_groups = kNameGroups,
      .others_show_their_key = true,
      .samples = kSamples,
  }};
  return parts;
}

}  // namespace ostrel
