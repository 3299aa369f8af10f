// Model records 831 to 883: twelve cooled families with frame memory, one USB2
// colour camera, then uncooled USB3 families, five of them with a second hardware
// variant (four records each).
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Every row of this group takes the common registration values; sizes and transfer
// blocks are all derived.
constexpr const ModelValues& kSectionDefaults = kCommonDefaults;
using Row = ModelValuesOver<kSectionDefaults>;
// Colour rows: RGGB with the tone curve.
constexpr ModelValues kColourDefaults = Row{.bayer = 1, .supportcurve = 1};
using ColourRow = ModelValuesOver<kColourDefaults>;
// The cooled families: the cooler is on at start.
constexpr ModelValues kCooledDefaults = Row{.deftec = 1};
using CooledRow = ModelValuesOver<kCooledDefaults>;
// The base for cooled colour rows stacks on the colour defaults, so a row starts from the common
// values, then gets bayer 1 and supportcurve 1, then deftec 1, and its own fields win last. M12E8,
// for example, writes bayer 3 and still keeps supportcurve 1 and deftec 1. The chain does not pass
// through kCooledDefaults, so a new default meant for both mono and colour cooled families has to
// be written in both places.
constexpr ModelValues kCooledColourDefaults = ColourRow{.deftec = 1};
using CooledColourRow = ModelValuesOver<kCooledColourDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM12D1[] = {
    {8184, 5616, 8, 1, 1},
    {4128, 2808, 32, 1, 1},
    {2048, 1080, 70, 2, 1},
    {1360, 720, 107, 3, 1}};
// M1318 shows the same name as M143B but has its own table, with the full 4128 x 2808 at 7 fps.
// The fourth column is the binning factor: 2048 x 1080 is 4096 x 2160 halved, not the full frame
// halved. The 3x width is 1360 although 4096 / 3 is about 1365, so binned sizes are listed and
// cannot be had by plain division.
constexpr ResolutionEntry kResM1318[] = {
    {4128, 2808, 7, 1, 1},
    {4096, 2160, 30, 1, 1},
    {2048, 1080, 40, 2, 1},
    {1360, 720, 70, 3, 1}};
// The binned sizes here are exact divisions of 9552 x 6336: by 2 gives 4776 x 3168, by 3 gives
// 3184 x 2112, by 4 gives 2388 x 1584 and by 6 gives 1592 x 1056. The 2x size is listed twice, at
// 6 and at 8 fps, so size and factor together do not identify a row; the frame rate has to be
// compared too. There is no 5x row, so the factors are not consecutive.
constexpr ResolutionEntry kResM138C[] = {
    {9552, 6336, 6, 1, 1},
    {4776, 3168, 6, 2, 1},
    {4776, 3168, 8, 2, 1},
    {3184, 2112, 18, 3, 1},
    {2388, 1584, 18, 4, 1},
    {1592, 1056, 55, 6, 1}};
// Binning halves both sides but leaves the rate at 60 fps, so the smaller mode brings no faster
// frames. M1596 shows the same name as M10C1 and yet uses another table, kRes1280x960At60Window.
constexpr ResolutionEntry kResM10C1[] = {{1280, 960, 60, 1, 1}, {640, 480, 60, 2, 1}};
// The 2x row is 1440 / 2 by 1080 / 2 at an unchanged 160 fps. The M120B row names this one table
// for the whole family, its second hardware variant included.
constexpr ResolutionEntry kResM120B[] = {{1440, 1080, 160, 1, 1}, {720, 540, 160, 2, 1}};
// M10C8 and M125C: 2048 x 1536 at 70 fps and binned 2x.
constexpr ResolutionEntry kRes2048x1536At70[] = {{2048, 1536, 70, 1, 1},
                                                 {1024, 768, 70, 2, 1}};
// Both entries have factor 1: the second is a smaller 1920 x 1080 frame, not a binned one, and
// gains 5 fps over the full 2048 x 1536. The 25 fps is why M10C7 cannot use kRes2048x1536At70,
// which has the same full size.
constexpr ResolutionEntry kResM10C7[] = {{2048, 1536, 25, 1, 1}, {1920, 1080, 30, 1, 1}};

constexpr ColourCalibration kColourM12EC = {
    {1.826568, -0.537915, -0.288654, -0.421263, 2.123287, -0.702024, -0.033063, -0.655622,
     1.688685},
    {425, 256, 401}};
// The second matrix row sums to 1.000001 and the other two to 1.000000, so a check of new
// coefficients needs a small tolerance instead of an exact comparison. The two outer gains are
// equal, 450 / 256 or about 1.76.
constexpr ColourCalibration kColourM1251 = {
    {1.401976, -0.343364, -0.058612, -0.229086, 1.352875, -0.123788, 0.145635, -0.683079,
     1.537444},
    {450, 256, 450}};
// This serves the family with id 0x10C1 and twin 0x10CE, but not M1596, which shows the name M10C1
// too. Choosing a calibration by the shown name would therefore give one of the two the wrong
// colours.
constexpr ColourCalibration kColourM10C1 = {
    {1.435878, -0.262339, -0.173539, -0.267113, 1.464192, -0.197079, 0.097605, -0.607669,
     1.510064},
    {457, 256, 457}};
// The first coefficient is below 1 here, and its row still reaches 1 because the last one is
// positive: 0.943121 - 0.21281 + 0.269689 = 1.000000. With a minus sign on 0.269689, as the first
// row of kColourM12EC has in that place, the sum would drop to about 0.46 and darken the first
// channel in neutral areas.
constexpr ColourCalibration kColourM1596 = {
    {0.943121, -0.21281, 0.269689, -0.23624, 1.17042, 0.065819, 0.077788, -0.445289,
     1.367502},
    {456, 256, 456}};
// This calibration goes with a row that sets bayer 3 instead of the colour default 1. These are
// separate fields, so changing the matrix or gains does not alter the colour filter order. The
// outer gains differ slightly, 454 and 450, and must keep their positions.
constexpr ColourCalibration kColourM10C7 = {
    {1.279319, -0.320761, 0.041442, -0.277759, 1.428, -0.150241, 0.122248, -0.650094,
     1.527846},
    {454, 256, 450}};

// The five families with two hardware variants: mono, four I/O lines (three on the
// variant), 15 us to 15 s.
constexpr ModelValues kTwoVariantValues =
    Row{.flag = 0x0000005081182459ULL, .maxspeed = 9, .ioctrol = 4, .xpixsz = 3.45f,
        .ypixsz = 3.45f, .expomin = 15, .defexpo = 2000};

// Each row states what differs from its base, so a field left out is inherited. The ids tell rows
// apart: cls repeats the first id, while name can occur twice, as M12F6 does for 0x12F6 and
// 0x1449. The twin id is mostly the id plus 1, but M10C1, M10C7, M10C8 and M10CA have it 13 higher
// (0x10C1 and 0x10CE), so it is written out. M12F6 and M138C bypass TiedDefaults and set defspeed
// and both cooler voltage limits themselves. Exposures are in microseconds: 3600000000 is one hour
// and fits an unsigned 32-bit value but not a signed one.
constexpr FamilyRow kFamilies[] = {
    {.cls = "M12EC",
     .name = "M12EC",
     .ids = {0x12EC},
     .twin_ids = {0x12ED},
     .restab = kRes6064x4040,
     .values = TiedDefaults(CooledColourRow{.flag = 0x00000180871F44C9ULL, .maxspeed = 2,
                                            .still = 3, .maxfanspeed = 4, .ioctrol = 4,
                                            .xpixsz = 5.94f, .ypixsz = 5.94f, .deflownoise = 1,
                                            .deftecvoltage = 140,
                                            .colormatrix = kColourM12EC.matrix,
                                            .wbgain = kColourM12EC.gains, .gainmax = 10000,
                                            .heatmax = 4, .defheat = 4, .expomin = 150,
                                            .expomax = 3600000000u})},
    {.cls = "M12E8",
     .name = "M12E8",
     .ids = {0x12E8},
     .twin_ids = {0x12E9},
     .restab = kRes9568x6380,
     .values = TiedDefaults(CooledColourRow{.flag = 0x00000180871F84C9ULL, .maxspeed = 2,
                                            .still = 4, .maxfanspeed = 4, .ioctrol = 4,
                                            .xpixsz = 3.76f, .ypixsz = 3.76f, .bayer = 3,
                                            .deflownoise = 1, .defcg = 1, .deftecvoltage = 140,
                                            .colormatrix = kColourM12E8.matrix,
                                            .wbgain = kColourM12E8.gains, .gainmax = 10000,
                                            .heatmax = 4, .defheat = 4, .expomin = 150,
                                            .expomax = 3600000000u})},
    // The first camera of the catalogue with a low-power idle mode (after 5 s).
    {.cls = "M12EA",
     .name = "M12EA",
     .ids = {0x12EA},
     .twin_ids = {0x12EB},
     .restab = kRes9568x6380,
     .values = TiedDefaults(CooledRow{.flag = 0x00000180875F84D9ULL, .maxspeed = 2, .still = 4,
                                      .maxfanspeed = 4, .ioctrol = 4, .xpixsz = 3.76f,
                                      .ypixsz = 3.76f, .lowpowertime = 5000000,
                                      .deflowpower = 1, .defcg = 1, .deftecvoltage = 140,
                                      .defblacklevel = 1, .gainmax = 10000, .heatmax = 4,
                                      .defheat = 4, .expomin = 150,
                                      .expomax = 3600000000u})},
    // Starts at speed level 2 of 4.
    {.cls = "M12F6",
     .name = "M12F6",
     .ids = {0x12F6},
     .twin_ids = {0x12F7},
     .restab = kRes3840x2160At43,
     .values = CooledColourRow{.flag = 0x00000000872F24C9ULL, .maxspeed = 4, .still = 2,
                               .maxfanspeed = 1, .xpixsz = 2.9f, .ypixsz = 2.9f, .defcg = 1,
                               .defspeed = 2, .deffanspeed = 1, .deftecvoltage = 61,
                               .tecvoltagemin = 61, .tecvoltagemax = 61,
                               .colormatrix = kColourM1310.matrix, .wbgain = kColourM1310.gains,
                               .expomax = 3600000000u}},
    {.cls = "M1449",
     .name = "M12F6",
     .ids = {0x1449},
     .twin_ids = {0x144A},
     .restab = kRes3840x2160At44,
     .values = TiedDefaults(CooledColourRow{.flag = 0x000004C0870F24C9ULL, .maxspeed = 9,
                                            .still = 2, .maxfanspeed = 1, .xpixsz = 2.9f,
                                            .ypixsz = 2.9f, .defcg = 1, .deftecvoltage = 61,
                                            .deftectarget = 200,
                                            .colormatrix = kColourM1503.matrix,
                                            .wbgain = kColourM1503.gains, .heatmax = 4,
                                            .defheat = 2, .expomin = 13,
                                            .expomax = 3600000000u})},
    {.cls = "M12BD",
     .name = "M141C",
     .ids = {0x12BD},
     .twin_ids = {0x12BE},
     .restab = kRes2992x3000At40,
     .values = TiedDefaults(CooledColourRow{.flag = 0x00000180872F44C9ULL, .maxspeed = 2,
                                            .still = 3, .maxfanspeed = 1, .xpixsz = 3.76f,
                                            .ypixsz = 3.76f, .deflownoise = 1,
                                            .deftecvoltage = 61,
                                            .colormatrix = kColourM141C.matrix,
                                            .wbgain = kColourM141C.gains, .gainmax = 10000,
                                            .heatmax = 4, .defheat = 4,
                                            .expomax = 3600000000u})},
    {.cls = "M12D1",
     .name = "M1439",
     .ids = {0x12D1},
     .twin_ids = {0x12D2},
     .restab = kResM12D1,
     .values = TiedDefaults(CooledRow{.flag = 0x00000000872B44D9ULL, .maxspeed = 2,
                                      .maxfanspeed = 1, .xpixsz = 4.63f, .ypixsz = 4.63f,
                                      .deftecvoltage = 61, .gainmax = 16000,
                                      .expomax = 1000000000})},
    {.cls = "M143B",
     .name = "M143B",
     .ids = {0x143B},
     .twin_ids = {0x143C},
     .restab = kRes4128x2808At30,
     .values = TiedDefaults(CooledColourRow{.flag = 0x00000480874F44C9ULL, .maxspeed = 2,
                                            .still = 4, .maxfanspeed = 1, .xpixsz = 4.63f,
                                            .ypixsz = 4.63f, .defcg = 1, .deftecvoltage = 61,
                                            .colormatrix = kColourM143B.matrix,
                                            .wbgain = kColourM143B.gains, .gainmax = 16000,
                                            .heatmax = 4, .defheat = 4,
                                            .expomax = 3600000000u})},
    {.cls = "M1318",
     .name = "M143B",
     .ids = {0x1318},
     .twin_ids = {0x1319},
     .restab = kResM1318,
     .values = TiedDefaults(CooledColourRow{.flag = 0x00000040870F24C9ULL, .maxspeed = 9,
                                            .still = 4, .maxfanspeed = 1, .xpixsz = 4.63f,
                                            .ypixsz = 4.63f, .defcg = 1, .deftecvoltage = 61,
                                            .deftectarget = 200,
                                            .colormatrix = kColourM143B.matrix,
                                            .wbgain = kColourM143B.gains, .gainmax = 16000,
                                            .expomax = 1000000000})},
    {.cls = "M12C1",
     .name = "M13DE",
     .ids = {0x12C1},
     .twin_ids = {0x12C2},
     .restab = kRes6224x4168,
     .values = TiedDefaults(CooledRow{.flag = 0x00000180872B84D9ULL, .maxspeed = 2, .still = 3,
                                      .maxfanspeed = 1, .xpixsz = 3.76f, .ypixsz = 3.76f,
                                      .defcg = 1, .deftecvoltage = 61, .gainmax = 10000,
                                      .heatmax = 4, .defheat = 4, .expomax = 3600000000u})},
    {.cls = "M12B9",
     .name = "M13DC",
     .ids = {0x12B9},
     .twin_ids = {0x12BA},
     .restab = kRes6224x4168,
     .values = TiedDefaults(CooledColourRow{.flag = 0x00000180872F84C9ULL, .maxspeed = 2,
                                            .still = 3, .maxfanspeed = 1, .xpixsz = 3.76f,
                                            .ypixsz = 3.76f, .defcg = 1, .deftecvoltage = 61,
                                            .colormatrix = kColourM13DC.matrix,
                                            .wbgain = kColourM13DC.gains, .gainmax = 10000,
                                            .heatmax = 4, .defheat = 4,
                                            .expomax = 3600000000u})},
    // Auto exposure steps only on frames that carry the last exposure (interval 0);
    // the cooler voltage limit defaults inside a range of its own.
    {.cls = "M138C",
     .name = "M138C",
     .ids = {0x138C},
     .twin_ids = {0x138D},
     .restab = kResM138C,
     .values = CooledRow{.flag = 0x00000580875E84D9ULL, .maxspeed = 2, .still = 6, .ioctrol = 4,
                         .xpixsz = 3.76f, .ypixsz = 3.76f, .aedelay = 0, .deflownoise = 1,
                         .defcg = 1, .defspeed = 2, .deftecvoltage = 24, .defblacklevel = 1,
                         .tecvoltagemin = 10, .tecvoltagemax = 60, .gainmax = 12800,
                         .heatmax = 4, .defheat = 4, .expomin = 150, .expomax = 120000000}},
    {.cls = "M1251",
     .name = "M1251",
     .ids = {0x1251},
     .restab = kRes1920x1080At16,
     .values = ColourRow{.flag = 0x0000000081000001ULL, .maxspeed = 2, .xpixsz = 2.9f,
                         .ypixsz = 2.9f, .defspeed = 2, .colormatrix = kColourM1251.matrix,
                         .wbgain = kColourM1251.gains, .expomin = 105}},
    {.cls = "M1264",
     .name = "M1264",
     .ids = {0x1264},
     .twin_ids = {0x1265},
     .restab = kRes800x620At166,
     .values = Row{.flag = 0x0000005081182459ULL, .maxspeed = 9, .ioctrol = 4, .xpixsz = 9.0f,
                   .ypixsz = 9.0f, .expomin = 6, .defexpo = 2000}},
    // Its USB2 link enumerates as 0x10CE.
    {.cls = "M10C1",
     .name = "M10C1",
     .ids = {0x10C1},
     .twin_ids = {0x10CE},
     .restab = kResM10C1,
     .values = ColourRow{.flag = 0x0000000081002069ULL, .maxspeed = 2, .xpixsz = 3.75f,
                         .ypixsz = 3.75f, .defskip = 1, .defspeed = 2,
                         .colormatrix = kColourM10C1.matrix, .wbgain = kColourM10C1.gains,
                         .expomin = 105}},
    {.cls = "M1596",
     .name = "M10C1",
     .ids = {0x1596},
     .twin_ids = {0x1597},
     .restab = kRes1280x960At60Window,
     .values = ColourRow{.flag = 0x0000000081002049ULL, .maxspeed = 2, .xpixsz = 3.75f,
                         .ypixsz = 3.75f, .defspeed = 2, .colormatrix = kColourM1596.matrix,
                         .wbgain = kColourM1596.gains, .gainmax = 30000, .expomin = 8}},
    {.cls = "M120B",
     .name = "M120B",
     .ids = {0x120B},
     .twin_ids = {0x120C},
     .variants = {FrameMemoryVariant({0x126E}, {0x126F})},
     .restab = kResM120B,
     .values = kTwoVariantValues},
    {.cls = "M10C8",
     .name = "M10C8",
     .ids = {0x10C8},
     .twin_ids = {0x10D5},
     .variants = {FrameMemoryVariant({0x1270}, {0x1271})},
     .restab = kRes2048x1536At70,
     .values = kTwoVariantValues},
    {.cls = "M125C",
     .name = "M125C",
     .ids = {0x125C},
     .twin_ids = {0x125D},
     .variants = {FrameMemoryVariant({0x1272}, {0x1273})},
     .restab = kRes2048x1536At70,
     .values = kTwoVariantValues},
    {.cls = "M10C7",
     .name = "M10C7",
     .ids = {0x10C7},
     .twin_ids = {0x10D4},
     .restab = kResM10C7,
     .values = ColourRow{.flag = 0x0000001081004041ULL, .maxspeed = 2, .xpixsz = 2.5f,
                         .ypixsz = 2.5f, .bayer = 3, .defspeed = 2,
                         .colormatrix = kColourM10C7.matrix, .wbgain = kColourM10C7.gains,
                         .expomin = 244, .expomax = 2000000}},
    {.cls = "M10CA",
     .name = "M10CA",
     .ids = {0x10CA},
     .twin_ids = {0x10D7},
     .variants = {FrameMemoryVariant({0x1274}, {0x1275})},
     .restab = kRes2448x2048At71,
     .values = kTwoVariantValues},
    {.cls = "M125E",
     .name = "M125E",
     .ids = {0x125E},
     .twin_ids = {0x125F},
     .variants = {FrameMemoryVariant({0x1276}, {0x1277})},
     .restab = kRes2448x2048At69,
     .values = kTwoVariantValues},
};

// The family table is read twice at compile time: CountRecords gives the number of records, which
// must be a constant because it is a template argument, then ExpandFamilies builds the records for
// that count. Both need kFamilies to be constexpr, and a family that cannot be expanded in a
// constant expression stops the build instead of failing at run time.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// Sixteen families with an id and a twin give 32 records, the five with a variant give 5 x 4 = 20,
// and M1251, which has no twin, gives 1: 53 in all, or 883 - 831 + 1. Adding or dropping a twin
// breaks the build here, so the table cannot drift from its range of record numbers unnoticed. The
// check covers the count alone; swapped families or a mistyped id pass it.
static_assert(kRecords.size() == 53);

}  // namespace

// The span owns nothing and points at kRecords, which has static storage and so lasts as long as
// the program. constinit makes the compiler reject a run-time initialiser, so start-up code in
// another source can already read it. A const at namespace scope is local to its source unless an
// earlier declaration makes it extern, so the name has to be declared that way before this line.
constinit const std::span<const RecordSeed> kModels831_883 = kRecords;

}  // namespace ostrel
