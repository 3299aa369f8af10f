// Model records 578 to 629: twenty uncooled USB3 families with four I/O lines and
// frame memory, then nine 8-bit colour cameras without I/O lines (three USB3 families
// with their twins and six single USB2 records).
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
// The 8-bit colour cameras: two speed levels, no I/O line, exposures of 200 us to 2 s
// (70 ms by default), most with the 1.55 um cameras' calibration.
constexpr ModelValues kRaw8Defaults =
    ColourRow{.maxspeed = 2, .ioctrol = 0, .defspeed = 2, .colormatrix = kColourM13A3.matrix,
              .wbgain = kColourM13A3.gains, .expomin = 200, .expomax = 2000000,
              .defexpo = 70000};
using Raw8Row = ModelValuesOver<kRaw8Defaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM1386[] = {{768, 512, 20, 1, 1}};
constexpr ResolutionEntry kResM1339[] = {{2048, 2048, 45, 1, 1}, {1024, 1024, 45, 2, 1}};
constexpr ResolutionEntry kResM13C6[] = {{800, 620, 748, 1, 1}};
// M13E2 and M149D: 2848 x 2848 at 45 fps and binned 2x.
constexpr ResolutionEntry kRes2848x2848At45[] = {{2848, 2848, 45, 1, 1},
                                                 {1408, 1408, 180, 2, 1}};

constexpr ColourCalibration kColourM1431 = {
    {1.016383, 0.032613, -0.048996, -0.323791, 1.556486, -0.232695, 0.034584, -0.511324,
     1.47674},
    {454, 256, 479}};
constexpr ColourCalibration kColourM14C4 = {
    {1.371747, -0.237484, -0.134263, -0.215809, 1.295295, -0.079486, 0.066861, -0.456892,
     1.390031},
    {454, 256, 479}};

// M13CE and M1406 (their tables differ in two frame rates).
constexpr ModelValues kValuesM13CE =
    Row{.flag = 0x0000050087582459ULL, .maxspeed = 2, .still = 8, .xpixsz = 4.63f, .ypixsz = 4.63f,
        .deflownoise = 1, .defcg = 1, .defspeed = 2, .defblacklevel = 1, .expomax = 60000000};

// M13C6, M13B5 and M13D0 (their tables differ in the frame rate).
constexpr ModelValues kValuesM13C6 =
    Row{.flag = 0x0000045083182459ULL, .xpixsz = 9.0f, .ypixsz = 9.0f, .expomin = 6,
        .defexpo = 2000};

// M13E2 and M149D.
constexpr ModelValues kValuesM13E2 =
    Row{.flag = 0x0000045083182479ULL, .still = 2, .xpixsz = 2.74f, .ypixsz = 2.74f, .defskip = 1,
        .expomin = 30, .defexpo = 2000};

constexpr FamilyRow kFamilies[] = {
    {.cls = "M1386",
     .name = "M1386",
     .ids = {0x1386},
     .twin_ids = {0x1387},
     .restab = kResM1386,
     .values = Row{.flag = 0x0000004083188059ULL, .xpixsz = 9.6f, .ypixsz = 9.6f, .expomin = 17,
                   .expomax = 60000000, .defexpo = 2000}},
    {.cls = "M13F6",
     .name = "M13F6",
     .ids = {0x13F6},
     .twin_ids = {0x13F7},
     .restab = kRes2688x1520At90,
     .values = ColourRow{.flag = 0x00000040871C2449ULL, .xpixsz = 2.9f, .ypixsz = 2.9f,
                         .defcg = 1, .colormatrix = kColourM13F6.matrix,
                         .wbgain = kColourM13F6.gains, .expomin = 11, .defexpo = 2000}},
    {.cls = "M1339",
     .name = "M1339",
     .ids = {0x1339},
     .twin_ids = {0x133A},
     .restab = kResM1339,
     .values = Row{.flag = 0x0000004887188059ULL, .still = 2, .xpixsz = 6.5f, .ypixsz = 6.5f,
                   .roinum = 2048, .defHdrK = 2089, .defHdrB = 1459, .defHdrThreshold = 3900,
                   .gainmax = 2100, .expomin = 50, .expomax = 3600000000u}},
    {.cls = "M13CE",
     .name = "M13CE",
     .ids = {0x13CE},
     .twin_ids = {0x13CF},
     .restab = kRes8176x5616To1360At86,
     .values = kValuesM13CE},
    {.cls = "M1406",
     .name = "M13CE",
     .ids = {0x1406},
     .twin_ids = {0x1407},
     .restab = kRes8176x5616To1360At87,
     .values = kValuesM13CE},
    {.cls = "M13D4",
     .name = "M13D4",
     .ids = {0x13D4},
     .twin_ids = {0x13D5},
     .restab = kRes2448x2048At35H1018,
     .values = Row{.flag = 0x0000045083182459ULL, .xpixsz = 3.45f, .ypixsz = 3.45f,
                   .expomin = 15, .defexpo = 2000}},
    {.cls = "M140A",
     .name = "M140A",
     .ids = {0x140A},
     .twin_ids = {0x140B},
     .restab = kRes2448x2048At35H1018,
     .values = ColourRow{.flag = 0x0000045083182449ULL, .xpixsz = 3.45f, .ypixsz = 3.45f,
                         .colormatrix = kColourM140A.matrix, .wbgain = kColourM140A.gains,
                         .expomin = 15, .defexpo = 2000}},
    {.cls = "M13D2",
     .name = "M140A",
     .ids = {0x13D2},
     .twin_ids = {0x13D3},
     .restab = kRes2448x2048At35H1018,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .xpixsz = 3.45f, .ypixsz = 3.45f,
                         .colormatrix = kColourM140A.matrix, .wbgain = kColourM140A.gains,
                         .expomin = 15, .defexpo = 2000}},
    {.cls = "M1467",
     .name = "M1467",
     .ids = {0x1467},
     .twin_ids = {0x1468},
     .restab = kRes800x600At60,
     .values = Row{.flag = 0x0000044887188459ULL, .xpixsz = 16.0f, .ypixsz = 16.0f,
                   .defHdrK = 7170, .defHdrB = 4501, .defHdrThreshold = 3540, .gainmax = 1600,
                   .expomin = 27, .expomax = 60000000}},
    {.cls = "M13C6",
     .name = "M13C6",
     .ids = {0x13C6},
     .twin_ids = {0x13C7},
     .restab = kResM13C6,
     .values = kValuesM13C6},
    {.cls = "M13B5",
     .name = "M13B5",
     .ids = {0x13B5},
     .twin_ids = {0x13B6},
     .restab = kRes800x620At20,
     .values = kValuesM13C6},
    {.cls = "M13D0",
     .name = "M13B5",
     .ids = {0x13D0},
     .twin_ids = {0x13D1},
     .restab = kRes800x620At166,
     .values = kValuesM13C6},
    {.cls = "M1361",
     .name = "M1361",
     .ids = {0x1361},
     .twin_ids = {0x1362},
     .restab = kRes2448x2048At63,
     .values = Row{.flag = 0x0000045083182479ULL, .still = 2, .xpixsz = 2.74f, .ypixsz = 2.74f,
                   .defskip = 1, .expomin = 12, .defexpo = 2000}},
    {.cls = "M1363",
     .name = "M1363",
     .ids = {0x1363},
     .twin_ids = {0x1364},
     .restab = kRes2448x2048At63,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .still = 2, .xpixsz = 2.74f,
                         .ypixsz = 2.74f, .colormatrix = kColourM135B.matrix,
                         .wbgain = kColourM135B.gains, .expomin = 12, .defexpo = 2000}},
    {.cls = "M1408",
     .name = "M1408",
     .ids = {0x1408},
     .twin_ids = {0x1409},
     .restab = kRes3072x2048At69,
     .values = ColourRow{.flag = 0x0000004083182049ULL, .xpixsz = 2.4f, .ypixsz = 2.4f,
                         .colormatrix = kColourM1408.matrix, .wbgain = kColourM1408.gains,
                         .expomin = 17, .expomax = 60000000, .defexpo = 2000}},
    {.cls = "M13E2",
     .name = "M13E2",
     .ids = {0x13E2},
     .twin_ids = {0x13E3},
     .restab = kRes2848x2848At45,
     .values = kValuesM13E2},
    {.cls = "M149D",
     .name = "M13E2",
     .ids = {0x149D},
     .twin_ids = {0x149E},
     .restab = kRes2848x2848At45,
     .values = kValuesM13E2},
    {.cls = "M1519",
     .name = "M1519",
     .ids = {0x1519},
     .twin_ids = {0x151A},
     .restab = kRes3840x2160At44,
     .values = Row{.flag = 0x00000440871C2459ULL, .still = 2, .xpixsz = 2.9f, .ypixsz = 2.9f,
                   .defcg = 1, .expomin = 30}},
    // Shows the name of the 0x15B0 camera of the first section.
    {.cls = "M1431",
     .name = "M15B0",
     .ids = {0x1431},
     .twin_ids = {0x1432},
     .restab = kRes3840x2160At44,
     .values = ColourRow{.flag = 0x00000440875C2449ULL, .xpixsz = 2.9f, .ypixsz = 2.9f,
                         .defcg = 1, .colormatrix = kColourM1431.matrix,
                         .wbgain = kColourM1431.gains, .expomin = 30}},
    {.cls = "M14C4",
     .name = "M14C4",
     .ids = {0x14C4},
     .twin_ids = {0x14C5},
     .restab = kRes3840x2160At44,
     .values = ColourRow{.flag = 0x00000440871C2449ULL, .still = 2, .xpixsz = 2.9f,
                         .ypixsz = 2.9f, .defcg = 1, .colormatrix = kColourM14C4.matrix,
                         .wbgain = kColourM14C4.gains, .expomin = 30}},
    {.cls = "M13A3",
     .name = "M13A3",
     .ids = {0x13A3},
     .twin_ids = {0x13A4},
     .restab = kRes3328x2548At10,
     .values = Raw8Row{.flag = 0x0000000081000049ULL, .still = 2, .xpixsz = 1.55f,
                       .ypixsz = 1.55f}},
    {.cls = "M1394",
     .name = "M1394",
     .ids = {0x1394},
     .twin_ids = {0x1395},
     .restab = kRes3664x2748At7,
     .values = kColour155Values},
    {.cls = "M13AB",
     .name = "M13AB",
     .ids = {0x13AB},
     .twin_ids = {0x13AC},
     .restab = kRes3840x3040At7,
     .values = kColour155Values},
    {.cls = "M13C3",
     .name = "M13C3",
     .ids = {0x13C3},
     .restab = kRes2048x1536At10,
     .values = Raw8Row{.flag = 0x0000000081000009ULL, .still = 2, .xpixsz = 2.5f,
                       .ypixsz = 2.5f, .colormatrix = kColourM13C3.matrix,
                       .wbgain = kColourM13C3.gains, .expomin = 105, .expomax = 15000000,
                       .defexpo = 10000}},
    {.cls = "M1396",
     .name = "M1396",
     .ids = {0x1396},
     .restab = kRes2592x1944At7,
     .values = Raw8Row{.flag = 0x0000000081000029ULL, .still = 3, .xpixsz = 2.2f,
                       .ypixsz = 2.2f, .defskip = 1, .colormatrix = kColourM1396.matrix,
                       .wbgain = kColourM1396.gains, .gainmax = 500, .expomin = 50}},
    {.cls = "M13A7",
     .name = "M13A7",
     .ids = {0x13A7},
     .restab = kRes3264x2448At7,
     .values = kColour155Usb2Values},
    {.cls = "M13A8",
     .name = "M13A8",
     .ids = {0x13A8},
     .restab = kRes3488x2616At7,
     .values = kColour155Usb2Values},
    {.cls = "M1397",
     .name = "M1397",
     .ids = {0x1397},
     .restab = kRes3584x2748At3,
     .values = kColour155Usb2Values},
    {.cls = "M1398",
     .name = "M1398",
     .ids = {0x1398},
     .restab = kRes3840x3040At3,
     .values = kColour155Usb2Values},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 52);

}  // namespace

constinit const std::span<const RecordSeed> kModels578_629 = kRecords;

}  // namespace ostrel
