// The fourth section of the catalogue: records 774 to 1020.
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
using catalogue_test::kIdentity;
using catalogue_test::kUnitGains;
using catalogue_test::Rec;
using catalogue_test::Sample;

constexpr size_t kFirst = 774;
constexpr size_t kEnd = 1021;  // one past the last record of the section

using Family = catalogue_test::FamilyRecords;

// Every family of the section in registration order: one record for a USB2 camera,
// two for a USB3 camera and its twin (or M1219's two USB2 variants), four for a camera
// registered under two names or as two hardware variants, each with its twin.
const Family kFamilies[] = {
    {774, "M10FF", 1}, {775, "M10FE", 1}, {776, "M1219", 2}, {778, "M1371", 4},
    {782, "M14D7", 2}, {784, "M10B9", 1}, {785, "M1310", 2}, {787, "M1447", 2},
    {789, "M12D4", 2}, {791, "M1306", 2}, {793, "M140C", 2}, {795, "M1351", 2},
    {797, "M1491", 2}, {799, "M1353", 2}, {801, "M1493", 2}, {803, "M12DA", 2},
    {805, "M1335", 2}, {807, "M1384", 2}, {809, "M12D8", 2}, {811, "M133B", 2},
    {813, "M149F", 2}, {815, "M1341", 2}, {817, "M131A", 2}, {819, "M1382", 2},
    {821, "M1373", 2}, {823, "M1316", 2}, {825, "M12EE", 2}, {827, "M12F0", 2},
    {829, "M12F2", 2}, {831, "M12EC", 2}, {833, "M12E8", 2}, {835, "M12EA", 2},
    {837, "M12F6", 2}, {839, "M1449", 2}, {841, "M12BD", 2}, {843, "M12D1", 2},
    {845, "M143B", 2}, {847, "M1318", 2}, {849, "M12C1", 2}, {851, "M12B9", 2},
    {853, "M138C", 2}, {855, "M1251", 1}, {856, "M1264", 2}, {858, "M10C1", 2},
    {860, "M1596", 2}, {862, "M120B", 4}, {866, "M10C8", 4}, {870, "M125C", 4},
    {874, "M10C7", 2}, {876, "M10CA", 4}, {880, "M125E", 4}, {884, "M1268", 2},
    {886, "M1266", 2}, {888, "M1209", 4}, {892, "M120D", 2}, {894, "M123F", 4},
    {898, "M1260", 4}, {902, "M123D", 4}, {906, "M1262", 4}, {910, "M1455", 2},
    {912, "M126A", 2}, {914, "M11C4", 2}, {916, "M128A", 2}, {918, "M1288", 2},
    {920, "M1227", 2}, {922, "M1225", 2}, {924, "M12A5", 2}, {926, "M1223", 2},
    {928, "M1221", 2}, {930, "M1286", 2}, {932, "M148B", 2}, {934, "M1284", 2},
    {936, "M1489", 2}, {938, "M122B", 2}, {940, "M122D", 2}, {942, "M1293", 2},
    {944, "M154C", 2}, {946, "M122F", 2}, {948, "M1231", 2}, {950, "M128F", 2},
    {952, "M1291", 2}, {954, "M1207", 1}, {955, "M1156", 2}, {957, "M1158", 2},
    {959, "M11D4", 2}, {961, "M101D", 2}, {963, "M1022", 2}, {965, "M1021", 2},
    {967, "M124F", 4}, {971, "M14F3", 2}, {973, "M124B", 2}, {975, "M1247", 2},
    {977, "M13E6", 2}, {979, "M1243", 2}, {981, "M11FF", 2}, {983, "M121C", 2},
    {985, "M1064", 2}, {987, "M11F4", 2}, {989, "M1063", 2}, {991, "M11F0", 2},
    {993, "M11F2", 2}, {995, "M11EE", 2}, {997, "M1422", 2}, {999, "M1116", 2},
    {1001, "M1420", 2}, {1003, "M125A", 2}, {1005, "M146D", 2}, {1007, "M12AB", 2},
    {1009, "M12E4", 2}, {1011, "M12E0", 2}, {1013, "M146B", 2}, {1015, "M12E2", 2},
    {1017, "M1469", 2}, {1019, "M1332", 2}
};

const Family& FamilyOf(std::string_view key) { return catalogue_test::FindFamily(kFamilies, key); }

const ModelRecord& First(std::string_view key) { return Rec(FamilyOf(key).index); }
bool IsMono(const ModelRecord& r) { return (r.info.flag & kFlagMono) != 0; }

std::set<std::string> Keys(std::initializer_list<const char*> keys) {
  return {keys.begin(), keys.end()};
}

// Families of [begin, end) whose first record satisfies `pred`.
template <typename Pred>
std::set<std::string> FamiliesWhere(size_t begin, size_t end, Pred pred) {
  std::set<std::string> keys;
  for (const Family& f : kFamilies)
    if (f.index >= begin && f.index < end && pred(Rec(f.index))) keys.insert(f.key);
  return keys;
}

// A second hardware variant, its name and its I/O lines; the ids are lookups of the part.
TEST(FourthSection, HardwareVariantsAndTheirBlocks) {
  EXPECT_EQ(Rec(777).variant, 2);
  EXPECT_STREQ(Rec(777).info.name, Rec(776).info.name);
  EXPECT_STREQ(Rec(779).info.name, "M1371-B");
  EXPECT_EQ(Rec(863).variant, 2);
  EXPECT_EQ(Rec(863).info.ioctrol, 3u);
  EXPECT_EQ(Rec(862).info.ioctrol, 4u);
  EXPECT_EQ(Rec(889).variant, 2);
  EXPECT_EQ(Rec(889).info.ioctrol, 3u);
  EXPECT_EQ(Rec(962).blocksize, 262144u);
  EXPECT_EQ(Rec(982).blocksize, 262144u);
  EXPECT_EQ(Rec(786).blocksize, 0x40000u);
  EXPECT_STREQ(Rec(968).info.name, "M124F-B");
  EXPECT_STREQ(Rec(970).info.name, "M124F-B(USB2.0)");
  EXPECT_EQ(Rec(968).variant, 2);
  EXPECT_EQ(Rec(970).variant, 2);
}

// The families' sizes and depths are rows of the part (family_values).
TEST(FourthSection, DerivedSizesTheRowsState) {
  EXPECT_EQ(First("M11FF").maxwidth, 4096u);
  EXPECT_EQ(First("M11FF").maxheight, 2778u);
  // The third group's range of sizes and depths: 10 bits in two rows, 12 in the others.
  for (size_t i = 884; i < 938; ++i) {
    const std::string key = Rec(i).cls;
    EXPECT_EQ(Rec(i).maxbitdepth, key == "M1209" || key == "M120D" ? 10 : 12) << i;
    EXPECT_GE(Rec(i).framesize, 1008384u) << i;
    EXPECT_LE(Rec(i).framesize, 39706624u) << i;
  }
  // The CCDs of the section carry bit 36 from bit 1.
  for (const char* key : {"M11D4", "M101D", "M1022", "M1021"})
    EXPECT_NE(First(key).info.flag & kFlagCcdMarker, 0u) << key;
  EXPECT_EQ(First("M11D4").info.flag, 0x10811B44C2u);
  // Defect counts with the bin-and-skip modes.
  EXPECT_EQ(First("M1351").defectnum, 5u);
  EXPECT_EQ(First("M1491").defectnum, 5u);
  EXPECT_EQ(First("M10C1").defectnum, 3u);
}

TEST(FourthSection, RowWideFacts) {
  const std::set<std::string> slow = Keys({"M1310", "M12F6", "M1156"});
  for (size_t i = kFirst; i < kEnd; ++i) {
    const ModelRecord& r = Rec(i);
    const std::string key = r.cls;
    SCOPED_TRACE(key);
    EXPECT_EQ(r.deffanspeed, r.info.maxfanspeed);
    if (key == "M138C") {
      EXPECT_EQ(r.tecvoltagemin, 10);
      EXPECT_EQ(r.tecvoltagemax, 60);
      EXPECT_EQ(r.deftecvoltage, 24);
      EXPECT_EQ(r.aedelay, 0u);  // stored as given: step only on frames that carry the values
    } else {
      EXPECT_EQ(r.tecvoltagemin, r.deftecvoltage);
      EXPECT_EQ(r.tecvoltagemax, r.deftecvoltage);
      EXPECT_EQ(r.aedelay, 3u);
    }
    if (slow.count(key) != 0) {
      EXPECT_LT(r.defspeed, r.info.maxspeed);
    } else {
      EXPECT_EQ(r.defspeed, r.info.maxspeed);
    }
    // The cooler is on at start exactly where there is one.
    EXPECT_EQ(r.deftec == 1, (r.info.flag & 0x20000ULL) != 0);
    EXPECT_EQ(r.lowpowertime, key == "M12EA" ? 5000000u : 0u);
    EXPECT_EQ(r.deflowpower, key == "M12EA" ? 1 : 0);
    // Monochrome <=> no colour filter <=> no colour data.
    const bool none = r.colormatrix == ColorMatrix{} && r.wbgain == WhiteBalanceGains{};
    EXPECT_EQ(IsMono(r), r.bayer == 4);
    EXPECT_EQ(IsMono(r), none);
    if (!IsMono(r)) {
      EXPECT_EQ(r.wbgain[1], 256u);
    }
    EXPECT_EQ(r.pid2, 0);
    EXPECT_EQ(r.expotab, nullptr);
    EXPECT_EQ(r.lutmode, 0);
  }
  EXPECT_EQ(First("M1310").defspeed, 2u);
  EXPECT_EQ(First("M12F6").defspeed, 2u);
  EXPECT_EQ(First("M1156").defspeed, 1u);
  // Still counts: three rows of the third group offer stills; twelve rows of the last
  // group none.
  const auto third =
      FamiliesWhere(884, 938, [](const ModelRecord& r) { return r.info.still != 0; });
  EXPECT_EQ(third, Keys({"M11C4", "M1227", "M1225"}));
  EXPECT_EQ(FamiliesWhere(981, 1021, [](const ModelRecord& r) { return r.info.still != 0; }),
            Keys({"M11FF", "M121C", "M11F4", "M11EE", "M1422", "M1116", "M1420", "M146D"}));
  // I/O mix-in in the driver but no I/O line in the record.
  for (const char* key : {"M1449", "M143B"}) {
    EXPECT_EQ(First(key).info.ioctrol, 0u) << key;
    EXPECT_EQ(FindFamilyDriver(key)->io, IoMixin::kIoUsb) << key;
  }
}

// A family's records that differ from a typed sample only in name, ids, flag word,
// hardware variant, I/O lines and transfer block.
struct Variant {
  size_t index;
  const char* name;
  uint16_t pid;
  uint64_t flag;
  uint16_t variant;
  uint32_t ioctrol;
  uint32_t blocksize;
};

std::vector<Sample> WithVariants(const Sample& base, std::initializer_list<Variant> variants) {
  std::vector<Sample> out{base};
  for (const Variant& v : variants) {
    Sample s = base;
    s.index = v.index;
    s.name = v.name;
    s.pid0 = v.pid;
    s.pid1 = 0;
    s.values.flag = v.flag;
    s.values.variant = v.variant;
    s.values.ioctrol = v.ioctrol;
    s.blocksize = v.blocksize;
    out.push_back(s);
  }
  return out;
}

constexpr ColorMatrix kMatrixM1371 = {1.612665, -0.296923, -0.315742, -0.419163, 1.933209,
                                      -0.514046, 0.132316, -0.67096, 1.538644};
constexpr ColorMatrix kMatrixM1310 = {1.602696, -0.432644, -0.170052, -0.356758, 1.757899,
                                      -0.401142, 0.121065, -0.757834, 1.636769};
constexpr ColorMatrix kMatrixM1251 = {1.401976, -0.343364, -0.058612, -0.229086, 1.352875,
                                      -0.123788, 0.145635, -0.683079, 1.537444};
constexpr ColorMatrix kMatrixM10C1 = {1.435878, -0.262339, -0.173539, -0.267113, 1.464192,
                                      -0.197079, 0.097605, -0.607669, 1.510064};
constexpr ColorMatrix kMatrixM1209 = {1.237851, -0.25444, 0.016588, -0.284764, 1.440001,
                                      -0.155237, 0.109099, -0.611869, 1.50277};
constexpr ColorMatrix kMatrixM11C4 = {1.623962, -0.55733, -0.066632, -0.269737, 1.727136,
                                      -0.457399, 0.125178, -0.725899, 1.600721};
constexpr ColorMatrix kMatrixM1455 = {1.502132, -0.405212, -0.09692, -0.30404, 1.659722,
                                      -0.355681, 0.142064, -0.673373, 1.531308};
constexpr ColorMatrix kMatrixM1266 = {1.642039, -0.54139, -0.100649, -0.300427, 1.743467,
                                      -0.443041, 0.212152, -0.895449, 1.683297};
constexpr ColorMatrix kMatrixM101D = {1.47234, -0.482594, 0.010254, -0.233591, 1.405095,
                                      -0.171505, 0.189322, -0.81178, 1.622458};
constexpr ColorMatrix kMatrixM1207 = {1.552267, -0.517315, -0.034953, -0.304876, 1.656014,
                                      -0.351138, 0.08591, -0.994807, 1.908897};
constexpr ColorMatrix kMatrixM146D = {1.827384, -0.596987, -0.230398, -0.394419, 1.95182,
                                      -0.557401, 0.122981, -0.70321, 1.580229};

std::vector<Sample> Samples() {
  std::vector<Sample> all;
  auto add = [&all](const std::vector<Sample>& more) {
    all.insert(all.end(), more.begin(), more.end());
  };
  add({{774, "M10FF", "M10FF", 0x10FF, 0x1368,
        Expected{.flag = 0x85682219, .maxspeed = 2, .xpixsz = 2.9f, .ypixsz = 2.9f, .defcg = 1,
                 .defspeed = 2, .defblacklevel = 1, .gainmax = 5000, .expomin = 105,
                 .expomax = 1000000000, .defexpo = 10000},
        {{1920, 1080, 16, 1, 1}}, 2 * 1920 * 1080 + 16384, 0x40000, 12, 1}});
  add(WithVariants(
      {776, "M1219", "M1219", 0x1219, 0,
       Expected{.flag = 0x84682209, .maxspeed = 2, .xpixsz = 2.9f, .ypixsz = 2.9f, .bayer = 1,
                .defcg = 1, .defspeed = 2, .colormatrix = kIdentity, .wbgain = kUnitGains,
                .gainmax = 5000, .expomin = 105, .expomax = 1000000000, .defexpo = 10000},
       {{1920, 1080, 18, 1, 1}}, 2 * 1920 * 1080 + 16384, 0x40000, 12, 1},
      {{777, "M1219", 0x1369, 0x87682209, 2, 0, 0x40000}}));
  add(WithVariants(
      {778, "M1371", "M1371", 0x1371, 0,
       Expected{.flag = 0x5083182049, .maxspeed = 9, .ioctrol = 4, .xpixsz = 5.86f,
                .ypixsz = 5.86f, .bayer = 1, .supportcurve = 1, .defspeed = 9,
                .colormatrix = kMatrixM1371, .wbgain = {457, 256, 482}, .gainmax = 4800,
                .expomin = 42, .expomax = 15000000, .defexpo = 2000},
       {{1920, 1200, 30, 1, 1}}, 2 * 1920 * 1200 + 16384, 0x80000, 12, 1},
      {{779, "M1371-B", 0x136F, 0x50831C2049, 2, 4, 0x80000},
       {780, "M1371(USB2.0)", 0x1372, 0x5083182109, 1, 4, 0x40000},
       {781, "M1371-B(USB2.0)", 0x1370, 0x50831C2109, 2, 4, 0x40000}}));
  add({{813, "M133B", "M149F", 0x149F, 0,
        Expected{.flag = 0x80010087182459, .maxspeed = 3, .ioctrol = 4, .xpixsz = 6.5f,
                 .ypixsz = 6.5f, .defspeed = 3, .defHdrK = 2359, .defHdrB = 2657,
                 .defHdrThreshold = 4000, .gainmax = 2100, .expomin = 12,
                 .expomax = 300000000, .defexpo = 10000},
        {{2048, 2048, 43, 1, 1}, {1024, 1024, 43, 2, 1}}, 8404992, 0x80000, 16, 2},
       {785, "M1310", "M1310", 0x1310, 0,
        Expected{.flag = 0x400871F24C9, .maxspeed = 4, .still = 2, .maxfanspeed = 1,
                 .ioctrol = 4, .xpixsz = 2.9f, .ypixsz = 2.9f, .bayer = 1, .supportcurve = 1,
                 .deftec = 1, .defcg = 1, .defspeed = 2, .deffanspeed = 1,
                 .deftecvoltage = 61, .deftectarget = 200, .tecvoltagemin = 61,
                 .tecvoltagemax = 61, .colormatrix = kMatrixM1310, .wbgain = {432, 256, 421},
                 .gainmax = 5000, .expomin = 100, .expomax = 1000000000, .defexpo = 10000},
        {{3840, 2160, 43, 1, 1}, {1920, 1080, 62, 2, 1}}, 2 * 3840 * 2160 + 16384, 0x80000,
        12, 2}});
  add(WithVariants(
      {862, "M120B", "M120B", 0x120B, 0,
       Expected{.flag = 0x5081182459, .maxspeed = 9, .ioctrol = 4, .xpixsz = 3.45f,
                .ypixsz = 3.45f, .defspeed = 9, .gainmax = 5000, .expomin = 15,
                .expomax = 15000000, .defexpo = 2000},
       {{1440, 1080, 160, 1, 1}, {720, 540, 160, 2, 1}}, 2 * 1440 * 1080 + 16384, 0x80000, 12,
       2},
      {{863, "M120B", 0x126E, 0x5083182459, 2, 3, 0x80000},
       {864, "M120B(USB2.0)", 0x120C, 0x5081182519, 1, 4, 0x40000},
       {865, "M120B(USB2.0)", 0x126F, 0x5083182519, 2, 3, 0x40000}}));
  add({{853, "M138C", "M138C", 0x138C, 0,
        Expected{.flag = 0x580875E84D9, .maxspeed = 2, .still = 6, .ioctrol = 4,
                 .xpixsz = 3.76f, .ypixsz = 3.76f, .aedelay = 0, .deflownoise = 1,
                 .deftec = 1, .defcg = 1, .defspeed = 2, .deftecvoltage = 24,
                 .defblacklevel = 1, .tecvoltagemin = 10, .tecvoltagemax = 60,
                 .gainmax = 12800, .heatmax = 4, .defheat = 4, .expomin = 150,
                 .expomax = 120000000, .defexpo = 10000},
        {{9552, 6336, 6, 1, 1}, {4776, 3168, 6, 2, 1}, {4776, 3168, 8, 2, 1},
         {3184, 2112, 18, 3, 1}, {2388, 1584, 18, 4, 1}, {1592, 1056, 55, 6, 1}},
        2 * 9552 * 6336 + 16384, 0x80000, 16, 6},
       {835, "M12EA", "M12EA", 0x12EA, 0,
        Expected{.flag = 0x180875F84D9, .maxspeed = 2, .still = 4, .maxfanspeed = 4,
                 .ioctrol = 4, .xpixsz = 3.76f, .ypixsz = 3.76f, .lowpowertime = 5000000,
                 .deflowpower = 1, .deftec = 1, .defcg = 1, .defspeed = 2, .deffanspeed = 4,
                 .deftecvoltage = 140, .defblacklevel = 1, .tecvoltagemin = 140,
                 .tecvoltagemax = 140, .gainmax = 10000, .heatmax = 4, .defheat = 4,
                 .expomin = 150, .expomax = 3600000000u, .defexpo = 10000},
        {{9568, 6380, 6, 1, 1}, {4784, 3190, 25, 2, 1}, {3184, 2124, 55, 3, 1},
         {1040, 706, 191, 9, 1}},
        122104064, 0x80000, 16, 4},
       {855, "M1251", "M1251", 0x1251, 0,
        Expected{.flag = 0x81000001, .maxspeed = 2, .xpixsz = 2.9f, .ypixsz = 2.9f, .bayer = 1,
                 .supportcurve = 1, .defspeed = 2, .colormatrix = kMatrixM1251,
                 .wbgain = {450, 256, 450}, .gainmax = 5000, .expomin = 105,
                 .expomax = 15000000, .defexpo = 10000},
        {{1920, 1080, 16, 1, 1}}, 2081792, 0x40000, 8, 1},
       {858, "M10C1", "M10C1", 0x10C1, 0,
        Expected{.flag = 0x81002069, .maxspeed = 2, .xpixsz = 3.75f, .ypixsz = 3.75f,
                 .bayer = 1, .supportcurve = 1, .defskip = 1, .defspeed = 2,
                 .colormatrix = kMatrixM10C1, .wbgain = {457, 256, 457}, .gainmax = 5000,
                 .expomin = 105, .expomax = 15000000, .defexpo = 10000},
        {{1280, 960, 60, 1, 1}, {640, 480, 60, 2, 1}}, 2 * 1280 * 960 + 16384, 0x80000, 12, 3}});
  add(WithVariants(
      {888, "M1209", "M1209", 0x1209, 0,
       Expected{.flag = 0x50811C1449, .maxspeed = 9, .ioctrol = 4, .xpixsz = 3.45f,
                .ypixsz = 3.45f, .bayer = 1, .supportcurve = 1, .defspeed = 9,
                .colormatrix = kMatrixM1209, .wbgain = {456, 256, 493}, .gainmax = 5000,
                .expomin = 15, .expomax = 15000000, .defexpo = 2000},
       {{1440, 1080, 227, 1, 1}, {720, 540, 227, 2, 1}}, 2 * 1440 * 1080 + 16384, 0x80000, 10,
       2},
      {{889, "M1209", 0x127A, 0x50831C1449, 2, 3, 0x80000},
       {890, "M1209(USB2.0)", 0x120A, 0x50811C1509, 1, 4, 0x40000},
       {891, "M1209(USB2.0)", 0x127B, 0x50831C1509, 2, 3, 0x40000}}));
  add({{914, "M11C4", "M11C4", 0x11C4, 0,
        Expected{.flag = 0x810C2041, .maxspeed = 3, .still = 4, .xpixsz = 1.85f,
                 .ypixsz = 1.85f, .bayer = 3, .supportcurve = 1, .defspeed = 3,
                 .colormatrix = kMatrixM11C4, .wbgain = {520, 256, 413}, .gainmax = 5000,
                 .expomin = 244, .expomax = 15000000, .defexpo = 10000},
        {{4000, 3000, 25, 1, 1}, {2048, 1080, 30, 2, 1}, {2000, 1500, 30, 2, 1},
         {1280, 1000, 30, 3, 1}},
        2 * 4000 * 3000 + 16384, 0x80000, 12, 4},
       {910, "M1262", "M1455", 0x1455, 0,
        Expected{.flag = 0x450831C2449, .maxspeed = 9, .ioctrol = 3, .xpixsz = 3.45f,
                 .ypixsz = 3.45f, .bayer = 1, .supportcurve = 1, .defspeed = 9,
                 .colormatrix = kMatrixM1455, .wbgain = {448, 256, 493}, .gainmax = 5000,
                 .expomin = 15, .expomax = 15000000, .defexpo = 2000},
        {{2448, 2048, 35, 1, 1}, {1216, 1018, 35, 2, 1}}, 2 * 2448 * 2048 + 16384, 0x80000,
        12, 2},
       {886, "M1266", "M1266", 0x1266, 0,
        Expected{.flag = 0x50811C2449, .maxspeed = 9, .ioctrol = 4, .xpixsz = 9.0f,
                 .ypixsz = 9.0f, .bayer = 1, .supportcurve = 1, .defspeed = 9,
                 .colormatrix = kMatrixM1266, .wbgain = {468, 256, 466}, .gainmax = 5000,
                 .expomin = 6, .expomax = 15000000, .defexpo = 2000},
        {{800, 620, 166, 1, 1}}, 1008384, 0x40000, 12, 1}});
  add(WithVariants(
      {967, "M124F", "M124F", 0x124F, 0,
       Expected{.flag = 0x10870B24D9, .maxspeed = 2, .maxfanspeed = 1, .xpixsz = 9.0f,
                .ypixsz = 9.0f, .deftec = 1, .defcg = 1, .defspeed = 2, .deffanspeed = 1,
                .deftecvoltage = 61, .tecvoltagemin = 61, .tecvoltagemax = 61,
                .gainmax = 25000, .expomin = 15, .expomax = 1000000000, .defexpo = 10000},
       {{1600, 1100, 94, 1, 1}}, 2 * 1600 * 1100 + 16384, 524288, 12, 1},
      {{968, "M124F-B", 0x129F, 0x10870B24D9, 2, 0, 524288},
       {969, "M124F(USB2.0)", 0x1250, 0x10870B2599, 1, 0, 262144},
       {970, "M124F-B(USB2.0)", 0x12A0, 0x10870B2599, 2, 0, 262144}}));
  add({{961, "M101D", "M101D", 0x101D, 0,
        Expected{.flag = 0x10811B44C2, .maxspeed = 1, .maxfanspeed = 4, .ioctrol = 4,
                 .xpixsz = 3.69f, .ypixsz = 3.69f, .defpixelformat = 3, .bayer = 1,
                 .supportcurve = 1, .deftec = 1, .defspeed = 1, .deffanspeed = 4,
                 .deftecvoltage = 106, .tecvoltagemin = 106, .tecvoltagemax = 106,
                 .colormatrix = kMatrixM101D, .wbgain = {379, 256, 408}, .gainmax = 4300,
                 .expomin = 60, .expomax = 3600000000u, .defexpo = 100000},
        {{3388, 2712, 7, 1, 1}, {1694, 1356, 7, 2, 1}}, 2 * 3388 * 2712 + 16384, 0x80000, 14,
        2},
       {954, "M1207", "M1207", 0x1207, 0,
        Expected{.flag = 0x80000001, .maxspeed = 2, .xpixsz = 3.75f, .ypixsz = 3.75f,
                 .bayer = 1, .supportcurve = 1, .defspeed = 2, .colormatrix = kMatrixM1207,
                 .wbgain = {394, 256, 317}, .gainmax = 500, .expomin = 100,
                 .expomax = 2000000, .defexpo = 10000},
        {{1280, 960, 20, 1, 1}, {1280, 720, 20, 1, 1}}, 1236992, 0x40000, 8, 2},
       {938, "M122B", "M122B", 0x122B, 0,
        Expected{.flag = 0x887182059, .maxspeed = 3, .ioctrol = 4, .xpixsz = 6.5f,
                 .ypixsz = 6.5f, .defspeed = 3, .gainmax = 2100, .expomin = 150,
                 .expomax = 60000000, .defexpo = 10000},
        {{2048, 2046, 70, 1, 1}, {1024, 1022, 70, 2, 1}}, 8396800, 0x80000, 12, 2},
       {977, "M1247", "M13E6", 0x13E6, 0,
        Expected{.flag = 0x4D0830B24D9, .maxspeed = 9, .still = 2, .maxfanspeed = 1,
                 .xpixsz = 4.5f, .ypixsz = 4.5f, .deftec = 1, .defspeed = 9, .deffanspeed = 1,
                 .deftecvoltage = 61, .deftectarget = 200, .tecvoltagemin = 61,
                 .tecvoltagemax = 61, .gainmax = 25000, .heatmax = 4, .defheat = 2,
                 .expomin = 6, .expomax = 3600000000u, .defexpo = 2000},
        {{3200, 2200, 51, 1, 1}, {1600, 1100, 133, 2, 1}}, 2 * 3200 * 2200 + 16384, 0x80000,
        12, 2},
       {987, "M1064", "M11F4", 0x11F4, 0,
        Expected{.flag = 0x832B24D9, .maxspeed = 3, .still = 3, .maxfanspeed = 1,
                 .xpixsz = 3.8f, .ypixsz = 3.8f, .deftec = 1, .defspeed = 3, .deffanspeed = 1,
                 .deftecvoltage = 61, .tecvoltagemin = 61, .tecvoltagemax = 61,
                 .gainmax = 2000, .expomin = 150, .expomax = 3600000000u, .defexpo = 10000},
        {{4640, 3506, 19, 1, 1}, {2304, 1750, 30, 2, 1}, {1536, 1160, 40, 3, 1}}, 32849024,
        0x80000, 12, 3},
       {985, "M1064", "M1064", 0x1064, 0,
        Expected{.flag = 0x810B24D9, .maxspeed = 3, .maxfanspeed = 1, .xpixsz = 3.8f,
                 .ypixsz = 3.8f, .deftec = 1, .defspeed = 3, .deffanspeed = 1,
                 .deftecvoltage = 61, .tecvoltagemin = 61, .tecvoltagemax = 61,
                 .gainmax = 2000, .expomin = 150, .expomax = 1000000000, .defexpo = 10000},
        {{4632, 3506, 19, 1, 1}, {2304, 1750, 30, 2, 1}, {1536, 1168, 40, 3, 1}}, 32495968,
        0x80000, 12, 3},
       {1019, "M1332", "M1332", 0x1332, 0,
        Expected{.flag = 0x10832B24D9, .maxspeed = 2, .maxfanspeed = 1, .xpixsz = 5.0f,
                 .ypixsz = 5.0f, .deftec = 1, .defspeed = 2, .deffanspeed = 1,
                 .deftecvoltage = 96, .deftectarget = 50, .tecvoltagemin = 96,
                 .tecvoltagemax = 96, .gainmax = 1500, .expomin = 50, .expomax = 60000000,
                 .defexpo = 10000},
        {{1280, 1024, 71, 1, 1}, {640, 512, 135, 2, 1}}, 2 * 1280 * 1024 + 16384, 0x80000, 12,
        2},
       {1009, "M15D1", "M12E4", 0x12E4, 0,
        Expected{.flag = 0x180876B44C9, .maxspeed = 9, .maxfanspeed = 1, .xpixsz = 5.94f,
                 .ypixsz = 5.94f, .bayer = 1, .deflownoise = 1, .deftec = 1, .defspeed = 9,
                 .deffanspeed = 1, .deftecvoltage = 61, .tecvoltagemin = 61,
                 .tecvoltagemax = 61, .colormatrix = kIdentity, .wbgain = kUnitGains,
                 .gainmax = 15000, .heatmax = 4, .defheat = 4, .expomin = 100,
                 .expomax = 3600000000u, .defexpo = 10000},
        {{6064, 4040, 15, 1, 1}, {3024, 2012, 40, 2, 1}, {2016, 1342, 116, 3, 1}},
        2 * 6064 * 4040 + 16384, 0x80000, 14, 3},
       {1005, "M125A", "M146D", 0x146D, 0,
        Expected{.flag = 0x480870F24C9, .maxspeed = 3, .still = 5, .maxfanspeed = 1,
                 .xpixsz = 3.3f, .ypixsz = 3.3f, .bayer = 1, .supportcurve = 1, .deftec = 1,
                 .defcg = 1, .defspeed = 3, .deffanspeed = 1, .deftecvoltage = 61,
                 .tecvoltagemin = 61, .tecvoltagemax = 61, .colormatrix = kMatrixM146D,
                 .wbgain = {455, 256, 464}, .gainmax = 2000, .heatmax = 4, .defheat = 2,
                 .expomin = 100, .expomax = 3600000000u, .defexpo = 10000},
        {{5280, 3954, 5, 1, 1}, {3952, 3952, 5, 1, 1}, {2640, 1976, 15, 2, 1},
         {1760, 1316, 30, 3, 1}, {576, 438, 215, 9, 1}},
        2 * 5280 * 3954 + 16384, 0x80000, 12, 5}});
  return all;
}

const catalogue_test::Anchor kAnchors[] = {{774, 0x10FF}, {831, 0x12EC}, {884, 0x1268},
                                           {938, 0x122B}, {981, 0x11FF}, {1020, 0x1333}};
const catalogue_test::FamilyCount kFamilyCounts[] = {{1, 5}, {2, 97}, {4, 12}};
// The USB2 id is the USB3 id plus one but in these rows.
const catalogue_test::TwinId kTwinIds[] = {
    {0x10C1, 0x10CE}, {0x10C7, 0x10D4}, {0x10C8, 0x10D5}, {0x10CA, 0x10D7}, {0x101D, 0x1031},
    {0x1022, 0x1036}, {0x1021, 0x1035}, {0x1064, 0x1068}, {0x1063, 0x1067}};
const char* const kNarrow[] = {"M1384", "M1382", "M1264", "M1266"};
const catalogue_test::Lookup kLookups[] = {
    {0x10FF, 774, nullptr, 0x85682219},   {0x1368, 774},
    {0x10FE, 775, nullptr, 0x85682209},   {0x1367, 775},
    {0x1219, 776, nullptr, 0x84682209},   {0x1369, 777, nullptr, 0x87682209},
    {0x1371, 778, nullptr, 0x5083182049}, {0x136F, 779, nullptr, 0x50831C2049},
    {0x1372, 780, nullptr, 0x5083182109}, {0x1370, 781, nullptr, 0x50831C2109},
    {0x1311, 786, nullptr, 0x400871F2589}, {0x12ED, 832, nullptr, 0x180871F4589},
    {0x120B, 862, nullptr, 0x5081182459}, {0x126E, 863, nullptr, 0x5083182459},
    {0x127A, 889, nullptr, 0x50831C1449}, {0x120A, 890, nullptr, 0x50811C1509},
    {0x127B, 891, nullptr, 0x50831C1509}, {0x1031, 962, nullptr, 0x10811B4582},
    {0x124F, 967, nullptr, 0x10870B24D9}, {0x129F, 968, nullptr, 0x10870B24D9},
    {0x1250, 969, nullptr, 0x10870B2599}, {0x12A0, 970, nullptr, 0x10870B2599},
    {0x1200, 982, nullptr, 0x872B4589},   {0x1068, 986, nullptr, 0x810B2599},
    {0x1333, 1020, nullptr, 0x10832B2599},
};
// 0x1065 and 0x1066 lie between the USB3 and USB2 ids of M1064 and M1063.
const uint16_t kUnknownIds[] = {0x1065, 0x1066};
// Display name -> the families of this section that show it.
const catalogue_test::NameGroup kNameGroups[] = {
    {"M1310", {"M1310", "M1447"}},  {"M1306", {"M1306", "M140C"}},
    {"M1351", {"M1351", "M1491"}},  {"M1353", {"M1353", "M1493"}},
    {"M133B", {"M133B", "M149F"}},  {"M1335", {"M1335", "M12A5"}},
    {"M1371-B", {"M14D7"}},         {"M13C8", {"M1384"}},
    {"M13F6", {"M12D8"}},           {"M140A", {"M131A"}},
    {"M13C6", {"M1382"}},           {"M13C4", {"M12EE"}},
    {"M13D6", {"M12F0"}},           {"M13D8", {"M12F2"}},
    {"M12F6", {"M12F6", "M1449"}},  {"M10C1", {"M10C1", "M1596"}},
    {"M143B", {"M143B", "M1318", "M11FF", "M121C"}},
    {"M141C", {"M12BD"}},           {"M1439", {"M12D1"}},
    {"M13DE", {"M12C1"}},           {"M13DC", {"M12B9"}},
    {"M1262", {"M1262", "M1455"}},  {"M1286", {"M1286", "M148B"}},
    {"M1284", {"M1284", "M1489"}},  {"M1404", {"M128A"}},
    {"M1402", {"M1288"}},           {"M1408", {"M1221"}},
    {"M1552", {"M120D"}},           {"M153D", {"M123D"}},
    {"M1457", {"M126A"}},           {"M1293", {"M1293", "M154C"}},
    {"M124F", {"M124F", "M14F3"}},  {"M1247", {"M1247", "M13E6"}},
    {"M1064", {"M1064", "M11F4"}},  {"M1063", {"M1063", "M11F0", "M11F2"}},
    {"M11EE", {"M11EE", "M1422"}},  {"M1116", {"M1116", "M1420"}},
    {"M125A", {"M125A", "M146D"}},  {"M12E0", {"M12E0", "M146B"}},
    {"M12E2", {"M12E2", "M1469"}},  {"M143D", {"M12AB"}},
    {"M15D1", {"M12E4"}},           {"M14F1", {"M124B"}},
    {"M13E4", {"M1243"}},
};
const catalogue_test::FamilyValues kFamilyValues[] = {
    {"M149F", 8404992, 16, {}},   {"M133B", 2 * 2048 * 2048 + 16384, 16, {}},
    {"M10B9", 3153920, 8, {}},    {"M1306", 92747776, 12, {}},   {"M140C", 92747776, 12, {}},
    {"M1251", 2081792, 8, {}},    {"M12E8", 122104064, 16, {}},  {"M12EA", 122104064, 16, {}},
    {"M1209", 2 * 1440 * 1080 + 16384, 10, {}}, {"M120D", 2 * 1920 * 1080 + 16384, 10, {}},
    {"M1266", 1008384, 12, {}},   {"M1227", 39706624, 12, {}},   {"M1225", 39706624, 12, {}},
    {"M128F", 122104064, 16, {}}, {"M1291", 122104064, 16, {}},  {"M122B", 8396800, 12, {}},
    {"M1207", 1236992, 8, {}},    {"M1293", 2 * 6224 * 4168 + 16384, 16, {}},
    {"M154C", 2 * 6224 * 4168 + 16384, 16, {}}, {"M11D4", 2 * 1376 * 1040 + 16384, 14, {}},
    {"M11FF", 22773760, 14, {}},  {"M121C", 2 * 4128 * 2808 + 16384, 14, {}},
    {"M11F4", 32849024, 12, {}},  {"M11F0", 32849024, 12, {}},   {"M11F2", 32849024, 12, {}},
    {"M1064", 32495968, 12, {}},  {"M1063", 32495968, 12, {}},
    {"M12E4", 2 * 6064 * 4040 + 16384, 14, {}},
    {"M12E0", 122104064, 16, {}}, {"M146B", 122104064, 16, {}},  {"M12E2", 122104064, 16, {}},
    {"M1469", 122104064, 16, {}},
};

}  // namespace

std::span<const catalogue_test::CataloguePart> catalogue_test::FourthSectionParts() {
  static const std::vector<Sample> samples = Samples();
  static const CataloguePart parts[] = {{
      .name = "FourthSection",
      .first = kFirst,
      .end = kEnd,
      .families = kFamilies,
      .anchors = kAnchors,
      .family_counts = kFamilyCounts,
      .class_is_key = true,
      .twins = 97 - 1 + 2 * 12,  // M1219's two records are USB2 variants, not twins
      .twin_ids = kTwinIds,
      .narrow = kNarrow,
      .lookups = kLookups,
      .unknown_ids = kUnknownIds,
      .name_groups = kNameGroups,
      .others_show_their_key = true,
      .family_values = kFamilyValues,
      .samples = samples,
  }};
  return parts;
}

}  // namespace ostrel
