// Model records 884 to 937: twenty-two uncooled USB3 families without a fan, five of
// them with a second hardware variant (four records each).
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Speed 9 and four I/O lines on top of the common values; sizes and transfer blocks
// are all derived.
constexpr ModelValues kSectionDefaults = ModelValuesOver<kCommonDefaults>{
    .maxspeed = 9, .ioctrol = 4, .defexpo = 2000};
using Row = ModelValuesOver<kSectionDefaults>;
// Colour rows: RGGB with the tone curve.
constexpr ModelValues kColourDefaults = Row{.bayer = 1, .supportcurve = 1};
using ColourRow = ModelValuesOver<kColourDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM1209[] = {{1440, 1080, 227, 1, 1}, {720, 540, 227, 2, 1}};
// M120D has this single mode and no binned one, so a search for a factor of 2 finds nothing. Its
// row also lowers maxspeed to 2 and ioctrol to 0, which must be written out because the section
// defaults would give 9 and 4.
constexpr ResolutionEntry kResM120D[] = {{1920, 1080, 120, 1, 1}};
// The sizes are those of kResM1260, but at 69 fps instead of 56. The rate is part of the entry, so
// cameras that share a frame size need separate tables as soon as their rates differ.
constexpr ResolutionEntry kResM123F[] = {{2048, 1536, 69, 1, 1}, {1024, 768, 69, 2, 1}};
// M1260 takes the same kTwoVariantValues as M123F, so apart from names and ids this table is what
// sets the two families apart. Pointing M1260 at kResM123F would list 69 fps for it.
constexpr ResolutionEntry kResM1260[] = {{2048, 1536, 56, 1, 1}, {1024, 768, 56, 2, 1}};
// Two rows have factor 2: 2000 x 1500 is the full frame halved, while 2048 x 1080 has another
// shape, so the factor alone does not select a mode. The 3x row is 1280 wide although 4000 / 3 is
// about 1333, while its height is exactly 3000 / 3 = 1000. Sizes therefore have to be read from
// the table, not derived from the first row. The reduced modes run at 30 fps against 25 for the
// full frame.
constexpr ResolutionEntry kResM11C4[] = {
    {4000, 3000, 25, 1, 1},
    {2048, 1080, 30, 2, 1},
    {2000, 1500, 30, 2, 1},
    {1280, 1000, 30, 3, 1}};
// M1227 and M1225: 5440 x 3648 at 19 fps and binned 2x and 3x.
constexpr ResolutionEntry kRes5440x3648At19[] = {
    {5440, 3648, 19, 1, 1},
    {2736, 1824, 19, 2, 1},
    {1824, 1216, 19, 3, 1}};

// Each matrix row of three sums to 1, for example 1.520931 - 0.335167 - 0.185764 = 1.000000, which
// keeps greys neutral. The gains are relative to the middle 256, so 459 is about 1.79 and 471
// about 1.84. M120D pairs this with bayer 0, which it has to write because the colour defaults
// would give 1.
constexpr ColourCalibration kColourM120D = {
    {1.520931, -0.335167, -0.185764, -0.36887, 1.80379, -0.43492, 0.132781, -0.675226,
     1.542445},
    {459, 256, 471}};
// The first gain is about double the middle one, 520 / 256 or 2.03, while the last is about 1.61,
// so swapping the outer two would give a strong colour cast. The matrix rows again sum to 1:
// -0.269737 + 1.727136 - 0.457399 = 1.000000.
constexpr ColourCalibration kColourM11C4 = {
    {1.623962, -0.55733, -0.066632, -0.269737, 1.727136, -0.457399, 0.125178, -0.725899,
     1.600721},
    {520, 256, 413}};

// The colour families with two hardware variants (bar their calibration).
constexpr ModelValues kTwoVariantValues =
    ColourRow{.flag = 0x00000050811C2449ULL, .xpixsz = 3.45f, .ypixsz = 3.45f,
              .colormatrix = kColourM13B1.matrix, .wbgain = kColourM13B1.gains, .expomin = 15};

// M1209 has a variant but spells its values out, because its flag differs from that of
// kTwoVariantValues (0x00000050811C1449 against 0x00000050811C2449). M1262 layers over
// kTwoVariantValues and replaces matrix and gains together, so both stay from one calibration. The
// name is not unique: M1286 and M148B both show M1286 and differ in ids, flag and defcg, as do
// M1284 and M1489 under the name M1284. Rows without expomax inherit it from the common values;
// M1223 and M1221 set 60000000 microseconds, one minute.
constexpr FamilyRow kFamilies[] = {
    {.cls = "M1268",
     .name = "M1268",
     .ids = {0x1268},
     .twin_ids = {0x1269},
     .restab = kRes3072x2048At69,
     .values = Row{.flag = 0x0000004083182059ULL, .ioctrol = 3, .xpixsz = 2.4f, .ypixsz = 2.4f,
                   .expomin = 17}},
    {.cls = "M1266",
     .name = "M1266",
     .ids = {0x1266},
     .twin_ids = {0x1267},
     .restab = kRes800x620At166,
     .values = ColourRow{.flag = 0x00000050811C2449ULL, .xpixsz = 9.0f, .ypixsz = 9.0f,
                         .colormatrix = kColourM14F1.matrix, .wbgain = kColourM14F1.gains,
                         .expomin = 6}},
    {.cls = "M1209",
     .name = "M1209",
     .ids = {0x1209},
     .twin_ids = {0x120A},
     .variants = {FrameMemoryVariant({0x127A}, {0x127B})},
     .restab = kResM1209,
     .values = ColourRow{.flag = 0x00000050811C1449ULL, .xpixsz = 3.45f, .ypixsz = 3.45f,
                         .colormatrix = kColourM13B1.matrix, .wbgain = kColourM13B1.gains,
                         .expomin = 15}},
    // Shows the name of the 0x1552 camera of the first section.
    {.cls = "M120D",
     .name = "M1552",
     .ids = {0x120D},
     .twin_ids = {0x120E},
     .restab = kResM120D,
     .values = ColourRow{.flag = 0x00000000810C1449ULL, .maxspeed = 2, .ioctrol = 0,
                         .xpixsz = 3.75f, .ypixsz = 3.75f, .bayer = 0, .defspeed = 2,
                         .colormatrix = kColourM120D.matrix, .wbgain = kColourM120D.gains,
                         .expomin = 30, .defexpo = 5000}},
    {.cls = "M123F",
     .name = "M123F",
     .ids = {0x123F},
     .twin_ids = {0x1240},
     .variants = {FrameMemoryVariant({0x127C}, {0x127D})},
     .restab = kResM123F,
     .values = kTwoVariantValues},
    {.cls = "M1260",
     .name = "M1260",
     .ids = {0x1260},
     .twin_ids = {0x1261},
     .variants = {FrameMemoryVariant({0x127E}, {0x127F})},
     .restab = kResM1260,
     .values = kTwoVariantValues},
    // Shows the name of the 0x153D camera of the first section.
    {.cls = "M123D",
     .name = "M153D",
     .ids = {0x123D},
     .twin_ids = {0x123E},
     .variants = {FrameMemoryVariant({0x1280}, {0x1281})},
     .restab = kRes2448x2048At69,
     .values = kTwoVariantValues},
    {.cls = "M1262",
     .name = "M1262",
     .ids = {0x1262},
     .twin_ids = {0x1263},
     .variants = {FrameMemoryVariant({0x1282}, {0x1283})},
     .restab = kRes2448x2048At69,
     .values = ModelValuesOver<kTwoVariantValues>{.colormatrix = kColourM140A.matrix,
                                                  .wbgain = kColourM140A.gains}},
    {.cls = "M1455",
     .name = "M1262",
     .ids = {0x1455},
     .twin_ids = {0x1456},
     .restab = kRes2448x2048At35H1018,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .ioctrol = 3, .xpixsz = 3.45f,
                         .ypixsz = 3.45f, .colormatrix = kColourM140A.matrix,
                         .wbgain = kColourM140A.gains, .expomin = 15}},
    // Shows the name of the 0x1457 camera of the second section.
    {.cls = "M126A",
     .name = "M1457",
     .ids = {0x126A},
     .twin_ids = {0x126B},
     .restab = kRes3072x2048At69,
     .values = ColourRow{.flag = 0x00000040835C2049ULL, .ioctrol = 3, .xpixsz = 2.4f,
                         .ypixsz = 2.4f, .colormatrix = kColourM1408.matrix,
                         .wbgain = kColourM1408.gains, .expomin = 17}},
    {.cls = "M11C4",
     .name = "M11C4",
     .ids = {0x11C4},
     .twin_ids = {0x11C5},
     .restab = kResM11C4,
     .values = ColourRow{.flag = 0x00000000810C2041ULL, .maxspeed = 3, .still = 4, .ioctrol = 0,
                         .xpixsz = 1.85f, .ypixsz = 1.85f, .bayer = 3, .defspeed = 3,
                         .colormatrix = kColourM11C4.matrix, .wbgain = kColourM11C4.gains,
                         .expomin = 244, .defexpo = 10000}},
    {.cls = "M128A",
     .name = "M1404",
     .ids = {0x128A},
     .twin_ids = {0x128B},
     .restab = kRes1600x1100At98,
     .values = Row{.flag = 0x0000045083182459ULL, .xpixsz = 9.0f, .ypixsz = 9.0f,
                   .expomin = 6}},
    {.cls = "M1288",
     .name = "M1402",
     .ids = {0x1288},
     .twin_ids = {0x1289},
     .restab = kRes1600x1100At98,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .xpixsz = 9.0f, .ypixsz = 9.0f,
                         .bayer = 0, .colormatrix = kColourM147D.matrix,
                         .wbgain = kColourM147D.gains, .expomin = 6}},
    {.cls = "M1227",
     .name = "M1227",
     .ids = {0x1227},
     .twin_ids = {0x1228},
     .restab = kRes5440x3648At19,
     .values = Row{.flag = 0x0000004083182059ULL, .still = 3, .xpixsz = 2.4f, .ypixsz = 2.4f,
                   .expomin = 53}},
    {.cls = "M1225",
     .name = "M1225",
     .ids = {0x1225},
     .twin_ids = {0x1226},
     .restab = kRes5440x3648At19,
     .values = ColourRow{.flag = 0x00000040831C2049ULL, .still = 3, .xpixsz = 2.4f,
                         .ypixsz = 2.4f, .colormatrix = kColourM13F2.matrix,
                         .wbgain = kColourM13F2.gains, .expomin = 53}},
    {.cls = "M12A5",
     .name = "M1335",
     .ids = {0x12A5},
     .twin_ids = {0x12A6},
     .restab = kRes1920x1200At30,
     .values = ColourRow{.flag = 0x00000450831C2049ULL, .xpixsz = 5.86f, .ypixsz = 5.86f,
                         .colormatrix = kColourM13EE.matrix, .wbgain = kColourM13EE.gains,
                         .gainmax = 4800, .expomin = 42}},
    {.cls = "M1223",
     .name = "M1223",
     .ids = {0x1223},
     .twin_ids = {0x1224},
     .restab = kRes3072x2048At69,
     .values = Row{.flag = 0x0000044083182059ULL, .xpixsz = 2.4f, .ypixsz = 2.4f,
                   .expomin = 17, .expomax = 60000000}},
    {.cls = "M1221",
     .name = "M1408",
     .ids = {0x1221},
     .twin_ids = {0x1222},
     .restab = kRes3072x2048At69,
     .values = ColourRow{.flag = 0x00000040835C2049ULL, .xpixsz = 2.4f, .ypixsz = 2.4f,
                         .colormatrix = kColourM1408.matrix, .wbgain = kColourM1408.gains,
                         .expomin = 17, .expomax = 60000000}},
    {.cls = "M1286",
     .name = "M1286",
     .ids = {0x1286},
     .twin_ids = {0x1287},
     .restab = kRes3200x2200At51W1584,
     .values = Row{.flag = 0x0000045083182459ULL, .xpixsz = 4.5f, .ypixsz = 4.5f,
                   .expomin = 6}},
    {.cls = "M148B",
     .name = "M1286",
     .ids = {0x148B},
     .twin_ids = {0x148C},
     .restab = kRes3200x2200At51W1584,
     .values = Row{.flag = 0x0000045087182459ULL, .xpixsz = 4.5f, .ypixsz = 4.5f, .defcg = 1,
                   .expomin = 6}},
    {.cls = "M1284",
     .name = "M1284",
     .ids = {0x1284},
     .twin_ids = {0x1285},
     .restab = kRes3200x2200At51W1584,
     .values = ColourRow{.flag = 0x00000450831C2449ULL, .xpixsz = 4.5f, .ypixsz = 4.5f,
                         .colormatrix = kColourM13EE.matrix, .wbgain = kColourM13EE.gains,
                         .expomin = 6}},
    {.cls = "M1489",
     .name = "M1284",
     .ids = {0x1489},
     .twin_ids = {0x148A},
     .restab = kRes3200x2200At51W1584,
     .values = ColourRow{.flag = 0x00000450871C2449ULL, .xpixsz = 4.5f, .ypixsz = 4.5f,
                         .defcg = 1, .colormatrix = kColourM13EE.matrix,
                         .wbgain = kColourM13EE.gains, .expomin = 6}},
};

// An edit to a shared base reaches the records of each row built on it. kTwoVariantValues, for
// example, feeds M123F, M1260, M123D and M1262 with four records each, 16 in total, though M1262
// keeps its own matrix and gains.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// Seventeen families give an id and a twin, 17 x 2 = 34, and five add a variant, 5 x 4 = 20, so
// 54, which is 937 - 884 + 1. Adding a variant to one more family raises the count by 2 and stops
// the build until this number and the range in the span's name are brought into line.
static_assert(kRecords.size() == 54);

}  // namespace

// This opens kRecords, which is local to this source, to other sources without copying it. Pointer
// and length are fixed at compile time, so no start-up code has to run before the span is read,
// and the length follows kRecords by itself when families are added.
constinit const std::span<const RecordSeed> kModels884_937 = kRecords;

}  // namespace ostrel
