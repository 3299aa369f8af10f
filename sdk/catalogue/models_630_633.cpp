// Model records 630 to 633: the four USB devices that are not cameras (LED light
// source, the device in firmware-update mode, the motor focuser and the filter wheel).
// Each is one record, found and opened like a camera's; one accessory flag bit keeps
// it out of everything that concerns images.
#include "catalogue/catalogue_sections.h"
#include "catalogue/model_family.h"

namespace ostrel {
namespace {

// No image: no speed, resolution, pixel size, exposure or gain (maximum below the
// minimum: not supported); the rest as a monochrome camera's.
constexpr ModelValues kSectionDefaults =
    ModelValuesOver<kCommonDefaults>{.defspeed = 0, .gainmax = 0, .expomin = 0, .expomax = 0,
                                     .defexpo = 0};
using Row = ModelValuesOver<kSectionDefaults>;

// Each record points at a one-entry table of its own that no resolution is taken
// from (resolution count 0); the frame-rate query falls back to its entry.
constexpr ResolutionEntry kResM14D4[] = {{0, 0, 0, 1, 1}};
constexpr ResolutionEntry kResM158E[] = {{0, 0, 0, 1, 1}};
constexpr ResolutionEntry kResM14AD[] = {{0, 0, 0, 1, 1}};
constexpr ResolutionEntry kResMBF10[] = {{0, 0, 0, 1, 1}};

// The display and internal names are the ones callers look for ("FILTERWHEEL" ...);
// the family key still names factory and driver.
constexpr FamilyRow kFamilies[] = {
    {.cls = "LEDLIGHTSOURCE",
     .name = "LEDLightSource",
     .ids = {0x14D4},
     .restab = kResM14D4,
     .preview = 0,
     .values = Row{.flag = kFlagOtherDevice}},
    {.cls = "FwUpdator",
     .name = "FwUpdator",
     .ids = {0x158E},
     .restab = kResM158E,
     .preview = 0,
     .values = Row{.flag = kFlagOtherDevice}},
    {.cls = "ZIRE",
     .name = "ZIRE",
     .ids = {0x14AD},
     .restab = kResM14AD,
     .preview = 0,
     .values = Row{.flag = kFlagFocuser}},
    {.cls = "FILTERWHEEL",
     .name = "FILTERWHEEL",
     .ids = {0xBF10},
     .restab = kResMBF10,
     .preview = 0,
     .values = Row{.flag = kFlagFilterWheel}},
};

constexpr auto kRecords = ExpandFamilies<CountRecords(kFamilies)>(kFamilies);
static_assert(kRecords.size() == 4);

}  // namespace

constinit const std::span<const RecordSeed> kModels630_633 = kRecords;

}  // namespace ostrel
