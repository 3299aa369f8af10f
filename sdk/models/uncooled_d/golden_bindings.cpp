// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_d/model_12a3.h"
#include "models/uncooled_d/model_13b3.h"
#include "models/uncooled_d/model_1479.h"
#include "models/uncooled_d/model_148f.h"
#include "models/uncooled_d/model_14dd.h"
#include "models/uncooled_d/model_14f9.h"

namespace ostrel::models::uncooled_d {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CPid12A3, RowCPid12A3>("CPid12A3/RowCPid12A3"),
    BindGolden<CPid13B3, kCUd07>("CPid13B3/kCUd07"),
    BindGolden<CPid13B3, kCUd08>("CPid13B3/kCUd08"),
    BindGolden<CPid13B3, kCUd09>("CPid13B3/kCUd09"),
    BindGolden<CPid13B3, kCUd10>("CPid13B3/kCUd10"),
    BindGolden<CPid1479, kRow1479>("CPid1479/kRow1479"),
    BindGolden<CPid1479, kRow1477>("CPid1479/kRow1477"),
    BindGolden<CPid14DD, kCUd15>("CPid14DD/kCUd15"),
    BindGolden<CPid14DD, kCUd16>("CPid14DD/kCUd16"),
    BindGolden<CPid148F, kCUd12>("CPid148F/kCUd12"),
    BindGolden<CPid148F, kCUd13>("CPid148F/kCUd13"),
    BindGolden<CPid148F, kCUd14>("CPid148F/kCUd14"),
    BindGolden<CPid148F, kCUd11>("CPid148F/kCUd11"),
    BindGolden<CPid14F9, RowCPid14F9>("CPid14F9/RowCPid14F9"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_d
