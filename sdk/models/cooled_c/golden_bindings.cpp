// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/cooled_c/sensor_4640.h"

namespace ostrel::models::cooled_c {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CCooled4640, kCCooledC25>("CCooled4640/kCCooledC25"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cooled_c
