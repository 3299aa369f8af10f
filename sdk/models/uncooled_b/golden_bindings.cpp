// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_b/model_119c.h"

namespace ostrel::models::uncooled_b {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel119C, kCModel119C>("CModel119C/kCModel119C"),
    BindGolden<CModel119C, kCModel1009>("CModel119C/kCModel1009"),
    BindGolden<CModel119C, kCModel100A>("CModel119C/kCModel100A"),
    BindGolden<CModel119C, kCModel1008>("CModel119C/kCModel1008"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_b
