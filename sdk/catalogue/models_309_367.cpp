// Model records 309 to 367, registered in this order: eleven uncooled families (the
// first a single USB2 record), then nineteen with image processing in the camera.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values (no fan, cooler,
// heater or I/O line); sizes and transfer blocks are all derived.
constexpr const ModelValues& kSectionDefaults = kCommonDefaults;
using Row = ModelValuesOver<kSectionDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
// M136E and M134B: 3072 x 2048 at 60 fps and binned 2x.
constexpr ResolutionEntry kRes3072x2048At60[] = {{3072, 2048, 60, 1, 1},
                                                 {1536, 1024, 60, 2, 1}};
// Half of 4000 x 3000 would be 2000 x 1500, but the binned mode is 2048 x 1080, a wider shape, so
// it has to be listed and cannot be derived from the first entry.
constexpr ResolutionEntry kResM4002[] = {{4000, 3000, 7, 1, 1}, {2048, 1080, 30, 2, 1}};
// Two entries have factor 1, so the binning factor alone does not identify a mode. The binned
// widths are not exact fractions of 5440: 2 x 2736 and 3 x 1824 both give 5472, while the 3648
// rows match.
constexpr ResolutionEntry kResM11DE[] = {
    {5440, 3648, 17, 1, 1},
    {4080, 2160, 40, 1, 1},
    {2736, 1824, 50, 2, 1},
    {1824, 1216, 60, 3, 1}};
// The sizes of kResM11DE without 4080 x 2160, at about a third of the speed: 6, 16 and 21 fps
// against 17, 50 and 60.
constexpr ResolutionEntry kResM1110[] = {
    {5440, 3648, 6, 1, 1},
    {2736, 1824, 16, 2, 1},
    {1824, 1216, 21, 3, 1}};
// Both binned modes span 5184 columns (2 x 2592 and 3 x 1728), sixteen fewer than the unbinned
// 5200, so dividing the full width does not give the listed one.
constexpr ResolutionEntry kResM1233[] = {
    {5200, 3888, 6, 1, 1},
    {2592, 1944, 15, 2, 1},
    {1728, 1296, 30, 3, 1}};
// The first six entries form pairs of a size and roughly its half, yet all carry factor 1: 4080 x
// 2808 counts as unbinned beside 8176 x 5616. The factor must be read from the entry, not from the
// ratio of sizes. The last two go with the 4096 x 2160 entry: 2 x 2048 is 4096 and 3 x 1360 is
// 4080. The list is sorted neither by size nor by rate.
constexpr ResolutionEntry kResM1343[] = {
    {8176, 5616, 8, 1, 1},
    {4080, 2808, 9, 1, 1},
    {7408, 5556, 30, 1, 1},
    {3696, 2778, 36, 1, 1},
    {8176, 4320, 10, 1, 1},
    {4096, 2160, 34, 1, 1},
    {2048, 1080, 62, 2, 1},
    {1360, 720, 86, 3, 1}};
// Binning doubles the rate but quarters the frame, so the pixel throughput halves: 1440 x 1080 x
// 160 is about 249 million pixels a second, 720 x 540 x 320 about 124 million.
constexpr ResolutionEntry kResM11D0[] = {{1440, 1080, 160, 1, 1}, {720, 540, 320, 2, 1}};
// A single mode with no binned entry; the M11C0 row leaves .still out and so takes the section
// default.
constexpr ResolutionEntry kResM11C0[] = {{1920, 1080, 125, 1, 1}};
// Same size as kResM11C0 at 96 fps instead of 125. The rate is part of the entry, so equal sizes
// do not make a table shareable.
constexpr ResolutionEntry kResM1304[] = {{1920, 1080, 96, 1, 1}};
// Both entries are unbinned: 1920 x 1080 drops 128 columns and 456 rows instead of scaling the
// picture. At 50 fps either way, the smaller frame saves data but gains no speed.
constexpr ResolutionEntry kResM113A[] = {{2048, 1536, 50, 1, 1}, {1920, 1080, 50, 1, 1}};
// The binned width is 1216 and not the exact half, 1224: twice 1216 is 2432, sixteen columns short
// of 2448.
constexpr ResolutionEntry kResM111C[] = {{2448, 2048, 35, 1, 1}, {1216, 1024, 50, 2, 1}};
// Eight columns wider than kResM111C in the binned mode, exactly half of 2448. Both families take
// kValuesM111C, so this width is the one setting besides key, ids and the revised mark that
// separates them.
constexpr ResolutionEntry kResM114C[] = {{2448, 2048, 35, 1, 1}, {1224, 1024, 50, 2, 1}};
// Binning lifts the rate from 30 to 38 fps here, whereas kRes3072x2048At60 and kResM1217, with the
// same sizes, keep one rate for both modes.
constexpr ResolutionEntry kResM111A[] = {{3072, 2048, 30, 1, 1}, {1536, 1024, 38, 2, 1}};
// One fps below kRes3072x2048At60 in both modes. M134B also carries the name M1217 but points at
// the 60 fps table, so a change here does not reach it.
constexpr ResolutionEntry kResM1217[] = {{3072, 2048, 59, 1, 1}, {1536, 1024, 59, 2, 1}};
// The factors go 1, 2, 4 with no 3. Both binned modes span 2752 pixels each way (2 x 1376 and 4 x
// 688), 48 fewer than 2800, and the step from 2 to 4 shrinks the frame without raising the rate.
constexpr ResolutionEntry kResM1314[] = {
    {2800, 2800, 30, 1, 1},
    {1376, 1376, 140, 2, 1},
    {688, 688, 140, 4, 1}};
// Against kResM11FA the full frame is slower, 32 to 35 fps, and the binned one faster, 65 to 60,
// so neither table can stand in for the other.
constexpr ResolutionEntry kResM116C[] = {{3840, 2160, 32, 1, 1}, {1920, 1080, 65, 2, 1}};
// Kept apart from kRes3840x2160At45, which the four families M12CB, M1388, M13A9 and M14A9 share.
constexpr ResolutionEntry kResM11FA[] = {{3840, 2160, 35, 1, 1}, {1920, 1080, 60, 2, 1}};
// Both sizes also occur in kResM1343 with the same factors; the full frame has the same 34 fps
// there, but the binned one runs at 62 and not 60.
constexpr ResolutionEntry kResM116A[] = {{4096, 2160, 34, 1, 1}, {2048, 1080, 60, 2, 1}};

// M111A, M1217 and M134B; M4000 has the same matrix with gains of its own.
constexpr ColourCalibration kColourM111A = {
    {1.575507, -0.44845, -0.127056, -0.282863, 1.76596, -0.483097, 0.107493, -0.632901,
     1.525408},
    {516, 256, 418}};
// M11D0 and M1138.
constexpr ColourCalibration kColourM11D0 = {
    {1.237851, -0.25444, 0.016588, -0.284764, 1.440001, -0.155237, 0.109099, -0.611869,
     1.50277},
    {456, 256, 493}};
// M111C and M114C.
constexpr ColourCalibration kColourM111C = {
    {1.502132, -0.405212, -0.09692, -0.30404, 1.659722, -0.355681, 0.142064, -0.673373,
     1.531308},
    {448, 256, 493}};
// M12CB; M1388 has the same matrix with gains of its own.
constexpr ColourCalibration kColourM12CB = {
    {1.527978, -0.363361, -0.164617, -0.216553, 1.319565, -0.103012, 0.105034, -0.652,
     1.546966},
    {441, 256, 414}};

// M111C and M114C.
constexpr ModelValues kValuesM111C =
    Row{.flag = 0x0000001081042449ULL, .maxspeed = 2, .still = 2, .xpixsz = 3.45f, .ypixsz = 3.45f,
        .bayer = 1, .supportcurve = 1, .defspeed = 2, .colormatrix = kColourM111C.matrix,
        .wbgain = kColourM111C.gains, .expomin = 20};
// M13A9 and M14A9.
constexpr ModelValues kValuesM13A9 =
    Row{.flag = 0x0000000085442049ULL, .maxspeed = 4, .still = 2, .xpixsz = 2.0f, .ypixsz = 2.0f,
        .bayer = 1, .supportcurve = 1, .defcg = 1, .defspeed = 2,
        .colormatrix = kUncalibratedColour.matrix, .wbgain = kUncalibratedColour.gains,
        .expomin = 13};

// Row order fixes the record numbers, so moving a row renumbers records. M136E has no twin_ids and
// yields one record, 309; the other ten uncooled families yield 20, up to 329; the last nineteen
// yield 38, 330 to 367. Each twin id is the first id plus one. The four revised rows repeat
// another family's name, so key and ids tell them apart. A field left out of Row comes from
// kSectionDefaults, and designators must keep declaration order to compile. Where .still is set
// and the table is defined above, it equals the table's length, such as 8 for M1343.
constexpr FamilyRow kFamilies[] = {
    {.key = "M136E",
     .name = "M136E",
     .ids = {0x136E},
     .restab = kRes3072x2048At60,
     .values = Row{.flag = 0x0000082083001419ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .defspeed = 2, .lightsourcemax = 100, .expomin = 8}},
    {.key = "M4000",
     .name = "M4000",
     .ids = {0x4000},
     .twin_ids = {0x4001},
     .restab = kRes3072x2048At15,
     .values = Row{.flag = 0x0000000081004041ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .bayer = 3, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM111A.matrix, .wbgain = {514, 256, 414},
                   .expomin = 244, .expomax = 2000000, .defexpo = 94000}},
    {.key = "M4002",
     .name = "M4002",
     .ids = {0x4002},
     .twin_ids = {0x4003},
     .restab = kResM4002,
     .values = Row{.flag = 0x0000000081002041ULL, .maxspeed = 2, .still = 2, .xpixsz = 1.85f,
                   .ypixsz = 1.85f, .bayer = 3, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .expomin = 244, .expomax = 2000000,
                   .defexpo = 94000}},
    {.key = "M1201",
     .name = "M1201",
     .ids = {0x1201},
     .twin_ids = {0x1202},
     .restab = kRes4096x3000At24,
     .values = Row{.flag = 0x0000001081002459ULL, .maxspeed = 2, .still = 2, .xpixsz = 3.45f,
                   .ypixsz = 3.45f, .defspeed = 2, .expomin = 20}},
    {.key = "M14B6",
     .name = "M14B6",
     .ids = {0x14B6},
     .twin_ids = {0x14B7},
     .restab = kRes4096x3000At28,
     .values = Row{.flag = 0x0000045083082479ULL, .maxspeed = 9, .still = 3, .xpixsz = 2.74f,
                   .ypixsz = 2.74f, .defskip = 1, .expomin = 12, .defexpo = 2000}},
    {.key = "M11DE",
     .name = "M11DE",
     .ids = {0x11DE},
     .twin_ids = {0x11DF},
     .restab = kResM11DE,
     .values = Row{.flag = 0x0000000081002059ULL, .maxspeed = 2, .still = 4, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .defspeed = 2, .expomax = 60000000}},
    {.key = "M1110",
     .name = "M1110",
     .ids = {0x1110},
     .twin_ids = {0x1111},
     .restab = kResM1110,
     .values = Row{.flag = 0x0000000081002041ULL, .maxspeed = 2, .still = 3, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM13F2.matrix, .wbgain = kColourM13F2.gains,
                   .expomin = 264}},
    {.key = "M1233",
     .name = "M1233",
     .ids = {0x1233},
     .twin_ids = {0x1234},
     .restab = kResM1233,
     .values = Row{.flag = 0x0000000081002041ULL, .maxspeed = 2, .still = 3, .xpixsz = 1.2f,
                   .ypixsz = 1.2f, .bayer = 3, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .gainmax = 1500, .defexpo = 50000}},
    {.key = "M14BA",
     .name = "M14BA",
     .ids = {0x14BA},
     .twin_ids = {0x14BB},
     .restab = kRes4496x4496,
     .values = Row{.flag = 0x0000045083082479ULL, .maxspeed = 9, .still = 3, .xpixsz = 2.74f,
                   .ypixsz = 2.74f, .defskip = 1, .expomin = 30, .defexpo = 2000}},
    {.key = "M12E6",
     .name = "M12E6",
     .ids = {0x12E6},
     .twin_ids = {0x12E7},
     .restab = kRes8256x5616Bin6,
     .values = Row{.flag = 0x0000000087402459ULL, .maxspeed = 2, .still = 4, .xpixsz = 2.315f,
                   .ypixsz = 2.315f, .defcg = 1, .defspeed = 2, .defblacklevel = 1,
                   .gainmax = 4000}},
    {.key = "M1343",
     .name = "M12E6",
     .revised = true,
     .ids = {0x1343},
     .twin_ids = {0x1344},
     .restab = kResM1343,
     .values = Row{.flag = 0x0000010087402459ULL, .maxspeed = 2, .still = 8, .xpixsz = 4.63f,
                   .ypixsz = 4.63f, .deflownoise = 1, .defcg = 1, .defspeed = 2,
                   .defblacklevel = 1}},
    {.key = "M11D0",
     .name = "M11D0",
     .ids = {0x11D0},
     .twin_ids = {0x11D1},
     .restab = kResM11D0,
     .values = Row{.flag = 0x0000001081042449ULL, .maxspeed = 2, .still = 2, .xpixsz = 3.45f,
                   .ypixsz = 3.45f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM11D0.matrix, .wbgain = kColourM11D0.gains}},
    {.key = "M11C0",
     .name = "M11C0",
     .ids = {0x11C0},
     .twin_ids = {0x11C1},
     .restab = kResM11C0,
     .values = Row{.flag = 0x0000000081041449ULL, .maxspeed = 2, .xpixsz = 3.75f,
                   .ypixsz = 3.75f, .bayer = 0, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .expomin = 30, .defexpo = 5000}},
    {.key = "M1304",
     .name = "M1304",
     .ids = {0x1304},
     .twin_ids = {0x1305},
     .restab = kResM1304,
     .values = Row{.flag = 0x0000000085041449ULL, .maxspeed = 2, .xpixsz = 5.8f,
                   .ypixsz = 5.8f, .bayer = 2, .supportcurve = 1, .defcg = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .expomin = 14}},
    {.key = "M1138",
     .name = "M1138",
     .ids = {0x1138},
     .twin_ids = {0x1139},
     .restab = kRes2048x1536At53,
     .values = Row{.flag = 0x0000001081042449ULL, .maxspeed = 2, .still = 2, .xpixsz = 3.45f,
                   .ypixsz = 3.45f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM11D0.matrix, .wbgain = kColourM11D0.gains,
                   .expomin = 20}},
    {.key = "M113A",
     .name = "M113A",
     .ids = {0x113A},
     .twin_ids = {0x113B},
     .restab = kResM113A,
     .values = Row{.flag = 0x0000000081042049ULL, .maxspeed = 2, .xpixsz = 2.5f,
                   .ypixsz = 2.5f, .bayer = 3, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM4008.matrix, .wbgain = kColourM4008.gains,
                   .expomin = 244}},
    {.key = "M111C",
     .name = "M111C",
     .ids = {0x111C},
     .twin_ids = {0x111D},
     .restab = kResM111C,
     .values = kValuesM111C},
    {.key = "M114C",
     .name = "M111C",
     .revised = true,
     .ids = {0x114C},
     .twin_ids = {0x114D},
     .restab = kResM114C,
     .values = kValuesM111C},
    {.key = "M14B0",
     .name = "M14B0",
     .ids = {0x14B0},
     .twin_ids = {0x14B1},
     .restab = kRes2448x2048At63,
     .values = Row{.flag = 0x00000450830C2449ULL, .maxspeed = 9, .still = 2, .xpixsz = 2.74f,
                   .ypixsz = 2.74f, .bayer = 1, .supportcurve = 1,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .expomin = 12, .defexpo = 2000}},
    {.key = "M111A",
     .name = "M111A",
     .ids = {0x111A},
     .twin_ids = {0x111B},
     .restab = kResM111A,
     .values = Row{.flag = 0x0000000081442049ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .bayer = 3, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM111A.matrix, .wbgain = kColourM111A.gains,
                   .expomin = 244}},
    {.key = "M1217",
     .name = "M1217",
     .ids = {0x1217},
     .twin_ids = {0x1218},
     .restab = kResM1217,
     .values = Row{.flag = 0x0000000083441049ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kColourM111A.matrix, .wbgain = kColourM111A.gains,
                   .expomin = 8}},
    {.key = "M134B",
     .name = "M1217",
     .revised = true,
     .ids = {0x134B},
     .twin_ids = {0x134C},
     .restab = kRes3072x2048At60,
     .values = Row{.flag = 0x0000004083441049ULL, .maxspeed = 9, .still = 2, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .bayer = 1, .supportcurve = 1,
                   .colormatrix = kColourM111A.matrix, .wbgain = kColourM111A.gains,
                   .expomin = 8}},
    {.key = "M1314",
     .name = "M1314",
     .ids = {0x1314},
     .twin_ids = {0x1315},
     .restab = kResM1314,
     .values = Row{.flag = 0x0000000087044449ULL, .maxspeed = 2, .still = 3, .xpixsz = 4.63f,
                   .ypixsz = 4.63f, .bayer = 2, .supportcurve = 1, .defcg = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains}},
    {.key = "M116C",
     .name = "M116C",
     .ids = {0x116C},
     .twin_ids = {0x116D},
     .restab = kResM116C,
     .values = Row{.flag = 0x0000000081042049ULL, .maxspeed = 2, .still = 2, .xpixsz = 1.62f,
                   .ypixsz = 1.62f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .expomin = 20}},
    {.key = "M11FA",
     .name = "M11FA",
     .ids = {0x11FA},
     .twin_ids = {0x11FB},
     .restab = kResM11FA,
     .values = Row{.flag = 0x0000000081442449ULL, .maxspeed = 2, .still = 2, .xpixsz = 2.0f,
                   .ypixsz = 2.0f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .expomin = 13}},
    {.key = "M12CB",
     .name = "M12CB",
     .ids = {0x12CB},
     .twin_ids = {0x12CC},
     .restab = kRes3840x2160At45,
     .values = Row{.flag = 0x0000000085042449ULL, .maxspeed = 4, .still = 2, .xpixsz = 2.9f,
                   .ypixsz = 2.9f, .bayer = 1, .supportcurve = 1, .defcg = 1, .defspeed = 2,
                   .colormatrix = kColourM12CB.matrix, .wbgain = kColourM12CB.gains,
                   .expomin = 50}},
    {.key = "M1388",
     .name = "M1388",
     .ids = {0x1388},
     .twin_ids = {0x1389},
     .restab = kRes3840x2160At45,
     .values = Row{.flag = 0x0000000085442449ULL, .maxspeed = 4, .still = 2, .xpixsz = 2.9f,
                   .ypixsz = 2.9f, .bayer = 1, .supportcurve = 1, .defcg = 1, .defspeed = 2,
                   .colormatrix = kColourM12CB.matrix, .wbgain = {458, 256, 474},
                   .expomin = 13}},
    {.key = "M13A9",
     .name = "M13A9",
     .ids = {0x13A9},
     .twin_ids = {0x13AA},
     .restab = kRes3840x2160At45,
     .values = kValuesM13A9},
    {.key = "M14A9",
     .name = "M13A9",
     .revised = true,
     .ids = {0x14A9},
     .twin_ids = {0x14AA},
     .restab = kRes3840x2160At45,
     .values = kValuesM13A9},
    {.key = "M116A",
     .name = "M116A",
     .ids = {0x116A},
     .twin_ids = {0x116B},
     .restab = kResM116A,
     .values = Row{.flag = 0x0000001081442449ULL, .maxspeed = 2, .still = 2, .xpixsz = 3.45f,
                   .ypixsz = 3.45f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = kUncalibratedColour.matrix,
                   .wbgain = kUncalibratedColour.gains, .expomin = 20}},
};

// The rows become one flat array at compile time. CountRecords runs first, as a template argument,
// because the result's length has to be a constant; kFamilies must stay constexpr for that. The 29
// rows with twin_ids give 58 records and M136E gives one more.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// 367 - 309 + 1 is 59, so a row or twin id added or lost stops the build instead of upsetting the
// numbering. The count is all it checks: two swapped rows still compile and their records change
// places.
static_assert(kRecords.size() == 59);

}  // namespace

// constinit makes the compiler prove that no run-time code sets up the span, so static
// initialisers elsewhere can read it in any order. It points into kRecords and copies nothing,
// which works because that array has static storage. A const at namespace scope stays local to its
// file unless an extern declaration comes first, so that declaration must be visible here.
constinit const std::span<const RecordSeed> kModels309_367 = kRecords;

}  // namespace ostrel
