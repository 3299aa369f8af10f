// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_e/model_1386.h"
#include "models/uncooled_e/model_13ce.h"
#include "models/uncooled_e/model_13f6.h"
#include "models/uncooled_e/model_1408.h"

namespace ostrel::models::uncooled_e {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CPid1386, kRow1386>("CPid1386/kRow1386"),
    BindGolden<CPid13CE, kRow13ce>("CPid13CE/kRow13ce"),
    BindGolden<CPid13CE, kRow1406>("CPid13CE/kRow1406"),
    BindGolden<CPid1408, kRow1408>("CPid1408/kRow1408"),
    BindGolden<CPid13F6, RowCPid13F6>("CPid13F6/RowCPid13F6"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_e
