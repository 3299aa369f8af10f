// The binding table of the uncooled camera models, group A: the driver class and row of every
// family key.
#include "catalogue/model_binding.h"
#include "models/common/chip_230b_i2c.h"
#include "models/common/chip_294a.h"
#include "models/common/chip_3037.h"
#include "models/common/chip_3054.h"
#include "models/common/make_camera.h"
#include "models/common/ua12.h"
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

// Rows stand grouped by driver class and not sorted by key (M4002 comes before M1233), so a search
// by key cannot rely on order. Cameras that share a driver class differ here only in the row
// constant: M4002 and M1233 both instantiate MakeCamera over CUa1200, one with kUa20 and the other
// with kUa25. Each key and each row constant appears once; the compiler does not check this, so a
// copied line needs both changed.
constexpr ModelBinding kUncooledABindingRows[] = {
    {"M4002", MakeCamera<CUa1200, kUa20>},
    {"M1233", MakeCamera<CUa1200, kUa25>},
    {"M11DE", MakeCamera<CUa183a, kUa23>},
    {"M1110", MakeCamera<CUa183a, kUa24>},
    {"M114E", MakeCamera<CUa183a, kUa36>},
    {"M14FB", MakeCamera<CUa01, kUa01>},
    {"M1144", MakeCamera<CUa230b, kUa07>},
    {"M4006", MakeCamera<CUa230b, kUa10>},
    {"M1152", MakeCamera<CUa230b, kUa31>},
    {"M1154", MakeCamera<CUa230b, kUa33>},
    {"M136E", MakeCamera<CUa18, kUa18>},
    {"M10A9", MakeCamera<CUa250a, kUa13>},
    {"M10A8", MakeCamera<CUa250a, kUa15>},
    {"M1201", MakeCamera<CUa250a, kUa21>},
    {"M1174", MakeCamera<CUa264a, kUa11>},
    {"M1172", MakeCamera<CUa264a, kUa14>},
    {"M11CE", MakeCamera<CUa06, kUa06>},
    {"M116E", MakeCamera<CUa287a, kUa02>},
    {"M1170", MakeCamera<CUa287a, kUa03>},
    {"M117E", MakeCamera<CUa287a, kUa29>},
    {"M1180", MakeCamera<CUa287a, kUa30>},
    {"M1343", MakeCamera<CUa28, kUa28>},
    {"M3723", MakeCamera<CUa3010, kUa09>},
    {"M400C", MakeCamera<CUa3010, kUa32>},
    {"M10F8", MakeCamera<CUa3037, kUa17>},
    {"M4000", MakeCamera<CUa3037, kUa19>},
    {"M1150", MakeCamera<CUa3037, kUa34>},
    {"M1100", MakeCamera<CUa3037, kUa35>},
    {"M110D", MakeCamera<CUa3054, kUa04>},
    {"M11F8", MakeCamera<CUa3054, kUa05>},
    {"M12E6", MakeCamera<CUa27, kUa27>},
    {"M14B2", MakeCamera<CUa541a, kUa16>},
    {"M14B6", MakeCamera<CUa541a, kUa22>},
    {"M14BA", MakeCamera<CUa541a, kUa26>},
    {"M14D2", MakeCamera<CUa08, kUa08>},
    {"M4008", MakeCamera<CUa12, kUa12>},
    {"M3731", MakeCamera<CUa37, kUa37>},
};

}  // namespace
}  // namespace ostrel::models::uncooled_a

namespace ostrel {
// The span is a view, not a copy: it points at the array above, which has static storage and so
// outlives its readers. It takes its length from the array, so a new row needs no count changed. A
// const at namespace scope has internal linkage by default, so an extern declaration must be
// visible here for other sources to link to it.
const std::span<const ModelBinding> kUncooledABindings = models::uncooled_a::kUncooledABindingRows;
}  // namespace ostrel
