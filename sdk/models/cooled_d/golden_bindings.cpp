// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/common/family_2048_variant_1.h"
#include "models/common/family_2048_variant_2.h"
#include "models/common/family_2048_variant_3.h"
#include "models/common/hdr_2048.h"
#include "models/cooled_d/cd14.h"
#include "models/cooled_d/colour_6064.h"
#include "models/cooled_d/large_9568.h"
#include "models/cooled_d/large_sensor.h"
#include "models/frame/golden_runner.h"

namespace ostrel::models::cooled_d {
namespace {

using ostrel::testing::BindGolden;

// Gives golden scenarios a text name for each pairing of driver class and row, the same pairings
// the camera binding table uses. The name is a plain string that the compiler does not check
// against the template arguments, so both must be changed together: "CCooledD12/kD13" has to stay
// beside CCooledD12 and kD13.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CCd14, kCd14>("CCd14/kCd14"),
    BindGolden<CCooledD11, kD11>("CCooledD11/kD11"),
    BindGolden<CCooledD07, kD07>("CCooledD07/kD07"),
    BindGolden<CCooledD12, kD12>("CCooledD12/kD12"),
    BindGolden<CCooledD12, kD13>("CCooledD12/kD13"),
    BindGolden<CCooledD04, kD04>("CCooledD04/kD04"),
    BindGolden<CCooledD04, kD05>("CCooledD04/kD05"),
    BindGolden<CCooledD04, kD06>("CCooledD04/kD06"),
    BindGolden<CCooledD01, kD01>("CCooledD01/kD01"),
    BindGolden<CCooledD08, kD08>("CCooledD08/kD08"),
    BindGolden<CCooledD02, kD02>("CCooledD02/kD02"),
    BindGolden<CCooledD09, kD09>("CCooledD09/kD09"),
    BindGolden<CCooledD03, kD03>("CCooledD03/kD03"),
    BindGolden<CCooledD10, kD10>("CCooledD10/kD10"),
};

// Takes the whole table, so a new row above needs no change here; it must follow the table's
// definition.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cooled_d
