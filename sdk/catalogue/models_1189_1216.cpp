// Model records 1189 to 1216, the last of the catalogue: USB2 CMOS and CCD cameras,
// each registered once; several CCDs are second revisions under an earlier name.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// One speed level, filter arrangement 0 with the tone curve and gain to 5x unless a
// row says otherwise; sizes and transfer blocks are derived unless given.
constexpr ModelValues kSectionDefaults = ModelValuesOver<kCommonDefaults>{
    .maxspeed = 1, .bayer = 0, .supportcurve = 1, .defspeed = 1, .gainmax = 500};
using Row = ModelValuesOver<kSectionDefaults>;
// The CMOS cameras with skip mode: three resolutions that are also still ones, gain
// to 3x, exposures up to 2 s.
constexpr ModelValues kSkipDefaults =
    Row{.still = 3, .defskip = 1, .gainmax = 300, .expomax = 2000000};
using SkipRow = ModelValuesOver<kSkipDefaults>;
// The CCDs: exposures up to 60 s.
constexpr ModelValues kCcdDefaults = Row{.expomax = 60000000};
using CcdRow = ModelValuesOver<kCcdDefaults>;
constexpr ModelValues kCcdMonoDefaults = CcdRow{.bayer = 4, .supportcurve = 0};
using CcdMonoRow = ModelValuesOver<kCcdMonoDefaults>;
// The second-field CCDs of five megapixels and less: two fields and preset sizes.
constexpr ModelValues kFieldCcdDefaults = CcdRow{.fieldnum = 2, .expomin = 200};
using FieldCcdRow = ModelValuesOver<kFieldCcdDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
// M6800 and M6801: 3264 x 2448 at 2 fps and binned 2x and 4x.
constexpr ResolutionEntry kRes3264x2448At2[] = {
    {3264, 2448, 2, 1, 1},
    {1600, 1200, 8, 2, 1},
    {800, 600, 27, 4, 1}};
// M6900 and M6901: 3488 x 2616 at 2 fps and binned 2x and 4x.
constexpr ResolutionEntry kRes3488x2616At2[] = {
    {3488, 2616, 2, 1, 1},
    {1744, 1308, 8, 2, 1},
    {872, 654, 27, 4, 1}};
// M6010 and M6B10: 3584 x 2748 at 2 fps and binned 2x and 4x.
constexpr ResolutionEntry kRes3584x2748At2[] = {
    {3584, 2748, 2, 1, 1},
    {1792, 1374, 8, 2, 1},
    {896, 684, 27, 4, 1}};
constexpr ResolutionEntry kResM6014[] = {
    {4096, 3288, 3, 1, 1},
    {2048, 1644, 11, 2, 1},
    {1024, 822, 32, 4, 1}};
constexpr ResolutionEntry kResM8080[] = {{1024, 768, 16, 1, 1}};
// M8200 and M8206: 1600 x 1200 at 10 fps.
constexpr ResolutionEntry kRes1600x1200At10[] = {{1600, 1200, 10, 1, 1}};
// M8311 and M8316: 2048 x 1536 at 6 fps.
constexpr ResolutionEntry kRes2048x1536At6[] = {{2048, 1536, 6, 1, 1}};
// M8500 and M8506: 2560 x 1920 at 5 fps.
constexpr ResolutionEntry kRes2560x1920At5[] = {{2560, 1920, 5, 1, 1}};
constexpr ResolutionEntry kResM8510[] = {{2592, 1944, 4, 1, 1}};
constexpr ResolutionEntry kResM8516[] = {{2592, 1944, 5, 1, 1}};

// M6518 and M0A51.
constexpr ColourCalibration kColourM6518 = {
    {2.05365, -1.15287, 0.0992214, -0.420908, 1.83723, -0.41632, -0.180996, -1.2638, 2.4448},
    {256, 256, 256}};
constexpr ColourCalibration kColourM6800 = {
    {2.73213, -2.18082, 0.448695, -0.708726, 2.55703, -0.848302, -0.321091, -1.84789,
     3.16898},
    {256, 256, 256}};
constexpr ColourCalibration kColourM6900 = {
    {2.22622, -1.36197, 0.13575, -0.441998, 2.0993, -0.657303, -0.0654526, -1.28076,
     2.34622},
    {256, 256, 256}};
constexpr ColourCalibration kColourM8080 = {
    {1.54096, -0.529985, -0.0109804, -0.224953, 1.48832, -0.263372, 0.0341369, -0.733514,
     1.69938},
    {352, 218, 305}};
// M8200 and M8206.
constexpr ColourCalibration kColourM8200 = {
    {1.52735, -0.588822, 0.0614695, -0.255836, 1.67844, -0.422601, 0.031961, -0.795947,
     1.76398},
    {360, 220, 278}};
// M8311 and M8316.
constexpr ColourCalibration kColourM8311 = {
    {1.34701, -0.322637, -0.031562, -0.103847, 1.356682, -0.277828, 0.087038, -0.516015,
     1.340615},
    {368, 256, 371}};
// M8500 and M8506.
constexpr ColourCalibration kColourM8500 = {
    {1.65185, -0.591291, -0.0605603, -0.194473, 1.6106, -0.416127, -0.00247032, -0.797703,
     1.80017},
    {379, 256, 343}};
// M8510 and M8516.
constexpr ColourCalibration kColourM8510 = {
    {1.493814, -0.469627, -0.066095, -0.185461, 1.452483, -0.345314, 0.060192, -0.581342,
     1.465509},
    {397, 256, 371}};

// The CMOS cameras with the 1.67 um calibration, starting at their quarter size.
constexpr ModelValues kQuarterStartDefaults =
    SkipRow{.maxspeed = 5, .xpixsz = 1.67f, .ypixsz = 1.67f, .defres = 2, .defspeed = 5,
            .colormatrix = kColourM1188.matrix, .wbgain = kColourM1188.gains, .expomin = 400};
using QuarterStartRow = ModelValuesOver<kQuarterStartDefaults>;
// M6518 and M0A51.
constexpr ModelValues kValuesM6518 =
    SkipRow{.flag = 0x0000000080000029ULL, .maxspeed = 6, .xpixsz = 2.2f, .ypixsz = 2.2f,
            .defres = 1, .defspeed = 6, .colormatrix = kColourM6518.matrix,
            .wbgain = kColourM6518.gains, .expomin = 294, .defexpo = 70000};
// The first and second revisions of three CCDs of 1360 x 1024.
constexpr ModelValues kValuesM7141 =
    CcdMonoRow{.flag = 0x0000000080000012ULL, .xpixsz = 4.65f, .ypixsz = 4.65f,
               .expomin = 127, .defexpo = 110000};
constexpr ModelValues kValuesM8146 =
    CcdRow{.flag = 0x0000000080000002ULL, .xpixsz = 4.65f, .ypixsz = 4.65f, .bayer = 1,
           .colormatrix = kColourM9146.matrix, .wbgain = kColourM9146.gains, .expomin = 127,
           .defexpo = 110000};
constexpr ModelValues kValuesM8200 =
    CcdRow{.flag = 0x0000000080000002ULL, .xpixsz = 4.4f, .ypixsz = 4.4f,
           .colormatrix = kColourM8200.matrix, .wbgain = kColourM8200.gains, .expomin = 135,
           .defexpo = 100000};
constexpr ModelValues kValuesM8311 =
    FieldCcdRow{.flag = 0x0000000080000004ULL, .xpixsz = 3.45f, .ypixsz = 3.45f,
                .framesize = 3321856, .blocksize = 524288, .colormatrix = kColourM8311.matrix,
                .wbgain = kColourM8311.gains, .defexpo = 50000};
constexpr ModelValues kValuesM8520 =
    CcdRow{.flag = 0x0000000080000002ULL, .still = 2, .xpixsz = 3.45f, .ypixsz = 3.45f,
           .colormatrix = kColourM9520.matrix, .wbgain = kColourM9520.gains, .expomin = 230,
           .defexpo = 12000};

constexpr FamilyRow kFamilies[] = {
    {.cls = "M6518",
     .name = "M6518",
     .ids = {0x6518},
     .restab = kRes2592x1944At5,
     .values = kValuesM6518},
    {.cls = "M6800",
     .name = "M6800",
     .ids = {0x6800},
     .restab = kRes3264x2448At2,
     .values = SkipRow{.flag = 0x0000000080000021ULL, .maxspeed = 2, .xpixsz = 1.75f,
                       .ypixsz = 1.75f, .defres = 2, .defspeed = 2,
                       .colormatrix = kColourM6800.matrix, .wbgain = kColourM6800.gains,
                       .expomin = 427, .defexpo = 150000}},
    // One record that two product ids reach.
    {.cls = "M6801",
     .name = "M6801",
     .ids = {0x6801, 0x7808},
     .restab = kRes3264x2448At2,
     .values = QuarterStartRow{.flag = 0x0000000080000029ULL, .defexpo = 6400}},
    // Starts at speed level 5 of 6.
    {.cls = "M6900",
     .name = "M6900",
     .ids = {0x6900},
     .restab = kRes3488x2616At2,
     .values = SkipRow{.flag = 0x0000000080000021ULL, .maxspeed = 6, .xpixsz = 1.75f,
                       .ypixsz = 1.75f, .defres = 2, .defspeed = 5,
                       .colormatrix = kColourM6900.matrix, .wbgain = kColourM6900.gains,
                       .expomin = 375, .defexpo = 150000}},
    {.cls = "M6901",
     .name = "M6901",
     .ids = {0x6901},
     .restab = kRes3488x2616At2,
     .values = QuarterStartRow{.flag = 0x0000000080000029ULL, .defexpo = 6400}},
    {.cls = "M6010",
     .name = "M6010",
     .ids = {0x6010},
     .restab = kRes3584x2748At2,
     .values = QuarterStartRow{.flag = 0x0000000080000029ULL, .defexpo = 300000}},
    {.cls = "M6014",
     .name = "M6014",
     .ids = {0x6014},
     .restab = kResM6014,
     .values = QuarterStartRow{.flag = 0x0000000080000021ULL, .xpixsz = 1.4f, .ypixsz = 1.4f,
                               .colormatrix = kColourMA014.matrix,
                               .wbgain = kColourMA014.gains, .defexpo = 85000}},
    // The CCDs register without bit 36; the derivation adds it.
    {.cls = "M8080",
     .name = "M8080",
     .ids = {0x8080},
     .restab = kResM8080,
     .values = CcdRow{.flag = 0x0000000080000002ULL, .xpixsz = 4.65f, .ypixsz = 4.65f,
                      .bayer = 2, .colormatrix = kColourM8080.matrix,
                      .wbgain = kColourM8080.gains, .expomin = 160, .defexpo = 62000}},
    {.cls = "M7140",
     .name = "M7140",
     .ids = {0x7140},
     .restab = kRes1360x1024At12,
     .values = ModelValuesOver<kValuesM7141>{.expomin = 227}},
    {.cls = "M7141",
     .name = "M7141",
     .ids = {0x7141},
     .restab = kRes1360x1024At12,
     .values = kValuesM7141},
    {.cls = "M8149",
     .name = "M7141",
     .ids = {0x8149},
     .restab = kRes1360x1024At12,
     .values = kValuesM7141},
    {.cls = "M8140",
     .name = "M8140",
     .ids = {0x8140},
     .restab = kRes1360x1024At12,
     .values = ModelValuesOver<kValuesM8146>{.expomin = 227}},
    {.cls = "M8146",
     .name = "M8146",
     .ids = {0x8146},
     .restab = kRes1360x1024At12,
     .values = kValuesM8146},
    {.cls = "M8148",
     .name = "M8146",
     .ids = {0x8148},
     .restab = kRes1360x1024At12,
     .values = kValuesM8146},
    {.cls = "M8200",
     .name = "M8200",
     .ids = {0x8200},
     .restab = kRes1600x1200At10,
     .values = ModelValuesOver<kValuesM8200>{.bayer = 1}},
    {.cls = "M8206",
     .name = "M8200",
     .ids = {0x8206},
     .restab = kRes1600x1200At10,
     .values = kValuesM8200},
    {.cls = "M8311",
     .name = "M8311",
     .ids = {0x8311},
     .restab = kRes2048x1536At6,
     .values = kValuesM8311},
    {.cls = "M8316",
     .name = "M8311",
     .ids = {0x8316},
     .restab = kRes2048x1536At6,
     .values = kValuesM8311},
    // The first revision's exposures end at 103 ms.
    {.cls = "M8500",
     .name = "M8500",
     .ids = {0x8500},
     .restab = kRes2560x1920At5,
     .values = FieldCcdRow{.flag = 0x0000000080000004ULL, .xpixsz = 3.4f, .ypixsz = 3.4f,
                           .framesize = 10010624, .blocksize = 327680,
                           .colormatrix = kColourM8500.matrix, .wbgain = kColourM8500.gains,
                           .expomin = 203, .expomax = 103000, .defexpo = 50000}},
    {.cls = "M8506",
     .name = "M8500",
     .ids = {0x8506},
     .restab = kRes2560x1920At5,
     .values = FieldCcdRow{.flag = 0x0000000080000004ULL, .xpixsz = 3.4f, .ypixsz = 3.4f,
                           .framesize = 10010624, .blocksize = 327680,
                           .colormatrix = kColourM8500.matrix, .wbgain = kColourM8500.gains,
                           .expomin = 203, .defexpo = 50000}},
    // Three fields; the first revision's exposures end at 77.5 ms.
    {.cls = "M8510",
     .name = "M8510",
     .ids = {0x8510},
     .restab = kResM8510,
     .values = FieldCcdRow{.flag = 0x0000000080000004ULL, .xpixsz = 2.775f, .ypixsz = 2.775f,
                           .framesize = 5218112, .blocksize = 331776, .bayer = 2,
                           .fieldnum = 3, .colormatrix = kColourM8510.matrix,
                           .wbgain = kColourM8510.gains, .expomin = 212, .expomax = 77503,
                           .defexpo = 77503}},
    {.cls = "M8516",
     .name = "M8510",
     .ids = {0x8516},
     .restab = kResM8516,
     .values = FieldCcdRow{.flag = 0x0000000080000004ULL, .xpixsz = 2.775f, .ypixsz = 2.775f,
                           .framesize = 5218112, .blocksize = 331776, .bayer = 2,
                           .fieldnum = 3, .colormatrix = kColourM8510.matrix,
                           .wbgain = kColourM8510.gains, .expomin = 212, .defexpo = 50000}},
    {.cls = "M8527",
     .name = "M8527",
     .ids = {0x8527},
     .restab = kRes2448x2040At4,
     .values = CcdMonoRow{.flag = 0x0000000080000012ULL, .still = 2, .xpixsz = 3.45f,
                          .ypixsz = 3.45f, .expomin = 230, .defexpo = 12000}},
    {.cls = "M8520",
     .name = "M8520",
     .ids = {0x8520},
     .restab = kRes2448x2040At4,
     .values = kValuesM8520},
    {.cls = "M8526",
     .name = "M8520",
     .ids = {0x8526},
     .restab = kRes2448x2040At4,
     .values = kValuesM8520},
    {.cls = "M6B10",
     .name = "M6B10",
     .ids = {0x6B10},
     .restab = kRes3584x2748At2,
     .values = QuarterStartRow{.flag = 0x0000000080000021ULL, .defexpo = 300000}},
    // The one camera of this group with the guide port (bit 9).
    {.cls = "M0A12",
     .name = "M0A12",
     .ids = {0x0A12},
     .restab = kRes1280x960At19Bin38,
     .values = Row{.flag = 0x0000000080000209ULL, .maxspeed = 4, .xpixsz = 3.75f,
                   .ypixsz = 3.75f, .defspeed = 4, .colormatrix = kIdentityColour.matrix,
                   .wbgain = kIdentityColour.gains, .gainmax = 1000, .expomin = 180,
                   .expomax = 800000000, .defexpo = 85000}},
    {.cls = "M0A51",
     .name = "M0A51",
     .ids = {0x0A51},
     .restab = kRes2592x1944At5,
     .values = kValuesM6518},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 28);

}  // namespace

constinit const std::span<const RecordSeed> kModels1189_1216 = kRecords;

}  // namespace ostrel
