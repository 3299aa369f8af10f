// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include <cstdint>
#include <vector>

#include "models/frame/golden_runner.h"
#include "models/uncooled_b/direct_sensor_model.h"
#include "models/common/frame_memory_family.h"
#include "models/uncooled_b/model_1007.h"
#include "models/uncooled_b/model_10f6.h"
#include "models/uncooled_b/model_1104.h"
#include "models/uncooled_b/model_1156.h"
#include "models/uncooled_b/model_115a.h"
#include "models/uncooled_b/model_115e.h"
#include "models/uncooled_b/model_1162.h"
#include "models/uncooled_b/model_1176.h"
#include "models/uncooled_b/model_119c.h"
#include "models/uncooled_b/model_11a0.h"
#include "models/uncooled_b/model_11c2.h"
#include "models/uncooled_b/model_11c6.h"
#include "models/uncooled_b/model_11ec.h"
#include "models/uncooled_b/model_1205.h"
#include "models/uncooled_b/model_12af.h"
#include "models/uncooled_b/model_12de.h"
#include "models/uncooled_b/model_12cd.h"
#include "models/uncooled_b/model_12fa.h"
#include "models/uncooled_b/model_12fc.h"
#include "models/uncooled_b/model_12fe.h"
#include "models/uncooled_b/model_1302.h"
#include "models/uncooled_b/model_132d.h"
#include "models/uncooled_b/model_1330.h"
#include "models/uncooled_b/model_146f.h"
#include "models/uncooled_b/model_1487.h"
#include "models/uncooled_b/model_1495.h"
#include "models/uncooled_b/model_14ae.h"
#include "models/uncooled_b/model_14c2.h"
#include "models/uncooled_b/model_14c8.h"
#include "models/common/model_14d0.h"
#include "models/uncooled_b/uncooled_4640.h"

namespace ostrel::models::uncooled_b {

// The 4640 x 3506 cameras' own operation: after the long single frame, the footer the
// frame read takes from a frame of 21 full rows.
void AddGoldenSteps(ostrel::testing::GoldenStepTable<CUncooled4640>& t) {
  // The table's type parameter ties this step to CUncooled4640, the class four of the bindings
  // below use. The GoldenArgs parameter stays unnamed because the step takes nothing from the
  // scenario's line: the frame size is fixed here, and what can differ from run to run is the
  // state the earlier steps left in the driver.
  t.Add("long-frame-footer", 0, [](CUncooled4640& d, ostrel::testing::GoldenArgs) {
    // 4640 x 21 = 97,440 bytes, 21 rows at a byte a column. The cast comes before the
    // multiplication so that the size is computed in size_t. The vector fills itself with zeros,
    // so the input is the same on each run and a recorded trace can be compared.
    std::vector<uint8_t> rows(size_t(4640) * 21);
    PlbFrame frame;
    // The frame borrows the vector's storage and does not own it. The vector is declared first and
    // lives until the lambda returns, so the pointer holds through the call below; resizing the
    // vector after this line could leave it dangling.
    frame.data = rows.data();
    // The caller comes from the driver the scenario has been running, not from a new one, so the
    // footer is processed with that driver's state after the long exposure.
    cooled_a::A7Caller c = d.caller();
    // What DataProcess_PSV returns becomes the step's result. The rows are dropped with the
    // lambda, so a change in their contents is not reported by this step itself.
    return ostrel::testing::GoldenResult(cooled_a::DataProcess_PSV(c, frame, 4640));
  });
}

namespace {

using ostrel::testing::BindGolden;

// Each entry names its class and row twice, as template arguments and as the text of the key. The
// compiler checks the first and not the second, so a rename has to change both, and the scenarios
// that use the key with them. One class may serve many rows: CBoard230bModel appears with eleven,
// CUncooled4640 with four. The keys must stay distinct, since a scenario picks its binding by that
// text. Rows such as kCModel1007 are declared extern const in their headers, so a new entry needs
// the header that declares its row.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel119C, kCModel119C>("CModel119C/kCModel119C"),
    BindGolden<CModel119C, kCModel1009>("CModel119C/kCModel1009"),
    BindGolden<CModel119C, kCModel100A>("CModel119C/kCModel100A"),
    BindGolden<CModel119C, kCModel1008>("CModel119C/kCModel1008"),
    BindGolden<CModel1104, kCModel1104>("CModel1104/kCModel1104"),
    BindGolden<CModel1104, kCModel1102>("CModel1104/kCModel1102"),
    BindGolden<CModel1104, kCModel1158>("CModel1104/kCModel1158"),
    BindGolden<CModel1302, kCModel1302>("CModel1302/kCModel1302"),
    BindGolden<CModel12FA, kCModel12FA>("CModel12FA/kCModel12FA"),
    BindGolden<CModel12F4, kCModel12F4>("CModel12F4/kCModel12F4"),
    BindGolden<CModel12AF, kCModel12AF>("CModel12AF/kCModel12AF"),
    BindGolden<CModel12D6, kCModel12D6>("CModel12D6/kCModel12D6"),
    BindGolden<CModel12FC, kCModel12FC>("CModel12FC/kCModel12FC"),
    BindGolden<CModel1205, kCModel1205>("CModel1205/kCModel1205"),
    BindGolden<CModel1203, kCModel1203>("CModel1203/kCModel1203"),
    BindGolden<CModel12FE, kCModel12FE>("CModel12FE/kCModel12FE"),
    BindGolden<CModel132D, kCModel132D>("CModel132D/kCModel132D"),
    BindGolden<CModel12CD, kCModel12CD>("CModel12CD/kCModel12CD"),
    BindGolden<CBoard230bModel, kCModel115A>("CBoard230bModel/kCModel115A"),
    BindGolden<CBoard230bModel, kCModel11CA>("CBoard230bModel/kCModel11CA"),
    BindGolden<CBoard230bModel, kCModel115C>("CBoard230bModel/kCModel115C"),
    BindGolden<CBoard230bModel, kCModel11CC>("CBoard230bModel/kCModel11CC"),
    BindGolden<CBoard230bModel, kCModel1162>("CBoard230bModel/kCModel1162"),
    BindGolden<CBoard230bModel, kCModel1176>("CBoard230bModel/kCModel1176"),
    BindGolden<CBoard230bModel, kCModel1178>("CBoard230bModel/kCModel1178"),
    BindGolden<CBoard230bModel, kCModel115E>("CBoard230bModel/kCModel115E"),
    BindGolden<CBoard230bModel, kCModel1160>("CBoard230bModel/kCModel1160"),
    BindGolden<CBoard230bModel, kCModel117A>("CBoard230bModel/kCModel117A"),
    BindGolden<CBoard230bModel, kCModel12DE>("CBoard230bModel/kCModel12DE"),
    BindGolden<CModel11A0, kCModel11A0>("CModel11A0/kCModel11A0"),
    BindGolden<CModel11A0, kCModel11A2>("CModel11A0/kCModel11A2"),
    BindGolden<CModel11A0, kCModel1112>("CModel11A0/kCModel1112"),
    BindGolden<CModel1156, kCModel1156>("CModel1156/kCModel1156"),
    BindGolden<CModel11EC, kCModel11EC>("CModel11EC/kCModel11EC"),
    BindGolden<CModel11EC, kCModel11E6>("CModel11EC/kCModel11E6"),
    BindGolden<CModel11C2, kCModel11C2>("CModel11C2/kCModel11C2"),
    BindGolden<CModel11C2, kCModelE317>("CModel11C2/kCModelE317"),
    BindGolden<CDirectSensorModel, kCModel1007>("CDirectSensorModel/kCModel1007"),
    BindGolden<CDirectSensorModel, kCModel10F6>("CDirectSensorModel/kCModel10F6"),
    BindGolden<CDirectSensorModel, kCModel100B>("CDirectSensorModel/kCModel100B"),
    BindGolden<CFrameMemory, kCModel14AE>("CFrameMemory/kCModel14AE"),
    BindGolden<CFrameMemory, kCModel14BC>("CFrameMemory/kCModel14BC"),
    BindGolden<CFrameMemory, kCModel1487>("CFrameMemory/kCModel1487"),
    BindGolden<CFrameMemory, kCModel14C8>("CFrameMemory/kCModel14C8"),
    BindGolden<CFrameMemory, kCModel14C2>("CFrameMemory/kCModel14C2"),
    BindGolden<CModel146F, kCModel146F>("CModel146F/kCModel146F"),
    BindGolden<CModel1495, kCModel1495>("CModel1495/kCModel1495"),
    BindGolden<CModel1495, kCModel1497>("CModel1495/kCModel1497"),
    BindGolden<CFrameMemory2210, kCModel14D0>("CFrameMemory2210/kCModel14D0"),
    BindGolden<CFrameMemory2210, kCModel14AB>("CFrameMemory2210/kCModel14AB"),
    BindGolden<CUncooled4640, kCModel1184>("CUncooled4640/kCModel1184"),
    BindGolden<CUncooled4640, kCModel1182>("CUncooled4640/kCModel1182"),
    BindGolden<CUncooled4640, kCModel1213>("CUncooled4640/kCModel1213"),
    BindGolden<CUncooled4640, kCModel1215>("CUncooled4640/kCModel1215"),
    BindGolden<CModel11C6, kCModel11C6>("CModel11C6/kCModel11C6"),
    BindGolden<CModel11C6, kCModel121E>("CModel11C6/kCModel121E"),
    BindGolden<CModel1330, kCModel1330>("CModel1330/kCModel1330"),
    BindGolden<CModel1330, kCModel13C1>("CModel1330/kCModel13C1"),
    BindGolden<CModel1330, kCModel11E4>("CModel1330/kCModel11E4"),
};

// Hands the whole array over, so a new entry above needs no change here. The line has to follow
// the array it names.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_b
