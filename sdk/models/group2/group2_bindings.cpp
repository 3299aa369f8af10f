// The binding table of group 2's CM28 boards: the driver class and row of every family key.
#include "catalogue/model_binding.h"
#include "models/group2/cm2801_driver.h"
#include "models/group2/cm2802_driver.h"
#include "models/common/cm2804_driver.h"
#include "models/common/cm2805_driver.h"
#include "models/group2/cm2806_driver.h"
#include "models/common/cm2807_driver.h"
#include "models/common/cm2809_driver.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cm2812_driver.h"
#include "models/common/cm2814_driver.h"
#include "models/group2/cm2818_driver.h"
#include "models/group2/cm2819_driver.h"
#include "models/common/make_camera.h"

namespace ostrel::models::group2 {
namespace {

// Boards that differ only in their values share a driver class and are told apart by the row given
// to MakeCamera: M1542, M154E, M1544 and M1550 all run Cm2814Driver. A key paired with the wrong
// row still compiles if the row's type fits, so check both when adding a line.
constexpr ModelBinding kGroup2BindingRows[] = {
    {"M156C", MakeCamera<CM2801, Cm2801FrameRow>},
    {"M1565", MakeCamera<CM2802, kCM2802>},
    {"M1567", MakeCamera<CM2802, kCM2803>},
    {"M156A", MakeCamera<Cm2804Driver, kCm2804>},
    {"M15A4", MakeCamera<Cm2805Driver, kRowCM2805>},
    {"M15C6", MakeCamera<Cm2806Driver, kCM2806>},
    {"M15AE", MakeCamera<Cm2807Driver, kCM2807>},
    {"M15B0", MakeCamera<Cm2807Driver, kCM2808>},
    {"M15A8", MakeCamera<Cm2809Driver, kCm2809>},
    {"M15A2", MakeCamera<Cm2809Driver, kCm2810>},
    {"M1537", MakeCamera<Cm2811Driver, kCm2811>},
    {"M152B", MakeCamera<Cm2811Driver, kCm2813>},
    {"M154A", MakeCamera<Cm2812Driver, kCm2812>},
    {"M1542", MakeCamera<Cm2814Driver, kCm2814>},
    {"M154E", MakeCamera<Cm2814Driver, kCm2815>},
    {"M1544", MakeCamera<Cm2814Driver, kCm2816>},
    {"M1550", MakeCamera<Cm2814Driver, kCm2817>},
    {"M151C", MakeCamera<Cm2818Driver, kCm2818>},
    {"M158F", MakeCamera<Cm2819Driver, kCm2819>},
};

}  // namespace
}  // namespace ostrel::models::group2

namespace ostrel {
// The span takes its length from the array, so a new row needs no count changed. It only points at
// the array, which has static storage and so outlives its users.
const std::span<const ModelBinding> kGroup2Bindings = models::group2::kGroup2BindingRows;
}  // namespace ostrel
