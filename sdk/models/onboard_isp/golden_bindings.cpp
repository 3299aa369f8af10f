// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/onboard_isp/chip_1252_isp.h"
#include "models/onboard_isp/chip_264a_isp.h"
#include "models/onboard_isp/chip_294a_isp.h"
#include "models/onboard_isp/chip_334b_isp.h"
#include "models/onboard_isp/cmodel_1256.h"
#include "models/onboard_isp/cmodel_13ad.h"
#include "models/onboard_isp/cmodel_294a.h"
#include "models/onboard_isp/io_line_isp.h"
#include "models/onboard_isp/oc05.h"
#include "models/onboard_isp/oc13.h"
#include "models/onboard_isp/oc16_oc23.h"
#include "models/onboard_isp/oc17_oc18.h"
#include "models/onboard_isp/oc20.h"
#include "models/onboard_isp/oc21.h"

namespace ostrel::models::onboard_isp {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<COc16, kOc16>("COc16/kOc16"),
    BindGolden<COc16, kOc23>("COc16/kOc23"),
    BindGolden<COc17, kOc17>("COc17/kOc17"),
    BindGolden<COc17, kOc18>("COc17/kOc18"),
    BindGolden<COc21, kOc21>("COc21/kOc21"),
    BindGolden<COc05, kOc05>("COc05/kOc05"),
    BindGolden<COc03, kOc03>("COc03/kOc03"),
    BindGolden<COc03, kOc14>("COc03/kOc14"),
    BindGolden<COc03, kOc15>("COc03/kOc15"),
    BindGolden<COc12xx, kOc26>("COc12xx/kOc26"),
    BindGolden<COc12xx, kOc27>("COc12xx/kOc27"),
    BindGolden<COc12xx, kOc29>("COc12xx/kOc29"),
    BindGolden<CModel1256, kCModel1256>("CModel1256/kCModel1256"),
    BindGolden<COcIoLine, kOc08>("COcIoLine/kOc08"),
    BindGolden<COcIoLine, kOc25>("COcIoLine/kOc25"),
    BindGolden<COcIoLine, kOc31>("COcIoLine/kOc31"),
    BindGolden<COc13, kOc13>("COc13/kOc13"),
    BindGolden<CModel294a, kCModel1312>("CModel294a/kCModel1312"),
    BindGolden<CModel294a, kCModel1324>("CModel294a/kCModel1324"),
    BindGolden<CModel294a, kCModel1300>("CModel294a/kCModel1300"),
    BindGolden<CModel294a, kCModel1322>("CModel294a/kCModel1322"),
    BindGolden<CModel294a, kCModel138E>("CModel294a/kCModel138E"),
    BindGolden<COc20, kOc20>("COc20/kOc20"),
    BindGolden<COc12, kOc12>("COc12/kOc12"),
    BindGolden<C13AD, kCModel13AD>("C13AD/kCModel13AD"),
    BindGolden<COc264a, kOc04>("COc264a/kOc04"),
    BindGolden<COc264a, kOc07>("COc264a/kOc07"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::onboard_isp
