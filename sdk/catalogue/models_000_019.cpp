// Model records 0 to 19, registered in this order.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// Fields a row does not name keep the common registration defaults.
constexpr const ModelValues& kSectionDefaults = kCommonDefaults;
using Row = ModelValuesOver<kSectionDefaults>;

// Resolution tables that rows of other sections use too are in model_values.h.

constexpr ResolutionEntry kResM15D3[] = {{3536, 3536, 32, 1, 1}};
constexpr ResolutionEntry kResM12A9[] = {
    {8256, 5616, 9, 1, 1},
    {4128, 2808, 32, 2, 1},
    {4096, 2160, 40, 2, 1},
    {2048, 1080, 60, 4, 1},
    {1360, 720, 95, 6, 1}};

constexpr FamilyRow kFamilies[] = {
    {.cls = "M15D3",
     .name = "M15D3",
     .ids = {0x15D3},
     .twin_ids = {0x15D4},
     .restab = kResM15D3,
     .values = Row{.flag = 0x0000040887688249ULL, .maxspeed = 2, .xpixsz = 2.0f,
                   .ypixsz = 2.0f, .bayer = 1, .defcg = 1, .defspeed = 2,
                   .colormatrix = kIdentityMatrix, .wbgain = {256, 256, 256}, .gainmax = 15000,
                   .expomax = 1000000000}},
    {.cls = "M12A9",
     .name = "M12A9",
     .ids = {0x12A9},
     .twin_ids = {0x12AA},
     .restab = kResM12A9,
     .values = Row{.flag = 0x00000080876B24D9ULL, .maxspeed = 2, .maxfanspeed = 1,
                   .xpixsz = 2.315f, .ypixsz = 2.315f, .deftec = 1, .defspeed = 2,
                   .deffanspeed = 1, .deftecvoltage = 61, .defblacklevel = 1,
                   .tecvoltagemin = 61, .tecvoltagemax = 61, .gainmax = 16000, .heatmax = 4,
                   .defheat = 4, .expomax = 1000000000}},
    {.cls = "M15CE",
     .name = "M15CE",
     .ids = {0x15CE},
     .twin_ids = {0x15CF},
     .restab = kRes3200x2200,
     .values = Row{.flag = 0x00000090876B24D9ULL, .maxspeed = 2, .maxfanspeed = 1,
                   .xpixsz = 4.5f, .ypixsz = 4.5f, .deftec = 1, .defcg = 1, .defspeed = 2,
                   .deffanspeed = 1, .deftecvoltage = 61, .defblacklevel = 1,
                   .tecvoltagemin = 61, .tecvoltagemax = 61, .gainmax = 25000, .heatmax = 4,
                   .defheat = 4, .expomax = 1000000000}},
    {.cls = "M157C",
     .name = "M157C",
     .ids = {0x157C},
     .twin_ids = {0x157D},
     .restab = kRes3840x2160At45,
     .values = Row{.flag = 0x00000488876B84D9ULL, .maxspeed = 2, .maxfanspeed = 1,
                   .xpixsz = 2.9f, .ypixsz = 2.9f, .deftec = 1, .defcg = 1, .defspeed = 2,
                   .deffanspeed = 1, .deftecvoltage = 61, .defblacklevel = 1,
                   .tecvoltagemin = 61, .tecvoltagemax = 61, .gainmax = 15000, .heatmax = 4,
                   .defheat = 2, .expomax = 3600000000u}},
    {.cls = "M15BA",
     .name = "M15BA",
     .ids = {0x15BA},
     .twin_ids = {0x15BB},
     .restab = kRes3840x2160At45,
     .values = Row{.flag = 0x0000000085402459ULL, .maxspeed = 4, .still = 2, .xpixsz = 2.9f,
                   .ypixsz = 2.9f, .defcg = 1, .defspeed = 4, .defblacklevel = 1, .expomin = 13}},
    {.cls = "M1556",
     .name = "M1556",
     .ids = {0x1556},
     .twin_ids = {0x1557},
     .restab = kRes5440x3648Bin3At60,
     .values = Row{.flag = 0x0000000081042049ULL, .maxspeed = 2, .still = 3, .xpixsz = 2.4f,
                   .ypixsz = 2.4f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
                   .colormatrix = {1.376664, -0.300068, -0.076595,
                                   -0.193335, 1.282028, -0.088693,
                                   0.068079, -0.578624, 1.510545}, .wbgain = {502, 256, 436},
                   .expomin = 264}},
    {.cls = "M15B2",
     .name = "M15B2",
     .ids = {0x15B2},
     .twin_ids = {0x15B3},
     .restab = kRes1920x1080At105,
     .values = Row{.flag = 0x0000040887688259ULL, .maxspeed = 2, .xpixsz = 2.9f,
                   .ypixsz = 2.9f, .defcg = 1, .defspeed = 2, .defblacklevel = 1,
                   .gainmax = 15000, .expomax = 1000000000}},
    {.cls = "M1558",
     .name = "M1558",
     .ids = {0x1558},
     .twin_ids = {0x1559},
     .restab = kRes2688x1520,
     .values = Row{.flag = 0x0000040887688649ULL, .maxspeed = 2, .xpixsz = 2.9f,
                   .ypixsz = 2.9f, .bayer = 1, .defcg = 1, .defspeed = 2,
                   .colormatrix = kIdentityMatrix, .wbgain = {256, 256, 256}, .gainmax = 15000,
                   .expomax = 1000000000}},
    {.cls = "M157E",
     .name = "M157E",
     .ids = {0x157E},
     .twin_ids = {0x157F},
     .restab = kRes3840x2160At47,
     .values = Row{.flag = 0x0000040083682259ULL, .maxspeed = 2, .xpixsz = 1.45f,
                   .ypixsz = 1.45f, .defspeed = 2, .defblacklevel = 1, .gainmax = 15000,
                   .expomax = 1000000000}},
    {.cls = "M15B4",
     .name = "M15B4",
     .ids = {0x15B4},
     .twin_ids = {0x15B5},
     .restab = kRes3840x2160At47,
     .values = Row{.flag = 0x0000044083582059ULL, .maxspeed = 9, .still = 2, .ioctrol = 4,
                   .xpixsz = 1.45f, .ypixsz = 1.45f, .defblacklevel = 1, .gainmax = 15000,
                   .expomax = 1000000000}},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 20);

}  // namespace

constinit const std::span<const RecordSeed> kModels000_019 = kRecords;

}  // namespace ostrel
