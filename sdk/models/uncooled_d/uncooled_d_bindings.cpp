// The binding table of the uncooled camera models, group D: the driver class and row of every
// family key.
#include "catalogue/model_binding.h"
#include "models/common/model_1522.h"
#include "models/uncooled_d/model_12a3.h"
#include "models/common/model_12a7.h"
#include "models/uncooled_d/model_1335.h"
#include "models/uncooled_d/model_1337.h"
#include "models/uncooled_d/model_134d.h"
#include "models/common/model_1359.h"
#include "models/common/model_13b3.h"
#include "models/common/model_1479.h"
#include "models/uncooled_d/model_148f.h"
#include "models/uncooled_d/model_14cc.h"
#include "models/uncooled_d/model_14dd.h"
#include "models/uncooled_d/model_14f9.h"
#include "models/common/make_camera.h"

namespace ostrel::models::uncooled_d {
namespace {

constexpr ModelBinding kUncooledDBindingRows[] = {
    {"M12A3", MakeCamera<CPid12A3, RowCPid12A3>},
    {"M14E1", MakeCamera<CPid14E1, RowCPid14E1>},
    {"M12A1", MakeCamera<CPid12A3, RowCPid12A1>},
    {"M12A7", MakeCamera<CPid12A7, RowCPid12A7>},
    {"M1335", MakeCamera<CPid1335, RowCPid1335>},
    {"M1337", MakeCamera<CPid1337, RowCPid1337>},
    {"M134D", MakeCamera<CPid1359, RowCPid134D>},
    {"M134F", MakeCamera<CPid1359, RowCPid134F>},
    {"M1359", MakeCamera<CPid1359, RowCPid1359>},
    {"M135B", MakeCamera<CPid1359, RowCPid135B>},
    {"M13B3", MakeCamera<CPid13B3, kCUd07>},
    {"M14C0", MakeCamera<CPid13B3, kCUd08>},
    {"M13B1", MakeCamera<CPid13B3, kCUd09>},
    {"M14BE", MakeCamera<CPid13B3, kCUd10>},
    {"M1479", MakeCamera<CPid1479, kRow1479>},
    {"M1477", MakeCamera<CPid1479, kRow1477>},
    {"M148F", MakeCamera<CPid148F, kCUd12>},
    {"M1402", MakeCamera<CPid148F, kCUd13>},
    {"M148D", MakeCamera<CPid148F, kCUd14>},
    {"M1404", MakeCamera<CPid148F, kCUd11>},
    {"M14CC", MakeCamera<ostrel::models::uncooled_c::CModel1522, RowCPid14CC>},
    {"M14CE", MakeCamera<CPid14CE, RowCPid14CE>},
    {"M14DD", MakeCamera<CPid14DD, kCUd15>},
    {"M14DB", MakeCamera<CPid14DD, kCUd16>},
    {"M14F9", MakeCamera<CPid14F9, RowCPid14F9>},
};

}  // namespace
}  // namespace ostrel::models::uncooled_d

namespace ostrel {
const std::span<const ModelBinding> kUncooledDBindings = models::uncooled_d::kUncooledDBindingRows;
}  // namespace ostrel
