// The binding table of the cooled camera models, group D: the driver class and row of every family
// key.
#include "catalogue/model_binding.h"
#include "models/common/family_2048_variant_1.h"
#include "models/common/family_2048_variant_2.h"
#include "models/common/family_2048_variant_3.h"
#include "models/common/hdr_2048.h"
#include "models/common/make_camera.h"
#include "models/cooled_d/cd14.h"
#include "models/cooled_d/colour_6064.h"
#include "models/cooled_d/large_9568.h"
#include "models/cooled_d/large_sensor.h"

namespace ostrel::models::cooled_d {
namespace {

// Ties each family key to a MakeCamera instantiation that fixes both driver class and row at
// compile time. Several keys can share one class and differ only by row: M12E8 and M12EA both
// build CCooledD12, but M12EA passes kD13, whose mono flag switches that driver to its monochrome
// paths.
constexpr ModelBinding kCooledDBindingRows[] = {
    {"M138C", MakeCamera<CCd14, kCd14>},
    {"M12EC", MakeCamera<CCooledD11, kD11>},
    {"M14A5", MakeCamera<CCooledD07, kD07>},
    {"M12E8", MakeCamera<CCooledD12, kD12>},
    {"M12EA", MakeCamera<CCooledD12, kD13>},
    {"M1507", MakeCamera<CCooledD04, kD04>},
    {"M1594", MakeCamera<CCooledD04, kD05>},
    {"M1515", MakeCamera<CCooledD04, kD06>},
    {"M13C4", MakeCamera<CCooledD01, kD01>},
    {"M12EE", MakeCamera<CCooledD08, kD08>},
    {"M13D6", MakeCamera<CCooledD02, kD02>},
    {"M12F0", MakeCamera<CCooledD09, kD09>},
    {"M13D8", MakeCamera<CCooledD03, kD03>},
    {"M12F2", MakeCamera<CCooledD10, kD10>},
};

}  // namespace
}  // namespace ostrel::models::cooled_d

namespace ostrel {
// The span only views the array, which has static storage, so the view stays valid for the whole
// run.
const std::span<const ModelBinding> kCooledDBindings = models::cooled_d::kCooledDBindingRows;
}  // namespace ostrel
