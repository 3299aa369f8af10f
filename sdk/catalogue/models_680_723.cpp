// Model records 680 to 723: a short-wave infrared camera with I/O lines, nineteen
// colour cameras without fan, trigger or I/O line (five USB3 families with twins,
// fourteen single USB2 records), then nine USB3 families with a fan.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values; sizes and transfer
// blocks are all derived.
constexpr const ModelValues& kSectionDefaults = kCommonDefaults;
using Row = ModelValuesOver<kSectionDefaults>;

// Cameras without I/O line: two speed levels; most are the 8-bit colour cameras
// with exposures of 200 us to 2 s (70 ms by default) and the 1.55 um calibration.
constexpr ModelValues kPlainColourDefaults =
    Row{.maxspeed = 2, .bayer = 1, .supportcurve = 1, .defspeed = 2,
        .colormatrix = kColourM13A3.matrix, .wbgain = kColourM13A3.gains, .expomin = 200,
        .expomax = 2000000, .defexpo = 70000};
using PlainColourRow = ModelValuesOver<kPlainColourDefaults>;

// The families with a fan (one speed), two speed levels and exposures up to 1000 s;
// colour ones register the identity matrix and unit gains, mono ones black level 1.
constexpr ModelValues kFanMonoDefaults =
    Row{.maxspeed = 2, .maxfanspeed = 1, .defspeed = 2, .deffanspeed = 1, .defblacklevel = 1,
        .expomax = 1000000000};
using FanMonoRow = ModelValuesOver<kFanMonoDefaults>;
constexpr ModelValues kFanColourDefaults =
    ModelValuesOver<kFanMonoDefaults>{.bayer = 1, .supportcurve = 1, .defblacklevel = 0,
                                      .colormatrix = kIdentityColour.matrix,
                                      .wbgain = kIdentityColour.gains};
using FanColourRow = ModelValuesOver<kFanColourDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM1501[] = {{5120, 3840, 20, 1, 1}, {2560, 1920, 45, 2, 1}};
// M1475 and M1476: 2688 x 1520 at 8 fps and three windows.
constexpr ResolutionEntry kRes2688x1520At8Windows[] = {
    {2688, 1520, 8, 1, 1},
    {2040, 1520, 11, 1, 1},
    {1512, 1512, 13, 1, 1},
    {1344, 760, 30, 1, 1}};
// M14E3 and M1524: 2688 x 1520 at 8 fps and binned 2x.
constexpr ResolutionEntry kRes2688x1520At8Binned[] = {{2688, 1520, 8, 1, 1},
                                                      {1344, 760, 29, 2, 1}};
// M14A1 and M14A2: 3072 x 2044 at 5 fps and binned 2x.
constexpr ResolutionEntry kRes3072x2044At5[] = {{3072, 2044, 5, 1, 1},
                                                {1536, 1022, 19, 2, 1}};
constexpr ResolutionEntry kResM151B[] = {
    {1920, 1080, 15, 1, 1},
    {1280, 960, 15, 1, 1},
    {1280, 720, 15, 1, 1}};
constexpr ResolutionEntry kResM119C[] = {{1920, 1200, 160, 1, 1}};
constexpr ResolutionEntry kResM146F[] = {{3840, 2160, 47, 1, 1}, {1920, 1080, 60, 2, 1}};
constexpr ResolutionEntry kResM11C6[] = {
    {3704, 2778, 33, 1, 1},
    {4096, 2160, 38, 1, 1},
    {2048, 1080, 65, 2, 1},
    {1360, 720, 96, 3, 1}};
constexpr ResolutionEntry kResM121E[] = {
    {4128, 2808, 33, 1, 1},
    {4096, 2160, 38, 1, 1},
    {2048, 1080, 65, 2, 1},
    {1360, 720, 96, 3, 1}};

// M1499, M1475, M14E3, M1476 and M1524.
constexpr ColourCalibration kColourM1499 = {
    {1.536909, -0.396421, -0.140488, -0.329873, 1.643539, -0.313666, 0.112907, -0.675251,
     1.562344},
    {447, 256, 447}};
constexpr ColourCalibration kColourM14A1 = {
    {1.575507, -0.44845, -0.127056, -0.282863, 1.76596, -0.483097, 0.107493, -0.632901,
     1.525408},
    {514, 256, 414}};
constexpr ColourCalibration kColourM151B = {
    {2.042382, -0.850222, -0.192161, -0.460444, 2.085403, -0.624959, -0.055905, -1.084011,
     2.13991},
    {416, 256, 419}};

constexpr FamilyRow kFamilies[] = {
    {.cls = "M14E7",
     .name = "M14E7",
     .ids = {0x14E7},
     .twin_ids = {0x14E8},
     .restab = kRes640x512At258,
     .values = Row{.flag = 0x0000045083582459ULL, .maxspeed = 9, .ioctrol = 3, .xpixsz = 5.0f,
                   .ypixsz = 5.0f, .roinum = 8, .defblacklevel = 3, .gainmax = 1500,
                   .expomin = 15, .expomax = 60000000}},
    {.cls = "M1499",
     .name = "M1499",
     .ids = {0x1499},
     .twin_ids = {0x149A},
     .restab = kRes2688x1520At26,
     .values = PlainColourRow{.flag = 0x0000000085000049ULL, .still = 4, .xpixsz = 2.9f,
                              .ypixsz = 2.9f, .bayer = 3, .colormatrix = kColourM1499.matrix,
                              .wbgain = kColourM1499.gains}},
    {.cls = "M13A1",
     .name = "M13A1",
     .ids = {0x13A1},
     .twin_ids = {0x13A2},
     .restab = kRes3328x2548At10,
     .values = PlainColourRow{.flag = 0x0000000081000049ULL, .still = 2, .xpixsz = 1.55f,
                              .ypixsz = 1.55f}},
    {.cls = "M139B",
     .name = "M139B",
     .ids = {0x139B},
     .twin_ids = {0x139C},
     .restab = kRes3664x2748At7,
     .values = kColour155Values},
    {.cls = "M1390",
     .name = "M1390",
     .ids = {0x1390},
     .twin_ids = {0x1391},
     .restab = kRes3840x3040At7,
     .values = kColour155Values},
    {.cls = "M1501",
     .name = "M1501",
     .ids = {0x1501},
     .twin_ids = {0x1502},
     .restab = kResM1501,
     .values = PlainColourRow{.flag = 0x0000000081441049ULL, .still = 2, .xpixsz = 1.4f,
                              .ypixsz = 1.4f, .colormatrix = kColourM1501.matrix,
                              .wbgain = kColourM1501.gains, .expomin = 13, .expomax = 3480000,
                              .defexpo = 10000}},
    {.cls = "M1349",
     .name = "M1349",
     .ids = {0x1349},
     .restab = kRes3584x2748At3,
     .values = kColour155Usb2Values},
    {.cls = "M134A",
     .name = "M134A",
     .ids = {0x134A},
     .restab = kRes3840x3040At3,
     .values = kColour155Usb2Values},
    {.cls = "M1475",
     .name = "M1475",
     .ids = {0x1475},
     .restab = kRes2688x1520At8Windows,
     .values = PlainColourRow{.flag = 0x0000000085000009ULL, .still = 4, .xpixsz = 2.9f,
                              .ypixsz = 2.9f, .bayer = 3, .colormatrix = kColourM1499.matrix,
                              .wbgain = kColourM1499.gains}},
    {.cls = "M14E3",
     .name = "M14E3",
     .ids = {0x14E3},
     .restab = kRes2688x1520At8Binned,
     .values = PlainColourRow{.flag = 0x0000000085400009ULL, .still = 2, .xpixsz = 2.9f,
                              .ypixsz = 2.9f, .bayer = 3, .colormatrix = kColourM1499.matrix,
                              .wbgain = kColourM1499.gains, .gainmax = 800}},
    {.cls = "M14A1",
     .name = "M14A1",
     .ids = {0x14A1},
     .restab = kRes3072x2044At5,
     .values = PlainColourRow{.flag = 0x0000000081004009ULL, .still = 2, .xpixsz = 2.4f,
                              .ypixsz = 2.4f, .bayer = 3, .colormatrix = kColourM14A1.matrix,
                              .wbgain = kColourM14A1.gains, .expomin = 244, .expomax = 15000000,
                              .defexpo = 10000}},
    {.cls = "M14A2",
     .name = "M14A2",
     .ids = {0x14A2},
     .restab = kRes3072x2044At5,
     .values = Row{.flag = 0x0000000081404019ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .defspeed = 2, .defblacklevel = 1, .expomin = 244}},
    {.cls = "M151B",
     .name = "M151B",
     .ids = {0x151B},
     .restab = kResM151B,
     .values = PlainColourRow{.flag = 0x0000000081000001ULL, .still = 3, .xpixsz = 2.9f,
                              .ypixsz = 2.9f, .bayer = 2, .colormatrix = kColourM151B.matrix,
                              .wbgain = kColourM151B.gains, .gainmax = 800, .expomax = 1900000}},
    {.cls = "M1430",
     .name = "M1430",
     .ids = {0x1430},
     .restab = kRes2048x1536At10,
     .values = PlainColourRow{.flag = 0x0000000081000009ULL, .still = 2, .xpixsz = 2.5f,
                              .ypixsz = 2.5f, .colormatrix = kColourM13C3.matrix,
                              .wbgain = kColourM13C3.gains, .expomin = 105, .expomax = 15000000,
                              .defexpo = 10000}},
    {.cls = "M1476",
     .name = "M1476",
     .ids = {0x1476},
     .restab = kRes2688x1520At8Windows,
     .values = PlainColourRow{.flag = 0x0000000085000009ULL, .still = 4, .xpixsz = 2.9f,
                              .ypixsz = 2.9f, .bayer = 3, .colormatrix = kColourM1499.matrix,
                              .wbgain = kColourM1499.gains}},
    {.cls = "M1524",
     .name = "M1524",
     .ids = {0x1524},
     .restab = kRes2688x1520At8Binned,
     .values = PlainColourRow{.flag = 0x0000000085000009ULL, .still = 2, .xpixsz = 2.9f,
                              .ypixsz = 2.9f, .bayer = 3, .colormatrix = kColourM1499.matrix,
                              .wbgain = kColourM1499.gains, .gainmax = 800}},
    {.cls = "M13A5",
     .name = "M13A5",
     .ids = {0x13A5},
     .restab = kRes3264x2448At7,
     .values = kColour155Usb2Values},
    {.cls = "M13A6",
     .name = "M13A6",
     .ids = {0x13A6},
     .restab = kRes3488x2616At7,
     .values = kColour155Usb2Values},
    {.cls = "M137E",
     .name = "M137E",
     .ids = {0x137E},
     .restab = kRes3584x2748At3,
     .values = kColour155Usb2Values},
    {.cls = "M137F",
     .name = "M137F",
     .ids = {0x137F},
     .restab = kRes3840x3040At3,
     .values = kColour155Usb2Values},
    {.cls = "M119C",
     .name = "M119C",
     .ids = {0x119C},
     .twin_ids = {0x119D},
     .restab = kResM119C,
     .values = FanMonoRow{.flag = 0x0000001081492259ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
                          .expomin = 25}},
    {.cls = "M11C2",
     .name = "M11C2",
     .ids = {0x11C2},
     .twin_ids = {0x11C3},
     .restab = kRes1920x1200At30Binned,
     .values = FanColourRow{.flag = 0x0000000081492249ULL, .xpixsz = 3.75f, .ypixsz = 3.75f,
                            .bayer = 3, .supportcurve = 0, .defspeed = 1, .expomin = 25,
                            .defexpo = 94000}},
    // The USB2 link of this camera enumerates as 0x100E.
    {.cls = "M1009",
     .name = "M1009",
     .ids = {0x1009},
     .twin_ids = {0x100E},
     .restab = kRes1920x1200At120Only,
     .values = FanColourRow{.flag = 0x0000001081492249ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
                            .defspeed = 1, .expomin = 25}},
    {.cls = "M10F6",
     .name = "M10F6",
     .ids = {0x10F6},
     .twin_ids = {0x10F7},
     .restab = kRes3040x2048At35,
     .values = FanMonoRow{.flag = 0x0000000081494259ULL, .xpixsz = 2.4f, .ypixsz = 2.4f,
                          .expomin = 244}},
    {.cls = "M1302",
     .name = "M1302",
     .ids = {0x1302},
     .twin_ids = {0x1303},
     .restab = kRes3840x2160At43,
     .values = FanColourRow{.flag = 0x0000000087692649ULL, .xpixsz = 2.9f, .ypixsz = 2.9f,
                            .supportcurve = 0, .gainmax = 15000, .expomax = 3600000000u}},
    {.cls = "M146F",
     .name = "M1302",
     .ids = {0x146F},
     .twin_ids = {0x1470},
     .restab = kResM146F,
     .values = FanColourRow{.flag = 0x0000040887698649ULL, .xpixsz = 2.9f, .ypixsz = 2.9f,
                            .supportcurve = 0, .defcg = 1, .gainmax = 15000,
                            .expomax = 3600000000u}},
    {.cls = "M11C6",
     .name = "M11C6",
     .ids = {0x11C6},
     .twin_ids = {0x11C7},
     .restab = kResM11C6,
     .values = FanColourRow{.flag = 0x0000000087694649ULL, .still = 4, .xpixsz = 4.63f,
                            .ypixsz = 4.63f, .supportcurve = 0, .defcg = 1, .gainmax = 16000}},
    {.cls = "M121E",
     .name = "M11C6",
     .ids = {0x121E},
     .twin_ids = {0x121F},
     .restab = kResM121E,
     .values = FanColourRow{.flag = 0x0000000087694649ULL, .still = 4, .xpixsz = 4.63f,
                            .ypixsz = 4.63f, .supportcurve = 0, .defcg = 1, .gainmax = 16000}},
    {.cls = "M1104",
     .name = "M1104",
     .ids = {0x1104},
     .twin_ids = {0x1105},
     .restab = kRes4640x3506At23H1168,
     .values = FanMonoRow{.flag = 0x0000000081492251ULL, .maxspeed = 3, .xpixsz = 3.8f,
                          .ypixsz = 3.8f, .defspeed = 3, .gainmax = 2000, .expomin = 244}},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 44);

}  // namespace

constinit const std::span<const RecordSeed> kModels680_723 = kRecords;

}  // namespace ostrel
