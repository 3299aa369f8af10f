// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include <vector>

#include "models/frame/golden_runner.h"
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

namespace ostrel::models::group2 {

// CM2802's list of windows, written with the bounding rectangle given: its four integers,
// then four a window.
void AddGoldenSteps(ostrel::testing::GoldenStepTable<CM2802>& t) {
  // Eight integers are the bounding rectangle and one window; twenty are the rectangle and four
  // windows.
  t.Add("write-roi-list", 8, 20, [](CM2802& d, ostrel::testing::GoldenArgs a) -> ostrel::testing::GoldenResult {
    // A count that is not a multiple of four would make the last rectangle read past the
    // arguments: with 10, the one at 8 needs entries 10 and 11. ADD_FAILURE records the failure
    // but does not leave the function, hence the return.
    if (a.size() % 4 != 0) {
      ADD_FAILURE() << "write-roi-list takes four integers a rectangle, not " << a.size();
      return std::nullopt;
    }
    const auto rect = [&](size_t at) { return RoiRect{int32_t(a[at]), int32_t(a[at + 1]), int32_t(a[at + 2]), int32_t(a[at + 3])}; };
    std::vector<RoiRect> windows;
    // Starts at 4 to skip the bounding rectangle: 12 integers give windows at 4 and 8.
    for (size_t i = 4; i < a.size(); i += 4) windows.push_back(rect(i));
    // The scenario gives the bounding rectangle first, while the driver takes the windows first.
    return d.WriteRoiList(windows, rect(0));
  });
}

namespace {

using ostrel::testing::BindGolden;

// One class may stand under several keys, each with another row, as Cm2814Driver does four times.
// The key is plain text that nothing ties to the template arguments, so renaming a class or row
// leaves it unchanged, and a scenario has to use the text as it stands here.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CM2801, Cm2801FrameRow>("CM2801/Cm2801FrameRow"),
    BindGolden<CM2802, kCM2802>("CM2802/kCM2802"),
    BindGolden<CM2802, kCM2803>("CM2802/kCM2803"),
    BindGolden<Cm2804Driver, kCm2804>("Cm2804Driver/kCm2804"),
    BindGolden<Cm2818Driver, kCm2818>("Cm2818Driver/kCm2818"),
    BindGolden<Cm2805Driver, kRowCM2805>("Cm2805Driver/kRowCM2805"),
    BindGolden<Cm2806Driver, kCM2806>("Cm2806Driver/kCM2806"),
    BindGolden<Cm2807Driver, kCM2807>("Cm2807Driver/kCM2807"),
    BindGolden<Cm2807Driver, kCM2808>("Cm2807Driver/kCM2808"),
    BindGolden<Cm2814Driver, kCm2814>("Cm2814Driver/kCm2814"),
    BindGolden<Cm2814Driver, kCm2816>("Cm2814Driver/kCm2816"),
    BindGolden<Cm2814Driver, kCm2815>("Cm2814Driver/kCm2815"),
    BindGolden<Cm2814Driver, kCm2817>("Cm2814Driver/kCm2817"),
    BindGolden<Cm2819Driver, kCm2819>("Cm2819Driver/kCm2819"),
    BindGolden<Cm2809Driver, kCm2809>("Cm2809Driver/kCm2809"),
    BindGolden<Cm2809Driver, kCm2810>("Cm2809Driver/kCm2810"),
    BindGolden<Cm2811Driver, kCm2811>("Cm2811Driver/kCm2811"),
    BindGolden<Cm2811Driver, kCm2813>("Cm2811Driver/kCm2813"),
    BindGolden<Cm2812Driver, kCm2812>("Cm2812Driver/kCm2812"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::group2
