// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_a/chip_3010.h"
#include "models/uncooled_a/chip_3054.h"

namespace ostrel::models::uncooled_a {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CUa3010, kUa09>("CUa3010/kUa09"),
    BindGolden<CUa3010, kUa32>("CUa3010/kUa32"),
    BindGolden<CUa3054, kUa04>("CUa3054/kUa04"),
    BindGolden<CUa3054, kUa05>("CUa3054/kUa05"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_a
