// Model records 1021 to 1059: two cooled CMOS cameras, four CCDs and seven CMOS
// cameras, each a USB3 record and its twin, then thirteen single USB2 colour cameras.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values; sizes and transfer
// blocks are all derived.
constexpr const ModelValues& kSectionDefaults = kCommonDefaults;
using Row = ModelValuesOver<kSectionDefaults>;
// Colour rows: the tone curve (each row gives its filter arrangement).
constexpr ModelValues kColourDefaults = Row{.supportcurve = 1};
using ColourRow = ModelValuesOver<kColourDefaults>;
// The CCDs: RAW14 by default, exposures of 60 us to 1000 s.
constexpr ModelValues kCcdDefaults =
    ColourRow{.defpixelformat = 3, .expomin = 60, .expomax = 1000000000};
using CcdRow = ModelValuesOver<kCcdDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM1365[] = {{720, 540, 523, 1, 1}};
// M1168 and M11C8: 4640 x 3506 at 22 fps with two windows, binned 2x and 3x.
constexpr ResolutionEntry kRes4640x3506At22[] = {
    {4640, 3506, 22, 1, 1},
    {3840, 2160, 43, 1, 1},
    {2304, 1750, 48, 2, 1},
    {1920, 1080, 22, 2, 1},
    {1536, 1168, 43, 3, 1}};
constexpr ResolutionEntry kResM113C[] = {
    {4632, 3488, 15, 1, 1},
    {2320, 1740, 15, 2, 1},
    {1536, 1160, 15, 3, 1}};
constexpr ResolutionEntry kResM113E[] = {
    {4640, 3506, 20, 1, 1},
    {3360, 2526, 30, 1, 1},
    {2304, 1750, 30, 2, 1},
    {1536, 1168, 40, 3, 1}};
constexpr ResolutionEntry kResM1142[] = {
    {4912, 3684, 10, 1, 1},
    {2456, 1842, 22, 2, 1},
    {1228, 922, 60, 4, 1}};
constexpr ResolutionEntry kResM1188[] = {
    {3584, 2748, 3, 1, 1},
    {1792, 1374, 12, 2, 1},
    {896, 684, 30, 4, 1}};
constexpr ResolutionEntry kResM1238[] = {{1280, 960, 25, 1, 1}, {1280, 720, 25, 1, 1}};
constexpr ResolutionEntry kResM1189[] = {
    {4632, 3488, 2, 1, 1},
    {2320, 1740, 7, 2, 1},
    {1536, 1160, 15, 3, 1}};
constexpr ResolutionEntry kResM1186[] = {
    {2048, 1536, 11, 1, 1},
    {1024, 768, 30, 2, 1},
    {680, 510, 43, 3, 1}};
constexpr ResolutionEntry kResM1235[] = {
    {2048, 1536, 12, 1, 1},
    {1024, 768, 30, 2, 1},
    {680, 510, 43, 3, 1}};
constexpr ResolutionEntry kResM1345[] = {{2048, 1536, 10, 1, 1}, {1024, 768, 20, 2, 1}};
constexpr ResolutionEntry kResM1187[] = {
    {2592, 1944, 7, 1, 1},
    {1280, 960, 28, 2, 1},
    {640, 480, 90, 4, 1}};
constexpr ResolutionEntry kResM1236[] = {
    {2592, 1944, 7, 1, 1},
    {1280, 960, 30, 2, 1},
    {640, 480, 102, 4, 1}};

constexpr ColourCalibration kColourM1082 = {
    {1.25513, -0.27218, 0.01705, -0.309011, 1.441553, -0.132541, 0.033922, -0.238077,
     1.204155},
    {348, 256, 393}};
constexpr ColourCalibration kColourM108C = {
    {1.482061, -0.408437, -0.073624, -0.279408, 1.628065, -0.348657, 0.084935, -0.713408,
     1.628473},
    {403, 256, 406}};
constexpr ColourCalibration kColourM1090 = {
    {1.311287, -0.215634, -0.095654, -0.162542, 1.447521, -0.284978, 0.0305, -0.36409,
     1.33359},
    {425, 256, 474}};

// M1186 and M1235 differ in one frame rate; M1346, M1380 and M137B not at all.
constexpr ModelValues kValuesM1186 =
    ColourRow{.flag = 0x0000000081000009ULL, .maxspeed = 5, .still = 3, .xpixsz = 3.2f,
              .ypixsz = 3.2f, .bayer = 0, .defspeed = 5, .colormatrix = kColourM1186.matrix,
              .wbgain = kColourM1186.gains, .gainmax = 500, .expomin = 244,
              .expomax = 2000000, .defexpo = 94000};
constexpr ModelValues kValuesM1346 =
    ColourRow{.flag = 0x0000000081000029ULL, .maxspeed = 2, .still = 3, .xpixsz = 2.2f,
              .ypixsz = 2.2f, .bayer = 1, .defskip = 1, .defspeed = 2,
              .colormatrix = kColourM1396.matrix, .wbgain = kColourM1396.gains,
              .gainmax = 500, .expomin = 50, .expomax = 2000000, .defexpo = 70000};

constexpr FamilyRow kFamilies[] = {
    {.cls = "M1365",
     .name = "M1365",
     .ids = {0x1365},
     .twin_ids = {0x1366},
     .restab = kResM1365,
     .values = TiedDefaults(Row{.flag = 0x00000000836B24D9ULL, .maxspeed = 2, .maxfanspeed = 1,
                                .xpixsz = 6.9f, .ypixsz = 6.9f, .deftec = 1,
                                .deftecvoltage = 53, .defblacklevel = 1, .deftectarget = 200,
                                .expomin = 15, .expomax = 3600000000u})},
    // Shows the name of the 0x1332 camera of the fourth section.
    {.cls = "M138A",
     .name = "M1332",
     .ids = {0x138A},
     .twin_ids = {0x138B},
     .restab = kRes1280x1024At134,
     .values = TiedDefaults(Row{.flag = 0x00000150835B24D9ULL, .maxspeed = 9, .maxfanspeed = 1,
                                .ioctrol = 4, .xpixsz = 5.0f, .ypixsz = 5.0f, .deflownoise = 1,
                                .deftec = 1, .roinum = 8, .deftecvoltage = 96,
                                .defblacklevel = 3, .deftectarget = 50, .gainmax = 1500,
                                .expomin = 15, .expomax = 60000000})},
    // The CCDs register without bit 36; their USB2 links enumerate 0x14 higher.
    {.cls = "M1083",
     .name = "M1083",
     .ids = {0x1083},
     .twin_ids = {0x1097},
     .restab = kRes1376x1040At15,
     .values = TiedDefaults(CcdRow{.flag = 0x0000000081084052ULL, .maxspeed = 2,
                                   .xpixsz = 6.45f, .ypixsz = 6.45f, .bayer = 4,
                                   .supportcurve = 0, .gainmax = 4700})},
    {.cls = "M1082",
     .name = "M1082",
     .ids = {0x1082},
     .twin_ids = {0x1096},
     .restab = kRes1376x1040At15,
     .values = TiedDefaults(CcdRow{.flag = 0x0000000081084042ULL, .maxspeed = 2,
                                   .xpixsz = 6.45f, .ypixsz = 6.45f, .bayer = 1,
                                   .colormatrix = kColourM1082.matrix,
                                   .wbgain = kColourM1082.gains, .gainmax = 4700})},
    {.cls = "M108C",
     .name = "M108C",
     .ids = {0x108C},
     .twin_ids = {0x10A0},
     .restab = kRes3388x2712At7,
     .values = TiedDefaults(CcdRow{.flag = 0x0000000081084042ULL, .maxspeed = 1,
                                   .xpixsz = 3.69f, .ypixsz = 3.69f, .bayer = 1,
                                   .colormatrix = kColourM108C.matrix,
                                   .wbgain = kColourM108C.gains, .gainmax = 4500,
                                   .defexpo = 100000})},
    {.cls = "M1090",
     .name = "M1090",
     .ids = {0x1090},
     .twin_ids = {0x10A4},
     .restab = kRes4248x2836,
     .values = TiedDefaults(CcdRow{.flag = 0x0000000081084042ULL, .maxspeed = 1, .xpixsz = 3.1f,
                                   .ypixsz = 3.1f, .bayer = 2,
                                   .colormatrix = kColourM1090.matrix,
                                   .wbgain = kColourM1090.gains, .gainmax = 4500,
                                   .defexpo = 100000})},
    {.cls = "M1148",
     .name = "M1148",
     .ids = {0x1148},
     .twin_ids = {0x1149},
     .restab = kRes3584x2746At8,
     .values = TiedDefaults(Row{.flag = 0x0000000081000071ULL, .maxspeed = 3, .still = 3,
                                .xpixsz = 1.67f, .ypixsz = 1.67f, .defskip = 1, .gainmax = 300,
                                .expomin = 50, .expomax = 2000000, .defexpo = 150000})},
    // Its USB2 link enumerates 2 higher.
    {.cls = "M107D",
     .name = "M107D",
     .ids = {0x107D},
     .twin_ids = {0x107F},
     .restab = kRes4648x3506At6,
     .values = TiedDefaults(Row{.flag = 0x0000000081001051ULL, .maxspeed = 2, .still = 3,
                                .xpixsz = 3.8f, .ypixsz = 3.8f, .gainmax = 2000,
                                .expomin = 244})},
    {.cls = "M1168",
     .name = "M107D",
     .ids = {0x1168},
     .twin_ids = {0x1169},
     .restab = kRes4640x3506At22,
     .values = TiedDefaults(Row{.flag = 0x0000000081002059ULL, .maxspeed = 3, .still = 5,
                                .xpixsz = 3.8f, .ypixsz = 3.8f, .gainmax = 2000,
                                .expomin = 244})},
    {.cls = "M11C8",
     .name = "M11C8",
     .ids = {0x11C8},
     .twin_ids = {0x11C9},
     .restab = kRes4640x3506At22,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081002049ULL, .maxspeed = 3, .still = 5,
                                      .xpixsz = 3.8f, .ypixsz = 3.8f, .bayer = 2,
                                      .colormatrix = kColourM1063.matrix,
                                      .wbgain = kColourM1063.gains, .gainmax = 2000,
                                      .expomin = 244})},
    {.cls = "M113C",
     .name = "M113C",
     .ids = {0x113C},
     .twin_ids = {0x113D},
     .restab = kResM113C,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081042041ULL, .maxspeed = 2, .still = 3,
                                      .xpixsz = 1.335f, .ypixsz = 1.335f, .bayer = 2,
                                      .colormatrix = kColourM113C.matrix,
                                      .wbgain = kColourM113C.gains, .gainmax = 1400,
                                      .expomin = 244})},
    {.cls = "M113E",
     .name = "M113E",
     .ids = {0x113E},
     .twin_ids = {0x113F},
     .restab = kResM113E,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081041049ULL, .maxspeed = 3, .still = 4,
                                      .xpixsz = 3.8f, .ypixsz = 3.8f, .bayer = 2,
                                      .colormatrix = kColourM1063.matrix,
                                      .wbgain = kColourM1063.gains, .gainmax = 2000,
                                      .expomin = 244})},
    {.cls = "M1142",
     .name = "M1142",
     .ids = {0x1142},
     .twin_ids = {0x1143},
     .restab = kResM1142,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081442469ULL, .maxspeed = 3, .still = 3,
                                      .xpixsz = 1.25f, .ypixsz = 1.25f, .bayer = 3,
                                      .defskip = 1, .colormatrix = kColourM1142.matrix,
                                      .wbgain = kColourM1142.gains, .gainmax = 500,
                                      .expomax = 2000000})},
    {.cls = "M1188",
     .name = "M1188",
     .ids = {0x1188},
     .restab = kResM1188,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081000029ULL, .maxspeed = 5, .still = 3,
                                      .xpixsz = 1.67f, .ypixsz = 1.67f, .bayer = 0,
                                      .defskip = 1, .colormatrix = kColourM1188.matrix,
                                      .wbgain = kColourM1188.gains, .gainmax = 300,
                                      .expomin = 400, .expomax = 2000000,
                                      .defexpo = 300000})},
    {.cls = "M1237",
     .name = "M1188",
     .ids = {0x1237},
     .restab = kRes3664x2748At7Bin26,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081000029ULL, .maxspeed = 3, .still = 3,
                                      .xpixsz = 1.67f, .ypixsz = 1.67f, .bayer = 1,
                                      .defskip = 1, .colormatrix = kColourM1188.matrix,
                                      .wbgain = kColourM1188.gains, .gainmax = 300,
                                      .expomax = 2000000, .defexpo = 150000})},
    {.cls = "M1238",
     .name = "M1238",
     .ids = {0x1238},
     .restab = kResM1238,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081000001ULL, .maxspeed = 2,
                                      .xpixsz = 3.75f, .ypixsz = 3.75f, .bayer = 2,
                                      .colormatrix = kColourM1207.matrix,
                                      .wbgain = kColourM1207.gains, .gainmax = 500,
                                      .expomax = 2000000})},
    {.cls = "M1189",
     .name = "M1189",
     .ids = {0x1189},
     .restab = kResM1189,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081000001ULL, .maxspeed = 2, .still = 3,
                                      .xpixsz = 1.335f, .ypixsz = 1.335f, .bayer = 2,
                                      .colormatrix = kColourM113C.matrix,
                                      .wbgain = kColourM113C.gains, .gainmax = 1000})},
    {.cls = "M1186",
     .name = "M1186",
     .ids = {0x1186},
     .restab = kResM1186,
     .values = kValuesM1186},
    {.cls = "M1235",
     .name = "M1186",
     .ids = {0x1235},
     .restab = kResM1235,
     .values = kValuesM1186},
    {.cls = "M1345",
     .name = "M1345",
     .ids = {0x1345},
     .restab = kResM1345,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081400009ULL, .maxspeed = 2, .still = 2,
                                      .xpixsz = 2.5f, .ypixsz = 2.5f, .bayer = 1,
                                      .colormatrix = kColourM13C3.matrix,
                                      .wbgain = kColourM13C3.gains, .expomin = 105})},
    {.cls = "M1187",
     .name = "M1187",
     .ids = {0x1187},
     .restab = kResM1187,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081000029ULL, .maxspeed = 6, .still = 3,
                                      .xpixsz = 2.2f, .ypixsz = 2.2f, .bayer = 0,
                                      .defskip = 1, .colormatrix = kColourM1187.matrix,
                                      .wbgain = kColourM1187.gains, .gainmax = 300,
                                      .expomin = 294, .expomax = 2000000, .defexpo = 70000})},
    {.cls = "M1236",
     .name = "M1187",
     .ids = {0x1236},
     .restab = kResM1236,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081000029ULL, .maxspeed = 6, .still = 3,
                                      .xpixsz = 2.2f, .ypixsz = 2.2f, .bayer = 1,
                                      .defskip = 1, .colormatrix = kColourM1187.matrix,
                                      .wbgain = kColourM1187.gains, .gainmax = 300,
                                      .expomin = 294, .expomax = 2000000, .defexpo = 70000})},
    {.cls = "M1346",
     .name = "M1187",
     .ids = {0x1346},
     .restab = kRes2592x1944At7,
     .values = kValuesM1346},
    {.cls = "M1380",
     .name = "M1187",
     .ids = {0x1380},
     .restab = kRes2592x1944At7,
     .values = kValuesM1346},
    // The one camera of this group without bit 24.
    {.cls = "M11FC",
     .name = "M11FC",
     .ids = {0x11FC},
     .restab = kRes1280x960At20Crop720,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000080000001ULL, .maxspeed = 2,
                                      .xpixsz = 3.75f, .ypixsz = 3.75f, .bayer = 1,
                                      .colormatrix = kColourM1207.matrix,
                                      .wbgain = kColourM1207.gains, .gainmax = 500,
                                      .expomax = 2000000})},
    {.cls = "M137B",
     .name = "M137B",
     .ids = {0x137B},
     .restab = kRes2592x1944At7,
     .values = kValuesM1346},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 39);

}  // namespace

constinit const std::span<const RecordSeed> kModels1021_1059 = kRecords;

}  // namespace ostrel
