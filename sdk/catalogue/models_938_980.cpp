// Model records 938 to 980: uncooled USB3 families with four I/O lines, a USB2 colour
// camera, two with a fan, four cooled CCDs and six cooled CMOS families (one under
// two display names).
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values; sizes and transfer
// blocks are all derived.
constexpr const ModelValues& kSectionDefaults = kCommonDefaults;
using Row = ModelValuesOver<kSectionDefaults>;
// Colour rows: RGGB with the tone curve.
constexpr ModelValues kColourDefaults = Row{.bayer = 1, .supportcurve = 1};
using ColourRow = ModelValuesOver<kColourDefaults>;
// The cooled CCDs: four fan speeds, four I/O lines, a fixed 106 cooler voltage, RAW14
// by default and exposures of 60 us to an hour (100 ms by default).
constexpr ModelValues kCcdDefaults =
    ColourRow{.maxfanspeed = 4, .ioctrol = 4, .defpixelformat = 3, .deftec = 1,
              .deftecvoltage = 106, .expomin = 60, .expomax = 3600000000u, .defexpo = 100000};
using CcdRow = ModelValuesOver<kCcdDefaults>;
// The cooled CMOS families: one fan speed, a fixed 61 cooler voltage.
constexpr ModelValues kCooledDefaults =
    Row{.maxfanspeed = 1, .deftec = 1, .deftecvoltage = 61, .gainmax = 25000};
using CooledRow = ModelValuesOver<kCooledDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM122B[] = {{2048, 2046, 70, 1, 1}, {1024, 1022, 70, 2, 1}};
// This model has a single unbinned size, 7904 x 5432 at 8 fps, or about 43 million pixels a frame.
// With only one entry, there is no binned size to fall back on for a faster picture, unlike M122B
// above, which has a 2x entry.
constexpr ResolutionEntry kResM122D[] = {{7904, 5432, 8, 1, 1}};
// M122F and M1231: 6464 x 4852 at 12 fps and binned 2x.
constexpr ResolutionEntry kRes6464x4852[] = {{6464, 4852, 12, 1, 1}, {3216, 2426, 45, 2, 1}};
// Binned sizes are stated and not computed, because they are not plain quotients. Half of 4640 x
// 3506 would be 2320 x 1753, but the 2x entry is 2304 x 1750; a third would be 1546 x 1168, but
// the 3x entry is 1536 x 1168. The M1158 row sets .still to 3, the number of entries here, so
// check that value when adding or dropping one.
constexpr ResolutionEntry kResM1158[] = {
    {4640, 3506, 5, 1, 1},
    {2304, 1750, 15, 2, 1},
    {1536, 1168, 30, 3, 1}};
// Here the 2x entry is an exact half, 688 x 520, and runs at the same 25 fps, so binning brings no
// speed. The width matters beyond the picture: the catalogue tests expect a 0x80000 transfer block
// for a USB3 record at least 1024 pixels wide, which 1376 is, and 0x40000 for its USB2 twin.
constexpr ResolutionEntry kResM11D4[] = {{1376, 1040, 25, 1, 1}, {688, 520, 25, 2, 1}};
// Used by the M124F family, both of its display names included. M14F3 shows the name M124F too but
// takes another table, so a rate changed here does not reach every camera sold under that name.
constexpr ResolutionEntry kResM124F[] = {{1600, 1100, 94, 1, 1}};
// Same picture as kResM124F at exactly half the rate, 47 against 94 fps. Size and rate sit in one
// entry, so the two families cannot share a table.
constexpr ResolutionEntry kResM124B[] = {{1600, 1100, 47, 1, 1}};
// The 2x entry is an exact half of 3200 x 2200 and gives 33 fps against 12. The M1243 row sets
// .still to 2, matching the two entries.
constexpr ResolutionEntry kResM1243[] = {{3200, 2200, 12, 1, 1}, {1600, 1100, 33, 1, 1}};

// Read in threes, the matrix coefficients add up to 1: 1.625763 - 0.273301 - 0.352462 = 1. Applied
// row by row, such a matrix leaves a grey pixel with three equal channels grey. Whoever changes
// one coefficient has to make up for it within the same three, or neutral areas take on a tint.
constexpr ColourCalibration kColourM1231 = {
    {1.625763, -0.273301, -0.352462, -0.435219, 1.982779, -0.54756, 0.031073, -0.480665,
     1.449592},
    {470, 256, 499}};
// The first three coefficients add up to 0.999999, which is the rounding of six decimals and not a
// tint to correct. A row names .matrix and .gains separately, so both must be taken from the same
// calibration; the compiler would accept a mix of two.
constexpr ColourCalibration kColourM1156 = {
    {1.242792, -0.148056, -0.094737, -0.408063, 1.540885, -0.132822, -0.125065, -0.458971,
     1.584036},
    {425, 256, 433}};
// The off-diagonal terms need not be negative: the first three are 1.231948, -0.251293 and
// 0.019345, and they still add up to 1. Only the sum of each three has to hold.
constexpr ColourCalibration kColourM1158 = {
    {1.231948, -0.251293, 0.019345, -0.191412, 1.352658, -0.161246, 0.090898, -0.676402,
     1.585504},
    {451, 256, 393}};
// Belongs to the M1243 row, whose display name is M13E4. Calibrations here are chosen by the
// family's .cls and not by the name shown, so look up the row before changing one.
constexpr ColourCalibration kColourM1243 = {
    {1.630083, -0.373563, -0.256521, -0.415672, 1.981955, -0.566283, 0.155009, -0.757281,
     1.602272},
    {479, 256, 474}};

// M1293 and M154C differ in two flag bits.
constexpr ModelValues kValuesM1293 =
    ColourRow{.flag = 0x00000040871C8049ULL, .maxspeed = 9, .still = 3, .ioctrol = 4,
              .xpixsz = 3.76f, .ypixsz = 3.76f, .bayer = 0, .defcg = 1, .defspeed = 9,
              .colormatrix = kColourM13DC.matrix, .wbgain = kColourM13DC.gains,
              .gainmax = 10000, .expomin = 150};

// A row states only what differs from the defaults under its row type. M1022, for instance, starts
// from the colour CCD values and must itself set .bayer to 4, the curve to 0 and the matrix and
// gains to empty. Bit 0x10 of .flag is set in exactly the rows without a colour matrix, so a new
// row has to keep the two in step. The name is no key: M1293 and M154C both show M1293, and only
// .cls and the ids tell them apart.
constexpr FamilyRow kFamilies[] = {
    {.cls = "M122B",
     .name = "M122B",
     .ids = {0x122B},
     .twin_ids = {0x122C},
     .restab = kResM122B,
     .values = Row{.flag = 0x0000000887182059ULL, .maxspeed = 3, .ioctrol = 4, .xpixsz = 6.5f,
                   .ypixsz = 6.5f, .defspeed = 3, .gainmax = 2100, .expomin = 150,
                   .expomax = 60000000}},
    {.cls = "M122D",
     .name = "M122D",
     .ids = {0x122D},
     .twin_ids = {0x122E},
     .restab = kResM122D,
     .values = Row{.flag = 0x0000000083182059ULL, .maxspeed = 3, .ioctrol = 4, .xpixsz = 2.8f,
                   .ypixsz = 2.8f, .defspeed = 3, .gainmax = 600, .expomin = 15,
                   .defexpo = 2000}},
    {.cls = "M1293",
     .name = "M1293",
     .ids = {0x1293},
     .twin_ids = {0x1294},
     .restab = kRes6224x4168,
     .values = kValuesM1293},
    {.cls = "M154C",
     .name = "M1293",
     .ids = {0x154C},
     .twin_ids = {0x154D},
     .restab = kRes6224x4168,
     .values = ModelValuesOver<kValuesM1293>{.flag = 0x00000540871C8049ULL}},
    {.cls = "M122F",
     .name = "M122F",
     .ids = {0x122F},
     .twin_ids = {0x1230},
     .restab = kRes6464x4852,
     .values = Row{.flag = 0x0000005083182459ULL, .maxspeed = 9, .ioctrol = 4, .xpixsz = 3.45f,
                   .ypixsz = 3.45f, .expomin = 32}},
    {.cls = "M1231",
     .name = "M1231",
     .ids = {0x1231},
     .twin_ids = {0x1232},
     .restab = kRes6464x4852,
     .values = ColourRow{.flag = 0x00000050831C2449ULL, .maxspeed = 9, .ioctrol = 4,
                         .xpixsz = 3.45f, .ypixsz = 3.45f, .colormatrix = kColourM1231.matrix,
                         .wbgain = kColourM1231.gains, .expomin = 32}},
    {.cls = "M128F",
     .name = "M128F",
     .ids = {0x128F},
     .twin_ids = {0x1290},
     .restab = kRes9568x6380,
     .values = Row{.flag = 0x0000004083188059ULL, .maxspeed = 9, .still = 4, .ioctrol = 4,
                   .xpixsz = 3.76f, .ypixsz = 3.76f, .gainmax = 10000, .expomin = 150}},
    {.cls = "M1291",
     .name = "M1291",
     .ids = {0x1291},
     .twin_ids = {0x1292},
     .restab = kRes9568x6380,
     .values = ColourRow{.flag = 0x00000040831C8049ULL, .maxspeed = 9, .still = 4, .ioctrol = 4,
                         .xpixsz = 3.76f, .ypixsz = 3.76f, .bayer = 0,
                         .colormatrix = kColourM12E8.matrix, .wbgain = kColourM12E8.gains,
                         .gainmax = 10000, .expomin = 150}},
    {.cls = "M1207",
     .name = "M1207",
     .ids = {0x1207},
     .restab = kRes1280x960At20Crop720,
     .values = ColourRow{.flag = 0x0000000080000001ULL, .maxspeed = 2, .xpixsz = 3.75f,
                         .ypixsz = 3.75f, .defspeed = 2, .colormatrix = kColourM1207.matrix,
                         .wbgain = kColourM1207.gains, .gainmax = 500, .expomax = 2000000}},
    // Starts at speed level 1 of 2.
    {.cls = "M1156",
     .name = "M1156",
     .ids = {0x1156},
     .twin_ids = {0x1157},
     .restab = kRes1920x1200At30Binned,
     .values = ColourRow{.flag = 0x0000000081012041ULL, .maxspeed = 2, .still = 2,
                         .maxfanspeed = 1, .xpixsz = 3.75f, .ypixsz = 3.75f, .bayer = 3,
                         .defspeed = 1, .deffanspeed = 1, .colormatrix = kColourM1156.matrix,
                         .wbgain = kColourM1156.gains, .expomin = 25}},
    {.cls = "M1158",
     .name = "M1158",
     .ids = {0x1158},
     .twin_ids = {0x1159},
     .restab = kResM1158,
     .values = TiedDefaults(ColourRow{.flag = 0x0000000081012041ULL, .maxspeed = 2, .still = 3,
                                      .maxfanspeed = 1, .xpixsz = 3.8f, .ypixsz = 3.8f,
                                      .bayer = 2, .colormatrix = kColourM1158.matrix,
                                      .wbgain = kColourM1158.gains, .gainmax = 2000,
                                      .expomin = 244})},
    // The CCDs register without bit 36; the derivation adds it from bit 1.
    {.cls = "M11D4",
     .name = "M11D4",
     .ids = {0x11D4},
     .twin_ids = {0x11D5},
     .restab = kResM11D4,
     .values = TiedDefaults(CcdRow{.flag = 0x00000000811B44C2ULL, .maxspeed = 2,
                                   .xpixsz = 6.45f, .ypixsz = 6.45f,
                                   .colormatrix = kColourM11D4.matrix,
                                   .wbgain = kColourM11D4.gains, .gainmax = 4700})},
    // The USB2 links of these three CCDs enumerate 0x14 above their USB3 ids.
    {.cls = "M101D",
     .name = "M101D",
     .ids = {0x101D},
     .twin_ids = {0x1031},
     .restab = kRes3388x2712At7,
     .values = TiedDefaults(CcdRow{.flag = 0x00000000811B44C2ULL, .maxspeed = 1,
                                   .xpixsz = 3.69f, .ypixsz = 3.69f,
                                   .colormatrix = kColourM101D.matrix,
                                   .wbgain = kColourM101D.gains, .gainmax = 4300})},
    {.cls = "M1022",
     .name = "M1022",
     .ids = {0x1022},
     .twin_ids = {0x1036},
     .restab = kRes4248x2836,
     .values = TiedDefaults(CcdRow{.flag = 0x00000000811B44D2ULL, .maxspeed = 1, .xpixsz = 3.1f,
                                   .ypixsz = 3.1f, .bayer = 4, .supportcurve = 0,
                                   .colormatrix = {}, .wbgain = {}, .gainmax = 3900})},
    {.cls = "M1021",
     .name = "M1021",
     .ids = {0x1021},
     .twin_ids = {0x1035},
     .restab = kRes4248x2836,
     .values = TiedDefaults(CcdRow{.flag = 0x00000000811B44C2ULL, .maxspeed = 1, .xpixsz = 3.1f,
                                   .ypixsz = 3.1f, .bayer = 2,
                                   .colormatrix = kColourM101D.matrix,
                                   .wbgain = kColourM101D.gains, .gainmax = 3900})},
    // A second display name for the same camera (variant 2, not read by its driver).
    {.cls = "M124F",
     .name = "M124F",
     .ids = {0x124F},
     .twin_ids = {0x1250},
     .variants = {{{.ids = {0x129F}, .name = "M124F-B", .variant = 2, .twin_ids = {0x12A0}}}},
     .restab = kResM124F,
     .values = TiedDefaults(CooledRow{.flag = 0x00000010870B24D9ULL, .maxspeed = 2,
                                      .xpixsz = 9.0f, .ypixsz = 9.0f, .defcg = 1,
                                      .expomin = 15, .expomax = 1000000000})},
    {.cls = "M14F3",
     .name = "M124F",
     .ids = {0x14F3},
     .twin_ids = {0x14F4},
     .restab = kRes1600x1100At98,
     .values = TiedDefaults(CooledRow{.flag = 0x000004D0870B24D9ULL, .maxspeed = 9,
                                      .xpixsz = 9.0f, .ypixsz = 9.0f, .defcg = 1,
                                      .deftectarget = 200, .heatmax = 4, .defheat = 2,
                                      .expomin = 6, .expomax = 3600000000u, .defexpo = 2000})},
    // Shows the name of the 0x14F1 camera of the third section, as M1243 that of 0x13E4.
    {.cls = "M124B",
     .name = "M14F1",
     .ids = {0x124B},
     .twin_ids = {0x124C},
     .restab = kResM124B,
     .values = TiedDefaults(CooledRow{.flag = 0x00000010870B24C9ULL, .maxspeed = 2,
                                      .xpixsz = 9.0f, .ypixsz = 9.0f, .bayer = 1,
                                      .supportcurve = 1, .defcg = 1,
                                      .colormatrix = kColourM14F1.matrix,
                                      .wbgain = kColourM14F1.gains, .expomin = 41,
                                      .expomax = 1000000000})},
    {.cls = "M1247",
     .name = "M1247",
     .ids = {0x1247},
     .twin_ids = {0x1248},
     .restab = kRes3200x2200,
     .values = TiedDefaults(CooledRow{.flag = 0x00000010872B24D9ULL, .maxspeed = 2, .still = 2,
                                      .xpixsz = 4.5f, .ypixsz = 4.5f, .defcg = 1,
                                      .expomin = 15, .expomax = 1000000000})},
    {.cls = "M13E6",
     .name = "M1247",
     .ids = {0x13E6},
     .twin_ids = {0x13E7},
     .restab = kRes3200x2200At51Bin133,
     .values = TiedDefaults(CooledRow{.flag = 0x000004D0830B24D9ULL, .maxspeed = 9, .still = 2,
                                      .xpixsz = 4.5f, .ypixsz = 4.5f, .deftectarget = 200,
                                      .heatmax = 4, .defheat = 2, .expomin = 6,
                                      .expomax = 3600000000u, .defexpo = 2000})},
    {.cls = "M1243",
     .name = "M13E4",
     .ids = {0x1243},
     .twin_ids = {0x1244},
     .restab = kResM1243,
     .values = TiedDefaults(CooledRow{.flag = 0x00000010872B24C9ULL, .maxspeed = 2, .still = 2,
                                      .xpixsz = 4.5f, .ypixsz = 4.5f, .bayer = 1,
                                      .supportcurve = 1, .defcg = 1,
                                      .colormatrix = kColourM1243.matrix,
                                      .wbgain = kColourM1243.gains, .expomin = 41,
                                      .expomax = 1000000000})},
};

// The table is used twice: CountRecords runs on it as a template argument, since the size of the
// result must be known at compile time, and ExpandFamilies then fills that many records from it.
// Rows hold families and not records, so the position of a record depends on every row before it:
// eight families of two records put M1207 at offset 16.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// 980 - 938 + 1 = 43. Nineteen families give a record and its twin, 38 in all; M1207 has no
// .twin_ids and gives one; M124F has a second id with a twin of its own and gives four. A family
// added with a twin makes 45 and stops the build until the range is changed too. Two rows that
// trade places still pass.
static_assert(kRecords.size() == 43);

}  // namespace

// The span owns nothing: it points into kRecords, which has static storage and so stays valid for
// the whole run. constinit makes the compiler reject any initialisation at run time, so static
// initialisers in other files cannot see the span empty. A const at namespace scope is local to
// its file unless an extern declaration comes first, so other files can reach this one only if
// such a declaration precedes it.
constinit const std::span<const RecordSeed> kModels938_980 = kRecords;

}  // namespace ostrel
