// The binding table of group B of the other CMOS sensors' cameras: the driver class and
// row of every family key.
#include "catalogue/model_binding.h"
#include "models/cmos_b/cmosq_driver.h"
#include "models/cmos_b/model_1002.h"
#include "models/cmos_b/model_107d.h"
#include "models/cmos_b/model_113c.h"
#include "models/cmos_b/model_113e.h"
#include "models/cmos_b/model_1142.h"
#include "models/cmos_b/model_1148.h"
#include "models/cmos_b/model_1168.h"
#include "models/cmos_b/model_1186.h"
#include "models/cmos_b/model_1187.h"
#include "models/cmos_b/model_1189.h"
#include "models/cmos_b/model_11fc.h"
#include "models/cmos_b/model_1235.h"
#include "models/cmos_b/model_1236.h"
#include "models/cmos_b/model_1237.h"
#include "models/cmos_b/model_1238.h"
#include "models/cmos_b/model_1346.h"
#include "models/cmos_b/model_1380.h"
#include "models/cmos_b/model_3018.h"
#include "models/cmos_b/model_6121.h"
#include "models/cmos_b/model_a010.h"
#include "models/cmos_b/model_a014.h"
#include "models/cmos_b/model_a131.h"
#include "models/cmos_b/model_b310.h"
#include "models/cmos_b/model_c014.h"
#include "models/cmos_b/model_c310.h"
#include "models/cmos_b/model_c312.h"
#include "models/cmos_b/model_c510.h"
#include "models/cmos_b/model_c850.h"
#include "models/cmos_b/model_f132.h"
#include "models/cmos_b/model_f200.h"
#include "models/common/make_camera.h"

namespace ostrel::models::cmos_b {
namespace {

// Each row ties a family key to a factory that MakeCamera forms from a driver class and that
// family's row, so cameras that differ only in data share a class: M1002 to MB122 all use
// CModel1002. A key need not resemble its class: M1188 runs on CModelA010 and M1236 on
// cmos_a::CModel120F. The CmosQ entries name their row by a label that must match one in
// cmosq_driver.cpp exactly, since CmosQRowByLabel answers nullptr for an unknown label. MF200
// alone passes no row. No key occurs twice; a second entry would make the driver depend on how the
// table is searched.
constexpr ModelBinding kCmosBBindingRows[] = {
    {"M6130", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ01">>},
    {"M6200", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ02">>},
    {"M6201", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ03">>},
    {"M5002", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ04">>},
    {"M6310", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ05">>},
    {"M5003", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ06">>},
    {"M6511", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ07">>},
    {"M6510", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ08">>},
    {"M6518", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ09">>},
    {"M6800", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ10">>},
    {"M6801", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ11">>},
    {"M6900", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ12">>},
    {"M6901", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ13">>},
    {"M6010", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ14">>},
    {"M6014", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ15">>},
    {"M6B10", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ16">>},
    {"M0A12", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ17">>},
    {"M0A51", MakeCamera<CmosQDriver, RowByLabel<CmosQRowByLabel, "CmosQ18">>},
    {"M1002", MakeCamera<CModel1002, RowCModel1002>},
    {"M1004", MakeCamera<CModel1002, RowCModel1004>},
    {"M1003", MakeCamera<CModel1002, RowCModel1003>},
    {"MB133", MakeCamera<CModel1002, RowCModelB133>},
    {"MB134", MakeCamera<CModel1002, RowCModelB134>},
    {"MB135", MakeCamera<CModel1002, RowCModelB135>},
    {"MB121", MakeCamera<CModel1002, RowCModelB121>},
    {"MB124", MakeCamera<CModel1002, RowCModelB124>},
    {"MB123", MakeCamera<CModel1002, RowCModelB123>},
    {"MB122", MakeCamera<CModel1002, RowCModelB122>},
    {"M107D", MakeCamera<CModel107D, RowCModel107D>},
    {"M107C", MakeCamera<CModel107D, RowCModel107C>},
    {"M113C", MakeCamera<CModel113C, RowCModel113C>},
    {"M3016", MakeCamera<CModel113C, RowCModel3016>},
    {"M113E", MakeCamera<CModel113E, RowCModel113E>},
    {"M1142", MakeCamera<CModel1142, RowCModel1142>},
    {"M1148", MakeCamera<CModel1148, RowCModel1148>},
    {"MC010", MakeCamera<CModel1148, RowCModelC010>},
    {"M3010", MakeCamera<CModel1148, RowCModel3010>},
    {"M1168", MakeCamera<CModel1168, RowCModel1168>},
    {"M11C8", MakeCamera<CModel1168, RowCModel11C8>},
    {"M1186", MakeCamera<CModel1186, RowCModel1186>},
    {"MA310", MakeCamera<CModel1186, RowCModelA310>},
    {"MF310", MakeCamera<CModel1186, RowCModelF310>},
    {"MA312", MakeCamera<CModel1186, RowCModelA312>},
    {"M1187", MakeCamera<CModel1187, RowCModel1187>},
    {"MF510", MakeCamera<CModel1187, RowCModelF510>},
    {"M1189", MakeCamera<CModel1189, RowCModel1189>},
    {"M11FC", MakeCamera<CModel11FC, RowCModel11FC>},
    {"M1207", MakeCamera<CModel11FC, RowCModel1207>},
    {"M1235", MakeCamera<CModel1235, RowCModel1235>},
    {"M1236", MakeCamera<cmos_a::CModel120F, RowCModel1236>},
    {"M1237", MakeCamera<cmos_a::CModel123B, RowCModel1237>},
    {"M1238", MakeCamera<CModel1238, RowCModel1238>},
    {"M1346", MakeCamera<cmos_a::CModel1375, RowCModel1346>},
    {"M137B", MakeCamera<cmos_a::CModel1375, RowCModel137B>},
    {"M1392", MakeCamera<cmos_a::CModel1375, RowCModel1392>},
    {"M1399", MakeCamera<cmos_a::CModel1375, RowCModel1399>},
    {"M14C6", MakeCamera<cmos_a::CModel1375, RowCModel14C6>},
    {"M1380", MakeCamera<CModel1380, RowCModel1380>},
    {"M3018", MakeCamera<CModel3018, RowCModel3018>},
    {"M6121", MakeCamera<CModel6121, RowCModel6121>},
    {"MA010", MakeCamera<CModelA010, RowCModelA010>},
    {"MF010", MakeCamera<CModelA010, RowCModelF010>},
    {"MF800", MakeCamera<CModelA010, RowCModelF800>},
    {"MF900", MakeCamera<CModelA010, RowCModelF900>},
    {"M1188", MakeCamera<CModelA010, RowCModel1188>},
    {"MA014", MakeCamera<CModelA014, RowCModelA014>},
    {"MF014", MakeCamera<CModelA014, RowCModelF014>},
    {"MFC15", MakeCamera<CModelA014, RowCModelFC15>},
    {"MA131", MakeCamera<CModelA131, RowCModelA131>},
    {"M6131", MakeCamera<CModelA131, RowCModel6131>},
    {"MF130", MakeCamera<CModelA131, RowCModelF130>},
    {"M6035", MakeCamera<CModelA131, RowCModel6035>},
    {"MB310", MakeCamera<CModelB310, RowCModelB310>},
    {"MC014", MakeCamera<CModelC014, RowCModelC014>},
    {"M3014", MakeCamera<CModelC014, RowCModel3014>},
    {"M3BB4", MakeCamera<CModelC014, RowCModel3BB4>},
    {"MC310", MakeCamera<CModelC310, RowCModelC310>},
    {"M3310", MakeCamera<CModelC310, RowCModel3310>},
    {"M3312", MakeCamera<CModelC310, RowCModel3312>},
    {"MC312", MakeCamera<CModelC312, RowCModelC312>},
    {"M3314", MakeCamera<CModelC312, RowCModel3314>},
    {"MF312", MakeCamera<CModelC312, RowCModelF312>},
    {"MC510", MakeCamera<CModelC510, RowCModelC510>},
    {"M3510", MakeCamera<CModelC510, RowCModel3510>},
    {"MC850", MakeCamera<CModelC850, RowCModelC850>},
    {"M3850", MakeCamera<CModelC850, RowCModel3850>},
    {"MF132", MakeCamera<CModelF132, RowCModelF132>},
    {"M6122", MakeCamera<CModelF132, RowCModel6122>},
    {"MF200", MakeCamera<CModelF200>},
};

}  // namespace
}  // namespace ostrel::models::cmos_b

namespace ostrel {
// The span only views the array above and copies nothing. It takes its length from the array, so a
// new row needs no count changed here, and since the array has static storage the view stays valid
// for the whole run. Both are constant-initialised, so static constructors elsewhere can already
// read the table. It stands in ostrel, outside the unnamed namespace, because the array itself
// cannot be named from another source file.
const std::span<const ModelBinding> kCmosBBindings = models::cmos_b::kCmosBBindingRows;
}  // namespace ostrel
