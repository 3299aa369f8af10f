// The binding table of the uncooled camera models, group B: the driver class and row of every
// family key.
#include "catalogue/model_binding.h"
#include "models/uncooled_b/direct_sensor_model.h"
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
#include "models/uncooled_b/model_12cd.h"
#include "models/uncooled_b/model_12de.h"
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
#include "models/common/make_camera.h"

namespace ostrel::models::uncooled_b {
namespace {

constexpr ModelBinding kUncooledBBindingRows[] = {
    {"M1007", MakeCamera<CDirectSensorModel, kCModel1007>},
    {"M10F6", MakeCamera<CDirectSensorModel, kCModel10F6>},
    {"M100B", MakeCamera<CDirectSensorModel, kCModel100B>},
    {"M1104", MakeCamera<CModel1104, kCModel1104>},
    {"M1102", MakeCamera<CModel1104, kCModel1102>},
    {"M1158", MakeCamera<CModel1104, kCModel1158>},
    {"M1156", MakeCamera<CModel1156, kCModel1156>},
    {"M115A", MakeCamera<CBoard230bModel, kCModel115A>},
    {"M11CA", MakeCamera<CBoard230bModel, kCModel11CA>},
    {"M115C", MakeCamera<CBoard230bModel, kCModel115C>},
    {"M11CC", MakeCamera<CBoard230bModel, kCModel11CC>},
    {"M115E", MakeCamera<CBoard230bModel, kCModel115E>},
    {"M1160", MakeCamera<CBoard230bModel, kCModel1160>},
    {"M117A", MakeCamera<CBoard230bModel, kCModel117A>},
    {"M1162", MakeCamera<CBoard230bModel, kCModel1162>},
    {"M1176", MakeCamera<CBoard230bModel, kCModel1176>},
    {"M1178", MakeCamera<CBoard230bModel, kCModel1178>},
    {"M1184", MakeCamera<CUncooled4640, kCModel1184>},
    {"M1182", MakeCamera<CUncooled4640, kCModel1182>},
    {"M119C", MakeCamera<CModel119C, kCModel119C>},
    {"M1009", MakeCamera<CModel119C, kCModel1009>},
    {"M100A", MakeCamera<CModel119C, kCModel100A>},
    {"M1008", MakeCamera<CModel119C, kCModel1008>},
    {"M11A0", MakeCamera<CModel11A0, kCModel11A0>},
    {"M11A2", MakeCamera<CModel11A0, kCModel11A2>},
    {"M1112", MakeCamera<CModel11A0, kCModel1112>},
    {"M11C2", MakeCamera<CModel11C2, kCModel11C2>},
    {"ME317", MakeCamera<CModel11C2, kCModelE317>},
    {"M11C6", MakeCamera<CModel11C6, kCModel11C6>},
    {"M121E", MakeCamera<CModel11C6, kCModel121E>},
    {"M11EC", MakeCamera<CModel11EC, kCModel11EC>},
    {"M11E6", MakeCamera<CModel11EC, kCModel11E6>},
    {"M1205", MakeCamera<CModel1205, kCModel1205>},
    {"M1203", MakeCamera<CModel1203, kCModel1203>},
    {"M1213", MakeCamera<CUncooled4640, kCModel1213>},
    {"M1215", MakeCamera<CUncooled4640, kCModel1215>},
    {"M12AF", MakeCamera<CModel12AF, kCModel12AF>},
    {"M12D6", MakeCamera<CModel12D6, kCModel12D6>},
    {"M12CD", MakeCamera<CModel12CD, kCModel12CD>},
    {"M12DE", MakeCamera<CBoard230bModel, kCModel12DE>},
    {"M12FA", MakeCamera<CModel12FA, kCModel12FA>},
    {"M12F4", MakeCamera<CModel12F4, kCModel12F4>},
    {"M12FC", MakeCamera<CModel12FC, kCModel12FC>},
    {"M12FE", MakeCamera<CModel12FE, kCModel12FE>},
    {"M1302", MakeCamera<CModel1302, kCModel1302>},
    {"M132D", MakeCamera<CModel132D, kCModel132D>},
    {"M1330", MakeCamera<CModel1330, kCModel1330>},
    {"M13C1", MakeCamera<CModel1330, kCModel13C1>},
    {"M11E4", MakeCamera<CModel1330, kCModel11E4>},
    {"M146F", MakeCamera<CModel146F, kCModel146F>},
    {"M1487", MakeCamera<CFrameMemory, kCModel1487>},
    {"M1495", MakeCamera<CModel1495, kCModel1495>},
    {"M1497", MakeCamera<CModel1495, kCModel1497>},
    {"M14AE", MakeCamera<CFrameMemory, kCModel14AE>},
    {"M14BC", MakeCamera<CFrameMemory, kCModel14BC>},
    {"M14C2", MakeCamera<CFrameMemory, kCModel14C2>},
    {"M14C8", MakeCamera<CFrameMemory, kCModel14C8>},
    {"M14D0", MakeCamera<CFrameMemory2210, kCModel14D0>},
    {"M14AB", MakeCamera<CFrameMemory2210, kCModel14AB>},
};

}  // namespace
}  // namespace ostrel::models::uncooled_b

namespace ostrel {
const std::span<const ModelBinding> kUncooledBBindings = models::uncooled_b::kUncooledBBindingRows;
}  // namespace ostrel
