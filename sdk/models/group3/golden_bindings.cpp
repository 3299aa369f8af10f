// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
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

namespace ostrel::models::group3 {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<Cm2901Driver, kCM2901>("Cm2901Driver/kCM2901"),
    BindGolden<Cm2902Driver, kCM2902>("Cm2902Driver/kCM2902"),
    BindGolden<Cm2903Driver, kCM2903>("Cm2903Driver/kCM2903"),
    BindGolden<Cm2903Driver, kCM2907>("Cm2903Driver/kCM2907"),
    BindGolden<Cm2904Driver, kCM2904>("Cm2904Driver/kCM2904"),
    BindGolden<Cm2905Driver, kCM2905>("Cm2905Driver/kCM2905"),
    BindGolden<Cm2906Driver, kCM2906>("Cm2906Driver/kCM2906"),
    BindGolden<Cm2908Driver, kCM2908>("Cm2908Driver/kCM2908"),
    BindGolden<Cm2909Driver, kCM2909>("Cm2909Driver/kCM2909"),
    BindGolden<Cm2909Driver, kCM2911>("Cm2909Driver/kCM2911"),
    BindGolden<Cm2909Driver, kCM2912>("Cm2909Driver/kCM2912"),
    BindGolden<Cm2909Driver, kCM2915>("Cm2909Driver/kCM2915"),
    BindGolden<Cm2909Driver, kCM2916>("Cm2909Driver/kCM2916"),
    BindGolden<Cm2910Driver, kCM2910>("Cm2910Driver/kCM2910"),
    BindGolden<Cm2913Driver, kCM2913>("Cm2913Driver/kCM2913"),
    BindGolden<Cm2913Driver, kCM2920>("Cm2913Driver/kCM2920"),
    BindGolden<Cm2913Driver, kCM2921>("Cm2913Driver/kCM2921"),
    BindGolden<Cm2917Driver, kCM2917>("Cm2917Driver/kCM2917"),
    BindGolden<Cm2919Driver, kCM2914>("Cm2919Driver/kCM2914"),
    BindGolden<Cm2919Driver, kCM2918>("Cm2919Driver/kCM2918"),
    BindGolden<Cm2919Driver, kCM2919>("Cm2919Driver/kCM2919"),
    BindGolden<Cm2922Driver, kCM2922>("Cm2922Driver/kCM2922"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::group3
