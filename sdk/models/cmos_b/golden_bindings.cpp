// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include <string>

#include "models/frame/golden_runner.h"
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

namespace ostrel::models::cmos_b {
namespace {

using ostrel::testing::BindGolden;
using ostrel::testing::RowLabelled;

// F200 is made without a row; the runner's cases give every driver one.
struct NoRowF200 {};
const NoRowF200 kNoRowF200{};
class GoldenF200 : public CModelF200 {
 public:
  GoldenF200(const NoRowF200&, const ModelRecord* model, Implcfg* config, const std::string& path)
      : CModelF200(model, config, path) {}
};

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel1235, RowCModel1235>("CModel1235/RowCModel1235"),
    BindGolden<cmos_a::CModel120F, RowCModel1236>("CModel120F/RowCModel1236"),
    BindGolden<cmos_a::CModel123B, RowCModel1237>("CModel123B/RowCModel1237"),
    BindGolden<cmos_a::CModel1375, RowCModel1346>("CModel1375/RowCModel1346"),
    BindGolden<cmos_a::CModel1375, RowCModel137B>("CModel1375/RowCModel137B"),
    BindGolden<cmos_a::CModel1375, RowCModel1392>("CModel1375/RowCModel1392"),
    BindGolden<cmos_a::CModel1375, RowCModel1399>("CModel1375/RowCModel1399"),
    BindGolden<cmos_a::CModel1375, RowCModel14C6>("CModel1375/RowCModel14C6"),
    BindGolden<CModel1238, RowCModel1238>("CModel1238/RowCModel1238"),
    BindGolden<CModel6121, RowCModel6121>("CModel6121/RowCModel6121"),
    BindGolden<CModel1142, RowCModel1142>("CModel1142/RowCModel1142"),
    BindGolden<CModel3018, RowCModel3018>("CModel3018/RowCModel3018"),
    BindGolden<CModel1187, RowCModel1187>("CModel1187/RowCModel1187"),
    BindGolden<CModel1187, RowCModelF510>("CModel1187/RowCModelF510"),
    BindGolden<CModelC510, RowCModelC510>("CModelC510/RowCModelC510"),
    BindGolden<CModelC510, RowCModel3510>("CModelC510/RowCModel3510"),
    BindGolden<CModelA014, RowCModelA014>("CModelA014/RowCModelA014"),
    BindGolden<CModelA014, RowCModelF014>("CModelA014/RowCModelF014"),
    BindGolden<CModelA014, RowCModelFC15>("CModelA014/RowCModelFC15"),
    BindGolden<CModel1148, RowCModel1148>("CModel1148/RowCModel1148"),
    BindGolden<CModel1148, RowCModelC010>("CModel1148/RowCModelC010"),
    BindGolden<CModel1148, RowCModel3010>("CModel1148/RowCModel3010"),
    BindGolden<CModel11FC, RowCModel11FC>("CModel11FC/RowCModel11FC"),
    BindGolden<CModel11FC, RowCModel1207>("CModel11FC/RowCModel1207"),
    BindGolden<CModelF132, RowCModelF132>("CModelF132/RowCModelF132"),
    BindGolden<CModelF132, RowCModel6122>("CModelF132/RowCModel6122"),
    BindGolden<CModelC310, RowCModelC310>("CModelC310/RowCModelC310"),
    BindGolden<CModelC310, RowCModel3310>("CModelC310/RowCModel3310"),
    BindGolden<CModelC312, RowCModelC312>("CModelC312/RowCModelC312"),
    BindGolden<CModelC312, RowCModel3314>("CModelC312/RowCModel3314"),
    BindGolden<CModelC312, RowCModelF312>("CModelC312/RowCModelF312"),
    BindGolden<CModel107D, RowCModel107D>("CModel107D/RowCModel107D"),
    BindGolden<CModel107D, RowCModel107C>("CModel107D/RowCModel107C"),
    BindGolden<CModel1189, RowCModel1189>("CModel1189/RowCModel1189"),
    BindGolden<CModel113C, RowCModel113C>("CModel113C/RowCModel113C"),
    BindGolden<CModel113C, RowCModel3016>("CModel113C/RowCModel3016"),
    BindGolden<CModel1002, RowCModel1002>("CModel1002/RowCModel1002"),
    BindGolden<CModel1002, RowCModel1004>("CModel1002/RowCModel1004"),
    BindGolden<CModel1002, RowCModel1003>("CModel1002/RowCModel1003"),
    BindGolden<CModel1002, RowCModelB133>("CModel1002/RowCModelB133"),
    BindGolden<CModel1002, RowCModelB134>("CModel1002/RowCModelB134"),
    BindGolden<CModel1002, RowCModelB135>("CModel1002/RowCModelB135"),
    BindGolden<CModel1002, RowCModelB121>("CModel1002/RowCModelB121"),
    BindGolden<CModel1002, RowCModelB124>("CModel1002/RowCModelB124"),
    BindGolden<CModel1002, RowCModelB123>("CModel1002/RowCModelB123"),
    BindGolden<CModel1002, RowCModelB122>("CModel1002/RowCModelB122"),
    BindGolden<CModel1380, RowCModel1380>("CModel1380/RowCModel1380"),
    BindGolden<CModelA131, RowCModelA131>("CModelA131/RowCModelA131"),
    BindGolden<CModelA131, RowCModel6131>("CModelA131/RowCModel6131"),
    BindGolden<CModelA131, RowCModelF130>("CModelA131/RowCModelF130"),
    BindGolden<CModelA131, RowCModel6035>("CModelA131/RowCModel6035"),
    BindGolden<CModelC850, RowCModelC850>("CModelC850/RowCModelC850"),
    BindGolden<CModelC850, RowCModel3850>("CModelC850/RowCModel3850"),
    BindGolden<CModel1168, RowCModel1168>("CModel1168/RowCModel1168"),
    BindGolden<CModel1168, RowCModel11C8>("CModel1168/RowCModel11C8"),
    BindGolden<CModel113E, RowCModel113E>("CModel113E/RowCModel113E"),
    BindGolden<CModelA010, RowCModelA010>("CModelA010/RowCModelA010"),
    BindGolden<CModelA010, RowCModelF010>("CModelA010/RowCModelF010"),
    BindGolden<CModelA010, RowCModelF800>("CModelA010/RowCModelF800"),
    BindGolden<CModelA010, RowCModelF900>("CModelA010/RowCModelF900"),
    BindGolden<CModelA010, RowCModel1188>("CModelA010/RowCModel1188"),
    BindGolden<CModelC310, RowCModel3312>("CModelC310/RowCModel3312"),
    BindGolden<CModelB310, RowCModelB310>("CModelB310/RowCModelB310"),
    BindGolden<CModel1186, RowCModel1186>("CModel1186/RowCModel1186"),
    BindGolden<CModel1186, RowCModelA310>("CModel1186/RowCModelA310"),
    BindGolden<CModel1186, RowCModelF310>("CModel1186/RowCModelF310"),
    BindGolden<CModel1186, RowCModelA312>("CModel1186/RowCModelA312"),
    BindGolden<GoldenF200, kNoRowF200>("CModelF200/none"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ01">>("CmosQDriver/CmosQ01"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ02">>("CmosQDriver/CmosQ02"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ03">>("CmosQDriver/CmosQ03"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ04">>("CmosQDriver/CmosQ04"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ05">>("CmosQDriver/CmosQ05"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ06">>("CmosQDriver/CmosQ06"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ07">>("CmosQDriver/CmosQ07"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ08">>("CmosQDriver/CmosQ08"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ09">>("CmosQDriver/CmosQ09"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ10">>("CmosQDriver/CmosQ10"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ11">>("CmosQDriver/CmosQ11"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ12">>("CmosQDriver/CmosQ12"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ13">>("CmosQDriver/CmosQ13"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ14">>("CmosQDriver/CmosQ14"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ15">>("CmosQDriver/CmosQ15"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ16">>("CmosQDriver/CmosQ16"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ17">>("CmosQDriver/CmosQ17"),
    BindGolden<CmosQDriver, RowLabelled<CmosQRowByLabel, "CmosQ18">>("CmosQDriver/CmosQ18"),
    BindGolden<CModelC014, RowCModelC014>("CModelC014/RowCModelC014"),
    BindGolden<CModelC014, RowCModel3014>("CModelC014/RowCModel3014"),
    BindGolden<CModelC014, RowCModel3BB4>("CModelC014/RowCModel3BB4"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cmos_b
