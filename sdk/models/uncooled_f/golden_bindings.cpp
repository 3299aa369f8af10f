// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_f/model_1223.h"
#include "models/uncooled_f/model_1227.h"
#include "models/uncooled_f/model_122d.h"
#include "models/uncooled_f/model_128a.h"
#include "models/uncooled_f/model_12a5.h"
#include "models/uncooled_f/model_12da.h"

namespace ostrel::models::uncooled_f {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CPid1223, RowCPid1223>("CPid1223/RowCPid1223"),
    BindGolden<CPid1223, RowCPid1221>("CPid1223/RowCPid1221"),
    BindGolden<CPid1227, RowCPid1227>("CPid1227/RowCPid1227"),
    BindGolden<CPid1227, RowCPid1225>("CPid1227/RowCPid1225"),
    BindGolden<CPid128A, RowCPid128A>("CPid128A/RowCPid128A"),
    BindGolden<CPid128A, RowCPid1288>("CPid128A/RowCPid1288"),
    BindGolden<CPid12A5, RowCPid12A5>("CPid12A5/RowCPid12A5"),
    BindGolden<CPid12DA, RowCPid12DA>("CPid12DA/RowCPid12DA"),
    BindGolden<CPid122D, FrameRowCPid122D>("CPid122D/FrameRowCPid122D"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_f
