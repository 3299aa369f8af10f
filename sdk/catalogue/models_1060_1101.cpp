// Model records 1060 to 1101: older CCD and CMOS cameras, most registered once; eight
// USB3 families with their twins.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values; sizes and transfer
// blocks are derived unless a row gives them.
constexpr const ModelValues& kSectionDefaults = kCommonDefaults;
using Row = ModelValuesOver<kSectionDefaults>;
// The CCDs of 748 pixel rows: two fields per frame, a 95744-byte transfer block and
// exposures of 203 us to an hour.
constexpr ModelValues kFieldCcdDefaults =
    Row{.maxspeed = 1, .xpixsz = 8.6f, .ypixsz = 8.3f, .blocksize = 95744, .fieldnum = 2,
        .defspeed = 1, .gainmax = 500, .expomin = 203, .expomax = 3600000000u,
        .defexpo = 50000};
using FieldCcdRow = ModelValuesOver<kFieldCcdDefaults>;
// The 1360 x 1024 CCDs.
constexpr ModelValues kCcd1360Defaults =
    Row{.maxspeed = 1, .xpixsz = 6.45f, .ypixsz = 6.45f, .defspeed = 1, .gainmax = 500,
        .expomin = 126, .expomax = 240000000, .defexpo = 12000};
using Ccd1360Row = ModelValuesOver<kCcd1360Defaults>;
// The families with a fan on the CSonyCmos base: exposures up to 1000 s.
constexpr ModelValues kFanDefaults =
    Row{.maxspeed = 2, .maxfanspeed = 1, .deffanspeed = 1, .gainmax = 5000,
        .expomax = 1000000000};
using FanRow = ModelValuesOver<kFanDefaults>;
// The 1280 x 960 USB2 cameras: four speed levels, 180 us to 800 s (85 ms by default),
// a longer wait for triggered frames.
constexpr ModelValues kTriggerDefaults =
    Row{.maxspeed = 4, .xpixsz = 3.75f, .ypixsz = 3.75f, .defspeed = 4, .gainmax = 1000,
        .expomin = 180, .expomax = 800000000, .defexpo = 85000,
        .triggertimeout = {102, 12000, 20000}};
using TriggerRow = ModelValuesOver<kTriggerDefaults>;
// Mono variant of the trigger defaults. It changes only the starting black level and inherits the
// rest, such as the 180 us to 800 s exposure range and the triggertimeout values. MB121, MB124,
// MB134, MB135 and M1004 all end up on these values, so an edit here reaches each of them. Their
// flags have bit 4 set, which the rows with a colour matrix leave clear.
constexpr ModelValues kTriggerMonoDefaults = TriggerRow{.defblacklevel = 1};
// Colour variant: matrix and gains come from the same calibration and should change together. The
// black level is not touched here, unlike in the mono variant. Rows may override again: M1003
// takes bayer 1, and MB122 lowers gainmax from 1000 to 600. Designated initialisers must follow
// the declaration order of the fields, so a new one cannot simply go at the end.
constexpr ModelValues kTriggerColourDefaults =
    TriggerRow{.bayer = 0, .colormatrix = kIdentityColour.matrix, .wbgain = kIdentityColour.gains};
using TriggerColourRow = ModelValuesOver<kTriggerColourDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM3731[] = {{2048, 1536, 28, 1, 1}, {1024, 768, 28, 2, 1}};
// Columns are width, height, frames per second and binning factor; the fifth is 1 throughout this
// file's tables. There is no binned mode to switch to here. At 90 fps a frame lasts about 11.1 ms,
// so the default exposure of M8031, 13000 us, already holds the camera to about 77 fps.
constexpr ResolutionEntry kResM8031[] = {{640, 480, 90, 1, 1}};
// Binning 2x leaves a quarter of the pixels while the rate only doubles, so the pixel rate halves:
// 1280 x 960 x 120 = 147456000 per second against 640 x 480 x 240 = 73728000. The M1007 row has
// this one restab and names no other for its USB2 link.
constexpr ResolutionEntry kResM1007[] = {{1280, 960, 120, 1, 1}, {640, 480, 240, 2, 1}};
// MB135, MB124, MB134, MB122, MB123 and MB133: 1280 x 960 at 18 fps and binned 2x.
constexpr ResolutionEntry kRes1280x960At18[] = {{1280, 960, 18, 1, 1}, {640, 480, 30, 2, 1}};
// The sizes equal those of kResM3731, but the rates do not: 19 and 38 fps here against 28 fps in
// both modes there. The two tables therefore cannot be merged.
constexpr ResolutionEntry kResMB310[] = {{2048, 1536, 19, 1, 1}, {1024, 768, 38, 2, 1}};
// Entries are told apart by position, so the repeated ones must stay: dropping one would move the
// later modes down and change what a stored resolution number selects. MFC15 starts at resolution
// 1, and since the first two entries are equal, that is 1280 x 720 at 24 fps. No entry is binned;
// the smaller sizes keep a factor of 1.
constexpr ResolutionEntry kResMFC15[] = {
    {1280, 720, 24, 1, 1},
    {1280, 720, 24, 1, 1},
    {1100, 800, 24, 1, 1},
    {1100, 800, 28, 1, 1},
    {1100, 800, 28, 1, 1},
    {1024, 768, 28, 1, 1},
    {1024, 768, 28, 1, 1},
    {1024, 768, 28, 1, 1}};

constexpr ColourCalibration kColourM3731 = {
    {1.312434, -0.372064, 0.059631, -0.156365, 1.366028, -0.209663, 0.028925, -0.523472,
     1.494546},
    {421, 256, 379}};
// The groups of three add up to 1 here as well. The negative terms are large: an input of 0, 100,
// 0 gives about -44, 117 and -84, so code that applies the matrix needs signed arithmetic and has
// to limit its results to the pixel range. M8044 uses this set with bayer 0.
constexpr ColourCalibration kColourM8044 = {
    {1.568119, -0.439574, -0.128545, -0.016967, 1.17203, -0.155063, 0.051713, -0.836313,
     1.7846},
    {310, 256, 454}};
// Here the first group has a positive third term, yet still adds up to 1: 1.003128 - 0.281329 +
// 0.278201. An input of 200, 100, 50 becomes about 186.4, 87.6 and 24.8. M8046 uses this set with
// bayer 1 and otherwise shares the field CCD defaults with M8044, so the two calibrations must not
// be swapped.
constexpr ColourCalibration kColourM8046 = {
    {1.003128, -0.281329, 0.278201, -0.165548, 1.248416, -0.082868, -0.074785, -0.279399,
     1.354184},
    {298, 256, 480}};

// MB121 and MB135, MB124 and MB134, MB123 and MB133 differ in flags or frame rate only.
constexpr ModelValues kValuesMB124 =
    ModelValuesOver<kTriggerMonoDefaults>{.flag = 0x0000000080402219ULL};
// Compared with kValuesMB124 the flag adds bits 19 and 21 (0x80682219 against 0x80402219), and all
// other values are equal. MB135 and MB134 use this constant as it stands; M1004 repeats the same
// flag in its own row because it also lowers expomin to 115, so a flag change here does not reach
// it.
constexpr ModelValues kValuesMB135 =
    ModelValuesOver<kTriggerMonoDefaults>{.flag = 0x0000000080682219ULL};
// MA310 and MA312.
constexpr ModelValues kValuesMA310 =
    Row{.flag = 0x0000000080000009ULL, .maxspeed = 5, .still = 3, .xpixsz = 3.2f,
        .ypixsz = 3.2f, .defres = 1, .bayer = 0, .supportcurve = 1, .defspeed = 5,
        .colormatrix = kColourMA310.matrix, .wbgain = kColourMA310.gains, .gainmax = 500,
        .expomin = 244, .expomax = 2000000, .defexpo = 94000};

// Each row yields one record, and a second one if it gives twin_ids. Rows with twin_ids have bit 6
// (0x40) set in their flag and the others do not: M1007 ends in 0x69, M1005 in 0x29. Rows that set
// bayer also carry a matrix and gains. A field left out is inherited from the layer below and is
// not zero, which is why the rows with an expotab write their three exposure fields as 0
// explicitly. The cls and name fields may differ: MB135 goes by the name MB121.
constexpr FamilyRow kFamilies[] = {
    // Exposure ranges per resolution; the record's own three fields stay 0.
    {.cls = "M3731",
     .name = "M3731",
     .ids = {0x3731},
     .twin_ids = {0x4731},
     .restab = kResM3731,
     .expotab = kExposure8sAnd2700ms,
     .values = Row{.flag = 0x0000000081002041ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.5f,
                   .ypixsz = 2.5f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM3731.matrix, .wbgain = kColourM3731.gains,
                   .gainmax = 400, .expomin = 0, .expomax = 0, .defexpo = 0}},
    // The CCDs register without bit 36; the derivation adds it.
    {.cls = "M8031",
     .name = "M8031",
     .ids = {0x8031},
     .restab = kResM8031,
     .values = Row{.flag = 0x0000000080000012ULL, .maxspeed = 1, .xpixsz = 5.6f, .ypixsz = 5.6f,
                   .defspeed = 1, .gainmax = 500, .expomin = 56, .expomax = 60000000,
                   .defexpo = 13000}},
    {.cls = "M8045",
     .name = "M8045",
     .ids = {0x8045},
     .restab = kRes748x578,
     .values = FieldCcdRow{.flag = 0x0000000080000014ULL}},
    {.cls = "M8047",
     .name = "M8047",
     .ids = {0x8047},
     .restab = kRes748x578,
     .values = FieldCcdRow{.flag = 0x0000000080000014ULL, .framesize = 928944}},
    {.cls = "M8044",
     .name = "M8044",
     .ids = {0x8044},
     .restab = kRes748x578,
     .values = FieldCcdRow{.flag = 0x0000000080000004ULL, .framesize = 928944, .bayer = 0,
                           .colormatrix = kColourM8044.matrix, .wbgain = kColourM8044.gains}},
    // GMCY8 only (bit 32): it starts in that format.
    {.cls = "M8046",
     .name = "M8046",
     .ids = {0x8046},
     .restab = kRes748x576,
     .values = FieldCcdRow{.flag = 0x0000000100000004ULL, .framesize = 925952,
                           .defpixelformat = 9, .bayer = 1, .colormatrix = kColourM8046.matrix,
                           .wbgain = kColourM8046.gains}},
    {.cls = "M8142",
     .name = "M8142",
     .ids = {0x8142},
     .restab = kRes1360x1024At15,
     .values = Ccd1360Row{.flag = 0x0000000080000012ULL}},
    {.cls = "M814F",
     .name = "M8142",
     .ids = {0x814F},
     .restab = kRes1360x1024At15,
     .values = Ccd1360Row{.flag = 0x0000000080000012ULL}},
    {.cls = "M8141",
     .name = "M8141",
     .ids = {0x8141},
     .restab = kRes1360x1024At15,
     .values = Ccd1360Row{.flag = 0x0000000080000002ULL, .bayer = 1, .supportcurve = 1,
                          .colormatrix = kColourM8141.matrix, .wbgain = kColourM8141.gains}},
    {.cls = "M814E",
     .name = "M8141",
     .ids = {0x814E},
     .restab = kRes1360x1024At15,
     .values = Ccd1360Row{.flag = 0x0000000080000002ULL, .bayer = 1, .supportcurve = 1,
                          .colormatrix = kColourM8141.matrix, .wbgain = kColourM8141.gains}},
    // The USB2 links of M1007, M100A, M1008 and M100B enumerate 5 higher.
    {.cls = "M1007",
     .name = "M1007",
     .ids = {0x1007},
     .twin_ids = {0x100C},
     .restab = kResM1007,
     .values = FanRow{.flag = 0x0000000085492269ULL, .xpixsz = 3.75f, .ypixsz = 3.75f,
                      .bayer = 1, .defskip = 1, .defcg = 1, .defspeed = 2,
                      .colormatrix = kIdentityColour.matrix, .wbgain = kIdentityColour.gains,
                      .expomin = 105}},
    {.cls = "M100A",
     .name = "M100A",
     .ids = {0x100A},
     .twin_ids = {0x100F},
     .restab = kRes1920x1200At60,
     .values = FanRow{.flag = 0x0000001081492259ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
                      .defspeed = 2, .defblacklevel = 1, .expomin = 25}},
    // Its USB2 link enumerates 0x100 lower.
    {.cls = "ME317",
     .name = "ME317",
     .ids = {0xE317},
     .twin_ids = {0xE217},
     .restab = kRes1920x1200At30Binned,
     .values = FanRow{.flag = 0x0000000081492241ULL, .xpixsz = 3.75f, .ypixsz = 3.75f,
                      .bayer = 3, .defspeed = 1, .colormatrix = kIdentityColour.matrix,
                      .wbgain = kIdentityColour.gains, .expomin = 25, .defexpo = 94000}},
    {.cls = "M1008",
     .name = "M1008",
     .ids = {0x1008},
     .twin_ids = {0x100D},
     .restab = kRes1920x1200At30,
     .values = FanRow{.flag = 0x0000001081492241ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
                      .bayer = 2, .defspeed = 1, .colormatrix = kIdentityColour.matrix,
                      .wbgain = kIdentityColour.gains, .expomin = 25, .defexpo = 94000}},
    {.cls = "M100B",
     .name = "M100B",
     .ids = {0x100B},
     .twin_ids = {0x1010},
     .restab = kRes3040x2048At35,
     .values = FanRow{.flag = 0x0000000081494249ULL, .xpixsz = 2.4f, .ypixsz = 2.4f,
                      .bayer = 1, .defspeed = 2, .colormatrix = kIdentityColour.matrix,
                      .wbgain = kIdentityColour.gains, .expomin = 244}},
    {.cls = "MB121",
     .name = "MB121",
     .ids = {0xB121},
     .restab = kRes1280x960At19,
     .values = kValuesMB124},
    {.cls = "MB135",
     .name = "MB121",
     .ids = {0xB135},
     .restab = kRes1280x960At18,
     .values = kValuesMB135},
    {.cls = "MB124",
     .name = "MB124",
     .ids = {0xB124},
     .restab = kRes1280x960At18,
     .values = kValuesMB124},
    // One record that two product ids reach.
    {.cls = "MB134",
     .name = "MB124",
     .ids = {0xB134, 0xB136},
     .restab = kRes1280x960At18,
     .values = kValuesMB135},
    {.cls = "MB122",
     .name = "MB122",
     .ids = {0xB122},
     .restab = kRes1280x960At18,
     .values = TriggerColourRow{.flag = 0x0000000080400209ULL, .gainmax = 600}},
    {.cls = "MB123",
     .name = "MB122",
     .ids = {0xB123},
     .restab = kRes1280x960At18,
     .values = TriggerColourRow{.flag = 0x0000000080402209ULL}},
    {.cls = "MB133",
     .name = "MB122",
     .ids = {0xB133},
     .restab = kRes1280x960At18,
     .values = TriggerColourRow{.flag = 0x0000000080682209ULL}},
    {.cls = "MB310",
     .name = "MB310",
     .ids = {0xB310},
     .restab = kResMB310,
     .values = Row{.flag = 0x0000000080400201ULL, .maxspeed = 2, .xpixsz = 2.2f, .ypixsz = 2.2f,
                   .bayer = 0, .defspeed = 2, .colormatrix = kIdentityColour.matrix,
                   .wbgain = kIdentityColour.gains, .gainmax = 800, .expomin = 400,
                   .defexpo = 85000}},
    {.cls = "M1004",
     .name = "M1004",
     .ids = {0x1004},
     .restab = kRes1280x960At30Binned,
     .values = ModelValuesOver<kTriggerMonoDefaults>{.flag = 0x0000000080682219ULL,
                                                     .expomin = 115}},
    {.cls = "M1003",
     .name = "M1003",
     .ids = {0x1003},
     .restab = kRes1280x960At30Binned,
     .values = TriggerColourRow{.flag = 0x0000000080682209ULL, .bayer = 1, .expomin = 115}},
    {.cls = "M1005",
     .name = "M1005",
     .ids = {0x1005},
     .restab = kRes1280x960At27,
     .values = Row{.flag = 0x0000000084482229ULL, .maxspeed = 2, .xpixsz = 3.75f,
                   .ypixsz = 3.75f, .bayer = 1, .defskip = 1, .defcg = 1, .defspeed = 2,
                   .colormatrix = kIdentityColour.matrix, .wbgain = kIdentityColour.gains,
                   .expomin = 105, .expomax = 1000000000}},
    {.cls = "MA131",
     .name = "MA131",
     .ids = {0xA131},
     .restab = kRes1280x1024At15,
     .values = Row{.flag = 0x0000000080000011ULL, .maxspeed = 1, .xpixsz = 5.2f, .ypixsz = 5.2f,
                   .defspeed = 1, .gainmax = 300, .expomin = 96, .expomax = 750000,
                   .defexpo = 6400}},
    // MA310, MA312 and MFC15 start at resolution 1, MA010 and MA014 at resolution 2.
    {.cls = "MA310",
     .name = "MA310",
     .ids = {0xA310},
     .restab = kRes2048x1536At13,
     .values = kValuesMA310},
    {.cls = "MA312",
     .name = "MA310",
     .ids = {0xA312},
     .restab = kRes2048x1536At13,
     .values = ModelValuesOver<kValuesMA310>{.flag = 0x0000000080380009ULL, .still = 0,
                                             .ioctrol = 4}},
    {.cls = "MA010",
     .name = "MA010",
     .ids = {0xA010},
     .restab = kRes3584x2748At5,
     .values = Row{.flag = 0x0000000080000029ULL, .maxspeed = 5, .still = 3, .xpixsz = 1.67f,
                   .ypixsz = 1.67f, .defres = 2, .bayer = 0, .supportcurve = 1, .defskip = 1,
                   .defspeed = 5, .colormatrix = kColourM1188.matrix,
                   .wbgain = kColourM1188.gains, .gainmax = 300, .expomin = 400,
                   .expomax = 2000000, .defexpo = 300000}},
    {.cls = "MA014",
     .name = "MA014",
     .ids = {0xA014},
     .restab = kRes4096x3288At3,
     .values = Row{.flag = 0x0000000080000021ULL, .maxspeed = 5, .still = 3, .xpixsz = 1.4f,
                   .ypixsz = 1.4f, .defres = 2, .bayer = 0, .supportcurve = 1, .defskip = 1,
                   .defspeed = 5, .colormatrix = kColourMA014.matrix,
                   .wbgain = kColourMA014.gains, .gainmax = 300, .expomin = 400,
                   .expomax = 2000000, .defexpo = 85000}},
    {.cls = "MFC15",
     .name = "MFC15",
     .ids = {0xFC15},
     .restab = kResMFC15,
     .values = Row{.flag = 0x0000000081000001ULL, .maxspeed = 1, .xpixsz = 1.4f, .ypixsz = 1.4f,
                   .defres = 1, .bayer = 0, .supportcurve = 1, .defspeed = 1,
                   .colormatrix = kColourMA014.matrix, .wbgain = kColourMA014.gains,
                   .gainmax = 300, .expomin = 400, .expomax = 2000000, .defexpo = 85000}},
    // The USB2 links of MC310 and MC312 enumerate 0x1000 higher.
    {.cls = "MC310",
     .name = "MC310",
     .ids = {0xC310},
     .twin_ids = {0xD310},
     .restab = kRes2048x1534At28,
     .values = Row{.flag = 0x0000000081000041ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.2f,
                   .ypixsz = 2.2f, .bayer = 0, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourMC310.matrix, .wbgain = kColourMC310.gains,
                   .gainmax = 300, .expomax = 2000000, .defexpo = 94000}},
    {.cls = "MC312",
     .name = "MC312",
     .ids = {0xC312},
     .twin_ids = {0xD312},
     .restab = kRes2048x1536At13Bin2,
     .expotab = kExposure8sAnd2700ms,
     .values = Row{.flag = 0x0000000081000041ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.5f,
                   .ypixsz = 2.5f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourMC312.matrix, .wbgain = kColourMC312.gains,
                   .gainmax = 500, .expomin = 0, .expomax = 0, .defexpo = 0}},
};

// CountRecords runs first, at compile time, because its result is the template argument that fixes
// the array size. The 34 rows and 8 twins give 42 records. A second entry in ids adds none: MB134
// lists 0xB134 and 0xB136 and still counts once.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// 1101 - 1060 + 1 = 42. A row added or lost, or a twin_ids entry forgotten, stops the build here
// instead of putting the section out of step with its numbers. Swapped rows are not caught, as the
// count stays the same.
static_assert(kRecords.size() == 42);

}  // namespace

// The span only views kRecords, which has static storage, so it stays valid for the whole run and
// nothing is copied. constinit makes the compiler reject any initialiser that would need to run at
// start-up, so static constructors in other source files can already read the section. A const
// variable at namespace scope is internal unless an extern declaration comes first, so that
// declaration must be visible above this line.
constinit const std::span<const RecordSeed> kModels1060_1101 = kRecords;

}  // namespace ostrel
