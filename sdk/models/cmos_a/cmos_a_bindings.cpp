// The binding table of group A of the other CMOS sensors' cameras: the driver class and
// row of every family key.
#include "catalogue/model_binding.h"
#include "models/cmos_a/model_1005.h"
#include "models/cmos_a/model_10ff.h"
#include "models/cmos_a/model_117d.h"
#include "models/cmos_a/model_1239.h"
#include "models/cmos_a/model_1251.h"
#include "models/cmos_a/model_129e.h"
#include "models/cmos_a/model_132a.h"
#include "models/cmos_a/model_1377.h"
#include "models/cmos_a/model_1381.h"
#include "models/cmos_a/model_1430.h"
#include "models/cmos_a/model_149b.h"
#include "models/cmos_a/model_14a1.h"
#include "models/cmos_a/model_14ff.h"
#include "models/cmos_a/model_1501.h"
#include "models/cmos_a/model_151b.h"
#include "models/common/make_camera.h"
#include "models/common/model_120f.h"
#include "models/common/model_123b.h"
#include "models/common/model_1375.h"

namespace ostrel::models::cmos_a {
namespace {

// Each row ties a family key to a MakeCamera instantiation, so the driver class and its row are
// fixed at compile time and creating a camera needs no further lookup of either here. Several keys
// share one class and differ only in the row: M10FF, M10FE and M1219 all build CModel10FF. The
// CModel1377 group picks its row by a text label instead of a named row. Nothing in this table
// checks that label against the key beside it, so when a line is copied for a new camera both
// strings must change together, as in M1379 with CModel1379.
constexpr ModelBinding kCmosABindingRows[] = {
    {"M1005", MakeCamera<CModel1005, RowCModel1005>},
    {"M10FF", MakeCamera<CModel10FF, RowCModel10FF>},
    {"M10FE", MakeCamera<CModel10FF, RowCModel10FE>},
    {"M1219", MakeCamera<CModel10FF, RowCModel1219>},
    {"M117D", MakeCamera<CModel117D, RowCModel117D>},
    {"M117C", MakeCamera<CModel117D, RowCModel117C>},
    {"M120F", MakeCamera<CModel120F, Row120F>},
    {"M1239", MakeCamera<CModel1239, Row1239>},
    {"M123B", MakeCamera<CModel123B, RowCModel123B>},
    {"M1251", MakeCamera<CModel1251, RowCModel1251>},
    {"M129E", MakeCamera<CModel129E, RowCModel129E>},
    {"M132A", MakeCamera<CModel132A, RowCModel132A>},
    {"M1375", MakeCamera<CModel1375, RowCModel1375>},
    {"M1396", MakeCamera<CModel1396, RowCModel1396>},
    {"M1377", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel1377">>},
    {"M1379", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel1379">>},
    {"M13A3", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel13A3">>},
    {"M1394", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel1394">>},
    {"M13AB", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel13AB">>},
    {"M13A7", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel13A7">>},
    {"M13A8", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel13A8">>},
    {"M1397", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel1397">>},
    {"M1398", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel1398">>},
    {"M13A1", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel13A1">>},
    {"M139B", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel139B">>},
    {"M1390", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel1390">>},
    {"M1349", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel1349">>},
    {"M134A", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel134A">>},
    {"M13A5", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel13A5">>},
    {"M13A6", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel13A6">>},
    {"M137E", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel137E">>},
    {"M137F", MakeCamera<CModel1377, RowByLabel<Row0577Of, "CModel137F">>},
    {"M1381", MakeCamera<CModel1381, kCModel1381>},
    {"M13C3", MakeCamera<CModel1381, kCModel13C3>},
    {"M1107", MakeCamera<CModel1381, kCModel1107>},
    {"M110F", MakeCamera<CModel1381, kCModel110F>},
    {"M1106", MakeCamera<CModel1381, kCModel1106>},
    {"M1208", MakeCamera<CModel1381, kCModel1208>},
    {"M128C", MakeCamera<CModel1381, kCModel128C>},
    {"M1108", MakeCamera<CModel1381, kCModel1108>},
    {"M1430", MakeCamera<CModel1430, RowCModel1430>},
    {"M1345", MakeCamera<CModel1430, RowCModel1345>},
    {"M10B9", MakeCamera<CModel1430, RowCModel10B9>},
    {"M149B", MakeCamera<CModel149B, kCModel149B>},
    {"M1499", MakeCamera<CModel149B, kCModel1499>},
    {"M1475", MakeCamera<CModel149B, kCModel1475>},
    {"M14E3", MakeCamera<CModel149B, kCModel14E3>},
    {"M12AD", MakeCamera<CModel149B, kCModel12AD>},
    {"M1476", MakeCamera<CModel149B, kCModel1476>},
    {"M1524", MakeCamera<CModel149B, kCModel1524>},
    {"M14A1", MakeCamera<CModel14A1, RowCModel14A1>},
    {"M14A2", MakeCamera<CModel14A1, RowCModel14A2>},
    {"M14FF", MakeCamera<CModel14FF, RowCModel14FF>},
    {"M1500", MakeCamera<CModel14FF, RowCModel1500>},
    {"M1501", MakeCamera<CModel1501, RowCModel1501>},
    {"M151B", MakeCamera<CModel151B, RowCModel151B>},
};

}  // namespace
}  // namespace ostrel::models::cmos_a

namespace ostrel {
// The array has internal linkage, so this span is how other source files reach it. It only points
// at the rows, which is sound because they have static storage and live as long as the program.
// The length comes from the array type, so a new row needs no count updated. A const at namespace
// scope is itself internal unless an extern declaration is already visible, so the declaring
// header has to stay included above.
const std::span<const ModelBinding> kCmosABindings = models::cmos_a::kCmosABindingRows;
}  // namespace ostrel
