// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/group3/cm2902_driver.h"
#include "models/group3/cm2922_driver.h"

namespace ostrel::models::group3 {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<Cm2902Driver, kCM2902>("Cm2902Driver/kCM2902"),
    BindGolden<Cm2922Driver, kCM2922>("Cm2922Driver/kCM2922"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::group3
