// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/common/chip_3054.h"
#include "models/frame/golden_runner.h"
#include "models/common/fpga_1920_model.h"
#include "models/uncooled_c/model_10c1.h"
#include "models/uncooled_c/model_10c7.h"
#include "models/uncooled_c/model_11c4.h"
#include "models/common/model_120b.h"
#include "models/uncooled_c/model_120d.h"
#include "models/uncooled_c/model_1268.h"
#include "models/common/model_1455.h"
#include "models/common/model_1457.h"
#include "models/common/model_14d9.h"
#include "models/common/model_150f.h"
#include "models/uncooled_c/model_1511.h"
#include "models/common/model_1513.h"
#include "models/common/model_1522.h"

namespace ostrel::models::uncooled_c {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel1268, kCModel1268>("CModel1268/kCModel1268"),
    BindGolden<CModel1268, kCModel126A>("CModel1268/kCModel126A"),
    BindGolden<CModel1457, kCModel1457>("CModel1457/kCModel1457"),
    BindGolden<CFpga1920Model, kCModel14EB>("CFpga1920Model/kCModel14EB"),
    BindGolden<CFpga1920Model, kCModel13B9>("CFpga1920Model/kCModel13B9"),
    BindGolden<CModel150F, kCModel150F>("CModel150F/kCModel150F"),
    BindGolden<onboard_isp::COc02, kCModel120D>("COc02/kCModel120D"),
    BindGolden<CModel120B, kCModel1264>("CModel120B/kCModel1264"),
    BindGolden<CModel1455, kCModel1455>("CModel1455/kCModel1455"),
    BindGolden<CModel120B, kCModel14D5>("CModel120B/kCModel14D5"),
    BindGolden<CModel14D9, kCModel14D9>("CModel14D9/kCModel14D9"),
    BindGolden<uncooled_a::CUa3054, kCModel10C1>("CUa3054/kCModel10C1"),
    BindGolden<uncooled_a::CUa3054, kCModel1596>("CUa3054/kCModel1596"),
    BindGolden<uncooled_a::CUa12, kCModel10C7>("CUa12/kCModel10C7"),
    BindGolden<CModel11C4, kCModel11C4>("CModel11C4/kCModel11C4"),
    BindGolden<CFpga1920Model, kCModel14E5>("CFpga1920Model/kCModel14E5"),
    BindGolden<CFpga1920Model, kCModel13BD>("CFpga1920Model/kCModel13BD"),
    BindGolden<CModel1511, kCModel1511>("CModel1511/kCModel1511"),
    BindGolden<CModel1513, kCUc07>("CModel1513/kCUc07"),
    BindGolden<CModel1513, kCUc09>("CModel1513/kCUc09"),
    BindGolden<CModel1513, kCUc10>("CModel1513/kCUc10"),
    BindGolden<CModel1513, kCUc15>("CModel1513/kCUc15"),
    BindGolden<CModel1522, kCModel1522>("CModel1522/kCModel1522"),
    BindGolden<CFpga1920Model, kRow1598>("CFpga1920Model/kRow1598"),
    BindGolden<CFpga1920Model, kRow1371>("CFpga1920Model/kRow1371"),
    BindGolden<CFpga1920Model, kRow14D7>("CFpga1920Model/kRow14D7"),
    BindGolden<CModel120B, kCModel120B>("CModel120B/kCModel120B"),
    BindGolden<CModel120B, kCModel10C8>("CModel120B/kCModel10C8"),
    BindGolden<CModel120B, kCModel125C>("CModel120B/kCModel125C"),
    BindGolden<CModel120B, kCModel10CA>("CModel120B/kCModel10CA"),
    BindGolden<CModel120B, kCModel125E>("CModel120B/kCModel125E"),
    BindGolden<CModel120B, kCModel1266>("CModel120B/kCModel1266"),
    BindGolden<CModel120B, kCModel1209>("CModel120B/kCModel1209"),
    BindGolden<CModel120B, kCModel123F>("CModel120B/kCModel123F"),
    BindGolden<CModel120B, kCModel1260>("CModel120B/kCModel1260"),
    BindGolden<CModel120B, kCModel123D>("CModel120B/kCModel123D"),
    BindGolden<CModel120B, kCModel1262>("CModel120B/kCModel1262"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_c
