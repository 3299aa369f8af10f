// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_c/model_120d.h"
#include "models/uncooled_c/model_1264.h"
#include "models/uncooled_c/model_1268.h"
#include "models/uncooled_c/model_1455.h"
#include "models/uncooled_c/model_1457.h"
#include "models/uncooled_c/model_14d5.h"
#include "models/uncooled_c/model_14d9.h"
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
    BindGolden<CModel120D, kCModel120D>("CModel120D/kCModel120D"),
    BindGolden<CModel1264, kCModel1264>("CModel1264/kCModel1264"),
    BindGolden<CModel1455, kCModel1455>("CModel1455/kCModel1455"),
    BindGolden<CModel14D5, kCModel14D5>("CModel14D5/kCModel14D5"),
    BindGolden<CModel14D9, kCModel14D9>("CModel14D9/kCModel14D9"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_c
