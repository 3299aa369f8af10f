// Model records 724 to 773: twenty-three USB3 families on the CSonyCmos base, each a
// USB3 record and its twin, then two USB2 cameras on the generic CMOS base, one of
// them with three hardware variants.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// No tone curve, exposures up to 1000 s; sizes (but for four rows) and transfer
// blocks are derived. Mono rows default to black level 1, colour rows register the
// identity matrix and unit gains.
constexpr ModelValues kSectionDefaults =
    ModelValuesOver<kCommonDefaults>{.expomax = 1000000000};
using Row = ModelValuesOver<kSectionDefaults>;
constexpr ModelValues kMonoDefaults = Row{.defblacklevel = 1};
using MonoRow = ModelValuesOver<kMonoDefaults>;
constexpr ModelValues kColourDefaults =
    Row{.bayer = 1, .colormatrix = kIdentityColour.matrix, .wbgain = kIdentityColour.gains};
using ColourRow = ModelValuesOver<kColourDefaults>;

// The frame buffer four rows register, a little above the derived 32,552,064 bytes.
constexpr uint32_t kFramesizeM1184 = 32849024;

// Resolution tables that rows of other groups use too are in model_values.h.
// M1184, M1215 and M1182: 4640 x 3506 at 23 fps and binned 2x and 3x (1536 x 1160).
constexpr ResolutionEntry kRes4640x3506At23H1160[] = {
    {4640, 3506, 23, 1, 1},
    {2304, 1750, 43, 2, 1},
    {1536, 1160, 48, 3, 1}};
// M11A0 and M11A2: 5440 x 3648 at 18 fps, a 4080 x 2160 window and binned 2x and 3x.
constexpr ResolutionEntry kRes5440x3648At18W4080[] = {
    {5440, 3648, 18, 1, 1},
    {4080, 2160, 40, 1, 1},
    {2736, 1824, 48, 2, 1},
    {1824, 1216, 60, 3, 1}};
// M115A, M11CA, M115C and M11CC: 3040 x 2048 at 59 fps and binned 2x.
constexpr ResolutionEntry kRes3040x2048At59[] = {{3040, 2048, 59, 1, 1},
                                                 {1520, 1024, 59, 2, 1}};
constexpr ResolutionEntry kResM1162[] = {{1280, 960, 150, 1, 1}, {640, 480, 240, 2, 1}};
// M1176 and M1178: 720 x 540 at 520 fps.
constexpr ResolutionEntry kRes720x540At520[] = {{720, 540, 520, 1, 1}};
// M115E, M1160, M117A and M12DE: 1920 x 1080 at 126 fps.
constexpr ResolutionEntry kRes1920x1080At126[] = {{1920, 1080, 126, 1, 1}};
constexpr ResolutionEntry kResM129E[] = {{1280, 960, 30, 1, 1}, {640, 480, 110, 2, 1}};

constexpr FamilyRow kFamilies[] = {
    {.cls = "M1184",
     .name = "M1104",
     .ids = {0x1184},
     .twin_ids = {0x1185},
     .restab = kRes4640x3506At23H1160,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000081692259ULL, .maxspeed = 3,
                                    .maxfanspeed = 1, .xpixsz = 3.8f, .ypixsz = 3.8f,
                                    .framesize = kFramesizeM1184, .gainmax = 2000,
                                    .expomin = 244})},
    {.cls = "M1215",
     .name = "M1104",
     .ids = {0x1215},
     .twin_ids = {0x1216},
     .restab = kRes4640x3506At23H1160,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000083692259ULL, .maxspeed = 3,
                                    .maxfanspeed = 2, .xpixsz = 3.8f, .ypixsz = 3.8f,
                                    .framesize = kFramesizeM1184, .gainmax = 2000,
                                    .expomin = 150})},
    {.cls = "M1102",
     .name = "M1102",
     .ids = {0x1102},
     .twin_ids = {0x1103},
     .restab = kRes4640x3506At23H1168,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081492241ULL, .maxspeed = 3,
                                      .maxfanspeed = 1, .xpixsz = 3.8f, .ypixsz = 3.8f,
                                      .bayer = 2, .gainmax = 2000, .expomin = 244})},
    {.cls = "M1182",
     .name = "M1102",
     .ids = {0x1182},
     .twin_ids = {0x1183},
     .restab = kRes4640x3506At23H1160,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081692249ULL, .maxspeed = 3,
                                      .maxfanspeed = 1, .xpixsz = 3.8f, .ypixsz = 3.8f,
                                      .framesize = kFramesizeM1184, .bayer = 2, .gainmax = 2000,
                                      .expomin = 244})},
    {.cls = "M1213",
     .name = "M1102",
     .ids = {0x1213},
     .twin_ids = {0x1214},
     .restab = kRes4640x3506,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000083692249ULL, .maxspeed = 3,
                                      .maxfanspeed = 1, .xpixsz = 3.8f, .ypixsz = 3.8f,
                                      .framesize = kFramesizeM1184, .bayer = 2, .gainmax = 3000,
                                      .expomin = 150, .expomax = 3600000000u})},
    {.cls = "M11A0",
     .name = "M11A0",
     .ids = {0x11A0},
     .twin_ids = {0x11A1},
     .restab = kRes5440x3648At18W4080,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000081492659ULL, .maxspeed = 2, .still = 4,
                                    .maxfanspeed = 2, .xpixsz = 2.4f, .ypixsz = 2.4f,
                                    .expomin = 264})},
    {.cls = "M11EC",
     .name = "M11A0",
     .ids = {0x11EC},
     .twin_ids = {0x11ED},
     .restab = kRes5440x3648At18,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000083492659ULL, .maxspeed = 3, .still = 4,
                                    .maxfanspeed = 2, .xpixsz = 2.4f, .ypixsz = 2.4f,
                                    .expomin = 264})},
    {.cls = "M1497",
     .name = "M11A0",
     .ids = {0x1497},
     .twin_ids = {0x1498},
     .restab = kRes5440x3648At18,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000083492659ULL, .maxspeed = 2,
                                    .maxfanspeed = 1, .xpixsz = 2.4f, .ypixsz = 2.4f,
                                    .expomin = 264})},
    // M1112, M11A2 and M11E6 show the name of the 0x1495 camera of the second section.
    {.cls = "M1112",
     .name = "M1495",
     .ids = {0x1112},
     .twin_ids = {0x1113},
     .restab = kRes5440x3648At18Bin26,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081492241ULL, .maxspeed = 2, .still = 3,
                                      .maxfanspeed = 1, .xpixsz = 2.4f, .ypixsz = 2.4f,
                                      .expomin = 264})},
    {.cls = "M11A2",
     .name = "M1495",
     .ids = {0x11A2},
     .twin_ids = {0x11A3},
     .restab = kRes5440x3648At18W4080,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081492649ULL, .maxspeed = 2, .still = 4,
                                      .maxfanspeed = 2, .xpixsz = 2.4f, .ypixsz = 2.4f,
                                      .expomin = 264})},
    {.cls = "M11E6",
     .name = "M1495",
     .ids = {0x11E6},
     .twin_ids = {0x11E7},
     .restab = kRes5440x3648At18,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000083492649ULL, .maxspeed = 3, .still = 4,
                                      .maxfanspeed = 2, .xpixsz = 2.4f, .ypixsz = 2.4f,
                                      .expomin = 264})},
    {.cls = "M12CD",
     .name = "M12CD",
     .ids = {0x12CD},
     .twin_ids = {0x12CE},
     .restab = kRes5280x3956At18,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000087692649ULL, .maxspeed = 3,
                                      .maxfanspeed = 1, .xpixsz = 3.3f, .ypixsz = 3.3f,
                                      .defcg = 1, .gainmax = 2000})},
    {.cls = "M115A",
     .name = "M115A",
     .ids = {0x115A},
     .twin_ids = {0x115B},
     .restab = kRes3040x2048At59,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081484249ULL, .maxspeed = 2,
                                      .xpixsz = 2.4f, .ypixsz = 2.4f, .expomin = 244})},
    {.cls = "M11CA",
     .name = "M115A",
     .ids = {0x11CA},
     .twin_ids = {0x11CB},
     .restab = kRes3040x2048At59,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081484649ULL, .maxspeed = 2,
                                      .xpixsz = 2.4f, .ypixsz = 2.4f, .expomin = 244})},
    {.cls = "M115C",
     .name = "M115C",
     .ids = {0x115C},
     .twin_ids = {0x115D},
     .restab = kRes3040x2048At59,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000081484259ULL, .maxspeed = 2,
                                    .xpixsz = 2.4f, .ypixsz = 2.4f, .expomin = 244})},
    {.cls = "M11CC",
     .name = "M115C",
     .ids = {0x11CC},
     .twin_ids = {0x11CD},
     .restab = kRes3040x2048At59,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000081484659ULL, .maxspeed = 2,
                                    .xpixsz = 2.4f, .ypixsz = 2.4f, .expomin = 244})},
    {.cls = "M1162",
     .name = "M1162",
     .ids = {0x1162},
     .twin_ids = {0x1163},
     .restab = kResM1162,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000085482669ULL, .maxspeed = 2,
                                      .xpixsz = 3.75f, .ypixsz = 3.75f, .defskip = 1,
                                      .defcg = 1, .expomin = 105})},
    {.cls = "M1176",
     .name = "M1176",
     .ids = {0x1176},
     .twin_ids = {0x1177},
     .restab = kRes720x540At520,
     .values = TiedDefaults(ColourRow{.flag = 0x0000001081482649ULL, .maxspeed = 2,
                                      .xpixsz = 6.9f, .ypixsz = 6.9f, .defexpo = 1000})},
    {.cls = "M1178",
     .name = "M1178",
     .ids = {0x1178},
     .twin_ids = {0x1179},
     .restab = kRes720x540At520,
     .values = TiedDefaults(MonoRow{.flag = 0x0000001081482659ULL, .maxspeed = 2,
                                    .xpixsz = 6.9f, .ypixsz = 6.9f, .defexpo = 1000})},
    {.cls = "M115E",
     .name = "M115E",
     .ids = {0x115E},
     .twin_ids = {0x115F},
     .restab = kRes1920x1080At126,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000085482649ULL, .maxspeed = 2,
                                      .xpixsz = 2.9f, .ypixsz = 2.9f, .defcg = 1,
                                      .expomin = 244})},
    {.cls = "M1160",
     .name = "M1160",
     .ids = {0x1160},
     .twin_ids = {0x1161},
     .restab = kRes1920x1080At126,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000085482659ULL, .maxspeed = 2,
                                    .xpixsz = 2.9f, .ypixsz = 2.9f, .defcg = 1, .expomin = 244})},
    {.cls = "M117A",
     .name = "M117A",
     .ids = {0x117A},
     .twin_ids = {0x117B},
     .restab = kRes1920x1080At126,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000085482649ULL, .maxspeed = 2,
                                      .xpixsz = 3.75f, .ypixsz = 3.75f, .defcg = 1,
                                      .expomin = 244})},
    {.cls = "M12DE",
     .name = "M12DE",
     .ids = {0x12DE},
     .twin_ids = {0x12DF},
     .restab = kRes1920x1080At126,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000085482649ULL, .maxspeed = 2,
                                      .xpixsz = 2.9f, .ypixsz = 2.9f, .defcg = 1,
                                      .gainmax = 10000, .expomin = 244})},
    // Waits longer for a triggered frame than any other camera.
    {.cls = "M1002",
     .name = "M1002",
     .ids = {0x1002},
     .restab = kRes1280x960At30Binned,
     .values = TiedDefaults(MonoRow{.flag = 0x0000000080682219ULL, .maxspeed = 4,
                                    .xpixsz = 3.75f, .ypixsz = 3.75f, .gainmax = 1000,
                                    .expomin = 115, .expomax = 800000000, .defexpo = 85000,
                                    .triggertimeout = {102, 12000, 20000}})},
    // Two more hardware variants, both with frame memory; the third has a name of
    // its own. The driver does not tell them apart.
    {.cls = "M129E",
     .name = "M129E",
     .ids = {0x129E},
     .variants = {{{.ids = {0x1334}, .variant = 2, .set = 0x3000000},
                   {.ids = {0x1591}, .name = "M129E-B", .variant = 3, .set = 0x3000000}}},
     .restab = kResM129E,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000084682229ULL, .maxspeed = 2,
                                      .xpixsz = 3.75f, .ypixsz = 3.75f, .defskip = 1,
                                      .defcg = 1, .expomin = 135})},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 50);

}  // namespace

constinit const std::span<const RecordSeed> kModels724_773 = kRecords;

}  // namespace ostrel
