// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_f/model_1223.h"
#include "models/uncooled_f/model_1227.h"
#include "models/uncooled_f/model_122b.h"
#include "models/uncooled_f/model_122d.h"
#include "models/uncooled_f/model_122f.h"
#include "models/uncooled_f/model_1291.h"
#include "models/uncooled_f/model_1293.h"
#include "models/uncooled_f/model_12a5.h"
#include "models/uncooled_f/model_12d8.h"
#include "models/uncooled_f/model_12da.h"
#include "models/uncooled_f/model_1316.h"
#include "models/uncooled_f/model_131a.h"
#include "models/uncooled_f/model_133b.h"
#include "models/uncooled_f/model_1351.h"
#include "models/uncooled_f/model_1382.h"
#include "models/uncooled_f/model_1384.h"
#include "models/uncooled_f/model_149f.h"
#include "models/uncooled_f/model_154c.h"
#include "models/uncooled_f/port_sensor_model.h"

namespace ostrel::models::uncooled_f {
namespace {

using ostrel::testing::BindGolden;

// The string is the key a scenario names, and the template arguments choose what runs. Nothing in
// the language ties the two together, so renaming a class or row means changing the key here and
// in the scenarios that use it. Keys leave out the namespace: uncooled_e::CPid1408 over
// RowCPid1223 is written CPid1408/RowCPid1223. The row half keeps keys distinct where a driver
// serves several cameras, as CPortSensorModel does for 128A, 1288, 1284, 1286, 148B and 1489. The
// entries cover the rows listed by AllFrameRows except RowCPid1373.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<uncooled_e::CPid1408, RowCPid1223>("CPid1408/RowCPid1223"),
    BindGolden<uncooled_e::CPid1408, RowCPid1221>("CPid1408/RowCPid1221"),
    BindGolden<CPid1227, RowCPid1227>("CPid1227/RowCPid1227"),
    BindGolden<CPid1227, RowCPid1225>("CPid1227/RowCPid1225"),
    BindGolden<CPortSensorModel, RowCPid128A>("CPortSensorModel/RowCPid128A"),
    BindGolden<CPortSensorModel, RowCPid1288>("CPortSensorModel/RowCPid1288"),
    BindGolden<CPid12A5, RowCPid12A5>("CPid12A5/RowCPid12A5"),
    BindGolden<CPid12DA, RowCPid12DA>("CPid12DA/RowCPid12DA"),
    BindGolden<CPid122D, FrameRowCPid122D>("CPid122D/FrameRowCPid122D"),
    BindGolden<CPid122B, FrameRowCPid122B>("CPid122B/FrameRowCPid122B"),
    BindGolden<CPid122F, RowCPid122F>("CPid122F/RowCPid122F"),
    BindGolden<CPid122F, RowCPid1231>("CPid122F/RowCPid1231"),
    BindGolden<CPortSensorModel, RowCPid1284>("CPortSensorModel/RowCPid1284"),
    BindGolden<CPortSensorModel, RowCPid1286>("CPortSensorModel/RowCPid1286"),
    BindGolden<CPortSensorModel, RowCPid148B>("CPortSensorModel/RowCPid148B"),
    BindGolden<CPortSensorModel, RowCPid1489>("CPortSensorModel/RowCPid1489"),
    BindGolden<group2::Cm2814Driver, RowCPid1291>("Cm2814Driver/RowCPid1291"),
    BindGolden<group2::Cm2814Driver, RowCPid128F>("Cm2814Driver/RowCPid128F"),
    BindGolden<CPid1293, RowCPid1293>("CPid1293/RowCPid1293"),
    BindGolden<uncooled_e::CPid13F6, RowCPid12D8>("CPid13F6/RowCPid12D8"),
    BindGolden<group2::Cm2811Driver, RowCPid1316>("Cm2811Driver/RowCPid1316"),
    BindGolden<uncooled_c::CModel1455, kRow131a>("CModel1455/kRow131a"),
    BindGolden<CPid133B, RowCPid133B>("CPid133B/RowCPid133B"),
    BindGolden<CPid133B, RowCPid1341>("CPid133B/RowCPid1341"),
    BindGolden<CPid1351, RowCPid1351>("CPid1351/RowCPid1351"),
    BindGolden<CPid1351, RowCPid1353>("CPid1351/RowCPid1353"),
    BindGolden<CPid1351, RowCPid1491>("CPid1351/RowCPid1491"),
    BindGolden<CPid1351, RowCPid1493>("CPid1351/RowCPid1493"),
    BindGolden<CPid1382, RowCPid1382>("CPid1382/RowCPid1382"),
    BindGolden<uncooled_e::CPid13C8, RowCPid1384>("CPid13C8/RowCPid1384"),
    BindGolden<CPid149F, RowCPid149F>("CPid149F/RowCPid149F"),
    BindGolden<CPid154C, RowCPid154C>("CPid154C/RowCPid154C"),
};

// This is the one use of the table in this folder's bindings, so it has to come after the
// definition, and an entry added above needs no further step here. The macro receives the array by
// name, not a pointer and a count. It expands inside the unnamed namespace, which keeps the names
// it declares at this scope local to this translation unit.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_f
