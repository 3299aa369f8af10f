// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/cmos_b/model_1235.h"
#include "models/cmos_b/model_1236.h"
#include "models/cmos_b/model_1237.h"
#include "models/cmos_b/model_1346.h"

namespace ostrel::models::cmos_b {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel1235, RowCModel1235>("CModel1235/RowCModel1235"),
    BindGolden<CModel1236, RowCModel1236>("CModel1236/RowCModel1236"),
    BindGolden<CModel1237, RowCModel1237>("CModel1237/RowCModel1237"),
    BindGolden<CModel1346, RowCModel1346>("CModel1346/RowCModel1346"),
    BindGolden<CModel1346, RowCModel137B>("CModel1346/RowCModel137B"),
    BindGolden<CModel1346, RowCModel1392>("CModel1346/RowCModel1392"),
    BindGolden<CModel1346, RowCModel1399>("CModel1346/RowCModel1399"),
    BindGolden<CModel1346, RowCModel14C6>("CModel1346/RowCModel14C6"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cmos_b
