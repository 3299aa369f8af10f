// The binding table of the camera models with on-camera image processing: the driver class and row
// of every family key.
#include "catalogue/model_binding.h"
#include "models/onboard_isp/chip_1252_isp.h"
#include "models/onboard_isp/chip_183a_isp.h"
#include "models/onboard_isp/chip_230b_isp.h"
#include "models/onboard_isp/chip_250a_isp.h"
#include "models/onboard_isp/chip_264a_isp.h"
#include "models/common/chip_294a_isp.h"
#include "models/onboard_isp/chip_334b_isp.h"
#include "models/onboard_isp/cmodel_13ad.h"
#include "models/common/cmodel_294a.h"
#include "models/common/io_line_isp.h"
#include "models/onboard_isp/oc01.h"
#include "models/common/oc02.h"
#include "models/onboard_isp/oc05.h"
#include "models/onboard_isp/oc13.h"
#include "models/onboard_isp/oc16_oc23.h"
#include "models/onboard_isp/oc17_oc18.h"
#include "models/onboard_isp/oc20.h"
#include "models/onboard_isp/oc21.h"
#include "models/onboard_isp/oc22.h"
#include "models/common/make_camera.h"

namespace ostrel::models::onboard_isp {
namespace {

constexpr ModelBinding kOnboardIspBindingRows[] = {
    {"M128D", MakeCamera<COc12xx, kOc26>},
    {"M1252", MakeCamera<COc12xx, kOc27>},
    {"M1254", MakeCamera<COc12xx, kOc29>},
    {"M1122", MakeCamera<COc183a, kOc28>},
    {"M1328", MakeCamera<COc183a, kOc30>},
    {"M111A", MakeCamera<C230bIsp, kOc09>},
    {"M1217", MakeCamera<C230bIsp, kOc10>},
    {"M134B", MakeCamera<C230bIsp, kOc11>},
    {"M111C", MakeCamera<uncooled_a::CUa250a, kOc06>},
    {"M116A", MakeCamera<uncooled_a::CUa250a, kOc19>},
    {"M118A", MakeCamera<uncooled_a::CUa250a, kOc24>},
    {"M1138", MakeCamera<uncooled_a::CUa264a, kOc04>},
    {"M114C", MakeCamera<uncooled_a::CUa264a, kOc07>},
    {"M1314", MakeCamera<COc12, kOc12>},
    {"M1304", MakeCamera<COc03, kOc03>},
    {"M11FA", MakeCamera<COc03, kOc14>},
    {"M12CB", MakeCamera<COc03, kOc15>},
    {"M1256", MakeCamera<COc12xx, kCModel1256>},
    {"M13AD", MakeCamera<C13AD, kCModel13AD>},
    {"M1312", MakeCamera<CModel294a, kCModel1312>},
    {"M1324", MakeCamera<CModel294a, kCModel1324>},
    {"M1300", MakeCamera<CModel294a, kCModel1300>},
    {"M1322", MakeCamera<CModel294a, kCModel1322>},
    {"M138E", MakeCamera<CModel294a, kCModel138E>},
    {"M14B0", MakeCamera<COcIoLine, kOc08>},
    {"M14B4", MakeCamera<COcIoLine, kOc25>},
    {"M14B8", MakeCamera<COcIoLine, kOc31>},
    {"M11D0", MakeCamera<COc01, kOc01>},
    {"M11C0", MakeCamera<COc02, kOc02>},
    {"M113A", MakeCamera<COc05, kOc05>},
    {"M116C", MakeCamera<COc13, kOc13>},
    {"M1388", MakeCamera<CPairSensor, kOc16>},
    {"M14CA", MakeCamera<CPairSensor, kOc23>},
    {"M13A9", MakeCamera<CPairSensor, kOc17>},
    {"M14A9", MakeCamera<CPairSensor, kOc18>},
    {"M12C7", MakeCamera<COc20, kOc20>},
    {"M1134", MakeCamera<COc21, kOc21>},
    {"M132B", MakeCamera<COc22, kOc22>},
};

}  // namespace
}  // namespace ostrel::models::onboard_isp

namespace ostrel {
const std::span<const ModelBinding> kOnboardIspBindings = models::onboard_isp::kOnboardIspBindingRows;
}  // namespace ostrel
