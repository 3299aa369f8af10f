// Model records 1102 to 1138: colour CMOS cameras (five USB3 families with twins, ten
// single USB2 records), six cooled CCDs with twins and five CCDs registered once.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values, with the tone curve
// unless a row says otherwise; sizes and transfer blocks are derived unless given.
constexpr ModelValues kSectionDefaults = ModelValuesOver<kCommonDefaults>{.supportcurve = 1};
using Row = ModelValuesOver<kSectionDefaults>;
// The colour CMOS cameras: exposures up to 2 s.
constexpr ModelValues kCmosDefaults = Row{.bayer = 0, .expomax = 2000000};
using CmosRow = ModelValuesOver<kCmosDefaults>;
// The cooled CCDs: four fan speeds, four I/O lines, RAW14 by default, a fixed 106
// cooler voltage, 60 us to an hour.
constexpr ModelValues kCooledCcdDefaults =
    Row{.maxfanspeed = 4, .ioctrol = 4, .defpixelformat = 3, .deftec = 1,
        .deftecvoltage = 106, .gainmax = 4700, .expomin = 60, .expomax = 3600000000u,
        .defexpo = 100000};
using CooledCcdRow = ModelValuesOver<kCooledCcdDefaults>;
// The CCDs without fan: one speed level, gain up to 5x.
constexpr ModelValues kCcdDefaults =
    Row{.maxspeed = 1, .defspeed = 1, .gainmax = 500, .expomax = 240000000};
using CcdRow = ModelValuesOver<kCcdDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResMC510[] = {
    {2560, 1922, 15, 1, 1},
    {1280, 960, 30, 2, 1},
    {640, 480, 102, 4, 1}};
// Both binned modes divide the full frame exactly: 2592 / 2 = 1296 and 1944 / 2 = 972, then 648 x
// 486 at 4x. M1392 goes by the name MC510 but cannot share kResMC510, whose full frame is 2560 x
// 1922. Its row also sets no defres, whereas MC510 sets 1, so the shared name says nothing about
// the starting mode.
constexpr ResolutionEntry kResM1392[] = {
    {2592, 1944, 15, 1, 1},
    {1296, 972, 30, 2, 1},
    {648, 486, 100, 4, 1}};
// The rates are what the mode can reach with short exposures. MF132 starts with an exposure of
// 85000 us, longer than the 33.3 ms a frame lasts at 30 fps, so with its defaults it delivers
// fewer than 12 frames per second in either mode.
constexpr ResolutionEntry kResMF132[] = {{1280, 960, 30, 1, 1}, {640, 480, 60, 2, 1}};
// The 3x mode cannot be computed from the full frame: 2048 / 3 is about 682.7, but the entry says
// 684, while 1536 / 3 = 512 is exact. Code that needs a frame size has to read it from the table
// and not divide by the binning factor. The entries pair by position with those of kExpoMF312, so
// a mode added or moved here needs the same change there.
constexpr ResolutionEntry kResMF312[] = {
    {2048, 1536, 13, 1, 1},
    {1024, 768, 33, 2, 1},
    {684, 512, 45, 3, 1}};
// One entry for each mode of kResMF312, in the same order, holding the shortest, longest and
// default exposure in microseconds. The full frame reaches 8 s, the two binned modes 2.7 s. An
// exposure of 5 s is thus valid in the first mode and too long after a switch to the second. The
// last two entries are equal but both needed, since a lookup by mode number would otherwise run
// past the end.
constexpr ExposureEntry kExpoMF312[] = {
    {244, 8000000, 94000}, {244, 2700000, 94000}, {244, 2700000, 94000}};
// The full frame equals that of kResM1392, but the rate is 7 fps instead of 15, and the binned
// modes are cropped: half of 2592 x 1944 would be 1296 x 972, while the entry gives 1280 x 960. At
// 4x, 640 x 480 covers 2560 x 1920 sensor pixels, 32 columns and 24 rows fewer than the full
// frame. Positions found in a binned image therefore do not scale back to the full frame by the
// factor alone.
constexpr ResolutionEntry kResMF510[] = {
    {2592, 1944, 7, 1, 1},
    {1280, 960, 20, 2, 1},
    {640, 480, 56, 4, 1}};
// Binned modes are cropped here too: 3264 / 2 = 1632, but the entry gives 1600, and 800 x 4 =
// 3200. The MF800 row takes kValuesMF800 unchanged, and that sets defres to 2, so the order of the
// entries decides the mode the camera starts in.
constexpr ResolutionEntry kResMF800[] = {
    {3264, 2448, 5, 1, 1},
    {1600, 1200, 10, 2, 1},
    {800, 600, 52, 4, 1}};
// The rates match kResMF800 entry by entry, but the binned sizes are exact fractions: 3488 / 2 =
// 1744 and 2616 / 4 = 654. MF900 shares kValuesMF800, including its defres of 2, so both tables
// must keep corresponding modes at the same positions. The shared default exposure of 6400 us fits
// the 19.2 ms frame of the 52 fps mode.
constexpr ResolutionEntry kResMF900[] = {
    {3488, 2616, 5, 1, 1},
    {1744, 1308, 10, 2, 1},
    {872, 654, 52, 4, 1}};


// MF800, MF900 and MF010 differ only in their tables.
constexpr ModelValues kValuesMF800 =
    CmosRow{.flag = 0x0000000081000029ULL, .maxspeed = 5, .still = 3, .xpixsz = 1.67f,
            .ypixsz = 1.67f, .defres = 2, .defskip = 1, .defspeed = 5,
            .colormatrix = kColourM1188.matrix, .wbgain = kColourM1188.gains, .gainmax = 300,
            .expomin = 400, .defexpo = 6400};
// The cooled CCDs of 1376 x 1040 and more, mono.
constexpr ModelValues kCooledMonoDefaults =
    CooledCcdRow{.flag = 0x00000000811B44D2ULL, .maxspeed = 1, .xpixsz = 6.45f, .ypixsz = 6.45f,
                 .supportcurve = 0};

// Values are layered, and the last layer to name a field wins. For M101C, supportcurve is 1 in the
// section defaults and 0 in the mono cooled defaults; the row then raises maxspeed from 1 to 2 and
// lowers ioctrol from 4 to 2. TiedDefaults is applied outermost, so it receives the finished
// values. Rows passed through it give no defspeed, while the others get theirs from kCcdDefaults
// or kValuesMF800. The hour-long expomax of the cooled CCDs, 3600000000 us, is above the signed
// 32-bit limit of 2147483647 and must be kept unsigned.
constexpr FamilyRow kFamilies[] = {
    // USB2 links of MC510, MC850, MC010 and MC014 enumerate 0x1000 higher.
    {.cls = "MC510",
     .name = "MC510",
     .ids = {0xC510},
     .twin_ids = {0xD510},
     .restab = kResMC510,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000061ULL, .maxspeed = 6, .still = 3,
                                    .xpixsz = 2.2f, .ypixsz = 2.2f, .defres = 1, .bayer = 1,
                                    .defskip = 1, .colormatrix = kColourMC510.matrix,
                                    .wbgain = kColourMC510.gains, .gainmax = 300,
                                    .expomin = 50, .defexpo = 70000})},
    {.cls = "M1392",
     .name = "MC510",
     .ids = {0x1392},
     .twin_ids = {0x1393},
     .restab = kResM1392,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000069ULL, .maxspeed = 2, .still = 3,
                                    .xpixsz = 2.2f, .ypixsz = 2.2f, .bayer = 1, .defskip = 1,
                                    .colormatrix = kColourM1396.matrix,
                                    .wbgain = kColourM1396.gains, .gainmax = 500,
                                    .expomin = 50, .defexpo = 70000})},
    // Shows the name of the 0x13A3 camera; registers a frame buffer above the rule.
    {.cls = "MC850",
     .name = "M13A3",
     .ids = {0xC850},
     .twin_ids = {0xD850},
     .restab = kRes3328x2548At9,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000061ULL, .maxspeed = 3, .still = 2,
                                    .xpixsz = 1.67f, .ypixsz = 1.67f, .framesize = 8490240,
                                    .defskip = 1, .colormatrix = kColourM1188.matrix,
                                    .wbgain = kColourM1188.gains, .gainmax = 300,
                                    .defexpo = 150000})},
    {.cls = "MC010",
     .name = "M1394",
     .ids = {0xC010},
     .twin_ids = {0xD010},
     .restab = kRes3584x2746At8,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000061ULL, .maxspeed = 3, .still = 3,
                                    .xpixsz = 1.67f, .ypixsz = 1.67f, .defskip = 1,
                                    .colormatrix = kColourM1188.matrix,
                                    .wbgain = kColourM1188.gains, .gainmax = 300,
                                    .defexpo = 150000})},
    // Two ids in each record, twinned slot by slot.
    {.cls = "MC014",
     .name = "MC014",
     .ids = {0xC014, 0xCB14},
     .twin_ids = {0xD014, 0xDB14},
     .restab = kRes4096x3286At7,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000061ULL, .maxspeed = 3, .still = 3,
                                    .xpixsz = 1.4f, .ypixsz = 1.4f, .defskip = 1,
                                    .colormatrix = kColourMA014.matrix,
                                    .wbgain = kColourMA014.gains, .gainmax = 300,
                                    .defexpo = 85000})},
    {.cls = "MF132",
     .name = "MF132",
     .ids = {0xF132},
     .restab = kResMF132,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000080000001ULL, .maxspeed = 5, .still = 2,
                                    .xpixsz = 3.75f, .ypixsz = 3.75f,
                                    .colormatrix = kColourMA014.matrix,
                                    .wbgain = kColourMA014.gains, .gainmax = 300,
                                    .expomin = 400, .defexpo = 85000})},
    {.cls = "MF130",
     .name = "MF130",
     .ids = {0xF130},
     .restab = kRes1280x1024At15Bin4,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000080000001ULL, .maxspeed = 2,
                                    .xpixsz = 3.6f, .ypixsz = 3.6f,
                                    .colormatrix = kColourMF130.matrix,
                                    .wbgain = kColourMF130.gains, .gainmax = 300,
                                    .expomin = 140, .defexpo = 44000})},
    {.cls = "MF200",
     .name = "MF200",
     .ids = {0xF200},
     .restab = kRes1600x1200At12,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000080000001ULL, .maxspeed = 5, .still = 2,
                                    .xpixsz = 3.2f, .ypixsz = 3.2f, .defres = 1,
                                    .colormatrix = kColourMA310.matrix,
                                    .wbgain = kColourMA310.gains, .gainmax = 300,
                                    .expomin = 128, .defexpo = 1280})},
    {.cls = "MF310",
     .name = "MF310",
     .ids = {0xF310},
     .restab = kRes2048x1536At13,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000009ULL, .maxspeed = 5, .still = 3,
                                    .xpixsz = 3.2f, .ypixsz = 3.2f, .defres = 1,
                                    .colormatrix = kColourM1186.matrix,
                                    .wbgain = kColourM1186.gains, .gainmax = 500,
                                    .expomin = 244, .defexpo = 94000})},
    // Shows the name of the 0x13C3 camera; exposure ranges per resolution.
    {.cls = "MF312",
     .name = "M13C3",
     .ids = {0xF312},
     .restab = kResMF312,
     .expotab = kExpoMF312,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000001ULL, .maxspeed = 2, .still = 3,
                                    .xpixsz = 2.5f, .ypixsz = 2.5f, .defres = 1, .bayer = 1,
                                    .colormatrix = kColourMC312.matrix,
                                    .wbgain = kColourMC312.gains, .gainmax = 400,
                                    .expomin = 0, .expomax = 0, .defexpo = 0})},
    {.cls = "MF510",
     .name = "M1396",
     .ids = {0xF510},
     .restab = kResMF510,
     .values = TiedDefaults(CmosRow{.flag = 0x0000000081000029ULL, .maxspeed = 6, .still = 3,
                                    .xpixsz = 2.2f, .ypixsz = 2.2f, .defres = 1, .defskip = 1,
                                    .colormatrix = kColourMC510.matrix,
                                    .wbgain = kColourMC510.gains, .gainmax = 300,
                                    .expomin = 294, .defexpo = 70000})},
    {.cls = "MF800",
     .name = "M13A7",
     .ids = {0xF800},
     .restab = kResMF800,
     .values = kValuesMF800},
    {.cls = "MF900",
     .name = "M13A8",
     .ids = {0xF900},
     .restab = kResMF900,
     .values = kValuesMF800},
    {.cls = "MF010",
     .name = "M1397",
     .ids = {0xF010},
     .restab = kRes3584x2748At5,
     .values = ModelValuesOver<kValuesMF800>{.defexpo = 300000}},
    {.cls = "MF014",
     .name = "MF014",
     .ids = {0xF014},
     .restab = kRes4096x3288At3,
     .values = ModelValuesOver<kValuesMF800>{.flag = 0x0000000081000021ULL, .xpixsz = 1.4f,
                                             .ypixsz = 1.4f, .colormatrix = kColourMA014.matrix,
                                             .wbgain = kColourMA014.gains, .defexpo = 85000}},
    // The cooled CCDs register without bit 36; their USB2 links enumerate 0x14 higher.
    {.cls = "M101A",
     .name = "M101A",
     .ids = {0x101A},
     .twin_ids = {0x102E},
     .restab = kRes1360x1024At15,
     .values = TiedDefaults(ModelValuesOver<kCooledMonoDefaults>{})},
    // The one driver of the group with an I/O interface of its own: two lines.
    {.cls = "M101C",
     .name = "M101C",
     .ids = {0x101C},
     .twin_ids = {0x1030},
     .restab = kRes1376x1040At15,
     .values = TiedDefaults(ModelValuesOver<kCooledMonoDefaults>{.maxspeed = 2, .ioctrol = 2,
                                                                 .defexpo = 10000})},
    {.cls = "M101B",
     .name = "M101B",
     .ids = {0x101B},
     .twin_ids = {0x102F},
     .restab = kRes1376x1040At15,
     .values = TiedDefaults(CooledCcdRow{.flag = 0x00000000811B44C2ULL, .maxspeed = 2,
                                         .xpixsz = 6.45f, .ypixsz = 6.45f, .bayer = 1,
                                         .colormatrix = kColourM11D4.matrix,
                                         .wbgain = kColourM11D4.gains, .defexpo = 10000})},
    {.cls = "M1016",
     .name = "M1016",
     .ids = {0x1016},
     .twin_ids = {0x102A},
     .restab = kRes1938x1460,
     .values = TiedDefaults(ModelValuesOver<kCooledMonoDefaults>{.xpixsz = 4.54f,
                                                                 .ypixsz = 4.54f})},
    {.cls = "M1015",
     .name = "M1015",
     .ids = {0x1015},
     .twin_ids = {0x1029},
     .restab = kRes1938x1460,
     .values = TiedDefaults(CooledCcdRow{.flag = 0x00000000811B44C2ULL, .maxspeed = 1,
                                         .xpixsz = 4.54f, .ypixsz = 4.54f, .bayer = 1,
                                         .colormatrix = kColourM1015.matrix,
                                         .wbgain = kColourM1015.gains})},
    {.cls = "M1012",
     .name = "M1012",
     .ids = {0x1012},
     .twin_ids = {0x1026},
     .restab = kRes2748x2200At7,
     .values = TiedDefaults(ModelValuesOver<kCooledMonoDefaults>{.xpixsz = 4.54f,
                                                                 .ypixsz = 4.54f})},
    {.cls = "M9142",
     .name = "M9142",
     .ids = {0x9142},
     .restab = kRes1360x1024At15,
     .values = CcdRow{.flag = 0x0000000080000092ULL, .xpixsz = 6.45f, .ypixsz = 6.45f,
                      .supportcurve = 0, .expomin = 126, .defexpo = 12000}},
    {.cls = "M9143",
     .name = "M9143",
     .ids = {0x9143},
     .restab = kRes1360x1024At12,
     .values = CcdRow{.flag = 0x0000000080000092ULL, .xpixsz = 4.65f, .ypixsz = 4.65f,
                      .supportcurve = 0, .expomin = 127, .expomax = 60000000,
                      .defexpo = 110000}},
    {.cls = "M9141",
     .name = "M9141",
     .ids = {0x9141},
     .restab = kRes1360x1024At15,
     .values = CcdRow{.flag = 0x0000000080000082ULL, .xpixsz = 6.45f, .ypixsz = 6.45f,
                      .bayer = 0, .colormatrix = kColourM8141.matrix,
                      .wbgain = kColourM8141.gains, .expomin = 126, .defexpo = 12000}},
    {.cls = "M9146",
     .name = "M9146",
     .ids = {0x9146},
     .restab = kRes1360x1024At12,
     .values = CcdRow{.flag = 0x0000000080000082ULL, .xpixsz = 4.65f, .ypixsz = 4.65f,
                      .bayer = 1, .colormatrix = kColourM9146.matrix,
                      .wbgain = kColourM9146.gains, .expomin = 127, .defexpo = 110000}},
    {.cls = "M9520",
     .name = "M9520",
     .ids = {0x9520},
     .restab = kRes2448x2040At4,
     .values = CcdRow{.flag = 0x0000000080000082ULL, .still = 2, .xpixsz = 3.45f,
                      .ypixsz = 3.45f, .bayer = 0, .colormatrix = kColourM9520.matrix,
                      .wbgain = kColourM9520.gains, .expomin = 224, .defexpo = 12000}},
};

// The 26 rows hold 11 with twin_ids, five CMOS families and six cooled CCDs, which makes 37
// records. MC014 lists two ids and two twin ids, yet adds two records and not four, because the
// ids of one list share a record. Since the whole array is computed by the compiler, a row the
// expansion cannot handle in a constant expression fails the build, not the running program.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// 1138 - 1102 + 1 = 37, and the range starts right after the 1101 that ends the previous section.
// A row added here shifts the records behind it, so this number, the name of the span and the
// ranges of later sections have to move together. The check sees only the total: one row too many
// and one too few would cancel out.
static_assert(kRecords.size() == 37);

}  // namespace

// The records themselves sit in an unnamed namespace, so other source files reach them through
// this span alone. It carries both address and length, so a reader needs no separate count and
// follows the array when its size changes. The elements are const: a camera's settings at run time
// have to be kept elsewhere. Being initialised at compile time, the span does not depend on the
// order in which source files are initialised.
constinit const std::span<const RecordSeed> kModels1102_1138 = kRecords;

}  // namespace ostrel
