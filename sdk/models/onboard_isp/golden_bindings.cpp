// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include <cstdint>

#include "models/frame/golden_runner.h"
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

namespace ostrel::models::onboard_isp {
namespace {

using ostrel::testing::BindGolden;

}  // namespace

// Oc22's exposure of a whole number of lines: the time, in microseconds, that the sensor
// takes as that many lines at its line length (the frame length 22 lines past it).
void AddGoldenSteps(ostrel::testing::GoldenStepTable<COc22>& table) {
  // The step takes one argument, the line count that the lambda reads as a[0]. The line length is
  // read from the driver when the step runs, so a speed or depth change earlier in a scenario
  // alters the time that the same count gives.
  table.Add("exposure-lines", 1, [](COc22& d, ostrel::testing::GoldenArgs a) {
    // The product is widened to 64 bits before it is multiplied, so it cannot wrap at 32 bits; the
    // quotient is then narrowed to uint32_t. Adding 479 before dividing by 480 rounds up to a
    // whole microsecond. With a line length of 960, 10 lines give 9600 + 1936 = 11536, and (11536
    // + 479) / 480 = 25 us; plain division would give 24 us, which is 11520 and so 16 short.
    return ostrel::testing::GoldenResult(
        d.SetExpoTimeInternal(uint32_t((uint64_t(a[0]) * d.line_length() + 1936 + 479) / 480)));
  });
}

namespace {

// The class and row are template arguments, while the key is a separate string that the compiler
// does not check against them, so a rename has to change both, and the scenarios that use the key.
// Keys leave out the namespace: uncooled_a::CUa264a over kOc04 is "CUa264a/kOc04". A class that
// serves several rows needs an entry for each.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CPairSensor, kOc16>("CPairSensor/kOc16"),
    BindGolden<CPairSensor, kOc23>("CPairSensor/kOc23"),
    BindGolden<CPairSensor, kOc17>("CPairSensor/kOc17"),
    BindGolden<CPairSensor, kOc18>("CPairSensor/kOc18"),
    BindGolden<COc21, kOc21>("COc21/kOc21"),
    BindGolden<COc05, kOc05>("COc05/kOc05"),
    BindGolden<COc03, kOc03>("COc03/kOc03"),
    BindGolden<COc03, kOc14>("COc03/kOc14"),
    BindGolden<COc03, kOc15>("COc03/kOc15"),
    BindGolden<COc12xx, kOc26>("COc12xx/kOc26"),
    BindGolden<COc12xx, kOc27>("COc12xx/kOc27"),
    BindGolden<COc12xx, kOc29>("COc12xx/kOc29"),
    BindGolden<COc12xx, kCModel1256>("COc12xx/kCModel1256"),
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
    BindGolden<uncooled_a::CUa264a, kOc04>("CUa264a/kOc04"),
    BindGolden<uncooled_a::CUa264a, kOc07>("CUa264a/kOc07"),
    BindGolden<COc01, kOc01>("COc01/kOc01"),
    BindGolden<COc02, kOc02>("COc02/kOc02"),
    BindGolden<COc183a, kOc28>("COc183a/kOc28"),
    BindGolden<COc183a, kOc30>("COc183a/kOc30"),
    BindGolden<C230bIsp, kOc09>("C230bIsp/kOc09"),
    BindGolden<C230bIsp, kOc10>("C230bIsp/kOc10"),
    BindGolden<C230bIsp, kOc11>("C230bIsp/kOc11"),
    BindGolden<uncooled_a::CUa250a, kOc06>("CUa250a/kOc06"),
    BindGolden<uncooled_a::CUa250a, kOc19>("CUa250a/kOc19"),
    BindGolden<uncooled_a::CUa250a, kOc24>("CUa250a/kOc24"),
    BindGolden<COc22, kOc22>("COc22/kOc22"),
};

// The array has internal linkage, so this has to stay in the same source file, below the
// definition.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::onboard_isp
