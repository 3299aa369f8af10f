// Model records 1139 to 1164: six CCDs and seven colour CMOS cameras, each a USB3
// record and its twin.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values with the tone curve;
// sizes and transfer blocks are derived unless a row gives them.
constexpr ModelValues kSectionDefaults = ModelValuesOver<kCommonDefaults>{.supportcurve = 1};
using Row = ModelValuesOver<kSectionDefaults>;
// The CCDs: one speed level, RAW14 by default, gain to 47x, 60 us to 1000 s (100 ms).
constexpr ModelValues kCcdDefaults =
    Row{.maxspeed = 1, .defpixelformat = 3, .defspeed = 1, .gainmax = 4700, .expomin = 60,
        .expomax = 1000000000, .defexpo = 100000};
using CcdRow = ModelValuesOver<kCcdDefaults>;
// The cooled ones: four fan speeds, four I/O lines, a fixed 106 cooler voltage, up to
// an hour.
constexpr ModelValues kCooledCcdDefaults =
    CcdRow{.maxfanspeed = 4, .ioctrol = 4, .deftec = 1, .deffanspeed = 4,
           .deftecvoltage = 106, .tecvoltagemin = 106, .tecvoltagemax = 106,
           .expomax = 3600000000u};
using CooledCcdRow = ModelValuesOver<kCooledCcdDefaults>;
// The CMOS cameras: RAW8, exposures up to 2 s, every resolution a still one.
constexpr ModelValues kCmosDefaults = Row{.maxspeed = 2, .defspeed = 2, .expomax = 2000000};
using CmosRow = ModelValuesOver<kCmosDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM3312[] = {{1920, 1080, 28, 1, 1}, {1280, 720, 60, 1, 1}};
constexpr ResolutionEntry kResM3510[] = {
    {2560, 1922, 15, 1, 1},
    {1280, 960, 38, 2, 1},
    {640, 480, 102, 4, 1}};
constexpr ResolutionEntry kResM1399[] = {
    {2592, 1944, 15, 1, 1},
    {1296, 972, 50, 2, 1},
    {648, 486, 100, 4, 1}};
constexpr ResolutionEntry kResM14C6[] = {
    {2560, 1922, 15, 1, 1},
    {1280, 960, 50, 2, 1},
    {640, 480, 100, 4, 1}};

// M1399 and M14C6: revisions of M3510 on another sensor base.
constexpr ModelValues kValuesM1399 =
    CmosRow{.flag = 0x0000000081000069ULL, .still = 3, .xpixsz = 2.2f, .ypixsz = 2.2f,
            .defres = 1, .bayer = 1, .defskip = 1, .colormatrix = kColourM1396.matrix,
            .wbgain = kColourM1396.gains, .gainmax = 500, .expomin = 50, .defexpo = 70000};

constexpr FamilyRow kFamilies[] = {
    // The CCDs register without bit 36; the derivation adds it.
    {.cls = "M4020",
     .name = "M4020",
     .ids = {0x4020},
     .twin_ids = {0x4021},
     .restab = kRes1360x1024At15,
     .values = CooledCcdRow{.flag = 0x00000000811B44C2ULL, .xpixsz = 6.45f, .ypixsz = 6.45f,
                            .bayer = 2, .colormatrix = kColourM8141.matrix,
                            .wbgain = kColourM8141.gains}},
    {.cls = "M400A",
     .name = "M400A",
     .ids = {0x400A},
     .twin_ids = {0x400B},
     .restab = kRes2748x2200At7,
     .values = CooledCcdRow{.flag = 0x00000000811B44C2ULL, .xpixsz = 4.54f, .ypixsz = 4.54f,
                            .bayer = 3, .colormatrix = kColourM101D.matrix,
                            .wbgain = kColourM101D.gains}},
    // The USB2 links of M1085 and M1089 enumerate 0x14 higher.
    {.cls = "M1085",
     .name = "M1085",
     .ids = {0x1085},
     .twin_ids = {0x1099},
     .restab = kRes1938x1460,
     .values = CcdRow{.flag = 0x0000000081084052ULL, .xpixsz = 4.54f, .ypixsz = 4.54f,
                      .supportcurve = 0}},
    {.cls = "M4004",
     .name = "M4004",
     .ids = {0x4004},
     .twin_ids = {0x4005},
     .restab = kRes1938x1460,
     .values = CcdRow{.flag = 0x0000000081084042ULL, .xpixsz = 4.54f, .ypixsz = 4.54f,
                      .bayer = 1, .colormatrix = kColourM1015.matrix,
                      .wbgain = kColourM1015.gains}},
    {.cls = "M1089",
     .name = "M1089",
     .ids = {0x1089},
     .twin_ids = {0x109D},
     .restab = kRes2748x2200At7,
     .values = CcdRow{.flag = 0x0000000081084052ULL, .xpixsz = 4.54f, .ypixsz = 4.54f,
                      .supportcurve = 0}},
    // Two ids per record; the second twins 0x14 higher.
    {.cls = "M2106",
     .name = "M2106",
     .ids = {0x2106, 0x1088},
     .twin_ids = {0x2107, 0x109C},
     .restab = kRes2748x2200At7,
     .values = CcdRow{.flag = 0x0000000081084042ULL, .xpixsz = 4.54f, .ypixsz = 4.54f,
                      .bayer = 3, .colormatrix = kColourM101D.matrix,
                      .wbgain = kColourM101D.gains}},
    // The USB2 links of the CMOS cameras enumerate 0x1000 higher.
    {.cls = "M3310",
     .name = "M3310",
     .ids = {0x3310},
     .twin_ids = {0x4310},
     .restab = kRes2048x1534At28,
     .values = CmosRow{.flag = 0x0000000081000041ULL, .still = 2, .xpixsz = 2.2f,
                       .ypixsz = 2.2f, .bayer = 0, .colormatrix = kColourMC310.matrix,
                       .wbgain = kColourMC310.gains, .gainmax = 300, .defexpo = 94000}},
    {.cls = "M3312",
     .name = "M3312",
     .ids = {0x3312},
     .twin_ids = {0x4312},
     .restab = kResM3312,
     .values = CmosRow{.flag = 0x0000000081000041ULL, .still = 2, .xpixsz = 2.2f,
                       .ypixsz = 2.2f, .framesize = 2089472, .bayer = 0,
                       .colormatrix = kColourMA310.matrix, .wbgain = kColourMA310.gains,
                       .gainmax = 300, .defexpo = 94000}},
    // Exposure ranges per resolution; the record's own three fields stay 0.
    {.cls = "M3314",
     .name = "M3314",
     .ids = {0x3314},
     .twin_ids = {0x4314},
     .restab = kRes2048x1536At13Bin2,
     .expotab = kExposure8sAnd2700ms,
     .values = CmosRow{.flag = 0x0000000081000041ULL, .still = 2, .xpixsz = 2.5f,
                       .ypixsz = 2.5f, .bayer = 1, .colormatrix = kColourMC312.matrix,
                       .wbgain = kColourMC312.gains, .gainmax = 500, .expomin = 0,
                       .expomax = 0, .defexpo = 0}},
    // Ids in the first and third slot, the middle one empty.
    {.cls = "M3510",
     .name = "M3510",
     .ids = {0x3510, 0, 0x3511},
     .twin_ids = {0x4510, 0, 0x4511},
     .restab = kResM3510,
     .values = CmosRow{.flag = 0x0000000081000061ULL, .maxspeed = 6, .still = 3,
                       .xpixsz = 2.2f, .ypixsz = 2.2f, .defres = 1, .bayer = 1, .defskip = 1,
                       .defspeed = 6, .colormatrix = kColourMC510.matrix,
                       .wbgain = kColourMC510.gains, .gainmax = 300, .expomin = 50,
                       .defexpo = 70000}},
    {.cls = "M1399",
     .name = "M3510",
     .ids = {0x1399},
     .twin_ids = {0x139A},
     .restab = kResM1399,
     .values = kValuesM1399},
    {.cls = "M14C6",
     .name = "M3510",
     .ids = {0x14C6},
     .twin_ids = {0x14C7},
     .restab = kResM14C6,
     .values = kValuesM1399},
    // Shows the name of the 0x13A1 camera; registers a frame buffer above the rule.
    {.cls = "M3850",
     .name = "M13A1",
     .ids = {0x3850},
     .twin_ids = {0x4850},
     .restab = kRes3328x2548At9,
     .values = CmosRow{.flag = 0x0000000081000061ULL, .maxspeed = 3, .still = 2,
                       .xpixsz = 1.67f, .ypixsz = 1.67f, .framesize = 8491264, .bayer = 0,
                       .defskip = 1, .defspeed = 3, .colormatrix = kColourM1188.matrix,
                       .wbgain = kColourM1188.gains, .gainmax = 300, .defexpo = 150000}},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 26);

}  // namespace

constinit const std::span<const RecordSeed> kModels1139_1164 = kRecords;

}  // namespace ostrel
