// The binding table of the uncooled camera models, group E: the driver class and row of every
// family key.
#include "catalogue/model_binding.h"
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
#include "models/common/make_camera.h"

namespace ostrel::models::uncooled_e {
namespace {

// Each entry pairs a family key with MakeCamera instantiated for one driver class and one row, so
// cameras that share a driver differ here only in the row. M13C6, M13B5 and M13D0 all run
// CPid13C6, and a change to CPid1519 reaches M1519, M14C4, M1431 and M1373. Some drivers come from
// groups C and D, such as CModel1455 for M13D4. Entries stand together by driver, not in key
// order: M13B5 follows M13C6, so a search that expects sorted keys would miss entries.
constexpr ModelBinding kUncooledEBindingRows[] = {
    {"M1339", MakeCamera<CPid1339, RowCPid1339>},
    {"M1361", MakeCamera<uncooled_d::CPid1359, RowCPid1361>},
    {"M1363", MakeCamera<uncooled_d::CPid1359, RowCPid1363>},
    {"M1386", MakeCamera<CPid1386, kRow1386>},
    {"M13C6", MakeCamera<CPid13C6, RowCPid13C6>},
    {"M13B5", MakeCamera<CPid13C6, RowCPid13B5>},
    {"M13D0", MakeCamera<CPid13C6, RowCPid13D0>},
    {"M13C8", MakeCamera<CPid13C8, kRow13c8>},
    {"M13CA", MakeCamera<CPid13CA, RowCPid13CA>},
    {"M13CC", MakeCamera<CPid13CA, RowCPid13CC>},
    {"M13CE", MakeCamera<CPid13CE, kRow13ce>},
    {"M1406", MakeCamera<CPid13CE, kRow1406>},
    {"M13D4", MakeCamera<uncooled_c::CModel1455, kRow13d4>},
    {"M140A", MakeCamera<uncooled_c::CModel1455, kRow140a>},
    {"M13D2", MakeCamera<uncooled_c::CModel1455, kRow13d2>},
    {"M13E2", MakeCamera<CPid13E2, kRow13E2>},
    {"M149D", MakeCamera<CPid13E2, kRow149D>},
    {"M13F6", MakeCamera<CPid13F6, RowCPid13F6>},
    {"M1408", MakeCamera<CPid1408, kRow1408>},
    {"M1467", MakeCamera<CPid1467, RowCPid1467>},
    {"M1519", MakeCamera<CPid1519, RowCPid1519>},
    {"M14C4", MakeCamera<CPid1519, RowCPid14C4>},
    {"M1431", MakeCamera<CPid1519, RowCPid1431>},
    {"M1373", MakeCamera<CPid1519, RowCPid1373>},
};

}  // namespace
}  // namespace ostrel::models::uncooled_e

namespace ostrel {
// The span holds only a pointer and a length, so the array must have static storage, as it does at
// namespace scope. The length comes from the array's type and follows added entries.
const std::span<const ModelBinding> kUncooledEBindings = models::uncooled_e::kUncooledEBindingRows;
}  // namespace ostrel
