// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_c/model_1268.h"
#include "models/uncooled_c/model_1457.h"
#include "models/uncooled_c/model_14eb.h"
#include "models/uncooled_c/model_150f.h"

namespace ostrel::models::uncooled_c {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel1268, kCModel1268>("CModel1268/kCModel1268"),
    BindGolden<CModel1268, kCModel126A>("CModel1268/kCModel126A"),
    BindGolden<CModel1457, kCModel1457>("CModel1457/kCModel1457"),
    BindGolden<CModel14EB, kCModel14EB>("CModel14EB/kCModel14EB"),
    BindGolden<CModel14EB, kCModel13B9>("CModel14EB/kCModel13B9"),
    BindGolden<CModel150F, kCModel150F>("CModel150F/kCModel150F"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_c
