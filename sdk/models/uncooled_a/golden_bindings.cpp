// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/common/chip_230b_i2c.h"
#include "models/common/chip_294a.h"
#include "models/common/chip_3037.h"
#include "models/common/chip_3054.h"
#include "models/common/ua12.h"
#include "models/frame/golden_runner.h"
#include "models/common/chip_1200.h"
#include "models/common/chip_183a.h"
#include "models/common/chip_183a_frame_memory.h"
#include "models/common/chip_230b.h"
#include "models/common/chip_250a.h"
#include "models/common/chip_264a.h"
#include "models/common/chip_273a.h"
#include "models/common/chip_287a.h"
#include "models/uncooled_a/chip_3010.h"
#include "models/uncooled_a/chip_492a.h"
#include "models/common/io_line_541a.h"
#include "models/uncooled_a/ua08.h"
#include "models/uncooled_a/ua37.h"

namespace ostrel::models::uncooled_a {
namespace {

using ostrel::testing::BindGolden;

// Each key is the driver class and the row joined by a slash, spelled by hand beside the template
// arguments, so the two must be changed together: a scenario finds its driver by the string, while
// the template arguments decide what is built. A class may stand under several keys, once per row
// it serves: CUa250a is bound to kUa13, kUa15 and kUa21, which gives three separate keys. The rows
// kUa01 to kUa37 each appear once, so a new row needs its own line here before a scenario can name
// it.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CUa3010, kUa09>("CUa3010/kUa09"),
    BindGolden<CUa3010, kUa32>("CUa3010/kUa32"),
    BindGolden<CUa3054, kUa04>("CUa3054/kUa04"),
    BindGolden<CUa3054, kUa05>("CUa3054/kUa05"),
    BindGolden<CUa1200, kUa20>("CUa1200/kUa20"),
    BindGolden<CUa1200, kUa25>("CUa1200/kUa25"),
    BindGolden<CUa183a, kUa23>("CUa183a/kUa23"),
    BindGolden<CUa183a, kUa24>("CUa183a/kUa24"),
    BindGolden<CUa183a, kUa36>("CUa183a/kUa36"),
    BindGolden<CUa01, kUa01>("CUa01/kUa01"),
    BindGolden<CUa230b, kUa07>("CUa230b/kUa07"),
    BindGolden<CUa230b, kUa10>("CUa230b/kUa10"),
    BindGolden<CUa230b, kUa31>("CUa230b/kUa31"),
    BindGolden<CUa230b, kUa33>("CUa230b/kUa33"),
    BindGolden<CUa18, kUa18>("CUa18/kUa18"),
    BindGolden<CUa250a, kUa13>("CUa250a/kUa13"),
    BindGolden<CUa250a, kUa15>("CUa250a/kUa15"),
    BindGolden<CUa250a, kUa21>("CUa250a/kUa21"),
    BindGolden<CUa264a, kUa11>("CUa264a/kUa11"),
    BindGolden<CUa264a, kUa14>("CUa264a/kUa14"),
    BindGolden<CUa06, kUa06>("CUa06/kUa06"),
    BindGolden<CUa287a, kUa02>("CUa287a/kUa02"),
    BindGolden<CUa287a, kUa03>("CUa287a/kUa03"),
    BindGolden<CUa287a, kUa29>("CUa287a/kUa29"),
    BindGolden<CUa287a, kUa30>("CUa287a/kUa30"),
    BindGolden<CUa28, kUa28>("CUa28/kUa28"),
    BindGolden<CUa3037, kUa17>("CUa3037/kUa17"),
    BindGolden<CUa3037, kUa19>("CUa3037/kUa19"),
    BindGolden<CUa3037, kUa34>("CUa3037/kUa34"),
    BindGolden<CUa3037, kUa35>("CUa3037/kUa35"),
    BindGolden<CUa27, kUa27>("CUa27/kUa27"),
    BindGolden<CUa541a, kUa16>("CUa541a/kUa16"),
    BindGolden<CUa541a, kUa22>("CUa541a/kUa22"),
    BindGolden<CUa541a, kUa26>("CUa541a/kUa26"),
    BindGolden<CUa08, kUa08>("CUa08/kUa08"),
    BindGolden<CUa12, kUa12>("CUa12/kUa12"),
    BindGolden<CUa37, kUa37>("CUa37/kUa37"),
};

// The macro takes the array by name, so it has to follow the table. It sits inside the unnamed
// namespace with the table, which keeps both private to this folder's bindings, and other folders
// can use the same names without a clash.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_a
