// The binding table of the cooled camera models, group C: the driver class and row of every family
// key.
#include "catalogue/model_binding.h"
#include "models/common/make_camera.h"
#include "models/common/sensor_3840.h"
#include "models/common/sensor_800.h"
#include "models/cooled_c/cooled_1920.h"
#include "models/cooled_c/cooled_2992.h"
#include "models/cooled_c/cooled_3200.h"
#include "models/cooled_c/sensor_1600.h"
#include "models/cooled_c/sensor_4128.h"
#include "models/cooled_c/sensor_4640.h"
#include "models/cooled_c/sensor_5280.h"
#include "models/cooled_c/sensor_5440.h"
#include "models/cooled_c/sensor_6224.h"
#include "models/cooled_c/sensor_8256.h"
#include "models/cooled_c/swir_burst.h"
#include "models/cooled_c/swir_family.h"
#include "models/cooled_c/swir_first.h"
#include "models/cooled_c/swir_fpga.h"

namespace ostrel::models::cooled_c {
namespace {

// Each entry ties a family key to a factory instantiated over a driver class and one row object.
// Keys can share a class and differ just by the row: M1308 and M130C both build a CCooledC06, the
// first over kC06 and the second over kC07. The row goes in as the object itself, not as a copy of
// its values, which is why this table can be constexpr while a header merely declares the row
// extern. A new key for an existing class needs a row and an entry, not a new class.
constexpr ModelBinding kCooledCBindingRows[] = {
    {"M14F7", MakeCamera<CCooledC04, kC04>},
    {"M14F5", MakeCamera<CCooledC04, kC05>},
    {"M1416", MakeCamera<CCooledC08, kC08>},
    {"M1414", MakeCamera<CCooledC08, kC09>},
    {"M1308", MakeCamera<CCooledC06, kC06>},
    {"M130C", MakeCamera<CCooledC06, kC07>},
    {"M14EF", MakeCamera<CCooledC02, kC02>},
    {"M14ED", MakeCamera<CCooledC02, kC03>},
    {"M1310", MakeCamera<CCooledC23, kC23>},
    {"M1447", MakeCamera<CCooledC24, kC24>},
    {"M1437", MakeCamera<CCooledC10, kC10>},
    {"M140E", MakeCamera<CCooledC10, kC11>},
    {"M12D4", MakeCamera<CCooled4640, kCCooledC25>},
    {"M1471", MakeCamera<CCooledC14, kC14>},
    {"M141A", MakeCamera<CCooledC12, kC12>},
    {"M1418", MakeCamera<CCooledC12, kC13>},
    {"M1412", MakeCamera<CCooledC15, kC15>},
    {"M1410", MakeCamera<CCooledC15, kC16>},
    {"M13EA", MakeCamera<CCooledC01, kC01>},
    {"M1306", MakeCamera<CCooled8256, kCCooledC26>},
    {"M140C", MakeCamera<CCooled8256, kCCooledC27>},
    {"M14E9", MakeCamera<CCooledC19, kC19>},
    {"M14E7", MakeCamera<CCooledC19, kC22>},
    {"M13F8", MakeCamera<CCooledC17, kC17>},
    {"M138A", MakeCamera<CCooledC17, kC29>},
    {"M144B", MakeCamera<CCooledC17, kC21>},
    {"M13BF", MakeCamera<CCooledC17, kC20>},
    {"M1332", MakeCamera<CCooledC28, kC28>},
    {"M1592", MakeCamera<CCooledC18, kC18>},
};

}  // namespace
}  // namespace ostrel::models::cooled_c

namespace ostrel {
// The span copies nothing: it holds the address and length of the static table above and takes the
// count from the array, so an added entry needs no change here.
const std::span<const ModelBinding> kCooledCBindings = models::cooled_c::kCooledCBindingRows;
}  // namespace ostrel
