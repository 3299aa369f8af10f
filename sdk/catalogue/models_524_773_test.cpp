// The third section of the catalogue: records 524 to 773.
// Its rows of the catalogue's table of parts run in models_sections_test.cpp; the tests
// here state what only this section does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_test_support.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_family.h"
#include "catalogue/model_query.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using catalogue_test::Expected;
using catalogue_test::ExpectSameModel;
using catalogue_test::kIdentity;
using catalogue_test::kUnitGains;
using catalogue_test::Rec;
using catalogue_test::Sample;

constexpr size_t kFirst = 524;
constexpr size_t kEnd = 774;  // one past the last record of the section

using Family = catalogue_test::FamilyRecords;

// Every family of the section in registration order: two records for a USB3 camera
// and its USB2 twin, one for a USB2 camera or an accessory, three for M129E.
const Family kFamilies[] = {
    {524, "M14F9", 2}, {526, "M1359", 2}, {528, "M14CC", 2}, {530, "M135B", 2},
    {532, "M14CE", 2}, {534, "M1337", 2}, {536, "M13B3", 2}, {538, "M14C0", 2},
    {540, "M13B1", 2}, {542, "M14BE", 2}, {544, "M1404", 2}, {546, "M148F", 2},
    {548, "M1402", 2}, {550, "M148D", 2}, {552, "M14DD", 2}, {554, "M14DB", 2},
    {556, "M12A3", 2}, {558, "M12A7", 2}, {560, "M12A1", 2}, {562, "M14E1", 2},
    {564, "M134D", 2}, {566, "M134F", 2}, {568, "M1479", 2}, {570, "M1477", 2},
    {572, "M13CA", 2}, {574, "M13CC", 2}, {576, "M13C8", 2}, {578, "M1386", 2},
    {580, "M13F6", 2}, {582, "M1339", 2}, {584, "M13CE", 2}, {586, "M1406", 2},
    {588, "M13D4", 2}, {590, "M140A", 2}, {592, "M13D2", 2}, {594, "M1467", 2},
    {596, "M13C6", 2}, {598, "M13B5", 2}, {600, "M13D0", 2}, {602, "M1361", 2},
    {604, "M1363", 2}, {606, "M1408", 2}, {608, "M13E2", 2}, {610, "M149D", 2},
    {612, "M1519", 2}, {614, "M1431", 2}, {616, "M14C4", 2}, {618, "M13A3", 2},
    {620, "M1394", 2}, {622, "M13AB", 2}, {624, "M13C3", 1}, {625, "M1396", 1},
    {626, "M13A7", 1}, {627, "M13A8", 1}, {628, "M1397", 1}, {629, "M1398", 1},
    {630, "M14D4", 1}, {631, "M158E", 1}, {632, "M14AD", 1}, {633, "MBF10", 1},
    {634, "M13C4", 2}, {636, "M13D6", 2}, {638, "M13D8", 2}, {640, "M1507", 2},
    {642, "M1594", 2}, {644, "M1515", 2}, {646, "M14F1", 2}, {648, "M1505", 2},
    {650, "M1503", 2}, {652, "M13E4", 2}, {654, "M141E", 2}, {656, "M141C", 2},
    {658, "M1439", 2}, {660, "M13DE", 2}, {662, "M13DC", 2}, {664, "M143D", 2},
    {666, "M13B7", 2}, {668, "M14A5", 2}, {670, "M13F8", 2}, {672, "M1592", 2},
    {674, "M14E9", 2}, {676, "M13BF", 2}, {678, "M144B", 2}, {680, "M14E7", 2},
    {682, "M1499", 2}, {684, "M13A1", 2}, {686, "M139B", 2}, {688, "M1390", 2},
    {690, "M1501", 2}, {692, "M1349", 1}, {693, "M134A", 1}, {694, "M1475", 1},
    {695, "M14E3", 1}, {696, "M14A1", 1}, {697, "M14A2", 1}, {698, "M151B", 1},
    {699, "M1430", 1}, {700, "M1476", 1}, {701, "M1524", 1}, {702, "M13A5", 1},
    {703, "M13A6", 1}, {704, "M137E", 1}, {705, "M137F", 1}, {706, "M119C", 2},
    {708, "M11C2", 2}, {710, "M1009", 2}, {712, "M10F6", 2}, {714, "M1302", 2},
    {716, "M146F", 2}, {718, "M11C6", 2}, {720, "M121E", 2}, {722, "M1104", 2},
    {724, "M1184", 2}, {726, "M1215", 2}, {728, "M1102", 2}, {730, "M1182", 2},
    {732, "M1213", 2}, {734, "M11A0", 2}, {736, "M11EC", 2}, {738, "M1497", 2},
    {740, "M1112", 2}, {742, "M11A2", 2}, {744, "M11E6", 2}, {746, "M12CD", 2},
    {748, "M115A", 2}, {750, "M11CA", 2}, {752, "M115C", 2}, {754, "M11CC", 2},
    {756, "M1162", 2}, {758, "M1176", 2}, {760, "M1178", 2}, {762, "M115E", 2},
    {764, "M1160", 2}, {766, "M117A", 2}, {768, "M12DE", 2}, {770, "M1002", 1},
    {771, "M129E", 3}
};

const Family& FamilyOf(std::string_view key) { return catalogue_test::FindFamily(kFamilies, key); }

const ModelRecord& First(std::string_view key) { return Rec(FamilyOf(key).index); }

// The parts of the section: [begin, end) record indices.
struct Range {
  size_t begin;
  size_t end;
};
constexpr Range kUncooledIo{524, 578}, kAccessories{630, 634}, kCooled{634, 680}, kFanAndPlain{680, 724},
    kFanAndUsb2{724, 774};

bool IsAccessory(const ModelRecord& r) { return (r.info.flag & kFlagsWithoutImages) != 0; }
bool IsMono(const ModelRecord& r) { return (r.info.flag & kFlagMono) != 0; }

// Families of a part whose first record's flag word satisfies `pred`.
template <typename Pred>
std::set<std::string> FamiliesWhere(Range part, Pred pred) {
  std::set<std::string> keys;
  for (const Family& f : kFamilies)
    if (f.index >= part.begin && f.index < part.end && pred(Rec(f.index))) keys.insert(f.key);
  return keys;
}

std::set<std::string> Keys(std::initializer_list<const char*> keys) {
  return {keys.begin(), keys.end()};
}

// The second and third ids are the part row's (single_ids).
TEST(ThirdSection, EveryRecordHasOneProductIdAndNoExposureTable) {
  for (size_t i = kFirst; i < kEnd; ++i) {
    const ModelRecord& r = Rec(i);
    EXPECT_NE(r.pid0, 0) << i;
    EXPECT_EQ(r.expotab, nullptr) << i;
    ASSERT_NE(r.factory, nullptr) << i;
    if (i < 771) {
      EXPECT_EQ(r.variant, 1) << i;
    }
  }
}

TEST(ThirdSection, IdsOutsideTheRegisteredOnes) {
  // 0x100A lies between M1009's two ids and reaches neither of its records.
  const ::ModelInfo* between = Ostrel_get_Model(0x0547, 0x100A);
  EXPECT_NE(between, &Rec(710).info);
  EXPECT_NE(between, &Rec(711).info);
  EXPECT_EQ(Ostrel_get_Model(0x0548, 0xBF10), nullptr);
}

TEST(ThirdSection, FilterWheelAsACallerSeesIt) {
  const ::ModelInfo* info = Ostrel_get_Model(0x0547, 0xBF10);
  ASSERT_NE(info, nullptr);
  const ModelRecord& r = Rec(633);
  EXPECT_STREQ(info->name, "FILTERWHEEL");
  EXPECT_EQ(info->flag, 0x100000000000u);
  EXPECT_EQ(info->preview, 0u);
  EXPECT_EQ(r.legacy.flag, 0u);
  int32_t value = -1;
  ASSERT_EQ(QueryModelCapability(r, "issupportgain", &value), S_OK);
  EXPECT_EQ(value, 0);
}

// The families' sizes are rows of the part (family_values).
TEST(ThirdSection, DerivedSizesTheRowsState) {
  EXPECT_EQ(First("M11C6").maxwidth, 4096u);  // from the second entry
  EXPECT_EQ(First("M11C6").maxheight, 2778u);  // from the first
}

// The families' depths and defect counts are rows of the part (family_values).
TEST(ThirdSection, DepthAndResolutionModes) {
  // M14A5's depth is forced: its flags alone (RAW12 and RAW11) give 12, and bit 26
  // stays as registered.
  EXPECT_EQ(First("M14A5").maxbitdepth, 16u);
  EXPECT_EQ(First("M14A5").info.flag & kFlagRaw16, 0u);
  EXPECT_NE(First("M14A5").info.flag & kFlagRaw11, 0u);
  EXPECT_EQ(First("M14A5").info.flag, 0x800180871B24D9u);
}

TEST(ThirdSection, FlagsTheDerivationCompletes) {
  // The CCD: bit 36 follows bit 1 on both records.
  EXPECT_EQ(Rec(666).info.flag, 0x10831B84D2u);
  EXPECT_EQ(Rec(667).info.flag, 0x10831B8592u);
  EXPECT_EQ(Rec(666).legacy.flag, 0x831B84D2u);
  // Every other registered word already holds what the derivation adds.
  for (size_t i = kFirst; i < kEnd; ++i) {
    const uint64_t f = Rec(i).info.flag;
    if ((f & kFlagFrameMemory) != 0) {
      EXPECT_NE(f & kFlagFrameMemoryMarker, 0u) << i;
    }
    if ((f & kFlagCgHdr) != 0) {
      EXPECT_NE(f & kFlagCg, 0u) << i;
    }
  }
}

TEST(ThirdSection, TriggerTimeouts) {
  for (size_t i = kFirst; i < kEnd; ++i) {
    const std::array<uint16_t, 3> expected =
        Rec(i).pid0 == 0x1002 ? std::array<uint16_t, 3>{102, 12000, 20000}
                              : std::array<uint16_t, 3>{102, 4000, 8000};
    EXPECT_EQ(Rec(i).triggertimeout, expected) << i;
  }
}

// Statements each part of the section makes about all of its rows.
TEST(ThirdSection, UncooledFamiliesWithIoLines) {
  const Range part = kUncooledIo;
  for (size_t i = part.begin; i < part.end; ++i) {
    const ModelRecord& r = Rec(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(r.info.ioctrol, 4u);
    EXPECT_EQ(r.info.maxfanspeed, 0u);
    EXPECT_NE(r.info.flag & kFlagRaw8, 0u);
    // Triggers, frame memory, hardware crop and the device event channel.
    for (uint64_t bit : {0x80000ULL, 0x100000ULL, 0x2000000ULL, 0x8ULL, 0x40000000000ULL})
      EXPECT_NE(r.info.flag & bit, 0u) << std::hex << bit;
    EXPECT_EQ(r.info.flag & 0x30000ULL, 0u);  // no fan, no cooler
  }
  auto has = [&](uint64_t bit) {
    return FamiliesWhere(part, [bit](const ModelRecord& r) { return (r.info.flag & bit) != 0; });
  };
  EXPECT_EQ(has(kFlagRaw12).size(), 26u);
  EXPECT_EQ(has(kFlagRaw16), Keys({"M1337"}));
  EXPECT_EQ(has(0x20000000000000ULL), Keys({"M14CC"}));
  EXPECT_EQ(has(kFlagMono).size(), 14u);
  EXPECT_EQ(has(kFlagCg).size(), 8u);
  EXPECT_EQ(has(0x400).size(), 20u);
  EXPECT_EQ(has(kFlagCgHdr), Keys({"M1337"}));
  const auto rolling = FamiliesWhere(
      part, [](const ModelRecord& r) { return (r.info.flag & kFlagCcdMarker) == 0; });
  EXPECT_EQ(rolling, Keys({"M14F9", "M14DD", "M14DB", "M1337"}));
  const auto loose = FamiliesWhere(
      part, [](const ModelRecord& r) { return (r.info.flag & 0x4000000000ULL) == 0; });
  EXPECT_EQ(loose, Keys({"M1337"}));
}

TEST(ThirdSection, UncooledIoAndPlainColourFamilies) {
  const Range io{578, 618}, plain{618, 630};
  for (size_t i = io.begin; i < io.end; ++i) {
    const uint64_t f = Rec(i).info.flag;
    EXPECT_EQ(Rec(i).info.ioctrol, 4u) << i;
    for (uint64_t bit : {0x80000ULL, 0x100000ULL, 0x2000000ULL, 0x8ULL})
      EXPECT_NE(f & bit, 0u) << i << " " << std::hex << bit;
  }
  auto has = [&](Range part, uint64_t bit) {
    return FamiliesWhere(part, [bit](const ModelRecord& r) { return (r.info.flag & bit) != 0; });
  };
  EXPECT_EQ(has(io, kFlagMono).size(), 13u);
  EXPECT_EQ(has(io, kFlagRaw16), Keys({"M1386", "M1339", "M1467"}));
  EXPECT_EQ(has(io, 0x40000),
            Keys({"M13F6", "M13D2", "M1363", "M1519", "M1431", "M14C4"}));
  for (size_t i = plain.begin; i < plain.end; ++i) {
    const ModelRecord& r = Rec(i);
    SCOPED_TRACE(i);
    EXPECT_FALSE(IsMono(r));
    EXPECT_EQ(r.info.ioctrol, 0u);
    EXPECT_EQ(r.info.flag & (kFlagRaw10 | kFlagRaw12 | kFlagRaw14 | kFlagRaw16), 0u);
    EXPECT_EQ(r.info.flag & 0x380000ULL, 0u);  // no trigger bit
    EXPECT_NE(r.info.flag & 0x8ULL, 0u);
    EXPECT_EQ(r.maxbitdepth, 8u);
    EXPECT_EQ(r.defspeed, r.info.maxspeed);
  }
}

TEST(ThirdSection, AccessoriesDescribeNoImage) {
  std::set<const ResolutionEntry*> tables;
  for (size_t i = kAccessories.begin; i < kAccessories.end; ++i) {
    const ModelRecord& r = Rec(i);
    SCOPED_TRACE(i);
    // Exactly one accessory bit and nothing else.
    const uint64_t f = r.info.flag;
    EXPECT_EQ(f & ~kFlagsWithoutImages, 0u);
    EXPECT_EQ(__builtin_popcountll(f), 1);
    EXPECT_EQ(r.info.preview, 0u);
    for (const auto& res : r.info.res) EXPECT_TRUE(res.width == 0 && res.height == 0);
    EXPECT_EQ(r.maxwidth, 0u);
    EXPECT_EQ(r.maxheight, 0u);
    EXPECT_EQ(r.framesize, 0u);
    EXPECT_EQ(r.blocksize, 0u);
    EXPECT_EQ(r.maxbitdepth, 0u);
    EXPECT_EQ(r.defectnum, 0u);
    EXPECT_EQ(r.legacy.flag, 0u);
    EXPECT_EQ(r.legacy.name, r.info.name);
    // A table of its own with one empty entry, which the frame-rate query falls back to.
    ASSERT_NE(r.restab, nullptr);
    EXPECT_TRUE(r.restab[0].width == 0 && r.restab[0].height == 0 && r.restab[0].fps == 0 &&
                r.restab[0].numerator == 1 && r.restab[0].denominator == 1);
    EXPECT_TRUE(tables.insert(r.restab).second);
    EXPECT_LT(r.gainmax, r.gainmin);
  }
  // No camera of the catalogue carries an accessory bit.
  for (size_t i = 0; i < Models().size(); ++i)
    if (i < kAccessories.begin || i >= kAccessories.end) {
      EXPECT_FALSE(IsAccessory(Rec(i))) << i;
    }
}

TEST(ThirdSection, CooledFamilies) {
  const Range part = kCooled;
  for (size_t i = part.begin; i < part.end; ++i) {
    const ModelRecord& r = Rec(i);
    SCOPED_TRACE(i);
    EXPECT_NE(r.info.flag & kFlagFrameMemory, 0u);
    EXPECT_NE(r.info.flag & 0x400ULL, 0u);
    EXPECT_EQ(r.defspeed, r.info.maxspeed);
    EXPECT_EQ(r.deffanspeed, r.info.maxfanspeed);
    EXPECT_EQ(r.tecvoltagemin, r.deftecvoltage);
    EXPECT_EQ(r.tecvoltagemax, r.deftecvoltage);
    EXPECT_EQ(r.deftec, FamilyKeyOf(r) == "M14E9" ? 0 : 1);
  }
  auto where = [&](auto pred) { return FamiliesWhere(part, pred); };
  const auto cooled = where([](const ModelRecord& r) {
    return (r.info.flag & 0x30000ULL) == 0x30000ULL;
  });
  EXPECT_EQ(cooled.size(), 22u);
  EXPECT_EQ(cooled.count("M14E9"), 0u);
  EXPECT_EQ(where([](const ModelRecord& r) { return (r.info.flag & 0x8000000000ULL) != 0; }).size(),
            17u);
  EXPECT_EQ(where([](const ModelRecord& r) { return r.info.maxfanspeed == 4; }),
            Keys({"M13C4", "M13D6", "M13D8", "M1507", "M1594", "M1515", "M14A5"}));
  EXPECT_EQ(where([](const ModelRecord& r) { return !IsMono(r); }),
            Keys({"M1594", "M14F1", "M1503", "M13E4", "M141C", "M13DC"}));
  std::map<uint32_t, size_t> depths;
  for (const Family& f : kFamilies)
    if (f.index >= part.begin && f.index < part.end) ++depths[Rec(f.index).maxbitdepth];
  EXPECT_EQ(depths, (std::map<uint32_t, size_t>{{12, 8}, {14, 4}, {16, 11}}));
  // The ten later-board models take the software trigger only and have no I/O line.
  for (const Family& f : kFamilies) {
    if (f.index < part.begin || f.index >= part.end) continue;
    const ModelRecord& r = Rec(f.index);
    const bool board = FindFamilyDriver(f.key)->subsystem == 31;
    EXPECT_EQ(r.info.ioctrol, board ? 0u : f.key == std::string_view("M14E9") ? 3u : 4u) << f.key;
    EXPECT_NE(r.info.flag & 0x80000ULL, 0u) << f.key;
    EXPECT_EQ((r.info.flag & 0x100000ULL) != 0, !board) << f.key;
  }
}

TEST(ThirdSection, FanAndUsb2Families) {
  // Black level 1 in monochrome rows and 0 in colour rows; the short-wave infrared
  // camera's own 3.
  for (Range part : {kFanAndPlain, kFanAndUsb2}) {
    for (size_t i = part.begin; i < part.end; ++i) {
      const ModelRecord& r = Rec(i);
      const std::string key = FamilyKeyOf(r);
      SCOPED_TRACE(key);
      EXPECT_EQ(r.defblacklevel, key == "M14E7" ? 3 : IsMono(r) ? 1 : 0);
      const bool slow = key == "M11C2" || key == "M1009";
      EXPECT_EQ(r.defspeed, slow ? 1u : r.info.maxspeed);
      EXPECT_EQ(r.deffanspeed, r.info.maxfanspeed);
    }
  }
  for (size_t i = kFanAndUsb2.begin; i < kFanAndUsb2.end; ++i) {
    const ModelRecord& r = Rec(i);
    EXPECT_EQ(r.supportcurve, 0) << i;
    // RAW8, the software trigger and the adjustable black level in every row; no
    // external trigger, no I/O line.
    const uint64_t every = kFlagRaw8 | 0x80000ULL | 0x400000ULL;
    EXPECT_EQ(r.info.flag & every, every) << i;
    EXPECT_EQ(r.info.flag & kFlagTrigExternal, 0u) << i;
    EXPECT_EQ(r.info.ioctrol, 0u) << i;
    if (!IsMono(r)) {
      EXPECT_EQ(r.colormatrix, kIdentity) << i;
      EXPECT_EQ(r.wbgain, kUnitGains) << i;
    }
  }
  auto has = [](Range part, uint64_t bit) {
    return FamiliesWhere(part, [bit](const ModelRecord& r) { return (r.info.flag & bit) != 0; });
  };
  EXPECT_EQ(has(kFanAndPlain, kFlagMono), Keys({"M14E7", "M14A2", "M119C", "M10F6", "M1104"}));
  EXPECT_EQ(has(kFanAndUsb2, kFlagMono), Keys({"M1184", "M1215", "M11A0", "M11EC", "M1497",
                                               "M115C", "M11CC", "M1178", "M1160", "M1002"}));
  EXPECT_EQ(has(kFanAndUsb2, kFlagRaw14), Keys({"M115A", "M11CA", "M115C", "M11CC"}));
  EXPECT_EQ(has(kFanAndUsb2, 0x20ULL), Keys({"M1162", "M129E"}));
  const auto with_still =
      FamiliesWhere(kFanAndUsb2, [](const ModelRecord& r) { return r.info.still != 0; });
  EXPECT_EQ(with_still, Keys({"M11A0", "M11EC", "M1112", "M11A2", "M11E6"}));
  const auto no_crop = [](Range part) {
    return FamiliesWhere(part, [](const ModelRecord& r) { return (r.info.flag & 0x8) == 0; });
  };
  EXPECT_EQ(no_crop(kFanAndPlain), Keys({"M151B", "M1104"}));
  EXPECT_EQ(no_crop(kFanAndUsb2), Keys({"M1102", "M1112"}));
}

TEST(ThirdSection, MonochromeMeansNoColourData) {
  for (size_t i = kFirst; i < kEnd; ++i) {
    const ModelRecord& r = Rec(i);
    if (IsAccessory(r)) continue;
    SCOPED_TRACE(i);
    const bool none = r.colormatrix == ColorMatrix{} && r.wbgain == WhiteBalanceGains{};
    EXPECT_EQ(IsMono(r), r.bayer == 4);
    EXPECT_EQ(IsMono(r), none);
    if (!IsMono(r)) {
      EXPECT_EQ(r.wbgain[1], 256u);
    }
  }
}

TEST(ThirdSection, HardwareVariantsOfOneCamera) {
  // Three records under three product ids, the later two with frame memory.
  const uint64_t frame_memory = kFlagFrameMemory | kFlagFrameMemoryMarker;
  EXPECT_EQ(Rec(772).info.flag, Rec(771).info.flag | frame_memory);
  EXPECT_EQ(Rec(773).info.flag, Rec(771).info.flag | frame_memory);
  EXPECT_EQ(Rec(771).variant, 1);
  EXPECT_EQ(Rec(772).variant, 2);
  EXPECT_EQ(Rec(773).variant, 3);
  ExpectSameModel(Rec(771), Rec(772), 772);
  ExpectSameModel(Rec(771), Rec(773), 773);
  for (size_t i = 771; i < 774; ++i)
    EXPECT_EQ(std::string_view(Rec(i).info.name).find("(USB2.0)"), std::string_view::npos);
}

// The shapes a family can take, expanded from small rows.
constexpr ResolutionEntry kOneSize[] = {{1920, 1080, 30, 1, 1}};
constexpr ResolutionEntry kTwoSizes[] = {{1920, 1200, 30, 1, 1}, {960, 600, 65, 2, 1}};
constexpr ExposureEntry kTwoRanges[] = {{244, 8000000, 94000}, {244, 2700000, 94000}};
constexpr ModelValues kUsb3Camera{.flag = 0x80000049, .ioctrol = 4, .variant = 1};
constexpr ModelValues kUsb2Camera{.flag = 0x80000009, .variant = 1};
constexpr FamilyRow kShapes[] = {
    // A second display name for a variant with the image processor; both twinned.
    {.cls = "MA000", .name = "A", .ids = {0xA000}, .twin_ids = {0xA001},
     .variants = {{{.ids = {0xA002}, .name = "A-ISP", .variant = 2, .set = 0x40000,
                    .twin_ids = {0xA003}}}},
     .restab = kOneSize, .values = kUsb3Camera},
    // A second hardware variant under the same name: frame memory, one I/O line fewer.
    {.cls = "MB000", .name = "B", .ids = {0xB000}, .twin_ids = {0xB001},
     .variants = {{{.ids = {0xB002}, .variant = 2, .set = 0x2000000, .ioctrol = 3,
                    .twin_ids = {0xB003}}}},
     .restab = kOneSize, .values = kUsb3Camera},
    // Two USB2 records, the second with frame memory.
    {.cls = "MC000", .name = "C", .ids = {0xC000},
     .variants = {{{.ids = {0xC001}, .variant = 2, .set = 0x3000000}}},
     .restab = kOneSize, .values = kUsb2Camera},
    // A variant that takes bits away (the GPS receiver's, without external trigger).
    {.cls = "MD000", .name = "D", .ids = {0xD000}, .twin_ids = {0xD001},
     .variants = {{{.ids = {0xD002}, .name = "D-B", .variant = 2, .clear = 0x100000,
                    .ioctrol = 0, .twin_ids = {0xD003}}}},
     .restab = kOneSize, .values = ModelValues{.flag = 0x80100049, .ioctrol = 4, .variant = 1}},
    // Three id slots with the middle one empty, twinned slot by slot, and an exposure
    // range per resolution.
    {.cls = "MF000", .name = "F", .ids = {0xF000, 0, 0xF001}, .twin_ids = {0xF100, 0, 0xF101},
     .restab = kTwoSizes, .expotab = kTwoRanges, .values = kUsb3Camera},
    // An accessory: a table to point at, no resolution taken from it.
    {.cls = "WHEEL", .name = "WHEEL", .ids = {0xE000}, .restab = kOneSize, .preview = 0,
     .values = ModelValues{.flag = 0x100000000000, .variant = 1}},
};
constexpr auto kShapeSeeds = ExpandFamilies<CountRecords(kShapes)>(kShapes);

TEST(FamilyExpansion, FirstRecordsThenVariantsThenTheirTwins) {
  struct Want {
    const char* name;
    uint16_t pid;
    uint64_t flag;
    uint16_t variant;
    uint32_t ioctrol;
    uint32_t preview;
  };
  const Want want[] = {
      {"A", 0xA000, 0x80000049, 1, 4, 1},
      {"A-ISP", 0xA002, 0x80040049, 2, 4, 1},
      {"A(USB2.0)", 0xA001, 0x80000109, 1, 4, 1},
      {"A-ISP(USB2.0)", 0xA003, 0x80040109, 2, 4, 1},
      {"B", 0xB000, 0x80000049, 1, 4, 1},
      {"B", 0xB002, 0x82000049, 2, 3, 1},
      {"B(USB2.0)", 0xB001, 0x80000109, 1, 4, 1},
      {"B(USB2.0)", 0xB003, 0x82000109, 2, 3, 1},
      {"C", 0xC000, 0x80000009, 1, 0, 1},
      {"C", 0xC001, 0x83000009, 2, 0, 1},
      {"D", 0xD000, 0x80100049, 1, 4, 1},
      {"D-B", 0xD002, 0x80000049, 2, 0, 1},
      {"D(USB2.0)", 0xD001, 0x80100109, 1, 4, 1},
      {"D-B(USB2.0)", 0xD003, 0x80000109, 2, 0, 1},
      {"F", 0xF000, 0x80000049, 1, 4, 2},
      {"F(USB2.0)", 0xF100, 0x80000109, 1, 4, 2},
      {"WHEEL", 0xE000, 0x100000000000, 1, 0, 0},
  };
  ASSERT_EQ(kShapeSeeds.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const RecordSeed& seed = kShapeSeeds[i];
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(seed.name.view(), want[i].name);
    EXPECT_EQ(seed.pid0, want[i].pid);
    EXPECT_EQ(seed.values.flag, want[i].flag);
    EXPECT_EQ(seed.values.variant, want[i].variant);
    EXPECT_EQ(seed.values.ioctrol, want[i].ioctrol);
    EXPECT_EQ(seed.preview, want[i].preview);
    EXPECT_EQ(seed.restab.data(), seed.preview == 2 ? kTwoSizes : kOneSize);
    EXPECT_EQ(seed.expotab.data(), seed.preview == 2 ? kTwoRanges : nullptr);
  }
  // Slot by slot: the middle slot stays empty in the first record and its twin.
  EXPECT_EQ(kShapeSeeds[14].pid1, 0);
  EXPECT_EQ(kShapeSeeds[14].pid2, 0xF001);
  EXPECT_EQ(kShapeSeeds[15].pid1, 0);
  EXPECT_EQ(kShapeSeeds[15].pid2, 0xF101);
  // Every record keeps the family's narrow name, which is its key where the row gives it.
  EXPECT_EQ(kShapeSeeds[3].cls.view(), "MA000");
  EXPECT_STREQ(kShapeSeeds[3].key, "MA000");
}

// Rows that leave the narrow name to their display name: a pair whose later class is a
// marked revision, two marked revisions under one name, a class alone under its name,
// and a row that names its class itself.
constexpr FamilyRow kNamedByDisplayName[] = {
    {.key = "MA100", .name = "A", .ids = {0xA100}, .twin_ids = {0xA101}, .restab = kOneSize,
     .values = kUsb3Camera},
    {.key = "MA200", .name = "A", .revised = true, .ids = {0xA200}, .twin_ids = {0xA201},
     .restab = kOneSize, .values = kUsb3Camera},
    {.key = "MC100", .name = "C", .revised = true, .ids = {0xC100},
     .variants = {{{.ids = {0xC101}, .name = "C-B", .variant = 2}}}, .restab = kOneSize,
     .values = kUsb2Camera},
    {.key = "MC200", .name = "C", .revised = true, .ids = {0xC200}, .restab = kOneSize,
     .values = kUsb2Camera},
    {.key = "MB100", .name = "B", .ids = {0xB100}, .restab = kOneSize, .values = kUsb2Camera},
    {.cls = "MD100", .name = "D", .ids = {0xD100}, .restab = kOneSize, .values = kUsb2Camera},
};
constexpr auto kNamedSeeds =
    ExpandFamilies<CountRecords(kNamedByDisplayName)>(kNamedByDisplayName);

TEST(FamilyExpansion, NarrowNamesFromTheDisplayName) {
  struct Want {
    const char* name;
    const char* cls;
    const char* key;
  };
  const Want want[] = {
      {"A", "A", "MA100"},     {"A(USB2.0)", "A", "MA100"},
      {"A", "AR2", "MA200"},   {"A(USB2.0)", "AR2", "MA200"},
      {"C", "CR1", "MC100"},   {"C-B", "CR1", "MC100"},
      {"C", "CR2", "MC200"},   {"B", "B", "MB100"},
      {"D", "MD100", "MD100"},
  };
  ASSERT_EQ(kNamedSeeds.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kNamedSeeds[i].name.view(), want[i].name);
    EXPECT_EQ(kNamedSeeds[i].cls.view(), want[i].cls);
    EXPECT_STREQ(kNamedSeeds[i].key, want[i].key);
  }
}

// Rows typed from the catalogue's tables: every stored value, the resolution table
// and the derived fields.
constexpr ColorMatrix kMatrixM14F9 = {1.497918, -0.447877, -0.050041, -0.555411, 2.162109,
                                      -0.606698, -0.024958, -0.884665, 1.909623};
constexpr ColorMatrix kMatrixM13C3 = {1.421647, -0.441686, 0.020039, -0.261778, 1.460618,
                                      -0.19884, 0.153489, -0.689408, 1.535918};
constexpr ColorMatrix kMatrixM1396 = {1.921999, -0.668022, -0.253977, -0.37377, 1.725966,
                                      -0.352196, 0.06825, -1.004341, 1.936091};
constexpr ColorMatrix kMatrixM1501 = {1.527978, -0.363361, -0.164617, -0.216553, 1.319565,
                                      -0.103012, 0.105034, -0.652, 1.546966};

// What the four accessories share: no image, gain not supported.
constexpr ModelValues AccessoryValues(uint64_t flag) { return Expected{.flag = flag}; }

const Sample kSamples[] = {
    {524, "M14F9", "M14F9", 0x14F9, 0,
     Expected{.flag = 0x440871C2049, .maxspeed = 9, .still = 2, .ioctrol = 4, .xpixsz = 2.0f,
              .ypixsz = 2.0f, .bayer = 1, .supportcurve = 1, .defcg = 1, .defspeed = 9,
              .colormatrix = kMatrixM14F9, .wbgain = {482, 256, 449}, .gainmax = 5000,
              .expomin = 13, .expomax = 15000000, .defexpo = 10000},
     {{3536, 3536, 30, 1, 1}, {1760, 1760, 60, 2, 1}}, 2 * 3536 * 3536 + 16384, 0x80000, 12, 2},
    {534, "M1337", "M1337", 0x1337, 0,
     Expected{.flag = 0x50887188459, .maxspeed = 3, .ioctrol = 4, .xpixsz = 9.76f,
              .ypixsz = 9.76f, .defspeed = 3, .defHdrK = 4162, .defHdrB = 3929,
              .defHdrThreshold = 3800, .gainmax = 1600, .expomin = 63, .expomax = 60000000,
              .defexpo = 10000},
     {{1280, 1024, 90, 1, 1}, {640, 512, 90, 2, 1}}, 2 * 1280 * 1024 + 16384, 0x80000, 16, 2},
    {556, "M12A3", "M12A3", 0x12A3, 0,
     Expected{.flag = 0x45083582059, .maxspeed = 9, .ioctrol = 4, .xpixsz = 5.86f,
              .ypixsz = 5.86f, .zerooffset = 1, .defspeed = 9, .defblacklevel = 1,
              .gainmax = 4800, .expomin = 15, .expomax = 15000000, .defexpo = 2000},
     {{1920, 1200, 164, 1, 1}}, 2 * 1920 * 1200 + 16384, 0x80000, 12, 1},
    {576, "M13C8", "M13C8", 0x13C8, 0,
     Expected{.flag = 0x45083182459, .maxspeed = 9, .ioctrol = 4, .xpixsz = 6.9f,
              .ypixsz = 6.9f, .defspeed = 9, .gainmax = 5000, .expomin = 16,
              .expomax = 15000000, .defexpo = 2000},
     {{720, 540, 522, 1, 1}}, 2 * 720 * 540 + 16384, 0x40000, 12, 1},
    {582, "M1339", "M1339", 0x1339, 0,
     Expected{.flag = 0x4887188059, .maxspeed = 9, .still = 2, .ioctrol = 4, .xpixsz = 6.5f,
              .ypixsz = 6.5f, .defspeed = 9, .roinum = 2048, .defHdrK = 2089, .defHdrB = 1459,
              .defHdrThreshold = 3900, .gainmax = 2100, .expomin = 50,
              .expomax = 3600000000u, .defexpo = 10000},
     {{2048, 2048, 45, 1, 1}, {1024, 1024, 45, 2, 1}}, 2 * 2048 * 2048 + 16384, 0x80000, 16, 2},
    {584, "M13CE", "M13CE", 0x13CE, 0,
     Expected{.flag = 0x50087582459, .maxspeed = 2, .still = 8, .ioctrol = 4, .xpixsz = 4.63f,
              .ypixsz = 4.63f, .deflownoise = 1, .defcg = 1, .defspeed = 2,
              .defblacklevel = 1, .gainmax = 5000, .expomin = 100, .expomax = 60000000,
              .defexpo = 10000},
     {{8176, 5616, 8, 1, 1},
      {4080, 2808, 30, 1, 1},
      {7408, 5556, 9, 1, 1},
      {3696, 2778, 36, 1, 1},
      {8176, 4320, 10, 1, 1},
      {4096, 2160, 34, 1, 1},
      {2048, 1080, 62, 2, 1},
      {1360, 720, 86, 3, 1}},
     91849216, 0x80000, 12, 8},
    {624, "M13C3", "M13C3", 0x13C3, 0,
     Expected{.flag = 0x81000009, .maxspeed = 2, .still = 2, .xpixsz = 2.5f, .ypixsz = 2.5f,
              .bayer = 1, .supportcurve = 1, .defspeed = 2, .colormatrix = kMatrixM13C3,
              .wbgain = {466, 256, 448}, .gainmax = 5000, .expomin = 105, .expomax = 15000000,
              .defexpo = 10000},
     {{2048, 1536, 10, 1, 1}, {1024, 768, 20, 1, 1}}, 3153920, 0x40000, 8, 2},
    {625, "M1396", "M1396", 0x1396, 0,
     Expected{.flag = 0x81000029, .maxspeed = 2, .still = 3, .xpixsz = 2.2f, .ypixsz = 2.2f,
              .bayer = 1, .supportcurve = 1, .defskip = 1, .defspeed = 2,
              .colormatrix = kMatrixM1396, .wbgain = {457, 256, 403}, .gainmax = 500,
              .expomin = 50, .expomax = 2000000, .defexpo = 70000},
     {{2592, 1944, 7, 1, 1}, {1296, 972, 27, 2, 1}, {648, 486, 100, 4, 1}},
     2592 * 1944 + 8192, 0x40000, 8, 5},
    {630, "LEDLightSource", "LEDLIGHTSOURCE", 0x14D4, 0, AccessoryValues(0x4000000000000),
     {}, 0, 0, 0, 0},
    {631, "FwUpdator", "FwUpdator", 0x158E, 0, AccessoryValues(0x4000000000000), {}, 0, 0, 0, 0},
    {632, "ZIRE", "ZIRE", 0x14AD, 0, AccessoryValues(0x2000000000000), {}, 0, 0, 0, 0},
    {633, "FILTERWHEEL", "FILTERWHEEL", 0xBF10, 0, AccessoryValues(0x100000000000), {}, 0, 0, 0,
     0},
    {644, "M1515", "M1515", 0x1515, 0,
     Expected{.flag = 0x180835F84D9, .maxspeed = 2, .still = 4, .maxfanspeed = 4, .ioctrol = 4,
              .xpixsz = 3.76f, .ypixsz = 3.76f, .deftec = 1, .defspeed = 2, .deffanspeed = 4,
              .deftecvoltage = 160, .defblacklevel = 1, .tecvoltagemin = 160,
              .tecvoltagemax = 160, .gainmax = 10000, .heatmax = 4, .defheat = 4,
              .expomin = 150, .expomax = 3600000000u, .defexpo = 10000},
     {{14176, 10640, 2, 1, 1}, {7072, 5320, 8, 2, 1}, {4704, 3546, 18, 3, 1},
      {1568, 1178, 162, 9, 1}},
     301681664, 0x80000, 16, 4},
    {666, "M13B7", "M13B7", 0x13B7, 0,
     Expected{.flag = 0x10831B84D2, .maxspeed = 1, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 4.54f, .ypixsz = 4.54f, .deftec = 1, .defspeed = 1, .deffanspeed = 1,
              .deftecvoltage = 60, .tecvoltagemin = 60, .tecvoltagemax = 60, .gainmax = 600,
              .expomin = 20, .expomax = 3600000000u, .defexpo = 2000},
     {{2688, 2200, 1, 1, 1}, {1344, 1100, 2, 2, 1}, {896, 732, 3, 3, 1}, {672, 550, 4, 4, 1}},
     2 * 2688 * 2200 + 16384, 0x80000, 16, 4},
    {668, "M14A5", "M14A5", 0x14A5, 0,
     Expected{.flag = 0x800180871B24D9, .maxspeed = 3, .maxfanspeed = 4, .ioctrol = 4,
              .xpixsz = 6.5f, .ypixsz = 6.5f, .deftec = 1, .defspeed = 3, .deffanspeed = 4,
              .deftecvoltage = 60, .defHdrK = 2359, .defHdrB = 2657, .defHdrThreshold = 4000,
              .tecvoltagemin = 60, .tecvoltagemax = 60, .gainmax = 2100, .heatmax = 4,
              .defheat = 4, .expomin = 12, .expomax = 300000000, .defexpo = 10000},
     {{2048, 2048, 43, 1, 1}, {1024, 1024, 43, 2, 1}}, 2 * 2048 * 2048 + 16384, 0x80000, 16, 2},
    {670, "M13F8", "M13F8", 0x13F8, 0,
     Expected{.flag = 0x50835B24D9, .maxspeed = 9, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 5.0f, .ypixsz = 5.0f, .deftec = 1, .defspeed = 9, .roinum = 8,
              .deffanspeed = 1, .deftecvoltage = 15, .defblacklevel = 3, .deftectarget = 150,
              .tecvoltagemin = 15, .tecvoltagemax = 15, .gainmax = 1500, .expomin = 15,
              .expomax = 60000000, .defexpo = 10000},
     {{1280, 1024, 134, 1, 1}, {640, 512, 257, 2, 1}}, 2 * 1280 * 1024 + 16384, 0x80000, 12, 2},
    {672, "M1592", "M1592", 0x1592, 0,
     Expected{.flag = 0x1200050871B44D9, .maxspeed = 9, .maxfanspeed = 1, .ioctrol = 4,
              .xpixsz = 15.0f, .ypixsz = 15.0f, .defpixelformat = 3, .deftec = 1, .fanstop = 0,
              .defcg = 2, .defspeed = 9, .defAntiShutter = 1, .deffanspeed = 1,
              .deftecvoltage = 60, .deftectarget = 0, .tecvoltagemin = 60, .tecvoltagemax = 60,
              .gainmax = 100, .expomin = 16, .expomax = 50000000, .defexpo = 2000},
     {{1280, 1024, 120, 1, 1}}, 2 * 1280 * 1024 + 16384, 0x80000, 14, 1},
    {680, "M14E7", "M14E7", 0x14E7, 0,
     Expected{.flag = 0x45083582459, .maxspeed = 9, .ioctrol = 3, .xpixsz = 5.0f, .ypixsz = 5.0f,
              .defspeed = 9, .roinum = 8, .defblacklevel = 3, .gainmax = 1500, .expomin = 15,
              .expomax = 60000000, .defexpo = 10000},
     {{640, 512, 258, 1, 1}, {320, 256, 486, 2, 1}}, 671744, 0x40000, 12, 2},
    {690, "M1501", "M1501", 0x1501, 0,
     Expected{.flag = 0x81441049, .maxspeed = 2, .still = 2, .xpixsz = 1.4f, .ypixsz = 1.4f,
              .bayer = 1, .supportcurve = 1, .defspeed = 2, .colormatrix = kMatrixM1501,
              .wbgain = {461, 256, 433}, .gainmax = 5000, .expomin = 13, .expomax = 3480000,
              .defexpo = 10000},
     {{5120, 3840, 20, 1, 1}, {2560, 1920, 45, 2, 1}}, 39337984, 0x80000, 10, 2},
    {710, "M1009", "M1009", 0x1009, 0,
     Expected{.flag = 0x1081492249, .maxspeed = 2, .maxfanspeed = 1, .xpixsz = 5.86f,
              .ypixsz = 5.86f, .bayer = 1, .supportcurve = 1, .defspeed = 1, .deffanspeed = 1,
              .colormatrix = kIdentity, .wbgain = kUnitGains, .gainmax = 5000, .expomin = 25,
              .expomax = 1000000000, .defexpo = 10000},
     {{1920, 1200, 120, 1, 1}}, 2 * 1920 * 1200 + 16384, 0x80000, 12, 1},
    {718, "M11C6", "M11C6", 0x11C6, 0,
     Expected{.flag = 0x87694649, .maxspeed = 2, .still = 4, .maxfanspeed = 1, .xpixsz = 4.63f,
              .ypixsz = 4.63f, .bayer = 1, .defcg = 1, .defspeed = 2, .deffanspeed = 1,
              .colormatrix = kIdentity, .wbgain = kUnitGains, .gainmax = 16000, .expomin = 100,
              .expomax = 1000000000, .defexpo = 10000},
     {{3704, 2778, 33, 1, 1}, {4096, 2160, 38, 1, 1}, {2048, 1080, 65, 2, 1},
      {1360, 720, 96, 3, 1}},
     22773760, 0x80000, 14, 4},
    {724, "M1104", "M1184", 0x1184, 0,
     Expected{.flag = 0x81692259, .maxspeed = 3, .maxfanspeed = 1, .xpixsz = 3.8f,
              .ypixsz = 3.8f, .defspeed = 3, .deffanspeed = 1, .defblacklevel = 1,
              .gainmax = 2000, .expomin = 244, .expomax = 1000000000, .defexpo = 10000},
     {{4640, 3506, 23, 1, 1}, {2304, 1750, 43, 2, 1}, {1536, 1160, 48, 3, 1}},
     32849024, 0x80000, 12, 3},
    {746, "M12CD", "M12CD", 0x12CD, 0,
     Expected{.flag = 0x87692649, .maxspeed = 3, .maxfanspeed = 1, .xpixsz = 3.3f,
              .ypixsz = 3.3f, .bayer = 1, .defcg = 1, .defspeed = 3, .deffanspeed = 1,
              .colormatrix = kIdentity, .wbgain = kUnitGains, .gainmax = 2000, .expomin = 100,
              .expomax = 1000000000, .defexpo = 10000},
     {{5280, 3956, 18, 1, 1}, {3952, 3952, 18, 1, 1}, {2640, 1978, 18, 2, 1},
      {1760, 1318, 75, 3, 1}, {584, 440, 215, 9, 1}},
     41791744, 0x80000, 12, 5},
    {770, "M1002", "M1002", 0x1002, 0,
     Expected{.flag = 0x80682219, .maxspeed = 4, .xpixsz = 3.75f, .ypixsz = 3.75f,
              .defspeed = 4, .defblacklevel = 1, .gainmax = 1000, .expomin = 115,
              .expomax = 800000000, .defexpo = 85000, .triggertimeout = {102, 12000, 20000}},
     {{1280, 960, 30, 1, 1}, {640, 480, 30, 2, 1}}, 2 * 1280 * 960 + 16384, 0x40000, 12, 2},
    {771, "M129E", "M129E", 0x129E, 0,
     Expected{.flag = 0x84682229, .maxspeed = 2, .xpixsz = 3.75f, .ypixsz = 3.75f, .bayer = 1,
              .defskip = 1, .defcg = 1, .defspeed = 2, .colormatrix = kIdentity,
              .wbgain = kUnitGains, .gainmax = 5000, .expomin = 135, .expomax = 1000000000,
              .defexpo = 10000},
     {{1280, 960, 30, 1, 1}, {640, 480, 110, 2, 1}}, 2 * 1280 * 960 + 16384, 0x40000, 12, 3},
    {772, "M129E", "M129E", 0x1334, 0,
     Expected{.flag = 0x87682229, .maxspeed = 2, .xpixsz = 3.75f, .ypixsz = 3.75f,
              .variant = 2, .bayer = 1, .defskip = 1, .defcg = 1, .defspeed = 2,
              .colormatrix = kIdentity, .wbgain = kUnitGains, .gainmax = 5000, .expomin = 135,
              .expomax = 1000000000, .defexpo = 10000},
     {{1280, 960, 30, 1, 1}, {640, 480, 110, 2, 1}}, 2 * 1280 * 960 + 16384, 0x40000, 12, 3},
    {773, "M129E-B", "M129E", 0x1591, 0,
     Expected{.flag = 0x87682229, .maxspeed = 2, .xpixsz = 3.75f, .ypixsz = 3.75f,
              .variant = 3, .bayer = 1, .defskip = 1, .defcg = 1, .defspeed = 2,
              .colormatrix = kIdentity, .wbgain = kUnitGains, .gainmax = 5000, .expomin = 135,
              .expomax = 1000000000, .defexpo = 10000},
     {{1280, 960, 30, 1, 1}, {640, 480, 110, 2, 1}}, 2 * 1280 * 960 + 16384, 0x40000, 12, 3},
};

const catalogue_test::Anchor kAnchors[] = {
    {524, 0x14F9}, {578, 0x1386}, {630, 0x14D4}, {634, 0x13C4}, {680, 0x14E7}, {724, 0x1184},
    {773, 0x1591},
    // The records outside the section that lend their names to families of it.
    {76, 0x15B0}, {444, 0x1495}};
const catalogue_test::FamilyCount kFamilyCounts[] = {{1, 25}, {2, 111}, {3, 1}};
// The USB2 id is the USB3 id plus one, but for one camera.
const catalogue_test::TwinId kTwinIds[] = {{0x1009, 0x100E}};
// The USB3 families narrower than 1024 pixels; every other USB3 record gets 0x80000.
const char* const kNarrow[] = {"M13C8", "M1386", "M1467", "M13C6", "M13B5", "M13D0",
                               "M13BF", "M144B", "M14E7", "M1176", "M1178"};
const catalogue_test::Lookup kLookups[] = {
    {0x14F9, 524, "M14F9", 0x440871C2049, 0x80000},
    {0x14FA, 525, "M14F9(USB2.0)", 0x440871C2109, 0x40000},
    {0x1387, 579, "M1386(USB2.0)", 0x4083188119, 0x40000},
    {0x13C5, 635, "M13C4(USB2.0)", 0x88871B8599, 262144},
    {0x14E8, 681, "M14E7(USB2.0)", 0x45083582519, 0x40000},
    {0x100E, 711, "M1009(USB2.0)", 0x1081492309, 0x40000},
    {0x1185, 725, "M1104(USB2.0)", 0x81692319, 0x40000},
    {0x129E, 771, "M129E", 0x84682229, 0x40000},
    {0x1334, 772, "M129E", 0x87682229, 0x40000},
    {0x1591, 773, "M129E-B", 0x87682229, 0x40000},
    {0x14D4, 630, "LEDLightSource", 0x4000000000000, 0},
    {0x158E, 631, "FwUpdator", 0x4000000000000, 0},
    {0x14AD, 632, "ZIRE", 0x2000000000000, 0},
    {0xBF10, 633, "FILTERWHEEL", 0x100000000000, 0},
};
// Groups of families that show one display name; the first registered names it.
const catalogue_test::NameGroup kNameGroups[] = {
    {"M13B3", {"M13B3", "M14C0"}},          {"M13B1", {"M13B1", "M14BE"}},
    {"M1404", {"M1404", "M148F"}},          {"M1402", {"M1402", "M148D"}},
    {"M12A1", {"M12A1", "M14E1"}},          {"M13CE", {"M13CE", "M1406"}},
    {"M13B5", {"M13B5", "M13D0"}},          {"M13E2", {"M13E2", "M149D"}},
    {"M140A", {"M140A", "M13D2"}},          {"M15B0", {"M1431"}},
    {"M1302", {"M1302", "M146F"}},          {"M11C6", {"M11C6", "M121E"}},
    {"M1104", {"M1104", "M1184", "M1215"}}, {"M1102", {"M1102", "M1182", "M1213"}},
    {"M11A0", {"M11A0", "M11EC", "M1497"}}, {"M115A", {"M115A", "M11CA"}},
    {"M115C", {"M115C", "M11CC"}},          {"M1495", {"M1112", "M11A2", "M11E6"}},
};
// Sizes, depths and defect counts the rows state; four rows register their own size,
// above the derived 32,552,064.
const catalogue_test::FamilyValues kFamilyValues[] = {
    {"M13CE", 91849216, 12, 8}, {"M1406", 91849216, {}, {}}, {"M13C3", 3153920, {}, {}},
    {"M1515", 301681664, 16, 4}, {"M1507", 203670016, {}, {}}, {"M1594", 203670016, {}, {}},
    {"M11C6", 22773760, {}, {}}, {"M121E", 23199232, {}, {}}, {"M1501", 39337984, 10, 2},
    {"M14E7", 671744, {}, {}},  {"M1499", 4093952, 8, 4},    {"M1102", 32552064, {}, {}},
    {"M12CD", 41791744, {}, {}}, {"M1176", 793984, {}, {}},   {"M1178", 793984, {}, {}},
    {"M1184", 32849024, {}, {}}, {"M1215", 32849024, {}, {}}, {"M1182", 32849024, {}, {}},
    {"M1213", 32849024, {}, {}},
    {"M1359", {}, 12, 5}, {"M134D", {}, 12, 5}, {"M14CC", {}, 12, 3}, {"M1337", {}, 16, 2},
    {"M1361", {}, 12, 3}, {"M13E2", {}, 12, 3}, {"M149D", {}, 12, 3}, {"M1396", {}, 8, 5},
    {"M14A5", {}, 16, 2}, {"M1162", {}, 12, 3}, {"M129E", {}, 12, 3}, {"M14A1", {}, 14, 2},
};

}  // namespace

std::span<const catalogue_test::CataloguePart> catalogue_test::ThirdSectionParts() {
  static const CataloguePart parts[] = {{
      .name = "ThirdSection",
      .first = kFirst,
      .end = kEnd,
      .families = kFamilies,
      .anchors = kAnchors,
      .family_counts = kFamilyCounts,
      .class_is_key = true,
      .single_ids = true,
      .twins = 111,
      .twin_ids = kTwinIds,
      .narrow = kNarrow,
      .wide_usb3 = 100,
      .lookups = kLookups,
      .name_groups = kNameGroups,
      .others_show_their_key = true,
      .family_values = kFamilyValues,
      .samples = kSamples,
  }};
  return parts;
}

}  // namespace ostrel
