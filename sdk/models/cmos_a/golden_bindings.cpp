// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/cmos_a/model_123b.h"
#include "models/cmos_a/model_1375.h"
#include "models/cmos_a/model_14a1.h"
#include "models/cmos_a/model_1501.h"
#include "models/cmos_a/model_151b.h"

namespace ostrel::models::cmos_a {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel1501, RowCModel1501>("CModel1501/RowCModel1501"),
    BindGolden<CModel1375, RowCModel1375>("CModel1375/RowCModel1375"),
    BindGolden<CModel1375, RowCModel1396>("CModel1375/RowCModel1396"),
    BindGolden<CModel14A1, RowCModel14A1>("CModel14A1/RowCModel14A1"),
    BindGolden<CModel14A2, RowCModel14A2>("CModel14A2/RowCModel14A2"),
    BindGolden<CModel151B, RowCModel151B>("CModel151B/RowCModel151B"),
    BindGolden<CModel123B, RowCModel123B>("CModel123B/RowCModel123B"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cmos_a
