// Model records 524 to 577: twenty-seven uncooled USB3 families with four I/O lines,
// frame memory and triggers, each a USB3 record and its twin.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Speed 9 and four I/O lines on top of the common values; sizes and transfer blocks
// are all derived.
constexpr ModelValues kSectionDefaults = ModelValuesOver<kCommonDefaults>{.maxspeed = 9,
                                                                          .ioctrol = 4};
using Row = ModelValuesOver<kSectionDefaults>;
// Colour rows: RGGB with the tone curve.
constexpr ModelValues kColourDefaults = Row{.bayer = 1, .supportcurve = 1};
using ColourRow = ModelValuesOver<kColourDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
// M13B3, M14C0 and M13B1: 1440 x 1080 at 155 fps and binned 2x.
constexpr ResolutionEntry kRes1440x1080At155[] = {{1440, 1080, 155, 1, 1},
                                                  {720, 540, 523, 2, 1}};
// The full frame runs at 220 fps where kRes1440x1080At155 has 155, yet the binned rate is 523 in
// both. The binned rate therefore does not scale with the full one (523 / 220 is about 2.4, 523 /
// 155 about 3.4) and has to be entered for each table by itself.
constexpr ResolutionEntry kResM14BE[] = {{1440, 1080, 220, 1, 1}, {720, 540, 523, 2, 1}};
// M134D and M134F: 5312 x 4592 at 17 fps and binned 2x and 4x.
constexpr ResolutionEntry kRes5312x4592[] = {
    {5312, 4592, 17, 1, 1},
    {2640, 2288, 17, 2, 1},
    {1312, 1144, 17, 4, 1}};
// M1479 and M1477: 5120 x 5120 at 15 fps and binned 2x and 4x.
constexpr ResolutionEntry kRes5120x5120At15[] = {
    {5120, 5120, 15, 1, 1},
    {2560, 2560, 27, 2, 1},
    {1280, 1280, 53, 4, 1}};
// The frame has the size of the binned mode of the 1440 x 1080 tables, but here it is the full,
// unbinned one, hence factor 1. The pixel sizes agree with that: M13C8 has 6.9, twice the 3.45 of
// M13B3, so 720 x 6.9 and 1440 x 3.45 both give a width of 4968. The listed pixel size is that of
// the unbinned frame and must not be doubled again.
constexpr ResolutionEntry kResM13C8[] = {{720, 540, 522, 1, 1}};

// Each group of three coefficients sums to 1, for example 1.497918 - 0.447877 - 0.050041. Taken as
// rows of a 3 x 3 matrix, this leaves a grey pixel with three equal channels unchanged, so an edit
// to one coefficient has to be balanced within its group or greys take on a tint. White balance is
// left to the gains, where 482 against the middle 256 is a ratio of about 1.88.
constexpr ColourCalibration kColourM14F9 = {
    {1.497918, -0.447877, -0.050041, -0.555411, 2.162109, -0.606698, -0.024958, -0.884665,
     1.909623},
    {482, 256, 449}};
// M14CE has the same flag, table and .still as M135B but a calibration of its own, so the two
// cannot be merged into one set of values. The groups again sum to 1: 0.098343 - 0.672711 +
// 1.574368 for the last. The outer gains are about 1.83 and 1.91 times the middle one.
constexpr ColourCalibration kColourM14CE = {
    {1.524979, -0.283296, -0.241683, -0.377614, 1.836539, -0.458925, 0.098343, -0.672711,
     1.574368},
    {468, 256, 490}};
constexpr ColourCalibration kColourM1477 = {
    {1.456096, -0.390259, -0.065837, -0.270855, 1.521989, -0.251134, 0.109332, -0.585756,
     1.476424},
    {587, 256, 477}};

// M13B3 and M14C0 differ only in ids, name and driver.
constexpr ModelValues kValuesM13B3 =
    Row{.flag = 0x0000045083182459ULL, .xpixsz = 3.45f, .ypixsz = 3.45f, .expomin = 15,
        .defexpo = 2000};

// M13B1 and M14BE (their tables differ in the first frame rate).
constexpr ModelValues kValuesM13B1 =
    ColourRow{.flag = 0x00000450831C2449ULL, .xpixsz = 3.45f, .ypixsz = 3.45f,
              .colormatrix = kColourM13B1.matrix, .wbgain = kColourM13B1.gains,
              .expomin = 15, .defexpo = 2000};

// M1404 and M148F.
constexpr ModelValues kValuesM1404 =
    Row{.flag = 0x0000045087182459ULL, .xpixsz = 9.0f, .ypixsz = 9.0f, .defcg = 1, .expomin = 6,
        .defexpo = 2000};

// M12A1 and M14E1.
constexpr ModelValues kValuesM12A1 =
    ColourRow{.flag = 0x00000450831C2049ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
              .colormatrix = kColourM13EE.matrix, .wbgain = kColourM13EE.gains, .gainmax = 4800,
              .expomin = 15, .defexpo = 2000};

// Row order fixes the numbers: counting rows from zero, row n yields records 524 + 2n and 525 +
// 2n, so M1337, row 5, gives 534 and 535. A field left out falls back in layers, from ColourRow to
// kColourDefaults, then kSectionDefaults, then kCommonDefaults; a row may override a layer, as
// M1337 does with .maxspeed = 3 in place of 9. Every ColourRow takes matrix and gains from the
// same calibration, and these belong together. Five rows repeat another row's .name, so .cls and
// the ids are what tell them apart. Each twin id is the first id plus one.
constexpr FamilyRow kFamilies[] = {
    {.cls = "M14F9",
     .name = "M14F9",
     .ids = {0x14F9},
     .twin_ids = {0x14FA},
     .restab = kRes3536x3536At30,
     .values = ColourRow{.flag = 0x00000440871C2049ULL, .still = 2, .xpixsz = 2.0f,
                         .ypixsz = 2.0f, .defcg = 1, .colormatrix = kColourM14F9.matrix,
                         .wbgain = kColourM14F9.gains, .expomin = 13}},
    {.cls = "M1359",
     .name = "M1359",
     .ids = {0x1359},
     .twin_ids = {0x135A},
     .restab = kRes4096x3000At28,
     .values = Row{.flag = 0x0000045083182479ULL, .still = 3, .xpixsz = 2.74f, .ypixsz = 2.74f,
                   .defskip = 1, .expomin = 12, .defexpo = 2000}},
    {.cls = "M14CC",
     .name = "M14CC",
     .ids = {0x14CC},
     .twin_ids = {0x14CD},
     .restab = kRes4096x3000At28W1008,
     .values = Row{.flag = 0x0020045083182459ULL, .still = 3, .xpixsz = 3.45f, .ypixsz = 3.45f,
                   .expomin = 20}},
    {.cls = "M135B",
     .name = "M135B",
     .ids = {0x135B},
     .twin_ids = {0x135C},
     .restab = kRes4096x3000At28,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .still = 3, .xpixsz = 2.74f,
                         .ypixsz = 2.74f, .colormatrix = kColourM135B.matrix,
                         .wbgain = kColourM135B.gains, .expomin = 12, .defexpo = 2000}},
    {.cls = "M14CE",
     .name = "M14CE",
     .ids = {0x14CE},
     .twin_ids = {0x14CF},
     .restab = kRes4096x3000At28,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .still = 3, .xpixsz = 3.45f,
                         .ypixsz = 3.45f, .colormatrix = kColourM14CE.matrix,
                         .wbgain = kColourM14CE.gains, .expomin = 30}},
    {.cls = "M1337",
     .name = "M1337",
     .ids = {0x1337},
     .twin_ids = {0x1338},
     .restab = kRes1280x1024At90,
     .values = Row{.flag = 0x0000050887188459ULL, .maxspeed = 3, .xpixsz = 9.76f,
                   .ypixsz = 9.76f, .defspeed = 3, .defHdrK = 4162, .defHdrB = 3929,
                   .defHdrThreshold = 3800, .gainmax = 1600, .expomin = 63, .expomax = 60000000}},
    {.cls = "M13B3",
     .name = "M13B3",
     .ids = {0x13B3},
     .twin_ids = {0x13B4},
     .restab = kRes1440x1080At155,
     .values = kValuesM13B3},
    {.cls = "M14C0",
     .name = "M13B3",
     .ids = {0x14C0},
     .twin_ids = {0x14C1},
     .restab = kRes1440x1080At155,
     .values = kValuesM13B3},
    {.cls = "M13B1",
     .name = "M13B1",
     .ids = {0x13B1},
     .twin_ids = {0x13B2},
     .restab = kRes1440x1080At155,
     .values = kValuesM13B1},
    {.cls = "M14BE",
     .name = "M13B1",
     .ids = {0x14BE},
     .twin_ids = {0x14BF},
     .restab = kResM14BE,
     .values = kValuesM13B1},
    {.cls = "M1404",
     .name = "M1404",
     .ids = {0x1404},
     .twin_ids = {0x1405},
     .restab = kRes1600x1100At98,
     .values = kValuesM1404},
    {.cls = "M148F",
     .name = "M1404",
     .ids = {0x148F},
     .twin_ids = {0x1490},
     .restab = kRes1600x1100At98,
     .values = kValuesM1404},
    {.cls = "M1402",
     .name = "M1402",
     .ids = {0x1402},
     .twin_ids = {0x1403},
     .restab = kRes1600x1100At98,
     .values = ColourRow{.flag = 0x00000450871C2449ULL, .xpixsz = 9.0f, .ypixsz = 9.0f,
                         .bayer = 0, .defcg = 1, .colormatrix = kColourM147D.matrix,
                         .wbgain = kColourM147D.gains, .expomin = 6, .defexpo = 2000}},
    {.cls = "M148D",
     .name = "M1402",
     .ids = {0x148D},
     .twin_ids = {0x148E},
     .restab = kRes1600x1100At98,
     .values = ColourRow{.flag = 0x00000450871C2449ULL, .xpixsz = 9.0f, .ypixsz = 9.0f,
                         .defcg = 1, .colormatrix = kColourM147D.matrix,
                         .wbgain = kColourM147D.gains, .expomin = 6, .defexpo = 2000}},
    {.cls = "M14DD",
     .name = "M14DD",
     .ids = {0x14DD},
     .twin_ids = {0x14DE},
     .restab = kRes1920x1080At105,
     .values = Row{.flag = 0x0000044083182059ULL, .still = 2, .xpixsz = 4.0f, .ypixsz = 4.0f,
                   .aedelay = 4, .gainmax = 15000, .expomin = 50, .expomax = 300000000}},
    {.cls = "M14DB",
     .name = "M14DB",
     .ids = {0x14DB},
     .twin_ids = {0x14DC},
     .restab = kRes1920x1080At105,
     .values = ColourRow{.flag = 0x00000440831C2049ULL, .still = 2, .xpixsz = 4.0f,
                         .ypixsz = 4.0f, .colormatrix = kColourM147D.matrix,
                         .wbgain = kColourM147D.gains, .gainmax = 15000, .expomin = 50,
                         .expomax = 300000000}},
    {.cls = "M12A3",
     .name = "M12A3",
     .ids = {0x12A3},
     .twin_ids = {0x12A4},
     .restab = kRes1920x1200At164,
     .values = Row{.flag = 0x0000045083582059ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
                   .zerooffset = 1, .defblacklevel = 1, .gainmax = 4800, .expomin = 15,
                   .defexpo = 2000}},
    {.cls = "M12A7",
     .name = "M12A7",
     .ids = {0x12A7},
     .twin_ids = {0x12A8},
     .restab = kRes1920x1200At30,
     .values = Row{.flag = 0x0000045083182059ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
                   .gainmax = 4800, .expomin = 42, .defexpo = 2000}},
    {.cls = "M12A1",
     .name = "M12A1",
     .ids = {0x12A1},
     .twin_ids = {0x12A2},
     .restab = kRes1920x1200At164,
     .values = kValuesM12A1},
    {.cls = "M14E1",
     .name = "M12A1",
     .ids = {0x14E1},
     .twin_ids = {0x14E2},
     .restab = kRes1920x1200At164,
     .values = kValuesM12A1},
    {.cls = "M134D",
     .name = "M134D",
     .ids = {0x134D},
     .twin_ids = {0x134E},
     .restab = kRes5312x4592,
     .values = Row{.flag = 0x0000045083182479ULL, .still = 3, .xpixsz = 2.74f, .ypixsz = 2.74f,
                   .defskip = 1, .expomin = 30, .defexpo = 2000}},
    {.cls = "M134F",
     .name = "M134F",
     .ids = {0x134F},
     .twin_ids = {0x1350},
     .restab = kRes5312x4592,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .still = 3, .xpixsz = 2.74f,
                         .ypixsz = 2.74f, .colormatrix = kColourM135B.matrix,
                         .wbgain = kColourM135B.gains, .expomin = 30, .defexpo = 2000}},
    {.cls = "M1479",
     .name = "M1479",
     .ids = {0x1479},
     .twin_ids = {0x147A},
     .restab = kRes5120x5120At15,
     .values = Row{.flag = 0x0000045083182459ULL, .still = 3, .xpixsz = 9.0f, .ypixsz = 9.0f,
                   .gainmax = 500, .expomin = 15, .defexpo = 2000}},
    {.cls = "M1477",
     .name = "M1477",
     .ids = {0x1477},
     .twin_ids = {0x1478},
     .restab = kRes5120x5120At15,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .still = 3, .xpixsz = 9.0f,
                         .ypixsz = 9.0f, .colormatrix = kColourM1477.matrix,
                         .wbgain = kColourM1477.gains, .expomin = 15, .defexpo = 2000}},
    {.cls = "M13CA",
     .name = "M13CA",
     .ids = {0x13CA},
     .twin_ids = {0x13CB},
     .restab = kRes1936x1464At121,
     .values = Row{.flag = 0x0000045087182459ULL, .xpixsz = 4.5f, .ypixsz = 4.5f, .defcg = 1,
                   .expomin = 6, .defexpo = 2000}},
    {.cls = "M13CC",
     .name = "M13CC",
     .ids = {0x13CC},
     .twin_ids = {0x13CD},
     .restab = kRes1920x1464At121,
     .values = ColourRow{.flag = 0x00000450871C2449ULL, .xpixsz = 4.5f, .ypixsz = 4.5f,
                         .defcg = 1, .colormatrix = kColourM13EE.matrix,
                         .wbgain = kColourM13EE.gains, .expomin = 6, .defexpo = 2000}},
    {.cls = "M13C8",
     .name = "M13C8",
     .ids = {0x13C8},
     .twin_ids = {0x13C9},
     .restab = kResM13C8,
     .values = Row{.flag = 0x0000045083182459ULL, .xpixsz = 6.9f, .ypixsz = 6.9f, .expomin = 16,
                   .defexpo = 2000}},
};

// kFamilies is used twice: once in the template argument, where CountRecords fixes the array
// length as a constant, and once as the data to expand. All 27 rows have twin_ids, so the length
// is 27 x 2. Since the result is constexpr, a row that cannot be expanded in a constant expression
// is a build error and not a failure at start-up.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// 577 - 524 + 1 is 54. A row added with its twin would make 56, and a forgotten twin_ids would
// make 53; both stop the build. A wrong id or a changed row order leaves the count as it is and
// passes.
static_assert(kRecords.size() == 54);

}  // namespace

// kFamilies and kRecords sit in the unnamed namespace, so another section can use the same names
// without a clash at link time; this span is how the records leave the file. It holds a pointer
// and a length into kRecords, so that array has to remain a namespace-scope object and cannot
// become a temporary or a local.
constinit const std::span<const RecordSeed> kModels524_577 = kRecords;

}  // namespace ostrel
