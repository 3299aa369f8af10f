// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row; and the simulated cameras of the folder's own that
// they name.
#include "camsim/profiles_cooled_c_swir_first.h"
#include "models/common/sensor_3840.h"
#include "models/common/sensor_800.h"
#include "models/cooled_c/cooled_1920.h"
#include "models/cooled_c/cooled_2992.h"
#include "models/cooled_c/cooled_3200.h"
#include "models/cooled_c/sensor_1600.h"
#include "models/cooled_c/sensor_4128.h"
#include "models/cooled_c/sensor_4640.h"
#include "models/cooled_c/sensor_5280.h"
#include "models/cooled_c/sensor_5440.h"
#include "models/cooled_c/sensor_6224.h"
#include "models/cooled_c/sensor_8256.h"
#include "models/cooled_c/swir_burst.h"
#include "models/cooled_c/swir_family.h"
#include "models/cooled_c/swir_first.h"
#include "models/cooled_c/swir_fpga.h"
#include "models/frame/golden_runner.h"

namespace ostrel::models::cooled_c {
namespace {

using ostrel::testing::BindGolden;

// Each label spells out the class and row of its own template arguments, but it is a plain string
// that the compiler does not compare with them, so both must be edited together: "CCooledC06/kC07"
// has to stand beside BindGolden<CCooledC06, kC07>. The pairs are the same 29 that the folder's
// binding table holds, in a slightly different order. A pair added there needs its own entry here
// before a scenario can name it, and a renamed label breaks the scenarios that use the old one.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CCooledC02, kC02>("CCooledC02/kC02"),
    BindGolden<CCooledC02, kC03>("CCooledC02/kC03"),
    BindGolden<CCooledC04, kC04>("CCooledC04/kC04"),
    BindGolden<CCooledC04, kC05>("CCooledC04/kC05"),
    BindGolden<CCooledC08, kC08>("CCooledC08/kC08"),
    BindGolden<CCooledC08, kC09>("CCooledC08/kC09"),
    BindGolden<CCooledC06, kC06>("CCooledC06/kC06"),
    BindGolden<CCooledC06, kC07>("CCooledC06/kC07"),
    BindGolden<CCooledC23, kC23>("CCooledC23/kC23"),
    BindGolden<CCooledC24, kC24>("CCooledC24/kC24"),
    BindGolden<CCooledC10, kC10>("CCooledC10/kC10"),
    BindGolden<CCooledC10, kC11>("CCooledC10/kC11"),
    BindGolden<CCooled4640, kCCooledC25>("CCooled4640/kCCooledC25"),
    BindGolden<CCooledC14, kC14>("CCooledC14/kC14"),
    BindGolden<CCooledC12, kC12>("CCooledC12/kC12"),
    BindGolden<CCooledC12, kC13>("CCooledC12/kC13"),
    BindGolden<CCooledC15, kC15>("CCooledC15/kC15"),
    BindGolden<CCooledC15, kC16>("CCooledC15/kC16"),
    BindGolden<CCooledC01, kC01>("CCooledC01/kC01"),
    BindGolden<CCooled8256, kCCooledC26>("CCooled8256/kCCooledC26"),
    BindGolden<CCooled8256, kCCooledC27>("CCooled8256/kCCooledC27"),
    BindGolden<CCooledC19, kC19>("CCooledC19/kC19"),
    BindGolden<CCooledC19, kC22>("CCooledC19/kC22"),
    BindGolden<CCooledC17, kC17>("CCooledC17/kC17"),
    BindGolden<CCooledC17, kC29>("CCooledC17/kC29"),
    BindGolden<CCooledC17, kC21>("CCooledC17/kC21"),
    BindGolden<CCooledC17, kC20>("CCooledC17/kC20"),
    BindGolden<CCooledC18, kC18>("CCooledC18/kC18"),
    BindGolden<CCooledC28, kC28>("CCooledC28/kC28"),
};

// The first short-wave infrared camera's old board (version below 0x0300), which the
// catalogue's facts row does not play: USB 3, then the USB 2 twin.
const ostrel::testing::GoldenProfile kGoldenProfiles[] = {
    {"SIM-M1332-OLD", []() -> const camsim::Profile& { return camsim::SwirFirstOldBoardProfiles()[0]; }},
    {"SIM-M1332-USB2-OLD", []() -> const camsim::Profile& { return camsim::SwirFirstOldBoardProfiles()[1]; }},
};

// Takes both tables by name, so they have to be defined above it in this scope. The profile
// entries hold functions without captures instead of references, so the old-board list is asked
// for when an entry is called, not while the table is being initialised. That keeps the table
// independent of the order in which static objects of other sources come to life.
OSTREL_GOLDEN_SCENARIOS_AND_PROFILES(kGoldenBindings, kGoldenProfiles);

}  // namespace
}  // namespace ostrel::models::cooled_c
