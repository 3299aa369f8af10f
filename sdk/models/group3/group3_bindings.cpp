// The binding table of group 3's CM29 boards: the driver class and row of every family key.
#include "catalogue/model_binding.h"
#include "models/common/cm2901_driver.h"
#include "models/common/cm2902_driver.h"
#include "models/group3/cm2903_driver.h"
#include "models/group3/cm2904_driver.h"
#include "models/group3/cm2905_driver.h"
#include "models/group3/cm2906_driver.h"
#include "models/group3/cm2908_driver.h"
#include "models/common/cm2909_driver.h"
#include "models/group3/cm2910_driver.h"
#include "models/group3/cm2913_driver.h"
#include "models/group3/cm2917_driver.h"
#include "models/group3/cm2919_driver.h"
#include "models/common/cm2922_driver.h"
#include "models/common/make_camera.h"

namespace ostrel::models::group3 {
namespace {

constexpr ModelBinding kGroup3BindingRows[] = {
    {"M15B8", MakeCamera<Cm2901Driver, kCM2901>},
    {"M15D1", MakeCamera<Cm2902Driver, kCM2902>},
    {"M14FD", MakeCamera<Cm2903Driver, kCM2903>},
    {"M159E", MakeCamera<Cm2903Driver, kCM2907>},
    {"M1529", MakeCamera<Cm2904Driver, kCM2904>},
    {"M152D", MakeCamera<Cm2905Driver, kCM2905>},
    {"M1527", MakeCamera<Cm2906Driver, kCM2906>},
    {"M15CA", MakeCamera<Cm2908Driver, kCM2908>},
    {"M15C8", MakeCamera<Cm2909Driver, kCM2909>},
    {"M15AA", MakeCamera<Cm2909Driver, kCM2911>},
    {"M15A6", MakeCamera<Cm2909Driver, kCM2912>},
    {"M155A", MakeCamera<Cm2909Driver, kCM2915>},
    {"M15CC", MakeCamera<Cm2909Driver, kCM2916>},
    {"M15B6", MakeCamera<Cm2910Driver, kCM2910>},
    {"M155E", MakeCamera<Cm2913Driver, kCM2913>},
    {"M1531", MakeCamera<Cm2913Driver, kCM2920>},
    {"M1533", MakeCamera<Cm2913Driver, kCM2921>},
    {"M15BE", MakeCamera<Cm2917Driver, kCM2917>},
    {"M1562", MakeCamera<Cm2919Driver, kCM2914>},
    {"M1548", MakeCamera<Cm2919Driver, kCM2918>},
    {"M1535", MakeCamera<Cm2919Driver, kCM2919>},
    {"M1564", MakeCamera<Cm2922Driver, kCM2922>},
};

}  // namespace
}  // namespace ostrel::models::group3

namespace ostrel {
const std::span<const ModelBinding> kGroup3Bindings = models::group3::kGroup3BindingRows;
}  // namespace ostrel
