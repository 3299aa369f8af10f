// Model records 1165 to 1188: six USB3 colour CMOS cameras with their twins, then
// twelve USB2 CMOS cameras registered once.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Colour rows with filter arrangement 0 and the tone curve, three resolutions that are
// also still resolutions, gain to 3x and exposures up to 2 s unless a row says
// otherwise; sizes and transfer blocks are derived.
constexpr ModelValues kSectionDefaults = ModelValuesOver<kCommonDefaults>{
    .still = 3, .bayer = 0, .supportcurve = 1, .gainmax = 300, .expomax = 2000000};
using Row = ModelValuesOver<kSectionDefaults>;
// Monochrome rows: no filter, no tone curve.
constexpr ModelValues kMonoDefaults = Row{.bayer = 4, .supportcurve = 0};
using MonoRow = ModelValuesOver<kMonoDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM3016[] = {
    {4632, 3488, 6, 1, 1},
    {2320, 1740, 15, 2, 1},
    {1536, 1160, 26, 3, 1}};
constexpr ResolutionEntry kResM3018[] = {
    {4912, 3684, 7, 1, 1},
    {2456, 1842, 22, 2, 1},
    {1228, 922, 60, 4, 1}};
constexpr ResolutionEntry kResM6035[] = {{640, 480, 30, 1, 1}, {320, 240, 80, 2, 1}};
constexpr ResolutionEntry kResM6121[] = {{1280, 960, 15, 1, 1}};
constexpr ResolutionEntry kResM6200[] = {{1600, 1200, 8, 1, 1}, {800, 600, 18, 2, 1}};
constexpr ResolutionEntry kResM5002[] = {
    {1600, 1200, 15, 1, 1},
    {800, 600, 50, 2, 1},
    {400, 300, 80, 4, 1}};
constexpr ResolutionEntry kResM6310[] = {
    {2048, 1536, 11, 1, 1},
    {1024, 768, 20, 2, 1},
    {680, 510, 43, 3, 1}};
constexpr ResolutionEntry kResM5003[] = {
    {2048, 1536, 11, 1, 1},
    {1024, 768, 30, 2, 1},
    {512, 384, 43, 4, 1}};

constexpr ColourCalibration kColourM3018 = {kColourM1142.matrix, {153, 100, 171}};
constexpr ColourCalibration kColourM6035 = {
    {1.56337, -0.584334, 0.0209608, -0.318806, 1.48052, -0.161712, -0.0280176, -0.937636,
     1.96565},
    {256, 256, 256}};
constexpr ColourCalibration kColourM6122 = {
    {1.671224, -0.264278, -0.406946, -0.382681, 1.586954, -0.204273, 0.031388, -0.615469,
     1.58408},
    {256, 256, 256}};

// M3014 and M3BB4 differ in the default speed.
constexpr ModelValues kValuesM3014 =
    Row{.flag = 0x0000000081000061ULL, .maxspeed = 3, .xpixsz = 1.4f, .ypixsz = 1.4f,
        .defskip = 1, .defspeed = 3, .colormatrix = kColourMA014.matrix,
        .wbgain = kColourMA014.gains, .expomin = 100, .defexpo = 85000};

constexpr FamilyRow kFamilies[] = {
    // The USB2 links enumerate 0x1000 higher (M107C's 2 higher).
    {.cls = "M3010",
     .name = "M3010",
     .ids = {0x3010},
     .twin_ids = {0x4010},
     .restab = kRes3584x2746At8,
     .values = Row{.flag = 0x0000000081000061ULL, .maxspeed = 3, .xpixsz = 1.67f,
                   .ypixsz = 1.67f, .defskip = 1, .defspeed = 3,
                   .colormatrix = kColourM1188.matrix, .wbgain = kColourM1188.gains,
                   .expomin = 100, .defexpo = 150000}},
    // Two ids per record, twinned slot by slot.
    {.cls = "M3014",
     .name = "M3014",
     .ids = {0x3014, 0x3B14},
     .twin_ids = {0x4014, 0x4B14},
     .restab = kRes4096x3286At7,
     .values = kValuesM3014},
    // Starts at speed level 2 of 3.
    {.cls = "M3BB4",
     .name = "M3BB4",
     .ids = {0x3BB4},
     .twin_ids = {0x4BB4},
     .restab = kRes4096x3286At7,
     .values = ModelValuesOver<kValuesM3014>{.defspeed = 2}},
    {.cls = "M3016",
     .name = "M3016",
     .ids = {0x3016},
     .twin_ids = {0x4016},
     .restab = kResM3016,
     .values = Row{.flag = 0x0000000081002041ULL, .maxspeed = 2, .xpixsz = 1.335f,
                   .ypixsz = 1.335f, .bayer = 2, .defspeed = 2,
                   .colormatrix = kColourM113C.matrix, .wbgain = kColourM113C.gains,
                   .gainmax = 1400, .expomin = 244, .defexpo = 94000}},
    {.cls = "M107C",
     .name = "M11C8",
     .ids = {0x107C},
     .twin_ids = {0x107E},
     .restab = kRes4648x3506At6,
     .values = Row{.flag = 0x0000000081001041ULL, .maxspeed = 2, .xpixsz = 3.8f,
                   .ypixsz = 3.8f, .bayer = 2, .defspeed = 2,
                   .colormatrix = kColourM1063.matrix, .wbgain = kColourM1063.gains,
                   .gainmax = 2000, .expomin = 244, .expomax = 15000000, .defexpo = 10000}},
    {.cls = "M3018",
     .name = "M3018",
     .ids = {0x3018},
     .twin_ids = {0x4018},
     .restab = kResM3018,
     .values = Row{.flag = 0x0000000081000461ULL, .maxspeed = 3, .xpixsz = 1.25f,
                   .ypixsz = 1.25f, .defskip = 1, .defspeed = 3,
                   .colormatrix = kColourM3018.matrix, .wbgain = kColourM3018.gains,
                   .gainmax = 500, .expomin = 100, .defexpo = 85000}},
    {.cls = "M6035",
     .name = "M6035",
     .ids = {0x6035},
     .restab = kResM6035,
     .values = Row{.flag = 0x0000000080000001ULL, .maxspeed = 2, .still = 0, .xpixsz = 5.6f,
                   .ypixsz = 5.6f, .defspeed = 2, .colormatrix = kColourM6035.matrix,
                   .wbgain = kColourM6035.gains, .expomin = 111, .expomax = 192465,
                   .defexpo = 40000}},
    {.cls = "M6121",
     .name = "M6121",
     .ids = {0x6121},
     .restab = kResM6121,
     .values = MonoRow{.flag = 0x0000000080000011ULL, .maxspeed = 1, .still = 0,
                       .xpixsz = 3.75f, .ypixsz = 3.75f, .defspeed = 1, .expomin = 96,
                       .defexpo = 6400}},
    {.cls = "M6122",
     .name = "M6122",
     .ids = {0x6122},
     .restab = kRes1280x960At19Bin38,
     .values = Row{.flag = 0x0000000080000001ULL, .maxspeed = 4, .still = 2, .xpixsz = 3.75f,
                   .ypixsz = 3.75f, .defspeed = 4, .colormatrix = kColourM6122.matrix,
                   .wbgain = kColourM6122.gains, .expomin = 400, .defexpo = 85000}},
    {.cls = "M6131",
     .name = "M6131",
     .ids = {0x6131},
     .restab = kRes1280x1024At15,
     .values = MonoRow{.flag = 0x0000000080000011ULL, .maxspeed = 1, .still = 0,
                       .xpixsz = 5.2f, .ypixsz = 5.2f, .defspeed = 1, .expomin = 96,
                       .expomax = 500000, .defexpo = 6400}},
    {.cls = "M6130",
     .name = "M11FC",
     .ids = {0x6130},
     .restab = kRes1280x1024At15Bin4,
     .values = Row{.flag = 0x0000000080000001ULL, .maxspeed = 1, .still = 0, .xpixsz = 3.6f,
                   .ypixsz = 3.6f, .defspeed = 1, .colormatrix = kColourMF130.matrix,
                   .wbgain = kColourMF130.gains, .expomin = 140, .defexpo = 44000}},
    // UYVY only (bit 34): it starts in that format; five of six speed levels.
    {.cls = "M6200",
     .name = "M6200",
     .ids = {0x6200},
     .restab = kResM6200,
     .values = Row{.flag = 0x0000000400000001ULL, .maxspeed = 6, .still = 0, .xpixsz = 2.8f,
                   .ypixsz = 2.8f, .supportcurve = 0, .defspeed = 5,
                   .colormatrix = kIdentityColour.matrix, .wbgain = kIdentityColour.gains,
                   .expomin = 163, .defexpo = 200816}},
    {.cls = "M6201",
     .name = "M6201",
     .ids = {0x6201},
     .restab = kRes1600x1200At12,
     .values = Row{.flag = 0x0000000080000001ULL, .maxspeed = 5, .still = 0, .xpixsz = 3.2f,
                   .ypixsz = 3.2f, .defres = 1, .defspeed = 5,
                   .colormatrix = kColourMA310.matrix, .wbgain = kColourMA310.gains,
                   .expomin = 128, .defexpo = 1280}},
    {.cls = "M5002",
     .name = "M5002",
     .ids = {0x5002},
     .restab = kResM5002,
     .values = Row{.flag = 0x0000000080000001ULL, .maxspeed = 5, .xpixsz = 3.2f,
                   .ypixsz = 3.2f, .defres = 1, .defspeed = 5,
                   .colormatrix = kColourMA310.matrix, .wbgain = kColourMA310.gains,
                   .gainmax = 500, .expomin = 244, .defexpo = 94000}},
    {.cls = "M6310",
     .name = "M6310",
     .ids = {0x6310},
     .restab = kResM6310,
     .values = Row{.flag = 0x0000000080000009ULL, .maxspeed = 5, .xpixsz = 3.2f,
                   .ypixsz = 3.2f, .defres = 1, .defspeed = 5,
                   .colormatrix = kColourM1186.matrix, .wbgain = kColourM1186.gains,
                   .gainmax = 500, .expomin = 244, .defexpo = 94000}},
    {.cls = "M5003",
     .name = "M5003",
     .ids = {0x5003},
     .restab = kResM5003,
     .values = Row{.flag = 0x0000000080000001ULL, .maxspeed = 5, .xpixsz = 3.2f,
                   .ypixsz = 3.2f, .defres = 1, .defspeed = 5,
                   .colormatrix = kColourMA310.matrix, .wbgain = kColourMA310.gains,
                   .gainmax = 500, .expomin = 244, .defexpo = 94000}},
    {.cls = "M6511",
     .name = "M6511",
     .ids = {0x6511},
     .restab = kRes2592x1944At5,
     .values = MonoRow{.flag = 0x0000000080000039ULL, .maxspeed = 6, .xpixsz = 2.2f,
                       .ypixsz = 2.2f, .defres = 1, .defskip = 1, .defspeed = 6,
                       .expomin = 294, .defexpo = 70000}},
    // One record that two product ids reach.
    {.cls = "M6510",
     .name = "M137B",
     .ids = {0x6510, 0x6512},
     .restab = kRes2592x1944At5,
     .values = Row{.flag = 0x0000000080000029ULL, .maxspeed = 6, .xpixsz = 2.2f,
                   .ypixsz = 2.2f, .defres = 1, .defskip = 1, .defspeed = 6,
                   .colormatrix = kColourM1187.matrix, .wbgain = kColourM1187.gains,
                   .expomin = 294, .defexpo = 70000}},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 24);

}  // namespace

constinit const std::span<const RecordSeed> kModels1165_1188 = kRecords;

}  // namespace ostrel
