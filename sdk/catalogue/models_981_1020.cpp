// Model records 981 to 1020: twenty cooled CMOS families, each a USB3 record and its
// twin; nine are later hardware revisions shown under an earlier model's name.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// One fan speed, the cooler on at start with a fixed 61 voltage limit, no I/O line,
// exposures of 100 us to an hour.
constexpr ModelValues kSectionDefaults = ModelValuesOver<kCommonDefaults>{
    .maxfanspeed = 1, .deftec = 1, .deffanspeed = 1, .deftecvoltage = 61,
    .tecvoltagemin = 61, .tecvoltagemax = 61, .expomax = 3600000000u};
using Row = ModelValuesOver<kSectionDefaults>;
// Colour rows: RGGB with the tone curve.
constexpr ModelValues kColourDefaults = Row{.bayer = 1, .supportcurve = 1};
using ColourRow = ModelValuesOver<kColourDefaults>;
// The low-noise models of 6064 x 4040 and 9568 x 6380 pixels with a heater at 4.
constexpr ModelValues kLowNoiseDefaults =
    Row{.deflownoise = 1, .gainmax = 15000, .heatmax = 4, .defheat = 4};
using LowNoiseRow = ModelValuesOver<kLowNoiseDefaults>;
// This starts from the low-noise values and not from ColourRow, so it gets .bayer 1 without the
// .supportcurve 1 that ColourRow sets. The low-noise default, the gain limit of 15000 and the two
// heater values of 4 come from the base. A change to kLowNoiseDefaults therefore reaches both the
// colour rows M12E4, M12E0 and M146B and the rows M12E2 and M1469, while a change to
// kColourDefaults reaches none of the five.
constexpr ModelValues kLowNoiseColourDefaults =
    ModelValuesOver<kLowNoiseDefaults>{.bayer = 1, .colormatrix = kIdentityColour.matrix,
                                       .wbgain = kIdentityColour.gains};
using LowNoiseColourRow = ModelValuesOver<kLowNoiseColourDefaults>;

// Resolution tables that rows of other groups use too are in model_values.h.
constexpr ResolutionEntry kResM11FF[] = {
    {3704, 2778, 7, 1, 1},
    {4096, 2160, 8, 1, 1},
    {2048, 1080, 30, 2, 1},
    {1360, 720, 60, 3, 1}};
// Only the first entry differs from kResM11FF. Here it is the widest and the tallest, 4128 x 2808;
// in kResM11FF the second entry, 4096 wide, is wider than the first, 3704, so the first entry
// cannot be taken for the largest width in general. The last two entries follow from 4096 x 2160:
// half is exactly 2048 x 1080, and a third is 1365 x 720, stated as 1360 x 720. Both tables need
// the same number of entries, since the two families share one set of values with .still at 4.
constexpr ResolutionEntry kResM121C[] = {
    {4128, 2808, 7, 1, 1},
    {4096, 2160, 8, 1, 1},
    {2048, 1080, 30, 2, 1},
    {1360, 720, 60, 3, 1}};
// M1064 and M1063: 4632 x 3506 at 19 fps and binned 2x and 3x.
constexpr ResolutionEntry kRes4632x3506[] = {
    {4632, 3506, 19, 1, 1},
    {2304, 1750, 30, 2, 1},
    {1536, 1168, 40, 3, 1}};
// The binned widths here are larger than a division of the first entry gives: 5440 / 2 is 2720,
// but the 2x entry is 2736 wide, and 5440 / 3 is about 1813, but the 3x entry is 1824 wide. The
// heights do divide exactly, 3648 into 1824 and 1216. Code that maps a binned position back by
// multiplying can thus pass the edge of the first entry, as 2 x 2736 = 5472. The M1116 row sets
// .still to 4, one for each entry.
constexpr ResolutionEntry kResM1116[] = {
    {5440, 3648, 5, 1, 1},
    {4096, 2160, 10, 1, 1},
    {2736, 1824, 15, 2, 1},
    {1824, 1216, 30, 3, 1}};
// The binning factor does not identify an entry: the full 5280 x 3956 and the square 3952 x 3952
// are both unbinned and both run at 5 fps. Rounding goes either way in the 9x entry: 5280 / 9 is
// about 586.7 and is stated as 584, while 3956 / 9 is about 439.6 and is stated as 440. M146D
// shows the same display name but uses a table of its own, so an entry added here does not appear
// there.
constexpr ResolutionEntry kResM125A[] = {
    {5280, 3956, 5, 1, 1},
    {3952, 3952, 5, 1, 1},
    {2640, 1978, 15, 2, 1},
    {1760, 1318, 30, 3, 1},
    {584, 440, 215, 9, 1}};
// M12E0, M146B, M12E2 and M1469: 9568 x 6380 at 6 fps and binned 2x and 3x.
constexpr ResolutionEntry kRes9568x6380At20[] = {
    {9568, 6380, 6, 1, 1},
    {4784, 3190, 20, 2, 1},
    {3184, 2124, 55, 3, 1}};
// The 2x entry is an exact half in both directions, and its rate of 135 fps falls a little short
// of twice 71. With a width of 1280 the camera stays above the 1024 pixels from which the
// catalogue tests expect the large USB3 transfer block, although its binned size of 640 is below
// that; the tests look at the record's largest width.
constexpr ResolutionEntry kResM1332[] = {{1280, 1024, 71, 1, 1}, {640, 512, 135, 2, 1}};

// M125A and M146D.
constexpr ColourCalibration kColourM125A = {
    {1.827384, -0.596987, -0.230398, -0.394419, 1.95182, -0.557401, 0.122981, -0.70321,
     1.580229},
    {455, 256, 464}};

// The frame buffer three revisions register: 32 rows more than the largest height.
constexpr uint32_t kFramesizeM11F4 = 32849024;

// M11FF and M121C differ in their first resolution.
constexpr ModelValues kValuesM11FF =
    ColourRow{.flag = 0x00000000872B44C9ULL, .maxspeed = 2, .still = 4, .xpixsz = 4.63f,
              .ypixsz = 4.63f, .defcg = 1, .defspeed = 2, .deftectarget = 200,
              .colormatrix = kColourM143B.matrix, .wbgain = kColourM143B.gains,
              .gainmax = 16000, .expomax = 1000000000};

// Each row gives one id and one twin id, and registers under its own .cls even where it shows
// another family's name: M1063, M11F0 and M11F2 all show M1063. A twin id is usually the id plus
// 1, but it must be stated, as 0x1064 and 0x1068 show. Rows that leave out .expomax keep the
// section's hour; 1000000000 us is 1000 seconds. The hour, 3600000000 us, is above the signed
// 32-bit limit of 2147483647, so code that carries it needs an unsigned or wider type. Target
// temperatures are in tenths of a degree: 200 is 20.0 degC.
constexpr FamilyRow kFamilies[] = {
    {.cls = "M11FF",
     .name = "M143B",
     .ids = {0x11FF},
     .twin_ids = {0x1200},
     .restab = kResM11FF,
     .values = kValuesM11FF},
    {.cls = "M121C",
     .name = "M143B",
     .ids = {0x121C},
     .twin_ids = {0x121D},
     .restab = kResM121C,
     .values = kValuesM11FF},
    // The USB2 links of M1064 and M1063 enumerate 4 above their USB3 ids.
    {.cls = "M1064",
     .name = "M1064",
     .ids = {0x1064},
     .twin_ids = {0x1068},
     .restab = kRes4632x3506,
     .values = TiedDefaults(Row{.flag = 0x00000000810B24D9ULL, .maxspeed = 3, .xpixsz = 3.8f,
                                .ypixsz = 3.8f, .gainmax = 2000, .expomin = 150,
                                .expomax = 1000000000})},
    {.cls = "M11F4",
     .name = "M1064",
     .ids = {0x11F4},
     .twin_ids = {0x11F5},
     .restab = kRes4640x3506,
     .values = TiedDefaults(Row{.flag = 0x00000000832B24D9ULL, .maxspeed = 3, .still = 3,
                                .xpixsz = 3.8f, .ypixsz = 3.8f, .framesize = kFramesizeM11F4,
                                .gainmax = 2000, .expomin = 150})},
    {.cls = "M1063",
     .name = "M1063",
     .ids = {0x1063},
     .twin_ids = {0x1067},
     .restab = kRes4632x3506,
     .values = TiedDefaults(ColourRow{.flag = 0x00000000810B24C9ULL, .maxspeed = 2,
                                      .xpixsz = 3.8f, .ypixsz = 3.8f, .bayer = 2,
                                      .colormatrix = kColourM1063.matrix,
                                      .wbgain = kColourM1063.gains, .gainmax = 2000,
                                      .expomin = 150, .expomax = 1000000000})},
    {.cls = "M11F0",
     .name = "M1063",
     .ids = {0x11F0},
     .twin_ids = {0x11F1},
     .restab = kRes4640x3506,
     .values = TiedDefaults(ColourRow{.flag = 0x00000000812B24C9ULL, .maxspeed = 2,
                                      .xpixsz = 3.8f, .ypixsz = 3.8f,
                                      .framesize = kFramesizeM11F4, .bayer = 2,
                                      .colormatrix = kColourM1063.matrix,
                                      .wbgain = kColourM1063.gains, .gainmax = 2000,
                                      .expomin = 150, .expomax = 1000000000})},
    {.cls = "M11F2",
     .name = "M1063",
     .ids = {0x11F2},
     .twin_ids = {0x11F3},
     .restab = kRes4640x3506,
     .values = TiedDefaults(ColourRow{.flag = 0x00000000832B24C9ULL, .maxspeed = 3,
                                      .xpixsz = 3.8f, .ypixsz = 3.8f,
                                      .framesize = kFramesizeM11F4, .bayer = 2,
                                      .colormatrix = kColourM1063.matrix,
                                      .wbgain = kColourM1063.gains, .gainmax = 2000,
                                      .expomin = 150})},
    {.cls = "M11EE",
     .name = "M11EE",
     .ids = {0x11EE},
     .twin_ids = {0x11EF},
     .restab = kRes5440x3648At17,
     .values = TiedDefaults(Row{.flag = 0x00000000832B24D9ULL, .maxspeed = 3, .still = 4,
                                .xpixsz = 2.4f, .ypixsz = 2.4f})},
    {.cls = "M1422",
     .name = "M11EE",
     .ids = {0x1422},
     .twin_ids = {0x1423},
     .restab = kRes5440x3648Bin3At61,
     .values = TiedDefaults(Row{.flag = 0x000004D0830B24D9ULL, .maxspeed = 9, .still = 3,
                                .xpixsz = 2.4f, .ypixsz = 2.4f, .heatmax = 4, .defheat = 2,
                                .defexpo = 2000})},
    {.cls = "M1116",
     .name = "M1116",
     .ids = {0x1116},
     .twin_ids = {0x1117},
     .restab = kResM1116,
     .values = TiedDefaults(ColourRow{.flag = 0x00000000832B24C9ULL, .maxspeed = 3, .still = 4,
                                      .xpixsz = 2.4f, .ypixsz = 2.4f,
                                      .colormatrix = kColourM13F2.matrix,
                                      .wbgain = kColourM13F2.gains})},
    {.cls = "M1420",
     .name = "M1116",
     .ids = {0x1420},
     .twin_ids = {0x1421},
     .restab = kRes5440x3648Bin3At61,
     .values = TiedDefaults(ColourRow{.flag = 0x000004D0830F24C9ULL, .maxspeed = 9, .still = 3,
                                      .xpixsz = 2.4f, .ypixsz = 2.4f,
                                      .colormatrix = kColourM13F2.matrix,
                                      .wbgain = kColourM13F2.gains, .heatmax = 4, .defheat = 2,
                                      .defexpo = 2000})},
    {.cls = "M125A",
     .name = "M125A",
     .ids = {0x125A},
     .twin_ids = {0x125B},
     .restab = kResM125A,
     .values = TiedDefaults(ColourRow{.flag = 0x00000000872B24C9ULL, .maxspeed = 3,
                                      .xpixsz = 3.3f, .ypixsz = 3.3f, .defcg = 1,
                                      .colormatrix = kColourM125A.matrix,
                                      .wbgain = kColourM125A.gains, .gainmax = 2000})},
    {.cls = "M146D",
     .name = "M125A",
     .ids = {0x146D},
     .twin_ids = {0x146E},
     .restab = kRes5280x3954At5,
     .values = TiedDefaults(ColourRow{.flag = 0x00000480870F24C9ULL, .maxspeed = 3, .still = 5,
                                      .xpixsz = 3.3f, .ypixsz = 3.3f, .defcg = 1,
                                      .colormatrix = kColourM125A.matrix,
                                      .wbgain = kColourM125A.gains, .gainmax = 2000,
                                      .heatmax = 4, .defheat = 2})},
    // Shows the name of the 0x143D camera of this section's cooled group.
    {.cls = "M12AB",
     .name = "M143D",
     .ids = {0x12AB},
     .twin_ids = {0x12AC},
     .restab = kRes8256x5616Bin6,
     .values = TiedDefaults(Row{.flag = 0x00000080870B24D9ULL, .maxspeed = 2, .xpixsz = 2.315f,
                                .ypixsz = 2.315f, .defcg = 1, .gainmax = 4000, .heatmax = 4,
                                .defheat = 4, .expomax = 1000000000})},
    // Shows the name of the 0x15D1 camera of the first section.
    {.cls = "M12E4",
     .name = "M15D1",
     .ids = {0x12E4},
     .twin_ids = {0x12E5},
     .restab = kRes6064x4040,
     .values = TiedDefaults(LowNoiseColourRow{.flag = 0x00000180876B44C9ULL, .maxspeed = 9,
                                              .xpixsz = 5.94f, .ypixsz = 5.94f})},
    {.cls = "M12E0",
     .name = "M12E0",
     .ids = {0x12E0},
     .twin_ids = {0x12E1},
     .restab = kRes9568x6380At20,
     .values = TiedDefaults(LowNoiseColourRow{.flag = 0x00000180876B84C9ULL, .maxspeed = 2,
                                              .xpixsz = 3.76f, .ypixsz = 3.76f, .defcg = 1})},
    {.cls = "M146B",
     .name = "M12E0",
     .ids = {0x146B},
     .twin_ids = {0x146C},
     .restab = kRes9568x6380At20,
     .values = TiedDefaults(LowNoiseColourRow{.flag = 0x00000180876B84C9ULL, .maxspeed = 9,
                                              .xpixsz = 3.76f, .ypixsz = 3.76f, .defcg = 1})},
    {.cls = "M12E2",
     .name = "M12E2",
     .ids = {0x12E2},
     .twin_ids = {0x12E3},
     .restab = kRes9568x6380At20,
     .values = TiedDefaults(LowNoiseRow{.flag = 0x00000180876B84D9ULL, .maxspeed = 2,
                                        .xpixsz = 3.76f, .ypixsz = 3.76f, .defcg = 1,
                                        .defblacklevel = 1})},
    {.cls = "M1469",
     .name = "M12E2",
     .ids = {0x1469},
     .twin_ids = {0x146A},
     .restab = kRes9568x6380At20,
     .values = TiedDefaults(LowNoiseRow{.flag = 0x00000580876B84D9ULL, .maxspeed = 9,
                                        .xpixsz = 3.76f, .ypixsz = 3.76f, .defcg = 1,
                                        .defblacklevel = 1})},
    // The short-wave infrared camera: 96 cooler voltage, target 5.0 degC.
    {.cls = "M1332",
     .name = "M1332",
     .ids = {0x1332},
     .twin_ids = {0x1333},
     .restab = kResM1332,
     .values = TiedDefaults(Row{.flag = 0x00000010832B24D9ULL, .maxspeed = 2, .xpixsz = 5.0f,
                                .ypixsz = 5.0f, .deftecvoltage = 96, .deftectarget = 50,
                                .gainmax = 1500, .expomin = 50, .expomax = 60000000})},
};

// The expansion runs at compile time, so a row it cannot evaluate is a build error and not a bad
// record at run time. With one id and one twin in each row, family k, counted from 0, starts at
// offset 2k: M11FF takes offsets 0 and 1, M12AB, the fourteenth row, takes 26 and 27, and M1332
// ends the section at 38 and 39. Moving a row shifts the records of all rows between its old and
// new place.
constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
// 1020 - 981 + 1 = 40, which is twenty families of two records. Leaving out one .twin_ids gives 39
// and fails here. The check sees the total only: one family short of a twin and another with an
// extra record would cancel out, and a wrong id or a changed order passes.
static_assert(kRecords.size() == 40);

}  // namespace

// kRecords is local to this file, so this span is the way its records get out; it is a view and
// copies nothing. Its name carries the range, and so do the check above and the opening comment,
// so a section that grows needs all three changed together, along with every later section whose
// records move up.
constinit const std::span<const RecordSeed> kModels981_1020 = kRecords;

}  // namespace ostrel
