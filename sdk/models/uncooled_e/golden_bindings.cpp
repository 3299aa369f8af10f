// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_e/model_1339.h"
#include "models/uncooled_e/model_1361.h"
#include "models/common/model_1386.h"
#include "models/common/model_13c6.h"
#include "models/common/model_13c8.h"
#include "models/uncooled_e/model_13ca.h"
#include "models/uncooled_e/model_13ce.h"
#include "models/common/model_13d4.h"
#include "models/uncooled_e/model_13e2.h"
#include "models/common/model_13f6.h"
#include "models/common/model_1408.h"
#include "models/uncooled_e/model_1467.h"
#include "models/common/model_1519.h"

namespace ostrel::models::uncooled_e {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CPid1386, kRow1386>("CPid1386/kRow1386"),
    BindGolden<CPid13CE, kRow13ce>("CPid13CE/kRow13ce"),
    BindGolden<CPid13CE, kRow1406>("CPid13CE/kRow1406"),
    BindGolden<CPid1408, kRow1408>("CPid1408/kRow1408"),
    BindGolden<CPid13F6, RowCPid13F6>("CPid13F6/RowCPid13F6"),
    BindGolden<uncooled_d::CPid1359, RowCPid1361>("CPid1359/RowCPid1361"),
    BindGolden<uncooled_d::CPid1359, RowCPid1363>("CPid1359/RowCPid1363"),
    BindGolden<CPid13C6, RowCPid13C6>("CPid13C6/RowCPid13C6"),
    BindGolden<CPid13C6, RowCPid13B5>("CPid13C6/RowCPid13B5"),
    BindGolden<CPid13C6, RowCPid13D0>("CPid13C6/RowCPid13D0"),
    BindGolden<CPid13C8, kRow13c8>("CPid13C8/kRow13c8"),
    BindGolden<CPid13CA, RowCPid13CA>("CPid13CA/RowCPid13CA"),
    BindGolden<CPid13CA, RowCPid13CC>("CPid13CA/RowCPid13CC"),
    BindGolden<uncooled_c::CModel1455, kRow13d4>("CModel1455/kRow13d4"),
    BindGolden<uncooled_c::CModel1455, kRow140a>("CModel1455/kRow140a"),
    BindGolden<uncooled_c::CModel1455, kRow13d2>("CModel1455/kRow13d2"),
    BindGolden<CPid13E2, kRow13E2>("CPid13E2/kRow13E2"),
    BindGolden<CPid13E2, kRow149D>("CPid13E2/kRow149D"),
    BindGolden<CPid1467, RowCPid1467>("CPid1467/RowCPid1467"),
    BindGolden<CPid1339, RowCPid1339>("CPid1339/RowCPid1339"),
    BindGolden<CPid1519, RowCPid1519>("CPid1519/RowCPid1519"),
    BindGolden<CPid1519, RowCPid1431>("CPid1519/RowCPid1431"),
    BindGolden<CPid1519, RowCPid14C4>("CPid1519/RowCPid14C4"),
    BindGolden<CPid1519, RowCPid1373>("CPid1519/RowCPid1373"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_e
